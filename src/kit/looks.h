#pragma once

// The look settings the visual kit reads. The settings record keeps the same two enums and copies its
// appearance fields into a `Looks` when it installs the theme.

#include <cstdint>
#include <string>

namespace vd {

enum class Corners : std::uint8_t { Square = 0, Soft = 1, Round = 2 };
enum class Motion : std::uint8_t { Full = 0, Reduced = 1, Off = 2 };

struct Looks {
    std::string palette = "Terminal";
    bool monospace = false;
    Corners corners = Corners::Soft;
    Motion motion = Motion::Full;

    bool operator==(const Looks&) const = default;
};

}  // namespace vd
