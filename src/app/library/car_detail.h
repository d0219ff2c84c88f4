#pragma once

// The LIBRARY page's car detail column: a livery picture, brand, name and class, the patch mark, four
// figures, the liveries, the description and the buttons.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/library/library_actions.h"
#include "app/library/library_state.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// A description as mod text: tags dropped, "p", "/p" and "br…" tags made line breaks, a "<" with no ">"
// after it kept with the rest, character references in the text decoded (once: "&amp;lt;" shows "&lt;");
// trimmed.
std::string clean_description(std::string_view text);

// The cleaned description as drawn: each line's control characters as spaces, the line breaks kept.
std::string shown_description(std::string_view cleaned);

// "{:.2f} kg/hp" when both numbers are above 0, else empty.
std::string ratio_text(float power_hp, float weight_kg);

inline constexpr float k_detail_thumb_step = 60.0f;
// How many livery thumbnails the strip holds in `inner_width`; it does not scroll.
std::size_t detail_thumbs_fit(float inner_width);

struct PatchPill {
    std::string_view text;
    std::string_view tooltip;
    bool warm = false;
};
// The mark of a car that brings its own patch configuration; none for one that does not.
std::optional<PatchPill> patch_pill(bool brings_config, bool patch_installed);

// Reads the car's livery previews when `pick` is for another car (or absent), starting at the first.
// True when it read.
bool refresh_livery_pick(std::optional<DetailLiveries>& pick, std::string_view game_folder,
                         std::string_view car_id);

// The hero's picture: the shown livery, else the catalogue's preview.
std::optional<std::string> detail_hero_picture(const DetailLiveries& pick,
                                               const std::optional<std::string>& catalogue_preview);

LibraryAction draw_car_detail(App& app, const ImRect& column, const std::string& game_folder,
                              std::size_t index, const ac::CarEntry& car, std::string_view folder_note,
                              const std::optional<std::string>& preview, bool brings_config,
                              bool patch_installed);

}  // namespace vd::app
