// The application state with its far ends held by the test: a tapped
// network handle, a scripted window, an in-memory keychain and a scratch
// settings folder. `step()` applies what the network sent; `sent()` reads
// back every command as one short text.
#pragma once
#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/net_tap.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::test {

// "Login:base|login|password", "Connect:name", "Logout", "Rest:Rooms",
// "Rest:UserProfile:7", "Ws:JoinRoom:3", "Ws:GetPrivateHistory:db-2", ...
inline std::string describe_command(const net::NetCommand& c) {
    using C = net::NetCommand;
    if (auto* x = std::get_if<C::Login>(&c.kind)) return "Login:" + x->base + "|" + x->login + "|" + x->password;
    if (auto* x = std::get_if<C::Signup>(&c.kind))
        return "Signup:" + x->base + "|" + x->form.name + "|" + x->form.username + "|" + x->form.email;
    if (auto* x = std::get_if<C::CheckUsername>(&c.kind)) return "CheckUsername:" + x->base + "|" + x->username;
    if (auto* x = std::get_if<C::RequestReset>(&c.kind)) return "RequestReset:" + x->base + "|" + x->login;
    if (auto* x = std::get_if<C::Resume>(&c.kind)) return "Resume:" + x->base + "|" + x->token;
    if (auto* x = std::get_if<C::Connect>(&c.kind)) return "Connect:" + x->name;
    if (c.is<C::Logout>()) return "Logout";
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
        if (auto* r = std::get_if<R::Image>(&k))
            return "Rest:Image:" + std::to_string(r->file.id) + (r->original ? ":original" : "");
        if (auto* r = std::get_if<R::LinkPreview>(&k)) return "Rest:LinkPreview:" + r->url;
        if (auto* r = std::get_if<R::SaveFile>(&k))
            return "Rest:SaveFile:" + std::to_string(r->file.id) + ":" + r->path.string();
        if (auto* r = std::get_if<R::Upload>(&k)) return "Rest:Upload:" + std::to_string(r->files.size());
        return "Rest:other";
    }
    if (auto* x = std::get_if<C::Ws>(&c.kind)) {
        using M = protocol::ClientMessage;
        const auto& m = x->message;
        if (auto* j = m.get_if<M::JoinRoom>()) return "Ws:JoinRoom:" + std::to_string(j->room_id);
        if (auto* h = m.get_if<M::GetPrivateHistory>()) return "Ws:GetPrivateHistory:" + h->peer_id;
        if (auto* r = m.get_if<M::CallResume>()) return "Ws:CallResume:" + r->call_id;
        return "Ws:" + std::string(std::visit([](const auto& k) { return k.tag; }, m.kind));
    }
    return "other";
}

struct AppHarness {
    FakeKeychain keychain;
    ScratchDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    FakeContext ctx;
    app::App app;
    NetTap net = NetTap::attach(app.net);

    AppHarness() { app.config.base_url = "http://svc"; }

    void push(net::NetEvent event) { net.push(std::move(event)); }
    // Applies every pushed event, as one frame would.
    void step() { app.handle_net(ctx); }
    void apply(net::NetEvent event) {
        push(std::move(event));
        step();
    }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : net.sent()) out.push_back(describe_command(c));
        return out;
    }
    // Frames until `done` holds, for work that other threads (the picture
    // decoder) finish; false after 10 s.
    template <class Done>
    bool until(Done done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::string toast() const { return app.toast ? app.toast->text : std::string(); }
    bool toast_error() const { return app.toast && app.toast->error; }
};

}  // namespace tarnwick::test
