/*
 * Reads a car's INI files and takes from them the ideal tyre pressures and the setup groups on
 * offer. The functions that take a car folder get the text through read_car_data_file, which tries
 * the loose file before data.acd, and hand it to a parser that needs no disk. Both parsers walk
 * the text with each_line, whose callback can end the walk early. A file that is missing or
 * unusable comes out as an empty optional.
 */
#include "games/assetto_corsa/content/car_data.h"

#include <cmath>
#include <utility>

#include "base/number.h"
#include "base/text.h"

#include "games/assetto_corsa/content/content_files.h"
#include "games/assetto_corsa/formats/acd.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

constexpr std::size_t k_data_file_limit = 16u << 20;
// Both bounds are inclusive: 10 and 45 pass, 9.99 and 45.01 do not.
constexpr float k_min_pressure = 10.0f;
constexpr float k_max_pressure = 45.0f;

// Lines end at line feeds; a carriage return before one goes with it; a last line without an end counts.
template <class Each>
void each_line(std::string_view text, Each&& each) {
    // The callback gets views into the text, not copies, and ends the walk by returning false. An
    // empty text gives no call, and "a\n" gives one line, not an empty second one.
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!each(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

std::optional<float> pressure(std::string_view tyres_ini, std::string_view section) {
    const auto value = ini_section_float(tyres_ini, section);
    // NaN is false in both comparisons and would slip through the range check, so the finite check
    // must stay.
    if (!value || !std::isfinite(*value) || *value < k_min_pressure || *value > k_max_pressure)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> read_car_data_file(std::string_view car_folder, std::string_view name) {
    if (auto loose =
            platform::read_file(platform::join(platform::join(car_folder, "data"), name), k_data_file_limit);
        loose && is_valid_utf8(*loose)) {
        return std::move(*loose);
    }
    const auto packed = platform::read_file(platform::join(car_folder, "data.acd"));
    if (!packed) return std::nullopt;
    // The pack is opened with the car folder's name as well as its bytes, so the name must be the
    // one it was packed under.
    auto entry = acd_entry(*packed, platform::file_name(car_folder), name);
    if (!entry || !is_valid_utf8(*entry)) return std::nullopt;
    return entry;
}

std::optional<float> ini_section_float(std::string_view text, std::string_view section) {
    // Set anew at each header, so keys before the first header or under another section are passed
    // over.
    bool inside = false;
    std::optional<float> found;
    each_line(text, [&](std::string_view line) {
        // The comment goes first, so "26 ; comment" leaves 26. A '#' starts no comment and stays
        // in the value, which then does not parse.
        line = trim(line.substr(0, line.find(';')));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inside = equal_ignoring_ascii_case(trim(line.substr(1, line.size() - 2)), section);
            return true;
        }
        const auto eq = line.find('=');
        if (!inside || eq == std::string_view::npos ||
            !equal_ignoring_ascii_case(trim(line.substr(0, eq)), "PRESSURE_IDEAL")) {
            return true;
        }
        found = parse_f32(trim(line.substr(eq + 1)));
        return false;
    });
    return found;
}

std::optional<IdealPressures> ideal_pressures_from_text(std::string_view tyres_ini) {
    const auto front = pressure(tyres_ini, "FRONT");
    const auto rear = pressure(tyres_ini, "REAR");
    // One pressure without the other is dropped, so a caller is not handed a pair half filled with
    // the default 0.
    if (!front || !rear) return std::nullopt;
    return IdealPressures{*front, *rear};
}

std::optional<SetupAdjustables> setup_adjustables_from_text(std::string_view setup_ini) {
    SetupAdjustables flags;
    // Tells a text without sections, which gives nothing, from one whose sections are not setup
    // groups, which gives flags that are all false.
    bool any_section = false;
    each_line(setup_ini, [&](std::string_view line) {
        line = trim(line);
        if (!line.starts_with('[')) return true;
        any_section = true;
        // The name is taken as written: "[ WING_1]" or "[wing_1]" is not a wing.
        const std::string_view name = line.substr(1, line.find(']') - 1);
        // With no closing bracket, find returns npos and the name runs to the end of the line, so
        // "[WING" counts too. No prefix tested here begins another, so the order of the tests does
        // not matter.
        if (name.starts_with("WING")) {
            flags.wing = true;
        } else if (name.starts_with("ARB")) {
            flags.arb = true;
        } else if (name.starts_with("SPRING_RATE")) {
            flags.spring_rate = true;
        } else if (name.starts_with("DAMP")) {
            flags.damp = true;
        } else if (name.starts_with("DIFF")) {
            flags.diff = true;
        } else if (name.starts_with("ROD_LENGTH")) {
            flags.rod_length = true;
        } else if (name == "FRONT_BIAS") {
            // Compared whole, unlike the groups above: "FRONT_BIAS_X" does not count.
            flags.brake_bias = true;
        }
        return true;
    });
    if (!any_section) return std::nullopt;
    return flags;
}

std::optional<IdealPressures> read_ideal_pressures(std::string_view car_folder) {
    const auto text = read_car_data_file(car_folder, "tyres.ini");
    return text ? ideal_pressures_from_text(*text) : std::nullopt;
}

std::optional<SetupAdjustables> read_setup_adjustables(std::string_view car_folder) {
    const auto text = read_car_data_file(car_folder, "setup.ini");
    return text ? setup_adjustables_from_text(*text) : std::nullopt;
}

}  // namespace vd::ac
