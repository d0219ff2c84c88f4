/*
 * Maps a whole file read-only and notes the size and modification time it had then. The descriptor
 * stays open beside the mapping, so a later fstat can tell whether that same file has been
 * altered; closing gives up both.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/posix_util.h"

namespace vd::platform {

namespace {

std::int64_t modified_ns(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

Result<MappedFile> MappedFile::open(std::string_view path, std::size_t limit) {
    const std::string name(path);
    if (name.empty() || name.find('\0') != std::string::npos) return fail(name + ": not a usable path");
    // Only a plain file is opened, and the open never waits (a pipe would wait for a writer).
    MappedFile out;
    out.file_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (out.file_ < 0) return fail(posix::path_error(path, errno));
    struct stat st;
    if (::fstat(static_cast<int>(out.file_), &st) != 0) return fail(posix::path_error(path, errno));
    if (!S_ISREG(st.st_mode)) return fail(name + ": not a plain file");
    // mmap refuses a length of zero, so an empty file gets a message of its own here.
    if (st.st_size <= 0) return fail(name + ": empty");
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return fail(name + ": larger than " + std::to_string(limit) + " bytes");
    const auto size = static_cast<std::size_t>(st.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, static_cast<int>(out.file_), 0);
    if (data == MAP_FAILED) return fail(posix::path_error(path, errno));
    out.data_ = static_cast<const char*>(data);
    out.size_ = size;
    out.modified_ = modified_ns(st);
    return out;
}

// The open file is compared, not the path: another file renamed over that path goes unnoticed.
// When fstat fails the answer is true, and with nothing open it is false.
bool MappedFile::changed() const {
    if (file_ < 0) return false;
    struct stat st;
    if (::fstat(static_cast<int>(file_), &st) != 0) return true;
    return static_cast<std::uint64_t>(st.st_size) != size_ || modified_ns(st) != modified_;
}

// The mapping stays valid: the next access to a dropped page reads it from the file again.
void MappedFile::let_go_of_pages() const {
    if (data_) ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
}

// The reset fields make a second call do nothing.
void MappedFile::close() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    if (file_ >= 0) ::close(static_cast<int>(file_));
    data_ = nullptr;
    size_ = 0;
    file_ = -1;
}

}  // namespace vd::platform
