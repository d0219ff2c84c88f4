#pragma once

// The session set-up the DRIVE page edits and the race configuration is written from.

#include <cstdint>
#include <string>

#include "kept/plan.h"

namespace vd::session {

struct Session {
    std::string track;
    std::string track_config;
    std::string car;
    std::string skin;
    std::string password;
    std::string driver_name;
    std::uint64_t weather = 1;  // index into the weather choices
    std::uint32_t minutes = 30;
    std::uint32_t hour = 11;
    std::uint32_t ambient_c = 24;
    std::uint32_t road_offset = 8;
    std::uint32_t grip = 100;
    std::uint32_t laps = 5;
    std::uint32_t opponents = 9;
    std::uint32_t ai_level = 90;
    std::uint32_t start = 6;
    std::uint32_t practice_minutes = 10;
    std::uint32_t qualifying_minutes = 10;
    bool penalties = false;
    kept::Field field = kept::Field::SameCar;
    kept::SessionKind kind = kept::SessionKind::Practice;

    bool operator==(const Session&) const = default;
};

// The defaults with every value the plan holds put in. The plan's texts (car, circuit) are not taken
// here: they are matched against the installed content once it is known.
Session session_from_plan(const kept::Last& plan);

}  // namespace vd::session
