#include "platform/mapped_file.h"

#include <windows.h>

#include <string>

#include "platform/windows/handle.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

HANDLE handle_of(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

// The file's size and last write time, which `changed` compares.
bool facts(HANDLE file, std::uint64_t& size, std::int64_t& modified) {
    LARGE_INTEGER s;
    FILETIME written;
    if (!GetFileSizeEx(file, &s) || !GetFileTime(file, nullptr, nullptr, &written)) return false;
    size = static_cast<std::uint64_t>(s.QuadPart);
    modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                         written.dwLowDateTime);
    return true;
}

}  // namespace

Result<MappedFile> MappedFile::open(std::string_view path, std::size_t limit) {
    const std::string name(path);
    if (name.empty() || name.find('\0') != std::string::npos) return fail(name + ": not a usable path");
    // Others may read the file and rename or delete it, never write it while it is open here: the bytes
    // mapped stay the file's.
    HANDLE file =
        CreateFileW(win::system_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(win::path_error(path));
    MappedFile out;
    out.file_ = reinterpret_cast<std::intptr_t>(file);
    if (GetFileType(file) != FILE_TYPE_DISK) return fail(name + ": not a plain file");
    std::uint64_t size = 0;
    if (!facts(file, size, out.modified_)) return fail(win::path_error(path));
    if (size == 0) return fail(name + ": empty");
    if (size > limit) return fail(name + ": larger than " + std::to_string(limit) + " bytes");
    // The view keeps the mapping alive once its handle is closed.
    win::Handle mapping(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return fail(win::path_error(path));
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view) return fail(win::path_error(path));
    out.data_ = static_cast<const char*>(view);
    out.size_ = static_cast<std::size_t>(size);
    return out;
}

void MappedFile::let_go_of_pages() const {
    // Unlocking pages that are not locked takes them out of the working set (the call then reports
    // ERROR_NOT_LOCKED, which is the expected outcome).
    if (data_) ::VirtualUnlock(const_cast<char*>(data_), size_);
}

bool MappedFile::changed() const {
    if (file_ == -1) return false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    if (!facts(handle_of(file_), size, modified)) return true;
    return size != size_ || modified != modified_;
}

void MappedFile::close() {
    if (data_) UnmapViewOfFile(data_);
    if (file_ != -1) CloseHandle(handle_of(file_));
    data_ = nullptr;
    size_ = 0;
    file_ = -1;
}

}  // namespace vd::platform
