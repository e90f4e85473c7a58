// Field tables of the attachment, reaction, reply and link preview records,
// in declaration order (the order of the array form).
#include "protocol/chat_parts.hpp"

namespace tarnwick::protocol {

const RecordSpec<FileRef>& record_spec(Tag<FileRef>) {
    // The size in bytes must be given, while width and height may each be missing on their own, so
    // code that lays out a picture has to test both. In the array form they come last, at
    // positions 4 and 5.
    static constexpr Field<FileRef> fields[] = {
        required_field<&FileRef::id>("id"),
        required_field<&FileRef::filename>("filename"),
        required_field<&FileRef::mime>("mime"),
        required_field<&FileRef::size>("size"),
        optional_field<&FileRef::width>("width"),
        optional_field<&FileRef::height>("height"),
    };
    static constexpr RecordSpec<FileRef> spec{"struct FileRef", fields};
    return spec;
}

const RecordSpec<Reaction>& record_spec(Tag<Reaction>) {
    // A reaction without user_ids still reads and yields an empty list, but one without its emoji
    // is an error.
    static constexpr Field<Reaction> fields[] = {
        required_field<&Reaction::emoji>("emoji"),
        defaulted_field<&Reaction::user_ids>("user_ids"),
    };
    static constexpr RecordSpec<Reaction> spec{"struct Reaction", fields};
    return spec;
}

const RecordSpec<ReplyRef>& record_spec(Tag<ReplyRef>) {
    // A quote has no optional parts: id, sender_name and excerpt must all be there for the record
    // to read.
    static constexpr Field<ReplyRef> fields[] = {
        required_field<&ReplyRef::id>("id"),
        required_field<&ReplyRef::sender_name>("sender_name"),
        required_field<&ReplyRef::excerpt>("excerpt"),
    };
    static constexpr RecordSpec<ReplyRef> spec{"struct ReplyRef", fields};
    return spec;
}

const RecordSpec<LinkPreview>& record_spec(Tag<LinkPreview>) {
    // Only url and title are certain to be filled. The other three stay std::optional, which keeps
    // an absent description distinct from an empty one.
    static constexpr Field<LinkPreview> fields[] = {
        required_field<&LinkPreview::url>("url"),
        required_field<&LinkPreview::title>("title"),
        optional_field<&LinkPreview::description>("description"),
        optional_field<&LinkPreview::site>("site"),
        optional_field<&LinkPreview::image>("image"),
    };
    static constexpr RecordSpec<LinkPreview> spec{"struct LinkPreview", fields};
    return spec;
}

}  // namespace tarnwick::protocol
