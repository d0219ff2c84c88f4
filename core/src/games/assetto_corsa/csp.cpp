#include "games/assetto_corsa/csp.h"

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/ini_text.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

// Manifests are a few kilobytes; anything far larger is not one.
constexpr std::size_t k_manifest_limit = 4u << 20;

std::optional<std::string> manifest_version(const std::string& path) {
    auto text = platform::read_file(path, k_manifest_limit);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return read_patch_version(*text);
}

}  // namespace

ShaderPatchState detect_shader_patch(std::string_view game_folder) {
    ShaderPatchState state;
    state.has_loader =
        platform::file_kind(platform::join(game_folder, "dwrite.dll")) == platform::FileKind::File;
    std::string extension = platform::join(game_folder, "extension");
    state.has_folder = platform::file_kind(extension) == platform::FileKind::Folder;
    std::string config = platform::join(extension, "config");
    state.version = manifest_version(platform::join(config, "data_manifest.ini"));
    if (!state.version) state.version = manifest_version(platform::join(config, "data_manifest_default.ini"));
    return state;
}

std::optional<std::string> read_patch_version(std::string_view manifest) {
    std::optional<std::string> version;
    bool settled = false;
    for_each_line(manifest, [&](std::string_view line) {
        if (settled) return;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return;
        std::string_view key = trim(line.substr(0, eq));
        if (!equal_ignoring_ascii_case(key, "SHADERS_PATCH_VERSION") &&
            !equal_ignoring_ascii_case(key, "VERSION") && !equal_ignoring_ascii_case(key, "SHADERS_PATCH"))
            return;
        settled = true;
        std::string_view value = trim(line.substr(eq + 1));
        if (!value.empty() && value.size() <= 63) version = std::string(value);
    });
    return version;
}

bool patch_config_present(std::string_view item_folder) {
    std::string extension = platform::join(item_folder, "extension");
    if (platform::file_kind(platform::join(extension, "ext_config.ini")) == platform::FileKind::File)
        return true;
    return platform::file_kind(extension) == platform::FileKind::Folder;
}

}  // namespace vd::ac
