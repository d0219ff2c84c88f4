/*
 * Runs the self-update from the frame loop, with the network and disk work on worker threads. On
 * each call drive_update polls the current worker's channel, step_update turns that news into a
 * new state and a set of orders, and drive_update then carries the orders out by starting a fetch
 * or a check. SelfUpdate holds all that lasts between calls, and its single receiver slot means
 * one worker is followed at a time. The card functions only read that state to decide what to
 * show.
 */
#include "update/driver.h"

#include "base/text.h"
#include "base/thread.h"
#include "base/version.h"
#include "platform/platform.h"
#include "update/check.h"
#include "update/install.h"

namespace vd::update {

// The pointer leads into the given state and dies when the state is replaced. NothingNew gives
// null; every other alternative must have a manifest member, or this does not compile.
const Manifest* state_manifest(const UpdateState& state) {
    return std::visit(
        [](const auto& s) -> const Manifest* {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, NothingNew>) {
                return nullptr;
            } else {
                return &s.manifest;
            }
        },
        state);
}

namespace {

bool is_downloading(const UpdateState& state) {
    return std::holds_alternative<Downloading>(state);
}

}  // namespace

// Decides without starting anything: it changes self and returns orders for the caller to carry
// out. Time and version come in as arguments, so a step can be run with chosen values.
UpdateOrders step_update(SelfUpdate& self, const WorkerNews& news, const UpdateSettings& settings,
                         SteadyTime now, std::string_view own_version) {
    UpdateOrders orders;
    // One message is the whole of a worker's report, so any news, the worker's silent end
    // included, frees the slot. This has to come before the busy test below, or a finished worker
    // would still block the next check.
    if (!std::holds_alternative<std::monostate>(news)) self.update_worker.reset();

    if (std::holds_alternative<WorkerGone>(news)) {
        // A worker that ends without a word would leave the card downloading for ever.
        if (const auto* downloading = std::get_if<Downloading>(&self.update_state))
            self.update_state = Failed{downloading->manifest, "the download stopped without saying why"};
    } else if (const auto* message = std::get_if<UpdateMessage>(&news)) {
        if (const auto* looked = std::get_if<Looked>(message)) {
            // A failed check, a manifest without a build for this system or an old version: nothing shows.
            if (looked->manifest && own_download(*looked->manifest) &&
                is_newer_version(looked->manifest->version, own_version)) {
                // Either way the manifest is copied into the state. With automatic updates the
                // state says downloading at once, and the order makes this same step count as
                // busy, so no check is ordered beside the fetch.
                if (settings.update_by_itself) {
                    self.update_state = Downloading{*looked->manifest};
                    orders.start_fetch = *looked->manifest;
                } else {
                    self.update_state = Available{*looked->manifest};
                }
            }
        } else {
            const auto& fetched = std::get<Fetched>(*message);
            if (fetched.installed_at)
                self.update_state = Installed{fetched.manifest};
            else
                self.update_state = Failed{fetched.manifest, fetched.installed_at.error()};
        }
    }

    const bool busy = self.update_worker.has_value() || orders.start_fetch.has_value();
    // A running download or an installed update stops further checks. Available and Failed do not,
    // so a later check can replace them with a newer version or offer the failed one again.
    const bool final_or_running =
        is_downloading(self.update_state) || std::holds_alternative<Installed>(self.update_state);
    if (settings.check_for_updates && !busy && !final_or_running &&
        (!self.next_update_check || now >= *self.next_update_check)) {
        // The next time is set when the check is ordered, not when it succeeds, so a failing check
        // waits the full interval instead of being retried every frame. With no time set yet, the
        // first step checks at once.
        self.next_update_check = now + k_check_every;
        orders.start_check = true;
    }
    return orders;
}

void start_update_fetch(SelfUpdate& self, const Manifest& manifest, std::function<void()> repaint) {
    const auto& download = own_download(manifest);
    // A manifest with no download for this system leaves the state as it was.
    if (!download) return;
    self.update_state = Downloading{manifest};
    auto [sender, receiver] = channel<UpdateMessage>();
    // The worker gets its own copies and owns the sender. When it ends, the sender goes with it
    // and the channel closes, which is how drive_update notices a worker that stopped without a
    // message.
    auto started = program_workers().start(
        "update-fetch", WorkerDuty::Writes,
        [download = *download, manifest, sender = std::move(sender), repaint = std::move(repaint)]() mutable {
            apply_update(download, std::move(manifest), sender, repaint);
        });
    if (!started) {
        // Without its worker the card would say "downloading" for ever.
        self.update_worker.reset();
        self.update_state = Failed{manifest, "could not start the download: " + started.error().text};
        return;
    }
    self.update_worker = std::move(receiver);
}

namespace {

void start_check(SelfUpdate& self, const std::function<void()>& repaint) {
    auto [sender, receiver] = channel<UpdateMessage>();
    const std::string address = manifest_address(platform::real_os().env("VELODECK_MANIFEST"));
    auto started = program_workers().start(
        "update-look", WorkerDuty::Reads,
        [address, sender = std::move(sender), repaint] { check_for_update(address, sender, repaint); });
    // A check that cannot start is tried again when the next one is due.
    if (!started) return;
    // The receiver is kept only once the worker has started; kept without one, it would report a
    // worker's end that never ran.
    self.update_worker = std::move(receiver);
}

}  // namespace

void drive_update(SelfUpdate& self, const UpdateSettings& settings, SteadyTime now,
                  const DriverWindow& window) {
    WorkerNews news;
    // An open channel with no message leaves news as monostate. step_update still runs then,
    // because it also decides whether a check is due.
    if (self.update_worker) {
        auto got = self.update_worker->try_receive();
        if (got)
            news = std::move(*got);
        else if (got.error() == NoMessage::Closed)
            news = WorkerGone{};
    }
    const UpdateOrders orders = step_update(self, news, settings, now, k_app_version);
    if (orders.start_fetch) start_update_fetch(self, *orders.start_fetch, window.repaint);
    if (orders.start_check) {
        // The due time is looked at only when this function is called, so a frame is booked for
        // it; an idle window might otherwise sleep past the next check.
        if (window.repaint_after) window.repaint_after(k_check_every);
        start_check(self, window.repaint);
    }
}

bool card_shown(const SelfUpdate& self) {
    const Manifest* manifest = state_manifest(self.update_state);
    // Dismissal is tied to the version: putting away 1.4 hides its card in every state, while 1.5
    // shows again.
    return manifest && !(self.dismissed_version && *self.dismissed_version == manifest->version);
}

std::string card_title(const UpdateState& state) {
    const Manifest* manifest = state_manifest(state);
    if (!manifest) return {};
    const std::string& v = manifest->version;
    return std::visit(
        [&](const auto& s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Available>) return "VELODECK " + v + " IS OUT";
            if constexpr (std::is_same_v<S, Downloading>) return "UPDATING TO " + v;
            if constexpr (std::is_same_v<S, Installed>) return "VELODECK " + v + " IS INSTALLED";
            if constexpr (std::is_same_v<S, Failed>) return "COULD NOT UPDATE TO " + v;
            return {};
        },
        state);
}

namespace {

// The first line of the notes that is not blank, trimmed.
std::string first_note_line(std::string_view notes) {
    // When there is no newline left, find gives npos, substr takes the rest and the loop ends
    // after that line. For "\n  Faster start\nFixes" the first line trims to nothing and the
    // second gives "Faster start".
    while (!notes.empty()) {
        const std::size_t end = notes.find('\n');
        std::string_view line = trim(notes.substr(0, end));
        if (!line.empty()) return std::string(line);
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

std::string card_body(const UpdateState& state, bool game_running) {
    if (const auto* available = std::get_if<Available>(&state)) {
        std::string line = first_note_line(available->manifest.notes);
        return line.empty() ? "A newer launcher is on the site." : line;
    }
    if (std::holds_alternative<Downloading>(state)) return "Downloading in the background — carry on.";
    if (std::holds_alternative<Installed>(state))
        return game_running ? "It opens as the new version next time — after your drive."
                            : "It opens as the new version next time, or restart now.";
    if (const auto* failed = std::get_if<Failed>(&state)) return failed->message;
    return {};
}

// As t goes from 0 to 1 the card slides 40 points left to rest 16 from the right edge, and lift
// raises it. With right 1000, bottom 700, lift 0 and t 1, left is 584 and top 566, or 549 for the
// taller failed card.
CardBox card_box(float right, float bottom, float lift, float t, bool failed) {
    CardBox box;
    box.width = 400;
    box.height = failed ? 135 : 118;
    box.left = right - 416 + 40 * (1 - t);
    box.top = bottom - box.height - 16 - lift;
    return box;
}

}  // namespace vd::update
