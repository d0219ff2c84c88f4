// Finding the installed bridge, as THE BRIDGE section does twice a frame: three 8 MB candidates, none of
// them marked with the preferred version (so each is looked at), with the marker memo against reading
// every candidate afresh, in the same run. The ratio memoised / uncached is printed at the end.
//
//   cmake --preset release && cmake --build --preset release --target bridge_bench &&
//   build/release/bench/bridge_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "updater/bridge.h"

namespace {

using vd::updater::BridgeMarkerMemo;
using vd::updater::choose_installed_bridge;

struct Tree {
    vd::platform::TempFolder temp;
    vd::platform::FakeOs os;
    Tree() {
        os.set_own_executable(temp / "checkout/dist/velodeck.exe");
        os.set_working_folder(temp.make_folder("work"));
        std::string bytes(8u << 20, '\x90');
        const std::string marker = "MEMLINK-VERSION=0.6.1;";
        bytes.replace(bytes.size() / 2, marker.size(), marker);
        temp.write("checkout/dist/memlink.exe", bytes);
        temp.write("checkout/dist/Linux/memlink.exe", bytes);
        temp.write("checkout/target/x86_64-pc-windows-gnu/release/memlink.exe", bytes);
    }
};

Tree& tree() {
    static Tree t;
    return t;
}

double g_uncached_ns = 0;
double g_memoised_ns = 0;

void uncached(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        auto chosen = choose_installed_bridge(t.os, nullptr);
        if (!chosen) state.SkipWithError("no bridge found");
        benchmark::DoNotOptimize(chosen);
    }
}

void memoised(benchmark::State& state) {
    Tree& t = tree();
    BridgeMarkerMemo memo;
    choose_installed_bridge(t.os, &memo);
    for (auto _ : state) {
        auto chosen = choose_installed_bridge(t.os, &memo);
        if (!chosen) state.SkipWithError("no bridge found");
        benchmark::DoNotOptimize(chosen);
    }
}

// Google Benchmark's own report, plus the ratio the goal is stated in.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double ns = run.iterations > 0
                                  ? run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations)
                                  : 0;
            if (run.benchmark_name() == "uncached") g_uncached_ns = ns;
            if (run.benchmark_name() == "memoised") g_memoised_ns = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(memoised)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_uncached_ns > 0 && g_memoised_ns > 0)
        std::printf("memoised / uncached: 1/%.0f (goal: at most 1/50)\n", g_uncached_ns / g_memoised_ns);
    return 0;
}
