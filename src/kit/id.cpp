/*
 * Hashes the word's bytes, seeded with a fixed number or the parent's id; a key is hashed onto
 * that result.
 */
#include "kit/id.hpp"

#include <imgui_internal.h>

namespace tarnwick::ui::kit {

Id id_of(std::string_view word) { return ImHashData(word.data(), word.size(), 0x7a11u); }

Id id_of(Id parent, std::string_view word) { return ImHashData(word.data(), word.size(), parent); }

Id id_of(Id parent, std::string_view word, std::int64_t key) {
    return ImHashData(&key, sizeof key, id_of(parent, word));
}

}  // namespace tarnwick::ui::kit
