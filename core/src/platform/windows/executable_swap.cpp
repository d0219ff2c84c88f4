// The swap on Windows. A rename there replaces a file in one step, but not a running program's file: that
// one can only be renamed away. So:
//  1. the new build is written beside the program and flushed;
//  2. a flushed copy of the old build becomes `previous` (in one step, over an earlier one);
//  3. the new build is renamed over the program in one step. Where that works (the program is not
//     running) the path held the old build up to this rename and the new one after it.
//  Where Windows refuses it because the program is running, the running file is renamed over its own copy
//  `previous` and the new build then takes its name: between those two renames the path is empty and
//  the old build is whole under `previous`. A failure of the second rename moves the old one back.

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/executable_swap.h"
#include "platform/windows/handle.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

using win::Handle;
using win::system_path;

std::unexpected<SwapFailure> failure(SwapStage stage, DWORD code) {
    return std::unexpected(SwapFailure{stage, win::error_text(code)});
}

// Writes a whole file and flushes it; the file is removed when that fails. Gives the error, 0 on success.
DWORD write_flushed(const std::wstring& path, std::string_view bytes) {
    Handle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD error = 0;
    for (std::string_view rest = bytes; !rest.empty();) {
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), rest.data(), piece, &written, nullptr)) {
            error = GetLastError();
            break;
        }
        rest.remove_prefix(written);
    }
    if (error == 0 && !FlushFileBuffers(file.get())) error = GetLastError();
    if (!file.close() && error == 0) error = GetLastError();
    if (error != 0) DeleteFileW(path.c_str());
    return error;
}

DWORD copy_flushed(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return GetLastError();
    Handle file(
        CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD error = 0;
    if (!file || !FlushFileBuffers(file.get())) error = GetLastError();
    if (file) file.close();
    if (error != 0) DeleteFileW(to.c_str());
    return error;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

constexpr DWORD k_replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

}  // namespace

std::expected<void, SwapFailure> swap_in_executable(const ExecutableSwap& swap, std::string_view bytes) {
    const auto step_done = [&](int step) {
        if (swap.after_step) swap.after_step(step);
    };
    const std::wstring program = system_path(swap.program);
    const std::wstring downloading = system_path(swap.downloading);
    const std::wstring previous = system_path(swap.previous);
    const bool have_old = is_file(program);

    if (DWORD error = write_flushed(downloading, bytes); error != 0)
        return failure(SwapStage::WriteBeside, error);
    step_done(1);

    if (have_old) {
        const std::wstring copying = system_path(half_made_previous(swap));
        DWORD error = copy_flushed(program, copying);
        if (error == 0) {
            step_done(2);
            if (!MoveFileExW(copying.c_str(), previous.c_str(), k_replace)) {
                error = GetLastError();
                DeleteFileW(copying.c_str());
            }
        }
        if (error != 0) {
            DeleteFileW(downloading.c_str());
            return failure(SwapStage::MoveAside, error);
        }
        step_done(3);
    }

    if (MoveFileExW(downloading.c_str(), program.c_str(), k_replace)) {
        step_done(4);
        return {};
    }
    DWORD error = GetLastError();
    if (!have_old || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
        DeleteFileW(downloading.c_str());
        return failure(SwapStage::PutInPlace, error);
    }
    // The program is running: it can be renamed, not replaced.
    if (!MoveFileExW(program.c_str(), previous.c_str(), k_replace)) {
        error = GetLastError();
        DeleteFileW(downloading.c_str());
        return failure(SwapStage::MoveAside, error);
    }
    step_done(4);
    if (!MoveFileExW(downloading.c_str(), program.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        MoveFileExW(previous.c_str(), program.c_str(), MOVEFILE_WRITE_THROUGH);
        DeleteFileW(downloading.c_str());
        return failure(SwapStage::PutInPlace, error);
    }
    step_done(5);
    return {};
}

}  // namespace vd::platform
