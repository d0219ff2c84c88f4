// THE BRIDGE section's look at the disk, as one frame of it does (the installed bridge and its version,
// which also decides FETCH IT): with a 6 MB marked memlink.exe beside the program and two more in build
// folders, against the same frame with no bridge anywhere, in the same run. The ratio is printed at the
// end.
//
//   cmake --preset release && cmake --build --preset release --target bridge_section_bench &&
//   build/release/bench/bridge_section_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "settings/bridge_section.h"

namespace {

struct Tree {
    vd::platform::TempFolder temp;
    vd::platform::FakeOs os;
    explicit Tree(bool with_bridges) {
        os.set_own_executable(temp / "checkout/dist/velodeck.exe");
        os.set_working_folder(temp.make_folder("work"));
        if (!with_bridges) return;
        std::string bytes(6u << 20, '\x90');
        const std::string marker = "MEMLINK-VERSION=0.7.0;";
        bytes.replace(bytes.size() / 2, marker.size(), marker);
        temp.write("checkout/dist/memlink.exe", bytes);
        temp.write("checkout/target/x86_64-pc-windows-gnu/release/memlink.exe", bytes);
        temp.write("checkout/x86_64-pc-windows-gnu/debug/memlink.exe", bytes);
    }
};

double g_with_ns = 0;
double g_none_ns = 0;

void section_frame(benchmark::State& state, Tree& tree) {
    for (auto _ : state) {
        const auto look = vd::settings::look_for_bridge(tree.os);
        benchmark::DoNotOptimize(vd::settings::bridge_value_text(look));
    }
}

void with_bridges(benchmark::State& state) {
    static Tree tree(true);
    section_frame(state, tree);
}

void no_bridge(benchmark::State& state) {
    static Tree tree(false);
    section_frame(state, tree);
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns = run.iterations > 0
                                  ? run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations)
                                  : 0;
            if (run.benchmark_name() == "with_bridges") g_with_ns = ns;
            if (run.benchmark_name() == "no_bridge") g_none_ns = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(no_bridge)->Unit(benchmark::kMicrosecond);
BENCHMARK(with_bridges)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_with_ns > 0 && g_none_ns > 0)
        std::printf("three bridges / none: %.2f (goal: at most 1.2)\n", g_with_ns / g_none_ns);
    return 0;
}
