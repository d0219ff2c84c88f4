// The file functions of the platform seam, on POSIX calls.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "platform/disk.h"
#include "platform/linux/posix_util.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {

namespace {

using posix::path_error;

// Paths go to the system as C strings; one holding a NUL would name a different file.
bool has_nul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

Result<void> check_path(std::string_view path) {
    if (path.empty()) return fail("an empty path names no file");
    if (has_nul(path))
        return fail(std::string(path.substr(0, path.find('\0'))) + ": the path holds a NUL byte");
    return {};
}

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::File;
    if (S_ISDIR(mode)) return FileKind::Folder;
    return FileKind::Other;
}

std::int64_t modified_ns_of(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Fills an entry from its own metadata and, for a link, its target's.
void describe(FolderEntry& entry, const struct stat& own, const struct stat* followed) {
    entry.is_link = S_ISLNK(own.st_mode);
    entry.own_kind = entry.is_link ? FileKind::Other : kind_of(own.st_mode);
    const struct stat& facts = entry.is_link ? (followed ? *followed : own) : own;
    entry.kind = entry.is_link ? (followed ? kind_of(followed->st_mode) : FileKind::Missing) : entry.own_kind;
    entry.size = static_cast<std::uint64_t>(facts.st_size);
    entry.modified_ns = modified_ns_of(facts);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now so that a failing close (a late write error on some file systems) is seen.
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

Result<void> write_all(int fd, std::string_view bytes, std::string_view path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(path_error(path, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> sync_folder(std::string_view folder) {
    std::string name(folder.empty() ? "." : folder);
    Fd fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(path_error(name, errno));
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail(path_error(name, errno));
    return {};
}

std::atomic<std::uint64_t> g_replace_counter{0};

// Removes what saves of `path` by processes that are gone left behind (they stopped before their
// rename). A live process's file, this one's included, may still be in the middle of its save.
void remove_leftovers(std::string_view path) {
    const std::string_view parent = parent_folder(path);
    DIR* dir = ::opendir(parent.empty() ? "." : std::string(parent).c_str());
    if (dir == nullptr) return;
    const std::string_view name = file_name(path);
    const auto self = static_cast<std::uint32_t>(::getpid());
    while (struct dirent* d = ::readdir(dir)) {
        const auto owner = replacement_owner(d->d_name, name);
        if (!owner || *owner == self || *owner > INT_MAX) continue;
        if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), d->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

FileKind file_kind(std::string_view path) {
    if (path.empty() || has_nul(path)) return FileKind::Missing;
    struct stat st;
    if (::stat(std::string(path).c_str(), &st) != 0) return FileKind::Missing;
    return kind_of(st.st_mode);
}

FileKind own_file_kind(std::string_view path) {
    if (path.empty() || has_nul(path)) return FileKind::Missing;
    struct stat st;
    if (::lstat(std::string(path).c_str(), &st) != 0) return FileKind::Missing;
    return S_ISLNK(st.st_mode) ? FileKind::Other : kind_of(st.st_mode);
}

std::optional<FolderEntry> file_info(std::string_view path) {
    if (path.empty() || has_nul(path)) return std::nullopt;
    std::string name(path);
    struct stat own;
    if (::lstat(name.c_str(), &own) != 0) return std::nullopt;
    struct stat followed;
    bool have_followed = S_ISLNK(own.st_mode) && ::stat(name.c_str(), &followed) == 0;
    FolderEntry entry;
    entry.raw_name = file_name(path);
    entry.name = utf8_lossy(entry.raw_name);
    describe(entry, own, have_followed ? &followed : nullptr);
    return entry;
}

std::optional<std::string> canonical_path(std::string_view path) {
    if (path.empty() || has_nul(path)) return std::nullopt;
    char* resolved = ::realpath(std::string(path).c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string out = utf8_lossy(resolved);
    ::free(resolved);
    return out;
}

Result<std::vector<FolderEntry>> list_folder(std::string_view path, Listing detail) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    return posix::list_folder_at(AT_FDCWD, "", path, detail);
}

Result<std::string> read_file(std::string_view path, std::size_t limit) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    return posix::read_file_at(AT_FDCWD, "", path, limit);
}

namespace posix {

Result<std::vector<FolderEntry>> list_folder_at(int at, std::string_view base, std::string_view relative,
                                                Listing detail) {
    // Errors name the whole path, joined only when there is one to tell.
    const auto path_error = [&](int error) { return posix::path_error(join(base, relative), error); };
    Fd fd(::openat(at, std::string(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(path_error(errno));
    std::vector<FolderEntry> entries;
    // The system's records straight from the descriptor: no directory stream, whose making asks the
    // system about the descriptor twice more.
    alignas(8) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(path_error(errno));
        if (got == 0) break;
        for (std::size_t at_record = 0; at_record < static_cast<std::size_t>(got);) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at_record);
            at_record += d->d_reclen;
            const std::string_view raw = d->d_name;
            if (raw == "." || raw == "..") continue;
            FolderEntry entry;
            // Most file systems tell a plain entry's kind in the listing itself; a look at it costs a call.
            if (detail == Listing::Kinds && d->d_type != DT_UNKNOWN && d->d_type != DT_LNK) {
                entry.own_kind = d->d_type == DT_REG   ? FileKind::File
                                 : d->d_type == DT_DIR ? FileKind::Folder
                                                       : FileKind::Other;
                entry.kind = entry.own_kind;
            } else {
                struct stat own;
                // An entry that went away between the listing and the look at it is simply not there.
                if (::fstatat(fd.get(), d->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
                struct stat followed;
                bool have_followed =
                    S_ISLNK(own.st_mode) && ::fstatat(fd.get(), d->d_name, &followed, 0) == 0;
                describe(entry, own, have_followed ? &followed : nullptr);
                if (detail == Listing::Kinds) entry.size = 0, entry.modified_ns = 0;
            }
            entry.raw_name = raw;
            entry.name = utf8_lossy(raw);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

Result<std::string> read_file_at(int at, std::string_view base, std::string_view relative,
                                 std::size_t limit) {
    const auto path = [&] { return join(base, relative); };
    const auto path_error = [&](int error) { return posix::path_error(path(), error); };
    const std::string name(relative);
    // Opened without waiting (a pipe waits for a writer otherwise) and without taking a terminal; what it
    // opened is read only when it is a plain file. No look before the open: a scan reads thousands of small
    // files, and the look was a fifth of each read's calls.
    Fd fd(::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail(path_error(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(path_error(errno));
    const auto not_plain = [&] { return fail(path() + ": not a plain file"); };
    if (S_ISDIR(st.st_mode)) return fail(path_error(EISDIR));
    if (!S_ISREG(st.st_mode)) return not_plain();
    const auto too_large = [&] { return fail(path() + ": larger than " + std::to_string(limit) + " bytes"); };
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit) return too_large();
    // Straight into the result, as many bytes as the system says the file holds: a file read whole to that
    // size takes one call, and is taken as it was when looked at. The size is only a hint for generated
    // files (0) and ones shorter than it by now: those are read on until the end.
    std::string out;
    int error = 0;
    out.resize_and_overwrite(static_cast<std::size_t>(size), [&](char* data, std::size_t room) {
        std::size_t got = 0;
        while (got < room) {
            ssize_t n = ::read(fd.get(), data + got, room - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    });
    if (error != 0) return fail(path_error(error));
    if (out.size() == size && size != 0) return out;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(path_error(errno));
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) return too_large();
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace posix

Result<void> read_file_in_pieces(std::string_view path, const std::function<bool(std::string_view)>& take) {
    if (auto ok = check_path(path); !ok) return ok;
    Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fail(path_error(path, errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(path_error(path, errno));
    if (S_ISDIR(st.st_mode)) return fail(path_error(path, EISDIR));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(path_error(path, errno));
        }
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) return {};
    }
}

Result<void> write_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    Fd fd(::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return fail(path_error(path, errno));
    if (auto ok = write_all(fd.get(), bytes, path); !ok) return ok;
    if (fd.close() != 0) return fail(path_error(path, errno));
    return {};
}

Result<void> write_file_to_disk(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    Fd fd(::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return fail(path_error(path, errno));
    if (auto ok = write_all(fd.get(), bytes, path); !ok) return ok;
    if (::fsync(fd.get()) != 0) return fail(path_error(path, errno));
    if (fd.close() != 0) return fail(path_error(path, errno));
    return {};
}

Result<void> replace_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    const std::string target(path);
    struct stat old;
    const bool have_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A rename never asks the file it replaces: a file the player made read-only is refused here, as
    // Windows refuses it.
    if (have_old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return fail(path_error(path, EACCES));
    const std::string temp =
        replacement_path(path, static_cast<std::uint32_t>(::getpid()), g_replace_counter.fetch_add(1));
    // Errors name the file being saved: the temporary one means nothing to the player.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return fail(path_error(path, errno));
    const auto give_up = [&](int error) -> Result<void> {
        if (fd.get() >= 0) fd.close();
        ::unlink(temp.c_str());
        return fail(path_error(path, error));
    };
    // Keep the mode of the file being replaced: a file the user made private stays private.
    if (have_old) ::fchmod(fd.get(), old.st_mode & 07777);
    for (std::string_view rest = bytes; !rest.empty();) {
        ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return give_up(errno);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd.get()) != 0) return give_up(errno);
    if (fd.close() != 0) return give_up(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return give_up(errno);
    remove_leftovers(path);
    // The rename itself lasts only once the folder is on disk; the new content is whole either way, so a
    // failure here is not the caller's failure.
    (void)sync_folder(parent_folder(path));
    return {};
}

Result<NewFile> create_new_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    std::string name(path);
    Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        if (errno == EEXIST) return NewFile::Exists;
        return fail(path_error(path, errno));
    }
    const auto give_up = [&](std::string text) -> Result<NewFile> {
        if (fd.get() >= 0) fd.close();
        ::unlink(name.c_str());
        return fail(std::move(text));
    };
    if (auto ok = write_all(fd.get(), bytes, path); !ok) return give_up(ok.error().text);
    if (fd.close() != 0) return give_up(path_error(path, errno));
    return NewFile::Created;
}

Result<void> create_folders(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    std::string name(path);
    std::size_t pos = 0;
    for (;;) {
        pos = name.find('/', pos + 1);
        std::string part = name.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return fail(path_error(part, errno));
        }
        if (pos == std::string::npos) break;
    }
    if (file_kind(path) != FileKind::Folder) return fail(path_error(path, ENOTDIR));
    return {};
}

Result<void> rename_replacing(std::string_view from, std::string_view to) {
    if (auto ok = check_path(from); !ok) return ok;
    if (auto ok = check_path(to); !ok) return ok;
    if (::rename(std::string(from).c_str(), std::string(to).c_str()) != 0)
        return fail(path_error(from, errno));
    return {};
}

Result<void> remove_file(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    if (::unlink(std::string(path).c_str()) != 0) return fail(path_error(path, errno));
    return {};
}

Result<void> copy_file(std::string_view from, std::string_view to) {
    if (auto ok = check_path(from); !ok) return ok;
    if (auto ok = check_path(to); !ok) return ok;
    struct stat st;
    if (::stat(std::string(from).c_str(), &st) != 0) return fail(path_error(from, errno));
    if (S_ISDIR(st.st_mode)) return fail(path_error(from, EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(std::string(from) + ": not a plain file");
    Fd in(::open(std::string(from).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.get() < 0) return fail(path_error(from, errno));
    if (::fstat(in.get(), &st) != 0) return fail(path_error(from, errno));
    if (S_ISDIR(st.st_mode)) return fail(path_error(from, EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(std::string(from) + ": not a plain file");
    Fd out(::open(std::string(to).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, st.st_mode & 0777));
    if (out.get() < 0) return fail(path_error(to, errno));
    // Emptied only once it is known not to be the source itself (directly or through a link).
    struct stat target;
    if (::fstat(out.get(), &target) != 0) return fail(path_error(to, errno));
    if (target.st_dev == st.st_dev && target.st_ino == st.st_ino)
        return fail(std::string(to) + ": is the file itself");
    if (::ftruncate(out.get(), 0) != 0) return fail(path_error(to, errno));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(path_error(from, errno));
        }
        if (n == 0) break;
        if (auto ok = write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(n)), to); !ok) {
            return ok;
        }
    }
    if (out.close() != 0) return fail(path_error(to, errno));
    return {};
}

Result<void> remove_empty_folder(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    if (::rmdir(std::string(path).c_str()) != 0) return fail(path_error(path, errno));
    return {};
}

Result<std::uint64_t> free_space(std::string_view path) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    struct statvfs facts;
    if (::statvfs(std::string(path).c_str(), &facts) != 0) return fail(path_error(path, errno));
    return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

Result<OutputFile> OutputFile::create(std::string_view path) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    int fd = ::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(path_error(path, errno));
    return OutputFile(fd, std::string(path));
}

OutputFile::~OutputFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<void> OutputFile::write(std::string_view bytes) {
    return write_all(static_cast<int>(handle_), bytes, path_);
}

Result<void> OutputFile::close() {
    int rc = ::close(static_cast<int>(std::exchange(handle_, -1)));
    if (rc != 0) return fail(path_error(path_, errno));
    return {};
}

}  // namespace vd::platform
