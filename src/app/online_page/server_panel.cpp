// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/online_page/server_panel.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include <fmt/format.h>
#include <misc/cpp/imgui_stdlib.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "app/online_page/join.h"
#include "app/online_page/online_page.h"
#include "app/online_page/server_list.h"
#include "app/settings/rows.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/text.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/context_memory.h"
#include "kit/controls.h"
#include "kit/motion.h"
#include "kit/placeholder.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Family;
using kit::Slot;

// Turns a reason kept as a fragment into a sentence: "no car" becomes "No car." The full stop is
// added whatever the text ends with, so the text must come without one.
std::string sentence_start(std::string_view text) {
    return kit::capitalize_first(text) + ".";
}

// One line of text at the cursor, wrapped to the column.
void text_line(std::string_view text, float size, Colour c) {
    // The same style and width go into the measuring and the painting. If they differed, the text
    // would wrap to another number of lines than the reserved height allows for, and the next item
    // would overlap it.
    const float width = ImGui::GetContentRegionAvail().x;
    const kit::TextStyle style{Family::Proportional, size};
    const ImVec2 extent = kit::text_size(text, style, width);
    const kit::Response r = kit::reserve(0, {width, extent.y}, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, c, width);
}

// The toolkit adds its own item spacing after the dummy, so that much is taken off first: with a
// spacing of 4, space(12) places a dummy 8 high. A gap smaller than the spacing stops at zero
// instead of turning negative.
void space(float points) {
    ImGui::Dummy({0, std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y)});
}

// The circuit's preview covering the area and its outline fitted inside, both at opacity `e`.
void draw_art(App& app, const std::string& game_folder, const ac::TrackEntry& track, float e) {
    const float width = ImGui::GetContentRegionAvail().x;
    const kit::Response r = kit::reserve(0, {width, 132}, kit::Sense::Hover);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(6, 10);
    kit::fill_rect(painter, r.rect, radius, kit::theme_colour(Slot::background));
    const art::TrackArt paths = art::track_art_paths(game_folder, track.id, track.layout);
    // Either can stay empty without the other: with no preview the placeholder is painted, and
    // with no outline whatever lies beneath is left as it is.
    std::optional<art::Texture> preview, outline;
    if (app.thumbnails) {
        preview = app.thumbnails->texture_for(paths.preview, art::ThumbSize::Full);
        outline = app.thumbnails->texture_for(paths.outline, art::ThumbSize::Full);
    }
    // The fade as one byte for all four channels: `e` at 0.5 under a current opacity of 1 gives
    // lround(127.5) = 128. Both factors have to stay within 0 and 1 for the result to fit.
    const auto tint = static_cast<std::uint8_t>(std::lround(255.0f * e * kit::current_opacity()));
    const ImU32 white = kit::straight_rgba32(Colour{tint, tint, tint, tint});
    // The last argument intersects this clip with the one already set, so art in a partly scrolled
    // strip cannot paint outside the panel. It is popped after both pictures.
    painter.PushClipRect(r.rect.Min, r.rect.Max, true);
    if (preview) {
        art::paint_cover(painter, *preview, r.rect.Min, r.rect.Max, white, radius);
    } else {
        kit::PlaceholderArt placeholder = track_placeholder(track);
        // The outline is drawn over the placeholder, so the initials are dropped to keep them from
        // showing behind it.
        if (outline) placeholder.initials.clear();
        kit::paint_placeholder(painter, r.rect, placeholder, 1.0f, radius);
    }
    if (outline) {
        const ImRect inner{r.rect.Min + ImVec2(16, 16), r.rect.Max - ImVec2(16, 16)};
        // A texture without a width or height would divide by zero in the scale below.
        if (outline->width > 0 && outline->height > 0) {
            // The smaller ratio keeps the outline's proportions and lets it fit both ways. In an
            // inner area of 268 by 100, a 200 by 200 outline gets min(1.34, 0.5) = 0.5 and is
            // drawn 100 by 100.
            const float scale = std::min(inner.GetWidth() / static_cast<float>(outline->width),
                                         inner.GetHeight() / static_cast<float>(outline->height));
            const ImVec2 size{outline->width * scale, outline->height * scale};
            const ImVec2 at = inner.GetCenter() - size * 0.5f;
            painter.AddImage(outline->id, at, at + size, {0, 0}, {1, 1}, white);
        }
    }
    painter.PopClipRect();
}

// The installed cars as chips that wrap; a click chooses the car.
void server_car_chips(OnlinePageState& state, const PanelModel& model, std::span<const ac::CarEntry> cars) {
    // `installed_cars` holds indices into `cars`, so the model must have been built from this same
    // span.
    if (model.installed_cars.empty()) return;
    // Together with the automatic height this lets the area grow with its chips up to 150, after
    // which it scrolls.
    ImGui::SetNextWindowSizeConstraints({0, 0}, {FLT_MAX, 150});
    ImGui::BeginChild("server-car-chips", {0, 0}, ImGuiChildFlags_AutoResizeY, ImGuiWindowFlags_NoBackground);
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    bool first = true;
    for (std::size_t i : model.installed_cars) {
        // A name longer than the panel is cut to its width.
        const float room = std::max(right - ImGui::GetCursorScreenPos().x - 20, 20.0f);
        // After a chip the toolkit moves the cursor to the start of the next line, so the room is
        // that of a full line, not what is left beside the previous chip. The 20 taken off here is
        // added back to the chip's width below, and the two have to stay equal.
        const std::string label =
            kit::fitted_text(display_text(cars[i].name), {Family::Proportional, 12.0f}, room);
        const float width = kit::text_size(label, {Family::Proportional, 12.0f}).x + 20;
        if (!first) {
            ImGui::SameLine(0, 6);
            // SameLine has put the cursor behind the previous chip, so this asks whether the next
            // one still fits there. With the edge at 400, the cursor at 350 and a chip 80 wide,
            // 430 is past the edge and a new line starts.
            if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
        }
        first = false;
        // The index tells apart two cars whose shown names are the same.
        ImGui::PushID(static_cast<int>(i));
        // The lit chip comes from the model, while a click writes to the page's state. The choice
        // therefore passes through `panel_model` on the next frame before it shows.
        if (kit::choice_chip(label, model.car == cars[i].id).clicked) state.chosen_car = cars[i].id;
        ImGui::PopID();
    }
    ImGui::EndChild();
}

// Gathers what the app knows into `PanelInputs`, lets `panel_model` decide, and then draws from
// that model alone. `state.chosen` must hold a value, since it is dereferenced for the fade.
void draw_chosen_server(App& app, const ac::Listing& listing, const std::string& game_folder,
                        std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks,
                        std::span<const std::string> known_ids) {
    OnlinePageState& state = app.online;
    const float e = motion::appear_for_text(ImGui::GetID("server-panel-fade"), *state.chosen);
    // Asks for further frames until the fade has finished; otherwise it could stop halfway while
    // there is no input.
    if (e < 1) kit::request_repaint();
    const kit::OpacityScope fade(e);

    PanelInputs in{cars, tracks, known_ids, std::nullopt, state.chosen_car};
    // The Drive page's choice is an index, which may lie past the end of the list passed in, so it
    // is checked before use.
    if (app.chosen_car && *app.chosen_car < cars.size()) in.drive_car = cars[*app.chosen_car].id;
    // Until the process watch has a first result, the game counts as not running.
    in.game_running = app.process_watch.latest && app.process_watch.latest->game_running;
    in.start_pending = app.start_pending_since.has_value();
    in.have_game_folder = !game_folder.empty();
    const PanelModel model = panel_model(listing, in);
    // Stores the car the model settled on, so the next frame starts from it and not from a pick
    // the model has replaced.
    state.chosen_car = model.car;

    if (model.track) {
        draw_art(app, game_folder, tracks[*model.track], e);
        space(12);
    }
    text_line(model.title, 19, kit::theme_colour(Slot::text));
    text_line(model.circuit_line, 14, kit::theme_colour(Slot::accent));
    text_line(model.drivers_line, 12, kit::with_opacity(Slot::text, 153 / 255.0f));
    space(14);
    // Reserves a line one point high only to learn where the heading goes. The heading is painted
    // without moving the cursor, and the space(20) after it makes its room.
    const kit::Response heading = kit::reserve(0, {ImGui::GetContentRegionAvail().x, 1}, kit::Sense::Hover);
    kit::paint_small_heading(*ImGui::GetWindowDrawList(), heading.rect.Min, "Join in");
    space(20);

    // Without a game folder there is no installed content to compare with, so chips and missing
    // items would mean nothing. `join_off_reason` then gives the reason instead.
    if (in.have_game_folder) {
        server_car_chips(state, model, cars);
        if (!model.missing_cars.empty()) {
            space(8);
            text_line(missing_cars_line(model.missing_cars), 12, kit::theme_colour(Slot::accent_warm));
        }
        if (model.circuit_missing) text_line(*model.circuit_missing, 12, kit::theme_colour(Slot::bad));
    }
    if (const auto why = join_off_reason(model, in.have_game_folder)) {
        space(4);
        text_line(sentence_start(*why), 12, kit::with_opacity(Slot::text, 179 / 255.0f));
    }
    space(12);

    const float width = ImGui::GetContentRegionAvail().x;
    if (model.password_field) {
        ImGui::SetNextItemWidth(width);
        ImGui::InputTextWithHint("##server-password", "Password", &state.password,
                                 ImGuiInputTextFlags_Password);
        space(10);
    }
    // A waiting button is left enabled so that it shows its busy state and not a greyed one. The
    // flag is kept in a constant so that BeginDisabled and EndDisabled stay paired.
    const bool disabled = !model.joinable && !model.busy;
    if (disabled) ImGui::BeginDisabled();
    const kit::Response join = kit::accent_button(model.button, width, 48, model.busy);
    if (disabled) ImGui::EndDisabled();
    if (model.busy) kit::request_repaint();
    // Being clickable is not enough: a busy button is enabled too, so `joinable` is tested again.
    // The car is tested because it is dereferenced in the call.
    if (join.clicked && model.joinable && model.car) {
        start_join(app, ImGui::GetTime(), game_folder, model.request, *model.car, state.password,
                   model.title);
    }
    if (app.launch_message) {
        space(8);
        settings::warning_text(display_text(*app.launch_message));
    }
}

}  // namespace

// The folder is tested before the car: without a game no car can be found either, and the reader
// should hear the first cause. The text has no capital or full stop, because `sentence_start` adds
// them.
std::optional<std::string> join_off_reason(const PanelModel& model, bool have_game_folder) {
    if (model.joinable || model.busy) return std::nullopt;
    if (!have_game_folder) return std::string(k_no_game_to_join);
    if (!model.car) return std::string("none of its cars is installed here, so there is nothing to join in");
    return std::nullopt;  // the missing circuit says it
}

std::string readable_car_id(std::string_view id) {
    // The words are views into `id`; nothing is copied until the name is put together.
    std::vector<std::string_view> words;
    // Each pass takes the text up to the next separator, or to the end when there is none. For
    // "bmw_m3" the passes start at 0 and 4, then `at` becomes 7 and the loop ends. Separators in a
    // row give empty pieces, which are skipped.
    for (std::size_t at = 0; at <= id.size();) {
        const std::size_t end = std::min(id.find_first_of("_- ", at), id.size());
        if (end > at) words.push_back(id.substr(at, end - at));
        at = end + 1;
    }
    // The prefix goes only when another word follows, so the id "ks" still gives "KS" and not an
    // empty name.
    if (words.size() > 1 && (words.front() == "ks" || words.front() == "KS")) words.erase(words.begin());
    std::string name;
    for (const std::string_view word : words) {
        // "gt3" is upper-cased for its length and "f458" for having a digit within four
        // characters, while "abarth500" has digits but is too long and becomes "Abarth500".
        const bool digits = std::ranges::any_of(word, [](char c) { return c >= '0' && c <= '9'; });
        if (!name.empty()) name += ' ';
        name +=
            word.size() <= 3 || (digits && word.size() <= 4) ? to_upper(word) : kit::capitalize_first(word);
    }
    // An id of nothing but separators has no words, so it is returned as it stands.
    return name.empty() ? std::string(id) : name;
}

std::string missing_cars_line(std::span<const std::string> ids, std::size_t shown) {
    if (ids.empty()) return {};
    std::string names;
    for (std::size_t i = 0; i < std::min(ids.size(), shown); ++i)
        names += (i == 0 ? "" : ", ") + readable_car_id(ids[i]);
    // Counts only the cars left unnamed: five ids with three shown end in " and 2 more".
    if (ids.size() > shown) names += fmt::format(" and {} more", ids.size() - shown);
    return "Not installed here: " + names;
}

// Draws the address form and reports the press; the caller starts the join. JOIN is drawn only
// while the typed address gives a preview, so true is not returned for an address without one.
bool draw_join_section(JoinFields& fields, const kept::Settings& settings,
                       const std::optional<std::string>& launch_message) {
    bool pressed = false;
    settings::settings_section("JOIN A SERVER", [&] {
        settings::text_field_row("ADDRESS", "192.168.1.20:9600", fields.address, false);
        // Worked out after the address field has been drawn, so the warning and the preview follow
        // the typing within the same frame.
        const JoinSectionView view = join_section_view(fields.address);
        if (view.warning) settings::warning_text(*view.warning);
        settings::text_field_row("PASSWORD", "only if it has one", fields.password, true);
        settings::hint_text("A friend's server or one on your network: its address and port.");
        if (view.preview) {
            ImGui::Dummy({0, 6});
            settings::value_row("IT WILL JOIN", *view.preview);
            ImGui::Dummy({0, 6});
            pressed = settings::action_button("JOIN", true).clicked;
            if (launch_message) settings::warning_text(display_text(*launch_message));
        }
    });
    settings::settings_section("WHAT WAS JOINED LAST", [&] {
        if (settings.last_server) {
            settings::value_row("ADDRESS", *settings.last_server);
        } else {
            settings::hint_text("None yet.");
        }
        settings::hint_text("The address is remembered; a password never is.");
    });
    settings::settings_section("WHAT IS NOT HERE", [] {
        settings::hint_text("Public servers are in the Server view, with filters and what you are missing.");
    });
    return pressed;
}

// The child is inset by 16 on each side, hence 32 off its size. Either view may start a join while
// it draws, but going back is left to the caller through the return value.
bool draw_server_panel(App& app, const ImRect& area, const std::string& game_folder,
                       std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks,
                       std::span<const std::string> known_ids, bool back_to_list) {
    OnlinePageState& state = app.online;
    kit::paint_card_surface(*ImGui::GetWindowDrawList(), area, 0.0f);
    ImGui::SetCursorScreenPos(area.Min + ImVec2(16, 16));
    ImGui::BeginChild("online-panel", area.GetSize() - ImVec2(32, 32), false, ImGuiWindowFlags_NoBackground);

    bool back = false;
    if (back_to_list) {
        back = kit::secondary_button("‹  All servers", 130, 30).clicked;
        ImGui::SameLine(0, 12);
    }
    constexpr std::array<std::string_view, 2> views = {"Server", "By address"};
    // Gives a value only when a segment was picked, so the current view stays otherwise.
    if (auto picked = kit::segmented_choice(0x5e77e4, views, state.by_address ? 1 : 0, 30)) {
        state.by_address = *picked == 1;
    }
    space(12);

    if (state.by_address) {
        if (draw_join_section(app.online.join, app.kept, app.launch_message)) {
            join_typed_address(app, ImGui::GetTime(), game_folder, cars);
        }
    } else {
        const ac::Listing* found = find_server(state.servers, state.chosen);
        if (!found) {
            space(30);
            text_line("Choose a server from the list to see what it runs and join it.", 14,
                      kit::with_opacity(Slot::text, 153 / 255.0f));
        } else {
            // A copy, so the model and a join started while drawing keep a steady listing even if
            // the server list changes under the pointer.
            const ac::Listing listing = *found;
            draw_chosen_server(app, listing, game_folder, cars, tracks, known_ids);
        }
    }
    // Reached from every branch above, since BeginChild needs its EndChild whatever was drawn.
    ImGui::EndChild();
    return back;
}

}  // namespace vd::app
