#pragma once

// The GET A BUILD card: asks the patch's own site which builds it offers, and fetches and installs the one
// chosen. Drawn on the SHADERS page; its record lives in the App and is polled every frame.

#include <optional>
#include <string>
#include <string_view>

#include "app/intake.h"

namespace vd::app {

struct App;

// Where the card's workers go: the site's page and the folder the archive is kept in while checked.
struct PatchSite {
    std::string page;
    std::string data_folder;
};

// The site's page as the App's machine names it (VELODECK_PATCH_SITE), else the built-in one.
PatchSite patch_site_of(const App& app);

// A turning spinner and the text; keeps the window drawing while shown.
void patch_build_row(std::string_view text, App& app);

// "fetching 0.2.5 — it is a hundred megabytes" and, once some arrived, the megabytes so far.
std::string fetching_text(std::string_view version, std::uint64_t received);

// What the two buttons start; each changes the state at once.
void press_see_what_is_offered(PatchBuilds& builds, const PatchSite& site);
void press_install_it(PatchBuilds& builds, const PatchSite& site, const std::string& game_folder);

// The framed card. True once after a fetch has reported, so the caller looks at the game folder again.
bool draw_patch_builds_section(App& app, const std::optional<std::string>& game_folder);
// The body is padded to `body_height` when shorter (so a card beside it stands as tall); `used` gets the
// height it needed.
bool draw_patch_builds_section(App& app, const std::optional<std::string>& game_folder, float body_height,
                               float& used);

// Pads a card's body that began at `top` to `height`; gives the height the body needed.
float pad_body_to(float top, float height);

}  // namespace vd::app
