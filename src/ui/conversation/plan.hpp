// What the message list shows around the messages, worked out without
// drawing: which messages are shown, where day separators and the "NEW
// MESSAGES" line stand, which rows continue their sender's group, and the
// short texts of the list (day labels, the jump pill, call lines,
// shortened excerpts). Pure functions of their arguments.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/msg.hpp"

namespace tarnwick::ui::chat {

// One shown message and what stands before it.
struct Item {
    std::uint32_t msg = 0;      // index into the conversation's messages
    bool unread = false;        // the "NEW MESSAGES" line stands before it
    bool day = false;           // a day separator stands before it
    bool continuation = false;  // same sender as the row before, nothing in between
    // Rows above that show the same message id: a page of history may hold
    // one twice, and each row needs widget ids of its own.
    std::uint32_t again = 0;
};

// The shown messages, oldest first: messages of muted senders are left out
// unless they are the user's own; `unread_id` (empty: none) gets the line,
// before its first row only.
std::vector<Item> plan(const std::vector<app::Msg>& msgs, const std::unordered_set<std::string>& muted,
                       std::string_view unread_id);

// A day separator's label for a local day "%Y-%m-%d": "Today", "Yesterday",
// else "Mar 5, 2024" (also for days ahead); a day that does not read is
// shown as it is.
std::string day_label(std::string_view day, std::chrono::year_month_day today);
// Today's local date.
std::chrono::year_month_day local_today();

// The jump pill's text for `count` messages below.
std::string pill_text(std::uint32_t count);

// The call line's label and whether it is a missed or declined call.
struct CallLabel {
    std::string text;
    bool missed = false;
};
CallLabel call_label(std::string_view text);

// At most `n` characters (Unicode scalar values) of `text`; a cut text loses
// its trailing white space and ends with "…".
std::string truncate(std::string_view text, std::size_t n);

// The mention names of a conversation: blank names dropped, longest first
// (equal lengths keep their order), a name equal to the one before dropped.
std::vector<std::string> mention_names(std::vector<std::string> names);

}  // namespace tarnwick::ui::chat
