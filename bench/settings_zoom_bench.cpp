// Dragging the Size slider of the SETTINGS page's APPEARANCE view across its whole range, each frame timed
// against a plain frame of the same view, in one run and without a window:
//   build/release/bench/settings_zoom_bench
// Each frame counts what the page then sets in motion (theme, fonts, the settings file) and the atlas
// build the toolkit allows only between frames. "held back" is the launcher's way (the zoom follows the
// slider, the fonts are built and the file saved once it is let go); "every step" builds and saves on
// every step of the drag, for comparison. worst_ratio is the slowest drag frame over the median plain
// frame; release_ms the frame that lets go. "built beside" is the window's way of building the fonts: on a
// worker, the frames drawing with the old atlas until the new one is swapped in; settle_worst_ms is the
// slowest of those frames, the swap included (the window's texture upload is not counted here).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "app/settings/appearance.h"
#include "app/settings/settings_frame.h"
#include "kept/settings.h"
#include "kit/context_memory.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "support/page_frames.h"
#include "support/test_gui.h"

namespace {

using namespace vd;
using Clock = std::chrono::steady_clock;

struct Page {
    kit::TestGui gui;
    kept::Settings kept;
    settings::AppearanceLayout layout;
    bool held_back = false;
    double now = 1.0;
    std::filesystem::path data = std::filesystem::temp_directory_path() /
                                 ("velodeck-zoom-bench-" + std::to_string(std::random_device{}()));

    Page() {
        std::filesystem::create_directories(data);
        ImGui::GetIO().DisplaySize = {1280, 800};
        kit::install_theme({"Terminal"});
        kit::set_up_fonts(1.0f);
    }

    // One frame and what follows it; milliseconds.
    double frame(bool hold_back_drags) {
        const auto start = Clock::now();
        settings::SettingsOutcome outcome;
        now += 1.0 / 60;
        gui.frame_at(now, [&] {
            ImGui::SetCursorScreenPos({24, 24});
            settings::draw_appearance(kept, outcome, &layout);
        });
        if (!hold_back_drags) outcome.zoom_dragging = false;
        const app::LooksFollowUp follow = app::looks_follow_up(outcome, held_back);
        if (follow.save) kept::save_settings(data.string(), kept);
        if (follow.install_theme)
            kit::install_theme({kept.palette, kept.monospace, kept.corners, kept.motion});
        if (follow.rebuild_fonts) kit::set_up_fonts(std::clamp(kept.zoom, 0.75f, 1.6f));
        kit::apply_pending_fonts();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ~Page() { std::filesystem::remove_all(data); }
};

using bench::median;

void drag_across(benchmark::State& state, bool hold_back, bool beside = false) {
    double worst_ratio = 0, worst_ms = 0, plain_ms = 0, release_ms = 0, settle_ms = 0;
    for (auto _ : state) {
        Page page;
        kit::build_fonts_beside(beside);
        ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < 30; ++i)
            page.frame(hold_back);  // entrances done, characters baked
        std::vector<double> plain;
        for (int i = 0; i < 60; ++i)
            plain.push_back(page.frame(hold_back));
        plain_ms = median(plain);

        const float left = page.layout.size_slider_left + 5, right = page.layout.size_slider_right - 5;
        io.AddMousePosEvent(left, page.layout.size_slider_middle);
        page.frame(hold_back);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        std::vector<double> drag;
        drag.push_back(page.frame(hold_back));
        for (int step = 1; step <= 60; ++step) {
            io.AddMousePosEvent(left + (right - left) * static_cast<float>(step) / 60,
                                page.layout.size_slider_middle);
            drag.push_back(page.frame(hold_back));
        }
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        release_ms = page.frame(hold_back);
        settle_ms = 0;
        for (int i = 0; i < 600 && kit::context_memory().fonts->building(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // a display's refresh
            settle_ms = std::max(settle_ms, page.frame(hold_back));
        }
        if (page.kept.zoom < 1.39f) state.SkipWithError("the drag did not reach the end of the slider");
        worst_ms = *std::max_element(drag.begin(), drag.end());
        worst_ratio = worst_ms / plain_ms;
        state.SetIterationTime(worst_ms / 1000);
    }
    state.counters["plain_ms"] = plain_ms;
    state.counters["worst_drag_ms"] = worst_ms;
    state.counters["worst_ratio"] = worst_ratio;
    state.counters["release_ms"] = release_ms;
    if (beside) state.counters["settle_worst_ms"] = settle_ms;
}

void BM_SizeDragHeldBack(benchmark::State& state) {
    drag_across(state, true);
}
void BM_SizeDragEveryStep(benchmark::State& state) {
    drag_across(state, false);
}
void BM_SizeDragHeldBackBuiltBeside(benchmark::State& state) {
    drag_across(state, true, true);
}

BENCHMARK(BM_SizeDragHeldBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SizeDragEveryStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SizeDragHeldBackBuiltBeside)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
