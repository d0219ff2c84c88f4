#pragma once

// The one seam to the operating system. Nothing outside core/src/platform includes an OS header;
// everything the program asks of the machine goes through here.
//
// Paths are UTF-8 text inside the program, except where a name the system handed back is not: a listed
// entry gives its name both ways, U+FFFD in place of the bad bytes for showing, and as it is for paths.
//
// Two halves:
//  - `Os`: facts about this machine and user (folders, environment, registry, processes). Injected, so a
//    test can put a fake world behind it (platform/fake).
//  - free functions for files: they act on the real file system, which tests point at temp folders.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vd::platform {

enum class KnownFolder { RoamingData, LocalData, Documents };

// What is at a path. `Other` is anything that is neither a plain file nor a folder (device, socket,
// and, for an entry's own type, a link).
enum class FileKind { Missing, File, Folder, Other };

struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string exe_name;  // file name of the program image, e.g. "acs.exe"
    std::string exe_path;  // full path when the system tells it, else empty
};

enum class FileDialogKind : std::uint8_t { Folder = 0, File = 1 };

struct StartRequest {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>>
        env;                     // added to (or replacing in) the inherited environment
    std::string working_folder;  // empty: the launcher's own
    // The program writes to the launcher's own standard streams instead of the null device: for the
    // launcher restarting itself, whose start-up errors must still be seen. (A Windows build is a
    // windowed program without console streams: there, nothing changes.)
    bool keep_streams = false;
};

class Os {
  public:
    virtual ~Os() = default;

    virtual std::optional<std::string> known_folder(KnownFolder folder) const = 0;
    virtual std::optional<std::string> env(std::string_view name) const = 0;
    // A text value under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, e.g. ("HKCU\\Software\\Valve\\Steam",
    // "SteamPath"). Never anything off Windows.
    virtual std::optional<std::string> registry_text(std::string_view key, std::string_view value) const = 0;
    // Bit n set: drive letter 'A'+n exists. 0 off Windows.
    virtual std::uint32_t drive_mask() const = 0;
    // Where Steam lives on this machine: the registry's answer on Windows, the usual folders on Linux.
    virtual std::optional<std::string> steam_folder() const = 0;
    virtual std::string own_executable() const = 0;
    virtual std::string working_folder() const = 0;
    virtual std::uint32_t process_id() const = 0;

    // Every running process of the user the launcher runs as: another user's programs on the same machine
    // are none of the player's business. A Windows program run by a compatibility layer is reported under its
    // own .exe name, as Windows would report it.
    virtual std::vector<ProcessInfo> processes() const = 0;
    // Starts a program without waiting for it, its handles closed at once, its standard streams on the
    // null device (unless it keeps the launcher's). Gives the new process id; fails with the system's text (a
    // missing program included).
    virtual Result<std::uint32_t> start_detached(const StartRequest& request) = 0;
    // Asks a process to close (not a kill) and returns once the request is delivered: the program itself
    // is not waited for, it may take its time (saving, say). Fails with the system's text when it cannot
    // be asked (no such process, nothing of it to ask).
    virtual Result<void> ask_to_close(std::uint32_t pid) = 0;
    // A number that stays the same for the whole life of a process and differs for a later one given the
    // same id, so that an id kept since a start can be told to still name that start. None where the
    // system does not tell, or the process is gone.
    virtual std::optional<std::uint64_t> process_start_mark(std::uint32_t pid) const {
        (void)pid;
        return std::nullopt;
    }
    // Asks a program the launcher started to close together with what it started in turn (a script's
    // programs, a Proton's Windows program): on Linux the process group it leads, as each start is given
    // a session of its own; elsewhere the process alone, as ask_to_close does.
    virtual Result<void> ask_started_to_close(std::uint32_t pid) { return ask_to_close(pid); }
    // Shows a folder in the system's file browser, or opens an https:// page in the browser. For a path
    // that is not a folder the folder holding it is shown: a file is never opened or run from here.
    virtual Result<void> open_in_shell(std::string_view folder_or_page) = 0;
    // Shows the system's dialog for choosing one file or one folder and waits until it closes. None when
    // the user cancels; fails (with a text to show) only when no dialog can be shown at all.
    virtual Result<std::optional<std::string>> choose_path(FileDialogKind kind, std::string_view title) = 0;
};

// The real machine. Lives for the whole program.
Os& real_os();

// Names the calling thread for debuggers and process tools. Linux keeps at most 15 bytes; a longer name
// is cut there, never inside a UTF-8 sequence. Best effort: a failure changes nothing.
void set_thread_name(std::string_view name);

// ---- this machine's memory and processors ----

// Asks the C library to keep fewer heaps: at most two shared by all threads, rather than one for each
// thread that allocates, each holding what was freed in it. Call once at start, before any thread starts.
// Nothing to do where the system's heap already works that way (Windows).
void prefer_a_lean_heap();

// Hands back to the system the memory the heaps hold free (what large frees leave in the middle of a
// heap, which the C library otherwise keeps). Takes a while when there is much: call it off the GUI
// thread, once a burst of work is over. Nothing to do where the system's heap does so itself (Windows).
void give_back_free_memory();

// The processors this program may run on (its affinity, which `taskset` or a job object narrows; not the
// machine's count); at least 1.
std::size_t usable_cores();

// The processors this program may run on less those that other work kept busy over the last minute; at
// least 1. Where the system does not tell how busy it is (Windows), all of them.
std::size_t free_cores();

// The processor time the calling thread has taken so far, user and system together: what a frame's own
// work cost, without the time the system gave to other programs meanwhile.
std::chrono::nanoseconds thread_processor_time();

// ---- faults ----

// A file to write when the program is ending on a fault, with its folders and names made ready
// beforehand: nothing may be allocated or converted once the fault has happened.
struct FaultFile {
    std::vector<std::string> folders;  // made in this order when missing
    std::string temp_path;             // written first, then renamed over `path`
    std::string path;
};
FaultFile prepare_fault_file(std::string_view folder, std::string_view name);

// Runs `handler` on the failing thread when the program is ending on a fault (a bad memory access, an
// illegal instruction, an arithmetic fault, an abort), with a short name of it; the program then ends as
// it would have. Inside the handler only write_fault_file and other code that neither allocates nor locks
// may run. Installed once, on the main thread.
using FaultHandler = void (*)(const char* what);
void on_fatal_fault(FaultHandler handler);

// Writes `parts` one after the other into the file, using only calls that are safe inside a fault.
// Best effort: a failure leaves things as they were.
void write_fault_file(const FaultFile& file, std::span<const std::string_view> parts);

// ---- loopback sockets ----

// One TCP socket on this machine's loopback address (127.0.0.1), closed when its owner goes.
class LoopbackSocket {
  public:
    LoopbackSocket() = default;
    explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}
    LoopbackSocket(LoopbackSocket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, -1);
        }
        return *this;
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }

    bool is_open() const { return handle_ != -1; }
    std::intptr_t handle() const { return handle_; }
    void close();

  private:
    std::intptr_t handle_ = -1;
};

// A listener on 127.0.0.1:`port` (0: any free port) with the system's usual options; fails when the port
// is taken.
Result<LoopbackSocket> listen_on_loopback(std::uint16_t port);
// The port a socket is bound to (0 when it cannot be told).
std::uint16_t bound_port(const LoopbackSocket& socket);
// A plain blocking connect to 127.0.0.1:`port`.
Result<LoopbackSocket> connect_to_loopback(std::uint16_t port);
// Waits for the next connection. Fails at once after `stop_accepting`.
Result<LoopbackSocket> accept_connection(const LoopbackSocket& listener);
// Wakes a thread waiting in `accept_connection` on this listener; the listener accepts nothing more.
void stop_accepting(const LoopbackSocket& listener);
// Sends everything, retrying interrupted writes; a peer that went away is an error, never a signal.
Result<void> send_all(const LoopbackSocket& socket, std::string_view bytes);
// Up to `limit` bytes as they arrive; empty once the peer has closed.
Result<std::string> receive_some(const LoopbackSocket& socket, std::size_t limit);

// ---- files ----

struct FolderEntry {
    std::string name;      // for showing and for ids: bytes that are not UTF-8 read as U+FFFD
    std::string raw_name;  // as the system spells it: the one to join into a path
    FileKind own_kind = FileKind::Missing;  // the entry itself: a link is Other
    FileKind kind = FileKind::Missing;      // links followed
    bool is_link = false;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;  // since the Unix epoch
};

FileKind file_kind(std::string_view path);      // links followed
FileKind own_file_kind(std::string_view path);  // the entry itself
std::optional<FolderEntry> file_info(std::string_view path);
// The fully resolved absolute form of a path that exists: links followed, "." and ".." gone, and on
// Windows the names as the file system spells them. Two paths name the same file when their forms are
// equal. None when the path cannot be resolved (missing, no access).
std::optional<std::string> canonical_path(std::string_view path);
// How much a listing tells of each entry: everything, or the names and kinds only (size and time left at
// 0), which most file systems give without a look at each entry.
enum class Listing { Full, Kinds };
// Entries of a folder, in the order the system gives them (callers sort).
Result<std::vector<FolderEntry>> list_folder(std::string_view path, Listing detail = Listing::Full);

inline constexpr std::size_t k_default_read_limit = 64u << 20;
// The whole file; fails for files larger than `limit`, and for anything that is not a plain file (a pipe
// or a device is never opened, so reading one never waits).
Result<std::string> read_file(std::string_view path, std::size_t limit = k_default_read_limit);
// The file in pieces of at most 64 KiB as they are read, without holding it whole; `take` returns false to
// stop early. For files of any size (a path the user typed may name anything).
Result<void> read_file_in_pieces(std::string_view path, const std::function<bool(std::string_view)>& take);
// Overwrites in place.
Result<void> write_file(std::string_view path, std::string_view bytes);
// Overwrites in place and flushes the file to the disk before closing it, for a file about to be renamed
// over one that must never be found half written.
Result<void> write_file_to_disk(std::string_view path, std::string_view bytes);
// Writes beside the file (under a hidden name), flushes to disk and renames over it: the old file stays
// whole if anything fails. Refuses a file this user may not write. What earlier saves of the same file
// by processes now gone left behind is removed. Errors name `path`.
Result<void> replace_file(std::string_view path, std::string_view bytes);
enum class NewFile : std::uint8_t { Created, Exists };
// Makes the file and writes all of `bytes`, but only when nothing is at `path` yet: looking and making are
// one step, so a file that appears meanwhile is never emptied (Exists, nothing written). A write that fails
// removes what it had made.
Result<NewFile> create_new_file(std::string_view path, std::string_view bytes);
Result<void> create_folders(std::string_view path);
Result<void> rename_replacing(std::string_view from, std::string_view to);
Result<void> remove_file(std::string_view path);
Result<void> copy_file(std::string_view from, std::string_view to);

}  // namespace vd::platform
