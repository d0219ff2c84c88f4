#include "kept/presets.h"

#include <algorithm>

#include "base/text.h"

namespace vd::kept {

namespace {

template <class T>
Result<std::vector<T>> read_list(json::Reader& reader) {
    std::vector<T> list;
    if (auto ok = json::read(reader, list); !ok) return std::unexpected(ok.error());
    return list;
}

}  // namespace

Result<std::vector<Preset>> read_preset(json::Reader& reader) {
    return read_list<Preset>(reader);
}

Result<std::vector<Companion>> read_companion(json::Reader& reader) {
    return read_list<Companion>(reader);
}

bool keep_preset(std::vector<Preset>& presets, std::string_view name, const Last& plan) {
    name = trim(name);
    if (name.empty()) return false;
    auto same = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.name == name; });
    if (same != presets.end())
        same->what = plan;
    else
        presets.push_back(Preset{std::string(name), plan});
    return true;
}

void forget_preset(std::vector<Preset>& presets, std::string_view name) {
    std::erase_if(presets, [&](const Preset& p) { return p.name == name; });
}

}  // namespace vd::kept
