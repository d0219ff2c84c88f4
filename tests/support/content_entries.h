#pragma once

// Cars and circuits as the scan lists them, with only what a test names set; the rest keeps the scan's
// defaults.

#include <cstdint>
#include <optional>
#include <string>

#include "games/assetto_corsa/content/catalogue.h"

namespace vd::ac {

inline CarEntry test_car(std::string id, std::optional<std::string> name = {},
                         std::optional<std::string> car_class = {}, std::optional<float> power = {},
                         std::optional<float> weight = {}, std::optional<std::int32_t> year = {}) {
    CarEntry car;
    car.id = std::move(id);
    if (name) car.name = std::move(*name);
    if (car_class) car.car_class = std::move(*car_class);
    if (power) car.power = *power;
    if (weight) car.weight = *weight;
    car.year = year;
    return car;
}

inline TrackEntry test_track(std::string id, std::string layout = {}, std::string name = {},
                             std::string country = {}, std::uint32_t length_m = 0) {
    TrackEntry track;
    track.id = std::move(id);
    track.layout = std::move(layout);
    track.name = std::move(name);
    track.country = std::move(country);
    track.length_m = length_m;
    return track;
}

}  // namespace vd::ac
