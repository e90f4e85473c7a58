// A network client started against a seeded local service, with every time
// limit shortened, and helpers that poll its events the way a frame would.
#pragma once
#include "net/net.hpp"
#include "service.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {

using namespace std::chrono_literals;

// Accounts: ada (admin, e-mail ada@example.test), brook; password "secret-" and the name.
local_service::Model net_model();

// Time limits short enough for tests, long enough for a loaded machine.
net::Timing fast_timing();

class NetHarness {
public:
    explicit NetHarness(net::Timing timing = fast_timing(), local_service::Options options = {});
    ~NetHarness();

    local_service::Service& svc() { return *svc_; }
    net::Net& net() { return net_; }
    std::string base() const { return svc_->base_url(); }

    // Polls until an event of kind K arrives (events before it are kept in
    // seen()); nothing when `limit` passes.
    template <class K>
    std::optional<K> next(std::chrono::milliseconds limit = 5s) {
        auto e = next_matching([](const net::NetEvent& e) { return e.template is<K>(); }, limit);
        if (!e) return std::nullopt;
        return *e->template get<K>();
    }
    std::optional<net::NetEvent> next_matching(const std::function<bool(const net::NetEvent&)>& match,
                                               std::chrono::milliseconds limit);
    // Every event that arrives within `d`.
    std::vector<net::NetEvent> gather(std::chrono::milliseconds d);
    const std::vector<net::NetEvent>& seen() const { return seen_; }

    // Login as `login` and wait for LoggedIn; its token.
    std::string sign_in(const std::string& login = "ada", const std::string& password = "secret-ada");
    // Signs in as ada and waits until the live connection has joined; the
    // service's id of the connection.
    std::uint64_t connect_live(const std::string& name = "Ada");

private:
    std::unique_ptr<local_service::Service> svc_;
    net::Net net_;
    std::vector<net::NetEvent> seen_;
    std::vector<net::NetEvent> queued_;
};

}  // namespace tarnwick::test
