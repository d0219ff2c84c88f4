/*
 * Turns a start request into what CreateProcessW takes and starts the program. The request's texts
 * are checked for NUL first, since one would cut a string short at the system call. Then the
 * environment block and the command line are built as separate wide strings, and the new process's
 * id is returned once both of its handles are closed. Failures come back as the system's text or,
 * for a bad variable, a fixed message.
 */
#include "platform/windows/process.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/wide.h"

namespace vd::platform::win {

namespace {

// Appends one argument so that the C runtime's splitting gives it back. Without blanks or quotes
// it goes in as it is, backslashes included; an empty one must become "" or it would vanish from
// the list.
void append_quoted(std::wstring& out, std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        out += arg;
        return;
    }
    out += L'"';
    // Length of the current run of backslashes, held back until the next character shows whether
    // they need doubling. For a\"b the run is 1 at the quote, so 1 * 2 + 1 = 3 backslashes are
    // written before it.
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote: double them there, and escape the quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
}

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// The variable's name: up to the first "=" after the first character (drive entries like "=C:=C:\x"
// start with one).
std::wstring_view name_of(std::wstring_view entry) {
    // The search starts at index 1, so "=C:=C:\x" gives "=C:" and "PATH=x" gives "PATH".
    return entry.substr(0, entry.find(L'=', 1));
}

// Ordinal comparison ignoring case, independent of the user's language; the sort in
// environment_block uses the same rule.
bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring command_line(std::string_view program, const std::vector<std::string>& args) {
    std::wstring out;
    // The program's own name follows simpler rules (no escapes), and a path never holds a quote.
    std::wstring wide_program = widen(program);
    if (wide_program.find_first_of(L" \t") != std::wstring::npos || wide_program.empty()) {
        out += L'"' + wide_program + L'"';
    } else {
        out += wide_program;
    }
    for (const auto& arg : args) {
        out += L' ';
        append_quoted(out, widen(arg));
    }
    return out;
}

Result<std::wstring> environment_block(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::wstring> entries;
    for (const auto& [name, value] : changes) {
        // All changes are checked before the environment is read, so a bad one fails with nothing
        // to free.
        if (name.empty() || name.find('=') != std::string::npos || holds_nul(name) || holds_nul(value))
            return fail("an environment variable must have a name without \"=\" and no NUL");
    }
    if (wchar_t* inherited = GetEnvironmentStringsW()) {
        // The inherited block is a run of NUL-terminated entries ended by an empty one; each step
        // skips an entry and its NUL.
        for (const wchar_t* p = inherited; *p; p += wcslen(p) + 1) {
            std::wstring_view entry = p;
            bool replaced = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
                return same_name(name_of(entry), widen(change.first));
            });
            // The entry is copied because the view points into the block freed below.
            if (!replaced) entries.emplace_back(entry);
        }
        FreeEnvironmentStringsW(inherited);
    }
    for (const auto& [name, value] : changes)
        entries.push_back(widen(name) + L"=" + widen(value));
    // The block is sorted by name, ignoring case.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        std::wstring_view x = name_of(a);
        std::wstring_view y = name_of(b);
        return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                    static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // One more NUL after the last entry's own marks the end of the block.
    block += L'\0';
    return block;
}

Result<std::uint32_t> start_detached(const StartRequest& request) {
    if (request.program.empty() || holds_nul(request.program)) return fail(error_text(ERROR_FILE_NOT_FOUND));
    for (const auto& arg : request.args) {
        if (holds_nul(arg)) return fail(error_text(ERROR_INVALID_PARAMETER));
    }
    if (holds_nul(request.working_folder)) return fail(error_text(ERROR_DIRECTORY));
    auto environment = environment_block(request.env);
    if (!environment) return std::unexpected(environment.error());
    // CreateProcessW may write into the command line, so it gets this modifiable string. No
    // separate program path is passed: Windows takes the program from the line's first token,
    // hence the quotes around a path with blanks.
    std::wstring line = command_line(request.program, request.args);
    std::wstring folder = widen(request.working_folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No handle is inherited and no console is shared: the program lives on its own, like a program
    // started from the desktop.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS,
                        environment->data(), folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return fail(error_text(GetLastError()));
    }
    // Closing the handles doesn't end the program; it only gives up this process's hold on it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<std::uint32_t>(info.dwProcessId);
}

}  // namespace vd::platform::win
