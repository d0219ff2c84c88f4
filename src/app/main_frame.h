#pragma once

// The main frame: the sidebar, the header strip and the current page in the content area.

#include <array>
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.h"

namespace vd::app {

inline constexpr float k_sidebar_width = 228;

// Where sidebar row `index` (a row of the page table) stands, for a panel with top-left `origin` and bottom
// edge `bottom`.
ImRect sidebar_row_rect(ImVec2 origin, float bottom, std::size_t index);

enum class MachineState : std::uint8_t { Running, Off, Unreported };
struct MachineStates {
    MachineState steam = MachineState::Unreported;
    MachineState game = MachineState::Unreported;
    MachineState engineer = MachineState::Unreported;
    bool operator==(const MachineStates&) const = default;
};
MachineStates machine_states(const std::optional<instance::RunningPrograms>& latest, bool engineer_found);

// The driver's initial for the sidebar's circle: the first character upper-cased, "?" for no name.
std::string driver_initial(std::string_view name);

// Lists the chosen car's liveries when the chosen car is not the one listed last, and points the
// session's livery at one of them (the same one when the car has it, else the first, else none).
void refresh_chosen_car_liveries(App& app, const std::string& game_folder,
                                 const std::vector<ac::CarEntry>& cars);

// One frame of the central panel over `panel`, the page sliding in with entrance progress `entrance`.
void draw_main_frame(App& app, chrome::Gui& gui, const ImRect& panel, float entrance);

}  // namespace vd::app
