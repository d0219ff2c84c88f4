#pragma once

// A car's data files (content/cars/<id>/data/*.ini) come loose in its data folder or packed in data.acd
// beside it. The catalogue needs two of them: tyres.ini for the ideal pressures and setup.ini for the
// setup groups the car offers.

#include <optional>
#include <string>
#include <string_view>

namespace vd::ac {

struct IdealPressures {
    float front = 0.0f;  // in the unit the car's tyres.ini uses
    float rear = 0.0f;
    bool operator==(const IdealPressures&) const = default;
};

// Which setup groups a car's setup.ini has.
struct SetupAdjustables {
    bool wing = false;
    bool arb = false;
    bool spring_rate = false;
    bool damp = false;
    bool diff = false;
    bool brake_bias = false;
    bool rod_length = false;
    bool operator==(const SetupAdjustables&) const = default;
};

// The text of data/<name> in the car folder; when that is missing, unreadable or not UTF-8, the entry of
// that name in the car's data.acd.
std::optional<std::string> read_car_data_file(std::string_view car_folder, std::string_view name);

// PRESSURE_IDEAL of `section` in an INI text. The first such key of the section decides, even when its
// value is not a number.
std::optional<float> ini_section_float(std::string_view text, std::string_view section);

std::optional<IdealPressures> ideal_pressures_from_text(std::string_view tyres_ini);
std::optional<SetupAdjustables> setup_adjustables_from_text(std::string_view setup_ini);

std::optional<IdealPressures> read_ideal_pressures(std::string_view car_folder);
std::optional<SetupAdjustables> read_setup_adjustables(std::string_view car_folder);

}  // namespace vd::ac
