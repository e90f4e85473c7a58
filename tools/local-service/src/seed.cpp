// Seed reading. Shape of a seed file (every list optional):
//   accounts:         [{id, name, username, email?, password, role?, photo_url?, theme?, online?}]
//                     (online: shown online as if signed in elsewhere, until a client of its own leaves)
//   rooms:            [{id, name, is_private?, password?, owner?, members?: [username], created_at?,
//                      max_capacity?, unread_for?: [username]}]
//                     (unread_for: members who have not read the room's latest lines)
//   messages:         [{room, from: username, text, ts?, id?, reply_to?, pinned?, files?: [file id], reactions?}]
//   private_messages: [{from, to, text, ts?, id?, reply_to?, files?: [file id], reactions?, call?}]
//                     (call: true for a call's line, text "Missed call", "Declined call" or "Call · M:SS")
//     reactions:      [{emoji, by: [username]}]
//   files:            [{id, filename, mime, path | text, from: username, room?}]
//                     (path: relative to the seed file's folder; room: a room's shared file)
//   link_previews:    [{url, title, description?, site?}]  (served by GET /link-preview)
//   contacts:         [{from, to, status: "accepted" | "pending"}]
//   ice_servers:      [{urls: [text], username?, credential?}]  (served by GET /calls/ice-servers)
//   task_lists:       [{room, by: username, title, id?, created_at?,
//                       items?: [{text, status?, assignee?: username, note?}]}]
//                     (each list's line is added to its room's messages)
#include "seed.hpp"

#include "private_lines.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace local_service {
namespace {

// Only thrown and caught inside this file, to carry the path of the fault.
struct SeedFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the position that prefixes a fault text: where("rooms", 2) gives "rooms[2]", so the index
// counts from zero.
std::string where(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Returns a reference into obj, so the result is good only as long as the seed document lives. A
// member that is present but null passes here and is left to the caller's type check.
const json& member(const json& obj, const std::string& at, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw SeedFault(at + ": missing \"" + key + "\"");
    return *it;
}

// A required string: null is refused just like a number, because it is not a string, but ""
// passes.
std::string text(const json& obj, const std::string& at, const char* key) {
    const json& v = member(obj, at, key);
    if (!v.is_string()) throw SeedFault(at + ": \"" + key + "\" must be a string");
    return v.get<std::string>();
}

// Absent and null both mean none, while any other type is still a fault, so "email": 5 is reported
// instead of being dropped.
std::optional<std::string> opt_text(const json& obj, const std::string& at, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw SeedFault(at + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
}

// The range is checked on the 64-bit value before it is narrowed, so 2147483648 is refused instead
// of wrapping to a negative id. A number written as 3.0 is refused too, as JSON reads it as a
// floating-point value.
int32_t integer(const json& obj, const std::string& at, const char* key) {
    const json& v = member(obj, at, key);
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw SeedFault(at + ": \"" + key + "\" must be a 32-bit integer");
    return static_cast<int32_t>(v.get<int64_t>());
}

// A missing list reads as an empty one, so the readers loop without a special case; a list given
// as null is a fault. Each element is checked to be an object here, which is why the readers can
// use l[i] with find() and the helpers above without checking again.
const json& list(const json& seed, const char* key) {
    // Static because a reference to it is returned; a plain local would be gone by the time the
    // caller reads it.
    static const json empty = json::array();
    auto it = seed.find(key);
    if (it == seed.end()) return empty;
    if (!it->is_array()) throw SeedFault(std::string("\"") + key + "\" must be a list");
    for (auto& e : *it)
        if (!e.is_object()) throw SeedFault(std::string("\"") + key + "\" must hold objects");
    return *it;
}

// An optional true-or-false member; false when absent.
bool flag(const json& obj, const std::string& at, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    // Null is refused here, unlike in opt_text(): only true, false or no member at all will pass.
    if (!it->is_boolean()) throw SeedFault(at + ": \"" + key + "\" must be true or false");
    return it->get<bool>();
}

// Finds only accounts already in the model, so a reader that resolves user names must run after
// read_accounts().
int32_t account_by_name(Model& m, const std::string& at, const std::string& username) {
    Account* a = m.find_username(username);
    if (!a) throw SeedFault(at + ": no account with the user name \"" + username + "\"");
    return a->id;
}

// Each entry is compared with the accounts read before it, so when two share an id or a user name
// the fault names the second one.
void read_accounts(Model& m, const json& seed) {
    const json& l = list(seed, "accounts");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("accounts", i);
        Account a;
        a.id = integer(l[i], at, "id");
        a.name = text(l[i], at, "name");
        a.username = text(l[i], at, "username");
        a.email = opt_text(l[i], at, "email").value_or("");
        a.role = opt_text(l[i], at, "role").value_or("user");
        a.photo_url = opt_text(l[i], at, "photo_url");
        a.theme = opt_text(l[i], at, "theme");
        std::string password = text(l[i], at, "password");
        // Both duplicate checks come before the hashing, so a refused entry costs no hash rounds,
        // and before the push, or the account would find itself.
        if (m.account(a.id)) throw SeedFault(at + ": the id " + std::to_string(a.id) + " is taken");
        if (m.find_username(a.username)) throw SeedFault(at + ": the user name \"" + a.username + "\" is taken");
        a.password = hash_password(password, m.hash_iterations);
        // An empty hash is taken as a failed hashing and stops the load, so no account enters the
        // model without one.
        if (a.password.hash.empty()) throw SeedFault(at + ": the password could not be hashed");
        a.sample_password = password;
        if (flag(l[i], at, "online")) m.online.insert(a.id);
        m.accounts.push_back(std::move(a));
    }
}

// Builds each room completely before it joins the model. Owner, members and unread readers are
// given by user name and stored as account ids.
void read_rooms(Model& m, const json& seed) {
    const json& l = list(seed, "rooms");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("rooms", i);
        Room r;
        r.id = integer(l[i], at, "id");
        r.name = text(l[i], at, "name");
        if (auto it = l[i].find("is_private"); it != l[i].end()) {
            if (!it->is_boolean()) throw SeedFault(at + ": \"is_private\" must be true or false");
            r.is_private = it->get<bool>();
        }
        // Read independently of is_private: the seed may give either one without the other.
        if (auto pw = opt_text(l[i], at, "password")) r.password = hash_password(*pw, m.hash_iterations);
        if (auto owner = opt_text(l[i], at, "owner")) {
            r.owner_id = account_by_name(m, at, *owner);
            // The owner becomes a member as well, so a seed need not repeat the owner in
            // "members".
            r.members.insert(*r.owner_id);
        }
        if (auto it = l[i].find("members"); it != l[i].end()) {
            if (!it->is_array()) throw SeedFault(at + ": \"members\" must be a list of user names");
            for (auto& name : *it) {
                if (!name.is_string()) throw SeedFault(at + ": \"members\" must be a list of user names");
                r.members.insert(account_by_name(m, at, name.get<std::string>()));
            }
        }
        // Must follow the owner and member steps: a reader has to be in r.members already. The
        // owner counts, so with owner "ann" and no "members", "unread_for": ["ann"] is accepted.
        if (auto it = l[i].find("unread_for"); it != l[i].end()) {
            if (!it->is_array()) throw SeedFault(at + ": \"unread_for\" must be a list of user names");
            for (auto& name : *it) {
                if (!name.is_string()) throw SeedFault(at + ": \"unread_for\" must be a list of user names");
                const int32_t reader = account_by_name(m, at, name.get<std::string>());
                if (!r.members.count(reader))
                    throw SeedFault(at + ": \"" + name.get<std::string>() + "\" in \"unread_for\" is no member");
                // Unread marks are kept in the model as (account, room) pairs, not in the room
                // itself.
                m.unread_rooms.insert({reader, r.id});
            }
        }
        r.created_at = opt_text(l[i], at, "created_at").value_or(now_rfc3339());
        // Without the member the Room's own default stays. Null is not the same as absent here,
        // since integer() refuses it, and 0 or a negative number is refused below.
        if (l[i].contains("max_capacity")) {
            r.max_capacity = integer(l[i], at, "max_capacity");
            if (r.max_capacity < 1) throw SeedFault(at + ": \"max_capacity\" must be at least 1");
        }
        if (m.room(r.id)) throw SeedFault(at + ": the id " + std::to_string(r.id) + " is taken");
        m.rooms.push_back(std::move(r));
    }
}

// Reads the whole file in binary mode, so that line ends and other bytes arrive unchanged on every
// platform. For an empty file the copy sets buf's fail state, but str() still returns an empty
// string, so an empty file is accepted.
std::string file_bytes(const std::string& at, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SeedFault(at + ": cannot read " + path.string());
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Stored files, read before the messages that carry them.
void read_files(Model& m, const json& seed, const std::string& folder) {
    const json& l = list(seed, "files");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("files", i);
        StoredFile f;
        f.id = integer(l[i], at, "id");
        f.filename = text(l[i], at, "filename");
        f.mime = text(l[i], at, "mime");
        f.uploader = account_by_name(m, at, text(l[i], at, "from"));
        // "path" wins when both are given; "text" is looked at only if "path" is absent or null.
        if (auto path = opt_text(l[i], at, "path")) {
            std::filesystem::path p(*path);
            // An absolute path is used as it is, and with no folder a relative one is resolved
            // against the working folder. Otherwise the two are joined: folder "seeds" and path
            // "img/a.png" give "seeds/img/a.png".
            f.bytes = file_bytes(at, p.is_absolute() || folder.empty() ? p : std::filesystem::path(folder) / p);
        } else if (auto body = opt_text(l[i], at, "text")) {
            // The test above is for presence, not content, so "text": "" makes a file of zero
            // bytes and does not fall through to the fault.
            f.bytes = *body;
        } else {
            throw SeedFault(at + ": needs \"path\" or \"text\"");
        }
        if (l[i].contains("room")) {
            f.room_id = integer(l[i], at, "room");
            // Needs the rooms in the model already, so read_rooms() has to run before this reader.
            if (!m.room(*f.room_id)) throw SeedFault(at + ": no room with that id");
        }
        f.created_at = opt_text(l[i], at, "created_at").value_or(now_rfc3339());
        if (m.file(f.id)) throw SeedFault(at + ": the id " + std::to_string(f.id) + " is taken");
        m.files.push_back(std::move(f));
    }
}

// A message's files (by id) and reactions (emoji and who gave them).
void read_attachments(Model& m, const json& msg, const std::string& at, const std::string& message_id) {
    // Files and reactions are filed under the message id and not in the line itself, so the caller
    // must have settled the id before the call.
    if (auto it = msg.find("files"); it != msg.end()) {
        if (!it->is_array()) throw SeedFault(at + ": \"files\" must be a list of file ids");
        for (size_t k = 0; k < it->size(); ++k) {
            const json& id = (*it)[k];
            // Only ids from the "files" list can be named, because read_files() has filled the
            // model by now.
            if (!id.is_number_integer() || !m.file(id.get<int32_t>()))
                throw SeedFault(at + ": \"files\"[" + std::to_string(k) + "] names no file");
            // The order of the ids in the seed is kept.
            m.message_files[message_id].push_back(id.get<int32_t>());
        }
    }
    if (auto it = msg.find("reactions"); it != msg.end()) {
        if (!it->is_array()) throw SeedFault(at + ": \"reactions\" must be a list");
        for (size_t k = 0; k < it->size(); ++k) {
            std::string rat = at + ".reactions[" + std::to_string(k) + "]";
            const json& r = (*it)[k];
            if (!r.is_object()) throw SeedFault(rat + ": must be an object");
            std::string emoji = text(r, rat, "emoji");
            const json& by = member(r, rat, "by");
            // A reaction given by nobody is refused, so an emoji entry names at least one account.
            if (!by.is_array() || by.empty()) throw SeedFault(rat + ": \"by\" must be a list of user names");
            for (auto& name : by) {
                if (!name.is_string()) throw SeedFault(rat + ": \"by\" must be a list of user names");
                // One call for each name. The name is resolved first, so an unknown user name
                // faults before its reaction is entered.
                toggle_reaction(m, message_id, emoji, account_by_name(m, rat, name.get<std::string>()));
            }
        }
    }
}

// The url is both the key in the model and a member of the stored object. A url listed twice is no
// fault, unlike a repeated room or file id: the later entry replaces the earlier one.
void read_link_previews(Model& m, const json& seed) {
    const json& l = list(seed, "link_previews");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("link_previews", i);
        std::string url = text(l[i], at, "url");
        json preview{{"url", url}, {"title", text(l[i], at, "title")}};
        // Left out of the object when the seed has none, instead of being stored as null; the same
        // holds for "site".
        if (auto d = opt_text(l[i], at, "description")) preview["description"] = *d;
        if (auto s = opt_text(l[i], at, "site")) preview["site"] = *s;
        m.link_previews[url] = std::move(preview);
    }
}

// A message's own id, or a new one; every line holds an id no other line holds.
std::string seeded_message_id(Model& m, const json& msg, const std::string& at, const char* prefix) {
    auto id = opt_text(msg, at, "id");
    // The prefix matters only for a generated id; one given by the seed is kept exactly as
    // written.
    if (!id) return m.next_message_id(prefix);
    if (message_id_held(m, *id)) throw SeedFault(at + ": the id \"" + *id + "\" is taken");
    m.note_message_id(*id);
    return *id;
}

// Lines are appended in the order of the seed. The time stamp is stored but not used for sorting,
// so the seed's order is the order within the room.
void read_messages(Model& m, const json& seed) {
    const json& l = list(seed, "messages");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("messages", i);
        // The pointer stays good for the whole turn, since nothing in this loop adds a room.
        Room* r = m.room(integer(l[i], at, "room"));
        if (!r) throw SeedFault(at + ": no room with that id");
        RoomLine line;
        line.sender = account_by_name(m, at, text(l[i], at, "from"));
        line.message = text(l[i], at, "text");
        line.ts = opt_text(l[i], at, "ts").value_or(now_rfc3339());
        // Settled before the pin and the attachments below, as both refer to the line by this id.
        line.id = seeded_message_id(m, l[i], at, "m-");
        // Stored as written and not looked up, so a reply may name a line that comes later in the
        // seed.
        line.reply_to = opt_text(l[i], at, "reply_to");
        if (auto it = l[i].find("pinned"); it != l[i].end()) {
            if (!it->is_boolean()) throw SeedFault(at + ": \"pinned\" must be true or false");
            if (it->get<bool>()) r->pins.push_back(line.id);
        }
        read_attachments(m, l[i], at, line.id);
        // Moved last: the steps above still read line.id, which a move would empty.
        r->lines.push_back(std::move(line));
    }
}

// Works like read_messages(), except that the lines of all pairs of accounts go into one list in
// the model, told apart by from and to.
void read_private_messages(Model& m, const json& seed) {
    const json& l = list(seed, "private_messages");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("private_messages", i);
        PrivateMessage p;
        p.from = account_by_name(m, at, text(l[i], at, "from"));
        p.to = account_by_name(m, at, text(l[i], at, "to"));
        p.message = text(l[i], at, "text");
        p.ts = opt_text(l[i], at, "ts").value_or(now_rfc3339());
        p.id = seeded_message_id(m, l[i], at, "p-");
        p.reply_to = opt_text(l[i], at, "reply_to");
        // Only the flag makes a call's line; the text is not compared with the known call
        // wordings. Without the flag msg_type keeps its default.
        if (flag(l[i], at, "call")) p.msg_type = "call";
        read_attachments(m, l[i], at, p.id);
        m.private_messages.push_back(std::move(p));
    }
}

void read_contacts(Model& m, const json& seed) {
    const json& l = list(seed, "contacts");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("contacts", i);
        Contact c;
        // Numbered by position: the model starts without contacts, so the first one gets 1, the
        // second 2. A seed cannot choose the id.
        c.id = static_cast<int32_t>(m.contacts.size() + 1);
        c.from = account_by_name(m, at, text(l[i], at, "from"));
        c.to = account_by_name(m, at, text(l[i], at, "to"));
        c.status = text(l[i], at, "status");
        // There is no default for the status: it must be given, and as one of these two words.
        if (c.status != "accepted" && c.status != "pending")
            throw SeedFault(at + ": \"status\" must be \"accepted\" or \"pending\"");
        m.contacts.push_back(c);
    }
}

// Checks that the urls are strings and then copies the list whole; an empty list passes. A user
// name and a credential are each added only when given, and neither requires the other.
void read_ice_servers(Model& m, const json& seed) {
    const json& l = list(seed, "ice_servers");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("ice_servers", i);
        const json& urls = member(l[i], at, "urls");
        if (!urls.is_array()) throw SeedFault(at + ": \"urls\" must be a list of strings");
        for (auto& u : urls)
            if (!u.is_string()) throw SeedFault(at + ": \"urls\" must be a list of strings");
        json server{{"urls", urls}};
        if (auto user = opt_text(l[i], at, "username")) server["username"] = *user;
        if (auto credential = opt_text(l[i], at, "credential")) server["credential"] = *credential;
        m.ice_servers.push_back(std::move(server));
    }
}

// Makes one item of a list. Its author and time are those of the list, handed in as by and ts,
// because the seed has no such members for an item.
TaskItem seed_item(Model& m, const json& obj, const std::string& at, int32_t by, const std::string& ts) {
    // The values are matched to the fields by position, so a change in the order of TaskItem's
    // fields must be followed here. The assignee starts as none and is filled in after the status
    // check.
    TaskItem it{m.fresh_id(), text(obj, at, "text"), opt_text(obj, at, "status").value_or("open"),
                std::nullopt, opt_text(obj, at, "note"), ts, by};
    if (it.status != "open" && it.status != "done" && it.status != "blocked")
        throw SeedFault(at + ": \"status\" must be \"open\", \"done\" or \"blocked\"");
    if (auto who = opt_text(obj, at, "assignee")) it.assignee = account_by_name(m, at, *who);
    return it;
}

// Each entry produces two things: the list in the model and a line in its room that points to it.
// This runs after read_messages(), so these lines stand behind the seeded ones whatever their
// created_at says.
void read_task_lists(Model& m, const json& seed) {
    const json& l = list(seed, "task_lists");
    for (size_t i = 0; i < l.size(); ++i) {
        std::string at = where("task_lists", i);
        Room* r = m.room(integer(l[i], at, "room"));
        if (!r) throw SeedFault(at + ": no room with that id");
        TaskList t;
        t.id = l[i].contains("id") ? integer(l[i], at, "id") : m.fresh_id();
        t.room_id = r->id;
        t.title = text(l[i], at, "title");
        t.created_by = account_by_name(m, at, text(l[i], at, "by"));
        t.created_at = opt_text(l[i], at, "created_at").value_or(now_rfc3339());
        if (auto it = l[i].find("items"); it != l[i].end()) {
            if (!it->is_array()) throw SeedFault(at + ": \"items\" must be a list");
            for (size_t k = 0; k < it->size(); ++k) {
                const std::string item_at = at + ".items[" + std::to_string(k) + "]";
                if (!(*it)[k].is_object()) throw SeedFault(item_at + ": must be an object");
                // Passes on the list's author and time, so both must be set before the items are
                // read.
                t.items.push_back(seed_item(m, (*it)[k], item_at, t.created_by, t.created_at));
            }
        }
        // The line takes the list's time, author and title, with the title as its text. It must be
        // built before t is moved away below.
        RoomLine line{m.next_message_id("m-"), t.created_at, t.created_by, t.title};
        // The id is the link between the line and the list; the items are not copied into the
        // line.
        line.task_list = t.id;
        r->lines.push_back(std::move(line));
        m.task_lists.push_back(std::move(t));
    }
}

}  // namespace

// Fills a local model and hands it over only if every reader succeeds. A fault half way discards
// what was read so far, so the caller gets a complete model or an error text.
Result<Model> model_from_seed(const json& seed, int hash_iterations, const std::string& folder) {
    if (!seed.is_object()) return Result<Model>::fail("the seed must be a JSON object");
    Model m;
    // Set before the readers run, since they hash the account and room passwords with it.
    m.hash_iterations = hash_iterations;
    try {
        // The order matters. Accounts come first because the others name users, rooms come before
        // the files, lines and task lists that refer to them, and files come before the messages
        // that carry them.
        read_accounts(m, seed);
        read_rooms(m, seed);
        read_files(m, seed, folder);
        read_messages(m, seed);
        read_private_messages(m, seed);
        read_contacts(m, seed);
        read_ice_servers(m, seed);
        read_link_previews(m, seed);
        read_task_lists(m, seed);
    } catch (const SeedFault& e) {
        return Result<Model>::fail(e.what());
    } catch (const json::exception& e) {
        // Catches faults the JSON library raises itself; their text carries no position such as
        // "rooms[2]".
        return Result<Model>::fail(e.what());
    }
    return Result<Model>::ok(std::move(m));
}

// Only a syntax fault is reported here. Valid JSON of the wrong shape, such as [], parses well and
// is refused by model_from_seed().
Result<Model> model_from_seed_text(const std::string& text, int hash_iterations, const std::string& folder) {
    json seed;
    try {
        seed = json::parse(text);
    } catch (const json::parse_error& e) {
        return Result<Model>::fail(std::string("the seed is not valid JSON: ") + e.what());
    }
    return model_from_seed(seed, hash_iterations, folder);
}

Result<Model> load_seed_file(const std::string& path, int hash_iterations) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<Model>::fail("cannot open the seed file " + path);
    std::stringstream buf;
    buf << in.rdbuf();
    // Relative paths in the seed are resolved against its own folder: "seeds/demo.json" passes
    // "seeds". A bare "demo.json" has no parent and passes an empty folder, which means the
    // working folder.
    auto r = model_from_seed_text(buf.str(), hash_iterations, std::filesystem::path(path).parent_path().string());
    // Puts the file's path in front, so the text reads like "seed file demo.json: rooms[2]:
    // missing "name"".
    if (!r) r.error = "seed file " + path + ": " + r.error;
    return r;
}

}  // namespace local_service
