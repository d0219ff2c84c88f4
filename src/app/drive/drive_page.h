#pragma once

// DRIVE: the car, circuit and session pickers, the hero picture and the Drive bar that starts the game.

#include <string>

#include "app/drive/drive_state.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// The Car view's chips: a class chip chooses its class or, chosen already, lets every class show again;
// "All" drops the class and the recent-only choice.
void press_class_chip(DrivePageState& page, const std::string& car_class);
void press_all_chip(DrivePageState& page);

void draw_drive_page(App& app, const std::string& game_folder, const ac::Catalogue& catalogue);

}  // namespace vd::app
