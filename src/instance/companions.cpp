/*
 * Starts the programs that go along with a game and closes them again when it ends. At game start,
 * the engineer is started first if the facts call for it, then the enabled companions are handed
 * to a worker thread that starts them one by one and reports each through a channel. Each
 * successful start records a process id and, where available, a start mark, by which the
 * end-of-game code recognises the process later. At game end, the current settings decide which
 * started programs are asked to close and which are returned as still running. A single worker is
 * kept at a time, so a new start replaces the previous one.
 */
#include "instance/companions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "base/thread.h"
#include "instance/outside_programs.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "session/game_start.h"

namespace vd::instance {

namespace {

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t code_point_at(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    // The lead byte's length bits are masked off and each later byte adds six bits. For C3 A9,
    // 0xC3 & 0x1F gives 3, then (3 << 6) | 0x29 gives 0xE9.
    char32_t c = byte(0) & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (byte(i) & 0x3Fu);
    return c;
}

// Elsewhere than on Windows a backslash is an ordinary character in a file name, so it must not
// split the path.
bool is_separator(char c) {
    return c == '/' || (platform::k_windows && c == '\\');
}

// The last component of a path; none when the path ends in a separator or is empty.
std::optional<std::string_view> last_component(std::string_view path) {
    if (path.empty() || is_separator(path.back())) return std::nullopt;
    std::size_t cut = path.size();
    while (cut > 0 && !is_separator(path[cut - 1]))
        --cut;
    std::string_view name = path.substr(cut);
    // On Windows "C:" alone names a drive, not a file; "C:lapwise.exe" names the file after the colon.
    if (platform::k_windows && cut == 0 && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    if (name.empty()) return std::nullopt;
    return name;
}

// The name less its last extension; "..", "." and names whose only dot leads are their own stem.
std::optional<std::string> file_stem(std::string_view path) {
    const auto name = last_component(path);
    if (!name) return std::nullopt;
    std::string_view stem = *name;
    if (stem != "." && stem != "..") {
        const std::size_t dot = stem.rfind('.');
        // Only the last extension goes: "a.tar.gz" becomes "a.tar", while ".config" keeps its name
        // because its dot is at 0.
        if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
    }
    return to_lower(utf8_lossy(stem));
}

// A companion that ended, whose id may have gone to another process since, is left alone.
void close_companion(platform::Os& os, const StartedCompanion& companion) {
    // Without a start mark the id alone proves little, so the program's path is passed along with
    // it.
    if (!companion.start_mark) {
        (void)close_started_program(os, companion.pid, companion.program);
        return;
    }
    if (os.process_start_mark(companion.pid) != companion.start_mark) return;
    (void)os.ask_started_to_close(companion.pid);
}

Clock::Duration seconds(double value) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(value));
}

}  // namespace

// The outcome holds either the reason for a failure, as text, or the process id of a successful
// start.
std::string companion_notice(const CompanionStarted& message) {
    if (const auto* why = std::get_if<std::string>(&message.outcome))
        return fmt::format("{} did not start \u2014 {}", message.name, *why);
    return message.name + " started";
}

// NaN needs its own test because clamp would pass it through, and converting it to clock ticks is
// undefined. Negative delays become 0 and infinite ones the longest allowed.
double companion_delay(float delay) {
    if (std::isnan(delay)) return 0.0;
    return std::clamp(static_cast<double>(delay), 0.0, k_longest_companion_delay);
}

// Splits on runs of Unicode white space, so leading, trailing and doubled spaces give no empty
// words. Quotes have no special meaning: "a b" in quotes yields two words, each keeping its quote
// mark.
std::vector<std::string> split_arguments(std::string_view args) {
    std::vector<std::string> out;
    std::string current;
    bool in_word = false;
    for (std::size_t at = 0; at < args.size();) {
        const std::size_t length = utf8_sequence_length(args, at);
        if (length > 0 && platform::is_white_space(code_point_at(args, at, length))) {
            // The exchange leaves current empty for the next word, which a plain move would not
            // guarantee.
            if (in_word) out.push_back(std::exchange(current, {}));
            in_word = false;
            at += length;
            continue;
        }
        const std::size_t take = length > 0 ? length : 1;  // a stray byte belongs to its word
        current.append(args.substr(at, take));
        in_word = true;
        at += take;
    }
    if (in_word) out.push_back(std::move(current));
    return out;
}

// Two paths match if they lead to the same file or, failing that, if their stems are equal
// regardless of case. Different folders therefore still match: "/a/Tool.exe" and "/b/tool" count
// as one program. A path without a file name matches by path only.
bool same_program(std::string_view a, std::string_view b) {
    const auto canonical_a = platform::canonical_path(a);
    const auto canonical_b = platform::canonical_path(b);
    // The raw paths are compared only when at least one of them has no canonical form.
    if (canonical_a && canonical_b) {
        if (platform::paths_equal(*canonical_a, *canonical_b)) return true;
    } else if (platform::paths_equal(a, b)) {
        return true;
    }
    const auto stem_a = file_stem(a);
    if (!stem_a) return false;
    const auto stem_b = file_stem(b);
    return stem_b && *stem_a == *stem_b;
}

Result<std::uint32_t> spawn_program(platform::Os& os, const kept::Companion& companion) {
    if (platform::file_kind(companion.path) != platform::FileKind::File) {
        return fail(utf8_lossy(companion.path) + " is not there");
    }
    platform::StartRequest request;
    request.program = companion.path;
    request.args = split_arguments(companion.args);
    // The program runs in its own folder, not in the launcher's.
    request.working_folder = std::string(platform::parent_folder(companion.path));
    auto beside = session::program_beside_game(os, std::move(request));
    if (!beside) return fail(companion.name + ": " + beside.error().text);
    auto started = os.start_detached(*beside);
    if (!started) return fail(companion.name + ": " + started.error().text);
    return *started;
}

// Delays add up, since each pause begins after the previous start: delays of 5 and 3 seconds put
// the second program at least 8 seconds in. A failed start is reported and the loop goes on.
void start_companions(platform::Os& os, Clock& clock, const std::vector<kept::Companion>& companions,
                      const Sender<CompanionStarted>& messages, std::stop_token replaced) {
    for (const kept::Companion& companion : companions) {
        if (!clock.sleep_for(seconds(companion_delay(companion.delay)), replaced)) return;
        // A stop may be requested just as the pause runs out; this keeps a replaced worker from
        // starting one more program.
        if (replaced.stop_requested()) return;
        CompanionStarted message{companion.name, companion.path, std::string()};
        if (auto pid = spawn_program(os, companion)) {
            message.outcome = *pid;
            // Read straight after the start, so that close_companion can later tell this process
            // from another that was given the same id.
            message.start_mark = os.process_start_mark(*pid);
        } else {
            message.outcome = std::move(pid.error().text);
        }
        // Nobody listening means the window has closed: the rest still start, unannounced.
        (void)messages.send(std::move(message));
    }
}

Result<Receiver<CompanionStarted>> CompanionWorkers::start(platform::Os& os, Clock& clock,
                                                           std::vector<kept::Companion> companions) {
    // The lock is held through the join and the new start, so concurrent callers cannot leave two
    // workers going. The worker keeps references to os and clock, which must outlive it.
    std::lock_guard lock(lock_);
    // The worker before wakes from its pause at once; joining it waits for a start at most.
    newest_.reset();
    auto [sender, receiver] = channel<CompanionStarted>();
    auto worker =
        start_named_thread("start-companions", [&os, &clock, companions = std::move(companions),
                                                sender = std::move(sender)](std::stop_token replaced) {
            start_companions(os, clock, companions, sender, std::move(replaced));
        });
    if (!worker) return std::unexpected(worker.error());
    newest_ = std::move(*worker);
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(receiver);
}

// Unlike start, this joins without asking the worker to stop, so companions still waiting out
// their delays are started first. It can block for the sum of those delays.
void CompanionWorkers::wait_for_all() {
    std::lock_guard lock(lock_);
    if (newest_ && newest_->joinable()) newest_->join();
    newest_.reset();
}

CompanionWorkers::~CompanionWorkers() {
    wait_for_all();
}

// Destroyed at normal program exit, where the destructor waits for any starts still pending.
CompanionWorkers& companion_workers() {
    static CompanionWorkers workers;
    return workers;
}

std::vector<kept::Companion> companions_to_start(const std::vector<kept::Companion>& companions,
                                                 const std::optional<std::string>& engineer_path,
                                                 bool engineer_runs) {
    std::vector<kept::Companion> out;
    for (const kept::Companion& companion : companions) {
        if (!companion.enabled) continue;
        // An entry for the engineer is dropped only while the engineer runs, to avoid a second
        // copy; otherwise it starts like any other companion.
        if (engineer_path && engineer_runs && same_program(companion.path, *engineer_path)) continue;
        out.push_back(companion);
    }
    return out;
}

GameStartOutcome start_engineer_and_companions(platform::Os& os, Clock& clock, CompanionWorkers& workers,
                                               const GameStartFacts& facts) {
    GameStartOutcome outcome;
    if (!facts.engineer_running && facts.engineer_path && facts.mention_the_engineer &&
        facts.start_engineer_with_game) {
        platform::StartRequest request;
        request.program = *facts.engineer_path;
        auto beside = session::program_beside_game(os, std::move(request));
        // A failure to prepare the request is carried into the same result type, so one branch
        // below reports both kinds.
        auto started =
            beside ? os.start_detached(*beside) : Result<std::uint32_t>(std::unexpected(beside.error()));
        if (started) {
            outcome.engineer_started = true;
        } else {
            outcome.launch_message =
                fmt::format("{} would not start: {}", utf8_lossy(*facts.engineer_path), started.error().text);
        }
    }

    // Must follow the engineer's start: whether that succeeded decides if a companion entry for
    // the same program is left out.
    std::vector<kept::Companion> list = companions_to_start(
        facts.companions, facts.engineer_path, facts.engineer_running || outcome.engineer_started);
    if (!list.empty()) {
        if (auto starts = workers.start(os, clock, std::move(list))) outcome.starts = std::move(*starts);
    }

    // A running copy takes precedence: its message replaces any failure text set above, and the
    // window is not told to close.
    if (facts.copy_under_way) {
        outcome.launch_message = std::string(k_window_stays_for_copy);
        return outcome;
    }
    // A launch message keeps the window open, since closing would take the message with it.
    outcome.close_window = facts.close_when_driving && !outcome.launch_message;
    return outcome;
}

// True only when the id is present, which is what lets close_after_game dereference it unchecked.
bool closes_engineer(bool close_engineer_on_exit, bool engineer_started,
                     std::optional<std::uint32_t> engineer_pid) {
    return close_engineer_on_exit && engineer_started && engineer_pid.has_value();
}

// An empty optional means no close was attempted; otherwise the inner result tells whether it
// worked.
std::string game_closed_notice(const std::optional<Result<void>>& engineer_closed) {
    if (!engineer_closed) return std::string(k_game_closed);
    if (*engineer_closed) return std::string(k_game_closed_with_engineer);
    return fmt::format("Assetto Corsa closed; the engineer did not: {}", engineer_closed->error().text);
}

// Settings are looked up by name as they stand at game end. A started companion with no entry left
// is closed, and the first entry wins if names repeat. An entry that is also the engineer's
// program needs both its own flag and close_engineer_on_exit, so it cannot close an engineer that
// was meant to stay.
bool closes_with_game(const std::vector<kept::Companion>& companions, const StartedCompanion& started,
                      const std::optional<std::string>& engineer_path, bool close_engineer_on_exit) {
    const auto entry = std::ranges::find_if(
        companions, [&](const kept::Companion& companion) { return companion.name == started.name; });
    if (entry == companions.end()) return true;
    if (!entry->close_with_game) return false;
    if (!engineer_path) return true;
    return !same_program(entry->path, *engineer_path) || close_engineer_on_exit;
}

GameEndOutcome close_after_game(platform::Os& os, const GameEndFacts& facts,
                                std::vector<StartedCompanion> started) {
    GameEndOutcome outcome;
    std::optional<Result<void>> engineer_closed;
    if (closes_engineer(facts.close_engineer_on_exit, facts.engineer_started, facts.engineer_pid)) {
        // With a known path the close goes by id and program; without one, the id is all there is.
        engineer_closed = facts.engineer_path
                              ? close_started_program(os, *facts.engineer_pid, *facts.engineer_path)
                              : close_program_and_wait(os, *facts.engineer_pid);
    }
    outcome.notice = game_closed_notice(engineer_closed);

    for (StartedCompanion& companion : started) {
        if (closes_with_game(facts.companions, companion, facts.engineer_path,
                             facts.close_engineer_on_exit)) {
            // The result of this request does not reach the notice, which speaks only of the game
            // and the engineer.
            close_companion(os, companion);
        } else {
            outcome.still_running.push_back(std::move(companion));
        }
    }
    return outcome;
}

}  // namespace vd::instance
