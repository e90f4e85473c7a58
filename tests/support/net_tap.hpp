// A net::Net whose far ends stay with the test: the commands the state sends
// are read back here, and events are handed to the state as the network
// thread would. `on_command` runs on each send (to interleave with other logs).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "net/net.hpp"

namespace tarnwick::test {

struct NetTap {
    Receiver<net::QueuedCommand> commands;
    Sender<net::QueuedEvent> events;
    std::shared_ptr<net::SessionClock> clock;

    static NetTap attach(net::Net& net, std::function<void()> on_command = {}) {
        NetTap tap;
        tap.clock = std::make_shared<net::SessionClock>();
        auto [ctx, crx] = make_channel<net::QueuedCommand>(std::move(on_command));
        auto [etx, erx] = make_channel<net::QueuedEvent>();
        net.events = std::move(erx);
        net.commands = net::CommandSender(std::move(ctx), tap.clock, [] {});
        net.clock = tap.clock;
        tap.commands = std::move(crx);
        tap.events = std::move(etx);
        return tap;
    }

    void push(net::NetEvent event) { events.send(net::QueuedEvent{clock->current(), std::move(event)}); }

    std::vector<net::NetCommand> sent() {
        std::vector<net::NetCommand> out;
        while (auto c = commands.try_recv()) out.push_back(std::move(c->command));
        return out;
    }
};

}  // namespace tarnwick::test
