// Writing a note when the program ends on a signal: only async-signal-safe calls once it has happened.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/fault_stack.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {

namespace {

std::atomic<FaultHandler> g_handler{nullptr};

struct Fault {
    int number;
    const char* what;
};
constexpr Fault k_faults[] = {
    {SIGSEGV, "segmentation fault (SIGSEGV)"},
    {SIGBUS, "bus error (SIGBUS)"},
    {SIGILL, "illegal instruction (SIGILL)"},
    {SIGFPE, "arithmetic fault (SIGFPE)"},
    {SIGABRT, "abort (SIGABRT)"},
};

void on_signal(int number) {
    // Once only, whichever thread and signal come first; a second fault inside the handler just ends.
    static std::atomic<bool> handled{false};
    if (!handled.exchange(true)) {
        if (FaultHandler handler = g_handler.load()) {
            for (const Fault& f : k_faults) {
                if (f.number == number) handler(f.what);
            }
        }
    }
    // End as the signal would have without us.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

}  // namespace

FaultFile prepare_fault_file(std::string_view folder, std::string_view name) {
    FaultFile file;
    std::string so_far;
    std::size_t at = 0;
    while (at <= folder.size()) {
        std::size_t next = folder.find('/', at);
        if (next == std::string_view::npos) next = folder.size();
        so_far = std::string(folder.substr(0, next));
        if (!so_far.empty()) file.folders.push_back(so_far);
        at = next + 1;
    }
    file.path = join(folder, name);
    file.temp_path = file.path + ".writing";
    return file;
}

// A stack of the thread's own for the handler, so that running out of stack can still be noted. It is
// given back when the thread ends, after the system is told to stop using it.
class AlternateStack {
  public:
    AlternateStack() {
        if (!bytes_) return;
        stack_t stack{};
        stack.ss_sp = bytes_;
        stack.ss_size = k_size;
        ::sigaltstack(&stack, nullptr);
    }
    ~AlternateStack() {
        if (!bytes_) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(bytes_);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

  private:
    static constexpr std::size_t k_size = 64 * 1024;
    char* bytes_ = static_cast<char*>(std::malloc(k_size));
};

void keep_room_for_faults() {
    thread_local AlternateStack stack;
    (void)stack;
}

void on_fatal_fault(FaultHandler handler) {
    g_handler.store(handler);
    keep_room_for_faults();
    for (const Fault& f : k_faults) {
        struct sigaction action {};
        action.sa_handler = on_signal;
        action.sa_flags = SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(f.number, &action, nullptr);
    }
}

void write_fault_file(const FaultFile& file, std::span<const std::string_view> parts) {
    for (const std::string& folder : file.folders)
        ::mkdir(folder.c_str(), 0777);  // a folder already there is fine; any other failure shows below
    const int fd = ::open(file.temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    bool whole = true;
    for (std::string_view part : parts) {
        while (whole && !part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) whole = false;
            if (n > 0) part.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    whole = whole && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole || ::rename(file.temp_path.c_str(), file.path.c_str()) != 0) ::unlink(file.temp_path.c_str());
}

}  // namespace vd::platform
