/*
 * Starts another program, either detached or with its standard output captured. Both ways prepare
 * path, arguments and environment before fork; the child then resets its signals and descriptors
 * and calls exec. A close-on-exec pipe brings back the errno of a failed chdir or exec, while its
 * end without a message means the program has started. The parent has to close its own write ends
 * before reading, or it would never see that end.
 */
#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/linux/posix_util.h"
#include "platform/paths.h"

extern char** environ;

namespace vd::platform::posix {

namespace {

// Everything the child needs, prepared before fork: after it only async-signal-safe calls are allowed.
struct Prepared {
    std::string path;
    std::vector<std::string> arg_texts;
    std::vector<std::string> env_texts;
    // The pointers in argv and envp lead into the texts above, so those must stay unchanged once
    // these are filled. A copy of the struct would still point into the first one.
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string working_folder;
};

// Failures use the system's errno texts, so they read like a failed exec. A zero byte inside the
// program's name or an argument is refused because exec would take it as the end of the string.
Result<void> prepare(const StartRequest& request, Prepared& out) {
    if (request.program.empty() || request.program.find('\0') != std::string::npos) {
        return fail(system_text(ENOENT));
    }
    auto path = find_program(request.program);
    if (!path) return fail(system_text(ENOENT));
    out.path = *path;
    out.arg_texts.push_back(request.program);
    for (const auto& arg : request.args) {
        if (arg.find('\0') != std::string::npos) return fail(system_text(EINVAL));
        out.arg_texts.push_back(arg);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry = *e;
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry gives way to a requested one of the same name: with PATH=/a inherited
        // and PATH=/b requested, the child sees only PATH=/b.
        for (const auto& [key, value] : request.env)
            replaced = replaced || key == name;
        if (!replaced) out.env_texts.emplace_back(entry);
    }
    for (const auto& [key, value] : request.env) {
        // The explicit length of 2 puts the zero byte in the searched set; as a plain C string the
        // set would end after "=".
        if (key.empty() || key.find_first_of("=\0", 0, 2) != std::string::npos)
            return fail(system_text(EINVAL));
        out.env_texts.push_back(key + "=" + value);
    }
    // Pointers are taken only now that the lists are complete: a growing vector moves its strings,
    // and short ones keep their characters inside the string object.
    for (auto& text : out.arg_texts)
        out.argv.push_back(text.data());
    out.argv.push_back(nullptr);
    for (auto& text : out.env_texts)
        out.envp.push_back(text.data());
    out.envp.push_back(nullptr);
    out.working_folder = request.working_folder;
    return {};
}

struct Message {
    std::int32_t kind;  // 3: could not exec
    std::int32_t value;
};

void send(int fd, Message m) {
    // Eight bytes into a pipe go in whole.
    [[maybe_unused]] ssize_t ignored = ::write(fd, &m, sizeof m);
}

// In the child, just before exec: a clean slate of signals and descriptors.
void reset_child(int stdin_fd, int stdout_fd, int stderr_fd) {
    // Both the signal mask and ignored signals survive exec, so without this the program would
    // start with whatever the launcher had blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &plain, nullptr);
    }
    ::dup2(stdin_fd, 0);
    ::dup2(stdout_fd, 1);
    ::dup2(stderr_fd, 2);
    // Nothing the launcher holds open (sockets, files) leaks into the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

// The folder changes first, so a program given as "./tool" is found from the working folder.
// execve returns only on failure, and _exit skips the exit handlers and stream buffers copied from
// the launcher.
[[noreturn]] void exec_or_report(const Prepared& p, int report_fd) {
    if (!p.working_folder.empty() && ::chdir(p.working_folder.c_str()) != 0) {
        send(report_fd, Message{3, errno});
        ::_exit(127);
    }
    ::execve(p.path.c_str(), p.argv.data(), p.envp.data());
    send(report_fd, Message{3, errno});
    ::_exit(127);
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

// A name with "/" is returned unchecked; if it is missing, exec reports that later.
std::optional<std::string> find_program(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = ::getenv("PATH");
    std::string_view folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        // An empty entry in PATH, as in "/usr/bin::/bin", stands for the current folder. Folders
        // can pass the X_OK test too, hence the check for a file.
        std::string candidate = join(folder.empty() ? "." : folder, program);
        if (::access(candidate.c_str(), X_OK) == 0 && file_kind(candidate) == FileKind::File)
            return candidate;
        if (end == std::string_view::npos) break;
        folders.remove_prefix(end + 1);
    }
    return std::nullopt;
}

Result<std::uint32_t> spawn_detached(const StartRequest& request) {
    Prepared p;
    if (auto ok = prepare(request, p); !ok) return std::unexpected(ok.error());
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(system_text(errno));
    pid_t child = ::fork();
    if (child < 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(system_text(error));
    }
    if (child == 0) {
        // A session of its own: the program outlives the launcher and never takes its terminal's signals.
        ::setsid();
        if (request.keep_streams) {
            // Duplicating a descriptor onto itself changes nothing, so the launcher's streams pass
            // through.
            reset_child(0, 1, 2);
        } else {
            int null = ::open("/dev/null", O_RDWR);
            reset_child(null, null, null);
        }
        exec_or_report(p, report[1]);
    }
    ::close(report[1]);
    // The pipe ends when the program has been exec'd (the descriptor closes on exec) or gave up.
    int error = 0;
    Message m;
    for (;;) {
        ssize_t n = ::read(report[0], &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n == static_cast<ssize_t>(sizeof m)) error = m.value;
        break;
    }
    ::close(report[0]);
    if (error != 0) {
        // The child exits right after its message, so this wait is short and leaves no zombie.
        wait_for(child);
        return fail(system_text(error));
    }
    // Collect the program's exit status whenever it ends, so it never lingers as a zombie while the
    // launcher runs (the system's first process may not collect orphans in every container).
    try {
        std::thread([child] { wait_for(child); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the program still runs; only its exit entry waits for the launcher to end.
    }
    // Once the exit has been collected, the system may give this number to another process.
    return static_cast<std::uint32_t>(child);
}

// The output is read to its end before the wait; the other way round, a program that fills the
// pipe would block while the launcher waits for it. That end comes only when every process that
// inherited the pipe has closed it.
Result<Captured> run_and_capture(const StartRequest& request, std::size_t limit) {
    Prepared p;
    if (auto ok = prepare(request, p); !ok) return std::unexpected(ok.error());
    int report[2];
    int output[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(system_text(errno));
    if (::pipe2(output, O_CLOEXEC) != 0) {
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(system_text(error));
    }
    pid_t child = ::fork();
    if (child < 0) {
        int error = errno;
        for (int fd : {report[0], report[1], output[0], output[1]})
            ::close(fd);
        return fail(system_text(error));
    }
    if (child == 0) {
        int null = ::open("/dev/null", O_RDWR);
        reset_child(null, output[1], null);
        exec_or_report(p, report[1]);
    }
    ::close(report[1]);
    ::close(output[1]);
    Captured captured;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // With a limit of 5000, the first 4096 bytes fit and the next chunk adds 904. After that
        // the room is 0, but reading goes on so the program can keep writing.
        std::size_t room = limit - std::min(limit, captured.output.size());
        captured.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
    ::close(output[0]);
    int error = 0;
    Message m;
    while (true) {
        ssize_t n = ::read(report[0], &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n == static_cast<ssize_t>(sizeof m) && m.kind == 3) error = m.value;
        break;
    }
    ::close(report[0]);
    int status = wait_for(child);
    if (error != 0) return fail(system_text(error));
    // A failed wait gives -1 as well.
    captured.exit_code = (status >= 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return captured;
}

}  // namespace vd::platform::posix
