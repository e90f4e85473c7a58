/*
 * Walks /proc and keeps the pids whose stat line carries the wanted parent and exact name.
 */
#include "support/processes.hpp"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarnwick::test {

// The kernel cuts the name in stat to 15 characters, so `name` must be given in that cut form.
std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
    std::vector<pid_t> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    while (auto* entry = ::readdir(proc)) {
        pid_t pid = std::atoi(entry->d_name);
        // Entries that are not processes, such as "self", convert to 0.
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid …": the name may hold spaces and parentheses.
        auto open = stat.find('('), close = stat.rfind(')');
        // A process that ended since readdir leaves stat empty.
        if (open == std::string::npos || close == std::string::npos) continue;
        // From "42 (a) b) S 7" this reads state S and parent 7.
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) out.push_back(pid);
    }
    ::closedir(proc);
    return out;
}

}  // namespace tarnwick::test
