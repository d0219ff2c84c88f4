/*
 * Works out how to start the game under Proton from Steam's own files: which tool to use, the
 * command line, the environment and the prefix. The main path collects the installed tools, picks
 * one by Steam's mapping or by version, finds the prefix, then puts the runtime's command in front
 * of Proton's. The helpers turn unreadable or malformed files into empty results, and the main
 * path turns the gaps that matter into a one-line reason for the player. No state is kept between
 * calls, so each call reads the files again.
 */
#include "games/assetto_corsa/machine/proton.h"

#include <algorithm>

#include "base/text.h"
#include "games/assetto_corsa/formats/vdf.h"
#include "games/assetto_corsa/machine/steam.h"
#include "platform/paths.h"

namespace vd::ac {

namespace {

constexpr std::string_view k_start_once = "Start Assetto Corsa once from Steam: ";

// Starting the game from Steam once installs what is missing and makes the prefix: the sentence says so,
// and what was found missing follows it after " — " where there is more to tell.
std::string fmt_reason(std::string_view what_it_does, std::string_view detail = {}) {
    std::string reason = std::string(k_start_once) + std::string(what_it_does) + ".";
    if (!detail.empty()) reason += " \u2014 " + std::string(detail);
    return reason;
}

const VdfNode* find_path(const VdfNode& root, std::initializer_list<std::string_view> keys) {
    return find_ignoring_case(root, keys);
}

// A missing key and a key that holds a block both give none. A key with empty text gives an empty
// string, so callers that need a value test for that too.
std::optional<std::string> text_at(const VdfNode& root, std::initializer_list<std::string_view> keys) {
    const VdfNode* node = find_path(root, keys);
    if (node == nullptr || node->is_block) return std::nullopt;
    return node->text;
}

// An unreadable file and one that does not parse look the same to the caller, which then passes
// over that tool or library.
std::optional<VdfNode> read_vdf(const FileView& files, const std::string& path) {
    auto text = files.read_text(path, k_steam_file_limit);
    if (!text) return std::nullopt;
    auto tree = parse_vdf(*text);
    if (!tree) return std::nullopt;
    return std::move(*tree);
}

// A path named by a file: absolute as it stands, else inside `folder`.
std::string inside(std::string_view folder, std::string_view path) {
    // "." is what a tool without an install path is given, and it means the manifest's own folder.
    if (path.empty() || path == ".") return std::string(folder);
    if (path.starts_with('/')) return std::string(path);
    return platform::join(folder, path);
}

// For a library's Proton the name is derived and the label is the folder's name, such as
// "proton_9" and "Proton 9.0". For a tool installed by hand both are its key in the manifest.
struct Tool {
    std::string name;  // what config.vdf maps to
    std::string folder;
    std::string label;  // what the driver knows it by
};

// The tools installed by hand in Steam's compatibilitytools.d folders.
std::vector<Tool> hand_installed_tools(const std::vector<std::string>& steam_folders, const FileView& files) {
    std::vector<Tool> tools;
    for (const std::string& steam : steam_folders) {
        const std::string tools_folder = platform::join(steam, "compatibilitytools.d");
        auto entries = platform::list_folder(tools_folder);
        if (!entries) continue;
        // Lookup by name takes the first match, so sorting makes the choice between two folders
        // that declare the same tool independent of the order the system lists them in.
        std::sort(entries->begin(), entries->end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const platform::FolderEntry& entry : *entries) {
            if (entry.kind != platform::FileKind::Folder) continue;
            const std::string folder = platform::join(tools_folder, entry.name);
            auto tree = read_vdf(files, platform::join(folder, "compatibilitytool.vdf"));
            if (!tree) continue;
            const VdfNode* listed = find_path(*tree, {"compatibilitytools", "compat_tools"});
            if (listed == nullptr) continue;
            // One manifest may declare several tools, and each becomes an entry of its own.
            // Children that are plain values are not tools.
            for (const VdfNode& tool : listed->children) {
                if (!tool.is_block) continue;
                auto install = text_at(tool, {"install_path"});
                tools.push_back(Tool{tool.key, inside(folder, install.value_or(".")), tool.key});
            }
        }
    }
    return tools;
}

// The "Proton …" folders of every library.
std::vector<Tool> library_protons(const std::vector<std::string>& libraries, const FileView& files) {
    std::vector<Tool> tools;
    for (const std::string& library : libraries) {
        const std::string common = join_names(library, {"steamapps", "common"});
        auto entries = platform::list_folder(common);
        if (!entries) continue;
        for (const platform::FolderEntry& entry : *entries) {
            if (entry.kind != platform::FileKind::Folder || !entry.name.starts_with("Proton")) continue;
            const std::string folder = platform::join(common, entry.name);
            // The folder's name alone is not enough: without this manifest there would be no
            // command line to build later.
            if (!files.is_file(platform::join(folder, "toolmanifest.vdf"))) continue;
            // The name is converted to the form used in config.vdf so that a mapped name can be
            // compared with it directly.
            tools.push_back(Tool{proton_tool_name(entry.name), folder, entry.name});
        }
    }
    return tools;
}

// The version numbers in a folder's name, "Proton 8.0-5" -> 8, 0, 5.
std::vector<std::uint64_t> version_of(std::string_view name) {
    std::vector<std::uint64_t> numbers;
    std::uint64_t current = 0;
    bool in_number = false;
    for (char c : name) {
        if (c >= '0' && c <= '9') {
            // Capped at every digit, so a long run of digits can't overflow: the largest value
            // before the cap is 10,000,000,009, which fits in 64 bits.
            current =
                std::min<std::uint64_t>(current * 10 + static_cast<std::uint64_t>(c - '0'), 1'000'000'000);
            in_number = true;
        } else if (in_number) {
            numbers.push_back(current);
            current = 0;
            in_number = false;
        }
    }
    // A number that ends the name has no following character to close it, as the 5 in "Proton
    // 8.0-5".
    if (in_number) numbers.push_back(current);
    return numbers;
}

// The highest numbered Proton; without a numbered one, the first by name.
std::optional<Tool> newest(std::vector<Tool> tools) {
    if (tools.empty()) return std::nullopt;
    // Versions compare number by number, so 10, 0 comes before 9, 0, which comparing the names as
    // text would reverse. A name without digits gives an empty list, which is less than any other,
    // so "Proton - Experimental" sorts behind the numbered ones. Equal versions go by name, and
    // equal names keep the order of the libraries.
    std::stable_sort(tools.begin(), tools.end(), [](const Tool& a, const Tool& b) {
        const auto va = version_of(platform::file_name(a.folder));
        const auto vb = version_of(platform::file_name(b.folder));
        if (va != vb) return va > vb;
        return platform::file_name(a.folder) < platform::file_name(b.folder);
    });
    return tools.front();
}

// The match is exact, and the first one wins, so the order of `tools` decides between tools of the
// same name.
std::optional<Tool> tool_named(const std::vector<Tool>& tools, std::string_view name) {
    for (const Tool& tool : tools) {
        if (tool.name == name) return tool;
    }
    return std::nullopt;
}

// The folder of an installed app, from its appmanifest in any library.
std::optional<std::string> installed_app_folder(const std::vector<std::string>& libraries,
                                                std::string_view app_id, const FileView& files) {
    for (const std::string& library : libraries) {
        const std::string steamapps = platform::join(library, "steamapps");
        auto tree = read_vdf(files, platform::join(steamapps, "appmanifest_" + std::string(app_id) + ".acf"));
        if (!tree) continue;
        auto folder = text_at(*tree, {"AppState", "installdir"});
        if (!folder || folder->empty()) continue;
        std::string path = join_names(steamapps, {"common", *folder});
        // A manifest can name a folder that is not there. The search then goes on to the next
        // library instead of returning a path that can't be used.
        if (files.is_folder(path)) return path;
    }
    return std::nullopt;
}

// Splits at spaces and tabs outside double quotes and drops the quotes themselves: "/my tool"/run
// go gives `/my tool/run` and `go`. Backslashes have no special meaning, and a quote left open
// runs to the end of the line.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so a pair of quotes with nothing between them yields an
            // empty word instead of vanishing.
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(std::move(word));
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(std::move(word));
    return out;
}

std::string replaced_all(std::string text, std::string_view what, std::string_view with) {
    // The search resumes behind the inserted text, so a replacement that contains `what` is not
    // replaced again. `what` must not be empty, since an empty one matches everywhere.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

Result<std::vector<std::string>> command_of(const std::string& tool_folder, std::string_view verb,
                                            const FileView& files) {
    const std::string manifest_path = platform::join(tool_folder, "toolmanifest.vdf");
    auto manifest = files.read_text(manifest_path, k_steam_file_limit);
    if (!manifest) return fail(fmt_reason("that repairs its Proton", manifest_path + " could not be read"));
    auto command = tool_command(*manifest, tool_folder, verb);
    // Taking the first word is valid because a command that is present has at least one. Checking
    // the file here gives the player a reason instead of a start that fails later.
    if (!command || !files.is_file(command->front()))
        return fail(
            fmt_reason("that repairs its Proton", manifest_path + " names no program Steam could run"));
    return std::move(*command);
}

// Folders as one list separated by colons, as Steam writes them: links resolved, each once.
std::string path_list(const std::vector<std::string>& folders) {
    std::vector<std::string> listed;
    for (const std::string& folder : folders) {
        // Resolving links first lets two routes to one folder count as a duplicate. A path that
        // can't be resolved is kept as written.
        std::string real = platform::canonical_path(folder).value_or(folder);
        if (std::find(listed.begin(), listed.end(), real) == listed.end()) listed.push_back(std::move(real));
    }
    std::string out;
    for (const std::string& folder : listed)
        out += (out.empty() ? "" : ":") + folder;
    return out;
}

}  // namespace

// Lower-cases the name, cuts the leading "proton" and joins the remaining words with underscores.
// "Proton 9.0 (Beta)" leaves "9.0" and "(beta)", which become "9" and "beta", so the result is
// "proton_9_beta".
std::string proton_tool_name(std::string_view folder_name) {
    std::string name = to_lower(folder_name);
    if (name.starts_with("proton")) name.erase(0, 6);
    // Words, without brackets and dashes between them; "9.0" is "9", "6.3" is "63".
    std::vector<std::string> parts;
    for (std::string& word : words(name)) {
        std::erase_if(word, [](char c) { return c == '(' || c == ')'; });
        if (word.empty() || word == "-") continue;
        // Has to come before the dots are removed, or "9.0" would turn into "90".
        if (word.ends_with(".0")) word.resize(word.size() - 2);
        std::erase(word, '.');
        parts.push_back(std::move(word));
    }
    std::string out = "proton";
    for (const std::string& part : parts)
        out += "_" + part;
    return out;
}

std::vector<std::string> mapped_tool_names(std::string_view config_vdf) {
    auto tree = parse_vdf(config_vdf);
    if (!tree) return {};
    const VdfNode* mapping =
        find_path(*tree, {"InstallConfigStore", "Software", "Valve", "Steam", "CompatToolMapping"});
    if (mapping == nullptr) return {};
    std::vector<std::string> names;
    // The order is the priority: the caller takes the first name that is installed, so the game's
    // own entry must come before the default one. An absent entry or an empty name is passed over.
    for (std::string_view app : {k_game_app_id, std::string_view("0")}) {
        const VdfNode* entry = mapping->find(app);
        if (entry == nullptr || !entry->is_block) continue;
        auto name = text_at(*entry, {"name"});
        if (name && !name->empty()) names.push_back(*name);
    }
    return names;
}

std::optional<std::vector<std::string>> tool_command(std::string_view manifest_vdf,
                                                     std::string_view tool_folder, std::string_view verb) {
    auto tree = parse_vdf(manifest_vdf);
    if (!tree) return std::nullopt;
    auto line = text_at(*tree, {"manifest", "commandline"});
    if (!line) return std::nullopt;
    // The line is split before the verb is put in, so a verb can't change where the words break.
    std::vector<std::string> command = words(*line);
    if (command.empty()) return std::nullopt;
    for (std::string& word : command)
        word = replaced_all(std::move(word), "%verb%", verb);
    std::string_view program = command.front();
    // Manifests may write the program with a leading slash although it lies in the tool's folder.
    // With the folder /t and the verb "run", "/proton %verb%" becomes "/t/proton" and "run".
    while (program.starts_with('/'))
        program.remove_prefix(1);
    command.front() = platform::join(tool_folder, program);
    return command;
}

std::optional<std::string> required_tool(std::string_view manifest_vdf) {
    auto tree = parse_vdf(manifest_vdf);
    if (!tree) return std::nullopt;
    auto id = text_at(*tree, {"manifest", "require_tool_appid"});
    // The id becomes part of an appmanifest file name, so only digits are accepted. Anything else
    // counts as no requirement, and Proton is then started without a runtime.
    if (!id || id->empty() ||
        !std::all_of(id->begin(), id->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return id;
}

std::optional<GamePrefix> prefix_in_library(std::string_view library, const FileView& files) {
    std::string compat_data = join_names(std::string(library), {"steamapps", "compatdata", k_game_app_id});
    std::string documents = join_names(compat_data, {"pfx", "drive_c", "users", "steamuser", "Documents"});
    if (!files.is_folder(documents)) return std::nullopt;
    return GamePrefix{std::move(compat_data), std::move(documents)};
}

// The manifest file alone decides, and its content is not read. When several libraries have one,
// the first in the list wins.
std::optional<std::string> find_game_library(const std::vector<std::string>& libraries,
                                             const FileView& files) {
    const std::string manifest = "appmanifest_" + std::string(k_game_app_id) + ".acf";
    for (const std::string& library : libraries) {
        if (files.is_file(join_names(library, {"steamapps", manifest}))) return library;
    }
    return std::nullopt;
}

std::optional<GamePrefix> find_game_prefix(const platform::Os& os, const FileView& files) {
    const std::vector<std::string> libraries = steam_libraries(os, files);
    // Steam makes the prefix in the library that holds the game; one left in another library (by a game
    // that has moved) is never read again.
    if (auto library = find_game_library(libraries, files)) return prefix_in_library(*library, files);
    for (const std::string& library : libraries) {
        if (auto prefix = prefix_in_library(library, files)) return prefix;
    }
    return std::nullopt;
}

// The checks run in the order Steam, Proton, prefix, runtime, command, and the first one that
// fails gives the reason, so the player is told about one missing thing at a time.
Result<ProtonStart> find_proton_start(const platform::Os& os, const FileView& files, std::string_view verb,
                                      std::string_view game_folder) {
    const std::vector<std::string> steam_folders = steam_path_from_registry(os, files);
    if (steam_folders.empty())
        return fail("Install Steam, then Assetto Corsa in it: Steam was not found on this machine.");
    const std::vector<std::string> libraries = steam_libraries(os, files);

    std::vector<Tool> tools = hand_installed_tools(steam_folders, files);
    // Kept apart from the full list because the fallback by version looks only at these. A tool
    // installed by hand is used only when Steam's mapping names it.
    const std::vector<Tool> official = library_protons(libraries, files);
    // Appended behind the tools installed by hand, so those win when both have the same name.
    tools.insert(tools.end(), official.begin(), official.end());

    std::optional<Tool> chosen;
    for (const std::string& steam : steam_folders) {
        auto config = files.read_text(join_names(steam, {"config", "config.vdf"}), k_steam_file_limit);
        if (!config) continue;
        // A mapped tool that is not installed leaves `chosen` empty and the next name is tried, so
        // the game's choice falls back to the default tool and then to the newest Proton.
        for (const std::string& name : mapped_tool_names(*config)) {
            if ((chosen = tool_named(tools, name))) break;
        }
        break;  // the first Steam folder with a config.vdf is the one that runs
    }
    if (!chosen) chosen = newest(official);
    if (!chosen) return fail(fmt_reason("that installs the Proton it runs with"));

    const auto game_library = find_game_library(libraries, files);
    auto prefix = find_game_prefix(os, files);
    if (!prefix && game_library)
        return fail(fmt_reason("that makes its Proton prefix", "none in its Steam library " + *game_library));
    if (!prefix) return fail(fmt_reason("that makes its Proton prefix"));

    ProtonStart start;
    std::vector<std::string> tool_folders = {chosen->folder};
    auto manifest = files.read_text(platform::join(chosen->folder, "toolmanifest.vdf"), k_steam_file_limit);
    // This read only looks for a required runtime. A manifest that can't be read counts as naming
    // none here, and the later step that builds Proton's command reports the failure.
    if (auto runtime_id = manifest ? required_tool(*manifest) : std::nullopt) {
        auto runtime = installed_app_folder(libraries, *runtime_id, files);
        if (!runtime) return fail(fmt_reason("that installs the runtime " + chosen->label + " needs"));
        auto runtime_command = command_of(*runtime, verb, files);
        if (!runtime_command) return std::unexpected(runtime_command.error());
        start.command = std::move(*runtime_command);
        tool_folders.push_back(*runtime);
    }
    auto proton_command = command_of(chosen->folder, verb, files);
    if (!proton_command) return std::unexpected(proton_command.error());
    // The runtime's words must come first, because it is the program that is run and Proton's
    // command is passed to it. With "/r/enter" and "/p/proton" and the verb "run", the result can
    // be "/r/enter run /p/proton run". Without a runtime the command is Proton's alone.
    start.command.insert(start.command.end(), proton_command->begin(), proton_command->end());

    // Every library, so that one outside the home folder is seen inside the runtime's container too.
    std::vector<std::string> library_folders;
    for (const std::string& library : libraries) {
        const std::string steamapps = platform::join(library, "steamapps");
        if (files.is_folder(steamapps)) library_folders.push_back(steamapps);
    }
    // Two levels up from <library>/steamapps/compatdata/244210 is that library's steamapps folder,
    // so the shader cache path stays in the same library as the prefix.
    const std::string steamapps(platform::parent_folder(platform::parent_folder(prefix->compat_data)));
    // A folder given by the caller is used unchecked. Otherwise this may end up empty, when no
    // manifest leads to an existing folder.
    const std::string install = game_folder.empty()
                                    ? installed_app_folder(libraries, k_game_app_id, files).value_or("")
                                    : std::string(game_folder);
    start.env = {
        {"STEAM_COMPAT_APP_ID", std::string(k_game_app_id)},
        {"STEAM_COMPAT_DATA_PATH", prefix->compat_data},
        {"STEAM_COMPAT_INSTALL_PATH", install},
        {"STEAM_COMPAT_LIBRARY_PATHS", path_list(library_folders)},
        {"STEAM_COMPAT_TOOL_PATHS", path_list(tool_folders)},
        {"STEAM_COMPAT_SHADER_PATH", join_names(steamapps, {"shadercache", k_game_app_id})},
        {"STEAM_COMPAT_CLIENT_INSTALL_PATH",
         platform::canonical_path(steam_folders.front()).value_or(steam_folders.front())},
    };
    // A value that could not be found is left out, so the variable is not set to an empty string.
    std::erase_if(start.env, [](const auto& pair) { return pair.second.empty(); });
    // Moved only now, since the environment above still reads the prefix's paths.
    start.prefix = std::move(*prefix);
    start.options = player_launch_options(os, files);
    return start;
}

}  // namespace vd::ac
