/*
 * Pins the launch agent's property list as text: one test compares the whole document, the other
 * looks only at how the program path and the identifier are written into it.
 */
#include "platform/launch_agent.hpp"

#include <gtest/gtest.h>


namespace tarnwick::platform::autostart {
namespace {

TEST(LaunchAgentPlist, ExactText) {
    // The path is a single array element, so it needs no shell-style quoting for spaces.
    EXPECT_EQ(launch_agent_plist("app.tarnwick.Tarnwick", "/Applications/Tarnwick.app/Contents/MacOS/tarnwick"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>Label</key>\n"
              "\t<string>app.tarnwick.Tarnwick</string>\n"
              "\t<key>ProgramArguments</key>\n"
              "\t<array>\n"
              "\t\t<string>/Applications/Tarnwick.app/Contents/MacOS/tarnwick</string>\n"
              "\t</array>\n"
              "\t<key>RunAtLoad</key>\n"
              "\t<true/>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(LaunchAgentPlist, PathIsEscapedInOrderAndMadeUtf8) {
    struct Case {
        const char* path;
        const char* written;
    };
    // Quotes stay as they are, since they are harmless in element text. The byte FF can't occur in
    // UTF-8 and becomes U+FFFD (EF BF BD), while the < after it is still escaped.
    const Case cases[] = {
        {"/a&b<c>d", "/a&amp;b&lt;c&gt;d"},
        {"/&lt;", "/&amp;lt;"},  // & first, so an existing entity is not kept
        {"/it's \"here\"", "/it's \"here\""},
        {"/caf\xC3\xA9", "/caf\xC3\xA9"},
        {"/bad\xFF<", "/bad\xEF\xBF\xBD&lt;"},
    };
    for (const auto& c : cases) {
        auto text = launch_agent_plist("id", c.path);
        // The two tabs tie the match to the program path, as the label's string is indented by
        // one.
        EXPECT_NE(text.find("\t\t<string>" + std::string(c.written) + "</string>\n"), std::string::npos) << c.path;
    }
    // The bundle identifier is written as given.
    EXPECT_NE(launch_agent_plist("a&b", "/x").find("<string>a&b</string>"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::platform::autostart
