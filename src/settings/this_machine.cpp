#include "settings/this_machine.h"

#include "kit/text_block.h"

namespace vd::settings {

void draw_this_machine_view(app::App&) {
    kit::empty_state_card(
        "What was found on this machine \u2014 the game, where the session is written, the Steam account, "
        "the bridge and the shader patch \u2014 is not shown in this build yet.");
}

}  // namespace vd::settings
