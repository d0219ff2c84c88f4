#pragma once

// Path text routines that need no file system.
//
// Paths are kept as the system, the registry or Steam's files give them: nothing here makes a path
// absolute or canonical. The Windows routines are plain string work so that the program's Windows
// behaviour (game folders from the registry, drive roots, library lists) runs and is tested on any host.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::platform {

// `base` + `\` + `name`, without the separator when `base` already ends in `\` or `/`; onto an empty base
// the name alone.
std::string windows_join(std::string_view base, std::string_view name);

// Windows paths compared component by component: `\` and `/` alike, repeated separators, `.` components
// and a trailing separator make no difference, the drive letter ignores case, every other letter is
// compared exactly.
bool windows_paths_equal(std::string_view a, std::string_view b);

// The folders of a search-path variable such as PATH, as Windows reads it: ";" between entries, double
// quotes group a stretch that may hold ";" and are themselves dropped. Empty entries are left out: an
// empty entry would mean the working folder, which is no place to look for a program.
std::vector<std::string> windows_split_path_list(std::string_view value);

// The same pair for paths of this machine (`/` on Linux; the Windows forms on Windows).
std::string join(std::string_view base, std::string_view name);
bool paths_equal(std::string_view a, std::string_view b);

// A search-path variable of this machine (":" between entries on Linux, the Windows rule on Windows).
std::vector<std::string> split_path_list(std::string_view value);

// The last component of a host path ("" for a root or an empty path); trailing separators are ignored.
std::string_view file_name(std::string_view path);
// Everything before the last component, without the separator ("" when there is none; "/" for a root
// child on Linux).
std::string_view parent_folder(std::string_view path);

// The name a save of `path` is written under before it is renamed in: beside it, hidden (a leading dot),
// and its own for every process and call so that two writers never share a half-written file.
std::string replacement_path(std::string_view path, std::uint32_t pid, std::uint64_t call);
// The process id in the name of a file a save of `target_name` left behind when it stopped before its
// rename (this form, or the visible `{name}.new-{pid}-{n}` older builds used); nothing for other names.
std::optional<std::uint32_t> replacement_owner(std::string_view entry_name, std::string_view target_name);

}  // namespace vd::platform
