// Dialogs in a real window: a body taller than the window scrolls inside it
// under the real wheel and keys with its title and buttons in view; the
// invite dialog starts empty after any dismissal; the password prompt names
// the room the user clicked, also one found by search.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <chrono>
#include <functional>

#include "support/palette_shots.hpp"
#include "support/real_input.hpp"
#include "support/rig.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using ui::kit::id_of;

constexpr int k_people = 50;

// Ada, Brook, Cleo and fifty members (ids 11..60), each of whom has asked
// Brook to be his contact. The Lab is Ada's and private; the Attic is
// Cleo's, behind a password.
std::string seed() {
    std::string accounts =
        R"({"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"},
    {"id": 3, "name": "Cleo Park", "username": "cleo", "email": "cleo@example.test", "password": "secret-cleo"})";
    std::string contacts;
    for (int i = 1; i <= k_people; ++i) {
        accounts += fmt::format(R"(, {{"id": {}, "name": "Member {:02}", "username": "member_{:02}", "password": "pw-{}"}})",
                                10 + i, i, i, i);
        contacts += fmt::format(R"({}{{"from": "member_{:02}", "to": "brook", "status": "pending"}})", i > 1 ? ", " : "", i);
    }
    return fmt::format(R"({{"accounts": [{}], "contacts": [{}], "rooms": [
      {{"id": 1, "name": "Lab", "is_private": true, "owner": "ada"}},
      {{"id": 2, "name": "Attic", "is_private": true, "owner": "cleo", "password": "stairs"}}]}})",
                       accounts, contacts);
}

// Frames of `c` until `done` holds for its widget log; false after 15 s.
bool until(test::RigClient& c, const std::function<bool(const std::vector<test::RigWidget>&)>& done) {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end)
        if (done(c.log())) return true;
    return false;
}

const test::RigWidget* find(const std::vector<test::RigWidget>& log, unsigned id) {
    for (const auto& w : log)
        if (w.id == id) return &w;
    return nullptr;
}

// Inside the window's height, whole.
bool shown(const test::RigWidget* w, float height) { return w && w->y0 >= 0 && w->y1 <= height; }
bool shown(const std::optional<test::RigWidget>& w, float height) { return w && shown(&*w, height); }

class DialogFit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.error.empty()) << world.error; }

    std::vector<std::int32_t> request_ids() {
        std::vector<std::int32_t> ids;
        world.service->with_model([&](local_service::Model& m) {
            for (const auto& c : m.contacts) ids.push_back(c.id);
        });
        return ids;
    }

    test::RigWorld world{seed()};
};

TEST_F(DialogFit, FiftyContactRequestsScrollUnderTheRealWheelAndKeysAtBothSizes) {
    test::RealInput x(world.display);
    ASSERT_TRUE(x.ready()) << x.error();
    const auto ids = request_ids();
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(k_people));
    const auto accept = [](std::int32_t id) { return id_of(id_of("contact-requests"), "accept", id); };
    struct Size {
        const char* name;
        int w, h;
    } sizes[] = {{"wide", 1180, 780}, {"narrow", 560, 460}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        auto brook = world.signed_in(std::string("brook-") + size.name, "brook", "secret-brook",
                                     fmt::format("{}x{}", size.w, size.h));
        ASSERT_TRUE(brook);
        const unsigned long window = brook->xid();
        x.focus(window);
        ASSERT_TRUE(brook->wait("Contact requests", 10s));
        // The pill is clicked with the real pointer once it stands still: a
        // click put in by the window itself can be overtaken by a late motion
        // of the real pointer on a busy machine, and the dashboard is still
        // filling in around the pill just after signing in.
        std::optional<test::RigWidget> pill;
        ASSERT_TRUE(until(*brook, [&](const auto& log) {
            const auto* now = find(log, id_of("requests-pill"));
            const bool still = now && pill && now->x0 == pill->x0 && now->y0 == pill->y0 && now->x1 == pill->x1 &&
                               now->y1 == pill->y1;
            if (now) pill = *now;
            return still;
        }));
        x.click(window, *pill);
        ASSERT_TRUE(until(*brook, [&](const auto& log) { return find(log, id_of(id_of("contact-requests"), "row", ids.front())); }))
            << "the pill's click did not open the dialog";
        const float h = static_cast<float>(size.h);
        ASSERT_TRUE(until(*brook, [&](const auto& log) { return shown(find(log, accept(ids.front())), h); }));
        auto close = brook->control("Close");
        ASSERT_TRUE(close);
        EXPECT_TRUE(shown(close, h)) << "the title row is off screen";
        EXPECT_FALSE(shown(find(brook->log(), accept(ids.back())), h)) << "fifty rows fit the window";
        {
            // The body's scroll bar stands clear of the rows' buttons.
            const auto log = brook->log();
            const auto* bar = find(log, id_of(id_of(id_of("contact-requests"), "body"), "scroll-bar"));
            const auto* top = find(log, accept(ids.front()));
            ASSERT_TRUE(bar && top) << "the long body shows no scroll bar";
            EXPECT_GE(bar->x0, top->x1 + 2) << "the scroll bar lies over the Accept buttons";
        }
        // The snapshot of the dialog as it opens: palettes at this size.
        EXPECT_TRUE(test::palette_shots(*brook, std::string("dialog-requests-top-") + size.name));

        // The wheel over the rows brings the last one in.
        // The pointer is put over the rows again before each step, as a hand
        // resting there would: the window may have heard a late crossing of
        // the pointer (the last client's window going) that left it nowhere.
        const auto first = *find(brook->log(), accept(ids.front()));
        ASSERT_TRUE(until(*brook, [&](const auto& log) {
            x.move(window, first.x0 - 120, first.y1);
            x.wheel(-3);
            return shown(find(log, accept(ids.back())), h);
        })) << "the wheel does not reach the last request";
        EXPECT_TRUE(shown(brook->control("Close"), h)) << "the title scrolled away with the rows";
        // Home and End go to either end.
        x.tap("Home");
        ASSERT_TRUE(until(*brook, [&](const auto& log) { return shown(find(log, accept(ids.front())), h); }));
        EXPECT_FALSE(shown(find(brook->log(), accept(ids.back())), h));
        x.tap("End");
        ASSERT_TRUE(until(*brook, [&](const auto& log) { return shown(find(log, accept(ids.back())), h); }))
            << "End does not reach the last request";
        EXPECT_TRUE(test::palette_shots(*brook, std::string("dialog-requests-end-") + size.name));

        // The last request is accepted with a real click.
        const auto log = brook->log();
        const auto* last = find(log, accept(ids.back()));
        ASSERT_TRUE(last);
        x.click(window, *last);
        const std::string path = fmt::format("/contacts/{}/accept", ids.back());
        ASSERT_TRUE(world.service->wait_request("POST", path, 10s)) << "the click missed the last Accept";
        world.service->with_model([&](local_service::Model& m) {
            for (auto& c : m.contacts)
                if (c.id == ids.back()) c.status = "pending";  // asked again, for the next size
        });
        ASSERT_TRUE(brook->quit());
    }
}

TEST_F(DialogFit, TheInviteDialogKeepsItsButtonsInViewAndStartsEmptyAfterEachDismissal) {
    auto ada = world.signed_in("ada", "ada", "secret-ada");
    ASSERT_TRUE(ada);
    ASSERT_TRUE(ada->open_room(1));
    ASSERT_TRUE(ada->wait("Lab", 10s));
    const auto open_with_hits = [&] {
        return ada->click("Invite") && ada->wait_focus("invite-field", 5s) && ada->type("member") &&
               ada->wait("Member 50", 10s);
    };
    const auto dismissals = std::vector<std::pair<const char*, std::function<bool()>>>{
        {"Cancel", [&] { return ada->settled("Cancel") && ada->click("Cancel"); }},
        {"Escape", [&] { return ada->press("Escape") && ada->press("Escape"); }},
        {"backdrop", [&] { return ada->ok("click-at 6 300"); }},
    };
    for (const auto& [how, dismiss] : dismissals) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(open_with_hits());
        ASSERT_TRUE(dismiss());
        ASSERT_TRUE(ada->wait_gone("Name, @username or email", 5s));
        ASSERT_TRUE(ada->click("Invite"));
        ASSERT_TRUE(ada->wait_focus("invite-field", 5s)) << "the reopened field is not empty";
        EXPECT_EQ(ada->widget_id("invite-field")->value, "");
        EXPECT_FALSE(ada->widget("Member 01")) << "the last search's hits are back";
        ASSERT_TRUE(ada->settled("Cancel"));
        ASSERT_TRUE(ada->click("Cancel"));
        ASSERT_TRUE(ada->wait_gone("Name, @username or email", 5s));
    }

    // Fifty hits at both sizes: the buttons stay in the window.
    ASSERT_TRUE(open_with_hits());
    for (const auto& [w, h] : {std::pair{1180, 780}, std::pair{560, 460}}) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(ada->size(w, h));
        auto cancel = ada->control("Cancel");
        ASSERT_TRUE(cancel);
        EXPECT_TRUE(shown(cancel, static_cast<float>(h))) << "the buttons run off the window";
        EXPECT_TRUE(shown(ada->control("Close"), static_cast<float>(h)));
    }
    EXPECT_TRUE(test::sized_shots(*ada, "dialog-invite-hits"));
}

TEST_F(DialogFit, ThePasswordPromptNamesARoomFoundBySearch) {
    auto brook = world.signed_in("brook", "brook", "secret-brook");
    ASSERT_TRUE(brook);
    ASSERT_TRUE(brook->click_id("dash-room-search"));
    ASSERT_TRUE(brook->type("Att"));
    ASSERT_TRUE(brook->wait("Search results", 10s));
    ASSERT_TRUE(brook->click("Attic"));
    ASSERT_TRUE(brook->wait("Private room", 5s));
    EXPECT_TRUE(brook->wait("Enter password for \xE2\x80\x9C" "Attic\xE2\x80\x9D:", 5s))
        << "the prompt does not name the room clicked";
    EXPECT_FALSE(brook->widget("Enter password for \xE2\x80\x9CRoom 2\xE2\x80\x9D:"));
    EXPECT_TRUE(test::sized_shots(*brook, "dialog-room-password"));
}

}  // namespace
}  // namespace tarnwick
