#include "app/pages.h"

#include <imgui.h>

#include "kit/text_block.h"

namespace vd::app {

void missing_page_note(std::string_view what_is_missing) {
    ImGui::Dummy(ImVec2(0, 8));
    kit::empty_state_card(what_is_missing);
}

}  // namespace vd::app
