// The contact-requests dialog's body: one row per incoming request with its
// accept and decline buttons. It only reports the click; the dialog layer
// sends the answer and keeps the dialog open while requests remain.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/user_records.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::dialogs {

// The rows of `app::App::contact_rows` that are incoming pending requests,
// copied in list order.
std::vector<protocol::ContactRow> pending_requests(const app::App& app);

struct RequestAnswer {
    std::int32_t contact_id = 0;
    bool accept = false;  // else decline
};

// Draws the body `width` wide, the title row first (its close button
// closes the modal); the row clicked, the last one when several were.
std::optional<RequestAnswer> requests_body(float width, const std::vector<protocol::ContactRow>& pending,
                                           app::App& app);

// Sends what the body reported: an acceptance or a refusal of the request.
void answer_request(app::App& app, const RequestAnswer& answer);

}  // namespace tarnwick::ui::dialogs
