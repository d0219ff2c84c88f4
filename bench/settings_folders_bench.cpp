// One frame of the SETTINGS page's FOLDERS view over a synthetic Steam tree with eight libraries (the game
// in the last), timed against the same frame with the found game handed in, in one run and without a
// window:
//   build/release/bench/settings_folders_bench
// "asking" looks for the game on every frame, as the view would without its memo; "handed_in" is the
// view between its once-a-second looks. ratio is asking over handed_in (medians of 200 frames each).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/settings/folders.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/page_frames.h"
#include "support/test_gui.h"

namespace {

using namespace vd;
using Clock = std::chrono::steady_clock;

struct SteamTree {
    platform::TempFolder root;
    platform::FakeOs os;

    SteamTree() {
        std::string vdf = "\"libraryfolders\"\n{\n";
        for (int i = 0; i < 8; ++i) {
            const std::string library = root / ("library" + std::to_string(i));
            (void)platform::create_folders(platform::join(library, "steamapps/common/other_game"));
            vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n";
        }
        vdf += "}\n";
        (void)platform::create_folders(root / "library7/steamapps/common/assettocorsa/content/cars");
        (void)platform::create_folders(root / "steam/steamapps");
        (void)platform::write_file(root / "steam/steamapps/libraryfolders.vdf", vdf);
        os.set_steam_folder(root / "steam");
        os.set_known_folder(platform::KnownFolder::Documents, root / "Documents");
        os.set_known_folder(platform::KnownFolder::RoamingData, root / "roaming");
        os.set_known_folder(platform::KnownFolder::LocalData, root / "local");
    }
};

using bench::median;

void BM_FoldersFrame(benchmark::State& state) {
    double asking_ms = 0, handed_ms = 0;
    for (auto _ : state) {
        SteamTree tree;
        kit::TestGui gui;
        ImGui::GetIO().DisplaySize = {1280, 800};
        kit::install_theme({"Terminal"});
        kit::set_up_fonts(1.0f);
        settings::FolderForm form;
        std::optional<std::string> install, documents;
        double now = 1.0;
        const auto frame = [&](bool ask) {
            now += 1.0 / 60;
            if (ask) form.found_game_at = -1;
            const auto start = Clock::now();
            settings::SettingsOutcome outcome;
            gui.frame_at(now, [&] {
                ImGui::SetCursorScreenPos({24, 24});
                settings::draw_folders(form, {install, documents}, tree.os, now, outcome);
            });
            kit::apply_pending_fonts();
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        for (int i = 0; i < 30; ++i)
            frame(true);
        if (!form.found_game) state.SkipWithError("the synthetic tree's game was not found");
        std::vector<double> asking, handed;
        for (int i = 0; i < 200; ++i) {
            asking.push_back(frame(true));
            form.found_game_at = now + 1.0 / 60;  // fresh for the next frame
            handed.push_back(frame(false));
        }
        asking_ms = median(asking);
        handed_ms = median(handed);
        state.SetIterationTime(asking_ms / 1000);
    }
    state.counters["asking_ms"] = asking_ms;
    state.counters["handed_in_ms"] = handed_ms;
    state.counters["ratio"] = asking_ms / handed_ms;
}

BENCHMARK(BM_FoldersFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
