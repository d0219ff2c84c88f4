/*
 * Builds the computer-driven field in grid order. The session's kind decides whether there is one,
 * the circuit caps its size, and the chosen car or its class supplies the models. Each model's
 * liveries are read from disk into a list at the same index, and OpponentMaker walks both lists by
 * grid position.
 */
#include "session/opponents.h"

#include <algorithm>

#include "base/text.h"
#include "games/assetto_corsa/content/liveries.h"
#include "platform/paths.h"

namespace vd::session {

namespace {

bool takes_opponents(kept::SessionKind kind) {
    return kind == kept::SessionKind::Race || kind == kept::SessionKind::Weekend ||
           kind == kept::SessionKind::TrackDay;
}

}  // namespace

std::uint32_t opponent_limit(const ac::TrackEntry* circuit) {
    if (circuit == nullptr || circuit->pitboxes == 0) return k_most_opponents;
    // 12 boxes give 11; a single box gives 0, raised to 1; 90 give 89, cut to 23.
    return std::max<std::uint32_t>(1, std::min(circuit->pitboxes - 1, k_most_opponents));
}

std::uint32_t opponent_limit(const ac::Catalogue* catalogue, std::optional<std::size_t> chosen_track) {
    // An index past the end, as after the catalogue shrank, counts as no choice.
    if (catalogue == nullptr || !chosen_track || *chosen_track >= catalogue->tracks.size())
        return k_most_opponents;
    return opponent_limit(&catalogue->tracks[*chosen_track]);
}

std::vector<std::string> same_class_cars(const ac::CarEntry& chosen, const std::vector<ac::CarEntry>& cars) {
    // Coming first, the chosen model takes grid position 0.
    std::vector<std::string> ids{chosen.id};
    for (const ac::CarEntry& car : cars) {
        if (car.id != chosen.id && equal_ignoring_ascii_case(car.car_class, chosen.car_class))
            ids.push_back(car.id);
    }
    return ids;
}

std::vector<std::string> livery_folder_names(std::string_view game_folder, std::string_view car_id) {
    // The id becomes part of a path, so it is checked before anything is joined.
    if (!ac::safe_content_id(car_id)) return {};
    std::string skins = platform::join(
        platform::join(platform::join(platform::join(game_folder, "content"), "cars"), car_id), "skins");
    std::vector<std::string> names;
    for (const std::string& folder : ac::list_livery_folders(skins)) {
        // A name that is not UTF-8 cannot be spelled in race.ini.
        std::string name(platform::file_name(folder));
        if (is_valid_utf8(name)) names.push_back(std::move(name));
    }
    // Fixes the order, which decides who wears what; upper case sorts before lower.
    std::sort(names.begin(), names.end());
    return names;
}

// worn_ takes its size from the member liveries_, which is declared before it and already filled;
// the parameter has been moved from by then.
OpponentMaker::OpponentMaker(std::vector<std::string> field_cars,
                             std::vector<std::vector<std::string>> liveries)
    : field_cars_(std::move(field_cars)), liveries_(std::move(liveries)), worn_(liveries_.size(), 0) {}

std::optional<Opponent> OpponentMaker::next_opponent(std::size_t i) {
    if (field_cars_.empty()) return std::nullopt;
    const std::size_t h = i % field_cars_.size();
    // A car without a list yields none, while an empty list yields an opponent with no skin.
    if (h >= liveries_.size() || h >= worn_.size()) return std::nullopt;
    const std::vector<std::string>& list = liveries_[h];
    Opponent opponent;
    opponent.model = field_cars_[h];
    // The count is kept per car: with b and c, the third opponent in it gets 2 % 2 = 0, b again.
    if (!list.empty()) opponent.skin = list[worn_[h] % list.size()];
    ++worn_[h];
    opponent.driver_name = std::string(k_opponent_names[i % k_opponent_names.size()]);
    return opponent;
}

std::vector<Opponent> build_opponents(const Session& session, const ac::CarEntry& chosen,
                                      const std::vector<ac::CarEntry>& cars, const ac::TrackEntry* circuit,
                                      std::string_view game_folder) {
    if (!takes_opponents(session.kind)) return {};
    std::vector<std::string> field_cars = session.field == kept::Field::SameClass
                                              ? same_class_cars(chosen, cars)
                                              : std::vector<std::string>{chosen.id};
    const std::uint32_t count = std::min(session.opponent_count, opponent_limit(circuit));
    if (field_cars.empty()) return {};

    std::vector<std::vector<std::string>> liveries;
    for (const std::string& car : field_cars) {
        std::vector<std::string> names = livery_folder_names(game_folder, car);
        // Erasing only from two or more names leaves at least one to wear.
        if (car == chosen.id && names.size() >= 2) std::erase(names, session.skin);
        liveries.push_back(std::move(names));
    }

    // Every field car got a list above, even an empty one, so each position yields an opponent.
    OpponentMaker maker(std::move(field_cars), std::move(liveries));
    std::vector<Opponent> opponents;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto opponent = maker.next_opponent(i)) opponents.push_back(std::move(*opponent));
    }
    return opponents;
}

}  // namespace vd::session
