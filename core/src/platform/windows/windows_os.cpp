// The machine as Windows shows it.

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/shown_target.h"
#include "platform/windows/dialog.h"
#include "platform/windows/handle.h"
#include "platform/windows/process.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

using win::narrow;
using win::widen;

using win::Handle;

// The buffer has room for the longest path Windows allows. `size` goes in as the capacity and
// comes back as the length without the NUL.
std::optional<std::string> image_path(HANDLE process) {
    std::wstring buffer(32768, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) return std::nullopt;
    buffer.resize(size);
    return narrow(buffer);
}

// The account a process runs as (its token's user), none when its token cannot be read.
std::optional<std::vector<BYTE>> process_account(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return std::nullopt;
    Handle token(raw);
    DWORD size = 0;
    // This call is meant to fail: it only reports how many bytes the user record needs.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    // The record and the SID it points to share this buffer. Moving the vector keeps that pointer
    // good; a copy's pointer would still lead into the original.
    std::vector<BYTE> user(size);
    if (!GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return std::nullopt;
    return user;
}

// The SID lies inside `token_user`, so it is valid only while that vector lives.
PSID account_id(std::vector<BYTE>& token_user) {
    return reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid;
}

// Who the launcher runs as, to tell the player's own processes from other users'.
struct OwnAccount {
    // Read once when the object is made, then compared with each process asked about.
    std::optional<std::vector<BYTE>> account = process_account(GetCurrentProcess());
    // Must stay declared before `has_session`, whose initializer fills it in; the other way round,
    // this zero would overwrite the session.
    DWORD session = 0;
    bool has_session = ProcessIdToSessionId(GetCurrentProcessId(), &session) != 0;

    // The same account in the process's token; where the token cannot be read (a program the player
    // started as administrator, say), the same session as the launcher's, which another user's never is.
    bool owns(HANDLE process, DWORD pid) {
        // `process` may be null when it could not be opened; the session then decides, as it does
        // when either token is unreadable.
        if (process && account) {
            if (auto other = process_account(process))
                return EqualSid(account_id(*other), account_id(*account));
        }
        DWORD other_session = 0;
        return has_session && ProcessIdToSessionId(pid, &other_session) && other_session == session;
    }
};

// Handed to ask_window_to_close through EnumWindows: the process whose windows are wanted, and how
// many of them the close message was posted to.
struct WindowSearch {
    DWORD pid;
    int asked = 0;
};

// PostMessageW only queues WM_CLOSE, so a count in `asked` doesn't mean the window has closed; the
// program may still prompt or refuse. Returning TRUE keeps the enumeration going to the program's
// other windows.
BOOL CALLBACK ask_window_to_close(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid && PostMessageW(window, WM_CLOSE, 0, 0)) ++search->asked;
    return TRUE;
}

// COM for the shell calls on this thread, undone when the call is over.
class ComScope {
  public:
    // The shell calls want a single-threaded apartment. This fails if the thread already joined
    // COM in the other mode.
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        // Each successful start, including S_FALSE for a thread already set up, needs one matching
        // CoUninitialize. A failed start must not be undone, or it would take away someone else's.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }

  private:
    HRESULT hr_;
};

std::string no_such_process(std::uint32_t pid) {
    return "no process " + std::to_string(pid) + " is running";
}

// Keeps no state of its own, so each query asks Windows anew. Queries answer a failure with an
// empty or fallback value, while the actions return an error to show.
class WindowsOs final : public Os {
  public:
    std::optional<std::string> known_folder(KnownFolder folder) const override {
        // Roaming data is the answer for any kind not matched below.
        const KNOWNFOLDERID* id = &FOLDERID_RoamingAppData;
        if (folder == KnownFolder::LocalData) id = &FOLDERID_LocalAppData;
        if (folder == KnownFolder::Documents) id = &FOLDERID_Documents;
        PWSTR path = nullptr;
        HRESULT hr = SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
        std::optional<std::string> out;
        if (SUCCEEDED(hr) && path && *path) out = narrow(path);
        // The path must be freed even when the call failed; freeing null does nothing.
        CoTaskMemFree(path);
        return out;
    }

    std::optional<std::string> env(std::string_view name) const override {
        if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
        std::wstring wide_name = widen(name);
        std::wstring value(256, L'\0');
        for (;;) {
            // A length of 0 means either an empty variable or a failure, and success need not
            // reset the last error. Clearing it first keeps an old ERROR_ENVVAR_NOT_FOUND from
            // making an empty variable look missing.
            SetLastError(ERROR_SUCCESS);
            DWORD n =
                GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
            if (n == 0) {
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
                return std::string();
            }
            // When the value fits, `n` excludes the NUL; otherwise it is the size needed, NUL
            // included. A value of 300 characters first gives 301, then 300 in the larger buffer.
            // The loop also covers a value that grows between calls.
            if (n < value.size()) {
                value.resize(n);
                return narrow(value);
            }
            value.assign(n, L'\0');
        }
    }

    std::optional<std::string> registry_text(std::string_view key, std::string_view value) const override {
        // The hive is the part before the first backslash: "HKCU\Software\X" splits into "HKCU"
        // and "Software\X". Other hives than the two below give none.
        std::size_t cut = key.find('\\');
        if (cut == std::string_view::npos) return std::nullopt;
        std::string_view hive = key.substr(0, cut);
        HKEY root;
        if (hive == "HKCU" || hive == "HKEY_CURRENT_USER") {
            root = HKEY_CURRENT_USER;
        } else if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") {
            root = HKEY_LOCAL_MACHINE;
        } else {
            return std::nullopt;
        }
        std::wstring sub_key = widen(key.substr(cut + 1));
        std::wstring name = widen(value);
        // The first read only asks for the size in bytes; values above 1 MiB are turned down.
        DWORD size = 0;
        if (RegGetValueW(root, sub_key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
                ERROR_SUCCESS ||
            size == 0 || size > (1u << 20)) {
            return std::nullopt;
        }
        // Bytes become characters, plus one spare: a size of 20 gives 11 characters, offered to
        // the second read as 22 bytes.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        if (RegGetValueW(root, sub_key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        // Drops the terminator and whatever follows the first NUL; if none is found, `min` keeps
        // the whole text.
        text.resize(std::min(text.find(L'\0'), text.size()));
        if (text.empty()) return std::nullopt;
        return narrow(text);
    }

    // One bit per drive letter, with A: in the lowest bit.
    std::uint32_t drive_mask() const override { return GetLogicalDrives(); }

    // Steam writes where it lives into the registry; the first value that names an existing folder answers.
    std::optional<std::string> steam_folder() const override {
        // The user's own entry is tried before the machine-wide ones.
        const std::pair<const char*, const char*> places[] = {
            {"HKCU\\Software\\Valve\\Steam", "SteamPath"},
            {"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
            {"HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath"},
        };
        for (const auto& [key, value] : places) {
            // An entry left behind for a folder that is gone is passed over, so a later place can
            // still answer.
            auto path = registry_text(key, value);
            if (path && file_kind(*path) == FileKind::Folder) return path;
        }
        return std::nullopt;
    }

    std::string own_executable() const override {
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (n == 0) return {};
            // A path cut short returns the full buffer size, so only a smaller `n` is a whole
            // path. The buffer doubles from 260 until it has passed 32768 characters, then the
            // search gives up with an empty string.
            if (n < buffer.size()) {
                buffer.resize(n);
                return narrow(buffer);
            }
            if (buffer.size() >= 32768) return {};
            buffer.resize(buffer.size() * 2);
        }
    }

    std::string working_folder() const override {
        // With no buffer the call returns the size needed, NUL included; the second call returns
        // the length without it.
        DWORD n = GetCurrentDirectoryW(0, nullptr);
        if (n == 0) return ".";
        std::wstring buffer(n, L'\0');
        n = GetCurrentDirectoryW(n, buffer.data());
        // The folder may change to a longer one between the two calls; the buffer then holds no
        // usable path.
        if (n == 0 || n >= buffer.size()) return ".";
        buffer.resize(n);
        return narrow(buffer);
    }

    std::uint32_t process_id() const override { return GetCurrentProcessId(); }

    std::vector<ProcessInfo> processes() const override {
        std::vector<ProcessInfo> list;
        Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return list;
        OwnAccount own;
        PROCESSENTRY32W entry;
        // Process32FirstW fails unless the size is set beforehand.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            if (entry.th32ProcessID == 0) continue;  // the idle process
            // Opening may fail for a protected or elevated process. The null handle is still
            // passed to `owns`, and a process accepted by its session is listed with an empty
            // path.
            Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            if (!own.owns(process.get(), entry.th32ProcessID)) continue;
            ProcessInfo info;
            info.pid = entry.th32ProcessID;
            info.exe_name = narrow(entry.szExeFile);
            if (process) info.exe_path = image_path(process.get()).value_or("");
            list.push_back(std::move(info));
        }
        return list;
    }

    Result<std::uint32_t> start_detached(const StartRequest& request) override {
        return win::start_detached(request);
    }

    // As "taskkill /PID n" without /F: every top-level window of the program is asked to close.
    Result<void> ask_to_close(std::uint32_t pid) override {
        if (pid == 0) return fail(no_such_process(pid));
        // SYNCHRONIZE is what allows the wait below. Holding the handle also keeps Windows from
        // giving the id to another process while its windows are being asked.
        Handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!process) {
            DWORD error = GetLastError();
            // OpenProcess reports this error for an id that no process has.
            if (error == ERROR_INVALID_PARAMETER) return fail(no_such_process(pid));
            return fail(win::error_text(error));
        }
        // A process that has ended can still be opened while someone holds a handle to it. The
        // zero timeout makes this a check without waiting.
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return fail(no_such_process(pid));
        WindowSearch search{pid};
        // EnumWindows returns after the last callback, so the pointer to the local `search` stays
        // valid throughout.
        EnumWindows(ask_window_to_close, reinterpret_cast<LPARAM>(&search));
        if (search.asked == 0)
            return fail("process " + std::to_string(pid) + " has no window to ask to close");
        return {};
    }

    Result<void> open_in_shell(std::string_view folder_or_page) override {
        // What is opened is the target shown_target returns, not the text passed in; if it fails,
        // the shell is never called.
        auto shown = shown_target(folder_or_page);
        if (!shown) return std::unexpected(shown.error());
        const std::string& target = *shown;
        // Declared before the shell call so that COM stays up until the result has been read.
        ComScope com;
        auto code = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecute reports success as a value above 32.
        // The caller names the target; the failure is the system's text alone.
        if (code <= 32) return fail(win::error_text(GetLastError()));
        return {};
    }

    Result<std::optional<std::string>> choose_path(FileDialogKind kind, std::string_view title) override {
        return win::choose_path(kind, title);
    }
};

}  // namespace

// The object is made on the first call, which C++ makes safe between threads, and later calls
// return the same one.
Os& real_os() {
    // Never destroyed: workers that are not waited for may still ask it while the program exits.
    static Os* os = new WindowsOs;
    return *os;
}

}  // namespace vd::platform
