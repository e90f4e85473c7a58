// The open conversation's messages in one scroll area, oldest first, with
// day separators, the "NEW MESSAGES" line, the beginning note and the
// empty state; it follows the end, counts what arrived below in a pill,
// asks for older history near the top, brings a jumped-to message to the
// centre and flashes it. Only the rows near the visible part are laid out:
// the others keep the heights they were last drawn with, and the view is
// anchored to the row at its top, so measuring a row never moves what is
// shown. State lives in app::App and in the list's kept row heights.
#pragma once
#include <optional>

#include "ui/toast/toast.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::chat {

struct Thread;

void messages(app::App& app, bool room);

// Where a notice over the open conversation stands this frame: the list's
// visible part, with the lowest point a notice may reach (over the jump
// pill while it shows). Nothing when no list was drawn this frame.
std::optional<NoticeRoom> notice_room();

// The thread the rows of the open conversation are drawn with.
Thread thread_of(const app::App& app, bool room);
// The same, kept from one frame to the next while the names are the same.
const Thread& kept_thread(const app::App& app, bool room);

}  // namespace tarnwick::ui::chat
