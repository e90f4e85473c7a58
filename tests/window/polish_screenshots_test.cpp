// Screenshots of the screens whose looks were mended lately, in the four
// palettes, wide (1180x780) and narrow (560x780), for a person to look at:
// polish-<screen>-<palette>-<wide|narrow>.png in the screenshot folder.
#include <gtest/gtest.h>

#include <functional>

#include "support/room_state.hpp"
#include "support/screen_window.hpp"
#include "support/screenshot.hpp"

namespace tarnwick {
namespace {

// The inner call needs its `test::` prefix, since the bare name would call this function again.
// The reply is set last, on top of the room and its talk, and quotes the text that the "room"
// screen is checked for.
void in_general(app::App& s) {
    test::in_general(s);
    test::with_talk(s);
    s.reply_to = protocol::ReplyRef{"c", "Brook Mendel", "Short one."};
}

// One list that puts many task states side by side: done, blocked with a note, assigned, expanded,
// and waiting for a delete to be confirmed. It expects a state already in the room, because the
// list belongs to room 1.
void task_lists(app::App& s) {
    protocol::TaskList list;
    list.id = 3;
    list.room_id = 1;
    list.title = "Release 2.4";
    list.created_by = "db-1";
    list.items = {test::task_item(31, 3, "Write the release notes", "done"), test::task_item(32, 3, "Tag the build"),
                  test::task_item(33, 3, "Sign off with the support team before Friday", "blocked"),
                  test::task_item(34, 3, "Update the download page"), test::task_item(35, 3, "Tell the mailing list"),
                  test::task_item(36, 3, "Close the milestone")};
    // Items are reached by position here and by task id further down: position 1 is task 32, which
    // is also one of the expanded ones.
    list.items[1].assignee_id = "db-2";
    list.items[1].assignee_name = "Brook Mendel";
    list.items[2].note = "Waiting for the last crash reports";
    s.tasks.lists = {list};
    s.tasks.expanded = {32, 34};
    // Both expanded tasks get an entry that holds no comments, so they are drawn with an empty
    // comment list.
    s.tasks.comments[32] = {};
    s.tasks.comments[34] = {};
    // Task 36 is the one being asked about, which brings up the "Delete this task?" label the
    // "task-pane" screen looks for.
    s.tasks.confirm_task = 36;
    s.tasks_open = true;
}

// The long name tests how rows and cards shorten or wrap. The row's id (5) differs from the user's
// id (2): the nickname edit below goes by 5, the profile card by "db-2".
protocol::ContactRow brook() {
    protocol::ContactRow r;
    r.id = 5;
    r.user_id = 2;
    r.name = "Brook Alexandrina Mendelssohn-Bartholdy";
    r.username = "brook";
    r.nickname = "Bee";
    r.status = "accepted";
    r.online = true;
    return r;
}

// One row of the table: `prepare` brings a new App to the wanted state, and the label proves that
// this screen, and not some other, was drawn.
struct Screen {
    const char* name;
    std::function<void(app::App&)> prepare;
    const char* shows;  // a label the screen must draw
};

TEST(PolishScreenshots, EveryMendedScreenInEveryPaletteWideAndNarrow) {
    test::ScreenWindow win;
    ASSERT_TRUE(win.ready()) << win.error();
    const Screen screens[] = {
        {"room", [](app::App& s) { in_general(s); }, "Short one."},
        {"search", [](app::App& s) { in_general(s); s.show_history = true; s.history_query = "a"; },
         "Type at least 2 characters\xE2\x80\xA6"},
        {"task-pane", [](app::App& s) { in_general(s); task_lists(s); }, "Delete this task?"},
        {"task-empty", [](app::App& s) { in_general(s); s.tasks_open = true; }, "No task lists in this room yet"},
        {"task-card",
         [](app::App& s) {
             in_general(s);
             task_lists(s);
             // This must follow task_lists, which opens the pane. With the pane closed, the task
             // title looked for can only come from the card in the conversation.
             s.tasks_open = false;
             app::Msg post = test::said("t", "db-2", "Release 2.4");
             // The number is the id of the list made by task_lists. It ties the message to that
             // list, so both must change together.
             post.task_list = 3;
             s.room_msgs.push_back(post);
         },
         "Write the release notes"},
        {"contacts",
         [](app::App& s) {
             test::sign_in_ada(s);
             s.contact_rows = {brook()};
             s.home_tab = app::HomeTab::Contacts;
             // The pair holds the contact row's id and the text in the edit field, so Brook's row
             // is drawn while its nickname is being edited.
             s.nickname_edit = std::pair{5, std::string("Bee")};
         },
         "Contacts"},
        {"profile-card",
         [](app::App& s) {
             test::sign_in_ada(s);
             s.contact_rows = {brook()};
             s.home_tab = app::HomeTab::Contacts;
             // The card is opened after the contact rows are filled, and the check looks for the
             // nickname "Bee", which only the contact row supplies.
             s.open_profile_card("db-2", app::Rect{300, 200, 380, 220}, brook().name, std::nullopt, "");
         },
         "Bee"},
        {"delete-account",
         [](app::App& s) {
             test::sign_in_ada(s);
             s.settings_open = true;
             s.profile_form.loaded = true;
             s.profile_form.delete_open = true;
         },
         "Delete my account"},
        {"admin-rooms",
         [](app::App& s) {
             test::sign_in_ada(s);
             // Signing in has to come first, because `me` is dereferenced here to raise the role
             // for the admin screens.
             s.me->role = "superadmin";
             s.admin_open = true;
             s.admin_rooms = {nlohmann::json{{"id", 12},
                                             {"name", "The room with a name far too long for a phone card"},
                                             {"is_private", false},
                                             {"max_capacity", 50},
                                             {"can_delete", true}}};
         },
         "Rooms"},
        {"admin-users",
         [](app::App& s) {
             test::sign_in_ada(s);
             s.me->role = "superadmin";
             // The signed-in user gets an id other than the listed user's 2, so the row shows
             // somebody else's account.
             s.me->id = 1;
             s.admin_open = true;
             s.admin_tab = app::AdminTab::Users;
             s.admin_users = {nlohmann::json{{"id", 2}, {"name", brook().name}, {"username", "brook"},
                                             {"email", "brook.alexandrina@example.test"}, {"role", "user"}}};
         },
         "Users"},
        {"sign-in-notice", [](app::App& s) { s.toast = app::Toast{"Your account was deleted.", 1e12, false}; },
         "Your account was deleted."},
    };
    // Eleven screens in two widths and four palettes make 88 pictures.
    for (const Screen& screen : screens) {
        for (const int width : {1180, 560}) {
            for (const char* palette : test::k_four_palettes) {
                const std::string name = std::string("polish-") + screen.name + "-" + palette + "-" +
                                         (width > 600 ? "wide" : "narrow");
                // A new App each time keeps open panes and dialogs of one screen out of the next
                // picture.
                app::App s;
                screen.prepare(s);
                const test::Drawn d = win.draw(s, {width, 780, palette, 10, name});
                // These checks are not fatal, so one bad screen is reported by name and the
                // remaining pictures are still made.
                EXPECT_TRUE(d.find(screen.shows)) << name;
                // A blank or nearly blank frame has very few colours and fails here, even if its
                // labels were logged.
                EXPECT_GT(test::distinct_colours(d.rgba), 20) << name;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
