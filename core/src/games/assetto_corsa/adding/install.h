#pragma once

// Writes a dropped item into the game folder: where each kind goes, whether it is there already, and the
// copy itself, from a folder or from an archive.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "games/assetto_corsa/adding/found_item.h"
#include "games/assetto_corsa/adding/landing.h"

namespace vd::zip {
class Archive;
}

namespace vd::ac {

struct AddingError {
    enum class Kind : std::uint8_t { LiveryWithoutCar, AlreadyThere, Io };
    Kind kind = Kind::Io;
    std::string detail;  // the path that is there, or the whole text of an Io failure

    static AddingError livery_without_car() { return {Kind::LiveryWithoutCar, {}}; }
    static AddingError already_there(std::string path) { return {Kind::AlreadyThere, std::move(path)}; }
    static AddingError io(std::string text) { return {Kind::Io, std::move(text)}; }

    std::string text() const;
    bool operator==(const AddingError&) const = default;
};

// How far a copy is: bytes written of the bytes expected. Read from any thread; `stop` set from any thread
// ends the copy between two pieces, and the game is left as it was.
struct InstallProgress {
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> expected{0};
    std::atomic<bool> stop{false};
    // Told on the install's thread as it passes each step (a test cuts it off there, as a kill would).
    LandingSteps passed;
};

// What a stopped install says.
inline constexpr std::string_view k_install_stopped = "stopped \u2014 the game was left as it was";

// An archive may unpack to at most this many times its own size.
inline constexpr std::uint64_t k_unpack_ratio_limit = 1000;

// A name the game can take as one folder: not empty, ".", "..", no "/", "\", ":", NUL, no device name.
bool is_plain_folder_name(std::string_view name);

// Where the item goes: content/cars/<id>, content/tracks/<id>, content/weather/<id>,
// content/cars/<car>/skins/<id> (the item's own car, else the chosen one), or the game folder itself for
// the shader patch. None for a livery without a car.
std::optional<std::string> item_destination(const FoundItem& item, std::string_view game_folder,
                                            const std::optional<std::string>& chosen_car);

// Where the item already is: the patch's extension folder when the patch is installed; for the others the
// destination when something is there. None for names the game cannot take as folders.
std::optional<std::string> installed_item_path(const FoundItem& item, std::string_view game_folder,
                                               const std::optional<std::string>& chosen_car);

// An archive entry an install writes: its index and its names below the destination.
struct PlannedEntry {
    std::size_t index;
    std::vector<std::string> relative;
    bool folder;
    std::uint64_t size;
};

// The entries below `root` (lower case, ending in "/", or empty) that may be written, `root` taken off:
// none that would land outside the destination, no links.
std::vector<PlannedEntry> plan_archive(const zip::Archive& archive, std::string_view root);

// What the planned entries unpack to, by their sizes as the archive declares them; none when the sum is
// more than 64 bits hold.
std::optional<std::uint64_t> unpacked_size(const std::vector<PlannedEntry>& plan);

// Copies the item to its destination and gives that path. With `replace`, an item that is there is set
// aside first and comes back if the copy fails; the shader patch is written over the one installed.
std::expected<std::string, AddingError> install_content_item(std::string_view game_folder,
                                                             const FoundItem& item,
                                                             const std::optional<std::string>& chosen_car,
                                                             bool replace,
                                                             InstallProgress* progress = nullptr);

// What an install sends back: the destination's path, or the failure's text.
using InstallMessage = Result<std::string>;

// The body of the "install-mod" thread: one install, one message.
void install_dropped_item(Sender<InstallMessage> sender, std::string game_folder, FoundItem item,
                          std::optional<std::string> chosen_car, bool replace,
                          std::shared_ptr<InstallProgress> progress = nullptr);

// Starts "install-mod" on a thread of its own, never waited for; its one message arrives on the receiver.
Result<Receiver<InstallMessage>> start_install_mod(std::string game_folder, FoundItem item,
                                                   std::optional<std::string> chosen_car, bool replace,
                                                   std::shared_ptr<InstallProgress> progress = nullptr);

}  // namespace vd::ac
