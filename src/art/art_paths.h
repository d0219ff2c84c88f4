#pragma once

// Where the game keeps the pictures of its content: a preview per car livery, a badge per car, a preview
// and an outline drawing per circuit layout. These only build and test paths; pictures that do not exist
// are left to the picture cache, which shows a placeholder.
//
// Paths are joined from the game folder (the one that holds acs.exe) and ids as the catalogue holds them.

#include <optional>
#include <string>
#include <string_view>

#include "games/assetto_corsa/content/catalogue.h"
#include "kept/plan.h"

namespace vd::art {

// skins/<livery>/preview.jpg, else preview.png, when present (a folder with that name is not a picture).
std::optional<std::string> skin_preview_path(std::string_view game_folder, std::string_view car_id,
                                             std::string_view livery_id);

// The livery's own preview, else the first livery folder in byte order of its name that has one.
std::optional<std::string> car_preview_path(std::string_view game_folder, std::string_view car_id,
                                            std::string_view livery_id);

// content/cars/<id>/ui/badge.png, whether or not it exists.
std::string car_badge_path(std::string_view game_folder, std::string_view car_id);

struct TrackArt {
    std::string preview;
    std::string outline;
};
// The preview and outline of a layout (an empty layout for a circuit with one), whether or not they exist.
TrackArt track_art_paths(std::string_view game_folder, std::string_view circuit_id, std::string_view layout);

// The last question and answer of selected_livery_preview, so a frame with an unchanged choice touches
// no disk.
struct PreviewMemo {
    std::string car_id;
    std::string livery_id;
    std::string game_folder;
    std::optional<std::string> answer;
};

// The preview of the session plan's car and livery. A plan without a car falls back to the catalogue's
// first car (`first_car`, when the catalogue has arrived and holds one) with no livery.
std::optional<std::string> selected_livery_preview(std::string_view plan_car, std::string_view plan_livery,
                                                   std::optional<std::string_view> first_car,
                                                   std::optional<PreviewMemo>& memo,
                                                   const std::optional<std::string>& game_folder);
// The same for the plan itself and the catalogue, when it has arrived.
std::optional<std::string> selected_livery_preview(const kept::SessionPlan& plan,
                                                   const ac::Catalogue* catalogue,
                                                   std::optional<PreviewMemo>& memo,
                                                   const std::optional<std::string>& game_folder);

}  // namespace vd::art
