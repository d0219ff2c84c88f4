// The swap on Linux: a rename replaces a file in one step, also a running program (which goes on running
// from the replaced file). So the old build is kept as a hard link (or a flushed copy where links are
// refused) and the new one, flushed, is renamed over the program in one step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/executable_swap.h"
#include "platform/linux/posix_util.h"
#include "platform/paths.h"

namespace vd::platform {

namespace {

using posix::path_error;

std::unexpected<SwapFailure> failure(SwapStage stage, std::string text) {
    return std::unexpected(SwapFailure{stage, std::move(text)});
}

// Writes a whole file with the given permission bits and flushes it; the file is removed when that fails.
// Gives errno, 0 on success.
int write_flushed(const std::string& path, std::string_view bytes, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = 0;
    // The mode given to open is cut by the umask; the new build takes the old one's bits as they are.
    if (::fchmod(fd, mode) != 0) error = errno;
    for (std::string_view rest = bytes; error == 0 && !rest.empty();) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}

int copy_flushed(const std::string& from, const std::string& to, mode_t mode) {
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return write_flushed(to, bytes, mode);
}

void sync_folder_of(std::string_view path) {
    const std::string_view parent = parent_folder(path);
    int fd = ::open(parent.empty() ? "." : std::string(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::expected<void, SwapFailure> swap_in_executable(const ExecutableSwap& swap, std::string_view bytes) {
    const auto step_done = [&](int step) {
        if (swap.after_step) swap.after_step(step);
    };
    struct stat old;
    const bool have_old = ::stat(swap.program.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = have_old ? (old.st_mode & 07777) : 0755;

    if (int error = write_flushed(swap.downloading, bytes, mode); error != 0)
        return failure(SwapStage::WriteBeside, posix::system_text(error));
    step_done(1);

    if (have_old) {
        // The old build gets its second name under a name of its own first, so that an earlier
        // `previous` is replaced in one step too.
        const std::string linking = half_made_previous(swap);
        ::unlink(linking.c_str());
        int error = ::link(swap.program.c_str(), linking.c_str()) == 0 ? 0 : errno;
        if (error != 0) error = copy_flushed(swap.program, linking, mode);
        if (error == 0) {
            step_done(2);
            if (::rename(linking.c_str(), swap.previous.c_str()) != 0) {
                error = errno;
                ::unlink(linking.c_str());
            }
        }
        if (error != 0) {
            ::unlink(swap.downloading.c_str());
            return failure(SwapStage::MoveAside, posix::system_text(error));
        }
        step_done(3);
    }

    if (::rename(swap.downloading.c_str(), swap.program.c_str()) != 0) {
        const int error = errno;
        ::unlink(swap.downloading.c_str());
        return failure(SwapStage::PutInPlace, posix::system_text(error));
    }
    step_done(4);
    // The rename lasts only once the folder is on disk; the program's path holds a whole build either way.
    sync_folder_of(swap.program);
    step_done(5);
    return {};
}

}  // namespace vd::platform
