#include "net/net.hpp"

#include "base/log.hpp"
#include "net/http.hpp"
#include "net/session_actor.hpp"
#include "net/version.hpp"
#include "net/wakeup.hpp"
#include "base/thread_name.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick::net {

namespace asio = boost::asio;

SenderSlot SENDER;

// --- session clock ---------------------------------------------------------------

std::uint64_t SessionClock::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::uint64_t SessionClock::end() {
    std::lock_guard lock(mutex_);
    current_ = ++issued_;
    return current_;
}

std::uint64_t SessionClock::renew(std::uint64_t asked_in) {
    std::lock_guard lock(mutex_);
    if (current_ != asked_in) return asked_in;  // signed out since: stays stale
    current_ = ++issued_;
    return current_;
}

// --- command sender ------------------------------------------------------------------

struct CommandSender::Link {
    Sender<QueuedCommand> tx;
    std::shared_ptr<SessionClock> clock;
    std::function<void()> last_gone;
    ~Link() {
        tx = Sender<QueuedCommand>();
        if (last_gone) last_gone();
    }
};

CommandSender::CommandSender(Sender<QueuedCommand> tx, std::shared_ptr<SessionClock> clock,
                             std::function<void()> last_gone)
    : link_(std::make_shared<Link>(Link{std::move(tx), std::move(clock), std::move(last_gone)})) {}

void CommandSender::send(NetCommand command) const {
    if (!link_) return;
    // A sign-out ends the session now, so nothing of it arrives afterwards,
    // even what is already on its way.
    std::uint64_t session = command.is<NetCommand::Logout>() ? link_->clock->end() : link_->clock->current();
    link_->tx.send(QueuedCommand{session, std::move(command)});
}

void SenderSlot::fill(const CommandSender& sender) {
    std::lock_guard lock(mutex_);
    if (!sender_) sender_ = sender;
}

bool SenderSlot::send(NetCommand command) const {
    std::optional<CommandSender> copy;
    {
        std::lock_guard lock(mutex_);
        copy = sender_;
    }
    if (!copy) return false;
    copy->send(std::move(command));
    return true;
}

bool SenderSlot::filled() const {
    std::lock_guard lock(mutex_);
    return sender_.has_value();
}

// --- events --------------------------------------------------------------------------

EventSink EventSink::for_session(std::uint64_t s) const {
    EventSink copy = *this;
    copy.session = s;
    return copy;
}

bool EventSink::is_current() const { return !clock || clock->current() == session; }

namespace {

// The keep-alive's answer changes nothing on screen by itself (the
// connection dot redraws on its own second): the frame step takes it
// without a frame being drawn for it.
bool changes_nothing_shown(const NetEvent& event) {
    const auto* push = std::get_if<NetEvent::ServerPush>(&event.kind);
    return push && push->message && std::holds_alternative<protocol::ServerMessage::Pong>(push->message->kind);
}

}  // namespace

void emit(const EventSink& sink, NetEvent event) {
    if (!sink.is_current()) return;
    const bool quiet = changes_nothing_shown(event);
    if (!sink.tx.send(QueuedEvent{sink.session, std::move(event)})) return;
    if (quiet && sink.wake) sink.wake();
    else if (sink.repaint) sink.repaint();
}

std::vector<NetEvent> Net::poll() {
    std::vector<NetEvent> out;
    // Re-checked here: a sign-out may have been sent after the event left.
    std::uint64_t now = clock ? clock->current() : 0;
    while (auto q = events.try_recv()) {
        if (clock && q->session != now) continue;
        out.push_back(std::move(q->event));
    }
    return out;
}

// --- start ---------------------------------------------------------------------------

struct NetRuntime {
    std::shared_ptr<asio::io_context> io;
    std::thread thread;

    ~NetRuntime() {
        io->stop();
        if (thread.joinable()) thread.join();
        // The stopped run time is kept: copies of the command sender and the
        // wake-ups of unfinished tasks still point into it, and posting to a
        // stopped context is harmless while destroying it under them is not.
        static auto* kept = new std::vector<std::shared_ptr<asio::io_context>>;
        static std::mutex kept_mutex;
        std::lock_guard lock(kept_mutex);
        kept->push_back(std::move(io));
    }
};

Net Net::start(std::function<void()> repaint, Timing timing, std::function<void()> quiet_wake) {
    auto clock = std::make_shared<SessionClock>();
    auto [event_tx, event_rx] = make_channel<QueuedEvent>();
    auto [command_tx, command_rx] = make_channel<QueuedCommand>();

    auto io = std::make_shared<asio::io_context>(2);
    Wakeup wake(asio::make_strand(io->get_executor()));
    command_rx.set_waker([wake] { wake.notify(); });
    CommandSender sender(std::move(command_tx), clock, [wake] { wake.notify(); });
    SENDER.fill(sender);

    ActorSetup setup{std::move(command_rx), wake, EventSink{std::move(event_tx), std::move(repaint), clock, 0, std::move(quiet_wake)},
                     timing, nullptr};
    auto runtime = std::make_shared<NetRuntime>();
    runtime->io = io;
    runtime->thread = std::thread([io, setup = std::move(setup)]() mutable {
        name_this_thread("tarnwick-net");
        auto client = std::make_shared<http::Client>(std::string("Tarnwick/") + k_version, setup.timing.pictures_held);
        setup.client = client;
        Strand strand = setup.wake.strand();
        asio::co_spawn(strand, actor(std::move(setup)), [io](std::exception_ptr e) {
            if (e) {
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                    log::get("net")->error("network actor ended: {}", ex.what());
                }
            }
            io->stop();
        });
        std::thread second([io] {
            name_this_thread("tarnwick-net");
            io->run();
        });
        io->run();
        second.join();
        // Cancelled requests post their endings into the stopped run time,
        // which must still exist; it drops them with every unfinished task.
        client->shutdown();
    });

    return Net{std::move(event_rx), std::move(sender), std::move(clock), std::move(runtime)};
}

}  // namespace tarnwick::net
