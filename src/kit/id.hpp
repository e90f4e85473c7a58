// Widget ids: fixed lower-case words ("composer-field"), optionally combined
// with an area's id and a salt (("face", message id)). Ids never depend on
// Dear ImGui's id stack, so the same id reaches the same memory, focus and
// scroll state from wherever it is drawn.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <string_view>

namespace tarnwick::ui::kit {

using Id = ImGuiID;
// Kept as a plain 32-bit number by state that must not know the kit.
static_assert(sizeof(Id) == sizeof(std::uint32_t));

Id id_of(std::string_view word);                                   // a fixed id ("settings-page")
Id id_of(Id parent, std::string_view word);                        // an area's id with a word
Id id_of(Id parent, std::string_view word, std::int64_t key);      // an area's id with (word, key)

}  // namespace tarnwick::ui::kit
