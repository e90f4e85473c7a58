// The emoji catalogue as the service serves it: group names and entries with
// one-letter keys. Plain data; read by the engine in reader.hpp through the field
// tables in emoji_records.cpp.
#pragma once
#include "protocol/reader.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::protocol {

struct EmojiEntry {
    std::string k;               // kept, read nowhere
    std::string c;               // the emoji's characters
    std::string n;               // its name, searched first
    std::vector<std::string> w;  // further search words
    std::uint64_t g = 0;         // position of its group in EmojiData::groups
    bool operator==(const EmojiEntry&) const = default;
};

struct EmojiData {
    std::vector<std::string> groups;
    std::vector<EmojiEntry> emoji;
    bool operator==(const EmojiData&) const = default;
};

const RecordSpec<EmojiEntry>& record_spec(Tag<EmojiEntry>);
const RecordSpec<EmojiData>& record_spec(Tag<EmojiData>);

}  // namespace tarnwick::protocol
