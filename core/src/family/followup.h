#pragma once

// The engineer's follow-up notes: one small JSON file per car and circuit in the `followup` folder of the
// data folder, holding the last session the engineer followed there. The launcher only reads them; every
// read goes to the disk, and any problem with a file means there is no note.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"
#include "platform/platform.h"

namespace vd::family {

enum class Severity : std::uint8_t { Info, Warning, Critical };

// One setup parameter the engineer wants changed.
struct Parameter {
    std::string name;
    float current = 0.0f;
    float target = 0.0f;
    std::string unit;
    bool operator==(const Parameter&) const = default;
};

// One finding the engineer said.
struct Said {
    std::string component;
    std::string category;
    Severity severity = Severity::Info;
    std::string message;
    std::vector<Parameter> parameters;  // empty when the file leaves them out
    bool operator==(const Said&) const = default;
};

// The last session followed for one car and circuit: the whole content of one file.
struct Remembered {
    std::string started;
    std::string car;
    std::string track;
    std::uint64_t laps = 0;
    std::int32_t best_ms = 0;
    std::vector<Said> findings;
    bool operator==(const Remembered&) const = default;
};

constexpr auto json_mapping(const Parameter*) {
    using namespace vd::json;
    return record<Parameter>("Parameter", field("name", &Parameter::name, required),
                             field("current", &Parameter::current, required),
                             field("target", &Parameter::target, required),
                             field("unit", &Parameter::unit, required));
}

constexpr auto json_mapping(const Said*) {
    using namespace vd::json;
    return record<Said>("Said", field("component", &Said::component, required),
                        field("category", &Said::category, required),
                        field("severity", &Said::severity, required),
                        field("message", &Said::message, required), field("parameters", &Said::parameters));
}

constexpr auto json_mapping(const Remembered*) {
    using namespace vd::json;
    return record<Remembered>(
        "Remembered", field("started", &Remembered::started, required),
        field("car", &Remembered::car, required), field("track", &Remembered::track, required),
        field("laps", &Remembered::laps, required), field("best_ms", &Remembered::best_ms, required),
        field("findings", &Remembered::findings, required));
}

// Where the notes are. Holds nothing else: no cache.
struct FollowupStore {
    std::string folder;
};

// A note larger than this is no note.
inline constexpr std::size_t k_followup_read_limit = 10u << 20;

// `followup` in the given data folder. Creates nothing.
FollowupStore followup_store_in(std::string data_folder);

// The note's file name: FNV-1a 64 over the car id, the byte 0x1F and the circuit id, as 16 lower-case
// hexadecimal digits and ".json". Every layout of a circuit shares the file.
std::string followup_file_name(std::string_view car_id, std::string_view circuit_id);

// One note from the text of its file: the object or array form, only white space after it, and no
// parameter value beyond the f32 range.
Result<Remembered> parse_followup(std::string_view text);

// The note for the car and circuit, or none when it cannot be had for any reason. Never changes the file.
std::optional<Remembered> read_followup(const FollowupStore& store, std::string_view car_id,
                                        std::string_view circuit_id);

}  // namespace vd::family

// The severity is its variant's name as a string, matched exactly.
template <>
struct vd::json::Codec<vd::family::Severity> {
    static Result<void> read(Reader& r, vd::family::Severity& out);
    static void write(Writer& w, const vd::family::Severity& value);
};
