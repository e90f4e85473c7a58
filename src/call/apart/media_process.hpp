// Calls run in a process of their own: the media stack a call loads
// (GStreamer's plug-ins, codecs, NSS, their threads and pools) is never
// unloaded once loaded, so in the window's process every call would leave
// it behind. The window's process starts this program again as the call's
// media process, with a socket on descriptor 3, and relays the engine's
// commands and events over it; when the call ends, the process exits and
// everything it loaded goes with it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "base/result.hpp"
#include "call/apart/line_socket.hpp"
#include "call/apart/wire.hpp"
#include "call/call_event.hpp"
#include "call/call_handle.hpp"

namespace tarnwick::call::apart {

inline constexpr const char* k_media_flag = "--call-media";

// The program's entry hands over here first. Started as a call's media
// process, it serves that call and gives the exit status; otherwise it notes
// that this program can serve its calls' media, and gives nothing.
std::optional<int> entry(int argc, char** argv);

// Whether calls run in a media process (set by `entry`; programs that never
// call it run their engines on a thread).
bool enabled();

struct Child {
    int fd = -1;    // our end of the socket
    pid_t pid = -1;
};

// Starts `argv` (the program first, by path) with the other end of a new
// socket on its descriptor 3 and nothing else of ours open.
Result<Child> spawn(const std::vector<std::string>& argv);

// The window's side of one call: sends the start, then every command until
// every sender is gone; hands on the events, signals and diagnostics that
// come back. A process that ends without its "done" ends the call with a
// reason; one still running `exit_limit` after the commands end is killed.
void relay(Child child, Start start, Receiver<engine::EngineCommand> commands, Sender<CallEvent> events,
           Repaint repaint, SignalFn signal,
           std::chrono::milliseconds exit_limit = std::chrono::milliseconds(10000));

// Starts this program as the call's media process and relays to it.
void run_apart(Start start, Receiver<engine::EngineCommand> commands, Sender<CallEvent> events, Repaint repaint,
               SignalFn signal);

// The media process's side: reads the start, runs the engine with the
// commands that come, sends back what it reports, then "done". The status
// is non-zero when no valid start came.
int serve(std::shared_ptr<LineSocket> socket);

}  // namespace tarnwick::call::apart
