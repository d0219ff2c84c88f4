#pragma once

// SHADERS: the Custom Shaders Patch: what is installed, its builds and its module switches. Drawn inside
// the frame's scroll area.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

// INSTALLED, HALF THERE or NOT INSTALLED.
std::string_view patch_badge(const ac::ShaderPatchState& state);

void draw_shaders_page(const std::optional<ac::ShaderPatchState>& patch, App& app,
                       const std::string& game_folder, float width,
                       const std::optional<std::string>& documents_folder,
                       const std::shared_ptr<const ac::Catalogue>& catalogue);

}  // namespace vd::app
