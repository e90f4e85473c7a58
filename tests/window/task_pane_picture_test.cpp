// The task pane standing as its last picture: that picture is the same
// pixels as a fresh drawing, in the four palettes, beside the room and as the
// phone's page; a change (another member ticks a task, the pointer comes
// over a row, the wheel scrolls the lists, the window is resized, another
// palette) shows in the very next frame; and a click on a check box, opening
// a task and typing a task into "Add a task…" work on a pane that stood as
// a picture. Input goes in through Dear ImGui's queue, last of each frame, so
// the display's shared pointer cannot change what a frame sees.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>

#include "app/app.hpp"
#include "shell/shell.hpp"
#include "shell/window_context.hpp"
#include "support/task_lists.hpp"
#include "support/app_harness.hpp"
#include "support/router_frame.hpp"
#include "support/screenshot.hpp"
#include "theme/palette.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "kit/widget_log.hpp"
#include "ui/tasks/pane_picture.hpp"
#include "ui/tasks/widgets.hpp"

namespace tarnwick {
namespace {

namespace kit = ui::kit;

// The screens of the whole program in the real window; each frame's pointer,
// buttons, wheel and typing are queued last, as that frame begins.
struct Scene final : shell::Application {
    app::App& state;
    shell::WindowContext ctx;
    ImVec2 mouse{40, 600};  // over the room list, away from the pane
    std::vector<std::function<void(ImGuiIO&)>> input;  // for the next frame only
    Scene(app::App& s, shell::Shell& shell) : state(s), ctx(shell) {}
    void logic(shell::Shell&) override {}
    void ui(shell::Shell&) override { ui::draw(state, ctx); }
};

void queue_input(ImGuiContext* ctx, ImGuiContextHook* hook) {
    auto* scene = static_cast<Scene*>(hook->UserData);
    ImGuiIO& io = ctx->IO;
    io.AddMousePosEvent(scene->mouse.x, scene->mouse.y);
    for (auto& f : scene->input) f(io);
    scene->input.clear();
}

struct Pixels {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
};

struct TaskPanePicture : ::testing::Test {
    void SetUp() override {
        std::string error;
        shell = shell::Shell::open(shell::default_options(), error);
        ASSERT_TRUE(shell) << error;
        theme::ACTIVE = 0;
        theme::apply();
        test::sign_in_ada(h.app);
        h.app.rooms.clear();
        protocol::RoomInfo general;
        general.id = 1;
        general.name = "General";
        h.app.rooms.push_back(general);
        h.app.view = app::View::room_of(1);
        for (int i = 0; i < 12; ++i) {
            app::Msg m;
            m.id = fmt::format("m-{}", i);
            m.mine = i % 3 == 0;
            m.sender_id = m.mine ? "db-1" : "db-2";
            m.sender_name = m.mine ? "Ada Lovelace" : "Brook Mendel";
            m.text = fmt::format("Line {} about the spring release", i);
            m.day = "2024-03-05";
            m.time = "10:00";
            h.app.room_msgs.push_back(std::move(m));
        }
        h.app.tasks.reset_for(1);
        h.app.tasks.loaded(1, test::spring_release_lists(12, 8));
        h.app.tasks_open = true;
        scene = std::make_unique<Scene>(h.app, *shell);
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_NewFramePre;
        hook.Callback = &queue_input;
        hook.UserData = scene.get();
        ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
        tasks::set_pane_pictures(true);
    }
    void TearDown() override {
        tasks::set_pane_pictures(true);
        theme::ACTIVE = 0;
    }

    long reused() const { return tasks::pane_picture_counts().reused; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) shell->frame(*scene, true);
    }
    // One frame drawn and read back (it is not presented: the back buffer holds it).
    Pixels shot() {
        shell->frame(*scene, false);
        Pixels p;
        p.rgba = shell->read_pixels(p.w, p.h);
        return p;
    }
    // The same state drawn afresh: the pane laid out and drawn.
    Pixels fresh() {
        tasks::set_pane_pictures(false);
        Pixels p = shot();
        tasks::set_pane_pictures(true);
        return p;
    }
    // Frames until the pane stands as its picture (a picture is taken by one
    // drawing and put back from the next on).
    bool settle() {
        for (int i = 0; i < 6; ++i) {
            const long before = reused();
            frames(1);
            if (reused() > before) return true;
        }
        std::string seen;
        for (const auto& e : kit::widget_log()) seen += e.label + " | ";
        ADD_FAILURE() << "widgets: " << seen;
        return false;
    }
    std::optional<kit::WidgetEntry> widget(std::string_view label) const {
        for (const auto& e : kit::widget_log())
            if (e.label == label) return e;
        return std::nullopt;
    }
    // What the pane covered in the last frame, and a margin around it.
    ImRect pane() const {
        ImRect r = tasks::pane_picture_region();
        r.Expand(6.f);
        return r;
    }
    // Pixels of `r` (points; one pixel per point here) that differ.
    static long differing(const Pixels& a, const Pixels& b, const ImRect& r) {
        if (a.w != b.w || a.h != b.h) return -1;
        long n = 0;
        for (int y = std::max(0, int(r.Min.y)); y < std::min(a.h, int(r.Max.y)); ++y)
            for (int x = std::max(0, int(r.Min.x)); x < std::min(a.w, int(r.Max.x)); ++x) {
                const size_t i = (size_t(y) * a.w + x) * 4;
                if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
            }
        return n;
    }
    void save(const Pixels& p, const std::string& name) {
        std::string error;
        EXPECT_TRUE(test::write_png(test::screenshot_dir() + "/" + name + ".png", p.rgba, p.w, p.h, error)) << error;
    }
    void use_palette(std::uint8_t palette) {
        theme::ACTIVE = palette;
        theme::apply_visuals();
    }
    // Waits for the window system to give the window its new size.
    void resize(int w, int hgt) {
        glfwSetWindowSize(shell->window(), w, hgt);
        for (int i = 0; i < 200; ++i) {
            int fw = 0, fh = 0;
            glfwGetFramebufferSize(shell->window(), &fw, &fh);
            if (fw == w && fh == hgt) {
                // Shown once: the renderer takes the new size at a swap.
                frames(1);
                return;
            }
            glfwWaitEventsTimeout(0.05);
        }
        ADD_FAILURE() << "the window did not take the size " << w << "x" << hgt;
    }

    test::AppHarness h{test::SignedIn::ada};
    std::unique_ptr<shell::Shell> shell;
    std::unique_ptr<Scene> scene;
};

TEST_F(TaskPanePicture, ThePictureIsTheFreshDrawingInEveryPaletteBesideTheRoomAndAsThePhonePage) {
    const char* names[] = {"midnight", "light", "graphite", "paper"};
    struct Size {
        const char* name;
        int w, h;
        ImVec2 away;  // a point away from the pane
    };
    for (const Size& size : {Size{"wide", 1180, 780, {40, 600}}, Size{"narrow", 390, 780, {-50, -50}}}) {
        resize(size.w, size.h);
        scene->mouse = size.away;
        for (std::uint8_t palette = 0; palette < 4; ++palette) {
            const std::string what = fmt::format("{} {}", names[palette], size.name);
            SCOPED_TRACE(what);
            use_palette(palette);
            ASSERT_TRUE(settle()) << "the pane never stood as its picture";
            const long before = reused();
            const Pixels kept = shot();
            ASSERT_EQ(reused(), before + 1) << "the frame compared drew the pane";
            const ImRect r = pane();
            ASSERT_GT(r.GetArea(), 0.f) << "the pane's heading is not in the widget log";
            EXPECT_TRUE(widget("List 1 for the spring release")) << "the picture's widgets were not logged";
            const Pixels drawn = fresh();
            const long diff = differing(kept, drawn, r);
            EXPECT_EQ(diff, 0) << "pixels of the picture differ from a fresh drawing";
            // Not a blank: the rows' text is there.
            Pixels ground = kept;
            const size_t i0 = (size_t(r.Min.y + 2) * kept.w + size_t(r.Min.x + 2)) * 4;
            for (size_t i = 0; i + 3 < ground.rgba.size(); i += 4)
                for (int c = 0; c < 3; ++c) ground.rgba[i + c] = kept.rgba[i0 + c];
            EXPECT_GT(differing(kept, ground, r), 5000) << "the pane is nearly blank";
            if (diff != 0 || palette == 0) {
                save(kept, "task-pane-picture-" + std::string(names[palette]) + "-" + size.name);
                save(drawn, "task-pane-drawn-" + std::string(names[palette]) + "-" + size.name);
            }
        }
    }
}

TEST_F(TaskPanePicture, AChangeShowsInTheVeryNextFrame) {
    struct Case {
        const char* what;
        std::function<void(TaskPanePicture&)> change;
        bool settles_after;  // the pane stands as a picture again once the change is drawn
        std::function<void(TaskPanePicture&)> before = nullptr;  // done first, before the frame compared against
    };
    const Case cases[] = {
        {"another member ticks a task",
         [](TaskPanePicture& t) {
             protocol::TaskList list = t.h.app.tasks.lists[0];
             list.items[0].status = list.items[0].status == "done" ? "open" : "done";
             t.h.app.tasks.store(1, list);
         },
         true},
        {"the pointer comes over a task's bin",
         [](TaskPanePicture& t) {
             std::optional<kit::WidgetEntry> bin;
             for (const auto& e : kit::widget_log())
                 if (e.label == "Delete" && !bin) bin = e;
             ASSERT_TRUE(bin);
             t.scene->mouse = bin->rect.GetCenter();
         },
         false},
        {"the wheel scrolls the lists",
         // The lists take a wheel turn in the frame after it comes, as
         // they do without pictures.
         [](TaskPanePicture& t) {
             t.scene->input.push_back([](ImGuiIO& io) { io.AddMouseWheelEvent(0, -2); });
             t.frames(1);
         },
         false,
         // The pointer comes over the pane first, as a hand does.
         [](TaskPanePicture& t) {
             auto row = t.widget("Task 2 of list 1: check the numbers and tell the others");
             ASSERT_TRUE(row);
             t.scene->mouse = row->rect.GetCenter();
             t.frames(2);
         }},
        {"the window is resized", [](TaskPanePicture& t) { t.resize(1240, 800); }, true},
        {"another palette", [](TaskPanePicture& t) { t.use_palette(2); }, true},
        {"another section opens below", [](TaskPanePicture& t) { t.h.app.details_open = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(widget("Tasks"));
        if (c.before) c.before(*this);
        const Pixels before = shot();
        c.change(*this);
        const Pixels next = shot();
        ImRect r = pane();
        const long changed = before.w == next.w && before.h == next.h ? differing(before, next, r) : 1;
        EXPECT_GT(changed, 0) << "the change did not show";
        const Pixels drawn = fresh();
        const long d1 = differing(next, drawn, r);
        EXPECT_EQ(d1, 0) << "the frame after the change differs from a fresh drawing";
        if (d1 != 0) {
            save(next, std::string("pp-next-") + c.what);
            save(drawn, std::string("pp-drawn-") + c.what);
        }
        if (c.settles_after) {
            EXPECT_TRUE(settle()) << "the pane did not stand as a picture again";
            const Pixels kept = shot();
            const Pixels again = fresh();
            const long d2 = differing(kept, again, pane());
            EXPECT_EQ(d2, 0) << "the picture after the change is not the fresh drawing";
            if (d2 != 0) {
                save(kept, std::string("pp-kept-") + c.what);
                save(again, std::string("pp-fresh-") + c.what);
            }
        }
        // Back to the start for the next case.
        scene->mouse = {40, 600};
        h.app.details_open = false;
        use_palette(0);
        resize(1180, 780);
        frames(2);
    }
}

TEST_F(TaskPanePicture, AClickOpeningATaskAndTypingWorkOnAPaneThatStoodAsAPicture) {
    auto click = [&](const kit::WidgetEntry& target) {
        scene->mouse = target.rect.GetCenter();
        frames(1);
        scene->input.push_back([](ImGuiIO& io) { io.AddMouseButtonEvent(0, true); });
        frames(1);
        scene->input.push_back([](ImGuiIO& io) { io.AddMouseButtonEvent(0, false); });
        frames(2);
    };
    // The check box of the list's first task.
    ASSERT_TRUE(settle());
    const std::int32_t first = h.app.tasks.lists[0].items[0].id;
    std::optional<kit::WidgetEntry> box;
    for (const auto& e : kit::widget_log())
        if (e.id == tasks::pair_id("task-check", first)) box = e;
    ASSERT_TRUE(box) << "the picture's widgets were not logged";
    click(*box);
    const auto toggles = h.rest_ops<net::Rest::UpdateTask>();
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].item_id, first);

    // A task opens.
    scene->mouse = {40, 600};
    ASSERT_TRUE(settle());
    auto body = [&]() -> std::optional<kit::WidgetEntry> {
        const kit::Id id = kit::id_of(tasks::pair_id("task-row", first + 1), "task-body", first + 1);
        for (const auto& e : kit::widget_log())
            if (e.id == id) return e;
        return std::nullopt;
    };
    auto task = body();
    ASSERT_TRUE(task);
    click(*task);
    EXPECT_TRUE(h.app.tasks.expanded.count(first + 1)) << "the task did not open";
    // Closed again: a pane with an open task is always drawn.
    task = body();
    ASSERT_TRUE(task);
    click(*task);
    ASSERT_FALSE(h.app.tasks.expanded.count(first + 1));

    // "Add a task…", typed into and sent with Enter.
    scene->mouse = {40, 600};
    ASSERT_TRUE(settle());
    auto field = widget("Add a task…");
    ASSERT_TRUE(field);
    click(*field);
    scene->mouse = {40, 600};
    scene->input.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Book the room"); });
    frames(2);
    scene->input.push_back([](ImGuiIO& io) { io.AddKeyEvent(ImGuiKey_Enter, true); });
    frames(1);
    scene->input.push_back([](ImGuiIO& io) { io.AddKeyEvent(ImGuiKey_Enter, false); });
    frames(2);
    const auto adds = h.rest_ops<net::Rest::AddTask>();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].text, "Book the room");
}

}  // namespace
}  // namespace tarnwick
