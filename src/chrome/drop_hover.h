#pragma once

// Files dragged over the window before they are let go. The window library reports only the drop; this
// watches the system's drag messages for the window and says how many files hover, so the launcher can
// show where they may go. One implementation per system (platform/linux: X11's drag protocol;
// platform/windows: an OLE drop target, which then takes the drop itself and passes it on).

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace vd::chrome {

struct DropHoverEvents {
    // The number of files over the window changed (0: they left, or were dropped).
    std::function<void(int files)> hovering;
    // Files dropped, where the watch takes the drop instead of the window library.
    std::function<void(std::vector<std::string> paths)> dropped;
};

class DropHover {
  public:
    virtual ~DropHover() = default;
    // Called on the window's thread after each round of the window library's event handling: finishes
    // what the messages seen during it asked for.
    virtual void after_events() {}
};

// Null where the system offers no way to watch (a window library without X11 or Windows underneath).
std::unique_ptr<DropHover> watch_drop_hover(GLFWwindow* window, DropHoverEvents events);

}  // namespace vd::chrome
