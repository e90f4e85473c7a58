// Two signed-in clients on the local service, each a whole application state
// with its real network client, pumped by the test: the fixture of the tests
// that run a conversation or a contact from one client to the other.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "seed.hpp"
#include "service.hpp"
#include "support/fake_context.hpp"
#include "support/fake_keychain.hpp"
#include "support/scratch_dir.hpp"

namespace tarnwick::test {

struct ServiceClient {
    FakeContext ctx;
    app::App app;

    ServiceClient(const local_service::Service& svc, const std::string& token) {
        app.permission_asked = true;
        app.config.base_url = svc.base_url();
        app.net = net::Net::start([] {});
        app.net.send(net::NetCommand{net::NetCommand::Resume{svc.base_url(), token}});
    }
    void pump() { app.handle_net(ctx); }
};

// Accounts "ada" (db-1) as `a` and "brook" (db-2) as `b`, from the seed the
// test gives.
class TwoClientsTest : public ::testing::Test {
protected:
    virtual std::string seed_text() const = 0;

    void SetUp() override {
        auto model = local_service::model_from_seed_text(seed_text(), 1000);
        ASSERT_TRUE(model) << model.error;
        svc = std::make_unique<local_service::Service>(std::move(*model));
        ASSERT_TRUE(svc->start(0));
        a = std::make_unique<ServiceClient>(*svc, svc->sign_in("ada"));
        b = std::make_unique<ServiceClient>(*svc, svc->sign_in("brook"));
        ASSERT_TRUE(until([&] { return live(*a) && live(*b); })) << "both clients go live";
        // A summary landing later would speak for a test's first messages.
        ASSERT_TRUE(until([&] { return summed_up(*a) && summed_up(*b); })) << "both unread summaries arrive";
    }

    static bool live(const ServiceClient& c) {
        return c.app.conn == app::ConnState::Connected && !c.app.my_id.empty();
    }

    static bool summed_up(const ServiceClient& c) {
        return c.app.unread_asks.asked > 0 && c.app.unread_asks.applied == c.app.unread_asks.asked;
    }

    // Pumps both clients' events until `done` holds or 10 s pass.
    template <class Done>
    bool until(Done done) {
        using namespace std::chrono_literals;
        auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            a->pump();
            b->pump();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    void pump_for(std::chrono::milliseconds d) {
        auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            a->pump();
            b->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ScratchDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.string()};
    FakeKeychain keychain;
    std::unique_ptr<local_service::Service> svc;
    std::unique_ptr<ServiceClient> a, b;
};

}  // namespace tarnwick::test
