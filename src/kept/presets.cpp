/*
 * Edits the caller's preset list by name, in place; names are compared byte for byte, so case
 * matters.
 */
#include "kept/presets.h"

#include <algorithm>

#include "base/text.h"

namespace vd::kept {

bool keep_preset(std::vector<Preset>& presets, std::string_view name, const SessionPlan& plan) {
    name = trim(name);
    if (name.empty()) return false;
    auto same = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.name == name; });
    if (same != presets.end())
        same->what = plan;
    else
        presets.push_back(Preset{std::string(name), plan});
    return true;
}

// The name is not trimmed here, unlike in keep_preset: "club " leaves "club" alone.
void forget_preset(std::vector<Preset>& presets, std::string_view name) {
    std::erase_if(presets, [&](const Preset& p) { return p.name == name; });
}

}  // namespace vd::kept
