#include "notify/links.hpp"

#include "base/log.hpp"
#include "platform/links.hpp"

#include <mutex>

namespace tarnwick::notify {
namespace {

struct Opener {
    std::mutex mutex;
    std::string program = platform::default_link_opener;
};

Opener& opener() {
    static Opener o;
    return o;
}

}  // namespace

void open_in_browser(std::string_view url) {
    auto log = log::get("notify");
    if (auto why = link_refusal(url)) {
        log->warn("refused to open {}: {}", url, *why);
        return;
    }
    std::string program;
    {
        std::lock_guard lock(opener().mutex);
        program = opener().program;
    }
    if (auto err = platform::start_opener(program, std::string(url))) log->warn("could not open {}: {}", url, *err);
}

std::string set_link_opener(std::string program) {
    std::lock_guard lock(opener().mutex);
    std::swap(opener().program, program);
    return program;
}

}  // namespace tarnwick::notify
