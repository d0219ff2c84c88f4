#pragma once

// A file's bytes mapped read-only into memory: the system reads its pages as they are touched and may
// drop them again when memory runs short, where a copy on the heap would stay for the whole run.
//
// A file replaced by a rename keeps its old bytes mapped. Written or shortened in place it does not: on
// Windows the system refuses both while the file is mapped, elsewhere `changed` tells, and no byte may be
// read once it has (past a shortened file's end, a read stops the program).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vd::platform {

class MappedFile {
  public:
    // Fails for anything that is not a plain file, for an empty file and for one larger than `limit`.
    static Result<MappedFile> open(std::string_view path, std::size_t limit);

    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          file_(std::exchange(other.file_, -1)),
          modified_(other.modified_) {}
    MappedFile& operator=(MappedFile&& other) noexcept {
        if (this != &other) {
            close();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            file_ = std::exchange(other.file_, -1);
            modified_ = other.modified_;
        }
        return *this;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { close(); }

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }
    // Whether the file was written or shortened in place since it was mapped.
    bool changed() const;
    // Takes the pages read so far out of this process's memory; touched again, they are read again (from
    // the system's file cache, as a rule). For a file read in bursts with long pauses between.
    void let_go_of_pages() const;

  private:
    void close();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::intptr_t file_ = -1;    // the open file the bytes are of, for `changed`
    std::int64_t modified_ = 0;  // the last write, in the system's own units
};

}  // namespace vd::platform
