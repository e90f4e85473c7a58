// Another process that takes the desktop clipboard, as a file manager or a
// screenshot tool would: this test program run again with `filter` (the
// owner's test) and `env` added to its environment. It has said "ready"
// once the constructor returns, and is ended with the object.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

namespace tarnwick::test {

struct ClipboardOwner {
    pid_t pid = -1;
    ClipboardOwner(const std::string& filter, const std::map<std::string, std::string>& env);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;
};

}  // namespace tarnwick::test
