// Lines sent on the live connection, kept until the service shows it has
// them (a room line's echo, a private line's confirmation). A connection
// that ends first gives them back to the composer instead of losing them.
#include <algorithm>

#include "app/app.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

constexpr const char* k_given_back = "Not sent – your message is back in the composer.";

// The composer after giving `lines` back: theirs first, in the order sent,
// then what the user has typed since.
void into_composer(App& app, const std::vector<App::SentLine>& lines) {
    std::string text;
    for (const auto& l : lines) {
        if (!text.empty()) text += "\n";
        text += l.text;
    }
    if (!app.composer_text.empty()) text += "\n" + app.composer_text;
    app.composer_text = std::move(text);
    if (!app.reply_to && !lines.empty()) app.reply_to = lines.front().reply_to;
}

}  // namespace

void App::sent_line(SentLine line) { unconfirmed.push_back(std::move(line)); }

void App::line_echoed(const std::string& room_text) {
    auto it = std::find_if(unconfirmed.begin(), unconfirmed.end(),
                           [&](const SentLine& l) { return l.view.is_room() && l.text == room_text; });
    if (it != unconfirmed.end()) unconfirmed.erase(it);
}

void App::line_confirmed(const std::string& pm_id) {
    std::erase_if(unconfirmed, [&](const SentLine& l) { return !l.pm_id.empty() && protocol::same_line_id(l.pm_id, pm_id); });
}

// A refusal names no line: it answers the oldest one waiting, and says so itself.
void App::line_refused() {
    if (!unconfirmed.empty()) unconfirmed.erase(unconfirmed.begin());
}

void App::give_back_unconfirmed(Context& ctx) {
    if (unconfirmed.empty()) return;
    auto lines = std::exchange(unconfirmed, {});
    std::vector<SentLine> here;
    for (auto& l : lines) {
        // The private line's local copy goes: the composer holds it now.
        if (!l.pm_id.empty()) {
            auto found = pm_msgs.find(l.view.peer);
            if (found != pm_msgs.end())
                std::erase_if(found->second, [&](const Msg& m) { return m.id == l.pm_id; });
        }
        if (l.view == view) here.push_back(std::move(l));
        else unsent.push_back(std::move(l));
    }
    into_composer(*this, here);
    notice(ctx, k_given_back, true);
}

void App::take_unsent() {
    std::vector<SentLine> here;
    std::erase_if(unsent, [&](SentLine& l) {
        if (!(l.view == view)) return false;
        here.push_back(std::move(l));
        return true;
    });
    into_composer(*this, here);
}

}  // namespace tarnwick::app
