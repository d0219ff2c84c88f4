/*
 * Turns the text of a car's setup data into typed records and finds the setups stored on disk.
 * Items and saved values both start from parsed INI sections, and both look keys up in upper case
 * and take the first word of a value as the number. An item's section name is also the key under
 * which its saved value is stored, so the two results can be joined on it. The folder search is
 * separate: it walks one level of track folders below the car's folder and reads names and times,
 * not file contents.
 */
#include "games/assetto_corsa/setup_sheet.h"

#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/documents.h"
#include "games/assetto_corsa/ini_text.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

// The first word of a value read as a number: "2 clicks" is 2.
std::optional<double> number_of(std::string_view value) {
    return parse_f64(first_word(value));
}

// The result points into the section's own map, so it must not outlive the section. The lookup is
// exact, so `key` has to be given in upper case.
const std::string* find_key(const IniSection& section, const char* key) {
    auto at = section.keys.find(key);
    return at == section.keys.end() ? nullptr : &at->second;
}

bool can_step(double min, double max, double step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step)) return false;
    if (step <= 0 || min > max) return false;
    // A quotient that overflows is caught here too: 0 to 1e300 in steps of 1e-300 gives infinity,
    // which is above the limit. A range of 0 to 2e6 in steps of 1 fails with 2,000,000 steps.
    if ((max - min) / step > k_max_setup_steps) return false;
    // Near a large value a small step can vanish in rounding: 1e20 + 1 is 1e20 again, and a loop
    // over it would stand still. Both ends are tested because the spacing of doubles grows with
    // their magnitude.
    return min + step > min && max - step < max;
}

}  // namespace

std::vector<SetupItem> read_setup_items(IniSections sections) {
    std::vector<SetupItem> items;
    for (IniSection& section : sections) {
        const std::string* min_text = find_key(section, "MIN");
        const std::string* max_text = find_key(section, "MAX");
        const std::string* step_text = find_key(section, "STEP");
        // A section lacking one of the three keys is not an adjustable item and is passed over
        // without an error.
        if (!min_text || !max_text || !step_text) continue;
        std::optional<double> min = number_of(*min_text);
        std::optional<double> max = number_of(*max_text);
        std::optional<double> step = number_of(*step_text);
        if (!min || !max || !step) continue;

        SetupItem item;
        const std::string* name = find_key(section, "NAME");
        // This reads `section.name`, so it has to come before the name is moved into `item.key`. A
        // NAME of nothing but blanks counts as absent.
        item.name = name && !trim(*name).empty() ? std::string(trim(*name)) : setup_item_words(section.name);
        const std::string* tab = find_key(section, "TAB");
        item.tab = tab && !trim(*tab).empty() ? to_upper(trim(*tab)) : std::string("GENERIC");
        item.key = std::move(section.name);
        item.min = *min;
        item.max = *max;
        item.step = *step;
        item.steppable = can_step(*min, *max, *step);
        items.push_back(std::move(item));
    }
    return items;
}

std::string setup_item_words(std::string_view section) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = section.find('_', start);
        std::string_view piece = section.substr(start, end == std::string_view::npos ? end : end - start);
        // Each underscore becomes one space, even at the ends or when doubled: "A__B" gives "A  B"
        // and "_X_" gives " X ".
        if (start > 0) out += ' ';
        // Pieces of one or two bytes, such as LF or RR, keep their case. Longer ones are
        // capitalised, so ABS becomes "Abs".
        if (piece.size() >= 3) {
            // The first character may be several bytes long.
            std::size_t first = 1;
            while (first < piece.size() && (static_cast<unsigned char>(piece[first]) & 0xC0) == 0x80)
                ++first;
            out += to_upper(piece.substr(0, first));
            out += to_lower(piece.substr(first));
        } else {
            out += piece;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

SavedSetupValues read_saved_setup(std::string_view text) {
    SavedSetupValues values;
    for (IniSection& section : parse_ini_sections(text)) {
        const std::string* value = find_key(section, "VALUE");
        if (!value) continue;
        // `emplace` leaves an existing entry alone, so if the parsed list held one name twice, the
        // first numeric value would stay.
        if (std::optional<double> number = number_of(*value))
            values.emplace(std::move(section.name), *number);
    }
    return values;
}

std::vector<SavedSetup> list_saved_setups(const platform::Os& os,
                                          const std::optional<std::string>& configured,
                                          std::string_view car_id) {
    std::optional<std::string> documents = user_documents_folder(os, configured);
    if (!documents) return {};
    return list_saved_setups(std::string_view(*documents), car_id);
}

std::vector<SavedSetup> list_saved_setups(std::optional<std::string_view> documents,
                                          std::string_view car_id) {
    std::vector<SavedSetup> setups;
    if (!documents) return setups;
    std::string folder =
        platform::join(platform::join(platform::join(*documents, "Assetto Corsa"), "setups"), car_id);
    auto tracks = platform::list_folder(folder, platform::Listing::Kinds);
    if (!tracks) return setups;
    for (const platform::FolderEntry& track : *tracks) {
        std::string track_folder = platform::join(folder, track.raw_name);
        auto files = platform::list_folder(track_folder);
        // An entry that cannot be listed as a folder is skipped, and the remaining tracks are
        // still read.
        if (!files) continue;
        for (const platform::FolderEntry& file : *files) {
            std::size_t dot = file.name.rfind('.');
            // A name that starts with its last dot, such as ".ini", would leave an empty setup
            // name. With "a.b.ini" the name is "a.b".
            if (dot == std::string::npos || dot == 0) continue;
            if (!equal_ignoring_ascii_case(std::string_view(file.name).substr(dot + 1), "ini")) continue;
            std::int64_t seconds = file.modified_ns / 1'000'000'000;
            // The path is built from the raw name, while the name shown to the user comes from
            // `name`.
            setups.push_back(SavedSetup{platform::join(track_folder, file.raw_name), file.name.substr(0, dot),
                                        track.name, seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0});
        }
    }
    std::stable_sort(setups.begin(), setups.end(), [](const SavedSetup& a, const SavedSetup& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return a.name < b.name;
    });
    return setups;
}

}  // namespace vd::ac
