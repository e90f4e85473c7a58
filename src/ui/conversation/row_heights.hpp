// The message list's row heights, kept between frames so that only the rows
// near the visible part are laid out: each row's height as last measured
// (per message id, at the list's width), an estimate for rows never drawn,
// their tops, and the row the view is anchored to. Plain data; no drawing.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/msg.hpp"
#include "app/types.hpp"
#include "ui/conversation/plan.hpp"

namespace tarnwick::ui::chat {

struct RowHeights {
    app::View view;
    float width = -1;               // list width the heights were measured at
    std::vector<std::string> ids;   // message id per row, as of the last sync
    std::vector<float> heights;     // per row: measured, or the estimate of its time
    std::vector<char> known;        // measured at `width`
    double known_sum = 0;           // of the heights measured at `width`
    std::size_t known_count = 0;

    // The row the view keeps still: its message and where the message's top
    // (below its lead) stood in the content when last drawn.
    app::View anchor_view;
    std::string anchor_id;
    float anchor_y = 0;
    // A move the list asked its scroll area for is headed to this row until
    // this input time; meanwhile that row is the anchor.
    std::string heading_id;
    double heading_until = -1;

    // The rows' plan, made again only when the messages or what the plan
    // reads besides them changed: by the same test as `sync`, the first and
    // last message and their count (a message keeps its day and sender).
    const std::vector<Item>& plan_rows(const app::View& open, const std::vector<app::Msg>& msgs,
                                       const std::unordered_set<std::string>& muted, std::string_view unread_id);
    // Lines this frame's rows up with the ones kept: a row keeps its height
    // by message id; another width or conversation makes every height an
    // estimate again.
    void sync(const app::View& open, const std::vector<Item>& items, const std::vector<app::Msg>& msgs,
              float list_width);
    // The height of a row never measured: the mean of those measured, else 56.
    float estimate() const;
    // Row `k` measured `h` high at the current width.
    void measured(std::size_t k, float h);
    // The top of every row and, last, the end of the rows (n + 1 values).
    // Kept: made again on the first call after a height changed, so what an
    // earlier call returned stays as it was until the next call.
    const std::vector<float>& tops();
    // The row of message `id`; none when it is not among the rows.
    std::optional<std::size_t> row_of(std::string_view id) const;

private:
    struct PlanKey {
        app::View view;
        std::size_t count = 0;
        std::string first, last, unread;
        std::unordered_set<std::string> muted;
    };
    std::optional<PlanKey> plan_key_;
    std::vector<Item> items_;
    std::vector<float> tops_;
    bool tops_stale_ = true;
    mutable std::size_t row_hint_ = 0;
};

// The first row whose bottom lies below `y` (tops as RowHeights::tops
// gives them); the row count when there is none.
std::size_t row_at(const std::vector<float>& tops, float y);

}  // namespace tarnwick::ui::chat
