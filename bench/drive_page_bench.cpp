// One DRIVE frame on the Car view, windowless with the fonts built and no pictures: over 250 cars and over
// 4,000, in one run, so the ratio says whether the page's cost follows the screen or the list. Then a
// search keystroke, which works the list out again, against a frame that reuses it.
//
//   cmake --preset release && cmake --build --preset release --target drive_page_bench &&
//   build/release/bench/drive_page_bench
// Goals: 4,000 within 1.25x of 250 and under 2 ms (an eighth of a 60 Hz frame).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/drive/drive_page.h"
#include "support/page_frames.h"

namespace {

using namespace vd;
using bench::median;

struct Page {
    bench::WindowlessGui gui;
    app::App app;
    std::shared_ptr<const ac::Catalogue> content;

    explicit Page(std::size_t cars) : content(bench::synthetic_catalogue(cars, 60)) {
        app.chosen_car = 0;
        app.chosen_track = 0;
        app.scan = content;
    }

    double frame() {
        return gui.frame_ms([&] { app::draw_drive_page(app, *content->game_folder, *content); });
    }
};

double median_frame(Page& page, int frames) {
    return bench::median_ms(frames, [&] { return page.frame(); });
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
