// Reading a whole file, and writing one so that a reader sees either the old or the new
// contents, never a torn one. Failures come back as text; nothing is logged.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// The whole contents of a regular file; nothing when it is absent, not a
// regular file or cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Writes `bytes` to a new temporary file next to `path`, flushes it to disk
// and renames it over `path`. A `path` that is a link is followed and its
// final target replaced, so the link stays; a file without write permission
// is not replaced. On failure the temporary file is removed, `path` is
// untouched, and the reason is returned.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarnwick::platform
