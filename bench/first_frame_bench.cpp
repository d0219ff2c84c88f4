// Time from starting a process to its first frame on screen: the launcher against a bare GLFW + OpenGL 3
// window of the same size that clears and swaps once. Both need an X server; run them in one go:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/first_frame_bench
// The launcher is found beside the build's bench folder (../src/velodeck) or at $VELODECK_BINARY.
// Each also reports its peak resident memory (peak_MiB, measured by /usr/bin/time when it is there); a
// machine with a Chinese, Japanese and Korean face installed shows what baking only the characters in
// use saves.

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path g_self;

// The one frame of the bare window; writes when it was shown, as the launcher's frame log does.
int run_bare_window() {
    const char* log_path = std::getenv("VELODECK_FRAME_LOG");
    if (!log_path) return 1;
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(1120, 780, "bare", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glClearColor(10 / 255.0f, 10 / 255.0f, 15 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    const auto shown = Clock::now();
    glfwDestroyWindow(window);
    glfwTerminate();
    std::ofstream(log_path)
        << "frames 1\nfirst_frame_ns "
        << std::chrono::duration_cast<std::chrono::nanoseconds>(shown.time_since_epoch()).count() << '\n';
    return 0;
}

std::optional<Clock::time_point> first_frame_in(const fs::path& log) {
    std::ifstream in(log);
    std::string key;
    long long value = 0;
    while (in >> key >> value) {
        if (key == "first_frame_ns") return Clock::time_point(std::chrono::nanoseconds(value));
    }
    return std::nullopt;
}

fs::path launcher_binary() {
    if (const char* set = std::getenv("VELODECK_BINARY")) return set;
    return g_self.parent_path().parent_path() / "src" / "velodeck";
}

// Runs `command` with a throwaway home per run and times it from the start to its first frame.
void time_first_frame(benchmark::State& state, const std::string& program) {
    const bool measure_memory = fs::exists("/usr/bin/time");
    double peak_kib = 0;
    const fs::path home =
        fs::temp_directory_path() / ("velodeck-first-frame-" + std::to_string(std::random_device{}()));
    for (auto _ : state) {
        fs::remove_all(home);
        fs::create_directories(home);
        const fs::path log = home / "frames.txt";
        const std::string command =
            "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + home.string() + "/config' XDG_DATA_HOME='" +
            home.string() + "/data' VELODECK_FRAME_LOG='" + log.string() +
            "' VELODECK_CLOSE_AFTER_FIRST_FRAME=1 " +
            (measure_memory ? "/usr/bin/time -f %M -o '" + (home / "peak.txt").string() + "' " : "") +
            program + " >/dev/null 2>&1";
        const auto started = Clock::now();
        const int status = std::system(command.c_str());
        const auto shown = first_frame_in(log);
        if (status != 0 || !shown) {
            state.SkipWithError("the program showed no frame (is there an X server?)");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - started).count());
        double kib = 0;
        if (std::ifstream(home / "peak.txt") >> kib) peak_kib = std::max(peak_kib, kib);
    }
    if (peak_kib > 0) state.counters["peak_MiB"] = peak_kib / 1024;
    fs::remove_all(home);
}

void BM_FirstFrameLauncher(benchmark::State& state) {
    time_first_frame(state, "'" + launcher_binary().string() + "'");
}
void BM_FirstFrameBareWindow(benchmark::State& state) {
    time_first_frame(state, "'" + g_self.string() + "' --bare-window");
}

BENCHMARK(BM_FirstFrameBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrameLauncher)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--bare-window") return run_bare_window();
    g_self = fs::absolute(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
