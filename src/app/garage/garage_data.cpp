/*
 * Reads one car's setup sheet, saved setups and follow-up notes into a GarageState and keeps its
 * parts in agreement as setups are loaded, compared and saved. load_garage and save_setup_as_new
 * replace the list of saved setups, then load one entry and look for the compared file again.
 * Positions into the list die with it, so the compared path has to be taken out before the new
 * list is stored. A setup that cannot be read or written becomes the state's message, except in
 * that search, which then just ends the comparison.
 */
#include "app/garage/garage_data.h"

#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "games/assetto_corsa/content/car_data.h"
#include "games/assetto_corsa/formats/ini.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

// Two unset folders are equal, while a set and an unset one differ, so setting a Documents folder
// for the first time causes a new load.
bool same_folder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return platform::paths_equal(*a, *b);
}

// A sheet that gives no items counts as no sheet, so a filled `items` holds at least one entry;
// load_garage relies on this when it takes the first one's tab.
std::optional<std::vector<ac::SetupItem>> read_sheet(std::string_view game_folder, std::string_view car_id) {
    std::string car_folder =
        platform::join(platform::join(platform::join(game_folder, "content"), "cars"), car_id);
    std::optional<std::string> text = ac::read_car_data_file(car_folder, "setup.ini");
    if (!text) return std::nullopt;
    std::vector<ac::SetupItem> items = ac::read_setup_items(ac::parse_ini_sections(*text));
    if (items.empty()) return std::nullopt;
    return items;
}

// Text that is not valid UTF-8 fails with the same message as a file that cannot be read.
Result<std::string> read_setup_text(const ac::SavedSetup& setup) {
    Result<std::string> text = platform::read_file(setup.path, k_saved_setup_limit);
    if (!text || !is_valid_utf8(*text)) return fail(fmt::format("could not read {}", setup.path));
    return text;
}

// Drops the flag beside each matched number, which leaves plain numbers to edit and compare by
// key.
SetupNumbers numbers_of(const ac::MatchedSetupValues& matched) {
    SetupNumbers numbers;
    for (const auto& [key, value] : matched)
        numbers.emplace(key, value.value);
    return numbers;
}

std::optional<std::string> compared_path(const GarageState& state) {
    if (!state.comparing || *state.comparing >= state.saved.size()) return std::nullopt;
    return state.saved[*state.comparing].path;
}

// After `saved` was read again: the compared file at its new place, matched again; else no comparison.
void follow_comparison(GarageState& state, const std::optional<std::string>& path) {
    state.comparing.reset();
    state.compare_values.clear();
    if (!path) return;
    for (std::size_t i = 0; i < state.saved.size(); ++i) {
        if (!platform::paths_equal(state.saved[i].path, *path)) continue;
        // A setup is not compared with itself. The test needs `loaded` to be up to date, so
        // callers load first.
        if (i == state.loaded) return;
        Result<std::string> text = read_setup_text(state.saved[i]);
        if (!text) return;
        if (state.items)
            state.compare_values =
                numbers_of(ac::match_saved_setup(*state.items, ac::read_saved_setup(*text)));
        state.comparing = i;
        return;
    }
}

// The notes name front or rear first and the sheet left or right first, so FR pairs with
// PRESSURE_RF and RL with PRESSURE_LR.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> k_pressure_keys = {{
    {"FL", "PRESSURE_LF"},
    {"FR", "PRESSURE_RF"},
    {"RL", "PRESSURE_LR"},
    {"RR", "PRESSURE_RR"},
}};

}  // namespace

bool same_garage(const GarageKey& a, const GarageKey& b) {
    return a.car_id == b.car_id && a.circuit_id == b.circuit_id &&
           platform::paths_equal(a.game_folder, b.game_folder) && same_folder(a.documents, b.documents);
}

std::vector<PressureSuggestion> pressure_suggestions(const std::vector<ac::SetupItem>& items,
                                                     const family::Remembered& notes) {
    std::vector<PressureSuggestion> out;
    for (const family::Said& said : notes.findings) {
        for (const family::Parameter& parameter : said.parameters) {
            std::string_view key;
            for (const auto& [name, item_key] : k_pressure_keys)
                if (parameter.name == name) key = item_key;
            if (key.empty()) continue;
            bool has_item = false;
            for (const ac::SetupItem& item : items)
                has_item = has_item || item.key == key;
            // Only an accepted change takes its key: after 26.0 to 26.04, which is too small, a
            // later 26.0 to 26.5 still gives 0.5.
            bool taken = false;
            for (const PressureSuggestion& s : out)
                taken = taken || s.key == key;
            float change = parameter.target - parameter.current;
            // The negated comparison also drops a change that is not a number. A fall counts like
            // a rise.
            if (!has_item || taken || !(std::abs(change) >= 0.05f)) continue;
            out.push_back(PressureSuggestion{std::string(key), said.message, static_cast<double>(change)});
        }
    }
    return out;
}

void load_garage(GarageState& state, const platform::Os& os, const family::FollowupStore& notes,
                 const GarageKey& key) {
    if (state.loaded_for && same_garage(*state.loaded_for, key)) return;
    std::optional<std::string> compared = compared_path(state);
    state.items = read_sheet(key.game_folder, key.car_id);
    state.saved = ac::list_saved_setups(os, key.documents, key.car_id);
    state.notes = family::read_followup(notes, key.car_id, key.circuit_id);
    state.suggestions.clear();
    if (state.items && state.notes) state.suggestions = pressure_suggestions(*state.items, *state.notes);
    // Stored even if the newest setup turns out unreadable, so the same key does not read the disk
    // again in every frame.
    state.loaded_for = key;
    state.message.reset();
    state.comparing.reset();
    load_setup_against_sheet(state, 0);
    follow_comparison(state, compared);
    if (state.items) state.tab = state.items->front().tab;
}

// The former setup is cleared before the checks, so a bad index or a failed read leaves none of
// its values or edits behind. A successful load leaves `message` to the caller.
void load_setup_against_sheet(GarageState& state, std::size_t index) {
    state.loaded.reset();
    state.values.clear();
    state.edits.clear();
    state.loaded_text.clear();
    if (index >= state.saved.size()) return;
    Result<std::string> text = read_setup_text(state.saved[index]);
    if (!text) {
        state.message = GarageMessage{text.error().text, false};
        return;
    }
    // Without a sheet the setup still counts as loaded, with its text kept but no values.
    if (state.items) {
        state.values = ac::match_saved_setup(*state.items, ac::read_saved_setup(*text));
        state.edits = numbers_of(state.values);
    }
    state.loaded_text = std::move(*text);
    state.loaded = index;
    if (state.comparing == index) {
        state.comparing.reset();
        state.compare_values.clear();
    }
    state.save_as_name = fmt::format("{} (edited)", state.saved[index].name);
}

void compare_setups(GarageState& state, std::size_t index) {
    state.compare_values.clear();
    if (state.comparing == index) {
        state.comparing.reset();
        return;
    }
    // The former comparison ends before the new file is read, so a failed read leaves nothing
    // compared.
    state.comparing.reset();
    if (index >= state.saved.size()) return;
    Result<std::string> text = read_setup_text(state.saved[index]);
    if (!text) {
        state.message = GarageMessage{text.error().text, false};
        return;
    }
    if (state.items)
        state.compare_values = numbers_of(ac::match_saved_setup(*state.items, ac::read_saved_setup(*text)));
    state.comparing = index;
}

void save_setup_as_new(GarageState& state, const platform::Os& os) {
    if (!state.items || !state.loaded || *state.loaded >= state.saved.size()) return;
    std::optional<Result<std::string>> written = ac::save_setup_as_new(
        state.saved[*state.loaded], state.loaded_text, *state.items, state.edits, state.save_as_name);
    // An empty result leaves `message` as it was; a failed one sets it and keeps the edits for
    // another try.
    if (!written) return;
    if (!*written) {
        state.message = GarageMessage{written->error().text, false};
        return;
    }
    const std::string& path = **written;
    std::string_view file = platform::file_name(path);
    GarageMessage saved_line{fmt::format("saved as \u201c{}\u201d \u2014 pick it in the game's setup screen",
                                         file.substr(0, file.rfind('.'))),
                             true};
    std::optional<std::string> compared = compared_path(state);
    if (state.loaded_for)
        state.saved = ac::list_saved_setups(os, state.loaded_for->documents, state.loaded_for->car_id);
    // The newest setup is loaded if the written path is not in the list.
    std::size_t index = 0;
    for (std::size_t i = 0; i < state.saved.size(); ++i) {
        if (platform::paths_equal(state.saved[i].path, path)) {
            index = i;
            break;
        }
    }
    state.comparing.reset();
    load_setup_against_sheet(state, index);
    follow_comparison(state, compared);
    // Set last, so it replaces any message from the load above.
    state.message = std::move(saved_line);
}

}  // namespace vd::app
