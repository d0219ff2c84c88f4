// A folder held open on a descriptor; every call looks up its relative path from there.

#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/posix_util.h"
#include "platform/paths.h"

namespace vd::platform {

namespace {

// A leading slash would make the *at calls ignore the descriptor and look up from the root. A NUL
// would cut the path short once it is passed as a C string.
bool usable_relative(std::string_view relative) {
    return !relative.empty() && !relative.starts_with('/') && relative.find('\0') == std::string_view::npos;
}

Result<void> check_relative(const OpenFolder& folder, std::string_view relative) {
    if (usable_relative(relative)) return {};
    // Quotes the path only up to its first NUL; without one, find gives npos and substr keeps the
    // whole text.
    return fail(folder.path() + ": \"" + std::string(relative.substr(0, relative.find('\0'))) +
                "\" is no path inside the folder");
}

// Any failed lookup reads as Missing, a denied one as much as an absent name. Devices, sockets and
// pipes come out as Other.
FileKind kind_at(int fd, std::string_view relative, int flags) {
    if (!usable_relative(relative)) return FileKind::Missing;
    struct stat st;
    if (::fstatat(fd, std::string(relative).c_str(), &st, flags) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::File;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    return FileKind::Other;
}

}  // namespace

Result<OpenFolder> OpenFolder::open(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return fail(std::string(path.substr(0, path.find('\0'))) + ": no folder to open");
    std::string name(path);
    // O_DIRECTORY makes the open fail on a plain file, and O_CLOEXEC keeps the descriptor out of
    // programs this process starts.
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(posix::path_error(path, errno));
    return OpenFolder(std::move(name), fd);
}

// Closes its own descriptor before taking the other's, and leaves -1 behind so that the moved-from
// folder's destructor closes nothing. Without the self check, a self-move would close the
// descriptor it goes on holding.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::string OpenFolder::path_of(std::string_view relative) const {
    return join(path_, relative);
}

// Follows a final symbolic link: a link to a folder is Folder, a dangling one Missing.
FileKind OpenFolder::kind(std::string_view relative) const {
    return kind_at(static_cast<int>(handle_), relative, 0);
}

// Looks at the link itself, so a symbolic link is Other even when it dangles.
FileKind OpenFolder::own_kind(std::string_view relative) const {
    return kind_at(static_cast<int>(handle_), relative, AT_SYMLINK_NOFOLLOW);
}

Result<std::string> OpenFolder::read(std::string_view relative, std::size_t limit) const {
    if (auto ok = check_relative(*this, relative); !ok) return std::unexpected(ok.error());
    return posix::read_file_at(static_cast<int>(handle_), path_, relative, limit);
}

Result<std::vector<FolderEntry>> OpenFolder::list(std::string_view relative, Listing detail) const {
    if (auto ok = check_relative(*this, relative); !ok) return std::unexpected(ok.error());
    return posix::list_folder_at(static_cast<int>(handle_), path_, relative, detail);
}

}  // namespace vd::platform
