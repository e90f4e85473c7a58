// libFuzzer target for what the service reads from clients (scripts/fuzz-service).
// The first byte of an input picks the way in:
//   'F': live frames, one a line, sent in turn by ada's and brook's
//        connections through the live table;
//   'R': one request, "METHOD TARGET\nCONTENT-TYPE\n" and then the body, with
//        ada's session, through the route table, its pushes delivered as the
//        service delivers them;
//   anything else: the readers alone (frame, JSON body, form, query, multipart).
// Every input starts from the same small world. It stops on a crash, a leak,
// a hang or a broken rule: what the frame and body readers take nests within
// their bound, every frame the service sends is JSON, and after any input the
// world still answers its everyday reads (no 400 or 500 for them).
#include "account_routes.hpp"
#include "admin_routes.hpp"
#include "auth_routes.hpp"
#include "client_input.hpp"
#include "contact_routes.hpp"
#include "deliver.hpp"
#include "file_routes.hpp"
#include "identity_routes.hpp"
#include "live.hpp"
#include "multipart.hpp"
#include "room_routes.hpp"
#include "seed.hpp"
#include "task_routes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace local_service;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

const char* const k_world = R"({
  "accounts": [
    {"id": 1, "name": "Ada", "username": "ada", "email": "ada@example.test", "password": "secret-ada", "role": "admin"},
    {"id": 2, "name": "Brook", "username": "brook", "password": "secret-brook"},
    {"id": 3, "name": "Grace", "username": "grace", "password": "secret-grace", "role": "superadmin"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada", "members": ["brook"]},
    {"id": 2, "name": "Core", "is_private": true, "owner": "ada", "members": ["brook"]},
    {"id": 3, "name": "Club", "is_private": true, "password": "open-sesame", "owner": "grace"}
  ],
  "files": [{"id": 7, "filename": "notes.txt", "mime": "text/plain", "text": "notes", "from": "ada", "room": 1}],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-a", "text": "Hello", "files": [7], "pinned": true,
     "reactions": [{"emoji": "x", "by": ["brook"]}]},
    {"room": 1, "from": "brook", "id": "m-b", "text": "Hi", "reply_to": "m-a"}
  ],
  "private_messages": [{"from": "ada", "to": "brook", "id": "p-a", "text": "psst"}],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}],
  "task_lists": [{"room": 1, "by": "ada", "title": "Chores", "items": [{"text": "sweep"}]}]
})";

const Model& world() {
    static const Model m = [] {
        auto made = model_from_seed_text(k_world, 1);
        require(static_cast<bool>(made));
        Model out = std::move(*made);
        out.emoji = json::array();  // the catalogue is large and not under test
        return out;
    }();
    return m;
}

const Router& router() {
    static const Router r = [] {
        Router out;
        add_auth_routes(out);
        add_room_routes(out);
        add_contact_routes(out);
        add_task_routes(out);
        add_file_routes(out);
        add_account_routes(out);
        add_admin_routes(out);
        add_identity_routes(out);
        return out;
    }();
    return r;
}

// A live connection that checks what the service sends it.
class Conn : public LiveConn {
public:
    void send(std::string frame) override {
        json sent = json::parse(frame, nullptr, false);
        require(!sent.is_discarded() && sent.is_object() && sent.contains("type"));
    }
    void close() override {}
    void stall(bool) override {}
};

struct World {
    Model model = world();
    Hub hub;
    std::shared_ptr<Conn> ada = std::make_shared<Conn>(), brook = std::make_shared<Conn>();
    std::string ada_token, brook_token;

    World() {
        ada->id = 1, ada->account = 1, ada->address = "127.0.0.1";
        brook->id = 2, brook->account = 2, brook->address = "127.0.0.1";
        open_connection(model, hub, ada);
        open_connection(model, hub, brook);
        ada_token = model.issue_token(1);
        brook_token = model.issue_token(2);
    }

    Reply request(const std::string& method, const std::string& target, const std::string& token,
                  const std::string& content_type = "", const std::string& body = "") {
        Request r;
        r.method = method;
        r.target = target;
        const auto q = target.find('?');
        r.path = url_decode(target.substr(0, q), false);
        if (q != std::string::npos) r.query = parse_query(target.substr(q + 1));
        if (!token.empty()) r.headers["authorization"] = "Bearer " + token;
        if (!content_type.empty()) r.headers["content-type"] = content_type;
        r.body = body;
        r.peer = "127.0.0.1";
        model.present.clear();
        for (const auto& [id, conn] : hub.conns)
            if (conn->room) model.present.emplace_back(conn->account, *conn->room);
        Reply rep = router().dispatch(model, r, "http://127.0.0.1:1");
        deliver(model, hub, rep);
        return rep;
    }

    // Reads a person does all day must never be answered as bad requests.
    void everyday_reads_answer() {
        for (const auto& token : {ada_token, brook_token}) {
            for (const char* target : {"/rooms", "/contacts", "/user/me", "/unread", "/admin/users", "/admin/rooms",
                                       "/rooms/1/history", "/rooms/1/pins", "/rooms/1/members", "/rooms/1/files",
                                       "/rooms/1/tasks", "/pm/db-1/history", "/pm/db-2/history", "/files/7"}) {
                const unsigned status = request("GET", target, token).status;
                require(status != 400 && status < 500);
            }
        }
    }
};

void frames(World& w, std::string_view text) {
    bool by_ada = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view frame = text.substr(0, end);
        LiveConn& from = by_ada ? static_cast<LiveConn&>(*w.ada) : *w.brook;
        if (w.hub.conns.count(from.id)) client_frame(w.model, w.hub, from, std::string(frame));
        by_ada = !by_ada;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

void one_request(World& w, std::string_view text) {
    const auto line = text.find('\n');
    const std::string head(text.substr(0, line));
    text = line == std::string_view::npos ? std::string_view() : text.substr(line + 1);
    const auto type_end = text.find('\n');
    const std::string type(text.substr(0, type_end));
    const std::string body(type_end == std::string_view::npos ? std::string_view() : text.substr(type_end + 1));
    const auto space = head.find(' ');
    if (space == std::string::npos) return;
    const std::string target = head.substr(space + 1);
    // Emoji pictures are drawn by the font renderer: slow, and not a reader.
    if (target.rfind("/emoji/", 0) == 0 && target != "/emoji/data.json") return;
    w.request(head.substr(0, space), target, w.ada_token, type, body);
}

void readers(std::string_view text) {
    if (auto frame = read_frame(text)) require(nesting_depth(text) <= k_max_nesting && frame->is_object());
    std::string why;
    if (read_json_body(text, why)) require(nesting_depth(text) <= k_max_nesting);
    else require(!why.empty());
    const std::string s(text);
    parse_query(s);
    url_decode(s, true);
    const auto line = s.find('\n');
    if (line != std::string::npos) parse_multipart(s.substr(0, line), s.substr(line + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 'F' || data[0] == 'R') {
        World w;
        if (data[0] == 'F') frames(w, text);
        else one_request(w, text);
        w.everyday_reads_answer();
    } else {
        readers(text);
    }
    return 0;
}
