// The application state with its far ends held by the test: a tapped
// network handle, a scripted window, a notifier that keeps what is posted,
// an in-memory keychain and a scratch settings folder. `step()` applies what
// the network sent, `server()` one message of the service; `sent()` reads
// back every command as one short text.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "notify/notify.hpp"
#include "protocol/client_message.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/fake_notifier.hpp"
#include "support/net_tap.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::test {

// "Login:base|login|password", "Connect:name", "Logout", "Rest:Rooms",
// "Rest:UserProfile:7", "Rest:RoomSearch:ab", "Rest:AdminKick:3:7",
// "Ws:JoinRoom:3", "Ws:GetPrivateHistory:db-2", "Ws:MarkPrivateRead:db-2", ...
inline std::string describe_command(const net::NetCommand& c) {
    using C = net::NetCommand;
    // Each get_if gives a pointer only when the variant holds that alternative, so one branch at
    // most answers, and a command without a branch ends as "other". Tests compare these texts
    // literally, so a changed separator or field order breaks their expectations.
    if (auto* x = std::get_if<C::Login>(&c.kind)) return "Login:" + x->base + "|" + x->login + "|" + x->password;
    // Only these three form fields are in the text; a test that cares about anything else in the
    // form has to look at the command itself.
    if (auto* x = std::get_if<C::Signup>(&c.kind))
        return "Signup:" + x->base + "|" + x->form.name + "|" + x->form.username + "|" + x->form.email;
    if (auto* x = std::get_if<C::CheckUsername>(&c.kind)) return "CheckUsername:" + x->base + "|" + x->username;
    if (auto* x = std::get_if<C::RequestReset>(&c.kind)) return "RequestReset:" + x->base + "|" + x->login;
    if (auto* x = std::get_if<C::Resume>(&c.kind)) return "Resume:" + x->base + "|" + x->token;
    if (auto* x = std::get_if<C::Connect>(&c.kind)) return "Connect:" + x->name;
    if (c.is<C::Logout>()) return "Logout";
    // A REST command wraps a second variant, the operation. Each path through this block returns,
    // with "Rest:other" as the last resort, so an operation without a branch never reaches the
    // tests below.
    if (auto* x = std::get_if<C::Rest>(&c.kind)) {
        using R = net::Rest;
        const auto& k = x->op.kind;
        if (std::holds_alternative<R::Rooms>(k)) return "Rest:Rooms";
        if (std::holds_alternative<R::Contacts>(k)) return "Rest:Contacts";
        if (std::holds_alternative<R::Unread>(k)) return "Rest:Unread";
        if (std::holds_alternative<R::AcceptTerms>(k)) return "Rest:AcceptTerms";
        if (std::holds_alternative<R::IceServers>(k)) return "Rest:IceServers";
        if (auto* r = std::get_if<R::RoomMembers>(&k)) return "Rest:RoomMembers:" + std::to_string(r->room_id);
        if (auto* r = std::get_if<R::RoomPins>(&k)) return "Rest:RoomPins:" + std::to_string(r->room_id);
        if (auto* r = std::get_if<R::TaskLists>(&k)) return "Rest:TaskLists:" + std::to_string(r->room_id);
        if (auto* r = std::get_if<R::UserProfile>(&k)) return "Rest:UserProfile:" + std::to_string(r->user_id);
        if (auto* r = std::get_if<R::SetUsername>(&k)) return "Rest:SetUsername:" + r->username;
        if (auto* r = std::get_if<R::UsernameAvailable>(&k)) return "Rest:UsernameAvailable:" + r->username;
        if (auto* r = std::get_if<R::SaveTheme>(&k)) return "Rest:SaveTheme:" + r->theme;
        if (auto* r = std::get_if<R::AdminList>(&k)) return "Rest:AdminList:" + r->kind;
        if (auto* r = std::get_if<R::Avatar>(&k)) return "Rest:Avatar:" + r->url;
        // File 9 gives "Rest:Image:9", and "Rest:Image:9:original" when the original is asked for.
        // The brackets are needed because + binds tighter than the conditional.
        if (auto* r = std::get_if<R::Image>(&k))
            return "Rest:Image:" + std::to_string(r->file.id) + (r->original ? ":original" : "");
        if (auto* r = std::get_if<R::LinkPreview>(&k)) return "Rest:LinkPreview:" + r->url;
        if (auto* r = std::get_if<R::SaveFile>(&k))
            return "Rest:SaveFile:" + std::to_string(r->file.id) + ":" + r->path.string();
        // Only the number of files is told: an upload of three reads "Rest:Upload:3", whatever the
        // files are.
        if (auto* r = std::get_if<R::Upload>(&k)) return "Rest:Upload:" + std::to_string(r->files.size());
        if (std::holds_alternative<R::IceServers>(k)) return "Rest:IceServers";
        if (auto* r = std::get_if<R::RoomSearch>(&k)) return "Rest:RoomSearch:" + r->q;
        if (auto* r = std::get_if<R::InviteSearch>(&k)) return "Rest:InviteSearch:" + r->q;
        if (auto* r = std::get_if<R::ContactSearch>(&k)) return "Rest:ContactSearch:" + r->q;
        // A photo picked as a path shows that path; every other form of pick reads "memory".
        if (auto* r = std::get_if<R::UploadPhoto>(&k)) {
            auto* p = std::get_if<net::Picked::Path>(&r->file.kind);
            return "Rest:UploadPhoto:" + (p ? p->path.string() : std::string("memory"));
        }
        if (auto* r = std::get_if<R::AdminDeleteRoom>(&k)) return "Rest:AdminDeleteRoom:" + std::to_string(r->room_id);
        if (auto* r = std::get_if<R::AdminDeleteUser>(&k)) return "Rest:AdminDeleteUser:" + std::to_string(r->user_id);
        if (auto* r = std::get_if<R::AdminSetRole>(&k))
            return "Rest:AdminSetRole:" + std::to_string(r->user_id) + ":" + r->role;
        if (auto* r = std::get_if<R::AdminKick>(&k))
            return "Rest:AdminKick:" + std::to_string(r->room_id) + ":" + std::to_string(r->user_id);
        // Both marks are written even when empty: room 3 with before "m5" and no time gives
        // "Rest:OlderRoomHistory:3:m5:". A time may hold colons itself, so compare the whole text
        // rather than splitting it.
        if (auto* r = std::get_if<R::OlderRoomHistory>(&k))
            return "Rest:OlderRoomHistory:" + std::to_string(r->room_id) + ":" + r->before + ":" + r->before_ts;
        if (auto* r = std::get_if<R::OlderPmHistory>(&k))
            return "Rest:OlderPmHistory:" + r->peer + ":" + r->before + ":" + r->before_ts;
        return "Rest:other";
    }
    // Messages whose fields matter to tests have their own branch here; the rest are told by their
    // tag alone.
    if (auto* x = std::get_if<C::Ws>(&c.kind)) {
        using M = protocol::ClientMessage;
        const auto& m = x->message;
        if (auto* j = m.get_if<M::JoinRoom>()) return "Ws:JoinRoom:" + std::to_string(j->room_id);
        if (auto* h = m.get_if<M::GetPrivateHistory>()) return "Ws:GetPrivateHistory:" + h->peer_id;
        if (auto* r = m.get_if<M::MarkPrivateRead>()) return "Ws:MarkPrivateRead:" + r->peer_id;
        if (auto* r = m.get_if<M::CallReject>()) return "Ws:CallReject:" + r->call_id;
        if (auto* h = m.get_if<M::CallHangup>()) return "Ws:CallHangup:" + h->call_id;
        // The explicit std::string makes the + a string operation, since two character pointers
        // cannot be added.
        if (auto* p = m.get_if<M::Presence>()) return std::string("Ws:Presence:") + (p->active ? "1" : "0");
        if (auto* r = m.get_if<M::CallResume>()) return "Ws:CallResume:" + r->call_id;
        // Unlike the REST part, an unlisted message still tells its kind. This compiles only while
        // every alternative of the message variant has a `tag` member.
        return "Ws:" + std::string(std::visit([](const auto& k) { return k.tag; }, m.kind));
    }
    return "other";
}

// Who the state is signed in as: nobody, or Ada (db-1, an admin) with the
// message sound counted.
enum class SignedIn { nobody, ada };

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// What `app` relies on stands above it, and the tap on its network handle stands below. A new
// member that `app` uses has to be declared before it.
struct AppHarness {
    FakeKeychain keychain;
    ScratchDir dir;
    // Reads the path of `dir`, so it comes after it, and it comes before `app` so that the
    // variable is dealt with by the time the state is built.
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    FakeContext ctx;
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    // use_notifier() hands back the notifier it replaces. It is kept here for the destructor, so
    // harnesses that follow or enclose one another leave the global one as they found it.
    std::shared_ptr<platform::Notifier> previous_notifier = notify::use_notifier(notifier);
    app::App app;
    // Attaches to a handle inside `app`, so it needs `app` built first and goes before it.
    NetTap net = NetTap::attach(app.net);
    // Raised by the message_sound callback, which is set only for Ada; with nobody signed in it
    // stays 0.
    int sounds = 0;

    // With `nobody` the constructor leaves after the shared settings, so the identity and the
    // sound callback stay as the App constructor made them.
    explicit AppHarness(SignedIn as = SignedIn::nobody) {
        app.config.base_url = "http://svc";
        app.permission_asked = true;  // no notification service here
        if (as == SignedIn::nobody) return;
        // The callback holds the address of this harness, so a copy of the harness would go on
        // counting in the first one.
        app.message_sound = [this] { ++sounds; };
        // The same account in two forms: the text id "db-1" here and the number 1 in `me`. Change
        // both together, or the state disagrees with itself about who is signed in.
        app.my_id = "db-1";
        app.me = protocol::UserInfo{};
        app.me->id = 1;
        app.me->name = "Ada";
        app.me->role = "admin";
    }
    // The body runs before any member is destroyed, so the old notifier is back in place while
    // `app` and the fake one still exist.
    ~AppHarness() { notify::use_notifier(previous_notifier); }

    // One message of the service, handled as the network thread hands it on.
    void server(protocol::ServerMessage::Kind kind) {
        // Goes straight to the handler without passing the network queue, so it takes effect at
        // once and needs no step(). Events already pushed stay waiting.
        app.handle_server(ctx, protocol::ServerMessage{std::move(kind)});
    }

    // Only queues the event; the state does not change until step() or another call that steps.
    void push(net::NetEvent event) { net.push(std::move(event)); }
    // Applies every pushed event, as one frame would.
    void step() { app.handle_net(ctx); }
    // Events pushed earlier and not yet applied are handled in the same step, ahead of or along
    // with this one.
    void apply(net::NetEvent event) {
        push(std::move(event));
        step();
    }
    // Draws on the same net.sent() as rest_ops(), which yields what was sent since the last read.
    // A command seen through one of the two is therefore gone for the other, so read once and
    // check the result.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : net.sent()) out.push_back(describe_command(c));
        return out;
    }
    // The REST operations of kind `Op` sent since the last read (every
    // other command sent meanwhile is dropped).
    template <class Op>
    std::vector<Op> rest_ops() {
        // Two variants are opened in turn, the command and then its operation, and matches are
        // copied in the order they were sent. The copies stay valid after the commands are gone.
        std::vector<Op> out;
        for (const auto& c : net.sent())
            if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind))
                if (auto* op = std::get_if<Op>(&r->op.kind)) out.push_back(*op);
        return out;
    }
    // Frames until `done` holds, for work that other threads (the picture
    // decoder) finish; false after 10 s.
    template <class Done>
    bool until(Done done) {
        // A steady clock, so a change of the system time can neither cut the wait short nor
        // stretch it.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Stepping comes before the check, so `done` judges a state that already holds what
            // other threads have delivered. `done` is thus called at least once in each round, and
            // the short sleep leaves those threads time to work.
            step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // An empty result means either no toast or a toast without text; look at app.toast to tell
    // them apart.
    std::string toast() const { return app.toast ? app.toast->text : std::string(); }
    // False also when there is no toast, so notice() is then an empty text with no "(error)"
    // added.
    bool toast_error() const { return app.toast && app.toast->error; }
    // The toast as one text: "<text> (error)" for an error.
    std::string notice() const { return toast() + (toast_error() ? " (error)" : ""); }
    // Title and body of each notification posted.
    std::vector<std::string> posted() const {
        // A note titled "Brook" with the body "hi" reads "Brook | hi". Reading goes through the
        // shared fake, the same object that was handed to use_notifier().
        std::vector<std::string> out;
        for (const auto& n : notifier->notes()) out.push_back(n.title + " | " + n.body);
        return out;
    }
};

// Lines and entries for conversation tests: ids, texts and times made up
// from the id, sent by Brook (db-2) to Ada (db-1).
inline app::Msg line(std::string id, std::string text = "", std::string ts = "") {
    app::Msg m;
    m.id = std::move(id);
    // Uses m.id because `id` has been moved from by now. line("a") gets the text "a", line("a",
    // "hi") the text "hi"; without a time, `ts` stays empty.
    m.text = text.empty() ? m.id : std::move(text);
    m.ts = std::move(ts);
    return m;
}

// Each id becomes a line with itself as text and no time, in the given order. Repeated ids are
// kept, which lets a test build a list with duplicates.
inline std::vector<app::Msg> lines(std::initializer_list<const char*> ids) {
    std::vector<app::Msg> out;
    for (const char* id : ids) out.push_back(line(id));
    return out;
}

// Reduces a conversation to its ids, so a test can compare order, gaps and duplicates in one
// expectation.
inline std::vector<std::string> ids_of(const std::vector<app::Msg>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.id);
    return out;
}

// The sender's name is "Brook" for every sender: chat_entry("m1", "db-3") changes only the id of
// the sender. Entries made without a time share one and the same time, so tests that depend on
// order in time must pass their own.
inline protocol::ChatEntry chat_entry(std::string id, std::string sender = "db-2", std::string ts = "") {
    protocol::ChatEntry e;
    e.id = std::move(id);
    e.sender_id = std::move(sender);
    e.sender_name = "Brook";
    // Built from e.id, as the parameter was moved from above; "m1" gives "text of m1".
    e.message = "text of " + e.id;
    e.ts = ts.empty() ? "2026-12-20T09:00:00+00:00" : std::move(ts);
    return e;
}

// By default the entry comes in, from Brook to Ada; pass "db-1" and "db-2" for one that Ada sent.
// The time is fixed, so a test that needs another sets `ts` on the result.
inline protocol::PmEntry pm_entry(std::string id, std::string sender = "db-2", std::string recipient = "db-1") {
    protocol::PmEntry e;
    e.id = std::move(id);
    e.sender_id = std::move(sender);
    e.recipient_id = std::move(recipient);
    e.message = "text of " + e.id;
    e.ts = "2026-12-20T09:00:00+00:00";
    return e;
}

}  // namespace tarnwick::test
