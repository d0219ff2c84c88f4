/*
 * Keeps the last folder lookup in the App and repeats it when the override, the catalogue's
 * identity or the found flag calls for it.
 */
#include "app/game_places.h"

#include "app/app.h"

namespace vd::app {

namespace {

bool same_catalogue(const std::weak_ptr<const ac::Catalogue>& held,
                    const std::shared_ptr<const ac::Catalogue>& current) {
    // Compares ownership, not addresses: the held weak_ptr keeps its control block allocated, so a
    // new catalogue can't pass for an expired one. Two empty pointers match.
    return !held.owner_before(current) && !current.owner_before(held);
}

}  // namespace

const ac::GamePlaces& game_places(App& app) {
    GamePlacesMemo& memo = app.game_places;
    const std::shared_ptr<const ac::Catalogue> catalogue = received_catalogue(app);
    if (!memo.found || memo.documents_override != app.documents_override ||
        !same_catalogue(memo.catalogue, catalogue)) {
        memo.found = true;
        memo.documents_override = app.documents_override;
        memo.catalogue = catalogue;
        memo.places = app.os ? ac::find_game_places(*app.os, app.documents_override) : ac::GamePlaces{};
    }
    return memo.places;
}

std::optional<std::string> game_documents(App& app) {
    return ac::game_documents_folder(game_places(app));
}

void forget_game_places(App& app) {
    app.game_places.found = false;
}

}  // namespace vd::app
