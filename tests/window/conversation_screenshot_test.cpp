// A room and a private conversation in each palette, wide and narrow, as
// screenshots under the screenshot folder (conversation-<kind>-<palette>-
// <width>.png): text, a reply, large emoji, a call entry, a deleted line,
// the unread line, a day separator, the reply strip and the typing pill.
#include <gtest/gtest.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/widget_log.hpp"

namespace tarnwick {
namespace {

// Fills the app's state by hand, with no service, draws it in a real window and checks both the
// pixels and the widget log. Each message is built here and counts as the user's own when its
// sender is "db-1"; history() strings them together and prepare() loads them as a room or as a
// private conversation. The test reuses one window and the global theme for all 16 pictures (two
// widths, two kinds, four palettes), but starts each from a fresh App so that nothing carries
// over.
app::Msg line(std::string id, std::string sender, std::string name, std::string text, std::string day = "2024-03-05",
              std::string time = "09:41") {
    app::Msg m;
    m.id = std::move(id);
    m.sender_id = std::move(sender);
    m.sender_name = std::move(name);
    // Reads m.sender_id, not `sender`, which has been moved from by now.
    m.mine = m.sender_id == "db-1";
    m.text = std::move(text);
    m.day = std::move(day);
    m.time = std::move(time);
    return m;
}

// Oldest first. Lines a to f take the default day and g to i the next one, so the day changes
// between f and g. prepare() refers to "a", "g" and "i" by id, so renaming them here means
// changing it there.
std::vector<app::Msg> history() {
    std::vector<app::Msg> v;
    v.push_back(line("a", "db-2", "Brook Mendel", "Morning! The build is green again after the font change."));
    v.push_back(line("b", "db-2", "Brook Mendel", "Release notes later today?"));
    app::Msg reply = line("c", "db-1", "Ada Lovelace", "Yes — I'll write them after lunch.");
    reply.reply_to = protocol::ReplyRef{"b", "Brook Mendel", "Release notes later today?"};
    v.push_back(reply);
    v.push_back(line("d", "db-1", "Ada Lovelace", "\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89"));
    // The text is not shown as it stands: with call_log set, the test looks for "Voice call"
    // before the same duration.
    app::Msg call = line("e", "db-2", "Brook Mendel", "Call \xC2\xB7 4:12");
    call.call_log = true;
    v.push_back(call);
    app::Msg gone = line("f", "db-3", "Cyrus Vance", "oops");
    // The text stays in the message, yet the test expects the label "Message deleted" in its
    // place.
    gone.deleted = true;
    v.push_back(gone);
    app::Msg edited = line("g", "db-3", "Cyrus Vance",
                           "Here is the link we talked about: https://example.test/notes and a word for @Ada Lovelace",
                           "2024-03-06", "08:02");
    edited.edited = true;
    v.push_back(edited);
    v.push_back(line("h", "db-2", "Brook Mendel", "Missed call", "2024-03-06", "08:10"));
    // Flags the line just pushed, so it has to come before the next push_back.
    v.back().call_log = true;
    v.push_back(line("i", "db-2", "Brook Mendel", "Are you around?", "2024-03-06", "08:11"));
    return v;
}

void prepare(app::App& s, bool room) {
    test::sign_in_ada(s);
    protocol::RoomInfo general;
    general.id = 1;
    general.name = "General";
    s.rooms.push_back(general);
    protocol::MemberInfo ada;
    ada.id = 1;
    ada.name = "Ada Lovelace";
    s.members.push_back(ada);
    app::Contact brook;
    brook.peer_id = "db-2";
    brook.name = "Brook Mendel";
    s.contacts.push_back(brook);
    if (room) {
        s.view = app::View::room_of(1);
        s.room_msgs = history();
        s.pinned_ids.insert("a");
        // Pairs the line with the current view, so s.view must be set first.
        s.unread_line = std::pair{s.view, std::string("i")};
        // The hour keeps the typing entry from expiring while the frames are drawn.
        s.room_typers.push_back(app::Typer{"db-2", "Brook Mendel", app::Clock::now() + std::chrono::hours(1)});
        s.reply_to = protocol::ReplyRef{"g", "Cyrus Vance", "Here is the link we talked about"};
    } else {
        s.view = app::View::pm_of("db-2");
        auto v = history();
        // A private conversation has two sides, so the lines of Cyrus (f and g) are given to
        // Brook; Ada's own keep their sender.
        for (auto& m : v) {
            if (!m.mine) {
                m.sender_id = "db-2";
                m.sender_name = "Brook Mendel";
            }
        }
        // The key must be the peer id that the view above was opened with.
        s.pm_msgs["db-2"] = v;
    }
    s.jump_bottom = true;
    // The room shows an empty field under its reply strip, the private conversation a draft long
    // enough to wrap.
    s.composer_text = room ? "" : "Typing a reply that is long enough to wrap inside the field";
}

TEST(ConversationScreenshots, EveryPaletteWideAndNarrow) {
    struct Width {
        int w;
        const char* name;
    };
    std::string error;
    auto shell = shell::Shell::open(shell::default_options(), error);
    ASSERT_TRUE(shell) << error;
    theme::apply();
    for (const Width size : {Width{1180, "wide"}, Width{560, "narrow"}}) {
        glfwSetWindowSize(shell->window(), size.w, 780);
        for (bool room : {true, false}) {
            for (std::uint8_t palette = 0; palette < 4; ++palette) {
                // Set before apply_visuals() in each round, as the choice is global and outlives
                // the App. The number also indexes `names` below, whose order has to follow the
                // palettes'.
                theme::ACTIVE = palette;
                theme::apply_visuals();
                app::App state;
                prepare(state, room);
                test::RouterFrame router(state, *shell);
                // Seven frames are presented while the layout settles; the eighth (i = 7) is drawn
                // but not presented, and read_pixels() follows it directly.
                for (int i = 0; i < 8; ++i) shell->frame(router, /*present=*/i < 7);
                int w = 0, h = 0;
                auto px = shell->read_pixels(w, h);
                // Compares pixels with the window size asked for, so it holds only where one
                // screen unit is one pixel.
                EXPECT_EQ(w, size.w);
                const char* names[] = {"midnight", "light", "graphite", "paper"};
                const std::string name = std::string("conversation-") + (room ? "room-" : "pm-") + names[palette] +
                                         "-" + size.name;
                EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", px, w, h, error)) << error;
                // A blank or nearly flat picture would be written without an error; the count of
                // colours catches it.
                EXPECT_GT(test::distinct_colours(px), 40) << name;
                // Each flag is gathered over the whole log, so one matching widget is enough,
                // wherever it stands.
                bool deleted = false, call = false, emoji = false;
                for (const auto& e : ui::kit::widget_log()) {
                    deleted |= e.label == "Message deleted";
                    call |= e.label == "Voice call \xC2\xB7 4:12";
                    emoji |= e.label == "\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89";
                    // Zero width passes; a negative one means a right edge left of the left edge.
                    EXPECT_GE(e.rect.GetWidth(), 0) << name << " " << e.label;
                }
                EXPECT_TRUE(deleted && call && emoji) << name;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
