/*
 * Gathers facts about the game's folders, Steam and the shader patch on a worker thread and hands
 * them to the polling thread through a channel. A start puts a fresh receiver in the slot, and a
 * later poll swaps it for the facts, so the type the slot holds is the state of the check.
 */
#include "games/assetto_corsa/machine/machine_check.h"

#include <utility>

#include "base/thread.h"
#include "games/assetto_corsa/machine/documents.h"
#include "games/assetto_corsa/machine/launch_options.h"
#include "platform/paths.h"

namespace vd::ac {

void check_machine(const Sender<MachineFacts>& sender, const platform::Os& os,
                   std::optional<std::string> game_folder, std::optional<std::string> documents_override) {
    MachineFacts facts;
    const GamePlaces places = find_game_places(os, documents_override);
    facts.documents_warning = set_aside_warning(places);
    if (auto documents = game_documents_folder(places)) {
        facts.race_ini = platform::join(platform::join(*documents, "cfg"), "race.ini");
        facts.race_ini_ok = platform::file_kind(*facts.race_ini) == platform::FileKind::File;
    }
    facts.steam_user = read_login_users(os);
    facts.launch_options_warning = not_applied_line(player_launch_options(os));
    // Must come before the move below, which takes the folder out of the parameter.
    if (game_folder) facts.patch = detect_shader_patch(*game_folder);
    facts.game_folder = std::move(game_folder);
    (void)sender.send(std::move(facts));
}

Result<std::jthread> start_check_thread(std::string_view name, std::function<void()> work) {
    return start_named_thread(name, std::move(work));
}

void MachineCheck::start(const platform::Os& os, std::optional<std::string> game_folder,
                         const std::optional<std::string>& documents_override) {
    checked_game_folder = game_folder;
    auto [sender, receiver] = channel<MachineFacts>();
    // The thread is detached and holds `os` by reference, so `os` must outlive the worker, even
    // one whose answer is no longer wanted.
    auto thread = start_thread("ask-the-machine",
                               [sender = std::move(sender), &os, game = std::move(game_folder),
                                docs = documents_override] { check_machine(sender, os, game, docs); });
    if (thread) thread->detach();
    slot = std::move(receiver);
}

MachineCheck::Poll MachineCheck::poll() {
    auto* receiver = std::get_if<Receiver<MachineFacts>>(&slot);
    // Facts already in the slot count as an answer, so polling again changes nothing.
    if (!receiver) return Poll::Answered;
    auto got = receiver->try_receive();
    if (got) {
        slot = std::move(*got);
        return Poll::Answered;
    }
    return got.error() == NoMessage::Closed ? Poll::ClosedWithoutAnswer : Poll::Waiting;
}

}  // namespace vd::ac
