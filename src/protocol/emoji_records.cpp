// Field tables of the records in emoji_records.hpp, in declaration order (the
// order of the array form).
#include "protocol/emoji_records.hpp"

namespace tarnwick::protocol {

const RecordSpec<EmojiEntry>& record_spec(Tag<EmojiEntry>) {
    static constexpr Field<EmojiEntry> fields[] = {
        required_field<&EmojiEntry::k>("k"),
        required_field<&EmojiEntry::c>("c"),
        required_field<&EmojiEntry::n>("n"),
        defaulted_field<&EmojiEntry::w>("w"),
        required_field<&EmojiEntry::g>("g"),
    };
    static constexpr RecordSpec<EmojiEntry> spec{"struct EmojiEntry", fields};
    return spec;
}

const RecordSpec<EmojiData>& record_spec(Tag<EmojiData>) {
    static constexpr Field<EmojiData> fields[] = {
        required_field<&EmojiData::groups>("groups"),
        required_field<&EmojiData::emoji>("emoji"),
    };
    static constexpr RecordSpec<EmojiData> spec{"struct EmojiData", fields};
    return spec;
}

}  // namespace tarnwick::protocol
