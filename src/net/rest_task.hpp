// One REST operation as a task of its own: it copies the session when it
// starts, runs its request (or short sequence of requests) and reports
// through emit. Events of a session that has ended since are dropped.
#pragma once
#include "net/live.hpp"
#include "net/net.hpp"
#include "net/requests.hpp"
#include "net/rest_ops.hpp"
#include "net/timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace tarnwick::net {

struct RestTask {
    std::shared_ptr<HttpClient> client;
    std::string base;
    std::string token;
    Rest op;
    // Not owned: a sign-out ends the live connection at once, whatever
    // requests still run. Gone when none ran or it has ended.
    std::weak_ptr<LiveLink> live;
    EventSink sink;
    Timing timing;
};

boost::asio::awaitable<void> run_rest(RestTask task);

}  // namespace tarnwick::net
