#include "games/assetto_corsa/machine/steam.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "base/text.h"
#include "games/assetto_corsa/formats/vdf.h"
#include "platform/paths.h"

namespace vd::ac {

namespace {

// Keeps the first of every group of paths that name the same place. Steam's files and the registry write
// Windows paths, so `\` and `/` count alike and the drive letter ignores case, on every host.
void drop_repeats(std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (std::string& path : paths) {
        bool seen = std::any_of(kept.begin(), kept.end(),
                                [&](const std::string& k) { return platform::windows_paths_equal(k, path); });
        if (!seen) kept.push_back(std::move(path));
    }
    paths = std::move(kept);
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Calls `line` with every line of `text`, a carriage return before the line feed left off.
template <class F>
void for_each_line(std::string_view text, F&& line) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view one = text.substr(0, end);
        if (end != std::string_view::npos && one.ends_with('\r')) one.remove_suffix(1);
        line(one);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The last resort for a file whose structure is broken: every line that starts with "path" gives the
// quoted text after it (to the end of the line when its closing quote is missing).
std::vector<std::string> library_lines(std::string_view text) {
    std::vector<std::string> out;
    for_each_line(text, [&](std::string_view line) {
        line = trim(line);
        if (!line.starts_with("\"path\"")) return;
        line.remove_prefix(6);
        std::size_t open = line.find('"');
        if (open == std::string_view::npos) return;
        std::string_view value = line.substr(open + 1);
        value = value.substr(0, value.find('"'));
        std::string path;
        for (std::size_t i = 0; i < value.size(); ++i) {
            path += value[i];
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
        }
        out.push_back(std::move(path));
    });
    return out;
}

std::optional<std::string> registry_path(const platform::Os& os, std::string_view key,
                                         std::string_view value) {
    auto text = os.registry_text(key, value);
    if (!text) return std::nullopt;
    // The value is taken up to its first NUL; an empty one names nothing.
    std::string path = text->substr(0, text->find('\0'));
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace

std::vector<std::string> drive_roots(const platform::Os& os) {
    std::uint32_t mask = os.drive_mask();
    std::vector<std::string> roots;
    for (int bit = 0; bit < 26; ++bit) {
        if (mask & (1u << bit)) roots.push_back(std::string(1, static_cast<char>('A' + bit)) + ":\\");
    }
    return roots;
}

std::vector<std::string> steam_path_from_registry(const platform::Os& os, const FileView& files) {
    std::vector<std::string> folders;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> k_registry = {{
        {"HKCU\\Software\\Valve\\Steam", "SteamPath"},
        {"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
        {"HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath"},
    }};
    for (auto [key, value] : k_registry) {
        if (auto path = registry_path(os, key, value)) folders.push_back(std::move(*path));
    }
    // Off Windows there is no registry: the platform names Steam's folder itself.
    if (auto own = os.steam_folder(); own && !own->empty()) folders.push_back(std::move(*own));
    for (std::string_view variable : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
        auto value = os.env(variable);
        if (value && !value->empty() && is_valid_utf8(*value))
            folders.push_back(platform::join(*value, "Steam"));
    }
    for (const std::string& root : drive_roots(os)) {
        folders.push_back(join_names(root, {"Steam"}));
        folders.push_back(join_names(root, {"SteamLibrary"}));
        folders.push_back(join_names(root, {"Games", "Steam"}));
        folders.push_back(join_names(root, {"Program Files", "Steam"}));
        folders.push_back(join_names(root, {"Program Files (x86)", "Steam"}));
    }
    std::erase_if(folders, [&](const std::string& folder) { return !files.exists(folder); });
    drop_repeats(folders);
    return folders;
}

std::vector<std::string> read_library_folders(std::string_view text) {
    auto tree = parse_vdf(text);
    if (!tree) return library_lines(text);
    std::vector<std::string> out;
    for (const VdfNode& top : tree->children) {
        if (!top.is_block) continue;
        for (const VdfNode& entry : top.children) {
            if (entry.is_block) {
                for (const VdfNode& member : entry.children) {
                    if (!member.is_block && member.key == "path") out.push_back(member.text);
                }
            } else if (all_digits(entry.key)) {
                out.push_back(entry.text);
            }
        }
    }
    return out;
}

std::vector<std::string> steam_libraries(const platform::Os& os, const FileView& files) {
    std::vector<std::string> libraries;
    for (std::string& steam : steam_path_from_registry(os, files)) {
        auto text =
            files.read_text(join_names(steam, {"steamapps", "libraryfolders.vdf"}), k_steam_file_limit);
        libraries.push_back(std::move(steam));
        if (!text) continue;
        auto named = read_library_folders(*text);
        // A real machine has a handful of libraries; a file naming thousands is not Steam's.
        if (named.size() > k_library_limit) named.resize(k_library_limit);
        for (std::string& library : named)
            libraries.push_back(std::move(library));
    }
    for (const std::string& root : drive_roots(os)) {
        libraries.push_back(join_names(root, {"SteamLibrary"}));
        libraries.push_back(join_names(root, {"Steam"}));
        libraries.push_back(join_names(root, {"Games", "SteamLibrary"}));
    }
    // An empty entry would make every path under it relative to whatever folder the launcher runs in.
    std::erase_if(libraries, [](const std::string& library) { return library.empty(); });
    drop_repeats(libraries);
    return libraries;
}

std::optional<SteamUser> choose_login_user(std::string_view text) {
    struct Account {
        SteamUser user;
        int priority = 2;  // 0: most recent, 1: signs in by itself, 2: neither
    };
    std::vector<Account> accounts;
    std::optional<Account> open;
    // No escapes are read: every quote splits, so a name holding one leaves its line ignored.
    for_each_line(text, [&](std::string_view raw) {
        std::string_view line = trim(raw);
        std::vector<std::string_view> tokens;
        for (std::size_t start = 0;;) {
            std::size_t quote = line.find('"', start);
            std::string_view piece =
                line.substr(start, quote == std::string_view::npos ? quote : quote - start);
            if (!trim(piece).empty()) tokens.push_back(piece);
            if (quote == std::string_view::npos) break;
            start = quote + 1;
        }
        if (tokens.size() == 1 && line.starts_with('"') && all_digits(tokens[0])) {
            open = Account{.user = {std::string(tokens[0]), {}, {}}, .priority = 2};
        } else if (tokens.size() == 2) {
            if (!open) return;
            std::string_view key = tokens[0];
            std::string_view value = tokens[1];
            if (key == "AccountName") open->user.account_name = value;
            if (key == "PersonaName") open->user.persona_name = value;
            if (key == "MostRecent" && value == "1") open->priority = 0;
            if (key == "AutoLogin" && value == "1" && open->priority != 0) open->priority = 1;
        } else if (line == "}" && open) {
            accounts.push_back(std::move(*open));
            open.reset();
        }
    });
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const Account& a, const Account& b) { return a.priority < b.priority; });
    if (accounts.empty()) return std::nullopt;
    return accounts.front().user;
}

std::optional<SteamUser> read_login_users(const platform::Os& os, const FileView& files) {
    for (const std::string& steam : steam_path_from_registry(os, files)) {
        std::string path = join_names(steam, {"config", "loginusers.vdf"});
        if (!files.is_file(path)) continue;
        // Only the first Steam folder that has the file is asked.
        auto text = files.read_text(path, k_steam_file_limit);
        return text ? choose_login_user(*text) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vd::ac
