// Stands in for a companion program (a dashboard, a spotter) in the companion tests: writes its
// arguments, its working folder and its process id into started.txt in its working folder (whole, by a
// rename), then stays until it is asked to close: on Windows through its window, elsewhere by the
// termination signal. It plays an outside program, so it talks to the system directly.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

unsigned long own_id() {
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

#ifdef _WIN32
LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

int stay_until_asked() {
    WNDCLASSW type{};
    type.lpfnWndProc = on_message;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"velodeck-fake-companion";
    RegisterClassW(&type);
    if (!CreateWindowExW(0, type.lpszClassName, L"companion", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                         nullptr, type.hInstance, nullptr))
        return 3;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
#else
int stay_until_asked() {
    // The termination signal's own action ends the program.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::ostringstream log;
    log << "pid " << own_id() << "\n";
    log << "folder " << std::filesystem::current_path().string() << "\n";
    for (int i = 1; i < argc; ++i)
        log << "argument " << argv[i] << "\n";
    {
        std::ofstream out("started.part", std::ios::binary);
        out << log.str();
    }
    std::error_code error;
    std::filesystem::rename("started.part", "started.txt", error);
    if (error) return 1;
    return stay_until_asked();
}
