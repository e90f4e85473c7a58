/*
 * Sends notifications through the real desktop notifier to a fake server on a private D-Bus
 * session, and checks what arrives and what comes back. message_received posts through whichever
 * notifier use_notifier has installed, and a click returns as an Activation on the channel passed
 * with that message. The installed notifier is shared state, so the tests put the previous one
 * back in their last line.
 */
#include "notify/notify.hpp"
#include "platform/notify.hpp"

#include "support/fake_notification_server.hpp"
#include "support/session_bus.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnwick::notify {
namespace {

using namespace std::chrono_literals;

TEST(DesktopNotifier, PostsToTheBusServerAndReportsOnlyAClick) {
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    auto desktop = platform::desktop_notifier();
    auto previous = use_notifier(desktop);

    // This must run before the fake server is created. The same notifier object later reports no
    // problem, so each check has to look at the bus afresh.
    auto missing = desktop->check();
    ASSERT_TRUE(missing) << "no server runs yet";
    EXPECT_NE(missing->find("no notification server"), std::string::npos) << *missing;

    test::FakeNotificationServer server(bus.address);
    ASSERT_TRUE(server.ok()) << server.error();
    EXPECT_EQ(desktop->check(), std::nullopt);

    auto [tx, rx] = make_channel<Activation>();
    message_received("Ada", "hello & <b>there</b>", tx);
    message_received("Bob", "", tx);
    auto seen = server.wait_for(2, 10s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].app_name, "Tarnwick");
    EXPECT_EQ(seen[0].summary, "Ada");
    EXPECT_EQ(seen[0].body, "hello & <b>there</b>");
    EXPECT_EQ(seen[1].body, "Sent an attachment");
    // The protocol sends actions as a flat list of key and label in turn, so two entries make one
    // action; "default" is the key for a click on the notification itself.
    ASSERT_GE(seen[0].actions.size(), 2u);
    EXPECT_EQ(seen[0].actions[0], "default");

    // The dismissal comes first, so an activation seen later can only stem from the click. Waits
    // that expect nothing always last their full 300 ms.
    server.dismiss(seen[1].id);
    EXPECT_FALSE(rx.recv_for(300ms)) << "a dismissal sends nothing";
    server.click(seen[0].id);
    EXPECT_TRUE(rx.recv_for(5s)) << "a click raises the window";
    EXPECT_FALSE(rx.recv_for(300ms)) << "one click, one activation";
    use_notifier(previous);
}

TEST(DesktopNotifier, ABodyIsShownAsTypedWhateverTheServerReadsItAs) {
    const auto& bus = test::private_session_bus();
    if (bus.address.empty()) GTEST_SKIP() << "no private D-Bus session for this test: " << bus.error;
    auto previous = use_notifier(platform::desktop_notifier());
    test::FakeNotificationServer server(bus.address);
    ASSERT_TRUE(server.ok()) << server.error();
    struct Case {
        const char* what;
        std::vector<std::string> capabilities;
        std::string body;
    };
    // The typed text already contains "&amp;". For a markup server its ampersand is escaped again,
    // giving "&amp;amp;", which is displayed as "&amp;" once decoded. A server without body-markup
    // gets the text unchanged.
    const Case cases[] = {
        {"markup server", {"actions", "body", "body-markup"}, "if a &lt; b &amp;&amp; c &gt; d: &lt;i&gt;&amp;amp;"},
        {"plain server", {"actions", "body"}, "if a < b && c > d: <i>&amp;"},
    };
    auto [tx, rx] = make_channel<Activation>();
    std::size_t posted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to precede the post: one notifier serves both rows, and the form of the body follows
        // the capabilities announced at that time.
        server.announce(c.capabilities);
        message_received("Ada <admin>", "if a < b && c > d: <i>&amp;", tx);
        // The server keeps the notifications of earlier rows, so the expected count grows and the
        // newest entry belongs to this row.
        auto seen = server.wait_for(++posted, 10s);
        ASSERT_EQ(seen.size(), posted);
        EXPECT_EQ(seen.back().body, c.body);
        EXPECT_EQ(seen.back().summary, "Ada <admin>") << "the title is never markup";
    }
    use_notifier(previous);
}

}  // namespace
}  // namespace tarnwick::notify
