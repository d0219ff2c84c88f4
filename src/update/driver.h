#pragma once

// The self-update's life on the GUI thread: which worker runs, what the card shows, when the next check
// is due. `step_update` is the whole decision as a plain function; `drive_update` runs it on the real
// worker slot and starts the workers it asks for.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/channel.h"
#include "peers/update_manifest.h"

namespace vd::update {

struct NothingNew {
    bool operator==(const NothingNew&) const = default;
};
struct Available {
    Manifest manifest;
    bool operator==(const Available&) const = default;
};
struct Downloading {
    Manifest manifest;
    bool operator==(const Downloading&) const = default;
};
struct Installed {
    Manifest manifest;
    bool operator==(const Installed&) const = default;
};
struct Failed {
    Manifest manifest;
    std::string message;
    bool operator==(const Failed&) const = default;
};
using UpdateState = std::variant<NothingNew, Available, Downloading, Installed, Failed>;

// The manifest the state is about; none for NothingNew.
const Manifest* state_manifest(const UpdateState& state);

using SteadyTime = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::seconds k_check_every{21'600};

struct SelfUpdate {
    // The one running worker, check or install.
    std::optional<Receiver<UpdateMessage>> update_worker;
    // The version whose card "Later" hid; in memory only, so the card comes back after a restart.
    std::optional<std::string> dismissed_version;
    UpdateState update_state;
    // None: a check is due at once.
    std::optional<SteadyTime> next_update_check;
};

struct UpdateSettings {
    bool check_for_updates = true;
    bool update_by_itself = true;
};

// What the worker slot gave this frame: nothing yet, the worker gone without a word, or its message.
struct WorkerGone {};
using WorkerNews = std::variant<std::monostate, WorkerGone, UpdateMessage>;

// What the step asks the caller to start.
struct UpdateOrders {
    std::optional<Manifest> start_fetch;  // the state is already Downloading with it
    bool start_check = false;             // the next check is already set 21,600 s ahead
    bool operator==(const UpdateOrders&) const = default;
};

// One frame's decision. Empties the worker slot when `news` is not monostate. `own_version` is the
// launcher's own.
UpdateOrders step_update(SelfUpdate& self, const WorkerNews& news, const UpdateSettings& settings,
                         SteadyTime now, std::string_view own_version);

// Starts the "update-fetch" worker for `manifest`'s build (nothing when it has none for this system).
void start_update_fetch(SelfUpdate& self, const Manifest& manifest, std::function<void()> repaint);

// The window's side of a frame: what the driver needs from it.
struct DriverWindow {
    std::function<void()> repaint;
    std::function<void(std::chrono::seconds)> repaint_after;
};

// Takes the worker's message, runs the step and starts what it asks for.
void drive_update(SelfUpdate& self, const UpdateSettings& settings, SteadyTime now,
                  const DriverWindow& window);

// Whether a card shows: there is news and "Later" did not hide this version.
bool card_shown(const SelfUpdate& self);

// ---- the card's words and place ----

std::string card_title(const UpdateState& state);
std::string card_body(const UpdateState& state, bool game_running);

struct CardBox {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const CardBox&) const = default;
};
// Placed from the content area's right and bottom edges, raised by `lift`; `t` (0 to 1) is the entrance.
CardBox card_box(float right, float bottom, float lift, float t, bool failed);

}  // namespace vd::update
