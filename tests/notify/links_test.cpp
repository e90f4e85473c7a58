/*
 * Checks which links may leave the program and how they reach the external opener. Recorder
 * installs a shell script as the opener; it appends its argument count and arguments to a file,
 * which lines() reads back. One table serves both the bare verdict and the real launch, so the two
 * cannot drift apart. The opener is shared state and is put back after use.
 */
#include "notify/links.hpp"

#include "support/log_count.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::notify {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::LogCapture;

struct Link {
    const char* url;
    bool allowed;
};
// Schemes match in either case, and http needs its "//" while mailto does not. Entries with a
// leading dash could be taken for options by an opener. The last row starts like an allowed link
// but is refused for its line break.
const Link links[] = {
    {"https://example.com/a?b=c&d=e f", true},
    {"http://example.com", true},
    {"HTTPS://EXAMPLE.COM/", true},
    {"mailto:someone@example.com", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"tarnwick-custom://run", false},
    {"smb://host/share", false},
    {"-oProxyCommand=evil", false},
    {"--help", false},
    {"/usr/bin/xterm", false},
    {"example.com", false},
    {"http:example.com", false},
    {"https ://example.com", false},
    {"", false},
    {"https://example.com/\nfile:///etc/passwd", false},
};

TEST(Links, AllowList) {
    for (const auto& l : links) EXPECT_EQ(!link_refusal(l.url).has_value(), l.allowed) << l.url;
}

// A stand-in opener that writes its argument count and each argument.
struct Recorder {
    fs::path dir, script, record;
    std::string previous;
    Recorder() {
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // literal.
        char tmpl[] = "/tmp/tarnwick-links-XXXXXX";
        dir = ::mkdtemp(tmpl);
        script = dir / "opener";
        record = dir / "record";
        // One write per call: openers run side by side and append to one file.
        std::ofstream(script) << "#!/bin/sh\nline=\"$#\"; for a in \"$@\"; do line=\"$line|$a\"; done; printf '%s\\n' \"$line\" >> '"
                              << record.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        previous = set_link_opener(script.string());
    }
    ~Recorder() {
        // The earlier opener returns before the directory goes, so no later call can be pointed at
        // a deleted script.
        set_link_opener(previous);
        fs::remove_all(dir);
    }
    std::vector<std::string> lines() const {
        // Until the first opener has written, the file does not exist; the stream then fails to
        // open and the result is empty.
        std::ifstream in(record);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST(Links, OpenerGetsOnlyAllowedLinksEachAsOneArgument) {
    Recorder rec;
    LogCapture log("notify");
    std::vector<std::string> expected;
    for (const auto& l : links) {
        open_in_browser(l.url);
        if (l.allowed) expected.push_back(std::string("1|") + l.url);
    }
    // Openers finish in their own time and in no fixed order, hence the wait of up to five seconds
    // and the sorting.
    for (int i = 0; i < 500 && rec.lines().size() < expected.size(); ++i) std::this_thread::sleep_for(10ms);
    auto got = rec.lines();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Each refusal logs one line: 16 links less 4 allowed ones make 12.
    EXPECT_EQ(test::count_containing(log, "refused to open"), static_cast<int>(std::size(links) - expected.size()));
}

TEST(Links, MissingOpenerIsLoggedNotFatal) {
    auto previous = set_link_opener("/nonexistent/tarnwick-opener");
    LogCapture log("notify");
    open_in_browser("https://example.com");
    set_link_opener(previous);
    // Counted straight after the call, so the failed start must be logged before open_in_browser
    // returns.
    EXPECT_EQ(test::count_containing(log, "could not open https://example.com: No such file or directory"), 1);
}

}  // namespace
}  // namespace tarnwick::notify
