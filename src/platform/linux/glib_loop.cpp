/*
 * Runs GLib's default main context on one detached thread and hands closures to it as GLib
 * sources. The first call to post or on_loop_thread starts that thread through loop(), which waits
 * until the thread has reported its id; later calls reuse the same Loop.
 */
#include "platform/linux/glib_loop.hpp"

#include "base/thread_name.hpp"

#include <glib.h>

#include <thread>

namespace tarnwick::platform::glib {
namespace {

struct Loop {
    GMainContext* context = nullptr;
    std::thread::id thread;
};

// Never destroyed: the thread runs until the process ends.
Loop& loop() {
    static Loop* l = [] {
        auto* made = new Loop;
        made->context = g_main_context_default();
        std::promise<std::thread::id> started;
        auto id = started.get_future();
        std::thread([made, &started] {
            name_this_thread("tarnwick-glib");
            // GTK and libnotify iterate the default context: this thread owns it.
            g_main_context_acquire(made->context);
            GMainLoop* main_loop = g_main_loop_new(made->context, FALSE);
            started.set_value(std::this_thread::get_id());
            g_main_loop_run(main_loop);
        }).detach();
        made->thread = id.get();
        return made;
    }();
    return *l;
}

gboolean run_once(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_fn(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post(std::function<void()> fn) {
    // GLib carries only a pointer, so the closure moves to the heap; free_fn deletes it when the
    // source is destroyed, whether or not it ran.
    auto* boxed = new std::function<void()>(std::move(fn));
    GSource* source = g_idle_source_new();
    // An idle source starts at a lower priority, where steady events could hold the closure back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_once, boxed, free_fn);
    g_source_attach(source, loop().context);
    g_source_unref(source);
}

bool on_loop_thread() { return std::this_thread::get_id() == loop().thread; }

}  // namespace tarnwick::platform::glib
