// Records that hang off chat lines and private messages: attached files,
// reactions, the quoted line, and link previews. Plain values; read by the
// engine in reader.hpp through the field tables in chat_parts.cpp.
#pragma once

#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::protocol {

// A file stored by the service; its content is at {base}/files/{id}.
struct FileRef {
    std::int32_t id = 0;
    std::string filename;
    std::string mime;
    std::int64_t size = 0;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;

    bool operator==(const FileRef&) const = default;
};

// One emoji reaction and the chat user ids of the users who gave it.
struct Reaction {
    std::string emoji;
    std::vector<std::string> user_ids;

    bool operator==(const Reaction&) const = default;
};

// The line a message answers, as quoted above it.
struct ReplyRef {
    std::string id;
    std::string sender_name;
    std::string excerpt;

    bool operator==(const ReplyRef&) const = default;
};

// A preview card for a web address written in a message.
struct LinkPreview {
    std::string url;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> site;
    std::optional<std::string> image;

    bool operator==(const LinkPreview&) const = default;
};

const RecordSpec<FileRef>& record_spec(Tag<FileRef>);
const RecordSpec<Reaction>& record_spec(Tag<Reaction>);
const RecordSpec<ReplyRef>& record_spec(Tag<ReplyRef>);
const RecordSpec<LinkPreview>& record_spec(Tag<LinkPreview>);

}  // namespace tarnwick::protocol
