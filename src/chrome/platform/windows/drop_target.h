#pragma once

// Windows: the launcher's window as an OLE drop target. The system then tells it when files enter, move
// over and leave the window, and hands it the drop, which it passes on as the window library would.

#include <ole2.h>

#include "chrome/drop_hover.h"

namespace vd::chrome {

// A new drop target holding one reference. Files are offered as the shell offers them (CF_HDROP); any
// other drag is refused and reports no files.
IDropTarget* new_drop_target(DropHoverEvents events);

}  // namespace vd::chrome
