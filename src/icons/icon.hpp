// The closed set of interface icons and their names. Names are part of each
// icon's texture key and of its drawing's asset name; order is fixed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::icons {

enum class Icon : std::uint8_t {
    Menu, Back, Search, Pin, Users, Send, Paperclip, X, Lock, Plus,
    Reply, Edit, Trash, Copy, Check, File, Download, More, Phone, PhoneOff,
    Mic, MicOff, Speaker, Brand, Tasks, Alert, Globe, Smile, ChevronDown, UserPlus,
    Mail, Settings, Logout, User, Palette, Message, Comment, Bell, Mute, Home,
    Activity, Image, Video, Camera, Upload, Kick,
};

inline constexpr std::size_t k_icon_count = 46;

// Every icon in variant order.
const std::array<Icon, k_icon_count>& all_icons();

// "send", "phone_off", ...; empty for the brand mark, which has no drawing.
std::string_view name(Icon icon);

// The embedded drawing's asset name ("icon_send"); empty for the brand mark.
std::string asset_name(Icon icon);

}  // namespace tarnwick::icons
