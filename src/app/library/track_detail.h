#pragma once

// The LIBRARY page's circuit detail column, and the two pieces both detail columns share: the framed
// hero picture and the buttons at the bottom.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/library_actions.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "kit/placeholder.h"

namespace vd::art {
class TextureCache;
}

namespace vd::app {

struct App;

// "5.79 km"; empty for 0.
std::string length_text(std::uint32_t metres);
// The layouts of the circuit the layout at `index` belongs to, in catalogue order (its own included).
std::vector<std::size_t> circuit_layouts(std::span<const ac::TrackEntry> layouts, std::size_t index);
// The Layout tile: the layout's name, or "the only one".
std::string layout_tile_text(std::string_view layout);
// A chip of "Layouts here": the layout's name, or "main".
std::string layout_chip_label(std::string_view layout);
// Where the running marker is on the outline: once round every 14 s, at the start when motion is off.
float outline_phase(double seconds, bool moving);

// A button at the bottom of a detail column: its label and what it asks for.
struct DetailButton {
    std::string label;
    LibraryAction action;
};

// The picture filling `rect` (cropped about its centre) and the art whole inside it, both faded by
// `opacity`, over the background with a fade into the card at the bottom; `placeholder` while the picture
// is missing (its initials only when there is no art either).
void draw_detail_image(art::TextureCache* textures, const ImRect& rect,
                       const std::optional<std::string>& picture, const std::optional<std::string>& art,
                       float opacity, const kit::PlaceholderArt& placeholder);

// The two buttons, the folder link and, under it, the last failure to open a folder.
LibraryAction detail_buttons(App& app, const ImRect& column, const DetailButton& first,
                             const DetailButton& second, const std::string& folder, std::string_view link);

LibraryAction draw_track_detail(App& app, const ImRect& column, const std::string& game_folder,
                                std::size_t index, const ac::TrackEntry& layout,
                                std::span<const ac::TrackEntry> layouts,
                                const std::shared_ptr<const ac::TrackOutline>& outline);

}  // namespace vd::app
