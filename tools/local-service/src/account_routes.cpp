/*
 * Answers an account's requests about itself: profile, photo, export, deletion, theme, terms and
 * unread messages. Handlers reach the account through c.me and refuse bad input before they change
 * the model. News for others is queued in the model's broadcasts, while a theme change travels as
 * a push on the reply. The route table at the end ties the handlers to their paths, and exporting
 * and removing an account are open to other callers too.
 */
#include "account_routes.hpp"

#include "json_text.hpp"
#include "multipart.hpp"
#include "news.hpp"
#include "route_kit.hpp"

#include <algorithm>

namespace local_service {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Every check comes before the first write, so a refused request leaves the account as it was.
Reply update_profile(Call& c) {
    auto name = text_field(c.body, "name");
    auto email = text_field(c.body, "email").value_or("");
    auto username = text_field(c.body, "username").value_or("");
    if (!name || name->empty()) return error_reply(400, "Please give your name.");
    if (!email.empty()) {
        if (email.find('@') == std::string::npos) return error_reply(400, "That e-mail address does not look right.");
        for (auto& a : c.model.accounts)
            if (a.id != c.me->id && lower(a.email) == lower(email)) return error_reply(409, "That e-mail address is in use.");
    }
    if (!username.empty()) {
        if (!username_shape_ok(username)) return error_reply(400, "Use 3 to 24 letters, digits, dots or underscores.");
        Account* other = c.model.find_username(username);
        if (other && other->id != c.me->id) return error_reply(409, "That username is taken.");
    }
    // Must be worked out before the name is overwritten. A change of e-mail or username alone is
    // not broadcast.
    const bool renamed = c.me->name != *name;
    c.me->name = *name;
    // A missing or empty e-mail clears the stored one, whereas a missing or empty username keeps
    // the old one.
    c.me->email = email;
    if (!username.empty()) c.me->username = username;
    if (renamed) c.model.broadcasts.push_back(profile_changed(*c.me, true, false));
    return json_reply(200, user_info_json(*c.me));
}

Reply upload_photo(Call& c) {
    auto type = c.req.headers.find("content-type");
    auto parts = parse_multipart(type == c.req.headers.end() ? "" : type->second, c.req.body);
    if (!parts) return error_reply(400, "Send the photo as multipart/form-data.");
    const FormPart* part = find_part(*parts, "photo");
    if (!part) return error_reply(400, "The form has no part named photo.");
    if (part->content_type.rfind("image/", 0) != 0) return error_reply(415, "Please choose a picture.");
    if (part->data.size() > c.model.max_upload) return Reply{413, "Payload Too Large", "text/plain"};
    StoredFile f;
    f.id = c.model.fresh_id();
    f.filename = part->filename;
    f.mime = part->content_type;
    f.bytes = part->data;
    f.uploader = c.me->id;
    f.created_at = now_rfc3339();
    f.photo = true;
    c.me->photo_url = "/photos/" + std::to_string(f.id);
    c.model.files.push_back(std::move(f));
    c.model.broadcasts.push_back(profile_changed(*c.me, false, true));
    return json_reply(200, json{{"photo_url", *c.me->photo_url}});
}

Reply export_me(Call& c) { return Reply{200, json_text(export_json(c.model, *c.me), 2), "application/json"}; }

// A password field, when present, decides alone: a wrong one gives 403 even if "confirm" would
// match.
Reply delete_me(Call& c) {
    if (auto pw = text_field(c.body, "password")) {
        if (!verify_password(c.me->password, *pw))
            return json_reply(403, json{{"error", "Wrong password."}, {"field", "password"}});
    } else if (auto confirm = text_field(c.body, "confirm")) {
        // Without the empty check, an account that has no username could be deleted with an empty
        // "confirm".
        if (c.me->username.empty() || lower(*confirm) != lower(c.me->username))
            return json_reply(403, json{{"error", "That does not match."}, {"field", "confirm"}});
    } else {
        return error_reply(400, "Confirm with your password or your username.");
    }
    // This erases the account behind c.me, so nothing may read c.me afterwards.
    remove_account(c.model, c.me->id);
    return Reply{204, "", ""};
}

Reply save_theme(Call& c) {
    auto theme = text_field(c.body, "theme");
    if (!theme || theme->empty()) return error_reply(400, "Name a theme.");
    c.me->theme = *theme;
    // Every signed-in client of the account follows the choice.
    Reply rep = json_reply(200, json{{"ok", true}});
    rep.pushes.emplace_back(c.me->id, json{{"type", "ThemeChanged"}, {"theme", *theme}});
    return rep;
}

Reply accept_terms(Call& c) {
    c.me->accepted_terms = true;
    return json_reply(200, json{{"ok", true}});
}

// The seeded summary, with the private conversations that have unread
// messages since (each partner once in "dms").
Reply unread(Call& c) {
    json summary{{"total", 0}, {"rooms", json::array()}, {"dms", json::array()}};
    // The seeded summary is copied, so what is added below does not pile up in the model from one
    // request to the next.
    if (auto it = c.model.unread.find(c.me->id); it != c.model.unread.end()) summary = it->second;
    for (const auto& [who, room] : c.model.unread_rooms) {
        if (who != c.me->id) continue;
        auto& rooms = summary["rooms"];
        if (std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
    }
    for (const auto& [who, count] : c.model.pm_unread) {
        if (who.first != c.me->id || count <= 0) continue;
        const std::string peer = chat_id(who.second);
        auto& dms = summary["dms"];
        if (std::find(dms.begin(), dms.end(), peer) == dms.end()) dms.push_back(peer);
        // Only private messages raise the total; rooms added above do not. A seeded total of 2
        // with partners at 3 and 1 unread gives 6.
        summary["total"] = summary.value("total", 0) + count;
    }
    return json_reply(200, summary);
}

}  // namespace

json export_json(const Model& m, const Account& a) {
    json rooms = json::array(), messages = json::array(), contacts = json::array();
    for (auto& r : m.rooms)
        if (r.owner_id == a.id || r.members.count(a.id)) rooms.push_back(json{{"id", r.id}, {"name", r.name}});
    // Only messages the account sent are exported, not those it received.
    for (auto& p : m.private_messages)
        if (p.from == a.id) messages.push_back(json{{"id", p.id}, {"to", chat_id(p.to)}, {"ts", p.ts}, {"message", p.message}});
    for (auto& k : m.contacts)
        if (k.from == a.id || k.to == a.id) contacts.push_back(json{{"id", k.id}, {"status", k.status}});
    return json{{"account", user_info_json(a)}, {"rooms", rooms}, {"private_messages", messages}, {"contacts", contacts}};
}

// Order matters: the contact rows tell whom to notify, so they are read before they are erased.
// The account's messages and files are left in place.
void remove_account(Model& m, int32_t id) {
    // The id stays used: a later account must not inherit this one's lines.
    m.highest_account_id = std::max(m.highest_account_id, id);
    m.gone_accounts.push_back(id);
    // The others' contact lists lose the account's row.
    for (const auto& k : m.contacts)
        if (k.from == id || k.to == id) contacts_changed(k.from == id ? k.to : k.from, m.account_news);
    std::erase_if(m.accounts, [&](const Account& a) { return a.id == id; });
    // Dropping the sessions ends every login of the account, as its tokens no longer map to an id.
    std::erase_if(m.sessions, [&](const auto& s) { return s.second == id; });
    std::erase_if(m.contacts, [&](const Contact& k) { return k.from == id || k.to == id; });
    // The key is a pair of account ids, and a match on either side removes the nickname.
    std::erase_if(m.nicknames, [&](const auto& n) { return n.first.first == id || n.first.second == id; });
    for (auto& r : m.rooms) {
        r.members.erase(id);
        // The room outlives its owner and simply has none from here on.
        if (r.owner_id == id) r.owner_id.reset();
    }
}

void add_account_routes(Router& router) {
    router.add({"POST", "/update-profile", true, BodyKind::Json, update_profile});
    // BodyKind::None although a body is sent: upload_photo parses the multipart form from the raw
    // request itself.
    router.add({"POST", "/upload-profile-photo", true, BodyKind::None, upload_photo});
    router.add({"GET", "/user/me/export", true, BodyKind::None, export_me});
    router.add({"DELETE", "/user/me", true, BodyKind::Json, delete_me});
    router.add({"PUT", "/user/theme", true, BodyKind::Json, save_theme});
    router.add({"POST", "/user/accept-terms", true, BodyKind::None, accept_terms});
    router.add({"GET", "/unread", true, BodyKind::None, unread});
}

}  // namespace local_service
