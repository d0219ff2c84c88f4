/*
 * Reads and writes the settings file as one record that is taken whole or not at all. Loading goes
 * from the file's text through read_kept and a check for trailing text, and falls back to the
 * defaults at the first failure. Saving runs the same reading path over the present file to decide
 * whether it must be backed up before it is replaced.
 */
#include "kept/settings.h"

#include <cmath>
#include <optional>
#include <string>

#include "kept/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::kept {

namespace {

Result<Settings> read_settings_text(std::string_view text) {
    json::Reader reader(text);
    auto kept = read_kept(reader);
    if (!kept) return kept;
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return kept;
}

bool loads(const std::string& path) {
    auto text = read_kept_file(path);
    return text && read_settings_text(*text).has_value();
}

}  // namespace

std::string default_palette() {
    return "Terminal";
}

Settings default_kept() {
    return Settings{};
}

Result<Settings> read_kept(json::Reader& reader) {
    Settings kept;
    // Reading starts from a default record, so keys absent from the text keep their defaults.
    if (auto ok = json::read(reader, kept); !ok) return std::unexpected(ok.error());
    if (!std::isfinite(kept.zoom)) kept.zoom = k_default_zoom;
    // A delay too large either way for a float: the longest wait above, none below.
    for (Companion& companion : kept.companions)
        if (!std::isfinite(companion.delay))
            companion.delay = companion.delay > 0 ? k_unreadable_delay : 0.0f;
    return kept;
}

Result<std::string> settings_text(const Settings& kept) {
    return json::write(kept);
}

Settings load_settings(std::string_view data_folder) {
    auto text = read_kept_file(platform::join(data_folder, k_settings_file));
    if (!text) return default_kept();
    auto kept = read_settings_text(*text);
    return kept ? std::move(*kept) : default_kept();
}

void save_settings(std::string_view data_folder, const Settings& kept) {
    // The text is made before the disk is touched, so a record that cannot be written leaves the
    // file as it was.
    auto text = settings_text(kept);
    if (!text) return;
    (void)platform::create_folders(data_folder);
    std::string path = platform::join(data_folder, k_settings_file);
    // A file that is there but cannot be read counts as not loading.
    if (platform::file_kind(path) != platform::FileKind::Missing && !loads(path)) {
        auto backup = free_backup_path(platform::join(data_folder, k_settings_backup));
        if (!backup || !platform::copy_file(path, *backup)) return;
    }
    (void)platform::replace_file(path, *text);
}

}  // namespace vd::kept
