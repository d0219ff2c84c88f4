/*
 * Looks up what of the patch is on disk, reads and flips the switches of its modules, and takes it
 * out again. Detection fills a ShaderPatchState from file kinds and two manifests, and
 * shader_patch_state_text turns that into one line. A module's switch is read by
 * patch_module_state and written by press_module; both build the user's path with
 * patch_override_file and use the key [BASIC] ENABLED, so they must change together. No state is
 * kept between calls, and only press_module and remove_shader_patch change files.
 */
#include "games/assetto_corsa/content/csp.h"

#include <fmt/format.h>

#include <vector>

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/formats/ini.h"
#include "games/assetto_corsa/formats/ini_text.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/walk.h"

namespace vd::ac {

namespace {

// Manifests are a few kilobytes; anything far larger is not one.
constexpr std::size_t k_manifest_limit = 4u << 20;

std::optional<std::string> manifest_version(const std::string& path) {
    auto text = platform::read_file(path, k_manifest_limit);
    // A manifest that is not UTF-8 counts like one that cannot be read, which lets
    // detect_shader_patch go on to the default manifest.
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return read_patch_version(*text);
}

// Module files are small; a larger one is not one.
constexpr std::size_t k_module_file_limit = 4u << 20;

std::optional<std::string> read_utf8(const std::string& path) {
    auto text = platform::read_file(path, k_module_file_limit);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    // Moving hands over the string already read; returning *text alone would copy it.
    return std::move(*text);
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
    // The default manifest is asked whenever the first gave no version, so also when that file
    // exists but its version is empty or too long.
    if (!state.version) state.version = manifest_version(platform::join(config, "data_manifest_default.ini"));
    return state;
}

std::optional<std::string> read_patch_version(std::string_view manifest) {
    std::optional<std::string> version;
    // Kept apart from version because a matching key with an unusable value must end the search
    // too: "VERSION=" followed by "SHADERS_PATCH_VERSION=0.2.0" gives no version, not 0.2.0.
    bool settled = false;
    for_each_line(manifest, [&](std::string_view line) {
        if (settled) return;
        std::size_t eq = line.find('=');
        // Section headers such as [VERSION] have no equals sign and drop out here, which is why
        // the section plays no part.
        if (eq == std::string_view::npos) return;
        std::string_view key = trim(line.substr(0, eq));
        if (!equal_ignoring_ascii_case(key, "SHADERS_PATCH_VERSION") &&
            !equal_ignoring_ascii_case(key, "VERSION") && !equal_ignoring_ascii_case(key, "SHADERS_PATCH"))
            return;
        settled = true;
        std::string_view value = trim(line.substr(eq + 1));
        // The value is kept whole, with any "; preview" after the number; 63 bytes pass and 64
        // leave the version unset.
        if (!value.empty() && value.size() <= 63) version = std::string(value);
    });
    return version;
}

std::string shader_patch_state_text(const ShaderPatchState& state) {
    // The version is used only in this branch, so a state with a version but no loader still
    // reports the missing dwrite.dll.
    if (state.has_loader && state.has_folder)
        return state.version.value_or("installed \u2014 it does not say which version");
    if (state.has_folder) return "its files are there but dwrite.dll is not, so the game does not load it";
    if (state.has_loader)
        return "dwrite.dll is there but extension is not, which is a patch with nothing in it";
    return "not installed \u2014 the game has no Lua apps without it";
}

std::string patch_override_file(std::string_view documents_game_folder, std::string_view module_file) {
    return platform::join(platform::join(platform::join(documents_game_folder, "cfg"), "extension"),
                          module_file);
}

PatchToggle read_enabled_switch(std::string_view ini_text) {
    auto value = ini_get(ini_text, "BASIC", "ENABLED");
    if (!value) return PatchToggle::NotStated;
    const std::string word = ascii_lowered(*value);
    // The whole value has to be one of the words: "1 0" or "enabled" matches neither list and ends
    // as NotStated.
    if (word == "1" || word == "on" || word == "yes" || word == "true") return PatchToggle::On;
    if (word == "0" || word == "off" || word == "no" || word == "false") return PatchToggle::Off;
    return PatchToggle::NotStated;
}

PatchToggle patch_module_state(std::string_view game_folder,
                               const std::optional<std::string>& documents_game_folder,
                               std::string_view module_file) {
    if (documents_game_folder) {
        // A user's copy that is missing, not UTF-8 or without a clear switch does not end the
        // lookup; the game's copy is asked next.
        if (auto text = read_utf8(patch_override_file(*documents_game_folder, module_file))) {
            if (PatchToggle stated = read_enabled_switch(*text); stated != PatchToggle::NotStated)
                return stated;
        }
    }
    auto own = read_utf8(
        platform::join(platform::join(platform::join(game_folder, "extension"), "config"), module_file));
    return own ? read_enabled_switch(*own) : PatchToggle::NotStated;
}

bool patch_config_present(std::string_view item_folder) {
    // Its ext_config.ini can only be there when the folder is, so the folder alone answers.
    return platform::file_kind(platform::join(item_folder, "extension")) == platform::FileKind::Folder;
}

bool patch_config_present(const platform::OpenFolder& folder, std::string_view item) {
    return folder.kind(std::string(item) + "/extension") == platform::FileKind::Folder;
}

PatchReport remove_shader_patch(const std::optional<std::string>& game_folder, const RemovalCalls& calls) {
    if (!game_folder) return {"the game was not found, so there is nothing to take it out of", false};
    std::vector<std::string> removed;
    const std::string loader = platform::join(*game_folder, "dwrite.dll");
    if (platform::file_kind(loader) == platform::FileKind::File) {
        // The loader goes first and a failure returns at once, so the extension folder is then
        // untouched. When the folder fails instead, the loader is already gone.
        if (auto gone = calls.remove_file(loader); !gone) return {gone.error().text, false};
        removed.push_back(loader);
    }
    const std::string folder = platform::join(*game_folder, "extension");
    if (platform::file_kind(folder) == platform::FileKind::Folder) {
        if (auto gone = calls.remove_tree(folder); !gone) {
            const std::string& text = gone.error().text;
            // The folder is put in front only when the error does not already start with it, so
            // "Permission denied" gains the path and an error naming a path inside the folder does
            // not get it twice.
            return {text.starts_with(folder) ? text : fmt::format("{}: {}", folder, text), false};
        }
        removed.push_back(folder);
    }
    // Finding nothing is a success, because the game folder is already as asked.
    if (removed.empty()) return {"there was nothing of it there", true};
    std::string text = "removed ";
    // Paths pass through utf8_lossy only for the report; the deletions above used them as they
    // were.
    for (std::size_t i = 0; i < removed.size(); ++i)
        text += (i ? ", " : "") + utf8_lossy(removed[i]);
    return {text, true};
}

ModulePress press_module(const std::optional<std::string>& documents_game_folder, const PatchModule& module,
                         PatchToggle shown) {
    if (!documents_game_folder)
        return {
            {"The game's Documents folder was not found \u2014 set it under Folders in the settings.", false},
            std::nullopt};
    // NotStated turns to On like Off does, so a first press always writes a definite switch.
    const PatchToggle next = shown == PatchToggle::On ? PatchToggle::Off : PatchToggle::On;
    const std::string file = patch_override_file(*documents_game_folder, module.file);
    auto written = ini_file_set(file, "BASIC", "ENABLED", next == PatchToggle::On ? "1" : "0");
    // The state stays empty on failure, so a caller can tell that the switch it shows still holds.
    if (!written) return {{written.error().text, false}, std::nullopt};
    return {{fmt::format("{} {} \u2014 the game picks it up the next time it starts", module.label,
                         next == PatchToggle::On ? "on" : "off"),
             true},
            next};
}

}  // namespace vd::ac
