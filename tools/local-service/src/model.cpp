// Look-ups over the model and the JSON shapes of its records.
#include "model.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

namespace local_service {
namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for the
// negative values that plain char can give for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

json reply_of(const std::string& id, const std::string& sender_name, const std::string& text) {
    return json{{"id", id}, {"sender_name", sender_name}, {"excerpt", text}};
}

}  // namespace

// The result points into the accounts vector, so adding or removing an account can leave it
// dangling; look it up again after such a change. The same holds for room() and file() and their
// vectors.
Account* Model::account(int32_t id) {
    for (auto& a : accounts)
        if (a.id == id) return &a;
    return nullptr;
}

const Account* Model::account(int32_t id) const {
    for (auto& a : accounts)
        if (a.id == id) return &a;
    return nullptr;
}

std::string Model::name_of(int32_t id) const {
    const Account* a = account(id);
    return a ? a->name : "Deleted user";
}

// E-mail addresses of all accounts are tried before any user name, so an e-mail match wins.
// Accounts without an address are passed over; otherwise an empty login would match the first of
// them.
Account* Model::find_login(const std::string& login) {
    std::string wanted = lower(login);
    for (auto& a : accounts)
        if (!a.email.empty() && lower(a.email) == wanted) return &a;
    return find_username(login);
}

// Strips every leading "@", so "@@Ann" looks for "ann". A name of nothing but "@" ends up empty
// and finds nobody, since accounts without a user name are skipped.
Account* Model::find_username(const std::string& username) {
    std::string wanted = username;
    while (!wanted.empty() && wanted.front() == '@') wanted.erase(0, 1);
    wanted = lower(wanted);
    for (auto& a : accounts)
        if (!a.username.empty() && lower(a.username) == wanted) return &a;
    return nullptr;
}

Room* Model::room(int32_t id) {
    for (auto& r : rooms)
        if (r.id == id) return &r;
    return nullptr;
}

StoredFile* Model::file(int32_t id) {
    for (auto& f : files)
        if (f.id == id) return &f;
    return nullptr;
}

// The session holds only an id, so the account is looked up anew on each call; a token that
// outlives its account gives null.
Account* Model::account_for_token(const std::string& token) {
    auto it = sessions.find(token);
    return it == sessions.end() ? nullptr : account(it->second);
}

std::string Model::issue_token(int32_t account_id) {
    std::string token = random_token();
    // An empty token means the random source failed. Storing it would let an empty token find this
    // account through account_for_token.
    if (!token.empty()) sessions[token] = account_id;
    return token;
}

// Raises the mark to the highest id in use, then steps past it: ids 3 and 7 with a mark of 5 give
// 8. The scan sees only accounts still present, so a deletion has to leave its id covered by
// highest_account_id.
int32_t Model::next_account_id() {
    for (auto& a : accounts) highest_account_id = std::max(highest_account_id, a.id);
    return ++highest_account_id;
}

// One counter serves all prefixes, so "m-7" is followed by "p-8", not "p-7". An id that still has
// files or reactions is skipped, or the new message would take them over. Lines and private
// messages themselves are not searched here; for ids from a seed, note_message_id has to have
// moved the counter first.
std::string Model::next_message_id(const char* prefix) {
    for (;;) {
        std::string id = std::string(prefix) + std::to_string(next_line++);
        if (!message_files.count(id) && !reactions.count(id)) return id;
    }
}

// With next_line at 5, "m-12" moves it to 13 and "m-3" leaves it alone. Ids of another shape
// cannot clash with made ones and are ignored, as is a number too large for 64 bits.
void Model::note_message_id(const std::string& id) {
    if (!service_made_id(id)) return;
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(id.data() + 2, id.data() + id.size(), n);
    if (ec == std::errc{} && n >= next_line) next_line = n + 1;
}

bool service_made_id(const std::string& id) {
    // The length check demands at least one digit: all_of is true for an empty range, so a bare
    // "m-" would pass without it.
    if (id.size() < 3 || (id[0] != 'm' && id[0] != 'p' && id[0] != 'c') || id[1] != '-') return false;
    return std::all_of(id.begin() + 2, id.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string chat_id(int32_t account_id) { return "db-" + std::to_string(account_id); }

// Reads back what chat_id writes: "db-42" gives 42. The number must fill the rest of the text, so
// "db-42x" and "db-" give none, as does a number that overflows 32 bits. No account is looked up,
// so the caller still has to check that one exists.
std::optional<int32_t> account_of_chat_id(const std::string& id) {
    if (id.rfind("db-", 0) != 0 || id.size() == 3) return std::nullopt;
    int32_t n = 0;
    auto [end, ec] = std::from_chars(id.data() + 3, id.data() + id.size(), n);
    if (ec != std::errc{} || end != id.data() + id.size()) return std::nullopt;
    return n;
}

bool username_shape_ok(const std::string& name) {
    if (name.size() < 3 || name.size() > 24) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_';
    });
}

// UTC with a fixed width, so comparing two stamps as strings compares their times;
// unread_private_summary relies on that. Stamps made within one second are equal.
std::string now_rfc3339() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Carries the plain account number and the e-mail address, whereas user_data_json uses the chat id
// and leaves the address out. In both, an optional value that is not set has its key omitted, not
// written as null.
json user_info_json(const Account& a) {
    json j{{"id", a.id}, {"name", a.name}, {"role", a.role}, {"email_reminder", a.email.empty()},
           {"has_password", true}};
    if (!a.email.empty()) j["email"] = a.email;
    if (!a.username.empty()) j["username"] = a.username;
    if (a.photo_url) j["photo_url"] = *a.photo_url;
    if (a.theme) j["theme"] = *a.theme;
    return j;
}

json user_data_json(const Account& a) {
    json j{{"id", chat_id(a.id)}, {"name", a.name}, {"role", a.role}};
    if (a.photo_url) j["photo_url"] = *a.photo_url;
    if (!a.username.empty()) j["username"] = a.username;
    return j;
}

// The quote is built from the line as it stands now, so it follows later edits and becomes null
// once the line is gone. Only this room is searched; an id from another room counts as unknown.
json reply_ref_json(const Model& m, const Room& room, const std::string& line_id) {
    for (auto& l : room.lines)
        if (l.id == line_id) {
            return reply_of(l.id, m.name_of(l.sender), l.message);
        }
    return nullptr;
}

json reply_ref_json(const Model& m, const PrivateMessage& reply) {
    if (!reply.reply_to) return nullptr;
    // Both ends must match, in either direction, so a reply cannot show text from someone else's
    // conversation: a reply from 3 to 5 may quote a message from 5 to 3, but not one from 3 to 9.
    for (auto& p : m.private_messages)
        if (p.id == *reply.reply_to && ((p.from == reply.from && p.to == reply.to) ||
                                        (p.from == reply.to && p.to == reply.from))) {
            return reply_of(p.id, m.name_of(p.from), p.message);
        }
    return nullptr;
}

json file_ref_json(const StoredFile& f) {
    return json{{"id", f.id}, {"filename", f.filename}, {"mime", f.mime}, {"size", static_cast<int64_t>(f.bytes.size())}};
}

// Keeps the order of the message's own list and drops ids whose file no longer exists: for ids 12
// and 7 with 7 gone, only 12 is written.
json files_json(const Model& m, const std::string& message_id) {
    json out = json::array();
    auto it = m.message_files.find(message_id);
    if (it == m.message_files.end()) return out;
    for (int32_t id : it->second)
        for (auto& f : m.files)
            if (f.id == id) out.push_back(file_ref_json(f));
    return out;
}

void toggle_reaction(Model& m, const std::string& message_id, const std::string& emoji, int32_t account) {
    // Creates the entry when the message has none yet; the last step removes it again if it ends
    // up empty, so that no key stays behind for next_message_id to trip over.
    auto& sets = m.reactions[message_id];
    auto set = std::find_if(sets.begin(), sets.end(), [&](const ReactionSet& r) { return r.emoji == emoji; });
    if (set == sets.end()) set = sets.insert(sets.end(), ReactionSet{emoji, {}});
    auto given = std::find(set->accounts.begin(), set->accounts.end(), account);
    if (given == set->accounts.end()) set->accounts.push_back(account);
    else set->accounts.erase(given);
    // The emptied set has to go before the message's list is tested. When account 7 gives the only
    // reaction and toggles it again, the account, then the emoji, then the message's entry
    // disappear. After that last erase, `sets` is a dangling reference.
    if (set->accounts.empty()) sets.erase(set);
    if (sets.empty()) m.reactions.erase(message_id);
}

json reactions_json(const Model& m, const std::string& message_id) {
    json out = json::array();
    auto it = m.reactions.find(message_id);
    if (it == m.reactions.end()) return out;
    for (auto& set : it->second) {
        json ids = json::array();
        for (int32_t a : set.accounts) ids.push_back(chat_id(a));
        out.push_back(json{{"emoji", set.emoji}, {"user_ids", ids}});
    }
    return out;
}

void forget_message(Model& m, const std::string& message_id) {
    m.message_files.erase(message_id);
    m.reactions.erase(message_id);
}

// A line outlives its sender's account: the name then falls back to that of name_of and the role
// to an empty string. Files and reactions are written as empty arrays when there are none.
json chat_entry_json(const Model& m, const Room& room, const RoomLine& line) {
    const Account* s = m.account(line.sender);
    json j{{"id", line.id},
           {"ts", line.ts},
           {"sender_id", chat_id(line.sender)},
           {"sender_name", m.name_of(line.sender)},
           {"sender_role", s ? s->role : ""},
           {"message", line.message},
           {"msg_type", line.task_list ? "tasks" : ""},
           {"files", files_json(m, line.id)},
           {"reactions", reactions_json(m, line.id)},
           {"edited", line.edited},
           {"deleted", false}};
    if (line.reply_to) {
        json r = reply_ref_json(m, room, *line.reply_to);
        // A quote whose line cannot be found is left out, so the entry then looks like one that is
        // no reply.
        if (!r.is_null()) j["reply_to"] = r;
    }
    if (line.task_list) j["task_list_id"] = *line.task_list;
    return j;
}

// Has the shape of a room entry plus recipient_id, but msg_type comes from the stored message,
// which is how a call's entry is told apart.
json pm_entry_json(const Model& m, const PrivateMessage& p) {
    const Account* s = m.account(p.from);
    json j{{"id", p.id}, {"ts", p.ts}, {"sender_id", chat_id(p.from)}, {"recipient_id", chat_id(p.to)},
           {"sender_name", m.name_of(p.from)}, {"sender_role", s ? s->role : ""}, {"message", p.message},
           {"msg_type", p.msg_type}, {"files", files_json(m, p.id)}, {"reactions", reactions_json(m, p.id)},
           {"edited", p.edited}, {"deleted", false}};
    if (p.reply_to) {
        json r = reply_ref_json(m, p);
        if (!r.is_null()) j["reply_to"] = r;
    }
    return j;
}

}  // namespace local_service
