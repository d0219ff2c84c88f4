#include "app/stand_ins.h"

#include <algorithm>

#include <imgui.h>

#include "app/app.h"

namespace vd::app {

bool same_program(std::string_view a, std::string_view b) {
    const auto file_name = [](std::string_view path) {
        const auto cut = path.find_last_of("/\\");
        return cut == std::string_view::npos ? path : path.substr(cut + 1);
    };
    const std::string_view x = file_name(a), y = file_name(b);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(x, y, [&](char p, char q) { return lower(p) == lower(q); });
}

void drop_records_cache(App&) {}
void drop_garage_car_cache(App&) {}

std::optional<std::uint32_t> best_time_for(App&, std::string_view, std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<Remembered> read_followup(const App&, std::string_view, std::string_view) {
    return std::nullopt;
}

void update_driver(App&, chrome::Gui&, float, float, float) {}

void draw_after_drive_card(App& app, chrome::Gui&) {
    // Until the card is drawn, Escape still lets the driver out of it.
    if (app.debrief && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) app.debrief.reset();
}

}  // namespace vd::app
