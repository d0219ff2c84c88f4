#pragma once

// What the page benchmarks share: a windowless GUI with the launcher's theme and fonts stepping through
// frames of made-up time, the median of their times, and an in-memory catalogue shaped like a big
// install.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "games/assetto_corsa/content/catalogue.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "support/test_gui.h"

namespace vd::bench {

inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct WindowlessGui {
    kit::TestGui gui;
    double now = 1.0;

    WindowlessGui() {
        ImGui::GetIO().DisplaySize = {1280, 800};
        kit::install_theme({"Terminal"});
        kit::set_up_fonts(1.0f);
    }

    // One frame, 1/60 s after the last; milliseconds.
    template <class Draw>
    double frame_ms(Draw&& draw) {
        const auto start = std::chrono::steady_clock::now();
        now += 1.0 / 60;
        gui.frame_at(now, std::forward<Draw>(draw));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

// The median of `frames` calls of `frame`, each giving milliseconds.
template <class Frame>
double median_ms(int frames, Frame&& frame) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        times.push_back(frame());
    return median(std::move(times));
}

// `cars` cars in five brands and classes, `tracks` circuits, no pictures.
inline std::shared_ptr<ac::Catalogue> synthetic_catalogue(std::size_t cars, std::size_t tracks) {
    auto c = std::make_shared<ac::Catalogue>();
    const char* classes[] = {"gt3", "gt2", "street", "race", "drift"};
    const char* brands[] = {"Audi", "BMW", "Ferrari", "Lotus", "Porsche"};
    for (std::size_t i = 0; i < cars; ++i) {
        ac::CarEntry car;
        car.id = fmt::format("car_{:05}", i);
        car.name = fmt::format("{} Model {}", brands[i % 5], i);
        car.brand = brands[i % 5];
        car.car_class = classes[i % 5];
        car.description = "Built for the track.<br/>Light, quick and <b>loud</b>.";
        car.power = static_cast<float>(100 + i % 500);
        c->cars.push_back(std::move(car));
    }
    c->car_previews.resize(cars);
    c->car_patch_config.assign(cars, false);
    for (std::size_t i = 0; i < tracks; ++i) {
        ac::TrackEntry track;
        track.id = fmt::format("circuit-{:03}", i);
        track.name = fmt::format("Circuit {}", i);
        track.country = "Italy";
        track.length_m = 4000;
        c->tracks.push_back(std::move(track));
    }
    c->outlines.resize(c->tracks.size());
    c->classes = {"gt3", "gt2", "street", "race", "drift"};
    c->game_folder = "/nowhere";
    return c;
}

}  // namespace vd::bench
