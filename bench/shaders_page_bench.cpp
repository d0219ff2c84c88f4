// One SHADERS frame, windowless with the fonts built, over 4,000 cars of which 1,000 bring their own
// configuration for the patch, against the same catalogue with none flagged, in one run: the chips are
// collected and measured once per catalogue and only those in view are made, so the flagged page should
// cost about what the bare one does. Also timed scrolled to the bottom, where the chips are on screen.
//
//   cmake --preset release && cmake --build --preset release --target shaders_page_bench &&
//   build/release/bench/shaders_page_bench
// Goals: the flagged page within 1.5x of the bare one, and at its bottom (the chips on screen) within 1.5x of
// its top (`bottom_over_top`).

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "app/app.h"
#include "app/shaders/shaders_page.h"
#include "support/page_frames.h"

namespace {

using namespace vd;

std::shared_ptr<const ac::Catalogue> catalogue(std::size_t cars, std::size_t flagged) {
    auto c = bench::synthetic_catalogue(cars, 0);
    // Spread over the list, as a real game's would be.
    for (std::size_t n = 0; n < flagged; ++n)
        c->car_patch_config[n * cars / flagged] = true;
    c->patch = ac::ShaderPatchState{"0.2.3", true, true};
    return c;
}

struct Page {
    bench::WindowlessGui gui;
    app::App app;
    std::shared_ptr<const ac::Catalogue> content;
    bool at_bottom = false;

    explicit Page(std::size_t flagged) : content(catalogue(4000, flagged)) {
        app.page = app::Page::Shaders;
        app.scan = content;
    }

    double frame() {
        return gui.frame_ms([&] {
            ImGui::BeginChild("shaders-scroll");
            if (at_bottom) ImGui::SetScrollY(ImGui::GetScrollMaxY());
            app::draw_shaders_page(app, *content, ImGui::GetContentRegionAvail().x - 8, std::nullopt);
            ImGui::EndChild();
        });
    }
};

double median_frame(Page& page, int frames) {
    return bench::median_ms(frames, [&] { return page.frame(); });
}

void BM_ShadersPage(benchmark::State& state) {
    for (auto _ : state) {
        double bare_ms = 0, flagged_ms = 0, bare_bottom_ms = 0, flagged_bottom_ms = 0;
        {
            Page bare(0);
            median_frame(bare, 60);  // the entrances settle
            bare_ms = median_frame(bare, 300);
            bare.at_bottom = true;
            median_frame(bare, 5);
            bare_bottom_ms = median_frame(bare, 300);
        }
        {
            Page flagged(1000);
            median_frame(flagged, 60);
            flagged_ms = median_frame(flagged, 300);
            flagged.at_bottom = true;
            median_frame(flagged, 5);
            flagged_bottom_ms = median_frame(flagged, 300);
            benchmark::DoNotOptimize(flagged.app.shaders_page.chips.chips.size());
        }
        state.counters["frame_none_ms"] = bare_ms;
        state.counters["frame_1000_ms"] = flagged_ms;
        state.counters["ratio"] = flagged_ms / bare_ms;
        state.counters["bottom_none_ms"] = bare_bottom_ms;
        state.counters["bottom_1000_ms"] = flagged_bottom_ms;
        state.counters["bottom_ratio"] = flagged_bottom_ms / bare_bottom_ms;
        state.counters["bottom_over_top"] = flagged_bottom_ms / flagged_ms;
    }
}
BENCHMARK(BM_ShadersPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
