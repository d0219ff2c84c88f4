#pragma once

// The computer-driven field of a race: how many cars, which models, which liveries and which names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/content/catalogue.h"
#include "session/session.h"

namespace vd::session {

inline constexpr std::uint32_t k_most_opponents = 23;

// The most opponents a circuit takes: one less than its pit boxes, at least one and at most 23; 23 when
// its pit boxes are not known (0) or no circuit is chosen.
std::uint32_t opponent_limit(const ac::TrackEntry* circuit);
// The same for the chosen layout of the catalogue (none before the catalogue has arrived).
std::uint32_t opponent_limit(const ac::Catalogue* catalogue, std::optional<std::size_t> chosen_track);

// The chosen car's id, then every other car of its class (ignoring ASCII case) in catalogue order.
std::vector<std::string> same_class_cars(const ac::CarEntry& chosen, const std::vector<ac::CarEntry>& cars);

// The livery folder names of a car, in byte order; none when the car's skins folder cannot be listed.
std::vector<std::string> livery_folder_names(std::string_view game_folder, std::string_view car_id);

// Makes the opponents one at a time. The field cars take turns; each car's opponents wear its liveries
// in order, starting again at the first when they run out.
class OpponentMaker {
  public:
    // `liveries[h]` belongs to `field_cars[h]`.
    OpponentMaker(std::vector<std::string> field_cars, std::vector<std::vector<std::string>> liveries);

    // The opponent at grid position `i` (counted from 0), or none when its car has no livery list.
    std::optional<Opponent> next_opponent(std::size_t i);

  private:
    std::vector<std::string> field_cars_;
    std::vector<std::vector<std::string>> liveries_;
    std::vector<std::size_t> worn_;
};

// The opponents of a Race, Weekend or Track day, in grid order: at most `opponent_count` and at most what
// the circuit takes. Opponents in the player's car wear other liveries than the player's unless the car
// has only one.
std::vector<Opponent> build_opponents(const Session& session, const ac::CarEntry& chosen,
                                      const std::vector<ac::CarEntry>& cars, const ac::TrackEntry* circuit,
                                      std::string_view game_folder);

}  // namespace vd::session
