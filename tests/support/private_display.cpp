/*
 * Runs Xvfb as a child process and turns the number it prints on its standard output into a
 * display name, so that "7" becomes ":7".
 */
#include "support/private_display.hpp"

#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

namespace tarnwick::test {

std::string start_private_display(std::unique_ptr<ChildProcess>& server, const std::string& screen, std::string& error,
                                  bool end_with_last_client) {
    std::map<std::string, std::string> env;
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    // -displayfd: the server picks a free display and writes its number.
    std::vector<std::string> args{"-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp"};
    if (end_with_last_client) args.push_back("-terminate");
    server = std::make_unique<ChildProcess>("/usr/bin/Xvfb", args, env);
    std::size_t from = 0;
    // The server writes this line once it can take clients, so waiting for it also waits out the
    // start-up, for 20 seconds at most.
    auto number = server->next_line("", from, std::chrono::seconds(20));
    if (!number || number->empty()) {
        error = "the private X server did not start";
        return {};
    }
    return ":" + *number;
}

}  // namespace tarnwick::test
