#pragma once

// A car's setup sheet: the adjustable items its setup.ini describes, and the setups the driver saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "games/assetto_corsa/formats/ini.h"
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

// A saved setup's number for an item is either the value itself or a step index counted from the item's
// minimum; the same rule tells the two apart when a setup is read and when one is written.
struct SetupValue {
    double value = 0;
    bool taken_as_step = false;
    bool operator==(const SetupValue&) const = default;
};

// Whether a minimum, maximum and step are all finite numbers. An item that fails this takes no value, so
// it shows no row and its lines are written as they were.
bool has_finite_range(const SetupItem& item);

// What a saved setup's number `v` stands for: the value when it lies in the item's range, whichever way
// round its bounds are (a tolerance of a thousandth of a step either side), else a whole step index no larger
// than the number of steps, else nothing.
std::optional<SetupValue> match_setup_value(const SetupItem& item, double v);

// The item key -> value of every item that a saved setup's numbers give a value.
using MatchedSetupValues = std::map<std::string, SetupValue>;
MatchedSetupValues match_saved_setup(const std::vector<SetupItem>& items, const SavedSetupValues& numbers);

// The number clamped into the item's range (reversed bounds count the other way round) and, for a step
// above 0, moved to the nearest step counted from the minimum, then to the nearest millionth.
double snap_to_step(const SetupItem& item, double x);

// How a number is written into a setup file: a whole number without a point, anything else with at most
// four decimals and no trailing zeros (26.5, 2.25, 1.2346).
std::string setup_value_literal(double w);

// A typed name as a file name: letters and digits of any script, spaces, "-", "." and "_" stay, anything
// else becomes "_"; no white space or dots at either end; a Windows device name (CON, COM1…) gains a "_";
// nothing left gives "setup".
std::string safe_setup_name(std::string_view typed);

// The text of a saved setup with the VALUE line of every item that has a working number written anew, in
// the form (value or step index) the file used for it. Line ends, other sections, keys and comments stay
// as they were; a VALUE the matching rule cannot place is left alone.
std::string rewrite_setup_values(std::string_view text, const std::vector<SetupItem>& items,
                                 const SavedSetupValues& file_numbers, const SavedSetupValues& working);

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

// The car's setups folder a saved setup lies in (the grandparent of its path); none for a path too short.
std::optional<std::string> setups_folder_of(std::string_view setup_path);

// The most "{name} (n).ini" names tried before giving up.
inline constexpr int k_max_setup_name_counter = 1000;

// Writes `text` as a new setup "{name}.ini" in the folder `track` of the setups folder ("generic" when
// `track` is empty), never replacing a file: when the name is taken, "{name} (2).ini", "(3)" and on. No
// folder is made. Gives the path written; a failure reads "could not write {path}: {reason}".
Result<std::string> write_new_setup(std::string_view setups_folder, std::string_view track,
                                    std::string_view name, std::string_view text);

// "Save as new": the loaded setup's text with the working numbers written in, as a new file named after
// `typed_name` beside the loaded one. None when the loaded path lies in no setups folder.
std::optional<Result<std::string>> save_setup_as_new(const SavedSetup& loaded, std::string_view loaded_text,
                                                     const std::vector<SetupItem>& items,
                                                     const SavedSetupValues& working,
                                                     std::string_view typed_name);

}  // namespace vd::ac
