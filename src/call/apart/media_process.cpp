/*
 * Runs a call's engine in a child process and ties it to the parent by a line socket. In the
 * parent, spawn starts the child and relay writes the start and the commands, while a second
 * thread reads the replies, reaps the child and reports an end the child did not explain. In the
 * child, entry hands descriptor 3 to serve, which needs a start as its first line, feeds later
 * commands to the engine through a channel and writes back what it reports. The parent ends a call
 * by shutting its write direction, which the child's reader sees as the end of the stream.
 */
#include "call/apart/media_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "base/overload.hpp"
#include "base/thread_name.hpp"
#include "call/audio/devices.hpp"
#include "call/audio/opener.hpp"
#include "call/diag.hpp"
#include "call/engine/engine.hpp"

extern char** environ;

namespace tarnwick::call::apart {

namespace {

using engine::EngineCommand;

// Stays false in a media process, since entry sets it only when the media flag is absent.
std::atomic<bool> enabled_flag{false};

// Words a waitpid status to follow "the call's process": a child killed by SIGKILL "was stopped by
// SIGKILL", one that returned 1 "exited with status 1".
std::string describe_exit(int status) {
    if (WIFSIGNALED(status)) {
        // sigabbrev_np gives the name without its SIG, and null for a signal it does not know; the
        // number then takes its place.
        const char* name = sigabbrev_np(WTERMSIG(status));
        return std::string("was stopped by SIG") + (name ? name : std::to_string(WTERMSIG(status)).c_str());
    }
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

// Waits until the child has ended, starting over when a signal interrupts the wait. Any other
// failure gives 0, which describe_exit words like an exit with status 0.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

// Runs on the reply thread until the stream ends, then reaps the child. A line that cannot be read
// is logged and skipped, so one bad message does not end the call.
void read_replies(LineSocket& socket, const std::string& call_id, Child child, const Sender<CallEvent>& events,
                  const Repaint& repaint, const SignalFn& signal) {
    auto logger = log::get("call");
    // Whether the media process said how the call ended.
    bool done = false, ended = false;
    while (auto line = socket.read_line()) {
        auto message = read_from_media(*line);
        if (!message) {
            logger->warn("call {}: the media process sent a line that is no message: {}", call_id, message.error());
            continue;
        }
        std::visit(Overload{
                       [&](CallEvent& event) {
                           if (std::holds_alternative<CallEvent::Ended>(event.kind)) ended = true;
                           emit(events, repaint, std::move(event));
                       },
                       [&](Signal& s) {
                           if (signal) signal(s.kind, s.data);
                       },
                       [&](Diag& d) { report_diag(call_id, d.event, d.data); },
                       [&](Done&) { done = true; },
                   },
                   *message);
    }
    // The socket closes when the process exits (or is killed).
    int status = child.pid > 0 ? reap(child.pid) : 0;
    // Either message means the child accounted for the end itself. Only when both are missing, as
    // after a crash, is an Ended made up from the exit status, so the receiver still learns that
    // the call is over.
    if (done || ended) return;
    std::string text = "engine: the call's process " + describe_exit(status);
    logger->error("call {}: {}", call_id, text);
    report_diag(call_id, "failed", {{"error", text}});
    emit(events, repaint, CallEvent{CallEvent::Ended{text}});
}

// The engine's events go out in the order they were queued: `emit` queues,
// then asks for a repaint, which here sends whatever is queued.
struct MediaSide {
    std::shared_ptr<LineSocket> socket;
    std::mutex mutex;
    Receiver<CallEvent> events;

    void forward() {
        // Held over taking an event and writing it, so two threads forwarding at once cannot send
        // two events in swapped order.
        std::lock_guard lock(mutex);
        while (auto event = events.try_recv()) socket->write_line(line_of(FromMedia{std::move(*event)}));
    }
};

}  // namespace

bool enabled() { return enabled_flag.load(); }

// On failure the descriptors opened so far are closed. Our copy of the child's end is closed once
// posix_spawn returns: if it stayed open, read_line would not see the stream end when the child
// exits.
Result<Child> spawn(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec on both ends keeps other programs this process starts from inheriting the
    // socket and holding it open.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return fail(std::string("socketpair: ") + std::strerror(errno));
    // Kept clear of descriptor 3, which the child's copy is put on.
    int theirs = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    if (theirs < 0) {
        ::close(fds[0]);
        return fail(std::string("fcntl: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added. The copy on 3 lacks the close-on-exec flag and
    // so survives the exec; closing from 4 up must come second, because it also closes the
    // descriptor being copied.
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // posix_spawn takes pointers to mutable text, hence the copy. The pointers lead into args,
    // which must stay unchanged until the call; the null at the end closes the list.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the result, not in errno.
    int e = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    if (e != 0) {
        ::close(fds[0]);
        return fail(std::string("posix_spawn: ") + std::strerror(e));
    }
    return Child{fds[0], pid};
}

// Blocks until the reply thread has finished, which includes reaping the child. The LineSocket
// takes over child.fd and closes it when its last owner goes.
void relay(Child child, Start start, Receiver<EngineCommand> commands, Sender<CallEvent> events, Repaint repaint,
           SignalFn signal, std::chrono::milliseconds exit_limit) {
    auto socket = std::make_shared<LineSocket>(child.fd);
    // Copied because start is moved into the first line sent, while the id is still needed for the
    // log.
    std::string call_id = start.call_id;
    // std::thread has no join with a time limit, so the reply thread fulfils this promise as its
    // last step and the wait for it can be bounded.
    std::promise<void> replies_end;
    auto replies_ended = replies_end.get_future();
    std::thread replies;
    try {
        replies = std::thread([socket, call_id, child, events, repaint, signal,
                               end = std::move(replies_end)]() mutable {
            name_this_thread("tarnwick-call-in");
            read_replies(*socket, call_id, child, events, repaint, signal);
            end.set_value();
        });
    } catch (const std::system_error& e) {
        log::get("call")->error("call {}: no thread for the media process's replies: {}", call_id, e.what());
        // With no reply thread nobody else would reap the child, so it is killed and reaped here,
        // and the call still gets its Ended.
        if (child.pid > 0) {
            ::kill(child.pid, SIGKILL);
            reap(child.pid);
        }
        std::string text = std::string("engine: ") + e.what();
        report_diag(call_id, "failed", {{"error", text}});
        emit(events, repaint, CallEvent{CallEvent::Ended{text}});
        return;
    }
    bool open = socket->write_line(line_of(ToMedia{std::move(start)}));
    // Ends when a write fails or when recv gives nothing because the senders are gone.
    while (open) {
        auto command = commands.recv();
        if (!command) break;
        open = socket->write_line(line_of(ToMedia{std::move(*command)}));
    }
    // This starts the child's ending: its read_line gives nothing, it drops the command sender and
    // the engine hangs up. If that takes longer than exit_limit, the kill closes the child's end,
    // which ends the reply thread's reading and lets the join return.
    socket->finish_writing();
    if (replies_ended.wait_for(exit_limit) != std::future_status::ready && child.pid > 0) {
        log::get("call")->warn("call {}: the media process did not end after the call; killed", call_id);
        ::kill(child.pid, SIGKILL);
    }
    replies.join();
}

// spawn and relay must share one thread: on Linux the death signal that entry asks for fires when
// the thread that created the child ends, even if the process lives on. relay holds this thread
// until the child has been waited for.
void run_apart(Start start, Receiver<EngineCommand> commands, Sender<CallEvent> events, Repaint repaint,
               SignalFn signal) {
    // /proc/self/exe is the program now running, whatever path it was started by. The pid goes
    // along for entry to compare with its parent.
    auto child = spawn({"/proc/self/exe", k_media_flag, std::to_string(::getpid())});
    if (!child) {
        std::string text = "engine: the call's process did not start: " + child.error();
        log::get("call")->error("call {}: {}", start.call_id, text);
        report_diag(start.call_id, "failed", {{"error", text}});
        emit(events, repaint, CallEvent{CallEvent::Ended{text}});
        return;
    }
    relay(*child, std::move(start), std::move(commands), std::move(events), std::move(repaint), std::move(signal));
}

int serve(std::shared_ptr<LineSocket> socket) {
    auto logger = log::get("call");
    auto first = socket->read_line();
    if (!first) {
        logger->error("media process: no start came");
        return 1;
    }
    auto read = read_to_media(*first);
    if (!read || !std::holds_alternative<Start>(*read)) {
        logger->error("media process: the first line is no start: {}", read ? "a command" : read.error());
        return 1;
    }
    Start start = std::get<Start>(std::move(*read));

    auto [command_tx, command_rx] = make_channel<EngineCommand>();
    auto [event_tx, event_rx] = make_channel<CallEvent>();
    auto side = std::make_shared<MediaSide>();
    side->socket = socket;
    side->events = std::move(event_rx);
    // The call id is left out of the line, since read_replies adds the parent's own when it
    // reports the diagnostic.
    use_diag_sink([socket](const std::string&, const std::string& event, const nlohmann::json& data) {
        socket->write_line(line_of(FromMedia{Diag{event, data}}));
    });
    // Detached: it ends when the window's side finishes writing or goes,
    // which may be after this call has returned.
    std::thread([socket, tx = std::move(command_tx)]() mutable {
        name_this_thread("tarnwick-media-in");
        while (auto line = socket->read_line()) {
            auto message = read_to_media(*line);
            // A second start is refused like an unreadable line: both are logged and skipped, and
            // the call goes on.
            if (!message || !std::holds_alternative<EngineCommand>(*message)) {
                log::get("call")->warn("media process: a line that is no command: {}",
                                       message ? "a second start" : message.error());
                continue;
            }
            tx.send(std::get<EngineCommand>(std::move(*message)));
        }
        // As if every sender were gone: the engine hangs up.
        tx = {};
    }).detach();

    SignalFn signal = [socket](const std::string& kind, const nlohmann::json& data) {
        socket->write_line(line_of(FromMedia{Signal{kind, data}}));
    };
    engine::run(start.role, std::move(start.ice_servers), std::move(command_rx), std::move(event_tx),
                [side] { side->forward(); }, std::move(signal), start.call_id);
    // Sends what was queued after the last repaint. An Ended left behind here would be lost,
    // because the parent makes up none once it has read Done.
    side->forward();
    use_diag_sink({});
    socket->write_line(line_of(FromMedia{Done{}}));
    socket->finish_writing();
    return 0;
}

std::optional<int> entry(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != k_media_flag) {
        enabled_flag = true;
        return std::nullopt;
    }
    // Ends with the window's process, even one killed without a word.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl. If parent 4100 died
    // earlier, getppid already gives the adopting process, say 1, which differs from the "4100" in
    // argv[2], and the child leaves at once.
    if (argc < 3 || std::to_string(::getppid()) != argv[2]) return 1;
    name_this_thread("tarnwick-media");
    log::init();
    audio::use_opener(&audio::imp::open);
    int status = serve(std::make_shared<LineSocket>(3));
    // _exit runs no destructors and flushes no stdio buffers, so the logs and open files are
    // flushed by hand first.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
    std::fflush(nullptr);
    // The media stack's own teardown at exit has nothing left to save and
    // may not be safe with its threads still running.
    ::_exit(status);
}

}  // namespace tarnwick::call::apart
