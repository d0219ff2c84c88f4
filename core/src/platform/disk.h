#pragma once

// File functions of the platform seam for writing whole trees: streaming a file out, removing an empty
// folder, and what the disk says about a path. Apart from platform.h so that what every module includes
// stays small.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vd::platform {

// Removes a folder that holds nothing.
Result<void> remove_empty_folder(std::string_view path);

// A file being written piece by piece; closed when its owner goes. Each failure reads "{path}: {error}".
class OutputFile {
  public:
    // Creates the file or empties the one there.
    static Result<OutputFile> create(std::string_view path);
    OutputFile(OutputFile&& other) noexcept
        : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();
    // Writes all of it, retrying interrupted writes.
    Result<void> write(std::string_view bytes);
    // Closes now, so that a late write error is seen.
    Result<void> close();

  private:
    OutputFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    std::intptr_t handle_ = -1;
    std::string path_;
};

// Bytes the calling user may still write on the drive that holds `path` (which must exist).
Result<std::uint64_t> free_space(std::string_view path);

}  // namespace vd::platform
