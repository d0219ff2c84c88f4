/*
 * Finds the Steam launch options of the account in use and sorts their words into environment,
 * wrapper, game arguments and pieces not applied. The path runs from loginusers.vdf to an account
 * id, to that account's localconfig.vdf, to the option text, which is cut into tokens and then
 * split. Tokens keep their offsets in the text, so that a piece left out can be quoted exactly as
 * the player wrote it. The wrapper's program is looked up last, because a missing one moves from
 * the wrapper to the pieces not applied.
 */
#include "games/assetto_corsa/machine/launch_options.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text.h"
#include "games/assetto_corsa/formats/vdf.h"
#include "games/assetto_corsa/machine/proton.h"
#include "games/assetto_corsa/machine/steam.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace vd::ac {

namespace {

struct OptionWord {
    bool is_operator = false;
    std::string text;  // a word without its quotes; an operator as written
    // Offsets into the options text, `end` exclusive. Quotes and backslashes are gone from `text`,
    // so only these can recover what was written.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool shell_only = false;  // a word only a shell could give: an expansion, an open quote, a NUL
};

bool is_operator_char(char c) {
    return c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')';
}

// Line breaks only separate words here; they do not end a command as ';' does.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The empty check is needed because all_of is true for an empty range.
bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A run that holds either sign counts, so "2>&" is a redirection while "&&" and "|" end a command.
bool is_redirection(std::string_view op) {
    return op.find_first_of("<>") != std::string_view::npos;
}

// The word that starts at `i` (quotes as a shell takes them), leaving `i` after it.
void read_word(std::string_view text, std::size_t& i, OptionWord& token) {
    // Quoted and bare pieces that touch join into one word: A="b c"d gives A=b cd. Blanks and
    // operators end the word only outside quotes, as the branches below consume quoted text
    // themselves.
    while (i < text.size() && !is_blank(text[i]) && !is_operator_char(text[i])) {
        const char c = text[i++];
        if (c == '\'') {
            // Nothing is special between single quotes, so '$HOME' stays literal and is not marked
            // for the shell. Without a closing quote the rest of the text is taken and the word is
            // marked.
            const std::size_t close = text.find('\'', i);
            const std::size_t stop = close == std::string_view::npos ? text.size() : close;
            token.text += text.substr(i, stop - i);
            token.shell_only = token.shell_only || close == std::string_view::npos;
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == '"') {
            bool closed = false;
            while (i < text.size() && !closed) {
                const char d = text[i++];
                if (d == '"') {
                    // Between double quotes a backslash disappears only before one of these four
                    // characters; before any other it is kept. An escaped $ is plain text and
                    // skips the marking in the next branch.
                    closed = true;
                } else if (d == '\\' && i < text.size() &&
                           std::string_view("\"\\$`").find(text[i]) != std::string_view::npos) {
                    token.text += text[i++];
                } else {
                    token.shell_only = token.shell_only || d == '$' || d == '`';
                    token.text += d;
                }
            }
            token.shell_only = token.shell_only || !closed;
        } else if (c == '\\') {
            if (i < text.size()) token.text += text[i++];
        } else {
            token.shell_only = token.shell_only || c == '$' || c == '`';
            token.text += c;
        }
    }
}

// Cuts the text into words and operators in order; blanks between them belong to no token. Each
// round consumes at least one character, since a character that is neither blank nor operator
// starts a word.
std::vector<OptionWord> tokens_of(std::string_view text) {
    std::vector<OptionWord> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_blank(text[i])) {
            ++i;
            continue;
        }
        OptionWord token;
        token.begin = i;
        bool operator_follows = is_operator_char(text[i]);
        if (!operator_follows) {
            read_word(text, i, token);
            // "2>", "2>&1": the number of a stream joins its redirection.
            const std::string_view written = text.substr(token.begin, i - token.begin);
            // The text as written is tested, not the word without quotes, so "2"> with the digit
            // in quotes stays a word followed by an operator. In "60 > log" the blank keeps 60 a
            // word too.
            operator_follows = all_digits(written) && i < text.size() && (text[i] == '<' || text[i] == '>');
        }
        if (operator_follows) {
            token.is_operator = true;
            // Neighbouring operator characters form one token, so "&&" does not leave an empty
            // command between two signs.
            while (i < text.size() && is_operator_char(text[i]))
                ++i;
            token.text = std::string(text.substr(token.begin, i - token.begin));
        }
        token.end = i;
        // Arguments and environment values are handed to a program as NUL-terminated strings, so a
        // word with a NUL inside would arrive cut short.
        token.shell_only = token.shell_only || token.text.find('\0') != std::string::npos;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Splits at the first '=', so A=b=c sets A to "b=c" and A= sets it to nothing. A name that starts
// with a digit is refused, which leaves 2=x an ordinary word. An '=' in front is ruled out first,
// as the name must have a first character to test.
std::optional<std::pair<std::string, std::string>> assignment(std::string_view word) {
    const std::size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = word.substr(0, equals);
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front()) ||
        !std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    return std::pair{std::string(name), std::string(word.substr(equals + 1))};
}

std::string in_quotes(std::string_view piece) {
    return "\"" + std::string(piece) + "\"";
}

// The wrapper's program as a full path, looked up as the shell Steam starts would (the environment's
// PATH); a wrapper that is not there is left out and named.
void find_wrapper(LaunchOptions& options, const platform::Os& os, const FileView& files) {
    if (options.wrapper.empty()) return;
    // Refers to the first word in place, so it must not be read once that word is replaced or the
    // wrapper is cleared.
    const std::string& program = options.wrapper.front();
    std::optional<std::string> found;
    // A program written with a slash is a path already and is not searched for.
    if (program.find('/') != std::string::npos) {
        if (files.is_file(program)) found = program;
    } else {
        std::string_view folders = "/usr/local/bin:/usr/bin:/bin";
        const auto path = os.env("PATH");
        if (path && !path->empty()) folders = *path;
        // The bound is inclusive so that an empty entry at the end is still tried. "/a::/b" gives
        // "/a", "" and "/b", and the empty one stands for the current folder.
        for (std::size_t start = 0; start <= folders.size() && !found;) {
            std::size_t end = std::min(folders.find(':', start), folders.size());
            const std::string_view folder = folders.substr(start, end - start);
            const std::string candidate = platform::join(folder.empty() ? "." : folder, program);
            if (files.is_file(candidate)) found = candidate;
            start = end + 1;
        }
    }
    if (found) {
        options.wrapper.front() = std::move(*found);
        return;
    }
    // The whole wrapper is named and dropped, not just its program, because its remaining words
    // would otherwise be run as the command.
    std::string words;
    for (const std::string& word : options.wrapper)
        words += (words.empty() ? "" : " ") + word;
    options.not_applied.push_back(in_quotes(words) + " (" + program + " is not installed)");
    options.wrapper.clear();
}

}  // namespace

std::optional<std::string> launch_options_in(std::string_view local_config_vdf) {
    auto tree = parse_vdf(local_config_vdf);
    if (!tree) return std::nullopt;
    // Steam's spelling of these keys varies in case, hence the lookup that ignores it.
    const VdfNode* options = find_ignoring_case(*tree, {"UserLocalConfigStore", "Software", "Valve", "Steam",
                                                        "apps", k_game_app_id, "LaunchOptions"});
    if (options == nullptr || options->is_block) return std::nullopt;
    return options->text;
}

// The whole text must be digits and the difference must fit 32 bits. The lower bound is tested
// before the subtraction, which would wrap around for a smaller id.
std::optional<std::uint32_t> account_id(std::string_view steam_id64) {
    std::uint64_t id = 0;
    const char* end = steam_id64.data() + steam_id64.size();
    auto [at, error] = std::from_chars(steam_id64.data(), end, id);
    if (error != std::errc() || at != end || !all_digits(steam_id64) || id < k_steam_id_base ||
        id - k_steam_id_base > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(id - k_steam_id_base);
}

// Works in three steps: cut the tokens into commands, sort the words of one command by stage, then
// collect every token that was not applied. A token therefore ends up either applied or quoted in
// `not_applied`.
LaunchOptions split_launch_options(std::string_view options) {
    LaunchOptions out;
    if (options.size() > k_launch_options_limit) {
        out.not_applied.push_back("all of them (longer than " + std::to_string(k_launch_options_limit) +
                                  " characters)");
        return out;
    }
    const std::vector<OptionWord> tokens = tokens_of(options);
    // The simple commands between the operators that end one; the one holding %command% is applied (the
    // first when none does).
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Range> commands;
    std::size_t start = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].is_operator && !is_redirection(tokens[i].text)) {
            commands.push_back({start, i});
            start = i + 1;
        }
    }
    // The last command has no operator behind it. Adding it here also means there is at least one
    // command, even for empty options, so front() below is valid.
    commands.push_back({start, tokens.size()});
    const auto holds_mark = [&](Range r) {
        return std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(r.begin),
                           tokens.begin() + static_cast<std::ptrdiff_t>(r.end),
                           [](const OptionWord& t) { return !t.is_operator && t.text == k_command_mark; });
    };
    const auto marked = std::find_if(commands.begin(), commands.end(), holds_mark);
    const Range chosen = marked != commands.end() ? *marked : commands.front();

    enum class Stage { Assignments, Wrapper, Arguments };
    // Without the mark the words go straight to the game, so A=1 is then an argument and not a
    // variable.
    Stage stage = marked != commands.end() ? Stage::Assignments : Stage::Arguments;
    std::vector<bool> applied(tokens.size(), false);
    for (std::size_t i = chosen.begin; i < chosen.end; ++i) {
        const OptionWord& token = tokens[i];
        if (token.is_operator) {  // a redirection, and the file it names
            // The only operators inside a command are redirections, as others end it. The word
            // behind one is its target and must not reach the game: in "2>&1" the tokens are "2>&"
            // and "1", and both are skipped.
            if (i + 1 < chosen.end && !tokens[i + 1].is_operator) ++i;
            continue;
        }
        if (token.shell_only) continue;
        if (token.text == k_command_mark) {
            if (stage == Stage::Arguments) continue;  // the game's command goes in once
            stage = Stage::Arguments;
            applied[i] = true;
            continue;
        }
        applied[i] = true;
        if (stage == Stage::Assignments) {
            // The first word that is no assignment starts the wrapper for good, so in "env A=1
            // %command%" the A=1 goes to env as its argument.
            if (auto set = assignment(token.text)) {
                out.env.push_back(std::move(*set));
                continue;
            }
            stage = Stage::Wrapper;
        }
        (stage == Stage::Wrapper ? out.wrapper : out.game_args).push_back(token.text);
    }
    for (std::size_t i = 0; i < tokens.size();) {
        if (applied[i]) {
            ++i;
            continue;
        }
        // Neighbouring tokens left out are reported as one piece. In "B=2 %command% > /tmp/ac.log
        // 2>&1 -x" the four tokens from ">" to "1" become "> /tmp/ac.log 2>&1", cut from the text
        // with its blanks and quotes.
        std::size_t last = i;
        while (last + 1 < tokens.size() && !applied[last + 1])
            ++last;
        out.not_applied.push_back(
            in_quotes(options.substr(tokens[i].begin, tokens[last].end - tokens[i].begin)));
        i = last + 1;
    }
    return out;
}

LaunchOptions player_launch_options(const platform::Os& os, const FileView& files) {
    if constexpr (platform::k_windows) return {};
    for (const std::string& steam : steam_path_from_registry(os, files)) {
        const std::string users = join_names(steam, {"config", "loginusers.vdf"});
        if (!files.is_file(users)) continue;
        // Only the first Steam folder that has the file is asked, as for the driver's name.
        const auto users_text = files.read_text(users, k_steam_file_limit);
        // Each step runs only if the one before gave a value, so an unreadable file, no chosen
        // user or a malformed id all end in empty options.
        const auto user = users_text ? choose_login_user(*users_text) : std::nullopt;
        const auto id = user ? account_id(user->steam_id) : std::nullopt;
        if (!id) return {};
        const auto config =
            files.read_text(join_names(steam, {"userdata", std::to_string(*id), "config", "localconfig.vdf"}),
                            k_local_config_limit);
        const auto options = config ? launch_options_in(*config) : std::nullopt;
        if (!options) return {};
        LaunchOptions split = split_launch_options(*options);
        // Runs after the split, so a missing wrapper is listed behind the pieces the split left
        // out.
        find_wrapper(split, os, files);
        return split;
    }
    return {};
}

std::optional<std::string> not_applied_line(const LaunchOptions& options) {
    if (options.not_applied.empty()) return std::nullopt;
    std::string line = "Steam launch options not applied: ";
    for (std::size_t i = 0; i < options.not_applied.size(); ++i)
        line += (i == 0 ? "" : ", ") + utf8_lossy(options.not_applied[i]);
    return line;
}

// Entries are separated by ';' and the names within one by ','. `dll` must be given in lower case
// and without ".dll", because only the names in `existing` are brought to that form.
std::string with_dll_override(std::string_view existing, std::string_view dll, std::string_view mode) {
    for (std::size_t start = 0; start <= existing.size();) {
        const std::size_t end = std::min(existing.find(';', start), existing.size());
        const std::string_view entry = existing.substr(start, end - start);
        // An entry without '=' is taken as names throughout, since substr then runs to its end.
        const std::string_view names = entry.substr(0, entry.find('='));
        for (std::size_t at = 0; at <= names.size();) {
            const std::size_t comma = std::min(names.find(',', at), names.size());
            std::string name = to_lower(trim(names.substr(at, comma - at)));
            if (name.ends_with(".dll")) name.resize(name.size() - 4);
            // The mode is not looked at: even "dwrite=", with nothing behind it, counts as set.
            // Names must match in full, so dwrite2 does not.
            if (name == dll) return std::string(existing);
            at = comma + 1;
        }
        start = end + 1;
    }
    std::string out(existing);
    // A value that already ends in ';' gets no second one.
    if (!out.empty() && !out.ends_with(';')) out += ';';
    return out + std::string(dll) + "=" + std::string(mode);
}

}  // namespace vd::ac
