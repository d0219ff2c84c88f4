// Finding the installed bridge, as THE BRIDGE section does twice a frame: three 8 MB candidates, none of
// them marked with the preferred version (so each is looked at), with the marker memo against reading
// every candidate afresh, in the same run. The ratio memoised / uncached is printed at the end.
//
//   cmake --preset release && cmake --build --preset release --target bridge_bench &&
//   build/release/bench/bridge_bench

#include <benchmark/benchmark.h>

#include "support/kept_times.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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
        // The memo trusts no place changed within the last second; a real installation is older.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
};

Tree& tree() {
    static Tree t;
    return t;
}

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

}  // namespace

BENCHMARK(uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(memoised)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    const auto ns = vd::bench::run_benchmarks_keeping_times(argc, argv);
    if (ns.contains("uncached") && ns.contains("memoised"))
        std::printf("memoised / uncached: 1/%.0f (goal: at most 1/50)\n",
                    ns.at("uncached") / ns.at("memoised"));
    return 0;
}
