// THE BRIDGE section's look at the disk, as one frame of it does (the installed bridge and its version,
// which also decides FETCH IT): with a 6 MB marked memlink.exe beside the program and two more in build
// folders, against the same frame with no bridge anywhere, in the same run. The ratio is printed at the
// end.
//
//   cmake --preset release && cmake --build --preset release --target bridge_section_bench &&
//   build/release/bench/bridge_section_bench

#include <benchmark/benchmark.h>

#include "support/kept_times.h"

#include <cstdio>
#include <string>

#include "app/settings/bridge_section.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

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

}  // namespace

BENCHMARK(no_bridge)->Unit(benchmark::kMicrosecond);
BENCHMARK(with_bridges)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    const auto ns = vd::bench::run_benchmarks_keeping_times(argc, argv);
    if (ns.contains("with_bridges") && ns.contains("no_bridge"))
        std::printf("three bridges / none: %.2f (goal: at most 1.2)\n",
                    ns.at("with_bridges") / ns.at("no_bridge"));
    return 0;
}
