// What happens when a message arrives: a private message is stored and its
// partner updated, the user is notified or the conversation marked read; a
// room message may notify; the list follows its end or counts what arrived
// below. Runs on the main thread; notifications post on their own threads.
#include <fmt/format.h>

#include <algorithm>

#include "app/app.hpp"
#include "notify/notify.hpp"
#include "protocol/file_name.hpp"

namespace tarnwick::app {

namespace {

// An incoming private message updates the partner's preview, time and unread count, joins that
// partner's stored lines, and then either moves the open view along or raises a notification. Room
// messages are not stored here; they only decide whether to notify. Both paths drop muted senders
// first, and both ask whether the user is looking at the window. The scroll state decides whether
// the view jumps to its end or a count grows.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

}  // namespace

// Text with any visible character is returned untrimmed; otherwise the file names are joined, so
// two files give "a.png, b.pdf". Blank text without files gives an empty string, which incoming_pm
// takes as a reason to keep the old preview.
std::string App::preview_of(const std::string& text, const std::vector<protocol::FileRef>& files) {
    if (!blank(text)) return text;
    std::string out;
    for (const auto& f : files) {
        if (!out.empty()) out += ", ";
        out += protocol::shown_file_name(f.filename);
    }
    return out;
}

void App::incoming_pm(const std::string& from, std::string id, std::string text, std::vector<protocol::FileRef> files,
                      std::optional<std::string> ts, std::optional<protocol::ReplyRef> reply_to, Context& ctx) {
    // A muted sender's message ends here, before the sound, the unread count and the storing.
    if (muted.count(from)) return;
    const bool is_looking = view == View::pm_of(from) && !hidden && looking(ctx);
    if (message_sound) message_sound();

    std::string stamp = ts ? *ts : now_rfc3339();
    Contact& entry = contact_mut(from);
    if (std::string preview = preview_of(text, files); !preview.empty()) entry.preview = std::move(preview);
    entry.last_ts = stamp;
    if (!is_looking) {
        entry.unread += 1;
        // Noted together with the count, so that a summary asked for before this message does not
        // decide the mark.
        marked_unread(from);
    }

    Msg line;
    line.id = std::move(id);
    line.sender_id = from;
    line.sender_name = entry.name;
    line.text = text;
    if (ts) {
        auto [day, time] = day_and_time(*ts);
        line.day = std::move(day);
        line.time = std::move(time);
    } else {
        auto now = Msg::now({}, {}, {}, {}, {}, {}, std::nullopt, false);
        line.day = std::move(now.day);
        line.time = std::move(now.time);
    }
    line.files = std::move(files);
    line.ts = std::move(stamp);
    line.reply_to = std::move(reply_to);
    const std::string title = entry.name;
    pm_msgs[from].push_back(std::move(line));

    if (is_looking) {
        arrived_below(false);
        net.ws(protocol::ClientMessage{protocol::ClientMessage::MarkPrivateRead{from}});
    } else {
        notify::message_received(title, text, activate_tx);
        ctx.request_attention();
    }
    // Sorting stays last, since reordering the list could leave entry referring to another
    // contact.
    sort_contacts(contacts);
}

void App::room_message_arrived(Context& ctx, const std::string& sender_id, const std::string& name,
                               const std::string& text) {
    if (sender_id == my_id) return;
    if (muted.count(sender_id)) return;
    if (!hidden && looking(ctx)) return;
    if (!view.is_room()) return;
    notify::message_received(room_name(view.room), fmt::format("{}: {}", name, text), activate_tx);
    ctx.request_attention();
}

// For a reader scrolled up, three arrivals count 1, 2, 3; an arrival in another conversation
// starts again at 1.
void App::arrived_below(bool mine) {
    if (mine || autoscroll || at_bottom) {
        jump_bottom = true;
        return;
    }
    if (below.first == view)
        below.second += 1;
    else
        below = {view, 1};
}

}  // namespace tarnwick::app
