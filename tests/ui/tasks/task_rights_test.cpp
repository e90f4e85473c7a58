// Who may rename, delete, edit and tick, as one table: what the task views
// offer each kind of member, worked out from what the service told the
// client (the sign-in's role, the room's owner flag, the list's creator),
// and what the local service then allows that member over real sockets.
#include <gtest/gtest.h>

#include "support/rest_run.hpp"
#include "ui/tasks/list_view.hpp"

namespace tarnwick::tasks {
namespace {

using namespace std::chrono_literals;
using E = net::NetEvent;
using R = net::Rest;

struct Rights {
    bool rename, remove, edit, tick;
    bool operator==(const Rights&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rights& r) {
    return o << "rename " << r.rename << ", delete " << r.remove << ", edit " << r.edit << ", tick " << r.tick;
}

// Whether the service took the change: the changed list, or its removal,
// rather than a refusal.
template <class Ok>
bool taken(test::NetHarness& h, R op) {
    h.net().rest(std::move(op));
    auto answer = h.next_matching([](const E& e) { return e.template is<Ok>() || e.template is<E::TaskFailed>(); }, 5s);
    EXPECT_TRUE(answer) << "no answer";
    return answer && answer->template is<Ok>();
}

TEST(TaskRights, TheViewsOfferWhatTheServiceAllowsEachKindOfMember) {
    // Brook (db-2) is signed in, a member of Ada's room 1; the list is Ada's
    // unless Brook made it.
    struct Case {
        const char* who;
        bool brook_made_it, brook_owns_the_room;
        const char* role;
        Rights rights;
    };
    const Case cases[] = {
        {"the list's creator", true, false, "user", {true, true, true, true}},
        {"the room's owner", false, true, "user", {true, true, true, true}},
        {"an administrator", false, false, "admin", {true, true, true, true}},
        {"a superadministrator", false, false, "superadmin", {true, true, true, true}},
        {"another member", false, false, "user", {false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        test::NetHarness h;
        h.svc().with_model([&](local_service::Model& m) {
            m.room(1)->members.insert(2);
            if (c.brook_owns_the_room) m.room(1)->owner_id = 2;
            m.account(2)->role = c.role;
            m.task_lists.push_back(local_service::TaskList{900, 1, "Trip", c.brook_made_it ? 2 : 1, "2026-12-01T09:00:00Z", {}});
            m.task_lists.back().items.push_back(
                local_service::TaskItem{901, "Pack", "open", std::nullopt, std::nullopt, "2026-12-01T09:00:00Z", 1});
        });
        h.sign_in("brook", "secret-brook");
        std::optional<protocol::UserInfo> me;
        for (const auto& e : h.seen())
            if (auto* in = e.get<E::LoggedIn>()) me = in->user;
        ASSERT_TRUE(me);
        auto rooms = test::last_of<E::Rooms>(h, R{R::Rooms{}});
        ASSERT_TRUE(rooms && !rooms->rooms.empty());
        auto lists = test::last_of<E::TaskLists>(h, R{R::TaskLists{1}});
        ASSERT_TRUE(lists && lists->lists.size() == 1);

        Ctx ctx;
        ctx.me = "db-" + std::to_string(me->id);
        ctx.admin = me->role == "admin" || me->role == "superadmin";
        for (const auto& r : rooms->rooms)
            if (r.id == 1) ctx.room_owner = r.is_owner;
        // Every member sees a task's check box and its Edit; the list's
        // rename and delete only those who manage it.
        const bool manages = may_manage(lists->lists[0], ctx);
        const Rights offered{manages, manages, true, true};

        Rights allowed{};
        allowed.edit = taken<E::TaskListSaved>(h, R{R::UpdateTask{901, {{"text", "Pack the tent"}}}});
        allowed.tick = taken<E::TaskListSaved>(h, R{R::UpdateTask{901, {{"status", "done"}}}});
        allowed.rename = taken<E::TaskListSaved>(h, R{R::RenameTaskList{900, "Island trip"}});
        allowed.remove = taken<E::TaskListRemoved>(h, R{R::DeleteTaskList{1, 900}});

        EXPECT_EQ(offered, c.rights) << "what the views offer";
        EXPECT_EQ(allowed, c.rights) << "what the service allows";
    }
}

}  // namespace
}  // namespace tarnwick::tasks
