// Windows lists a folder in one call and has no look-ups relative to an open folder: the folder is its
// path, and each call joins it.

#include "platform/folder.h"

#include <algorithm>

#include "platform/paths.h"

namespace vd::platform {

namespace {

// A leading separator is refused because such a path starts at a root and not in the folder. An
// empty one would name the folder itself.
bool usable_relative(std::string_view relative) {
    return !relative.empty() && relative.front() != '/' && relative.front() != '\\' &&
           relative.find('\0') == std::string_view::npos;
}

// For the calls that can return an error text; kind and own_kind answer Missing instead.
Result<void> check_relative(const OpenFolder& folder, std::string_view relative) {
    if (usable_relative(relative)) return {};
    return fail(folder.path() + ": \"" + std::string(relative.substr(0, relative.find('\0'))) +
                "\" is no path inside the folder");
}

}  // namespace

Result<OpenFolder> OpenFolder::open(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return fail(std::string(path.substr(0, path.find('\0'))) + ": no folder to open");
    // Links are followed here, so a link to a folder opens like the folder.
    if (file_kind(path) != FileKind::Folder) {
        // The same text a listing gives.
        auto listed = list_folder(path, Listing::Kinds);
        // The listing is wanted for its error. Should it succeed after all, because the path
        // changed between the two calls, the plain text is used.
        return fail(listed ? std::string(path) + ": not a folder" : listed.error().text);
    }
    // No system handle is held: 0 only marks the object as open, and -1 one that was moved from.
    return OpenFolder(std::string(path), 0);
}

// There is nothing to close, so the old values are simply overwritten.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
    return *this;
}

OpenFolder::~OpenFolder() = default;

std::string OpenFolder::path_of(std::string_view relative) const {
    std::string joined = join(path_, relative);
    // Only the part after path_ is changed, so the folder keeps the caller's spelling: "C:/data"
    // with "a/b" gives "C:/data\a\b".
    std::replace(joined.begin() + static_cast<std::ptrdiff_t>(path_.size()), joined.end(), '/', '\\');
    return joined;
}

// An unusable path looks the same as a file that does not exist.
FileKind OpenFolder::kind(std::string_view relative) const {
    return usable_relative(relative) ? file_kind(path_of(relative)) : FileKind::Missing;
}

FileKind OpenFolder::own_kind(std::string_view relative) const {
    return usable_relative(relative) ? own_file_kind(path_of(relative)) : FileKind::Missing;
}

Result<std::string> OpenFolder::read(std::string_view relative, std::size_t limit) const {
    if (auto ok = check_relative(*this, relative); !ok) return std::unexpected(ok.error());
    return read_file(path_of(relative), limit);
}

// An empty path is refused here too, so this lists folders below the open one and not that folder
// itself.
Result<std::vector<FolderEntry>> OpenFolder::list(std::string_view relative, Listing detail) const {
    if (auto ok = check_relative(*this, relative); !ok) return std::unexpected(ok.error());
    return list_folder(path_of(relative), detail);
}

}  // namespace vd::platform
