#include "shell/shell.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "icons/gl_texture.hpp"
#include "platform/drags.hpp"
#include "platform/key_times.hpp"
#include "theme/fonts.hpp"
#include "base/repaint.hpp"
#include "base/thread_name.hpp"
#include "theme/scale.hpp"

static_assert(sizeof(ImWchar) == 4, "Dear ImGui must be built with 32-bit characters");

namespace tarnwick::shell {
namespace {

// KHR_debug pieces, looked up at run time: the GL headers here stop at 1.x.
using DebugProc = void (*)(unsigned, unsigned, unsigned, unsigned, int, const char*, const void*);
using DebugMessageCallback = void (*)(DebugProc, const void*);
constexpr unsigned k_gl_debug_output = 0x92E0;
constexpr unsigned k_gl_debug_severity_high = 0x9146;
constexpr unsigned k_gl_debug_severity_notification = 0x826B;

void on_gl_debug(unsigned, unsigned, unsigned, unsigned severity, int, const char* message, const void*) {
    if (severity == k_gl_debug_severity_notification) return;
    auto logger = log::get("app");
    if (severity == k_gl_debug_severity_high)
        logger->error("graphics error, carrying on: {}", message);
    else
        logger->debug("graphics: {}", message);
}

void install_gl_debug() {
    if (!glfwExtensionSupported("GL_KHR_debug")) {
        log::get("app")->debug("GL_KHR_debug not offered; graphics errors go unreported");
        return;
    }
    auto fn = reinterpret_cast<DebugMessageCallback>(glfwGetProcAddress("glDebugMessageCallback"));
    if (!fn) return;
    glEnable(k_gl_debug_output);
    fn(&on_gl_debug, nullptr);
}

void on_glfw_error(int code, const char* text) { log::get("app")->warn("window system error {}: {}", code, text); }

Shell* shell_of(GLFWwindow* w) { return static_cast<Shell*>(glfwGetWindowUserPointer(w)); }

void on_drop(GLFWwindow* w, int count, const char** paths) {
    auto* s = shell_of(w);
    for (int i = 0; i < count; ++i) s->input_.dropped.emplace_back(paths[i]);
    ++s->input_.events;
}

void on_mouse_button(GLFWwindow* w, int button, int action, int mods) {
    ImGui_ImplGlfw_MouseButtonCallback(w, button, action, mods);
    auto* s = shell_of(w);
    if (button == GLFW_MOUSE_BUTTON_4 && action == GLFW_PRESS) s->input_.back = true;
    ++s->input_.events;
}

void on_key(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
    auto* s = shell_of(w);
    // XF86Back has no GLFW key code; its X11 scan code is 166.
    if (key == GLFW_KEY_UNKNOWN && scancode == 166 && action == GLFW_PRESS) s->input_.back = true;
    ++s->input_.events;
}

// Each frame the software renderer takes new storage for every vertex buffer
// it is given and frees the old. Under glibc's sliding thresholds those
// megabytes are mapped, or the heap's top is handed back, and faulted in
// again every frame, which can double the main thread's share of a frame.
// Fixed thresholds keep them in the heap; the idle window still gives its
// free pages back (return_free_memory).
void keep_frame_memory() {
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

// Runs `work` on a thread of its own while the window is made, or here when
// no thread can be had.
std::optional<std::thread> while_the_window_is_made(const char* name, void (*work)()) {
    try {
        return std::thread([name, work] {
            name_this_thread(name);
            work();
        });
    } catch (const std::system_error&) {
        work();
        return std::nullopt;
    }
}

}  // namespace

WindowOptions default_options() { return WindowOptions{}; }

std::unique_ptr<Shell> Shell::open(const WindowOptions& options, std::string& error) {
    keep_frame_memory();
    glfwSetErrorCallback(&on_glfw_error);
    if (!glfwInit()) {
        error = "could not open the display";
        return nullptr;
    }
    log::get("")->debug("start-up: display opened");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    // Nothing is drawn with depth or stencil tests: without their buffer the
    // software renderer neither keeps nor clears a second window-sized one.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // Making the window and its GL context is most of a start-up and needs
    // no fonts: the first screen's faces are rasterised meanwhile, at the
    // primary monitor's scale (where the window opens).
    float scale_x = 1.f, scale_y = 1.f;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(monitor, &scale_x, &scale_y);
    theme::set_pixels_per_point(scale_x);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    auto baker = while_the_window_is_made("tarnwick-fonts", [] { theme::install_fonts(); });
    GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (baker) baker->join();
    if (!w) {
        ImGui::DestroyContext();
        error = "could not create an OpenGL 3.3 window";
        return nullptr;
    }
    // The start-up benchmark reads this line and the first frame's.
    if (options.visible) log::get("")->info("window shown");
    std::unique_ptr<Shell> shell(new Shell());
    shell->window_ = w;
    shell->last_title_ = options.title;
    glfwSetWindowUserPointer(w, shell.get());
    glfwSetWindowSizeLimits(w, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);

    auto renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    auto vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    auto version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    log::get("")->info("GPU: {} ({}, {})", renderer ? renderer : "?", vendor ? vendor : "?",
                       version ? version : "?");
    install_gl_debug();
    shell->presenter_.emplace(w);

    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program keeps no layout file
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui_ImplGlfw_InitForOpenGL(w, false);
    glfwSetWindowFocusCallback(w, ImGui_ImplGlfw_WindowFocusCallback);
    glfwSetCursorEnterCallback(w, [](GLFWwindow* win, int entered) {
        ImGui_ImplGlfw_CursorEnterCallback(win, entered);
        // Coming back in, the place is read from the server: GLFW reports
        // no move to the point it last reported, which is where the pointer
        // left, while Dear ImGui holds the place it read off the window's
        // edge meanwhile.
        if (entered) {
            double x = 0, y = 0;
            glfwGetCursorPos(win, &x, &y);
            ImGui_ImplGlfw_CursorPosCallback(win, x, y);
        }
        ++shell_of(win)->input_.events;
    });
    glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
        ImGui_ImplGlfw_CursorPosCallback(win, x, y);
        ++shell_of(win)->input_.events;
    });
    glfwSetMouseButtonCallback(w, &on_mouse_button);
    glfwSetScrollCallback(w, [](GLFWwindow* win, double x, double y) {
        ImGui_ImplGlfw_ScrollCallback(win, x, y);
        ++shell_of(win)->input_.events;
    });
    glfwSetKeyCallback(w, &on_key);
    glfwSetCharCallback(w, [](GLFWwindow* win, unsigned int c) {
        ImGui_ImplGlfw_CharCallback(win, c);
        ++shell_of(win)->input_.events;
    });
    glfwSetMonitorCallback(ImGui_ImplGlfw_MonitorCallback);
    glfwSetDropCallback(w, &on_drop);
    // Shown again or uncovered, the window's content must be drawn anew;
    // it also brings the first frame of a window that was mapped late.
    glfwSetWindowRefreshCallback(w, [](GLFWwindow* win) {
        shell_of(win)->input_.exposed = true;
        ++shell_of(win)->input_.events;
    });
    ImGui_ImplOpenGL3_Init("#version 330 core");
    platform::watch_drags(x11_display());
    platform::keep_key_presses_apart(x11_display());

    repaint::set_waker([] { glfwPostEmptyEvent(); });
    return shell;
}

Shell::~Shell() {
    repaint::set_waker({});
    if (!window_) return;
    icons::gl_context_ended();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

void Shell::frame(Application& app, bool present) {
    if (begin_turn(app)) draw(app, present);
}

bool Shell::begin_turn(Application& app) {
    frame_time_ = std::chrono::steady_clock::now();
    // One time for the whole frame. The logic runs before Dear ImGui's new
    // frame and would read the last frame's time, stale by as long as the
    // window idled: a notice made then would be over before it was drawn.
    // A turn that draws nothing leaves Dear ImGui's clock where it was, so
    // the next drawn frame's step covers the whole gap.
    turn_clock_ = glfwGetTime();
    turn_step_ = last_clock_ >= 0 && turn_clock_ > last_clock_ ? static_cast<float>(turn_clock_ - last_clock_)
                                                                : 1.f / 60;
    frame_seconds_ = ImGui::GetTime() + turn_step_;  // what NewFrame will make of it
    close_requested_ = glfwWindowShouldClose(window_) != 0;
    back_pressed_ = input_.back;
    input_.back = false;

    ++turns_;
    app.logic(*this);
    return !glfwWindowShouldClose(window_);
}

void Shell::render(const Damage& damage, int fb_w, int fb_h) {
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    ImDrawData* data = ImGui::GetDrawData();
    if (damage.whole) {
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
        return;
    }
    std::vector<ImVec4> clips;
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) clips.push_back(cmd.ClipRect);
    const ImVec2 o = data->DisplayPos, k = data->FramebufferScale;
    for (const PixelRect& r : damage.rects) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x0, fb_h - r.y1, r.width(), r.height());
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // Every command clipped to the rectangle as well: the pixels the
        // renderer's scissor covers in a whole frame (it truncates the
        // clip's corner and its size), cut to the rectangle, then given
        // back as a clip that the renderer truncates to exactly those.
        std::size_t i = 0;
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
                const ImVec4 c = clips[i++];
                const float cx0 = (c.x - o.x) * k.x, cy0 = (c.y - o.y) * k.y;
                const float cx1 = (c.z - o.x) * k.x, cy1 = (c.w - o.y) * k.y;
                if (cx1 <= cx0 || cy1 <= cy0) continue;  // drawn in no frame
                const int sx = static_cast<int>(cx0), sw = static_cast<int>(cx1 - cx0);
                const int sy = static_cast<int>(static_cast<float>(fb_h) - cy1), sh = static_cast<int>(cy1 - cy0);
                // Top row first, as the rectangle is.
                const int x0 = std::max(sx, r.x0), x1 = std::min(sx + sw, r.x1);
                const int y0 = std::max(fb_h - sy - sh, r.y0), y1 = std::min(fb_h - sy, r.y1);
                if (x1 <= x0 || y1 <= y0) {
                    cmd.ClipRect = {0, 0, 0, 0};
                    continue;
                }
                cmd.ClipRect = {(static_cast<float>(x0) + 0.25f) / k.x + o.x, (static_cast<float>(y0) - 0.75f) / k.y + o.y,
                                (static_cast<float>(x1) + 0.75f) / k.x + o.x, (static_cast<float>(y1) - 0.25f) / k.y + o.y};
            }
        ImGui_ImplOpenGL3_RenderDrawData(data);
    }
    std::size_t i = 0;
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) cmd.ClipRect = clips[i++];
}

void Shell::draw(Application& app, bool present, bool in_part) {
    last_clock_ = turn_clock_;
    ++frames_run_;
    const bool first = frames_drawn_ == 0;
    auto step = [first](const char* what) {
        if (first) log::get("")->debug("start-up: first frame: {}", what);
    };
    step("step run");
    // Fonts asked for last frame are baked here, never inside a frame. The
    // atlas baked anew holds other pixels under the same texture: whatever
    // the lists say, the frame is drawn whole.
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const void* atlas_pixels = atlas->TexPixelsAlpha8;
    const ImVec2 atlas_size(static_cast<float>(atlas->TexWidth), static_cast<float>(atlas->TexHeight));
    theme::fonts_between_frames();
    if (atlas->TexPixelsAlpha8 != atlas_pixels || atlas->TexWidth != atlas_size.x || atlas->TexHeight != atlas_size.y)
        damage_.forget();
    step("fonts ready");
    ImGui_ImplOpenGL3_NewFrame();
    step("renderer ready");
    ImGui_ImplGlfw_NewFrame();
    ImGui::GetIO().DeltaTime = turn_step_;
    // The screens work in points: the window's pixels are converted once here.
    theme::set_pixels_per_point(content_scale());
    theme::convert_input_to_points(ImGui::GetIO());
    ImGui::NewFrame();
    app.ui(*this);
    step("screens drawn");
    ImGui::Render();
    // Input Dear ImGui still holds is taken by the very next frame, so this
    // one is shown only when a 60th of a second has passed since the last.
    const bool superseded = present && input_queued() && frame_time_ - last_shown_ < k_frame_gap;
    // Drawn in part only where a part can be shown, so that the back buffer
    // still holds the last frame; a resize or an exposure draws it whole.
    const bool part = in_part && present && presenter_ && presenter_->copies();
    Damage damage;
    int w = 0, h = 0;
    bool resized = false;
    if (!superseded) {
        glfwGetFramebufferSize(window_, &w, &h);
        resized = w != fb_w_ || h != fb_h_;
        if (!part || resized || std::exchange(resized_before_, false) || std::exchange(input_.exposed, false))
            damage_.forget();
        fb_w_ = w;
        fb_h_ = h;
        if (part) damage = damage_.compare(*ImGui::GetDrawData(), w, h);
        render(damage, w, h);
        if (part && checking_) compare_with_whole(damage, w, h);
        step("rendered");
    }
    icons::gl_delete_retired();
    if (superseded) return;
    if (before_present) before_present();
    if (present) {
        // While the window changes size the server's drawable may not have
        // the new size yet, and a copy of more than it holds is refused: the
        // frame is swapped whole, and the next one is drawn whole again so
        // that the back buffer holds a frame before parts are shown.
        if (!part || resized) {
            glfwSwapBuffers(window_);
            resized_before_ = part;
        } else if (damage.whole) presenter_->show({0, 0, w, h}, h);
        else
            for (const PixelRect& r : damage.rects) presenter_->show(r, h);
        if (frames_drawn_ == 0) log::get("")->info("first frame drawn");
        ++frames_drawn_;
        last_shown_ = frame_time_;
    }
}

void Shell::compare_with_whole(const Damage& damage, int fb_w, int fb_h) {
    if (damage.whole) {
        ++check_.whole;
        return;
    }
    ++check_.partial;
    int w = 0, h = 0;
    const std::vector<unsigned char> in_part = read_pixels(w, h);
    render(Damage{}, fb_w, fb_h);
    const std::vector<unsigned char> whole = read_pixels(w, h);
    long differing = 0;
    for (std::size_t i = 0; i + 3 < whole.size(); i += 4)
        differing += std::memcmp(&whole[i], &in_part[i], 4) != 0;
    if (differing > 0) ++check_.differing;
    check_.worst = std::max(check_.worst, differing);
}

void Shell::return_free_memory() {
    // What a busy spell freed (start-up, a call, a screen left) stays with
    // the allocator, which gives back only the top of its heap: once the
    // window has nothing left to do, the free pages go back to the system.
    // At most every few seconds: it walks every arena.
    const auto now = std::chrono::steady_clock::now();
    if (frames_drawn_ == frames_at_trim_ || now - last_trim_ < std::chrono::seconds(2)) return;
    frames_at_trim_ = frames_drawn_;
    last_trim_ = now;
    malloc_trim(0);
}

bool Shell::input_queued() const { return !ImGui::GetCurrentContext()->InputEventsQueue.empty(); }

int Shell::run(Application& app, int max_turns) {
    int turns = 0;
    bool draw_wanted = true;  // the first frame
    for (;;) {
        // A hidden window's turns serve the channels and draw nothing; a
        // turn that only woke draws when its frame step asks for it. What
        // was asked before the step is served by it (it reads every channel
        // after this point), so it is taken first.
        if (repaint::take_due(std::chrono::steady_clock::now())) draw_wanted = true;
        if (begin_turn(app) && visible() && (draw_wanted || repaint::take_due_after_step(frame_time_)))
            draw(app, true, true);
        ++turns;
        // Only after the frame step had its say: it may keep the window (to the tray).
        if (glfwWindowShouldClose(window_)) break;
        if (max_turns > 0 && turns >= max_turns) break;
        draw_wanted = wait_for_turn();
    }
    return 0;
}

bool Shell::wait_for_turn() {
    // Input Dear ImGui still holds goes on at once, frame after frame, so
    // what is typed at full speed lands whole and in order. A hidden window
    // runs no frames to take it: it waits there until the window shows.
    if (visible() && input_queued()) {
        const int before = input_.events;
        glfwPollEvents();
        if (input_.events != before) settle_ = k_settle_frames;
        return true;
    }
    bool draw_wanted = false, woken = false;
    if (settle_ > 0) {
        --settle_;
        draw_wanted = true;
    }
    while (!draw_wanted && !woken) {
        const int before = input_.events;
        if (auto deadline = repaint::next_deadline()) {
            const double wait = std::chrono::duration<double>(*deadline - std::chrono::steady_clock::now()).count();
            if (wait > 0) glfwWaitEventsTimeout(wait);
            else glfwPollEvents();
        } else {
            return_free_memory();
            glfwWaitEvents();
        }
        if (input_.events != before || platform::take_drag_change()) {
            settle_ = k_settle_frames;
            draw_wanted = true;
        }
        if (repaint::take_due(std::chrono::steady_clock::now())) draw_wanted = true;
        if (repaint::take_wake()) woken = true;
        if (glfwWindowShouldClose(window_)) draw_wanted = true;
    }
    if (!draw_wanted) return false;
    // At most 60 frames a second, also where the driver has no vertical
    // sync: the rest of the gap is waited out, taking events meanwhile.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto next = last_shown_ + k_frame_gap;
        if (now >= next || glfwWindowShouldClose(window_)) break;
        const int before = input_.events;
        glfwWaitEventsTimeout(std::chrono::duration<double>(next - now).count());
        if (input_.events != before) settle_ = k_settle_frames;
    }
    // The coming frame serves every request made until now.
    repaint::take_due(std::chrono::steady_clock::now());
    repaint::take_wake();
    return true;
}

void Shell::set_title(const std::string& title) {
    if (title == last_title_) return;
    last_title_ = title;
    glfwSetWindowTitle(window_, title.c_str());
}
void Shell::set_visible(bool v) {
    if (v && !visible()) log::get("")->info("window shown");
    if (v && !visible()) input_.exposed = true;  // what it showed is gone
    if (v) glfwShowWindow(window_);
    else glfwHideWindow(window_);
}
void Shell::focus() {
    if (!visible()) input_.exposed = true;
    glfwRestoreWindow(window_);
    glfwShowWindow(window_);
    glfwFocusWindow(window_);
}
void Shell::restore() { glfwRestoreWindow(window_); }
void Shell::request_attention() { glfwRequestWindowAttention(window_); }
bool Shell::focused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0; }
bool Shell::visible() const { return glfwGetWindowAttrib(window_, GLFW_VISIBLE) != 0; }
bool Shell::minimized() const { return glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0; }
void Shell::cancel_close() {
    glfwSetWindowShouldClose(window_, GLFW_FALSE);
    close_requested_ = false;
}
void Shell::close() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
    // From another thread the loop may be asleep: it must see the close now.
    glfwPostEmptyEvent();
}
bool Shell::files_dragged_over() const { return platform::files_dragged_over(); }
std::vector<std::string> Shell::take_dropped_files() { return std::exchange(input_.dropped, {}); }
float Shell::content_scale() const {
    float x = 1.f, y = 1.f;
    glfwGetWindowContentScale(window_, &x, &y);
    return x > 0 ? x : 1.f;
}

std::vector<unsigned char> Shell::read_pixels(int& width, int& height) const {
    glfwGetFramebufferSize(window_, &width, &height);
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 4);
    std::vector<unsigned char> flipped(rows.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + stride * y, rows.data() + stride * (height - 1 - y), stride);
    return flipped;
}

}  // namespace tarnwick::shell

// Last in the file: the X11 headers' macros must not reach the code above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace tarnwick::shell {

void* Shell::x11_display() { return glfwGetX11Display(); }
unsigned long Shell::x11_window() const { return window_ ? glfwGetX11Window(window_) : 0; }

}  // namespace tarnwick::shell
