// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/drive/drive_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cards/card_lists.h"
#include "app/cards/card_rows.h"
#include "app/cards/content_marks.h"
#include "app/drive/drive_bar.h"
#include "app/drive/drive_hero.h"
#include "app/drive/session_panel.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "games/assetto_corsa/machine/documents.h"
#include "kept/lists.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "session/opponents.h"

namespace vd::app {

using kit::Colour;
using kit::Family;
using kit::Slot;

template <class Sort>
Sort next_sort(Sort sort, std::uint8_t count) {
    return static_cast<Sort>((static_cast<std::uint8_t>(sort) + 1) % count);
}

void press_class_chip(DrivePageState& page, const std::string& car_class) {
    if (page.class_filter == car_class) {
        page.class_filter.reset();
    } else {
        page.class_filter = car_class;
    }
}

void press_all_chip(DrivePageState& page) {
    page.class_filter.reset();
    page.recent_cars_only = false;
}

namespace {

void draw_circuit_card(App& app, const ImRect& card, const std::string& game_folder,
                       const ac::Catalogue& catalogue) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0.0f);
    if (!app.chosen_track || *app.chosen_track >= catalogue.tracks.size()) return;
    const std::size_t index = *app.chosen_track;
    const ac::TrackEntry& track = catalogue.tracks[index];
    const float f =
        motion::appear_for_texts(ImGui::GetID("circuit-card"), track.id + "/" + track.layout, 0.0f);
    const art::TrackArt paths = art::track_art_paths(game_folder, track.id, track.layout);

    painter.PushClipRect(card.Min, card.Max, true);
    if (app.thumbnails) {
        if (auto preview = app.thumbnails->texture_for(paths.preview, art::ThumbSize::Full)) {
            art::paint_cover(painter, *preview, card.Min, card.Max, art::picture_tint(0.3f * f),
                             kit::card_look(0).radius);
        }
    }
    Colour bottom = kit::scaled(kit::theme_colour(Slot::background), 0.9f);
    bottom.a = 230;
    kit::paint_vertical_gradient(painter, card, kit::k_transparent, bottom);

    const ImRect inner{card.Min + ImVec2(24, 18), card.Max - ImVec2(24, 70)};
    const auto outline = index < catalogue.outlines.size() ? catalogue.outlines[index] : nullptr;
    if (outline && !outline->points.empty()) {
        const float phase = motion::ambient_motion_on(!app.kept.calm)
                                ? static_cast<float>(std::fmod(ImGui::GetTime() / 14.0, 1.0))
                                : 0.0f;
        paint_track_line(painter, inner, *outline, f, phase);
    } else if (app.thumbnails) {
        if (auto art = app.thumbnails->texture_for(paths.outline, art::ThumbSize::Full)) {
            const float tw = static_cast<float>(art->width);
            const float th = static_cast<float>(art->height);
            if (tw > 0 && th > 0 && inner.GetWidth() > 0 && inner.GetHeight() > 0) {
                const float scale =
                    std::min(inner.GetWidth() / tw, inner.GetHeight() / th) * (0.85f + 0.15f * f);
                const ImVec2 half{tw * scale * 0.5f, th * scale * 0.5f};
                const ImVec2 centre = inner.GetCenter();
                const Colour accent = kit::theme_colour(Slot::accent);
                for (const auto& [grow, opacity] : {std::pair{3.0f, 0.1f}, std::pair{1.5f, 0.18f}}) {
                    const Colour glow = kit::scaled(accent, opacity * f);
                    painter.AddImage(art->id, centre - half - ImVec2(grow, grow),
                                     centre + half + ImVec2(grow, grow), {0, 0}, {1, 1},
                                     kit::straight_rgba32(glow));
                }
                painter.AddImage(art->id, centre - half, centre + half, {0, 0}, {1, 1}, art::picture_tint(f));
            }
        }
    }
    const kit::TextStyle name_style{Family::Display, 24.64f};
    const std::string name = kit::shown_text(track.name);
    kit::paint_text(painter, {card.Min.x + 20, card.Max.y - 44 - kit::text_size(name, name_style).y}, name,
                    name_style, kit::scaled(kit::theme_colour(Slot::text), f));
    const kit::TextStyle facts_style{Family::Proportional, 12.0f};
    const std::string facts = kit::shown_text(track_subtitle(track));
    kit::paint_text(painter, {card.Min.x + 20, card.Max.y - 20 - kit::text_size(facts, facts_style).y}, facts,
                    facts_style, kit::scaled(kit::theme_colour(Slot::accent), f));
    painter.PopClipRect();
}

// The most class chips the strip shows, however wide: the rest are behind its "+N" chip.
constexpr std::size_t k_class_chips_most = 5;

// As wide as kit::choice_chip makes it.
float chip_width(std::string_view label) {
    return kit::text_size(label, {Family::Proportional, 12.0f}).x + 20;
}

// Places the next item of the strip so that its middle is on the strip's middle line.
void strip_item(float& x, float mid, float height) {
    ImGui::SetCursorScreenPos({x, mid - height * 0.5f});
}

void after_strip_item(float& x, float space) {
    x = ImGui::GetItemRectMax().x + space;
}

// "+N" for the classes from `first` on, chosen while the filter is one of them; a press opens them in a
// list under it.
void more_classes_chip(DrivePageState& page, std::span<const std::string> classes, std::size_t first,
                       float& x, float mid) {
    const std::span<const std::string> rest = classes.subspan(first);
    const bool holds_filter = page.class_filter && std::ranges::find(rest, *page.class_filter) != rest.end();
    strip_item(x, mid, 24);
    if (kit::choice_chip("+" + std::to_string(rest.size()), holds_filter).clicked)
        ImGui::OpenPopup("more-classes");
    const ImVec2 below{ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 4};
    after_strip_item(x, 6);
    ImGui::SetNextWindowPos(below);
    if (ImGui::BeginPopup("more-classes")) {
        for (std::size_t i = 0; i < rest.size(); ++i) {
            ImGui::PushID(static_cast<int>(first + i));
            if (kit::choice_chip(rest[i], page.class_filter == rest[i]).clicked) {
                press_class_chip(page, rest[i]);
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
        }
        ImGui::EndPopup();
    }
}

void draw_pickers(App& app, const ImRect& strip, const ac::Catalogue& catalogue) {
    DrivePageState& page = app.drive_page;
    const float mid = strip.GetCenter().y;
    float x = strip.Min.x;
    static constexpr std::array<std::string_view, 3> k_views = {"Car", "Track", "Session"};
    strip_item(x, mid, 36);
    if (auto chosen = kit::segmented_choice(0xd71e, k_views, static_cast<std::size_t>(page.view), 36)) {
        page.view = static_cast<DriveView>(*chosen);
    }
    after_strip_item(x, 18);
    const DriveView view = page.view;
    if (view == DriveView::Session) return;

    if (view == DriveView::Car) {
        strip_item(x, mid, 30);
        kit::search_field("cars", page.car_search, "Find a car",
                          std::clamp(strip.Max.x - x - 330, 130.0f, 210.0f));
        after_strip_item(x, 10);
        strip_item(x, mid, 24);
        if (kit::choice_chip("All", !page.class_filter && !page.recent_cars_only).clicked)
            press_all_chip(page);
        after_strip_item(x, 6);
        if (!app.kept.recent_cars.empty()) {
            strip_item(x, mid, 24);
            if (kit::choice_chip("Recent", page.recent_cars_only).clicked)
                page.recent_cars_only = !page.recent_cars_only;
            after_strip_item(x, 6);
        }
        // The class chips give way first, from the last, so Sort stays on the strip; those that do not
        // stand on it are behind a "+N" chip at its end.
        const std::string sort = "Sort: " + kit::capitalize_first(ac::sort_label(page.car_sort));
        std::vector<float> widths;
        for (const std::string& car_class : catalogue.classes)
            widths.push_back(chip_width(kit::capitalize_first(car_class)));
        const float room = strip.Max.x - x - 10 - chip_width(sort);
        const std::size_t classes = chips_beside_more(
            widths, room, 6, chip_width("+" + std::to_string(catalogue.classes.size())), k_class_chips_most);
        for (std::size_t i = 0; i < classes; ++i) {
            const std::string& car_class = catalogue.classes[i];
            strip_item(x, mid, 24);
            ImGui::PushID(static_cast<int>(i));
            if (kit::choice_chip(car_class, page.class_filter == car_class).clicked) {
                press_class_chip(page, car_class);
            }
            ImGui::PopID();
            after_strip_item(x, 6);
        }
        if (classes < catalogue.classes.size()) more_classes_chip(page, catalogue.classes, classes, x, mid);
        x += 4;
        strip_item(x, mid, 24);
        if (kit::choice_chip(sort, false).clicked) page.car_sort = next_sort(page.car_sort, 4);
    } else {
        strip_item(x, mid, 30);
        kit::search_field("tracks", page.track_search, "Find a circuit", 210);
        after_strip_item(x, 10);
        if (!app.kept.recent_tracks.empty()) {
            strip_item(x, mid, 24);
            if (kit::choice_chip("Recent", page.recent_tracks_only).clicked) {
                page.recent_tracks_only = !page.recent_tracks_only;
            }
            after_strip_item(x, 6);
        }
        strip_item(x, mid, 24);
        const std::string sort = "Sort: " + kit::capitalize_first(ac::sort_label(page.track_sort));
        if (kit::choice_chip(sort, false).clicked) page.track_sort = next_sort(page.track_sort, 3);
    }
}

template <class CardOf>
std::optional<GridClick> draw_grid(App& app, std::span<const std::uint32_t> shown, float pitch,
                                   CardOf card_of) {
    if (shown.empty()) {
        kit::space_then_block();
        return std::nullopt;
    }
    const GridGeometry grid =
        grid_geometry(ImGui::GetContentRegionAvail().x - 10, shown.size(), pitch, k_drive_picture_aspect);
    return draw_card_rows(app.thumbnails.get(), shown, grid, card_of);
}

void draw_lower_area(App& app, const ImRect& area, const std::string& game_folder,
                     const ac::Catalogue& catalogue) {
    DrivePageState& page = app.drive_page;
    const DriveView view = page.view;
    const float a =
        motion::appear_for_key(ImGui::GetID("drive-view"), static_cast<std::uint64_t>(view), 0.0f);
    const kit::OpacityScope fade(a);
    ImGui::SetCursorScreenPos(area.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * a);
    ImGui::BeginChild("drive-lower", area.GetSize());
    if (view == DriveView::Session) {
        const std::uint32_t limit = session::opponent_limit(&catalogue, app.chosen_track);
        SessionEdit edit{
            app.session, app.kept, limit,
            [folder = app.data_folder](const kept::Settings& kept) { kept::save_settings(folder, kept); }};
        const auto documents = game_documents(app);
        SessionPanelPlace place{std::move(edit),
                                app.kept.mention_the_engineer && app.engineer_path.has_value(), documents,
                                page, app.notice};
        place.save_kept_aids = [&app](const std::vector<kept::Aid>& aids) {
            app.plan.aids = aids;
            kept::save_session_plan(app.data_folder, app.plan);
        };
        draw_session_panel(place);
    } else if (view == DriveView::Track) {
        const auto shown =
            picked_tracks(page.tracks, catalogue, page.track_search, page.track_sort, app.kept.starred_tracks,
                          page.recent_tracks_only, app.kept.recent_tracks);
        const auto click =
            draw_grid(app, shown, k_track_card_pitch, [&](std::uint32_t index, std::size_t position) {
                const std::string key = ac::track_star_key(catalogue.tracks[index]);
                const ImGuiID id = ImGui::GetID(("track-card" + key).c_str());
                return std::pair{
                    id, track_card_model(game_folder, catalogue, index, app.chosen_track == index,
                                         list_holds_track(app.kept.starred_tracks, catalogue.tracks, index),
                                         position)};
            });
        if (click && click->click == CardClick::Card) app.chosen_track = click->index;
        if (click && click->click == CardClick::Star) {
            kept::toggle_starred(app.kept.starred_tracks, ac::track_star_key(catalogue.tracks[click->index]));
            kept::save_settings(app.data_folder, app.kept);
        }
    } else {
        const auto shown =
            picked_cars(page.cars, catalogue, page.car_search, page.car_sort, app.kept.starred_cars,
                        page.class_filter, page.recent_cars_only, app.kept.recent_cars);
        const auto click =
            draw_grid(app, shown, k_car_card_pitch, [&](std::uint32_t index, std::size_t position) {
                const ac::CarEntry& car = catalogue.cars[index];
                const ImGuiID id = ImGui::GetID(("car-card" + car.id).c_str());
                const std::optional<std::string> none;
                const auto& preview =
                    index < catalogue.car_previews.size() ? catalogue.car_previews[index] : none;
                const bool starred =
                    std::ranges::find(app.kept.starred_cars, car.id) != app.kept.starred_cars.end();
                ContentCard card =
                    car_card_model(game_folder, car, preview, app.chosen_car == index, starred, position);
                card.title_note = car_folder_note(catalogue, index);
                return std::pair{id, std::move(card)};
            });
        if (click && click->click == CardClick::Card) app.chosen_car = click->index;
        if (click && click->click == CardClick::Star) {
            kept::toggle_starred(app.kept.starred_cars, catalogue.cars[click->index].id);
            kept::save_settings(app.data_folder, app.kept);
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace

void draw_drive_page(App& app, const std::string& game_folder, const ac::Catalogue& catalogue) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImRect page{origin, origin + avail};
    const float w = page.GetWidth();
    const DriveLayout layout = drive_layout(page.GetHeight());
    const float top = page.Min.y, b = top + layout.hero_height;

    const std::string folder_note =
        app.chosen_car ? car_folder_note(catalogue, *app.chosen_car) : std::string();
    draw_drive_hero(app, {page.Min, {page.Min.x + 0.64f * w - 7, b}}, catalogue.cars, catalogue.car_previews,
                    game_folder, folder_note);
    draw_circuit_card(app, {{page.Min.x + 0.64f * w + 7, page.Min.y}, {page.Max.x, b}}, game_folder,
                      catalogue);
    draw_pickers(app, {{page.Min.x, top + layout.strip_top}, {page.Max.x, top + layout.strip_top + 36}},
                 catalogue);
    const ImRect lower{{page.Min.x, top + layout.lower_top}, {page.Max.x, top + layout.lower_bottom}};
    if (lower.GetHeight() > 1) draw_lower_area(app, lower, game_folder, catalogue);
    draw_drive_bar(app, {{page.Min.x, top + layout.bar_top}, page.Max}, game_folder, catalogue);

    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(avail);
}

}  // namespace vd::app
