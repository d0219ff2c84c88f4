#pragma once

// The LIBRARY page's state that the App keeps between frames.

#include <cstdint>

namespace vd::app {

enum class LibraryView : std::uint8_t { Cars, Circuits, Screenshots, Replays, AddContent };

struct LibraryState {
    LibraryView view = LibraryView::Cars;
};

}  // namespace vd::app
