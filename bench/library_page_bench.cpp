// One LIBRARY frame on the Cars view with its detail column, windowless with the fonts built and no
// pictures: over 250 cars and over 4,000, in one run, memo warm, so the ratio says whether the page's cost
// follows the screen or the list.
//
//   cmake --preset release && cmake --build --preset release --target library_page_bench &&
//   build/release/bench/library_page_bench
// Goals: 4,000 within 1.2x of 250 and under 2 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/library/library_page.h"
#include "support/page_frames.h"

namespace {

using namespace vd;

std::shared_ptr<const ac::Catalogue> catalogue(std::size_t cars) {
    auto c = bench::synthetic_catalogue(cars, 0);
    c->car_patch_config.assign(cars, true);
    return c;
}

struct Page {
    bench::WindowlessGui gui;
    app::App app;
    std::shared_ptr<const ac::Catalogue> content;

    explicit Page(std::size_t cars) : content(catalogue(cars)) {
        app.page = app::Page::Library;
        app.chosen_car = cars / 2;
        app.scan = content;
    }

    double frame() {
        return gui.frame_ms([&] { app::draw_library_page(app, content); });
    }
};

double median_frame(Page& page, int frames) {
    return bench::median_ms(frames, [&] { return page.frame(); });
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
