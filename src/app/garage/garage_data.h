#pragma once

// What the GARAGE page and its setup editor show: one car's setup sheet, the driver's saved setups of it,
// the loaded setup's values, a second setup to compare against, and the tyre pressure changes the
// engineer asked for on that car and circuit. Everything runs on the GUI thread, in the frame that needs
// it; saved setups are only ever read, and "Save as new" writes a new file beside them.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "family/followup.h"
#include "games/assetto_corsa/formats/setup_sheet.h"
#include "platform/platform.h"

namespace vd::app {

// The inputs of a full load: the garage loads again only when one of them changes.
struct GarageKey {
    std::string car_id;
    std::string circuit_id;
    std::string game_folder;
    std::optional<std::string> documents;  // the configured Documents folder, when one is set
};

// Folders compared as paths, ids byte for byte.
bool same_garage(const GarageKey& a, const GarageKey& b);

// A tyre pressure change the engineer asked for.
struct PressureSuggestion {
    std::string key;  // PRESSURE_LF, PRESSURE_RF, PRESSURE_LR or PRESSURE_RR
    std::string message;
    double change = 0;  // target minus current, worked in f32
    bool operator==(const PressureSuggestion&) const = default;
};

struct GarageMessage {
    std::string text;
    bool ok = false;
    bool operator==(const GarageMessage&) const = default;
};

using SetupNumbers = ac::SavedSetupValues;

struct GarageState {
    std::optional<std::size_t> loaded;     // into `saved`
    std::optional<std::size_t> comparing;  // into `saved`
    std::vector<PressureSuggestion> suggestions;
    std::vector<ac::SavedSetup> saved;  // newest first
    std::string loaded_text;
    std::string tab;
    std::string save_as_name;
    std::optional<GarageKey> loaded_for;
    std::optional<family::Remembered> notes;
    std::optional<std::vector<ac::SetupItem>> items;  // none without a sheet or without an item in it
    std::optional<GarageMessage> message;
    ac::MatchedSetupValues values;  // the loaded setup's, by item key
    SetupNumbers edits;             // the working numbers; equal to `values` right after a load
    SetupNumbers compare_values;
};

// The largest saved setup read; a setup file is a few kilobytes.
inline constexpr std::size_t k_saved_setup_limit = 4u << 20;

// Everything for a car and circuit: its sheet, its saved setups (the newest loaded), the engineer's notes
// and suggestions. Returns at once while `key` is the last load's. A comparison follows its file: found
// again by path and matched again, or ended when the file is gone or now the loaded one.
void load_garage(GarageState& state, const platform::Os& os, const family::FollowupStore& notes,
                 const GarageKey& key);

// Loads saved setup `index` (nothing for an index past the end). A file that cannot be read sets
// "could not read {path}" and leaves nothing loaded. Loading the compared setup ends the comparison.
void load_setup_against_sheet(GarageState& state, std::size_t index);

// Compares with saved setup `index`; the same index again stops comparing.
void compare_setups(GarageState& state, std::size_t index);

// The pressure changes of the notes' findings (FL, FR, RL and RR, first per key, at least 0.05) for the
// items the car has.
std::vector<PressureSuggestion> pressure_suggestions(const std::vector<ac::SetupItem>& items,
                                                     const family::Remembered& notes);

// "Save as new": writes the working numbers as a new setup beside the loaded one, then loads it. The
// outcome goes to `message`; nothing changes when there is no sheet or nothing loaded.
void save_setup_as_new(GarageState& state, const platform::Os& os);

}  // namespace vd::app
