#include "kept/files.h"

#include "base/text.h"
#include "platform/platform.h"

namespace vd::kept {

namespace {

// The launcher's files are a few kilobytes; a settings file with hundreds of presets stays far below.
constexpr std::size_t k_kept_file_limit = 16u << 20;

}  // namespace

std::optional<std::string> read_kept_file(std::string_view path) {
    auto text = platform::read_file(path, k_kept_file_limit);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> free_backup_path(std::string_view backup) {
    for (int n = 1; n <= 9; ++n) {
        std::string path(backup);
        if (n > 1) path.append(1, '.').append(std::to_string(n));
        const auto kind = platform::own_file_kind(path);
        if (kind == platform::FileKind::Missing || kind == platform::FileKind::File) return path;
    }
    return std::nullopt;
}

}  // namespace vd::kept
