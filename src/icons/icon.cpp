/*
 * Maps each icon to its name and asset name through tables indexed by the enum's value, and lists
 * all icons in that same order.
 */
#include "icons/icon.hpp"

namespace tarnwick::icons {
namespace {

// Must follow the order of Icon; the empty entry at index 23 is Brand.
constexpr std::array<std::string_view, k_icon_count> k_names = {
    "menu", "back", "search", "pin", "users", "send", "paperclip", "x", "lock", "plus",
    "reply", "edit", "trash", "copy", "check", "file", "download", "more", "phone", "phone_off",
    "mic", "mic_off", "speaker", "", "tasks", "alert", "globe", "smile", "chevron_down", "user_plus",
    "mail", "settings", "logout", "user", "palette", "message", "comment", "bell", "mute", "home",
    "activity", "image", "video", "camera", "upload", "kick",
};
// Ties k_icon_count to the last variant (Kick is 45, so 46); it does not check the order.
static_assert(k_names.size() == static_cast<std::size_t>(Icon::Kick) + 1, "one name per icon");

constexpr std::array<Icon, k_icon_count> make_all() {
    std::array<Icon, k_icon_count> all{};
    for (std::size_t i = 0; i < k_icon_count; ++i) all[i] = static_cast<Icon>(i);
    return all;
}
constexpr std::array<Icon, k_icon_count> k_all = make_all();

}  // namespace

const std::array<Icon, k_icon_count>& all_icons() { return k_all; }

std::string_view name(Icon icon) {
    auto i = static_cast<std::size_t>(icon);
    // A value outside the enum gives an empty name, the same as Brand.
    return i < k_names.size() ? k_names[i] : std::string_view{};
}

std::string asset_name(Icon icon) {
    auto n = name(icon);
    // Without this the brand mark would yield a bare "icon_" instead of nothing.
    if (n.empty()) return {};
    std::string out = "icon_";
    for (char c : n) out.push_back(c == '-' ? '_' : c);
    return out;
}

}  // namespace tarnwick::icons
