#include "app/stand_ins.h"

#include <algorithm>

#include <imgui.h>

#include "app/app.h"

namespace vd::app {

void drop_garage_car_cache(App&) {}

void draw_after_drive_card(App& app, chrome::Gui&) {
    // Until the card is drawn, Escape still lets the driver out of it.
    if (app.debrief && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) app.debrief.reset();
}

}  // namespace vd::app
