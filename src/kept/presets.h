#pragma once

// Presets (a session plan kept under a name) and companions (programs started beside the game), both
// kept in lists inside the settings file.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"
#include "kept/plan.h"

namespace vd::kept {

struct Preset {
    std::string name;
    SessionPlan what;
    bool operator==(const Preset&) const = default;
};

struct Companion {
    std::string name;
    std::string path;
    std::string args;  // split at white space when started; quotation marks group nothing
    // Seconds after the one before it started. Any finite value is kept; the starter limits its wait to
    // 0..120 s. A value too large for a float reads as 120 (see read_kept).
    float delay = 0.0f;
    bool enabled = true;
    bool close_with_game = true;
    bool operator==(const Companion&) const = default;
};

constexpr auto json_mapping(const Preset*) {
    using json::field;
    return json::record<Preset>("Preset", field("name", &Preset::name, json::required),
                                field("what", &Preset::what, json::required));
}

constexpr auto json_mapping(const Companion*) {
    using json::field;
    return json::record<Companion>("Companion", field("name", &Companion::name, json::required),
                                   field("path", &Companion::path, json::required | json::path),
                                   field("args", &Companion::args), field("delay", &Companion::delay),
                                   field("enabled", &Companion::enabled),
                                   field("close_with_game", &Companion::close_with_game));
}

// Saves `plan` under `name` trimmed: the first preset of that name gets the plan and keeps its place,
// else a new one is appended. A name of white space only saves nothing. True when the list changed.
bool keep_preset(std::vector<Preset>& presets, std::string_view name, const SessionPlan& plan);
// Removes every preset named `name`.
void forget_preset(std::vector<Preset>& presets, std::string_view name);

}  // namespace vd::kept
