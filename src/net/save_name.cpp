#include "net/save_name.hpp"

#include "protocol/file_name.hpp"

#include <system_error>

namespace tarnwick::net {

std::string safe_file_name(std::string_view name) {
    auto cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string out = protocol::plain_file_name(name);
    if (out == "." || out == "..") return {};
    return out;
}

Result<std::filesystem::path> save_target(const std::filesystem::path& chosen, std::string_view service_name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(chosen, ec)) return chosen;
    std::string name = safe_file_name(service_name);
    const std::string shown = protocol::shown_file_name(service_name);
    if (name.empty()) return fail("Could not save: \"" + shown + "\" is not a usable file name");
    fs::path target = chosen / name;
    // The name holds no separator now; still, the file must sit right in the
    // folder, and a link placed there must not carry the write elsewhere.
    if (target.lexically_normal().parent_path() != (chosen / "x").lexically_normal().parent_path() ||
        fs::is_symlink(fs::symlink_status(target, ec)))
        return fail("Could not save: \"" + shown + "\" would leave the chosen folder");
    return target;
}

}  // namespace tarnwick::net
