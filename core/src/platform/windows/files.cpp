// The file functions of the platform seam, on the wide-character Windows calls.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/disk.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

using win::path_error;
using win::system_path;

// Windows reads a path only up to its first NUL, so without this test "a\0b" would quietly act on
// the file "a". The message quotes just the part before the NUL, as text after it could not be
// shown reliably.
Result<void> check_path(std::string_view path) {
    if (path.empty()) return fail("an empty path names no file");
    if (path.find('\0') != std::string_view::npos)
        return fail(std::string(path.substr(0, path.find('\0'))) + ": the path holds a NUL byte");
    return {};
}

// For the queries that answer Missing or nullopt and have no place for an error text.
bool usable(std::string_view path) {
    return check_path(path).has_value();
}

using win::Handle;

// With all three shares given, a handle opened here does not stop other programs from writing,
// renaming or deleting the file meanwhile. Used for look-ups and reads; the writing calls share
// less.
constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Symbolic links and junctions are links; other reparse points (cloud placeholders, deduplicated files)
// are the files they stand for.
bool is_link_tag(DWORD attributes, DWORD tag) {
    // The attribute is tested first because the tag means something only when it is set.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The folder bit is tested first, so an entry carrying both bits counts as a folder.
FileKind kind_of(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
    return FileKind::File;
}

// Nanoseconds since 1970-01-01; earlier times come out negative.
std::int64_t unix_ns(FILETIME t) {
    // FILETIME counts 100 ns steps since 1601-01-01.
    auto ticks = (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    // The constant is the distance from 1601 to 1970 in ticks. 116'444'736'000'000'001 ticks leave
    // 1 after the subtraction, which is 100 ns.
    return (ticks - 116'444'736'000'000'000LL) * 100;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4'294'967'301.
std::uint64_t size_of(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The reparse tag of a path's own entry, or 0.
DWORD reparse_tag(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    // A search reads the entry from its parent folder and does not open it, so a link is seen as
    // itself and not as its target.
    HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    // The field holds the tag only for reparse points, so callers check the attribute before they
    // ask.
    return data.dwReserved0;
}

// What a path leads to, links followed: opening it follows every link on the way.
std::optional<BY_HANDLE_FILE_INFORMATION> followed_facts(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Only attributes are asked
    // for, so a program that holds the file without sharing its content is no obstacle.
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A link whose target is gone ends here, and callers report it as Missing.
    if (!h.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return info;
}

// Fills in all but the names. own_kind speaks for the link, while kind, size and time speak for
// its target; for a broken link kind is Missing, and size and time stay as the caller's entry had
// them.
void describe_link(FolderEntry& entry, const std::wstring& path) {
    entry.is_link = true;
    entry.own_kind = FileKind::Other;
    if (auto target = followed_facts(path)) {
        entry.kind = kind_of(target->dwFileAttributes);
        entry.size = entry.kind == FileKind::File ? size_of(target->nFileSizeHigh, target->nFileSizeLow) : 0;
        entry.modified_ns = unix_ns(target->ftLastWriteTime);
    } else {
        entry.kind = FileKind::Missing;
    }
}

// The error text names `path`, which need not be the file behind the handle: replace_file passes
// the name being saved while it writes to a temporary file. Empty input writes nothing and
// succeeds.
Result<void> write_all(HANDLE h, std::string_view bytes, std::string_view path) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so a larger view goes out in pieces of at most 1 GiB:
        // 2.5 GiB takes three calls.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return fail(path_error(path));
        // Drops what was really written, not what was asked for, so a short write carries on at
        // the right byte.
        bytes.remove_prefix(written);
    }
    return {};
}

// A virus scanner or an indexer may hold a freshly written file for a moment: moving over it is tried a
// few times before the failure counts.
bool move_replacing(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        // Write-through makes the call return only once the move is on disk. Copying is not
        // allowed, so a move to another volume fails.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        // Attempts 0 to 4 make five tries with four pauses of 20 ms, so about 80 ms of waiting at
        // least before a lasting refusal is reported. Errors other than these two will not pass by
        // waiting and end the loop at once.
        if (attempt == 4 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
            // Callers build their message from the last error, so it has to be in place on return.
            SetLastError(error);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Gives each replace_file call in this process its own number; atomic, because saves may run on
// several threads at once.
std::atomic<std::uint64_t> g_replace_counter{0};

// Answers true only when the process has surely ended, since remove_leftovers deletes files on the
// strength of it.
bool process_gone(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // ERROR_INVALID_PARAMETER is how OpenProcess says that no process has this id. Another
    // failure, such as access denied, may come from a live process and counts as not gone.
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended can still be opened while somebody holds a handle to it, so opening
    // proves nothing. Its object is signalled once it ends, and a timeout of 0 asks without
    // waiting.
    const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}

}  // namespace

// The kind of what the path leads to, links followed. A link to a folder is a Folder and a broken
// link is Missing.
FileKind file_kind(std::string_view path) {
    if (!usable(path)) return FileKind::Missing;
    std::wstring name = system_path(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    // The attributes are those of the entry itself, which is the whole answer unless it is a
    // reparse point. Only then is the file opened, which costs more.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return kind_of(attributes);
    auto target = followed_facts(name);
    return target ? kind_of(target->dwFileAttributes) : FileKind::Missing;
}

// The kind of the entry itself: a link is Other wherever it leads, even if its target is gone.
FileKind own_file_kind(std::string_view path) {
    if (!usable(path)) return FileKind::Missing;
    std::wstring name = system_path(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    // The tag needs a second call to the system, so it is fetched only when the attribute says
    // there is one. Reparse points that are no links fall through to kind_of.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(attributes, reparse_tag(name)))
        return FileKind::Other;
    return kind_of(attributes);
}

// The entry list_folder would give for this one path, except that the name comes from the caller's
// path and so keeps the caller's spelling and letter case.
std::optional<FolderEntry> file_info(std::string_view path) {
    if (!usable(path)) return std::nullopt;
    std::wstring name = system_path(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FolderEntry entry;
    entry.name = std::string(file_name(path));
    entry.raw_name = entry.name;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        is_link_tag(data.dwFileAttributes, reparse_tag(name))) {
        // The data read above belongs to the link, so size and time are taken anew from the
        // target.
        describe_link(entry, name);
        return entry;
    }
    entry.own_kind = entry.kind = kind_of(data.dwFileAttributes);
    entry.size = entry.kind == FileKind::File ? size_of(data.nFileSizeHigh, data.nFileSizeLow) : 0;
    entry.modified_ns = unix_ns(data.ftLastWriteTime);
    return entry;
}

// The path must lead to something that exists, as the name is asked of an open handle.
std::optional<std::string> canonical_path(std::string_view path) {
    if (!usable(path)) return std::nullopt;
    // Opening follows every link on the way; the handle then knows the file's one true name.
    Handle h(CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES, k_share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(h.get(), name.data(), static_cast<DWORD>(name.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        // When the name fits, the count leaves out the closing NUL; when it does not, the count is
        // the size needed with the NUL. A name of 300 characters first returns 301 against 260,
        // the buffer grows to 301, and the next call returns 300. The loop covers a name that
        // grows between calls.
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(n);
    }
    // The answer carries the long-path prefix: \\?\C:\... or \\?\UNC\server\share\...
    std::wstring_view view = name;
    // Cutting 8 characters and putting two backslashes in front turns \\?\UNC\server\share\a into
    // \\server\share\a. This form is tested first because the shorter prefix below matches it too.
    if (view.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + win::narrow(view.substr(8));
    if (view.starts_with(L"\\\\?\\")) view.remove_prefix(4);
    return win::narrow(view);
}

// The system's listing gives sizes and times anyway: every listing is a full one.
Result<std::vector<FolderEntry>> list_folder(std::string_view path, Listing) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    std::string folder(path);
    // The search wants a pattern: "C:\data" becomes "C:\data\*", while "C:\" already ends in a
    // separator and gets no second one.
    if (!is_separator(folder.back())) folder += '\\';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(system_path(folder + "*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // A path that is a file, not a folder, says "the name is invalid"; say what a reader expects.
        if (GetLastError() == ERROR_INVALID_NAME && file_kind(path) == FileKind::File) {
            SetLastError(ERROR_DIRECTORY);
        }
        return fail(path_error(path));
    }
    std::vector<FolderEntry> entries;
    do {
        std::wstring_view raw = data.cFileName;
        // In a do-while loop `continue` goes to the condition, so the next entry is still fetched.
        if (raw == L"." || raw == L"..") continue;
        FolderEntry entry;
        entry.name = win::narrow(raw);
        entry.raw_name = entry.name;
        // A listing already carries the tag, so no separate look-up is needed. Only links cost an
        // extra open, for the facts of their target.
        if (is_link_tag(data.dwFileAttributes, data.dwReserved0)) {
            describe_link(entry, system_path(folder + entry.name));
        } else {
            entry.own_kind = entry.kind = kind_of(data.dwFileAttributes);
            entry.size = entry.kind == FileKind::File ? size_of(data.nFileSizeHigh, data.nFileSizeLow) : 0;
            entry.modified_ns = unix_ns(data.ftLastWriteTime);
        }
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    // Read before FindClose, which may change it.
    DWORD error = GetLastError();
    FindClose(find);
    // The loop also ends when the system fails halfway. The entries gathered so far are then
    // dropped, so a caller never takes part of a folder for the whole.
    if (error != ERROR_NO_MORE_FILES) {
        SetLastError(error);
        return fail(path_error(path));
    }
    return entries;
}

// A file of exactly `limit` bytes is accepted. The limit is checked against the size before
// reading and again as the bytes arrive.
Result<std::string> read_file(std::string_view path, std::size_t limit) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    Handle h(CreateFileW(system_path(path).c_str(), GENERIC_READ, k_share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.valid()) return fail(path_error(path));
    const auto too_large = [&] {
        return fail(std::string(path) + ": larger than " + std::to_string(limit) + " bytes");
    };
    LARGE_INTEGER size;
    // Only disk files have a size to ask for. A pipe or a device skips the early check and relies
    // on the one in the loop.
    bool sized = GetFileType(h.get()) == FILE_TYPE_DISK && GetFileSizeEx(h.get(), &size);
    if (sized && static_cast<std::uint64_t>(size.QuadPart) > limit) return too_large();
    std::string out;
    // The size is only a hint: the file may change while it is read.
    if (sized) out.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[64 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) {
            // A pipe reports this once its writer has closed and all data is read, so it is the
            // end and not a failure.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            return fail(path_error(path));
        }
        if (n == 0) break;
        // Catches a file that grew after its size was taken, and input that had no size, before
        // the extra bytes are stored.
        if (out.size() + n > limit) return too_large();
        out.append(buffer, n);
    }
    return out;
}

// Hands over pieces of at most 64 KiB, in order. Each view points into a buffer that the next read
// overwrites, so `take` must copy what it wants to keep. An empty file gives no call at all.
Result<void> read_file_in_pieces(std::string_view path, const std::function<bool(std::string_view)>& take) {
    if (auto ok = check_path(path); !ok) return ok;
    Handle h(CreateFileW(system_path(path).c_str(), GENERIC_READ, k_share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.valid()) return fail(path_error(path));
    char buffer[64 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) return {};
            // The pieces read before the failure have already been taken, so a caller must be
            // ready to discard them.
            return fail(path_error(path));
        }
        // A `take` that returns false stops the reading, and that counts as success.
        if (n == 0 || !take(std::string_view(buffer, n))) return {};
    }
}

// Opening empties an existing file before the first byte is written, so a failure can leave it
// short. replace_file keeps the old content in that case.
Result<void> write_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    Handle h(CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return fail(path_error(path));
    if (auto ok = write_all(h.get(), bytes, path); !ok) return ok;
    // Closed by hand because a failure to close could not be reported from the destructor.
    if (!h.close()) return fail(path_error(path));
    return {};
}

// As write_file, but success also means that the system was made to put the content on the disk.
Result<void> write_file_to_disk(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    Handle h(CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return fail(path_error(path));
    if (auto ok = write_all(h.get(), bytes, path); !ok) return ok;
    // Needs the open handle, so it comes after the last write and before the close.
    if (!FlushFileBuffers(h.get())) return fail(path_error(path));
    if (!h.close()) return fail(path_error(path));
    return {};
}

namespace {

// Removes what saves of `path` by processes that are gone left behind (they stopped before their
// rename). A live process's file, this one's included, may still be in the middle of its save.
void remove_leftovers(std::string_view path) {
    // A bare file name has no parent part; the current folder is then listed as "." and its
    // entries are named without a prefix.
    const std::string_view parent = parent_folder(path);
    auto entries = list_folder(parent.empty() ? "." : parent, Listing::Kinds);
    // The new content is already in place when this runs, so a listing or a deletion that fails is
    // passed over and the save still counts.
    if (!entries) return;
    const std::string_view name = file_name(path);
    for (const FolderEntry& entry : *entries) {
        const auto owner = replacement_owner(entry.name, name);
        // An entry goes only if its name yields an owner, the owner is not this process and that
        // process has ended. A process id that was given out again looks alive, and the file
        // stays.
        if (!owner || *owner == GetCurrentProcessId() || !process_gone(*owner)) continue;
        DeleteFileW(system_path(parent.empty() ? entry.name : join(parent, entry.name)).c_str());
    }
}

}  // namespace

// Writes the new content to a temporary file, flushes, closes and unhides it, then moves it over
// `path`. The old file is not touched before the move, so a failure on the way leaves it whole.
Result<void> replace_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return ok;
    const std::string temp = replacement_path(path, GetCurrentProcessId(), g_replace_counter.fetch_add(1));
    std::wstring wide_temp = system_path(temp);
    // Hidden while it is being written; errors name the file being saved, not this one.
    Handle h(CreateFileW(wide_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN,
                         nullptr));
    // CREATE_NEW refuses a name already taken, so no other save's file is overwritten.
    if (!h.valid()) return fail(path_error(path));
    // The error is saved first because closing and deleting may change it. The close comes before
    // the deletion, as the handle shares nothing and would block it.
    const auto give_up = [&]() -> Result<void> {
        DWORD error = GetLastError();
        if (h.valid()) h.close();
        DeleteFileW(wide_temp.c_str());
        SetLastError(error);
        return fail(path_error(path));
    };
    // write_all has already made its message, so it is returned as it is and not built again from
    // the last error.
    if (auto ok = write_all(h.get(), bytes, path); !ok) {
        if (h.valid()) h.close();
        DeleteFileW(wide_temp.c_str());
        return ok;
    }
    // Flushed before the move; otherwise a power cut could leave the new name in place with its
    // content not yet on the disk.
    if (!FlushFileBuffers(h.get())) return give_up();
    // An open handle that shares nothing would block the move.
    if (!h.close()) return give_up();
    // The attributes travel with the file: the saved one must not stay hidden.
    if (!SetFileAttributesW(wide_temp.c_str(), FILE_ATTRIBUTE_NORMAL)) return give_up();
    if (!move_replacing(wide_temp, system_path(path))) return give_up();
    // Last, so that tidying up cannot get in the way of the save.
    remove_leftovers(path);
    return {};
}

// A name already taken is an answer, Exists, and not an error. CREATE_NEW checks and creates in
// one step, so of two callers racing for a name only one gets Created.
Result<NewFile> create_new_file(std::string_view path, std::string_view bytes) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    std::wstring name = system_path(path);
    Handle h(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFile::Exists;
        return fail(std::string(path) + ": " + win::error_text(error));
    }
    // Takes a finished text, since closing and deleting may change the last error. The deletion
    // only touches a file this call created.
    const auto give_up = [&](std::string text) -> Result<NewFile> {
        if (h.valid()) h.close();
        DeleteFileW(name.c_str());
        return fail(std::move(text));
    };
    if (auto ok = write_all(h.get(), bytes, path); !ok) return give_up(ok.error().text);
    if (!h.close()) return give_up(path_error(path));
    return NewFile::Created;
}

Result<void> create_folders(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    std::string name(path);
    // A share's server and share names (\\server\share) are no folders to make.
    std::size_t pos = 0;
    // In \\server\share\a the search stops at the separator after "share", so the first folder
    // tried is \\server\share\a. With nothing after the share, pos is the whole length and only
    // the full path is looked at.
    if (name.size() > 2 && is_separator(name[0]) && is_separator(name[1])) {
        pos = name.find_first_of("\\/", 2);
        if (pos != std::string::npos) pos = name.find_first_of("\\/", pos + 1);
        if (pos == std::string::npos) pos = name.size();
    }
    for (;;) {
        // Each round takes a longer front part: "C:\a\b" gives "C:", "C:\a" and "C:\a\b". Starting
        // at pos + 1 steps over a leading separator.
        pos = pos >= name.size() ? std::string::npos : name.find_first_of("\\/", pos + 1);
        std::string part = name.substr(0, pos);
        bool drive = part.size() == 2 && part[1] == ':';
        // A drive is skipped, and so is a part ending in a separator, which doubled or trailing
        // separators produce. ERROR_ALREADY_EXISTS is let through because another program may
        // create the folder between the check and the call.
        if (!part.empty() && !drive && !is_separator(part.back()) && file_kind(part) != FileKind::Folder &&
            !CreateDirectoryW(system_path(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return fail(path_error(part));
        }
        if (pos == std::string::npos) break;
    }
    // That error also comes when a file has the name, so only this last look proves that a folder
    // is there.
    if (file_kind(path) != FileKind::Folder) {
        SetLastError(ERROR_DIRECTORY);
        return fail(path_error(path));
    }
    return {};
}

// An existing file at `to` is replaced. The error text names `from`, whichever of the two caused
// the failure.
Result<void> rename_replacing(std::string_view from, std::string_view to) {
    if (auto ok = check_path(from); !ok) return ok;
    if (auto ok = check_path(to); !ok) return ok;
    if (!move_replacing(system_path(from), system_path(to))) return fail(path_error(from));
    return {};
}

Result<void> remove_file(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    std::wstring name = system_path(path);
    if (DeleteFileW(name.c_str())) return {};
    DWORD error = GetLastError();
    // A read-only file goes too, as it would on Linux: the flag guards its content, not its name.
    DWORD attributes = GetFileAttributesW(name.c_str());
    // Folders are left out, since DeleteFileW refuses them with the same error and clearing their
    // flag would not help.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        if (DeleteFileW(name.c_str())) return {};
        error = GetLastError();
        // The file is still there, so it gets its read-only flag back.
        SetFileAttributesW(name.c_str(), attributes);
    }
    // The look at the attributes may have changed the last error; the message should give the
    // reason the deletion failed.
    SetLastError(error);
    return fail(path_error(path));
}

// An existing target is overwritten, unless it is the source under another name. A link is copied
// as the file it leads to.
Result<void> copy_file(std::string_view from, std::string_view to) {
    if (auto ok = check_path(from); !ok) return ok;
    if (auto ok = check_path(to); !ok) return ok;
    std::wstring source = system_path(from);
    std::wstring target = system_path(to);
    auto a = followed_facts(source);
    if (!a) return fail(path_error(from));
    if (a->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return fail(path_error(from));
    }
    // Copying a file onto itself (directly or through a link) would empty it.
    if (auto b = followed_facts(target); b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
                                         a->nFileIndexHigh == b->nFileIndexHigh &&
                                         a->nFileIndexLow == b->nFileIndexLow) {
        return fail(std::string(to) + ": is the file itself");
    }
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return fail(path_error(to));
    return {};
}

// Fails on a folder that still has entries, so content is not deleted along with it.
Result<void> remove_empty_folder(std::string_view path) {
    if (auto ok = check_path(path); !ok) return ok;
    // A link to a folder (a junction or a folder symbolic link) goes the same way, without its target.
    if (!RemoveDirectoryW(system_path(path).c_str())) return fail(path_error(path));
    return {};
}

Result<std::uint64_t> free_space(std::string_view path) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    ULARGE_INTEGER available;
    // The first figure is what this user may still use, which a quota can make smaller than the
    // free space of the whole disk.
    if (!GetDiskFreeSpaceExW(system_path(path).c_str(), &available, nullptr, nullptr))
        return fail(path_error(path));
    return static_cast<std::uint64_t>(available.QuadPart);
}

// Empties an existing file at once. The path is kept for the error texts of later calls.
Result<OutputFile> OutputFile::create(std::string_view path) {
    if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
    HANDLE h = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(path_error(path));
    // The handle is stored as a plain integer, in which -1 equals INVALID_HANDLE_VALUE and stands
    // for "none".
    return OutputFile(reinterpret_cast<std::intptr_t>(h), std::string(path));
}

// Closes what is still open but cannot report a failure; a caller who needs to know calls close()
// first.
OutputFile::~OutputFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<void> OutputFile::write(std::string_view bytes) {
    return write_all(reinterpret_cast<HANDLE>(handle_), bytes, path_);
}

Result<void> OutputFile::close() {
    // handle_ becomes -1 before the outcome is known, so even after a failed close the destructor
    // does not close the same handle again.
    if (!CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, -1)))) return fail(path_error(path_));
    return {};
}

}  // namespace vd::platform
