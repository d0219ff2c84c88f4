/*
 * Loads, repairs and saves the settings file that the launcher shares with the engineer. A load
 * turns the text into a record, raises older versions to the current one, brings values into range
 * and writes the file back only if that changed something. Saves lay the record over the file's
 * own JSON tree, so members unknown here survive. A file of a newer version is neither migrated
 * nor reset by a load. Loading can therefore write to disk: it creates a missing file and replaces
 * an unreadable one after backing it up.
 */
#include "kept/shared_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/number.h"
#include "base/text.h"
#include "family/folders.h"
#include "kept/files.h"
#include "platform/paths.h"

namespace vd::kept {

namespace {

constexpr std::string_view k_file_name = "config.json";

// With T a float, an infinity ends up at a limit but NaN passes through, because each comparison
// with it is false. Callers that may hold NaN need finite_bounded, or finite_or afterwards.
template <class T>
T bounded(T value, T lo, T hi) {
    return std::min(std::max(value, lo), hi);
}

// An infinity has no JSON form (it would be written as null and refused at the next load).
void finite_or(float& value, float fallback) {
    if (!std::isfinite(value)) value = fallback;
}

// Non-finite becomes the default; otherwise bounded.
void finite_bounded(float& value, float fallback, float lo, float hi) {
    value = std::isfinite(value) ? bounded(value, lo, hi) : fallback;
}

// Sets every non-finite float that no bound covers to its default.
void finite_floats(AppConfig& c) {
    // A fresh record supplies the defaults, so they are stated in AppConfig alone.
    const AppConfig d;
    finite_or(c.fuel_safety_margin, d.fuel_safety_margin);
    finite_or(c.target_tyre_pressure, d.target_tyre_pressure);
    finite_or(c.target_hot_pressure_front, d.target_hot_pressure_front);
    finite_or(c.target_hot_pressure_rear, d.target_hot_pressure_rear);
    finite_or(c.alerts.tyre_pressure_min, d.alerts.tyre_pressure_min);
    finite_or(c.alerts.tyre_pressure_max, d.alerts.tyre_pressure_max);
    finite_or(c.alerts.tyre_temp_min, d.alerts.tyre_temp_min);
    finite_or(c.alerts.tyre_temp_max, d.alerts.tyre_temp_max);
    finite_or(c.alerts.brake_temp_max, d.alerts.brake_temp_max);
    finite_or(c.alerts.fuel_warning_laps, d.alerts.fuel_warning_laps);
    finite_or(c.alerts.wear_warning, d.alerts.wear_warning);
    finite_or(c.alerts.wear_critical, d.alerts.wear_critical);
    finite_or(c.overlay.broadcast_hz, d.overlay.broadcast_hz);
    finite_or(c.lan.share_hz, d.lan.share_hz);
    finite_or(c.lan.quiet_after_s, d.lan.quiet_after_s);
}

// The finish call refuses text left over after the record, so a valid record followed by anything
// but white space counts as unreadable.
Result<AppConfig> read_app_config_text(std::string_view text, const platform::Os& os) {
    json::Reader reader(text);
    auto config = read_app_config(reader, os);
    if (!config) return config;
    if (auto ok = reader.finish(); !ok) return std::unexpected(ok.error());
    return config;
}

// The record as it goes into the file: laid over the file's current tree when there is one, so that
// members we do not know stay where they are.
Result<std::string> file_text(const json::Value& record, const json::Value* kept) {
    json::Writer writer(json::Style::Pretty);
    writer.value(kept ? json::merge(*kept, record) : record);
    return writer.finish();
}

Result<void> write_file_text(const platform::Os& os, const std::string& text) {
    const std::string folder = default_data_path(os);
    if (auto ok = platform::create_folders(folder); !ok) return ok;
    return platform::replace_file(platform::join(folder, k_file_name), text);
}

// The tree and the text are both complete before the file is replaced, so a record that cannot be
// turned into JSON leaves the old file alone. A failure to create the folder is ignored here
// because write_file_text tries again and reports it.
Result<void> save_over(const platform::Os& os, const AppConfig& config, const json::Value* kept) {
    (void)platform::create_folders(default_data_path(os));
    auto tree = json::to_value(config);
    if (!tree) return std::unexpected(tree.error());
    auto text = file_text(*tree, kept);
    if (!text) return std::unexpected(text.error());
    return write_file_text(os, *text);
}

// "Not found" only when the folder can be listed and holds no such name: an entry we cannot look at (no
// access, a broken link) is not missing, and must never be written over with the defaults.
bool is_missing(const std::string& path) {
    if (platform::own_file_kind(path) != platform::FileKind::Missing) return false;
    // The first check alone is not enough to call the file missing; the listing has to confirm it.
    // A folder that cannot be listed gives false, so load reports the read error and writes
    // nothing.
    auto entries = platform::list_folder(platform::parent_folder(path));
    if (!entries) return false;
    const std::string_view name = platform::file_name(path);
    return std::none_of(entries->begin(), entries->end(), [&](const auto& e) { return e.name == name; });
}

struct Loaded {
    AppConfig config;
    std::optional<json::Value> kept;  // the file's tree, when the record came from the file
    bool newer = false;               // a format version above ours: read, never rewritten whole
};

// The format version a file declares, when it is a plain number.
std::optional<double> declared_version(const json::Value& tree) {
    // Only an object can name its version; for other trees, as for a version written as a string,
    // the result is empty and newer_than_ours does not apply.
    const json::Value* version = tree.is_object() ? tree.find("config_version") : nullptr;
    if (!version || version->kind() != json::Kind::Number) return std::nullopt;
    return parse_f64(version->number_text());
}

// A file from a newer engineer that our reader refuses (a value or a type it brought along) is still
// the engineer's: it is never reset. Only the two folders the launcher uses are taken from its tree.
std::optional<Loaded> newer_than_ours(std::string_view text, const platform::Os& os) {
    // Text that is not JSON at all cannot show a version, so it gives nothing here and load goes
    // on to back it up and reset it.
    auto tree = json::parse(text);
    if (!tree) return std::nullopt;
    const auto version = declared_version(*tree);
    if (!version || !(*version > k_config_version)) return std::nullopt;
    AppConfig config = app_config_when_absent(os);
    // The limit is tested before the cast, since casting a double outside the range of the integer
    // type is undefined. A version of 1e12 becomes 4294967295, and a fraction is cut off.
    config.config_version = *version >= std::numeric_limits<std::uint32_t>::max()
                                ? std::numeric_limits<std::uint32_t>::max()
                                : static_cast<std::uint32_t>(*version);
    for (auto [key, field] : {std::pair{"ac_install_path", &config.ac_install_path},
                              std::pair{"ac_documents_path", &config.ac_documents_path}}) {
        // A folder that is absent or not a string leaves the field as app_config_when_absent set
        // it.
        const json::Value* folder = tree->find(key);
        if (folder && folder->kind() == json::Kind::String) *field = folder->as_string();
    }
    return Loaded{std::move(config), std::move(*tree), true};
}

// Passing no tree means nothing of an earlier file is merged in: the defaults are the whole new
// content.
Result<AppConfig> save_defaults(const platform::Os& os) {
    AppConfig defaults = default_app_config();
    if (auto ok = save_over(os, defaults, nullptr); !ok) return std::unexpected(ok.error());
    return defaults;
}

// Has four outcomes: a missing file is created with the defaults, a newer one is returned without
// being written, an unreadable one is copied aside and reset, and any other is migrated and
// bounded. A present file that cannot be read from disk, or is not UTF-8, is an error and stays
// untouched.
Result<Loaded> load(const platform::Os& os) {
    const std::string path = shared_config_path(os);
    (void)platform::create_folders(default_data_path(os));

    auto text = platform::read_file(path);
    if (!text) {
        if (!is_missing(path)) return std::unexpected(text.error());
        auto defaults = save_defaults(os);
        if (!defaults) return std::unexpected(defaults.error());
        return Loaded{std::move(*defaults), std::nullopt, false};
    }
    if (!is_valid_utf8(*text)) return fail(path + ": the file is not UTF-8 text");

    auto read = read_app_config_text(*text, os);
    if (!read) {
        // This must come before the backup and reset below, or a newer file with one value of an
        // unknown kind would be replaced by the defaults.
        if (auto newer = newer_than_ours(*text, os)) return std::move(*newer);
        // Keep the text the engineer may want back before the defaults take its place.
        auto backup = free_backup_path(path + ".bak");
        if (!backup) return fail(path + ".bak: no free name to keep the unreadable file under");
        if (auto ok = platform::copy_file(path, *backup); !ok) return std::unexpected(ok.error());
        auto defaults = save_defaults(os);
        if (!defaults) return std::unexpected(defaults.error());
        return Loaded{std::move(*defaults), std::nullopt, false};
    }
    // The tree is parsed separately because the record holds only the members known here; the tree
    // carries the others into a later save.
    std::optional<json::Value> kept;
    if (auto tree = json::parse(*text)) kept = std::move(*tree);

    // Returns before migrate_and_bound, which would set the version back to ours and force the
    // values into our ranges. Infinities are still replaced in memory, as the record may be
    // written as JSON later.
    if (read->config_version > k_config_version) {
        finite_floats(*read);
        return Loaded{std::move(*read), std::move(kept), true};
    }

    // The copy is taken before the repair so that the two can be compared as JSON, and a file
    // already in order is not rewritten. Members missing from the file were filled in by the
    // reader and stand in both copies, so they do not count as a change by themselves, apart from
    // the version.
    const AppConfig as_stored = *read;
    migrate_and_bound(*read);
    auto before = app_config_json(as_stored);
    auto after = app_config_json(*read);
    if (!before || !after || *before != *after) {
        // Failing to bring the file up to date must not cost the player the folders read correctly.
        (void)save_over(os, *read, kept ? &*kept : nullptr);
    }
    return Loaded{std::move(*read), std::move(kept), false};
}

}  // namespace

AppConfig default_app_config() {
    return AppConfig{};
}

KeyBindings default_key_bindings() {
    return KeyBindings{};
}

std::string default_data_path(const platform::Os& os) {
    return family::data_folder(os);
}

// These are the values a key takes when the file lacks it, and they differ from the defaults of a
// new file. A file without a version reads as version 1, so that migrate_and_bound can treat it as
// an old one.
AppConfig app_config_when_absent(const platform::Os& os) {
    AppConfig c;
    c.config_version = 1;
    c.last_run_version.clear();
    c.data_path = default_data_path(os);
    return c;
}

Result<AppConfig> read_app_config(json::Reader& reader, const platform::Os& os) {
    AppConfig config = app_config_when_absent(os);
    if (auto ok = json::read_record(reader, config); !ok) return std::unexpected(ok.error());
    return config;
}

Result<std::string> write_app_config(const AppConfig& config) {
    return json::write(config, json::Style::Pretty);
}

// The compact form is what load compares to see whether the repair changed anything; the file
// itself is written in the pretty form.
Result<std::string> app_config_json(const AppConfig& config) {
    return json::write(config, json::Style::Compact);
}

// Works in place and marks the record as the current version, so it must not be given one from a
// newer file. The order matters: migration looks at the old version, the bounds follow, and the
// swaps need both ends already bounded.
void migrate_and_bound(AppConfig& c) {
    AlertsConfig& a = c.alerts;
    const AppConfig d;
    // In an older file a pressure limit of zero or less takes the default. Without this step the
    // bounds below would raise 0 to 15, which is what happens to a 0 in a file of the current
    // version.
    if (c.config_version < k_config_version) {
        if (a.tyre_pressure_min <= 0.0f) a.tyre_pressure_min = d.alerts.tyre_pressure_min;
        if (a.tyre_pressure_max <= 0.0f) a.tyre_pressure_max = d.alerts.tyre_pressure_max;
    }
    c.config_version = k_config_version;
    c.update_rate = bounded<std::uint64_t>(c.update_rate, 5, 1000);
    c.history_size = bounded<std::uint64_t>(c.history_size, 50, 10000);
    // An infinity here becomes the limit, 10, whereas the fields under finite_bounded fall back to
    // their defaults.
    c.fuel_safety_margin = bounded(c.fuel_safety_margin, 0.0f, 10.0f);
    a.wear_warning = bounded(a.wear_warning, 50.0f, 100.0f);
    a.brake_temp_max = bounded(a.brake_temp_max, 200.0f, 1200.0f);
    a.fuel_warning_laps = bounded(a.fuel_warning_laps, 0.5f, 20.0f);
    // The value is unsigned, so only the upper limit needs a check: 3500 becomes 3000.
    c.shift_point_offset = std::min<std::uint32_t>(c.shift_point_offset, 3000);
    finite_bounded(c.target_tyre_pressure, d.target_tyre_pressure, 15.0f, 45.0f);
    finite_bounded(c.target_hot_pressure_front, d.target_hot_pressure_front, 15.0f, 45.0f);
    finite_bounded(c.target_hot_pressure_rear, d.target_hot_pressure_rear, 15.0f, 45.0f);
    finite_bounded(a.tyre_pressure_min, d.alerts.tyre_pressure_min, 15.0f, 45.0f);
    finite_bounded(a.tyre_pressure_max, d.alerts.tyre_pressure_max, 15.0f, 45.0f);
    finite_bounded(a.tyre_temp_min, d.alerts.tyre_temp_min, 0.0f, 200.0f);
    finite_bounded(a.tyre_temp_max, d.alerts.tyre_temp_max, 0.0f, 200.0f);
    // Both ends share the same bounds, so swapping cannot take either out of range: a minimum of
    // 40 with a maximum of 20 becomes 20 and 40.
    if (a.tyre_pressure_min > a.tyre_pressure_max) std::swap(a.tyre_pressure_min, a.tyre_pressure_max);
    if (a.tyre_temp_min > a.tyre_temp_max) std::swap(a.tyre_temp_min, a.tyre_temp_max);
    // Runs last to catch the floats without a bound, such as wear_critical and share_hz, and any
    // NaN that bounded let through.
    finite_floats(c);
}

std::string shared_config_path(const platform::Os& os) {
    return platform::join(default_data_path(os), k_file_name);
}

Result<AppConfig> load_shared_config(const platform::Os& os) {
    auto loaded = load(os);
    if (!loaded) return std::unexpected(loaded.error());
    return std::move(loaded->config);
}

Result<void> save_shared_config(const platform::Os& os, const AppConfig& config) {
    // The tree is read again at each save, so members that were added to the file since the last
    // load are kept too.
    std::optional<json::Value> kept;
    if (auto text = platform::read_file(shared_config_path(os))) {
        if (auto tree = json::parse(*text)) kept = std::move(*tree);
    }
    return save_over(os, config, kept ? &*kept : nullptr);
}

// Loads first, so the rest of the record stays as the file has it and only the two folders change.
// An absent folder is stored as an empty string, which clears an earlier one.
Result<void> save_shared_folders(const platform::Os& os, const std::optional<std::string>& install_folder,
                                 const std::optional<std::string>& documents_folder) {
    auto loaded = load(os);
    if (!loaded) return fail("the shared settings would not load: " + loaded.error().text);
    AppConfig& config = loaded->config;
    config.ac_install_path = install_folder.value_or("");
    config.ac_documents_path = documents_folder.value_or("");

    if (loaded->newer && loaded->kept && loaded->kept->is_object()) {
        // A newer engineer's file: change the two folders and nothing else.
        for (const std::string* folder : {&config.ac_install_path, &config.ac_documents_path})
            if (!is_valid_utf8(*folder)) return fail("path contains invalid UTF-8 characters");
        // This tree holds just the two members, so the merge leaves everything else in the file,
        // its version included, as it stands.
        json::Value folders = json::Value::object({
            json::Member{"ac_install_path", json::Value::string(config.ac_install_path)},
            json::Member{"ac_documents_path", json::Value::string(config.ac_documents_path)},
        });
        (void)platform::create_folders(default_data_path(os));
        auto text = file_text(folders, &*loaded->kept);
        if (!text) return fail(text.error().text);
        if (auto ok = write_file_text(os, *text); !ok) return fail(ok.error().text);
        return {};
    }
    // Here the whole record is written, with the migration and bounds that load applied, so this
    // also brings the file up to date if load's own attempt to write it failed.
    if (auto ok = save_over(os, config, loaded->kept ? &*loaded->kept : nullptr); !ok)
        return fail(ok.error().text);
    return {};
}

}  // namespace vd::kept
