#pragma once

// A folder held open, to look inside it by paths relative to it. Each look-up starts at the folder
// rather than walking the whole path from the root again: for a scan of thousands of small files in one
// tree, the walk is most of the cost. Everything behaves as the path functions of platform.h do on the
// joined path (links followed, a pipe or a device never opened, errors naming the joined path).
//
// A relative path is one or more names joined by '/'; it may not be empty, start with a separator or
// hold a NUL byte. Where the system has no such calls (Windows), the folder is its path and each call
// joins it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace vd::platform {

class OpenFolder {
  public:
    // Fails as list_folder would on a path that is no folder.
    static Result<OpenFolder> open(std::string_view path);

    OpenFolder(OpenFolder&& other) noexcept
        : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    const std::string& path() const { return path_; }
    // The joined path, for what is kept or shown.
    std::string path_of(std::string_view relative) const;

    FileKind kind(std::string_view relative) const;      // links followed
    FileKind own_kind(std::string_view relative) const;  // the entry itself
    Result<std::string> read(std::string_view relative, std::size_t limit = k_default_read_limit) const;
    Result<std::vector<FolderEntry>> list(std::string_view relative, Listing detail = Listing::Full) const;

  private:
    OpenFolder(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}

    std::string path_;
    std::intptr_t handle_ = -1;
};

}  // namespace vd::platform
