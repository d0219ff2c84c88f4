/*
 * Finds the user's folders from an environment lookup the caller passes in and, for Documents,
 * from one small text file. Each variable goes through a filter that accepts absolute paths only,
 * with a folder under HOME as the next choice. The Documents case calls the same function again
 * for the config folder, reads user-dirs.dirs there and hands the text to the line parser. A file
 * that cannot be read, or has no usable line, is no error: the answer is then the plain Documents
 * folder under home.
 */
#include "platform/linux/xdg.h"

#include "platform/paths.h"

namespace vd::platform::xdg {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// An empty or relative value counts as unset, so callers fall through to their next choice.
std::optional<std::string> absolute_env(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> documents_from_user_dirs(std::string_view text, std::string_view home) {
    std::optional<std::string> found;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The text is advanced before the line is judged, so each `continue` below still moves on.
        // A last line without a newline leaves the text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (!line.starts_with(key)) continue;
        std::string_view value = line.substr(key.size());
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // With home "/home/p", "$HOME/Docs" starts the path as "/home/p" and leaves "/Docs" to be
        // appended.
        if (value.starts_with("$HOME")) {
            path = home;
            value.remove_prefix(5);
        } else if (!value.starts_with("/")) {
            continue;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash gives way to the character after it; one at the very end has nothing to
            // escape and is kept.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            path += value[i];
        }
        // "$HOME/" alone means the user switched the folder off; the home folder then stands in.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        found = path;  // the last line wins, as in the tools that write the file
    }
    return found;
}

std::optional<std::string> known_folder(KnownFolder folder, const EnvLookup& env) {
    auto home = absolute_env(env, "HOME");
    switch (folder) {
        case KnownFolder::RoamingData:
            if (auto value = absolute_env(env, "XDG_CONFIG_HOME")) return value;
            if (home) return join(*home, ".config");
            return std::nullopt;
        case KnownFolder::LocalData:
            if (auto value = absolute_env(env, "XDG_DATA_HOME")) return value;
            if (home) return join(*home, ".local/share");
            return std::nullopt;
        case KnownFolder::Documents: {
            // Needed even when XDG_CONFIG_HOME is set: both the $HOME expansion and the fallback
            // build on it.
            if (!home) return std::nullopt;
            auto config = known_folder(KnownFolder::RoamingData, env);
            if (config) {
                if (auto text = read_file(join(*config, "user-dirs.dirs"), 64 * 1024)) {
                    if (auto documents = documents_from_user_dirs(*text, *home)) return documents;
                }
            }
            return join(*home, "Documents");
        }
    }
    return std::nullopt;
}

}  // namespace vd::platform::xdg
