#pragma once

// Where the game keeps its per-user files, held for the frames. Finding them reads Steam's library list
// (and, under Proton, looks for the game's prefix), which no frame should pay for: they are looked up
// again only when the configured Documents folder, the installed content or the game's running changes.

#include <memory>
#include <optional>
#include <string>

#include "games/assetto_corsa/content/catalogue.h"
#include "games/assetto_corsa/machine/documents.h"

namespace vd::app {

struct App;

struct GamePlacesMemo {
    bool found = false;
    std::optional<std::string> documents_override;
    std::weak_ptr<const ac::Catalogue> catalogue;
    ac::GamePlaces places;
};

const ac::GamePlaces& game_places(App& app);
// The game's own folder in the Documents folder it reads ("…/Assetto Corsa"); none before there is one.
std::optional<std::string> game_documents(App& app);
// The next ask looks again (the game started or closed: Steam may have made its prefix meanwhile).
void forget_game_places(App& app);

}  // namespace vd::app
