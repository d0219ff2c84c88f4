#pragma once

// A car's setup sheet: the adjustable items its setup.ini describes, and the setups the driver saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/ini.h"
#include "platform/platform.h"

namespace vd::ac {

struct SetupItem {
    std::string key;  // the section name, upper-cased; also keys the value in a saved setup
    std::string name;
    std::string tab;  // upper-cased, "GENERIC" when the file names none
    double min = 0;
    double max = 0;
    double step = 0;
    // False when stepping from min to max could not end: step not a positive finite number, min or max
    // not finite, min above max, more than k_max_setup_steps steps, or a step lost to rounding. The item
    // is kept as the file says; anything that walks or nudges values must check this first.
    bool steppable = false;
    bool operator==(const SetupItem&) const = default;
};

inline constexpr double k_max_setup_steps = 1'000'000;

// One item per section that has numbers for MIN, MAX and STEP, in section order.
std::vector<SetupItem> read_setup_items(IniSections sections);

// The shown name of an item whose section gives none: PRESSURE_LF -> "Pressure LF".
std::string setup_item_words(std::string_view section);

// Section name -> the number of its VALUE.
using SavedSetupValues = std::map<std::string, double>;
SavedSetupValues read_saved_setup(std::string_view text);

struct SavedSetup {
    std::string path;
    std::string name;            // file name without its last extension
    std::string track;           // the sub-folder the file lies in
    std::uint64_t modified = 0;  // seconds since 1970; 0 for anything earlier
    bool operator==(const SavedSetup&) const = default;
};

// The saved setups of a car under <Documents>/Assetto Corsa/setups/<car id>/<track>/*.ini, newest first,
// ties by name. `configured` is the Documents-folder override; without a Documents folder, nothing.
std::vector<SavedSetup> list_saved_setups(const platform::Os& os,
                                          const std::optional<std::string>& configured,
                                          std::string_view car_id);
// The same under a Documents folder already found.
std::vector<SavedSetup> list_saved_setups(std::optional<std::string_view> documents, std::string_view car_id);

}  // namespace vd::ac
