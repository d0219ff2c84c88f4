/*
 * Converts between UTF-8 and UTF-16, prepares long paths for the file calls and words system
 * errors. The conversions ask Windows for the length first and then fill a string of that size;
 * the path and error helpers build on them.
 */
#include "platform/windows/wide.h"

#include <climits>

#include "base/text.h"

namespace vd::platform::win {

std::wstring widen(std::string_view utf8) {
    // The Windows call takes an int length, so longer text, like empty text, gives an empty
    // string.
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    // One UTF-16 unit takes at most 3 bytes in UTF-8, so this bound keeps the byte count within an
    // int.
    if (wide.empty() || wide.size() > INT_MAX / 4) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring system_path(std::string_view path) {
    std::wstring wide = widen(path);
    // Below MAX_PATH less room for a file name in a new folder, every call takes the path as it is.
    if (wide.size() < 240) return wide;
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    bool drive = wide.size() >= 3 && wide[1] == L':' && separator(wide[2]);
    bool share = separator(wide[0]) && separator(wide[1]) && wide[2] != L'?' && wide[2] != L'.';
    if (!drive && !share) return wide;
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    // C:\games\... becomes \\?\C:\games\..., and \\server\share\... becomes
    // \\?\UNC\server\share\..., its two leading backslashes dropped.
    return drive ? L"\\\\?\\" + wide : L"\\\\?\\UNC\\" + wide.substr(2);
}

std::string error_text(DWORD code) {
    // FormatMessageW allocates the text and stores its address here, so it is released with
    // LocalFree.
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer) text = narrow(std::wstring_view(buffer, n));
    if (buffer) LocalFree(buffer);
    text = std::string(trim(text));
    // A code the system has no text for still gives a message, such as "system error 12345".
    if (text.empty()) text = "system error " + std::to_string(code);
    return text;
}

std::string path_error(std::string_view path) {
    // Read first, because building the strings could change the thread's last error.
    DWORD code = GetLastError();
    return std::string(path) + ": " + error_text(code);
}

}  // namespace vd::platform::win
