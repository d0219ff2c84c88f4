// The command palette, windowless with the fonts built, over 4,000 cars and 1,200 circuits: a frame with
// the palette open and its query unchanged, and a frame after each keystroke of a query typed letter by
// letter and taken back again (each keystroke matches every name afresh), one query narrowing to a few
// names and one matching none. Medians in milliseconds.
//
//   cmake --preset release && cmake --build --preset release --target palette_bench &&
//   build/release/bench/palette_bench
// Goal: at most 2 ms a frame and a keystroke.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/palette.h"
#include "support/page_frames.h"

namespace {

using namespace vd;

struct Palette {
    bench::WindowlessGui gui;
    app::App app;

    Palette() {
        app.scan = std::shared_ptr<const ac::Catalogue>(bench::synthetic_catalogue(4000, 1200));
        app.command_palette.palette_open = true;
    }

    double frame() {
        return gui.frame_ms([&] {
            app.command_palette.palette_open = true;
            app::draw_command_palette(app, ImGui::GetIO().DisplaySize);
        });
    }
};

void BM_CommandPalette(benchmark::State& state) {
    // A query that narrows to a few names, and one that matches nothing at all (every name is looked at
    // to its end).
    constexpr std::string_view typed[] = {"porsche model 12", "qzx nothing"};
    for (auto _ : state) {
        Palette palette;
        bench::median_ms(60, [&] { return palette.frame(); });  // the entrance settles, the index is built
        std::vector<double> keystrokes;
        for (int round = 0; round < 10; ++round) {
            for (std::string_view query : typed) {
                for (std::size_t n = 1; n <= query.size(); ++n) {
                    palette.app.command_palette.palette_query = std::string(query.substr(0, n));
                    keystrokes.push_back(palette.frame());
                }
                for (std::size_t n = query.size(); n-- > 0;) {
                    palette.app.command_palette.palette_query = std::string(query.substr(0, n));
                    keystrokes.push_back(palette.frame());
                }
            }
        }
        palette.app.command_palette.palette_query = "model 1";
        const double still = bench::median_ms(300, [&] { return palette.frame(); });
        std::sort(keystrokes.begin(), keystrokes.end());
        state.counters["frame_ms"] = still;
        state.counters["keystroke_ms"] = bench::median(keystrokes);
        state.counters["keystroke_p95_ms"] = keystrokes[keystrokes.size() * 95 / 100];
        state.counters["keystroke_max_ms"] = keystrokes.back();
    }
}
BENCHMARK(BM_CommandPalette)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
