#pragma once

// A picker grid's list of cards, kept between frames by the page that shows it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "games/assetto_corsa/content/content_lists.h"

namespace vd::app {

// What a picker grid shows, worked out again only when one of the inputs changed.
struct PickerList {
    ac::FilteredList filtered;
    bool filled = false;
    std::uint64_t generation = 0;
    std::string search;
    std::uint8_t sort = 0;
    std::vector<std::string> starred;
    std::optional<std::string> class_filter;
    bool recent_only = false;
    std::vector<std::string> recent;
    std::vector<std::uint32_t> shown;
    std::size_t passes = 0;  // how often the list was worked out
};

}  // namespace vd::app
