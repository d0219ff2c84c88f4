#pragma once

// RECORDS: the best laps kept on this machine, newest first.

#include <optional>
#include <span>
#include <string>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

void draw_records_page(App& app);

}  // namespace vd::app
