// One DRIVE frame on the Car view, windowless with the fonts built and no pictures: over 250 cars and over
// 4,000, in one run, so the ratio says whether the page's cost follows the screen or the list. Then a
// search keystroke, which works the list out again, against a frame that reuses it.
//
//   cmake --preset release && cmake --build --preset release --target drive_page_bench &&
//   build/release/bench/drive_page_bench
// Goals: 4,000 within 1.25x of 250 and under 2 ms (an eighth of a 60 Hz frame).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/drive/drive_page.h"
#include "kit/fonts.h"
#include "kit/test_gui.h"
#include "kit/theme.h"

namespace {

using namespace vd;
using Clock = std::chrono::steady_clock;

std::shared_ptr<const ac::Catalogue> catalogue(std::size_t cars) {
    auto c = std::make_shared<ac::Catalogue>();
    const char* classes[] = {"gt3", "gt2", "street", "race", "drift"};
    const char* brands[] = {"Audi", "BMW", "Ferrari", "Lotus", "Porsche"};
    for (std::size_t i = 0; i < cars; ++i) {
        ac::CarEntry car;
        car.id = fmt::format("car_{:05}", i);
        car.name = fmt::format("{} Model {}", brands[i % 5], i);
        car.brand = brands[i % 5];
        car.car_class = classes[i % 5];
        car.power = static_cast<float>(100 + i % 500);
        c->cars.push_back(std::move(car));
    }
    c->car_previews.resize(cars);
    for (std::size_t i = 0; i < 60; ++i) {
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

struct Page {
    kit::TestGui gui;
    app::App app;
    std::shared_ptr<const ac::Catalogue> content;
    double now = 1.0;

    explicit Page(std::size_t cars) : content(catalogue(cars)) {
        ImGui::GetIO().DisplaySize = {1280, 800};
        kit::install_theme({"Terminal"});
        kit::set_up_fonts(1.0f);
        app.chosen_car = 0;
        app.chosen_track = 0;
        app.scan = content;
    }

    double frame() {
        const auto start = Clock::now();
        now += 1.0 / 60;
        gui.frame_at(now, [&] { app::draw_drive_page(app, *content->game_folder, *content); });
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double median_frame(Page& page, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(page.frame());
    return median(times);
}

void BM_DrivePage(benchmark::State& state) {
    for (auto _ : state) {
        double small_ms = 0, big_ms = 0, key_ms = 0, hit_ms = 0;
        {
            Page small(250);
            median_frame(small, 60);  // the entrances settle
            small_ms = median_frame(small, 200);
        }
        {
            Page big(4000);
            median_frame(big, 60);
            big_ms = median_frame(big, 200);
            std::vector<double> keys, hits;
            const std::string typed = "porsche model";
            for (int round = 0; round < 40; ++round) {
                big.app.drive_page.car_search = typed.substr(0, 1 + round % typed.size());
                keys.push_back(big.frame());
                hits.push_back(big.frame());
            }
            key_ms = median(keys);
            hit_ms = median(hits);
            benchmark::DoNotOptimize(big.app.drive_page.cars.passes);
        }
        state.counters["frame_250_ms"] = small_ms;
        state.counters["frame_4000_ms"] = big_ms;
        state.counters["flat_ratio"] = big_ms / small_ms;
        state.counters["keystroke_ms"] = key_ms;
        state.counters["memo_hit_ms"] = hit_ms;
    }
}
BENCHMARK(BM_DrivePage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
