// Contacts and their changes (each followed by a reload of the list), the
// own user name, one user's profile, and the three searches.
#include "base/log.hpp"
#include "net/reply_records.hpp"
#include "net/rest_families.hpp"
#include "net/rest_steps.hpp"
#include "net/urls.hpp"
#include "protocol/room_records.hpp"
#include "protocol/user_records.hpp"

namespace tarnwick::net {

namespace {

using nlohmann::json;

constexpr const char* contacts_friendly = "Could not update contacts.";

// Reports a change's failure, then reloads whatever the change did.
Step after_change(RestTask& t, const Result<Done>& done, std::optional<std::string> notice) {
    // A notice is dropped when the change failed, so callers may prepare one before they know the
    // result.
    if (!done)
        report(t, NetEvent::Error{say(done.error(), contacts_friendly)});
    else if (notice)
        report(t, NetEvent::Notice{*notice});
    // Runs after a failure too: when a reply is lost, the service may still have made the change,
    // and only a fresh list shows it.
    co_await refetch_contacts(t);
}

bool blank_only(const std::string& s) {
    // White space in the Unicode sense: ASCII blanks, NBSP and the U+2000 block, U+3000 and friends.
    static const char* const wide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                       "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                       "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    // Walks by bytes, skipping one ASCII blank or one whole encoded character at a time, and stops
    // at the first thing that is neither. A space followed by U+00A0 is the bytes 20 C2 A0, so i
    // goes 0, 1, 3 and the text is blank. An empty text skips the loop and counts as blank.
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // The range from tab to carriage return takes in line feed, vertical tab and form feed.
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        bool matched = false;
        for (const char* w : wide) {
            std::string_view v(w);
            // Near the end compare sees fewer bytes than v has and reports a difference, so a
            // character cut short does not match and nothing past the end is read.
            if (s.compare(i, v.size(), v) == 0) {
                i += v.size();
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

template <class Hits>
boost::asio::awaitable<Result<Hits>> search(RestTask& t, std::string url, const std::string& q) {
    // Not a coroutine itself: it hands on the awaitable of get_json. The query is built into the
    // URL before this returns, so q need not outlive the call.
    return get_json<Hits>(*t.client, with_query(std::move(url), {{"q", q}}), t.token, t.timing.request);
}

}  // namespace

Step run_op(RestTask& t, const Rest::Contacts&) {
    std::string url = endpoint(t.base, {"contacts"});
    auto rows = co_await get_json<std::vector<protocol::ContactRow>>(*t.client, url, t.token, t.timing.request);
    // On failure only the error goes out, with no empty list that would look like having no
    // contacts.
    if (!rows) co_return report(t, NetEvent::Error{rows.error()});
    report(t, NetEvent::Contacts{std::move(rows).value()});
}

Step run_op(RestTask& t, const Rest::RequestContact& op) {
    http::Request request = json_request("POST", endpoint(t.base, {"contacts", "request"}), t.token,
                                                 json{{"user_id", op.user_id}}, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto answer = json_of<rest::Outcome>(outcome);
    // Starts as success, and only a reply that could not be read turns it into a failure.
    Result<Done> done = Done{};
    std::optional<std::string> notice;
    // Any status other than "accepted", a missing one included, is told as a request sent.
    if (!answer)
        done = fail(answer.error());
    else if (answer->status == "accepted")
        notice = op.name + " is in your contacts now.";
    else
        notice = "Request sent to " + op.name + ".";
    co_await after_change(t, done, notice);
}

Step run_op(RestTask& t, const Rest::AcceptContact& op) {
    http::Request request = bearer_request("POST", endpoint(t.base, {"contacts", op.contact_id, "accept"}),
                                                   t.token, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    Result<Done> done = ok_or_error(outcome);
    // Left empty on purpose: success shows only through the reloaded list.
    std::optional<std::string> notice;
    co_await after_change(t, done, notice);
}

Step run_op(RestTask& t, const Rest::RemoveContact& op) {
    http::Request request = bearer_request("DELETE", endpoint(t.base, {"contacts", op.contact_id}), t.token,
                                                   t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    Result<Done> done = ok_or_error(outcome);
    // No notice here either; the contact's absence from the new list is the sign.
    std::optional<std::string> notice;
    co_await after_change(t, done, notice);
}

Step run_op(RestTask& t, const Rest::SetNickname& op) {
    http::Request request = json_request("PUT", endpoint(t.base, {"contacts", op.contact_id, "nickname"}),
                                                 t.token, json{{"nickname", op.nickname}}, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    Result<Done> done = ok_or_error(outcome);
    // Chosen from the text alone, before the result is looked at; after_change discards it on
    // failure. The nickname itself is sent as typed, so blank_only decides the wording and not
    // what is stored.
    std::optional<std::string> notice =
        std::string(blank_only(op.nickname) ? "Nickname cleared." : "Nickname saved \u2014 only you see it.");
    co_await after_change(t, done, notice);
}

Step run_op(RestTask& t, const Rest::SetUsername& op) {
    http::Request request = json_request("POST", endpoint(t.base, {"user", "username"}), t.token,
                                                 json{{"username", op.username}}, t.timing.request);
    auto outcome = co_await send(t, std::move(request));
    auto set = json_of<rest::Set>(outcome);
    if (!set) co_return report(t, NetEvent::UsernameChangeFailed{set.error()});
    // The reply's name is preferred; "username" has a default, so a reply without it reads as
    // empty and the name sent is reported.
    report(t, NetEvent::UsernameChanged{set->username.empty() ? op.username : set->username});
}

Step run_op(RestTask& t, const Rest::UsernameAvailable& op) {
    http::Request r = bearer_get(with_query(endpoint(t.base, {"users", "username-available"}), {{"u", op.username}}),
                                 t.token, t.timing.request);
    r.bearer.reset();  // the check is public; the session's token stays home
    auto outcome = co_await send(t, std::move(r));
    auto avail = json_of<rest::Avail>(outcome);
    // A failed check sends no event. The name asked about goes back with the answer, so that a
    // late answer can be told from one for the current input.
    if (avail) report(t, NetEvent::UsernameAvailability{op.username, avail->available, avail->reason});
}

Step run_op(RestTask& t, const Rest::UserProfile& op) {
    std::string url = endpoint(t.base, {"users", op.user_id});
    auto profile = co_await get_json<protocol::MemberInfo>(*t.client, url, t.token, t.timing.request);
    if (profile) {
        report(t, NetEvent::UserProfile{std::move(profile).value()});
    } else {
        // A failure still sends a UserProfile event, holding only the id and the flag true, so
        // whoever waits for this user gets an answer.
        protocol::MemberInfo who;
        who.id = op.user_id;
        report(t, NetEvent::UserProfile{std::move(who), true});
    }
}

Step run_op(RestTask& t, const Rest::ContactSearch& op) {
    std::string url = endpoint(t.base, {"users", "search"});
    auto hits = co_await search<std::vector<protocol::UserSearchHit>>(t, url, op.q);
    // A failed search is silent. The query travels with the hits, so that results for an older
    // query can be recognised.
    if (hits) report(t, NetEvent::ContactSearch{op.q, std::move(hits).value()});
}

Step run_op(RestTask& t, const Rest::InviteSearch& op) {
    // Asks the same address as ContactSearch; only the event differs, which keeps the two result
    // lists apart.
    std::string url = endpoint(t.base, {"users", "search"});
    auto hits = co_await search<std::vector<protocol::UserSearchHit>>(t, url, op.q);
    if (hits) report(t, NetEvent::InviteSearch{op.q, std::move(hits).value()});
}

Step run_op(RestTask& t, const Rest::RoomSearch& op) {
    std::string url = endpoint(t.base, {"rooms", "search"});
    auto rooms = co_await search<std::vector<protocol::RoomInfo>>(t, url, op.q);
    // Rooms have an address and record type of their own, but failures are just as silent as in
    // the user searches.
    if (rooms) report(t, NetEvent::RoomSearch{op.q, std::move(rooms).value()});
}

}  // namespace tarnwick::net
