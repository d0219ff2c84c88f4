// Writing a note when the program ends on an unhandled exception or an abort: nothing is allocated or
// converted once it has happened, so the paths are kept in the system's wide form from the start.

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/fault_stack.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

std::atomic<FaultHandler> g_handler{nullptr};
std::atomic<bool> g_handled{false};

// The path's wide characters, zero-ended, carried in a byte string.
std::string wide_bytes(std::string_view path) {
    const std::wstring wide = win::system_path(path);
    std::string bytes((wide.size() + 1) * sizeof(wchar_t), '\0');
    std::memcpy(bytes.data(), wide.c_str(), bytes.size());
    return bytes;
}

const wchar_t* wide_of(const std::string& bytes) {
    return reinterpret_cast<const wchar_t*>(bytes.data());
}

const char* exception_name(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            return "access violation (0xc0000005)";
        case EXCEPTION_STACK_OVERFLOW:
            return "stack overflow (0xc00000fd)";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            return "illegal instruction (0xc000001d)";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return "division by zero (0xc0000094)";
        case EXCEPTION_IN_PAGE_ERROR:
            return "in-page error (0xc0000006)";
        default:
            return "unhandled exception";
    }
}

void note(const char* what) {
    if (g_handled.exchange(true)) return;
    if (FaultHandler handler = g_handler.load()) handler(what);
}

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
    note(exception_name(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0));
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int) {
    note("abort (SIGABRT)");
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

FaultFile prepare_fault_file(std::string_view folder, std::string_view name) {
    FaultFile file;
    for (std::size_t at = 0; at <= folder.size();) {
        std::size_t next = folder.find_first_of("/\\", at);
        if (next == std::string_view::npos) next = folder.size();
        // "C:" alone and an empty leading piece are not folders to make.
        std::string_view so_far = folder.substr(0, next);
        if (!so_far.empty() && !(so_far.size() == 2 && so_far[1] == ':'))
            file.folders.push_back(wide_bytes(so_far));
        at = next + 1;
    }
    const std::string path = join(folder, name);
    file.path = wide_bytes(path);
    file.temp_path = wide_bytes(path + ".writing");
    return file;
}

void keep_room_for_faults() {
    // What the handler may still use of the stack once the thread has run out of it.
    ULONG room = 64 * 1024;
    SetThreadStackGuarantee(&room);
}

void on_fatal_fault(FaultHandler handler) {
    g_handler.store(handler);
    keep_room_for_faults();
    SetUnhandledExceptionFilter(on_exception);
    std::signal(SIGABRT, on_abort);
}

void write_fault_file(const FaultFile& file, std::span<const std::string_view> parts) {
    for (const std::string& folder : file.folders)
        CreateDirectoryW(wide_of(folder), nullptr);  // one already there is fine
    HANDLE out = CreateFileW(wide_of(file.temp_path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    bool whole = true;
    for (std::string_view part : parts) {
        DWORD written = 0;
        whole = whole && WriteFile(out, part.data(), static_cast<DWORD>(part.size()), &written, nullptr) &&
                written == part.size();
    }
    whole = whole && FlushFileBuffers(out);
    CloseHandle(out);
    if (!whole || !MoveFileExW(wide_of(file.temp_path), wide_of(file.path),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(wide_of(file.temp_path));
    }
}

}  // namespace vd::platform
