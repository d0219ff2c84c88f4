#include "app/main_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ambient/ambient.h"
#include "app/status/toast.h"
#include "app/title_bar.h"
#include "art/art_paths.h"
#include "base/text.h"
#include "base/version.h"
#include "kit/key_hash.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

// The sidebar's rows tighten down to this pitch on a short window; shorter still (a large zoom on the
// smallest window), the machine block is left out so that every row keeps its place.
constexpr float k_tightest_row_pitch = 32;

bool shows_machine_block(float top, float bottom) {
    const auto rows = static_cast<float>(k_pages.size());
    return bottom - 188 - (top + 84) >= k_tightest_row_pitch * rows - 4;
}

using kit::Colour;
using kit::Slot;

// True when the row moves (a running program's halo breathes with full motion).
bool paint_machine_row(ImDrawList& painter, float x0, float y, std::string_view label, MachineState state) {
    bool moves = false;
    const ImVec2 dot{x0 + 32, y};
    switch (state) {
        case MachineState::Running: {
            const bool full = kit::current_looks().motion == Motion::Full;
            const float t = static_cast<float>(ImGui::GetTime());
            const float halo = full ? 4 + 4 * (0.5f - 0.5f * std::cos(2.2f * t)) : 6.0f;
            painter.AddCircleFilled(dot, halo, kit::paint_colour(kit::with_opacity(Slot::good, 0.18f)));
            painter.AddCircleFilled(dot, 4, kit::paint_colour(kit::theme_colour(Slot::good)));
            moves = full;
            break;
        }
        case MachineState::Off:
            painter.AddCircle(dot, 3.5f, kit::paint_colour(kit::with_opacity(Slot::text, 0.35f)), 0, 1.2f);
            break;
        case MachineState::Unreported:
            painter.AddCircleFilled(dot, 3, kit::paint_colour(kit::with_opacity(Slot::text, 0.2f)));
            break;
    }
    kit::paint_text_left_centred(painter, {x0 + 46, y}, label, {kit::Family::Proportional, 12.5f},
                                 kit::with_opacity(Slot::text, 0.8f));
    const kit::TextStyle word{kit::Family::Proportional, 12.0f};
    switch (state) {
        case MachineState::Running:
            kit::paint_text_right_centred(painter, {x0 + 202, y}, "running", word,
                                          kit::theme_colour(Slot::good));
            break;
        case MachineState::Off:
            kit::paint_text_right_centred(painter, {x0 + 202, y}, "off", word,
                                          kit::with_opacity(Slot::text, 0.4f));
            break;
        case MachineState::Unreported:
            kit::paint_text_right_centred(painter, {x0 + 202, y}, "\u2014", word,
                                          kit::with_opacity(Slot::text, 0.4f));
            break;
    }
    return moves;
}

// How often a running program's halo is drawn again while the window is in front.
constexpr auto k_halo_frame = std::chrono::milliseconds(100);

// Draws the sidebar; the page of a clicked row, if any. The halos breathe only while `lively`.
std::optional<Page> draw_sidebar(App& app, const ImRect& panel, bool lively) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float x0 = panel.Min.x, y0 = panel.Min.y, bottom = panel.Max.y;
    kit::fill_rect(painter, {x0, y0, x0 + k_sidebar_width, bottom}, 0,
                   kit::scaled(kit::surface_colour(), 0.92f));
    painter.AddLine({x0 + k_sidebar_width, y0}, {x0 + k_sidebar_width, bottom},
                    kit::paint_colour(kit::with_opacity(Slot::line, 0.7f)), 1.0f);

    kit::paint_logo_mark(painter, {x0 + 22, y0 + 22, x0 + 52, y0 + 46}, 1.0f, true);
    const kit::TextStyle title{kit::Family::Monospace, 15.0f};
    kit::paint_text(painter, {x0 + 62, y0 + 20}, "VELO", title, kit::theme_colour(Slot::accent_warm));
    kit::paint_text(painter, {x0 + 62 + kit::text_size("VELO", title).x, y0 + 20}, "DECK", title,
                    kit::theme_colour(Slot::accent));
    kit::paint_text(painter, {x0 + 62, y0 + 42}, "Assetto Corsa  \u00b7  " + std::string(k_app_version),
                    {kit::Family::Proportional, 11.5f}, kit::with_opacity(Slot::text, 0.5f));

    // The marker glides to the current page's row.
    std::size_t current = 0;
    for (std::size_t i = 0; i < k_pages.size(); ++i) {
        if (k_pages[i].page == app.page) {
            current = i;
            break;
        }
    }
    const float target = sidebar_row_rect(panel.Min, bottom, current).Min.y - y0;
    const float marker = y0 + kit::animate_value(ImGui::GetID("sidebar-marker"), target, 0.24f);
    const float row_height = sidebar_row_rect(panel.Min, bottom, current).GetHeight();
    kit::fill_rect(painter, {x0 + 12, marker, x0 + 216, marker + row_height}, kit::corner_radius(8, 12),
                   kit::with_opacity(Slot::accent, 0.14f));
    const float bar = marker + row_height / 2;
    kit::fill_rect(painter, {x0 + 12, bar - 10, x0 + 15, bar + 10}, kit::corner_radius(2, 3),
                   kit::theme_colour(Slot::accent_warm));

    std::optional<Page> clicked;
    for (std::size_t i = 0; i < k_pages.size(); ++i) {
        const PageEntry& row = k_pages[i];
        const ImGuiID id = kit::widget_id(kit::key_hash_text("sidebar") ^ kit::key_hash_text(row.label));
        const float a = motion::appear(id, 0.05f + 0.035f * static_cast<float>(i));
        ImRect rect = sidebar_row_rect(panel.Min, bottom, i);
        rect.Translate({-(1 - a) * 14, 0});
        const kit::Response r = kit::interact(id, rect, kit::Sense::Click);
        const float h = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f);
        const bool on = row.page == app.page;
        if (h > 0.01f && !on)
            kit::fill_rect(painter, rect, kit::corner_radius(8, 12),
                           kit::with_opacity(Slot::text, 0.05f * h));
        const Colour icon =
            on ? kit::theme_colour(Slot::accent) : kit::with_opacity(Slot::text, 0.62f + 0.3f * h);
        const Colour label =
            on ? kit::theme_colour(Slot::text) : kit::with_opacity(Slot::text, 0.62f + 0.3f * h);
        const float middle = rect.GetCenter().y;
        const ImVec2 centre{rect.Min.x + 26 + 2 * h, middle};
        kit::draw_icon(painter, row.icon, {centre.x - 9, centre.y - 9, centre.x + 9, centre.y + 9},
                       kit::scaled(icon, a));
        kit::paint_text_left_centred(painter, {rect.Min.x + 50 + 2 * h, middle}, row.label,
                                     {kit::Family::Proportional, 14.5f}, kit::scaled(label, a));
        if (r.hovered) kit::show_pointing_hand();
        if (r.clicked) clicked = row.page;
    }

    // This machine.
    if (!shows_machine_block(y0, bottom)) return clicked;
    const ImRect block{x0 + 12, bottom - 176, x0 + 216, bottom - 14};
    kit::fill_rect(painter, block, kit::corner_radius(9, 14), kit::with_opacity(Slot::background, 0.7f));
    kit::stroke_inside(painter, block, kit::corner_radius(9, 14), 1.0f, kit::with_opacity(Slot::line, 0.7f));
    kit::paint_small_heading(painter, {x0 + 26, bottom - 164}, "This machine");
    const MachineStates states = machine_states(app.process_watch.latest, app.engineer_path.has_value());
    bool moves = paint_machine_row(painter, x0, bottom - 134, "Steam", states.steam);
    moves |= paint_machine_row(painter, x0, bottom - 112, "Assetto Corsa", states.game);
    moves |= paint_machine_row(painter, x0, bottom - 90, "Engineer", states.engineer);
    if (moves && lively && app.window) app.window->request_repaint_after(k_halo_frame);

    const std::string& name = app.session.driver_name;
    painter.AddCircleFilled({x0 + 38, bottom - 40}, 13,
                            kit::paint_colour(kit::with_opacity(Slot::accent, 0.2f)));
    kit::paint_text_centred(painter, {x0 + 38, bottom - 40}, driver_initial(name),
                            {kit::Family::Monospace, 13.0f}, kit::theme_colour(Slot::accent));
    kit::paint_text_left_centred(painter, {x0 + 60, bottom - 40},
                                 name.empty() ? std::string_view("Driver") : name,
                                 {kit::Family::Proportional, 14.0f}, kit::theme_colour(Slot::text));
    return clicked;
}

void centred_notice(std::string_view text, float size, Colour c) {
    ImGui::Dummy({0, 60});
    const kit::TextStyle style{kit::Family::Proportional, size};
    const float available = ImGui::GetContentRegionAvail().x;
    const ImVec2 text_extent = kit::text_size(text, style);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (available - text_extent.x) / 2));
    const kit::Response r = kit::reserve(0, text_extent, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, c);
}

// The pages that need the game: "looking", "not found", or the catalogue to draw with.
std::shared_ptr<const ac::Catalogue> catalogue_gate(App& app) {
    auto catalogue = received_catalogue(app);
    if (!catalogue) {
        centred_notice("looking for the game", 14, kit::with_opacity(Slot::text, 0.7f));
        if (app.window) app.window->request_repaint_after(std::chrono::milliseconds(80));
        return nullptr;
    }
    if (!catalogue->game_folder) {
        centred_notice("no Assetto Corsa installation was found", 15, kit::theme_colour(Slot::accent_warm));
        return nullptr;
    }
    return catalogue;
}

void draw_page(App& app, chrome::Gui& gui, const ImRect& panel) {
    const PageEntry& entry = page_entry(app.page);
    auto catalogue = entry.waits_for_catalogue ? catalogue_gate(app) : received_catalogue(app);
    if (entry.waits_for_catalogue) {
        if (!catalogue) return;
        refresh_chosen_car_liveries(app, *catalogue->game_folder, catalogue->cars);
    }
    entry.draw(app, PageFrame{gui, panel, std::move(catalogue)});
}

// The strip moves the window while dragged and fills the screen (or gives it back) on a double click.
void drag_the_window(chrome::Gui& gui, const ImRect& strip) {
    const kit::Response r = kit::interact(ImGui::GetID("title-strip"), strip, kit::Sense::Drag);
    const ImGuiIO& io = ImGui::GetIO();
    if (r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        if (const auto& window = gui.window()) {
            window->send(gui.maximised() ? chrome::ViewportCommand::LeaveFullScreen
                                         : chrome::ViewportCommand::FillScreen);
        }
        return;
    }
    // Where the pointer took hold of the window: the window follows it so the pointer stays there.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID grab_x = ImGui::GetID("title-grab-x"), grab_y = ImGui::GetID("title-grab-y");
    if (ImGui::IsItemActivated()) {
        memory->SetFloat(grab_x, io.MousePos.x);
        memory->SetFloat(grab_y, io.MousePos.y);
    }
    if (r.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
        gui.move_window_by(io.MousePos.x - memory->GetFloat(grab_x, io.MousePos.x),
                           io.MousePos.y - memory->GetFloat(grab_y, io.MousePos.y));
    }
}

}  // namespace

ImRect sidebar_row_rect(ImVec2 origin, float bottom, std::size_t index) {
    // Between the brand and the machine block (or the panel's foot where the block is left out), less a
    // gap: 46 points a row where all fit, tighter where they do not.
    const float room = (shows_machine_block(origin.y, bottom) ? bottom - 188 : bottom - 14) - (origin.y + 84);
    const auto rows = static_cast<float>(k_pages.size());
    const float pitch = std::clamp((room + 4) / rows, k_tightest_row_pitch, 46.0f);
    float top = origin.y + 84 + pitch * static_cast<float>(index);
    if (index < k_pages.size() && k_pages[index].place == SidebarPlace::Pinned) {
        // Pinned rows stand apart, stacked upwards from above the machine block (the last row lowest),
        // never on a row above it.
        const auto below = static_cast<float>(k_pages.size() - 1 - index);
        top = std::max(top, bottom - 234 - pitch * below);
    }
    return {origin.x + 12, top, origin.x + 216, top + pitch - 4};
}

MachineStates machine_states(const std::optional<instance::RunningPrograms>& latest, bool engineer_found) {
    MachineStates states;
    if (!latest) return states;
    const auto state = [](bool on) { return on ? MachineState::Running : MachineState::Off; };
    states.steam = state(latest->steam_running);
    states.game = state(latest->game_running);
    if (engineer_found) states.engineer = state(latest->engineer_pid.has_value());
    return states;
}

std::string driver_initial(std::string_view name) {
    if (name.empty()) return "?";
    const std::size_t length = std::max<std::size_t>(1, utf8_sequence_length(name, 0));
    return to_upper(name.substr(0, length));
}

void refresh_chosen_car_liveries(App& app, const std::string& game_folder,
                                 const std::vector<ac::CarEntry>& cars) {
    if (!app.chosen_car || *app.chosen_car >= cars.size()) return;
    const std::string& car = cars[*app.chosen_car].id;
    ChosenCarLiveries& list = app.drive_page.liveries;
    if (car == list.car_id) return;
    list.liveries = ac::car_liveries(game_folder, car);
    const auto kept = std::ranges::find(list.liveries, app.session.skin, &ac::Livery::id);
    list.index = kept == list.liveries.end() ? 0 : static_cast<std::size_t>(kept - list.liveries.begin());
    app.session.skin = list.liveries.empty() ? std::string() : list.liveries[list.index].id;
    list.previews.clear();
    for (const ac::Livery& livery : list.liveries)
        list.previews.push_back(art::skin_preview_path(game_folder, car, livery.id));
    list.car_id = car;
}

void draw_main_frame(App& app, chrome::Gui& gui, const ImRect& panel, float entrance) {
    // While the game runs, the launcher behind it draws nothing it is not asked to.
    gui.set_rest_in_background(app.process_watch.latest && app.process_watch.latest->game_running);
    const double untouched = ImGui::GetTime() - gui.last_input_time();
    // Like the background, the running halos and the pulses that show a state (the game starting or
    // running) rest once the window has gone untouched for a while: Steam runs on most players' machines
    // the whole day, and the game for hours with the launcher in front of it on another screen.
    const bool touched_lately = untouched < ambient::k_ambient_rest_after_seconds;
    motion::set_resting(!touched_lately);
    const bool lively = gui.focused() && touched_lately;
    if (auto clicked = draw_sidebar(app, panel, lively)) app.page = *clicked;
    const float left = panel.Min.x + k_sidebar_width;
    ambient::draw_ambient(*ImGui::GetWindowDrawList(), left, panel.Min.y, panel.Max.x, panel.Max.y,
                          !app.kept.calm && touched_lately);

    // Header strip: the title row, and the window's handle around it.
    const ImRect strip{left + 18, panel.Min.y + 4, panel.Max.x - 8, panel.Min.y + 62};
    bool search_pressed = false;
    // A notice too wide for the header beside the search field has the search fold to its magnifier.
    const bool notice_on = app.notice && ImGui::GetTime() - app.notice->shown_at <= k_notice_seconds;
    const bool compact_search =
        notice_on && notice_place_of(*app.notice, panel.Max.x, page_title(app.page)).compact_search;
    draw_page_header(gui, {strip.Min.x + 14, strip.Min.y, strip.Max.x - 14, strip.Max.y},
                     page_title(app.page), search_pressed, compact_search);
    if (search_pressed) {
        app.command_palette.palette_query.clear();
        app.command_palette.palette_row = 0;
        app.command_palette.palette_open = true;
    }
    drag_the_window(gui, strip);

    // Content area: the page slides up and fades in as it enters.
    const float d = (1 - entrance) * 14;
    const ImRect content{left + 24, panel.Min.y + 66 + d, panel.Max.x - 24, panel.Max.y - 18 + d};
    ImGui::SetCursorScreenPos(content.Min);
    kit::OpacityScope fade(std::clamp(entrance * 0.85f + 0.15f, 0.0f, 1.0f));
    ImGui::PushClipRect({left, panel.Min.y + 66}, panel.Max, true);
    ImGui::BeginChild("content", content.GetSize(), ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground);
    ImGui::PushClipRect({left, panel.Min.y + 66}, panel.Max, true);
    draw_page(app, gui, panel);
    ImGui::PopClipRect();
    ImGui::EndChild();
    ImGui::PopClipRect();
}

}  // namespace vd::app
