#pragma once

// What the frame calls of modules that are still being written, each under the name it will have. Every
// one does nothing or finds nothing, so the frame runs whole meanwhile; each goes once its module is in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vd::chrome {
class Gui;
}

namespace vd::app {

struct App;

// ---- patch builds ----

struct PatchVersions {
    std::vector<std::string> versions;  // in the site's order
    std::optional<std::string> recommended;
    bool operator==(const PatchVersions&) const = default;
};

}  // namespace vd::app
