#pragma once

// LIBRARY's Add content view: the drop zone over the mods section, which lists what was dropped, where
// each thing goes, and starts and follows the copies.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/intake.h"
#include "app/library/library_state.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// The word an item's card is titled with, in upper case: CAR, TRACK, LIVERY, WEATHER, CUSTOM SHADERS PATCH.
std::string_view kind_title(ac::ContentKind kind);

// Whether an item's INSTALL can be pressed: the game is known and a livery knows its car.
bool install_enabled(const DroppedItem& entry, const std::optional<std::string>& game_folder,
                     const std::optional<std::string>& chosen_car);

// Where a bare livery goes: the chosen car by its name, with its folder beside it (the livery is copied
// into that folder).
std::string livery_car_text(const ac::CarEntry& car);

// "copying — a car mod is a few hundred megabytes", then "{done} of {total} MB" once known.
std::string copying_text(const ac::InstallProgress* progress);

// Starts the item's copy (its state becomes Copying, or CopyFailed when no thread starts).
void start_item_install(DroppedItem& entry, const std::string& game_folder,
                        const std::optional<std::string>& chosen_car);

// Whether something new is listed: an item not yet copied or copying, a drop still being read, or a path
// in which nothing was recognised. The cards of what was installed before go then.
bool new_drop_listed(const DroppedContent& dropped);
// Whether the view says nothing has been dropped yet: nothing is listed, not even what was just installed.
bool nothing_dropped_yet(const DroppedContent& dropped, std::size_t installed_cards);
// "{file name} is damaged: {the reader's reason}".
std::string damaged_drop_text(const DamagedDrop& drop);
// A card for every installed item, before the look-again forgets them.
void add_installed_cards(std::vector<InstalledCard>& cards, const DroppedContent& dropped,
                         const std::optional<std::string>& chosen_car);

// The whole Add content body: drop zone, the mods section, and the look-again once a copy has gone in.
// The LIBRARY page calls it for its Add content view.
void draw_mods_section(App& app);

}  // namespace vd::app
