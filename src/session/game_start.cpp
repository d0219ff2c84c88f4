#include "session/game_start.h"

#include <algorithm>

#include "games/assetto_corsa/content/csp.h"
#include "games/assetto_corsa/formats/ini.h"
#include "games/assetto_corsa/machine/documents.h"
#include "games/assetto_corsa/machine/proton.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "session/race_ini.h"

namespace vd::session {

namespace {

// The ids the game checks for, which a program beside it under Proton is given too.
std::vector<std::pair<std::string, std::string>> steam_ids() {
    return {{"SteamAppId", std::string(ac::k_game_app_id)}, {"SteamGameId", std::string(ac::k_game_app_id)}};
}

// A Windows program by what it is (its first two bytes), whatever its name says: one that is not would
// only meet "Exec format error" when started here as it is.
bool is_windows_program(std::string_view path) {
    std::string head;
    (void)platform::read_file_in_pieces(path, [&head](std::string_view piece) {
        head.append(piece.substr(0, 2 - head.size()));
        return head.size() < 2;
    });
    return head == "MZ";
}

// Sets `name` to `value`, replacing an earlier setting: the later one wins, as in a shell.
void set_env(std::vector<std::pair<std::string, std::string>>& env, std::string name, std::string value) {
    for (auto& [key, old] : env) {
        if (key == name) {
            old = std::move(value);
            return;
        }
    }
    env.emplace_back(std::move(name), std::move(value));
}

// The environment Steam gives what it starts under Proton: the game's ids, Steam's own settings, then
// the player's assignments from the launch options.
std::vector<std::pair<std::string, std::string>> proton_env(const ac::ProtonStart& proton) {
    auto env = steam_ids();
    for (const auto& [name, value] : proton.env)
        set_env(env, name, value);
    for (const auto& [name, value] : proton.options.env)
        set_env(env, name, value);
    return env;
}

}  // namespace

Result<GameStart> game_start(const platform::Os& os, std::string_view game_folder) {
    const std::string acs = platform::join(game_folder, "acs.exe");
    GameStart start;
    start.request.working_folder = std::string(game_folder);
    start.request.env = steam_ids();
    if constexpr (platform::k_windows) {
        start.request.program = acs;
        return start;
    }
    auto proton = ac::find_proton_start(os, ac::real_files(), ac::k_game_verb, game_folder);
    if (!proton) return std::unexpected(proton.error());
    // As Steam puts the game's command where the launch options say %command%: their wrapper before it,
    // their arguments after acs.exe.
    std::vector<std::string> command = proton->options.wrapper;
    command.insert(command.end(), proton->command.begin(), proton->command.end());
    command.push_back(acs);
    command.insert(command.end(), proton->options.game_args.begin(), proton->options.game_args.end());
    start.request.program = command.front();
    start.request.args.assign(command.begin() + 1, command.end());
    start.request.env = proton_env(*proton);
    // The shader patch's loader is the game folder's dwrite.dll, which Wine loads only when told to.
    if (ac::detect_shader_patch(game_folder).has_loader) {
        const auto own = std::find_if(start.request.env.begin(), start.request.env.end(),
                                      [](const auto& pair) { return pair.first == "WINEDLLOVERRIDES"; });
        const std::string existing =
            own != start.request.env.end() ? own->second : os.env("WINEDLLOVERRIDES").value_or("");
        set_env(start.request.env, "WINEDLLOVERRIDES", ac::with_dll_override(existing, "dwrite", "n,b"));
    }
    return start;
}

Result<platform::StartRequest> program_beside_game(const platform::Os& os, platform::StartRequest request) {
    if (platform::k_windows || !is_windows_program(request.program)) return request;
    auto proton = ac::find_proton_start(os, ac::real_files(), ac::k_beside_verb);
    if (!proton) return std::unexpected(proton.error());
    platform::StartRequest through;
    through.program = proton->command.front();
    through.args.assign(proton->command.begin() + 1, proton->command.end());
    through.args.push_back(std::move(request.program));
    through.args.insert(through.args.end(), request.args.begin(), request.args.end());
    // The player's assignments too: every program in one prefix runs with the same Proton settings.
    through.env = proton_env(*proton);
    for (auto& [name, value] : request.env)
        set_env(through.env, std::move(name), std::move(value));
    through.working_folder = std::move(request.working_folder);
    return through;
}

std::expected<void, LaunchError> write_race_ini_and_start(
    platform::Os& os, std::string_view game_folder, const Session& session,
    const std::optional<std::string>& documents_override) {
    if (platform::file_kind(platform::join(game_folder, "acs.exe")) != platform::FileKind::File)
        return std::unexpected(NoGame{std::string(game_folder)});

    auto start = game_start(os, game_folder);
    if (!start) return std::unexpected(NotStarted{start.error().text});

    // Under Proton this is the prefix the game was just found to start with.
    const std::optional<std::string> documents =
        ac::game_documents_folder(ac::find_game_places(os, documents_override));
    if (!documents) return std::unexpected(NoDocuments{});

    const std::string cfg = platform::join(*documents, "cfg");
    if (auto made = platform::create_folders(cfg); !made)
        return std::unexpected(NotWritten{made.error().text});
    if (auto written = platform::replace_file(platform::join(cfg, "race.ini"), race_ini_text(session));
        !written)
        return std::unexpected(NotWritten{written.error().text});
    const std::string aids = platform::join(cfg, k_aids_file);
    for (const kept::Aid& aid : session.aids) {
        if (!is_sound_aid(aid)) continue;
        if (auto set = ac::ini_file_set(aids, k_aids_section, aid.key, aid.value); !set)
            return std::unexpected(NotWritten{set.error().text});
    }

    if (auto started = os.start_detached(start->request); !started)
        return std::unexpected(NotStarted{started.error().text});
    return {};
}

}  // namespace vd::session
