// The application state with its network handle tapped, a scripted window,
// and a notifier that keeps what is posted: the fixture of the conversation,
// server-message, arrival and paging tests. Commands read back as short
// texts ("ws:MarkPrivateRead:db-2", "rest:RoomPins:7").
#pragma once
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "notify/notify.hpp"
#include "protocol/client_message.hpp"
#include "support/fake_context.hpp"
#include "support/fake_notifier.hpp"
#include "support/net_tap.hpp"

namespace tarnwick::test {

// Turns a command into the text the tests compare. Just the fields a test may need to tell apart
// are added, and the rest of the command is left out; a new case is needed here before a test can
// check another field.
inline std::string conversation_command(const net::NetCommand& c) {
    using CM = protocol::ClientMessage;
    if (auto* w = std::get_if<net::NetCommand::Ws>(&c.kind)) {
        const auto& m = w->message;
        // The tag names each message, and the three lookups below add an id where there is one. A
        // message holds one kind at a time, so at most one of them applies.
        std::string out = fmt::format("ws:{}", protocol::tag(m));
        if (auto* j = m.get_if<CM::JoinRoom>()) out += fmt::format(":{}", j->room_id);
        if (auto* r = m.get_if<CM::MarkPrivateRead>()) out += ":" + r->peer_id;
        if (auto* h = m.get_if<CM::GetPrivateHistory>()) out += ":" + h->peer_id;
        return out;
    }
    if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind)) {
        using R = net::Rest;
        const auto& op = r->op;
        if (op.is<R::Rooms>()) return "rest:Rooms";
        if (auto* x = op.get<R::RoomMembers>()) return fmt::format("rest:RoomMembers:{}", x->room_id);
        if (auto* x = op.get<R::RoomPins>()) return fmt::format("rest:RoomPins:{}", x->room_id);
        if (auto* x = op.get<R::TaskLists>()) return fmt::format("rest:TaskLists:{}", x->room_id);
        if (auto* x = op.get<R::UserProfile>()) return fmt::format("rest:UserProfile:{}", x->user_id);
        // Paging requests carry both the id and the time they page back from, so a test can check
        // the whole cursor, as "rest:OlderPmHistory:db-2:" followed by the two values.
        if (auto* x = op.get<R::OlderRoomHistory>())
            return fmt::format("rest:OlderRoomHistory:{}:{}:{}", x->room_id, x->before, x->before_ts);
        if (auto* x = op.get<R::OlderPmHistory>())
            return fmt::format("rest:OlderPmHistory:{}:{}:{}", x->peer, x->before, x->before_ts);
        // Requests not listed above all read alike, so a test can count them but not tell them
        // apart.
        return "rest:other";
    }
    return "other";
}

// The app is signed in as Ada, an admin with id 1, with no socket behind it: server messages are
// handed straight to it and its commands end in the tap. The notifier is process-wide state, so it
// is borrowed for the fixture's lifetime.
struct ConversationFixture {
    FakeContext ctx;
    app::App app;
    NetTap net;
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<platform::Notifier> previous_notifier;
    int sounds = 0;

    ConversationFixture() {
        net = NetTap::attach(app.net);
        previous_notifier = notify::use_notifier(notifier);
        // Counts the sounds in place of playing them. The function keeps a pointer to this
        // fixture, so the fixture must stay where it was built.
        app.message_sound = [this] { ++sounds; };
        // Has to agree with the numeric id below, since messages name their sender as "db-1" while
        // the profile holds 1.
        app.my_id = "db-1";
        app.me = protocol::UserInfo{};
        app.me->id = 1;
        app.me->name = "Ada";
        app.me->role = "admin";
    }
    ~ConversationFixture() { notify::use_notifier(previous_notifier); }

    // Runs the handler at once on the calling thread, so its effects can be checked on the next
    // line without waiting.
    void server(protocol::ServerMessage::Kind kind) { app.handle_server(ctx, protocol::ServerMessage{std::move(kind)}); }

    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : net.sent()) out.push_back(conversation_command(c));
        return out;
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (const auto& n : notifier->notes()) out.push_back(n.title + " | " + n.body);
        return out;
    }
    // An error reads "text (error)", a plain notice is the text alone, and no toast is "".
    std::string toast() const { return app.toast ? app.toast->text + (app.toast->error ? " (error)" : "") : ""; }
};

inline app::Msg line(std::string id, std::string text = "", std::string ts = "") {
    app::Msg m;
    m.id = std::move(id);
    // The id has already been moved into the message, so the fallback reads it from there:
    // line("m1") has the text "m1".
    m.text = text.empty() ? m.id : std::move(text);
    m.ts = std::move(ts);
    return m;
}

inline std::vector<app::Msg> lines(std::initializer_list<const char*> ids) {
    std::vector<app::Msg> out;
    for (const char* id : ids) out.push_back(line(id));
    return out;
}

inline std::vector<std::string> ids_of(const std::vector<app::Msg>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.id);
    return out;
}

// An entry from Brook unless another sender is given; the name stays "Brook" either way.
inline protocol::ChatEntry chat_entry(std::string id, std::string sender = "db-2", std::string ts = "") {
    protocol::ChatEntry e;
    e.id = std::move(id);
    e.sender_id = std::move(sender);
    e.sender_name = "Brook";
    // Built from the stored id, because the parameter was emptied by the move above.
    e.message = "text of " + e.id;
    // A fixed time by default, so entries made without one all tie; tests that depend on order by
    // time must pass their own.
    e.ts = ts.empty() ? "2026-12-20T09:00:00+00:00" : std::move(ts);
    return e;
}

// By default a message from Brook to Ada, the user of the fixture; swapping the two ids gives one
// she sent herself.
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
