#pragma once

// Stands in for the reader of the engineer's follow-up notes until it joins the core: the same names,
// and no note is ever found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vd::family {

enum class Severity : std::uint8_t { Info, Warning, Critical };

struct Parameter {
    std::string name;
    float current = 0.0f;
    float target = 0.0f;
    std::string unit;
    bool operator==(const Parameter&) const = default;
};

struct Said {
    std::string component;
    std::string category;
    Severity severity = Severity::Info;
    std::string message;
    std::vector<Parameter> parameters;
    bool operator==(const Said&) const = default;
};

struct Remembered {
    std::string started;
    std::string car;
    std::string track;
    std::uint64_t laps = 0;
    std::int32_t best_ms = 0;
    std::vector<Said> findings;
    bool operator==(const Remembered&) const = default;
};

struct FollowupStore {
    std::string folder;
};

inline FollowupStore followup_store(const platform::Os&) {
    return {};
}

inline std::optional<Remembered> read_followup(const FollowupStore&, std::string_view, std::string_view) {
    return std::nullopt;
}

}  // namespace vd::family
