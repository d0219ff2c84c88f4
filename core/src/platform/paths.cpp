/*
 * Joins, compares and splits paths as plain text, then builds and recognises the temporary names
 * used for saving. Comparison breaks each path into a prefix, a rooted flag and a list of names,
 * and two paths are equal when all three match. The Windows routines are compiled everywhere; the
 * host functions forward to them on Windows or have their own `/` versions elsewhere. The naming
 * pair at the end rests on the host functions, and its two halves must agree on one format: a
 * change to the name built has to be matched in the parser.
 */
#include "platform/paths.h"

#include <vector>

namespace vd::platform {

namespace {

bool is_windows_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A path split into what makes two paths the same place: its prefix (drive or share), whether it starts at
// a root, and its named components.
struct Parts {
    std::string prefix;
    bool rooted = false;
    // Views into the path that was split, so a Parts must not outlive that text.
    std::vector<std::string_view> names;
    bool operator==(const Parts&) const = default;
};

// Appends to `names` without clearing it. Runs of separators and "." vanish, but ".." stays a name
// like any other: "a/../b" gives three names, since dropping a folder with its ".." could change
// the place when that folder is a link.
void split_names(std::string_view rest, bool (*is_separator)(char), std::vector<std::string_view>& names) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_separator(rest[i]))
            ++i;
        std::size_t start = i;
        while (i < rest.size() && !is_separator(rest[i]))
            ++i;
        std::string_view name = rest.substr(start, i - start);
        if (!name.empty() && name != ".") names.push_back(name);
    }
}

Parts windows_parts(std::string_view path) {
    Parts parts;
    std::string_view rest = path;
    if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
        // Upper-cased so that "c:" and "C:" give the same prefix; names keep their case.
        parts.prefix = std::string(1, ascii_upper(rest[0])) + ":";
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && is_windows_separator(rest[0]) && is_windows_separator(rest[1])) {
        // A share (\\server\share) is a prefix of its own: both names belong to it.
        std::vector<std::string_view> names;
        split_names(rest.substr(2), is_windows_separator, names);
        parts.prefix = "\\\\";
        // "\\server\share\x" gives the prefix "\\server\share\" and the single name "x". With
        // fewer than two names the prefix holds what there is.
        for (std::size_t k = 0; k < names.size() && k < 2; ++k)
            parts.prefix += std::string(names[k]) + "\\";
        parts.rooted = true;
        for (std::size_t k = 2; k < names.size(); ++k)
            parts.names.push_back(names[k]);
        return parts;
    }
    // Tells "C:\Steam" (rooted) from "C:Steam", which Windows takes relative to the current folder
    // of that drive.
    parts.rooted = !rest.empty() && is_windows_separator(rest[0]);
    split_names(rest, is_windows_separator, parts.names);
    return parts;
}

// Only the non-Windows half below uses this, so a Windows build would otherwise warn about it.
[[maybe_unused]] bool is_posix_separator(char c) {
    return c == '/';
}

}  // namespace

std::string windows_join(std::string_view base, std::string_view name) {
    std::string out(base);
    if (!out.empty() && !is_windows_separator(out.back())) out += '\\';
    out += name;
    return out;
}

bool windows_paths_equal(std::string_view a, std::string_view b) {
    return windows_parts(a) == windows_parts(b);
}

std::vector<std::string> windows_split_path_list(std::string_view value) {
    std::vector<std::string> folders;
    std::string current;
    bool quoted = false;
    for (char c : value) {
        // A quote may open or close anywhere in an entry: C:\a"b"c reads as C:\abc. One that is
        // never closed makes everything after it part of a single entry.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            if (!current.empty()) folders.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied before the next entry
            // is gathered.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) folders.push_back(std::move(current));
    return folders;
}

#ifdef _WIN32

std::string join(std::string_view base, std::string_view name) {
    return windows_join(base, name);
}
bool paths_equal(std::string_view a, std::string_view b) {
    return windows_paths_equal(a, b);
}

std::vector<std::string> split_path_list(std::string_view value) {
    return windows_split_path_list(value);
}

std::string_view file_name(std::string_view path) {
    while (!path.empty() && is_windows_separator(path.back()))
        path.remove_suffix(1);
    std::size_t cut = path.find_last_of("\\/");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // "C:\" has been trimmed to "C:" by now: a drive root, which has no name of its own.
    if (name.size() == 2 && name[1] == ':') return {};
    return name;
}

std::string_view parent_folder(std::string_view path) {
    while (!path.empty() && is_windows_separator(path.back()))
        path.remove_suffix(1);
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) return {};
    // The separator is kept for a child of a root: "C:\x" gives "C:\", because "C:" alone would
    // mean the drive's current folder.
    if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

#else

std::string join(std::string_view base, std::string_view name) {
    std::string out(base);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

bool paths_equal(std::string_view a, std::string_view b) {
    Parts pa;
    Parts pb;
    pa.rooted = !a.empty() && a[0] == '/';
    pb.rooted = !b.empty() && b[0] == '/';
    split_names(a, is_posix_separator, pa.names);
    split_names(b, is_posix_separator, pb.names);
    return pa == pb;
}

std::vector<std::string> split_path_list(std::string_view value) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    // `start` may equal the size after a trailing ":"; that round finds an empty stretch, adds
    // nothing and moves `start` past the end.
    while (start <= value.size()) {
        std::size_t end = value.find(':', start);
        if (end == std::string_view::npos) end = value.size();
        if (end > start) folders.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string_view file_name(std::string_view path) {
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    std::size_t cut = path.rfind('/');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view parent_folder(std::string_view path) {
    // The last character is never trimmed, so "/" survives and is its own parent. A loop that
    // climbs through parents must stop there.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos) return {};
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

#endif

// "data/config.json" with process 42 and call 7 gives "data/.config.json.new-42-7" on Linux.
// Staying in the same folder keeps the later rename within one file system.
std::string replacement_path(std::string_view path, std::uint32_t pid, std::uint64_t call) {
    std::string name(1, '.');
    name.append(file_name(path)).append(".new-").append(std::to_string(pid));
    name.append(1, '-').append(std::to_string(call));
    const std::string_view folder = parent_folder(path);
    return folder.empty() ? name : join(folder, name);
}

std::optional<std::uint32_t> replacement_owner(std::string_view entry_name, std::string_view target_name) {
    std::string_view rest = entry_name;
    // Just one dot is dropped, the one replacement_path adds; a second must belong to the target's
    // own name.
    if (rest.starts_with('.')) rest.remove_prefix(1);
    if (target_name.empty() || !rest.starts_with(target_name)) return std::nullopt;
    rest.remove_prefix(target_name.size());
    if (!rest.starts_with(".new-")) return std::nullopt;
    rest.remove_prefix(5);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 19 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view pid = rest.substr(0, dash);
    // Both numbers must be digits to the end, so "42-7.bak" is refused. The ten-digit cap on the
    // process id also means the conversion below cannot overflow and throw.
    if (!digits(pid) || !digits(rest.substr(dash + 1)) || pid.size() > 10) return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(pid));
    // 4294967295 still fits; 4294967296 would be cut to 0 by the cast, so it is refused first.
    if (value == 0 || value > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace vd::platform
