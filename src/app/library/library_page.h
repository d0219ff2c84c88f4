#pragma once

// LIBRARY: the installed cars and circuits, screenshots, replays and adding content.

#include <memory>

#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// `catalogue` is none until the content scan has answered.
void draw_library_page(App& app, const std::shared_ptr<const ac::Catalogue>& catalogue);

}  // namespace vd::app
