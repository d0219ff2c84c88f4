#include "app/cards/content_marks.h"

#include <utility>

#include "kit/marks.h"
#include "kit/text.h"

namespace vd::app {

std::optional<CarCard> car_card(const ac::Catalogue& catalogue, std::size_t car_index) {
    if (car_index >= catalogue.cars.size()) return std::nullopt;
    const ac::CarEntry& car = catalogue.cars[car_index];
    CarCard card{car.name, kit::car_caption(car.car_class, car.power), car_index, std::nullopt,
                 car_placeholder(car)};
    if (car_index < catalogue.car_previews.size()) card.preview = catalogue.car_previews[car_index];
    return card;
}

kit::PlaceholderArt car_placeholder(const ac::CarEntry& car) {
    std::string initials = car.brand == "Unknown" ? std::string() : kit::placeholder_initials(car.brand);
    if (initials.empty()) initials = kit::placeholder_initials(car.car_class);
    return {std::move(initials), car.name};
}

kit::PlaceholderArt track_placeholder(const ac::TrackEntry& track) {
    return {kit::placeholder_initials(track.name), track.name};
}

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
