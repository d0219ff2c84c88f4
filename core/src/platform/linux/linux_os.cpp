// The machine as Linux shows it.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/text.h"
#include "platform/linux/posix_util.h"
#include "platform/linux/spawn.h"
#include "platform/linux/xdg.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/shown_target.h"

extern char** environ;

namespace vd::platform {

namespace {

std::optional<std::string> read_link(const std::string& path) {
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

bool ends_with_exe(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 'e';
}

bool is_zombie(std::uint32_t pid) {
    auto stat = read_file("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!stat) return false;
    std::size_t close_paren = stat->rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < stat->size() &&
           (*stat)[close_paren + 2] == 'Z';
}

std::optional<ProcessInfo> describe_process(std::uint32_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    ProcessInfo info;
    info.pid = pid;
    if (auto exe = read_link(base + "/exe")) {
        info.exe_path = utf8_lossy(*exe);
        info.exe_name = std::string(file_name(info.exe_path));
    } else if (auto comm = read_file(base + "/comm", 256)) {
        // Without access to the program image the kernel's short name is the best there is.
        std::string name = *comm;
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        info.exe_name = utf8_lossy(name);
    } else {
        return std::nullopt;  // gone meanwhile
    }
    if (info.exe_path.empty() && is_zombie(pid)) return std::nullopt;  // ended, only not yet collected
    // A Windows program under Wine or Proton runs in a loader whose image says nothing; its first argument
    // is the Windows path of the program itself, which is what a Windows machine would report.
    if (auto cmdline = read_file(base + "/cmdline", 64 * 1024)) {
        std::string_view first(cmdline->data(), ::strnlen(cmdline->data(), cmdline->size()));
        std::size_t cut = first.find_last_of("\\/");
        std::string_view name = cut == std::string_view::npos ? first : first.substr(cut + 1);
        if (ends_with_exe(name)) {
            info.exe_name = utf8_lossy(name);
            info.exe_path = utf8_lossy(first);
        }
    }
    return info;
}

// The user a process runs as (its real user id), from the "Uid:" line of its status, which anyone may
// read; none when the process is gone or the line cannot be read.
std::optional<uid_t> process_user(std::uint32_t pid) {
    auto status = read_file("/proc/" + std::to_string(pid) + "/status", 64 * 1024);
    if (!status) return std::nullopt;
    const std::size_t line = status->find("\nUid:");
    if (line == std::string::npos) return std::nullopt;
    const char* digits = status->c_str() + line + 5;
    while (*digits == ' ' || *digits == '\t')
        ++digits;
    char* end = nullptr;
    errno = 0;
    const unsigned long uid = std::strtoul(digits, &end, 10);
    if (end == digits || errno != 0 || uid > UINT32_MAX) return std::nullopt;
    return static_cast<uid_t>(uid);
}

// A process that has ended but was not yet collected by its parent counts as gone.
bool process_gone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    return is_zombie(static_cast<std::uint32_t>(pid));
}

class LinuxOs final : public Os {
  public:
    std::optional<std::string> known_folder(KnownFolder folder) const override {
        return xdg::known_folder(folder, [this](std::string_view name) { return env(name); });
    }

    std::optional<std::string> env(std::string_view name) const override {
        const char* value = ::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return utf8_lossy(value);
    }

    std::optional<std::string> registry_text(std::string_view, std::string_view) const override {
        return std::nullopt;
    }

    std::uint32_t drive_mask() const override { return 0; }

    // On Windows the registry says where Steam is. Linux has no registry, but the game runs here under
    // Proton, installed by the Linux Steam client; its library list (steamapps/libraryfolders.vdf) and
    // account list sit in Steam's own folder just as on Windows. That folder is one of: the link Steam
    // keeps at ~/.steam/steam, its default install place ~/.local/share/Steam, or the Flatpak build's
    // folder inside its sandbox. The first that exists answers.
    std::optional<std::string> steam_folder() const override {
        auto home = env("HOME");
        if (!home || home->empty()) return std::nullopt;
        for (const char* relative :
             {".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
            std::string candidate = join(*home, relative);
            if (file_kind(candidate) == FileKind::Folder) return candidate;
        }
        return std::nullopt;
    }

    std::string own_executable() const override {
        return utf8_lossy(read_link("/proc/self/exe").value_or(""));
    }

    std::string working_folder() const override {
        std::string buffer(4096, '\0');
        if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
        buffer.resize(::strlen(buffer.c_str()));
        return utf8_lossy(buffer);
    }

    std::uint32_t process_id() const override { return static_cast<std::uint32_t>(::getpid()); }

    std::vector<ProcessInfo> processes() const override {
        std::vector<ProcessInfo> list;
        const uid_t user = ::getuid();
        DIR* dir = ::opendir("/proc");
        if (dir == nullptr) return list;
        while (struct dirent* d = ::readdir(dir)) {
            char* end = nullptr;
            unsigned long pid = std::strtoul(d->d_name, &end, 10);
            if (end == d->d_name || *end != '\0' || pid == 0 || pid > UINT32_MAX) continue;
            if (process_user(static_cast<std::uint32_t>(pid)) != user) continue;
            if (auto info = describe_process(static_cast<std::uint32_t>(pid)))
                list.push_back(std::move(*info));
        }
        ::closedir(dir);
        return list;
    }

    Result<std::uint32_t> start_detached(const StartRequest& request) override {
        return posix::spawn_detached(request);
    }

    Result<void> ask_to_close(std::uint32_t pid) override {
        // Pid 0 and anything that does not fit a pid_t would signal a whole process group.
        if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return fail(posix::system_text(ESRCH));
        const auto target = static_cast<pid_t>(pid);
        if (process_gone(target)) return fail(posix::system_text(ESRCH));
        if (::kill(target, SIGTERM) != 0) return fail(posix::system_text(errno));
        return {};
    }

    // The process's start, in clock ticks since the machine started (the 22nd field of its stat line).
    std::optional<std::uint64_t> process_start_mark(std::uint32_t pid) const override {
        auto stat = read_file("/proc/" + std::to_string(pid) + "/stat", 4096);
        if (!stat) return std::nullopt;
        const std::size_t close_paren = stat->rfind(')');
        if (close_paren == std::string::npos || close_paren + 2 >= stat->size()) return std::nullopt;
        if ((*stat)[close_paren + 2] == 'Z') return std::nullopt;  // ended, only not yet collected
        // After the name: the state is field 3, so the start is the 20th word from there.
        std::string_view rest = std::string_view(*stat).substr(close_paren + 2);
        for (int field = 3; field < 22; ++field) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) return std::nullopt;
            rest.remove_prefix(space + 1);
        }
        std::uint64_t ticks = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
        if (error != std::errc() || end == rest.data()) return std::nullopt;
        return ticks;
    }

    Result<void> ask_started_to_close(std::uint32_t pid) override {
        if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return fail(posix::system_text(ESRCH));
        const auto target = static_cast<pid_t>(pid);
        if (process_gone(target)) return fail(posix::system_text(ESRCH));
        // The launcher's starts lead a process group of their own (spawn_detached); anything else is
        // asked alone.
        if (::getpgid(target) != target) return ask_to_close(pid);
        if (::kill(-target, SIGTERM) != 0) return fail(posix::system_text(errno));
        return {};
    }

    Result<void> open_in_shell(std::string_view folder_or_page) override {
        auto shown = shown_target(folder_or_page);
        if (!shown) return std::unexpected(shown.error());
        StartRequest request;
        request.program = "xdg-open";
        // A name starting with "-" would read as an option.
        request.args = {shown->starts_with("-") ? "./" + *shown : *shown};
        auto pid = posix::spawn_detached(request);
        if (!pid) return std::unexpected(pid.error());
        return {};
    }

    // The desktop's own dialog, shown by the dialog program most desktops carry. Its exit status says
    // what happened: 0 chosen, 1 cancelled or closed; anything else means it could not be shown, which
    // reads as a cancel, as on Windows.
    Result<std::optional<std::string>> choose_path(FileDialogKind kind, std::string_view title) override {
        StartRequest request;
        request.program = "zenity";
        if (!posix::find_program(request.program)) {
            return fail("no file dialog is available on this machine: install zenity to browse for " +
                        std::string(kind == FileDialogKind::Folder ? "folders" : "files"));
        }
        request.args = {"--file-selection", "--title=" + std::string(title)};
        if (kind == FileDialogKind::Folder) {
            request.args.push_back("--directory");
        } else {
            // Every file: programs here often have no extension, so "*.*" would hide them.
            request.args.push_back("--file-filter=All Files | *");
        }
        auto run = posix::run_and_capture(request, 64 * 1024);
        if (!run || run->exit_code != 0) return std::optional<std::string>();
        std::string path = run->output;
        if (!path.empty() && path.back() == '\n') path.pop_back();
        if (path.empty()) return std::optional<std::string>();
        return std::optional<std::string>(utf8_lossy(path));
    }
};

}  // namespace

Os& real_os() {
    // Never destroyed: workers that are not waited for may still ask it while the program exits.
    static Os* os = new LinuxOs;
    return *os;
}

}  // namespace vd::platform
