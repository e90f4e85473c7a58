// A call's media process and the window's side of it: what crosses their
// socket, a whole call relayed to an engine serving the other end, and the
// ends a media process may come to (done, killed, hung).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "call/apart/media_process.hpp"
#include "call/apart/wire.hpp"
#include "support/log_capture.hpp"
#include "support/recording_session.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using call::CallEvent;
using call::Role;
using call::apart::FromMedia;
using call::apart::ToMedia;
using call::engine::EngineCommand;

// Checks the traffic between a call's window and its engine at three depths: messages turned into
// text and back, a whole call relayed over a socket pair to an engine on another thread, and shell
// scripts run as child processes that finish, die or hang. Commands go in through one channel and
// events come back through another, with `relay` between those channels and the socket. In the
// threaded tests the command sender is dropped before the window's thread is joined. Both servers
// here travel in the start message of the relayed call, and the second one's credential is
// searched for in the log afterwards.
const std::vector<call::IceServer> k_servers{
    {{"stun:stun.example.test:3478"}, "", ""},
    {{"turn:turn.example.test:3478?transport=udp", "turns:turn.example.test:5349"}, "user", "s3cret"},
};

// Each message is one line and reads back equal.
template <class Message>
void reads_back(const std::vector<Message>& messages, Result<Message> (*read)(const std::string&)) {
    for (const auto& message : messages) {
        auto line = call::apart::line_of(message);
        // A newline marks the end of a message, so one inside a payload, such as the line ends of
        // a session description, must be escaped or the reader would see two broken messages.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        auto back = read(line);
        // A failed assertion returns from this helper only, which keeps the empty result from
        // being dereferenced below; the calling test goes on with its next list.
        ASSERT_TRUE(back) << line << ": " << back.error();
        EXPECT_TRUE(*back == message) << line;
    }
}

TEST(MediaWire, EveryMessageReadsBackAsItWasSent) {
    // The samples include a start with and without servers, both values of mute, and commands that
    // carry no data, since an empty list, a false or an empty body is what a careless reader would
    // take for a missing field.
    const std::vector<ToMedia> to{
        call::apart::Start{Role::Callee, k_servers, "c-1"},
        call::apart::Start{Role::Caller, {}, "c-2"},
        EngineCommand{EngineCommand::Sdp{"offer", "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n"}},
        EngineCommand{EngineCommand::Ice{{{"candidate", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"},
                                          {"sdpMid", "0"},
                                          {"sdpMLineIndex", 0}}}},
        EngineCommand{EngineCommand::Mute{true}},
        EngineCommand{EngineCommand::Mute{false}},
        EngineCommand{EngineCommand::SocketBack{}},
        EngineCommand{EngineCommand::Hangup{}},
    };
    reads_back(to, &call::apart::read_to_media);
    // The reason with a line break in it and the diagnostic whose data is null are the awkward
    // ones: the break must be escaped, and the null must come back as null.
    const std::vector<FromMedia> from{
        CallEvent{CallEvent::Connected{}},
        CallEvent{CallEvent::Unstable{}},
        CallEvent{CallEvent::Ended{"audio: no microphone\nat all"}},
        call::apart::Signal{"answer", {{"sdp", "v=0\r\n"}}},
        call::apart::Diag{"engine_start", {{"role", "Caller"}, {"ice_servers", {{"stun", 1}}}}},
        call::apart::Diag{"engine_end", nullptr},
        call::apart::Done{},
    };
    reads_back(from, &call::apart::read_from_media);
}

TEST(MediaWire, LinesThatAreNoMessageAreRefused) {
    // The bad lines go from no JSON at all to nearly right: two messages in one object, an unknown
    // name, a value of the wrong type, a role that does not exist, a start without its call id,
    // and a server whose urls is a string instead of a list.
    for (const char* line : {"", "not json", "[]", "{}", R"({"mute":true,"hangup":true})", R"({"launch":1})",
                             R"({"mute":"yes"})", R"({"sdp":{"kind":"offer"}})", R"({"start":{"role":"Boss","call_id":"c","ice_servers":[]}})",
                             R"({"start":{"role":"Caller","ice_servers":[]}})",
                             R"({"start":{"role":"Caller","call_id":"c","ice_servers":[{"urls":"stun:x"}]}})"})
        EXPECT_FALSE(call::apart::read_to_media(line)) << line;
    // The same for the other direction: an ended event needs its reason, a signal its data and a
    // diagnostic its event name, and an event given as a bare string is not accepted in place of
    // an object.
    for (const char* line : {"{}", R"({"event":{"kind":"exploded"}})", R"({"event":{"kind":"ended"}})",
                             R"({"signal":{"kind":"offer"}})", R"({"diag":{"data":1}})", R"({"event":"connected"})"})
        EXPECT_FALSE(call::apart::read_from_media(line)) << line;
}

// Sends one signal as the engine starts, then records as the recording
// session does.
boost::asio::awaitable<call::engine::SessionOutcome> signalling(call::engine::Session inner,
                                                              call::engine::SessionInputs in) {
    // This has to come before the next line, which moves `in` away together with its signal
    // function.
    in.signal("offer", {{"sdp", "v=0"}});
    // Both parameters are taken by value, so `inner` lives in this coroutine's frame for as long
    // as the awaited session runs.
    co_return co_await inner(std::move(in));
}

// Filled from the relay's callback while the test has its own thread, hence the mutex around
// `sent`.
struct Signals {
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> sent;
    void add(const std::string& kind, const nlohmann::json& data) {
        std::lock_guard lock(mutex);
        sent.emplace_back(kind, data);
    }
};

TEST(MediaProcess, ACallRelayedToTheEngineAcrossTheSocketCarriesEveryCommandEventSignalAndDiagnostic) {
    auto log = std::make_shared<test::SessionLog>();
    auto inner = test::recording_session(log, {{CallEvent{CallEvent::Connected{}}}, std::nullopt});
    // The lambda copies `inner`, so each session started through it is the recording one with the
    // extra signal in front.
    test::ScopedSession scoped([inner](call::engine::SessionInputs in) { return signalling(inner, std::move(in)); });
    test::LogCapture diagnostics("call");

    // The first descriptor is the window's end and the second the engine's.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    std::thread media([fd = fds[1]] { EXPECT_EQ(call::apart::serve(std::make_shared<call::apart::LineSocket>(fd)), 0); });

    auto [command_tx, command_rx] = make_channel<EngineCommand>();
    auto [event_tx, event_rx] = make_channel<CallEvent>();
    Signals signals;
    std::thread window([&, rx = std::move(command_rx), tx = std::move(event_tx)]() mutable {
        // The -1 takes the place of a process id: the engine here is a thread of this test, so
        // there is no child to wait for.
        call::apart::relay(call::apart::Child{fds[0], -1}, call::apart::Start{Role::Callee, k_servers, "c-1"},
                           std::move(rx), std::move(tx), [] {},
                           [&](const std::string& kind, const nlohmann::json& data) { signals.add(kind, data); });
    });

    // However the checks go, the call ends and both sides are joined.
    struct Ending {
        Sender<EngineCommand>& commands;
        std::thread& window;
        std::thread& media;
        // An assertion that fails returns from the test early, and a std::thread destroyed while
        // joinable terminates the program. `ending` is declared last and so destroyed first, which
        // joins both threads while the channels, `signals` and the log they use still exist. After
        // a normal run the sender is empty and the threads are joined, so nothing is left to do
        // here.
        ~Ending() {
            if (commands) commands.send(EngineCommand{EngineCommand::Hangup{}});
            commands = {};
            if (window.joinable()) window.join();
            if (media.joinable()) media.join();
        }
    } ending{command_tx, window, media};

    const nlohmann::json candidate = {{"candidate", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"}, {"sdpMid", "0"}};
    command_tx.send(EngineCommand{EngineCommand::Sdp{"offer", "v=0"}});
    command_tx.send(EngineCommand{EngineCommand::Ice{candidate}});
    command_tx.send(EngineCommand{EngineCommand::Mute{true}});
    command_tx.send(EngineCommand{EngineCommand::SocketBack{}});
    // SocketBack is the last command sent, so once it is logged the four lines before it can be
    // compared without a race.
    ASSERT_TRUE(log->wait_line("SocketBack"));
    // The list is compared whole, so a lost, repeated or reordered command fails too. The 2 at the
    // end of the start line agrees with the two entries of `k_servers`.
    EXPECT_EQ(log->of(Role::Callee, "c-1"),
              (std::vector<std::string>{"start:Callee:c-1:2", "Sdp:offer:v=0", "Ice:" + candidate.dump(), "Mute:1",
                                        "SocketBack"}));
    // The time limit turns a lost event into a failed test instead of a hang.
    auto event = event_rx.recv_for(10s);
    ASSERT_TRUE(event);
    EXPECT_TRUE(std::holds_alternative<CallEvent::Connected>(event->kind));

    command_tx.send(EngineCommand{EngineCommand::Hangup{}});
    command_tx = {};
    window.join();
    media.join();
    // Both threads are joined and the connected event was taken above, so nothing can arrive late
    // and anything still queued is an extra event.
    EXPECT_FALSE(event_rx.try_recv()) << "a call hung up normally ends with no event";
    {
        std::lock_guard lock(signals.mutex);
        // This must stop the test on a mismatch, because the next lines index the first entry.
        ASSERT_EQ(signals.sent.size(), 1u);
        EXPECT_EQ(signals.sent[0].first, "offer");
        EXPECT_EQ(signals.sent[0].second, (nlohmann::json{{"sdp", "v=0"}}));
    }
    // The engine's own diagnostics, reported by the window's side.
    std::string logged;
    // Joined into one string so that a failed search prints the whole captured log.
    for (const auto& line : diagnostics.lines()) logged += line + "\n";
    EXPECT_NE(logged.find("call c-1: engine_start"), std::string::npos) << logged;
    EXPECT_NE(logged.find("call c-1: engine_end"), std::string::npos) << logged;
    // The credential did cross the socket, in the start message, so a diagnostic that wrote out
    // the servers in full would show it here.
    EXPECT_EQ(logged.find("s3cret"), std::string::npos) << "a TURN credential reached the log";
}

// The window's side of a media process played by the shell, with what it
// wrote kept in a file.
struct ShellChild {
    std::string script;
    // The process id in the name keeps test programs running side by side from writing to the same
    // file.
    std::string written = ::testing::TempDir() + "media-child-" + std::to_string(::getpid()) + ".txt";

    // Queues the commands and closes their channel first, then runs the relay on the calling
    // thread, so it returns only when the relay has finished with the child. The events are
    // collected after that, and `exit_limit` is handed on to the relay. A child that cannot be
    // started gives a failed check and no events.
    std::vector<CallEvent> run(std::chrono::milliseconds exit_limit, std::vector<EngineCommand> commands,
                               pid_t* pid_out = nullptr) {
        // With `sh -c`, the argument after the script becomes $0 and the next one $1, so the
        // script finds the file's path in "$1".
        auto child = call::apart::spawn({"/bin/sh", "-c", script, "sh", written});
        EXPECT_TRUE(child) << (child ? "" : child.error());
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded above and the function leaves by hand.
        if (!child) return {};
        if (pid_out) *pid_out = child->pid;
        auto [command_tx, command_rx] = make_channel<EngineCommand>();
        auto [event_tx, event_rx] = make_channel<CallEvent>();
        for (auto& c : commands) command_tx.send(std::move(c));
        command_tx = {};
        call::apart::relay(*child, call::apart::Start{Role::Caller, {}, "c-9"}, std::move(command_rx),
                           std::move(event_tx), [] {}, {}, exit_limit);
        std::vector<CallEvent> events;
        while (auto e = event_rx.try_recv()) events.push_back(std::move(*e));
        return events;
    }
    // A file that was never written reads as an empty string, which then fails the comparison in
    // the test.
    std::string read_back() const {
        std::ifstream in(written);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Looks at the last event only. No events and a last event of another kind both give an empty
// string, which the loop in the next test but one reads as "not ended yet".
std::string ended_reason(const std::vector<CallEvent>& events) {
    if (events.empty()) return "";
    const auto* ended = std::get_if<CallEvent::Ended>(&events.back().kind);
    return ended ? ended->reason : "";
}

TEST(MediaProcess, AProcessThatSaysDoneEndsTheCallWithNoEventAndReadsEveryLineSent) {
    // `cat` returns only at end of input, so the script reaches its last message only if the
    // window stops sending once the commands run out, yet still reads from the same descriptor.
    ShellChild child{R"(cat <&3 > "$1"; printf '{"done":true}\n' >&3)"};
    auto events = child.run(10s, {EngineCommand{EngineCommand::Mute{true}}, EngineCommand{EngineCommand::Hangup{}}});
    EXPECT_TRUE(events.empty());
    // The start message comes first although it was never queued as a command, then the commands
    // in order, each closed by a newline.
    EXPECT_EQ(child.read_back(), call::apart::line_of(ToMedia{call::apart::Start{Role::Caller, {}, "c-9"}}) + "\n" +
                                     R"({"mute":true})" "\n" R"({"hangup":true})" "\n");
}

TEST(MediaProcess, AProcessThatDiesEndsTheCallWithTheWayItEnded) {
    struct Case {
        const char* script;
        const char* reason;
    };
    // The first script reports a connection and then kills its own shell, the second leaves with a
    // status after reading the start, and the third exits with 0 without having said it was done,
    // which still counts as an ending to report.
    for (const Case& c : {
             Case{R"(printf '{"event":{"kind":"connected"}}\n' >&3; kill -KILL $$)",
                  "engine: the call's process was stopped by SIGKILL"},
             Case{R"(read -r start <&3; exit 3)", "engine: the call's process exited with status 3"},
             Case{R"(printf 'garbage\n' >&3; exit 0)", "engine: the call's process exited with status 0"},
         }) {
        // The commands never end here: the window is still in the call.
        auto [command_tx, command_rx] = make_channel<EngineCommand>();
        auto [event_tx, event_rx] = make_channel<CallEvent>();
        auto spawned = call::apart::spawn({"/bin/sh", "-c", c.script});
        // Checked before the thread exists, so an early return leaves nothing to join.
        ASSERT_TRUE(spawned);
        std::thread window([&, rx = std::move(command_rx), tx = std::move(event_tx)]() mutable {
            call::apart::relay(*spawned, call::apart::Start{Role::Caller, {}, "c-9"}, std::move(rx), std::move(tx),
                               [] {}, {});
        });
        std::vector<CallEvent> events;
        // Events before the ending, such as the first script's connected, are kept and passed
        // over. Ten seconds without an event leave the loop, and the comparison below then fails.
        while (events.empty() || ended_reason(events).empty()) {
            auto e = event_rx.recv_for(10s);
            if (!e) break;
            events.push_back(std::move(*e));
        }
        EXPECT_EQ(ended_reason(events), c.reason) << c.script;
        command_tx = {};  // the window drops the ended call
        window.join();
    }
}

TEST(MediaProcess, AProcessStillRunningAfterTheCallIsKilledAndReaped) {
    // `exec` replaces the shell with sleep, so the process id that `spawn` gave belongs to the
    // sleeping process itself and the kill leaves no grandchild behind.
    ShellChild child{R"(exec sleep 600)"};
    pid_t pid = -1;
    auto events = child.run(200ms, {EngineCommand{EngineCommand::Hangup{}}}, &pid);
    // Needed before the probe below, since kill takes 0 and -1 to mean groups of processes and not
    // a single one.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ended_reason(events), "engine: the call's process was stopped by SIGKILL");
    // Signal 0 delivers nothing and only asks whether the process exists. One that was killed but
    // not yet waited for would still be found, so -1 shows that it was reaped as well.
    EXPECT_EQ(::kill(pid, 0), -1) << "the process was left running or unreaped";
}

}  // namespace
}  // namespace tarnwick
