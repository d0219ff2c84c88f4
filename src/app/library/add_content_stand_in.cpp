// Stands in for the add-content area until it is built; goes when add_content.cpp comes.

#include "app/library/add_content_panel.h"

#include "kit/text_block.h"

namespace vd::app {

void add_content_panel(App&, const std::optional<std::string>&, const std::optional<std::string>&) {
    kit::dim_note("Drop a car or a circuit, as a folder or an archive, on the window to add it to the game.");
}

}  // namespace vd::app
