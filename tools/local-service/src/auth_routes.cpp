// Sign-in, sign-up, session resume, user-name check and password reset.
// Refusals never say whether an account exists.
#include "auth_routes.hpp"

namespace local_service {
namespace {

// Strips blanks at both ends and keeps those inside: "  Ann Lee " becomes "Ann Lee", and a text of
// blanks alone becomes empty.
std::string trimmed(std::string s) {
    // isspace is undefined for negative values, which a plain char can have for bytes above 127,
    // as in UTF-8 text; the unsigned parameter keeps them in range.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

Reply locate(Call& c) {
    // Every account lives here; the answer never depends on the login.
    return json_reply(200, json{{"base_url", c.base_url}});
}

Reply login(Call& c) {
    auto login = text_field(c.body, "email");
    auto password = text_field(c.body, "password");
    if (!login || !password) return error_reply(400, "Email and password are required.");
    // Only the login is trimmed. Blanks around a password count, here as in signup, so the two
    // must stay alike.
    const std::string name = trimmed(*login);
    auto checked = check_sign_in(c.model, c.model.find_login(name), name, *password, c.req.peer);
    if (!checked.account) return error_reply(checked.status, checked.error);
    Account* a = checked.account;
    std::string token = c.model.issue_token(a->id);
    if (token.empty()) return error_reply(500, "Could not start a session.");
    return json_reply(200, json{{"token", token}, {"user", user_info_json(*a)}});
}

// Returns the reason a name cannot be used, or nothing when it is free. signup and
// username_available both ask here, so the form's early check and the final one agree.
std::optional<std::string> username_problem(Model& m, const std::string& name) {
    if (!username_shape_ok(name)) return "Use 3 to 24 letters, digits, dots or underscores.";
    if (m.find_username(name)) return "That username is taken.";
    return std::nullopt;
}

// Relies on the caller having found an "@" in the text; without one the lookup could match a user
// name instead.
bool email_taken(Model& m, const std::string& email) {
    // A text with "@" can only match an e-mail: user names never hold one.
    return m.find_login(email) != nullptr;
}

Reply signup(Call& c) {
    // A missing field becomes empty text, so the checks below treat a field left out and one left
    // blank alike.
    std::string name = trimmed(text_field(c.body, "name").value_or(""));
    std::string username = trimmed(text_field(c.body, "username").value_or(""));
    std::string email = trimmed(text_field(c.body, "email").value_or(""));
    std::string password = text_field(c.body, "password").value_or("");
    std::string confirm = text_field(c.body, "password_confirm").value_or("");
    if (name.empty()) return error_reply(400, "Please enter your name.");
    if (auto why = username_problem(c.model, username)) return error_reply(400, *why);
    // The e-mail is optional: an empty one skips both checks. This one must stay ahead of
    // email_taken, which needs the "@".
    if (!email.empty() && email.find('@') == std::string::npos)
        return error_reply(400, "Please enter a valid email address.");
    if (!email.empty() && email_taken(c.model, email))
        return error_reply(400, "That email address is already registered.");
    if (password.size() < 8) return error_reply(400, "The password needs at least 8 characters.");
    if (password != confirm) return error_reply(400, "The passwords do not match.");
    // A browser sends "on" for a ticked checkbox that has no value of its own, and nothing at all
    // for an unticked one.
    if (text_field(c.body, "accept_terms").value_or("") != "on")
        return error_reply(400, "Please accept the terms.");
    Account a;
    a.id = c.model.next_account_id();
    a.name = name;
    a.username = username;
    a.email = email;
    a.password = hash_password(password, c.model.hash_iterations);
    // The account joins the model only after this check, so a failed hash never leaves an account
    // without a password.
    if (a.password.hash.empty()) return error_reply(500, "Could not store the password.");
    c.model.accounts.push_back(std::move(a));
    return json_reply(200, json{{"ok", true}});
}

Reply username_available(Call& c) {
    auto it = c.req.query.find("u");
    std::string name = it == c.req.query.end() ? "" : trimmed(it->second);
    auto why = username_problem(c.model, name);
    // `why` is set when the name cannot be used, hence the negation. For a free name the reason is
    // sent as null, not left out.
    return json_reply(200, json{{"available", !why}, {"reason", why ? json(*why) : json(nullptr)}});
}

Reply password_reset(Call& c) {
    auto login = text_field(c.body, "login");
    if (!login || trimmed(*login).empty()) return error_reply(400, "Please enter your email or username.");
    // Accepted whether or not the account exists; no mail leaves this service.
    return json_reply(200, json{{"ok", true}});
}

Reply me(Call& c) { return json_reply(200, user_info_json(*c.me)); }

}  // namespace

PasswordSignIn check_sign_in(Model& m, Account* a, const std::string& login, const std::string& password,
                             const std::string& peer) {
    // Unknown logins count too, under their text: a refusal never tells whether an account exists.
    std::string what = "sign-in:";
    // A known account is counted by its id, so tries by e-mail and by user name add up under one
    // key, such as "sign-in:42". An unknown login is lower-cased, so "Bob" and "BOB" both count
    // under "sign-in:bob".
    if (a) what += std::to_string(a->id);
    else for (unsigned char ch : login) what.push_back(static_cast<char>(std::tolower(ch)));
    // Asked before the password is looked at: while a wait runs, even the right password gets 429.
    if (auto wait = password_wait(m.password_guard, what, peer)) return {nullptr, 429, password_wait_text(*wait)};
    // An unknown login and a wrong password share this branch, and with it the same count, status
    // and text.
    if (!a || !verify_password(a->password, password)) {
        note_wrong_password(m.password_guard, what, peer);
        return {nullptr, 401, "Invalid email or password."};
    }
    note_right_password(m.password_guard, what, peer);
    return {a, 200, ""};
}

void add_auth_routes(Router& router) {
    // Only me reads c.me, and its route is the only one here registered with true; the others must
    // work before anyone has signed in.
    router.add({"POST", "/auth/locate", false, BodyKind::Json, locate});
    router.add({"POST", "/login", false, BodyKind::Json, login});
    router.add({"POST", "/signup", false, BodyKind::JsonOrForm, signup});
    router.add({"GET", "/users/username-available", false, BodyKind::None, username_available});
    router.add({"POST", "/password-reset/request", false, BodyKind::Json, password_reset});
    router.add({"GET", "/user/me", true, BodyKind::None, me});
}

}  // namespace local_service
