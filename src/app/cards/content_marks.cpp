/*
 * Turns catalogue entries into what the kit draws: HOME car cards, placeholders and circuit
 * outlines. car_card gathers a card from the other helpers here, among them car_folder_note, which
 * marks cars that share a name. That note keeps its flags in static state between calls, tied to
 * the catalogue's generation, so it belongs to the GUI thread and needs a new generation whenever
 * the cars change.
 */
#include "app/cards/content_marks.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "base/text.h"

#include "kit/marks.h"
#include "kit/text.h"

namespace vd::app {

std::string car_folder_note(const ac::Catalogue& catalogue, std::size_t car_index) {
    // The GUI thread's last answer, for the catalogue it was worked out for.
    static std::optional<std::uint64_t> generation;
    // One flag for each car, by index: whether its name occurs more than once.
    static std::vector<bool> shared;
    if (generation != catalogue.generation) {
        std::unordered_map<std::string, std::size_t> counts;
        std::vector<std::string> keys;
        keys.reserve(catalogue.cars.size());
        for (const ac::CarEntry& car : catalogue.cars) {
            // "Ferrari 499P" and " ferrari 499P " both become "ferrari 499p" and count as one
            // name.
            std::string key = to_lower(trim(car.name));
            ++counts[key];
            keys.push_back(std::move(key));
        }
        // The keys are counted in full before a flag is set, so the first car of a pair is marked
        // as well as the second.
        shared.assign(keys.size(), false);
        for (std::size_t i = 0; i < keys.size(); ++i)
            shared[i] = counts[keys[i]] > 1;
        generation = catalogue.generation;
    }
    // The flags' own size is the bound, which covers an empty catalogue and an index past the
    // cars.
    if (car_index >= shared.size() || !shared[car_index]) return {};
    return catalogue.cars[car_index].id;
}

std::optional<CarCard> car_card(const ac::Catalogue& catalogue, std::size_t car_index) {
    if (car_index >= catalogue.cars.size()) return std::nullopt;
    const ac::CarEntry& car = catalogue.cars[car_index];
    // The values are given by position and must follow the order of CarCard's fields.
    CarCard card{car.name,
                 car_folder_note(catalogue, car_index),
                 kit::car_caption(car.car_class, car.power),
                 car_index,
                 std::nullopt,
                 car_placeholder(car)};
    // The preview list may be shorter than the car list; a car beyond it keeps no preview.
    if (car_index < catalogue.car_previews.size()) card.preview = catalogue.car_previews[car_index];
    return card;
}

kit::PlaceholderArt car_placeholder(const ac::CarEntry& car) {
    std::string initials = car.brand == "Unknown" ? std::string() : kit::placeholder_initials(car.brand);
    // This also catches a brand that yields no initials, not only an unknown one.
    if (initials.empty()) initials = kit::placeholder_initials(car.car_class);
    return {std::move(initials), car.name};
}

kit::PlaceholderArt track_placeholder(const ac::TrackEntry& track) {
    return {kit::placeholder_initials(track.name), track.name};
}

// The outline's z becomes the point's y. The aspect is not applied here: paint_track_line passes
// it on separately.
std::vector<ImVec2> outline_points(const ac::TrackOutline& outline) {
    std::vector<ImVec2> points;
    points.reserve(outline.points.size());
    for (const ac::OutlinePoint& p : outline.points)
        points.emplace_back(p.x, p.z);
    return points;
}

void paint_track_line(ImDrawList& painter, const ImRect& rect, const ac::TrackOutline& outline,
                      float progress, float head_position) {
    kit::paint_track_line(painter, rect, outline_points(outline), outline.aspect, progress, head_position);
}

}  // namespace vd::app
