// An application state wired to scripted ends: a fake window context, a
// network tap, a notifier that keeps what is posted, and a keychain and
// settings folder of its own. `sent()` names each queued command briefly.
#pragma once
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "notify/notify.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/fake_notifier.hpp"
#include "support/net_tap.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::test {

// "Rest:Contacts", "Rest:RoomSearch:ab", "Rest:AdminKick:3:7", "Logout", "Ws", ...
inline std::string describe(const net::NetCommand& c) {
    // A command with no line of its own here comes out as "other" or "Rest:other": a test still
    // sees that something was queued, but not what. Add a line before testing a new one by name.
    if (std::holds_alternative<net::NetCommand::Logout>(c.kind)) return "Logout";
    if (std::holds_alternative<net::NetCommand::Ws>(c.kind)) return "Ws";
    auto* r = std::get_if<net::NetCommand::Rest>(&c.kind);
    if (!r) return "other";
    const auto& op = r->op;
    using R = net::Rest;
    if (op.is<R::Contacts>()) return "Rest:Contacts";
    if (op.is<R::IceServers>()) return "Rest:IceServers";
    if (auto* s = op.get<R::RoomSearch>()) return "Rest:RoomSearch:" + s->q;
    if (auto* s = op.get<R::InviteSearch>()) return "Rest:InviteSearch:" + s->q;
    if (auto* s = op.get<R::ContactSearch>()) return "Rest:ContactSearch:" + s->q;
    if (auto* u = op.get<R::UploadPhoto>()) {
        // A file is either a path or held in memory; the second has no path to print.
        auto* p = std::get_if<net::Picked::Path>(&u->file.kind);
        return "Rest:UploadPhoto:" + (p ? p->path.string() : std::string("memory"));
    }
    if (auto* a = op.get<R::AdminDeleteRoom>()) return fmt::format("Rest:AdminDeleteRoom:{}", a->room_id);
    if (auto* a = op.get<R::AdminDeleteUser>()) return fmt::format("Rest:AdminDeleteUser:{}", a->user_id);
    if (auto* a = op.get<R::AdminSetRole>()) return fmt::format("Rest:AdminSetRole:{}:{}", a->user_id, a->role);
    if (auto* a = op.get<R::AdminKick>()) return fmt::format("Rest:AdminKick:{}:{}", a->room_id, a->user_id);
    return "Rest:other";
}

struct AppFixture {
    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The settings folder and the notifier are in place before the app is built, and the
    // tap comes after the app whose network end it attaches to.
    FakeKeychain keychain;
    ScratchDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    FakeContext ctx;
    std::shared_ptr<FakeNotifier> notes = std::make_shared<FakeNotifier>();
    // Installs the fake and keeps the notifier it replaced.
    std::shared_ptr<platform::Notifier> old_notifier = notify::use_notifier(notes);
    app::App app;
    NetTap net = NetTap::attach(app.net);

    AppFixture() { app.permission_asked = true; }
    // Runs before the members are destroyed, so the earlier notifier is back while the app goes
    // down.
    ~AppFixture() { notify::use_notifier(old_notifier); }

    void push(protocol::ServerMessage::Kind kind) { app.handle_server(ctx, protocol::ServerMessage{std::move(kind)}); }

    std::vector<std::string> sent() {
        std::vector<std::string> out;
        // Keeps the order of queueing, so tests can compare whole lists.
        for (const auto& c : net.sent()) out.push_back(describe(c));
        return out;
    }
    // Title and body of each notification posted.
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const auto& n : notes->notes()) out.push_back(n.title + " | " + n.body);
        return out;
    }
    std::string toast() const {
        if (!app.toast) return "";
        // An error notice "Full" reads "error: Full", a plain one just "Full".
        return std::string(app.toast->error ? "error: " : "") + app.toast->text;
    }
};

}  // namespace tarnwick::test
