// The live connection: one WebSocket to the service for the whole session,
// with Join on every connection, a keep-alive Ping, a silence limit and
// reconnection with a growing wait. Every frame is read as a server
// message, offered to the call registry first, then sent as an event.
// Never logs the URL (it carries the token) nor a frame's text.
#pragma once
#include "base/channel.hpp"
#include "net/net.hpp"
#include "net/timing.hpp"
#include "net/wakeup.hpp"
#include "protocol/client_message.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace tarnwick::net {

// A wake-up signal for the whole process that keeps at most one permit: it
// ends the live connection's current reconnect wait, or the next one.
class RetrySignal {
public:
    void fire();
    bool take();  // takes a stored permit
    // The waiting connection's wake-up; nothing to stop listening.
    void listen(std::function<void()> wake);
    void unlisten();

private:
    std::mutex mutex_;
    bool permit_ = false;
    std::function<void()> listener_;
};
extern RetrySignal RETRY;

// "https://h" -> "wss://h/ws?token=…", "http://h" -> "ws://…", others as
// they are; the token is percent-encoded.
std::string ws_url(const std::string& base, const std::string& token);

// The actor's end of the message channel. Dropping the last copy tells the
// connection to send what is queued, close and end.
class LiveLink {
public:
    // `wake` hears of each message and of the end; `stop` of the end only,
    // so a write stuck on a peer that never reads is cut short at once.
    LiveLink(Sender<protocol::ClientMessage> tx, Wakeup wake, Wakeup stop);
    ~LiveLink();
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;
    void send(protocol::ClientMessage message) const;

private:
    Sender<protocol::ClientMessage> tx_;
    Wakeup wake_;
    Wakeup stop_;
};

struct LiveSetup {
    EventSink sink;
    std::string base;
    std::string token;
    std::string name;  // sent in Join
    Receiver<protocol::ClientMessage> messages;
    Wakeup wake;  // notified on each message and when the link goes
    Wakeup stop;  // notified when the link goes; on the same strand
    Timing timing;
};

// Runs on the wake-up's strand until the link is dropped.
boost::asio::awaitable<void> ws_loop(LiveSetup setup);

}  // namespace tarnwick::net
