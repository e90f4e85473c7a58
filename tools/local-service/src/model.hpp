// The in-memory model of the service: accounts, sessions, rooms with their
// lines, private messages and contacts, plus the JSON shapes in which the
// service writes them. Holds no lock: the owner (Service) serialises access.
#pragma once

#include "crypto.hpp"
#include "emoji_catalogue.hpp"
#include "password_guard.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace local_service {

using json = nlohmann::json;

struct Account {
    int32_t id = 0;
    std::string name;
    std::string username;
    std::string email;
    std::string role = "user";
    std::optional<std::string> photo_url;
    std::optional<std::string> theme;
    bool accepted_terms = false;
    PasswordHash password;
    // A sample account's password as the seed gives it: the stand-in sign-in
    // page fills it in when the account is picked. None for accounts made here.
    std::optional<std::string> sample_password;
};

struct RoomLine {
    std::string id;
    std::string ts;
    int32_t sender = 0;
    std::string message;
    std::optional<std::string> reply_to;  // id of the quoted line
    bool edited = false;
    std::optional<int32_t> task_list;  // the line that announces this task list
};

// The capacity the client's new-room dialog asks for, and so of a room
// that names none.
inline constexpr int32_t k_room_capacity = 50;

struct Room {
    int32_t id = 0;
    std::string name;
    bool is_private = false;
    std::optional<PasswordHash> password;
    std::optional<int32_t> owner_id;
    std::set<int32_t> members;
    std::string created_at;
    int32_t max_capacity = k_room_capacity;
    std::vector<RoomLine> lines;
    std::vector<std::string> pins;  // line ids, in the order pinned
};

struct PrivateMessage {
    std::string id;
    std::string ts;
    int32_t from = 0;
    int32_t to = 0;
    std::string message;
    std::optional<std::string> reply_to;
    bool edited = false;
    std::string msg_type;  // "call" for a call's entry, else empty
};

// One emoji given to a message and the accounts that gave it, in the order they did.
struct ReactionSet {
    std::string emoji;
    std::vector<int32_t> accounts;
};

struct Contact {
    int32_t id = 0;
    int32_t from = 0;  // who asked
    int32_t to = 0;
    std::string status;  // "pending" or "accepted"
};

struct TaskItem {
    int32_t id = 0;
    std::string text;
    std::string status = "open";
    std::optional<int32_t> assignee;  // account id
    std::optional<std::string> note;
    std::string updated_at;
    std::optional<int32_t> updated_by;
};

struct TaskComment {
    int32_t id = 0;
    int32_t item_id = 0;
    int32_t author = 0;
    std::string body;
    std::string kind = "comment";
    std::string created_at;
};

struct TaskList {
    int32_t id = 0;
    int32_t room_id = 0;
    std::string title;
    int32_t created_by = 0;
    std::string created_at;
    std::vector<TaskItem> items;  // in position order
};

// A file stored by an upload (a message's file or a profile photo).
struct StoredFile {
    int32_t id = 0;
    std::string filename;
    std::string mime;
    std::string bytes;
    std::optional<std::string> thumb;  // served for ?thumb=2 when present
    int32_t uploader = 0;
    std::optional<int32_t> room_id;    // none for private files and photos
    std::string created_at;
    bool photo = false;                // a profile picture, which anyone may see
};

struct Model {
    int hash_iterations = 100000;
    std::vector<StoredFile> files;
    size_t max_upload = size_t{10} << 20;  // the client's own limit; larger files are answered 413
    size_t history_limit = 20000;          // lines a room keeps; the oldest go first
    std::chrono::milliseconds call_ring_timeout{30000};  // an unanswered call ends with "timeout"
    std::chrono::milliseconds call_rejoin_grace{10000};  // a side that lost its connection may resume
    json emoji = emoji_catalogue();  // a test may put a small one in its place
    json ice_servers = json::array();
    std::map<std::string, json> link_previews;          // link -> LinkPreview
    std::map<std::string, std::string> preview_images;  // name under /link-preview/image/ -> bytes
    std::map<int32_t, json> unread;                     // account -> Summary; none means nothing unread
    // (reader, partner) -> private messages that came while the reader had
    // not yet marked the conversation read.
    std::map<std::pair<int32_t, int32_t>, int32_t> pm_unread;
    // (account, room): rooms with lines the member has not seen since last opening them.
    std::set<std::pair<int32_t, int32_t>> unread_rooms;
    std::set<std::pair<int32_t, int32_t>> kicked;       // (room, account) kept out for a day
    std::map<std::string, std::vector<int32_t>> message_files;  // line or private message id -> file ids
    std::map<std::string, std::vector<ReactionSet>> reactions;  // line or private message id -> emoji in given order
    std::vector<TaskList> task_lists;
    std::vector<TaskComment> task_comments;
    std::map<std::pair<int32_t, int32_t>, std::string> nicknames;  // (owner, other account) -> nickname
    int32_t next_id = 1000;  // rooms, contacts, lists, items and comments made here
    std::vector<Account> accounts;
    std::vector<Room> rooms;
    std::vector<PrivateMessage> private_messages;
    std::vector<Contact> contacts;
    std::map<std::string, int32_t> sessions;  // token -> account id
    uint64_t next_line = 1;
    // Live messages that REST handlers leave for every signed-in connection;
    // the service sends them once the request has been answered.
    std::vector<json> broadcasts;
    // And those for one account's connections: (account, message).
    std::vector<std::pair<int32_t, json>> account_news;
    // (room, account) pairs whose live connections a change took out of the room.
    std::vector<std::pair<int32_t, int32_t>> evictions;
    // Accounts deleted by a change, whose live connections are to be closed.
    std::vector<int32_t> gone_accounts;
    int32_t highest_account_id = 0;  // the highest id given or deleted, never given again
    PasswordGuard password_guard;    // sign-in and room passwords
    // Accounts with a live connection that sent Join; member and contact
    // records show them online.
    std::set<int32_t> online;
    // (account, room) of every live connection inside a room, copied from
    // the connections before each request, so routes can see who is where.
    std::vector<std::pair<int32_t, int32_t>> present;
    // Room -> a RoomHistory frame that answers the next join of that room in
    // place of the room's own page, for a test's service with other pages.
    std::map<int32_t, std::string> next_history;

    Account* account(int32_t id);
    const Account* account(int32_t id) const;
    // The name shown for an account's lines, tasks and files: "Deleted user"
    // once the account is gone.
    std::string name_of(int32_t id) const;
    // By e-mail (any case) or user name (any case, leading "@" ignored).
    Account* find_login(const std::string& login);
    Account* find_username(const std::string& username);
    Room* room(int32_t id);
    StoredFile* file(int32_t id);
    Account* account_for_token(const std::string& token);
    // Empty when the random source fails.
    std::string issue_token(int32_t account_id);
    // An id no account ever had, not even a deleted one.
    int32_t next_account_id();
    // A new id of the service's own shape ("m-7", "p-8", "c-9") that nothing holds.
    std::string next_message_id(const char* prefix);
    // An id of the service's shape that came from elsewhere (a seed): the
    // counter moves past it, so it is never given again.
    void note_message_id(const std::string& id);
    int32_t fresh_id() { return next_id++; }
};

// Chat user ids on the live connection: "db-" and the account number.
std::string chat_id(int32_t account_id);
std::optional<int32_t> account_of_chat_id(const std::string& id);
// 3 to 24 characters, each an ASCII letter, digit, "." or "_".
bool username_shape_ok(const std::string& name);
std::string now_rfc3339();

json user_info_json(const Account& a);
json user_data_json(const Account& a);
json reply_ref_json(const Model& m, const Room& room, const std::string& line_id);  // null when unknown
// The quote of a private reply: the line it names in its own conversation, or null.
json reply_ref_json(const Model& m, const PrivateMessage& reply);
// Whether an id has the shape the service gives its own lines: "m-", "p-" or "c-" and digits.
bool service_made_id(const std::string& id);
json chat_entry_json(const Model& m, const Room& room, const RoomLine& line);
json pm_entry_json(const Model& m, const PrivateMessage& p);
json file_ref_json(const StoredFile& f);
// The files a line or private message carries, as FileRef records.
json files_json(const Model& m, const std::string& message_id);

// Gives the account's reaction with this emoji to the message, or takes it
// back when it was given; an emoji that nobody gives any more goes.
void toggle_reaction(Model& m, const std::string& message_id, const std::string& emoji, int32_t account);
// The message's reactions as Reaction records: emoji and the givers' chat ids.
json reactions_json(const Model& m, const std::string& message_id);
// Drops what the model keeps beside a deleted message: its files and reactions.
void forget_message(Model& m, const std::string& message_id);

}  // namespace local_service
