#pragma once

// Runs the registered benchmarks with Google Benchmark's own console report and keeps each one's real
// time per iteration, so a program can print the ratio its goal is stated in.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vd::bench {

class TimeKeepingReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0)
                nanoseconds[run.benchmark_name()] =
                    run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Nanoseconds per iteration by benchmark name; a name missing when it did not run.
inline std::map<std::string, double> run_benchmarks_keeping_times(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.nanoseconds;
}

}  // namespace vd::bench
