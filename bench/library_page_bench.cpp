// One LIBRARY frame on the Cars view with its detail column, windowless with the fonts built and no
// pictures: over 250 cars and over 4,000, in one run, memo warm, so the ratio says whether the page's cost
// follows the screen or the list.
//
//   cmake --preset release && cmake --build --preset release --target library_page_bench &&
//   build/release/bench/library_page_bench
// Goals: 4,000 within 1.2x of 250 and under 2 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/library/library_page.h"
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
        car.description = "Built for the track.<br/>Light, quick and <b>loud</b>.";
        car.power = static_cast<float>(100 + i % 500);
        c->cars.push_back(std::move(car));
    }
    c->car_previews.resize(cars);
    c->car_patch_config.assign(cars, true);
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
        app.page = app::Page::Library;
        app.chosen_car = cars / 2;
        app.scan = content;
    }

    double frame() {
        const auto start = Clock::now();
        now += 1.0 / 60;
        gui.frame_at(now, [&] { app::draw_library_page(app, content); });
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

double median_frame(Page& page, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(page.frame());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_LibraryPage(benchmark::State& state) {
    for (auto _ : state) {
        double small_ms = 0, big_ms = 0;
        {
            Page small(250);
            median_frame(small, 60);  // the entrances settle, the memo fills
            small_ms = median_frame(small, 200);
        }
        {
            Page big(4000);
            median_frame(big, 60);
            big_ms = median_frame(big, 200);
            benchmark::DoNotOptimize(big.app.library.cars_memo.indices.size());
        }
        state.counters["frame_250_ms"] = small_ms;
        state.counters["frame_4000_ms"] = big_ms;
        state.counters["flat_ratio"] = big_ms / small_ms;
    }
}
BENCHMARK(BM_LibraryPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
