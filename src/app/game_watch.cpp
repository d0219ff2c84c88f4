/*
 * Turns the process watcher's reports into what the app does when the game starts, closes or fails
 * to come up. Each frame, watch_game_and_engineer drains the queue through take_reports, whose
 * callback compares the latest report with the previous one to find a start or a close. A close
 * ends the current drive and opens a card, which poll_engineer_notes then rebuilds until notes
 * arrive or the wait runs out. All state lives in the App, and times are seconds on the caller's
 * clock.
 */
#include "app/game_watch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "app/app.h"
#include "app/garage/garage_page.h"
#include "base/clock.h"
#include "family/followup.h"

namespace vd::app {

namespace {

void game_closed(App& app, const instance::RunningPrograms& report, double now) {
    // Read before the flag is cleared below, because the card's engineer state still needs it.
    const bool engineer_was_ours = app.engineer_started_with_drive;
    std::string notice = "Assetto Corsa closed";
    if (app.os) {
        instance::GameEndFacts facts;
        facts.companions = app.kept.companions;
        facts.close_engineer_on_exit = app.kept.close_engineer_on_exit;
        facts.engineer_path = app.engineer_path;
        facts.engineer_started = engineer_was_ours;
        facts.engineer_pid = report.engineer_pid;
        // The list is handed over whole, and those still running are put back, so a later close
        // can deal with them.
        instance::GameEndOutcome outcome =
            instance::close_after_game(*app.os, facts, std::exchange(app.started_companions, {}));
        notice = std::move(outcome.notice);
        app.started_companions = std::move(outcome.still_running);
    }
    app.engineer_started_with_drive = false;
    app.notice = Notice{std::move(notice), now};

    if (app.current_drive) {
        // Emptying current_drive here means one drive gives one card, even if the game is opened
        // and closed again without a new drive.
        const DriveRecord record = *std::exchange(app.current_drive, std::nullopt);
        Debrief card = take_session_summary(app, record, now);
        if (!app.engineer_path)
            card.engineer_state = EngineerState::NotFound;
        else if (report.engineer_pid || engineer_was_ours)
            card.engineer_state = EngineerState::Ran;
        else
            card.engineer_state = EngineerState::NotRunning;
        // The summary assumes the engineer ran; when it didn't, there are no notes to wait for and
        // polling must not begin.
        if (card.engineer_state != EngineerState::Ran) card.waiting.reset();
        app.debrief = std::move(card);
        app.page = Page::Home;
    }
}

// A dropped item being copied, or a patch build asked for or on its way.
bool copy_under_way(const App& app) {
    const bool installing = std::ranges::any_of(app.dropped.items, [](const DroppedItem& entry) {
        return std::holds_alternative<InstallCopying>(entry.state);
    });
    return installing || std::holds_alternative<PatchAsking>(app.patch_builds.state) ||
           std::holds_alternative<PatchFetching>(app.patch_builds.state);
}

}  // namespace

void start_engineer_and_companions(App& app) {
    if (!app.os) return;
    instance::GameStartFacts facts;
    facts.companions = app.kept.companions;
    facts.close_when_driving = app.kept.close_when_driving;
    facts.mention_the_engineer = app.kept.mention_the_engineer;
    facts.start_engineer_with_game = app.kept.start_engineer_with_game;
    facts.engineer_path = app.engineer_path;
    // Before the first report has come, the engineer counts as not running.
    facts.engineer_running = app.process_watch.latest && app.process_watch.latest->engineer_pid.has_value();
    facts.copy_under_way = copy_under_way(app);
    instance::GameStartOutcome outcome =
        instance::start_engineer_and_companions(*app.os, real_clock(), instance::companion_workers(), facts);
    if (outcome.engineer_started) app.engineer_started_with_drive = true;
    // Replaced only when there is something new to say, so an earlier message stays otherwise.
    if (outcome.launch_message) app.launch_message = std::move(outcome.launch_message);
    if (outcome.starts) app.companion_starts = std::move(outcome.starts);
    if (outcome.close_window && app.window) app.window->send(chrome::ViewportCommand::Close);
}

ReportIntake take_reports(instance::ProcessWatch& watch, const std::function<void()>& on_change) {
    ReportIntake intake;
    while (auto report = watch.reports.try_receive()) {
        intake.taken = true;
        // A repeat skips the callback but has already set taken, which the start limit relies on.
        if (watch.latest && *watch.latest == *report) continue;
        // Both reports must be in place before the callback runs, since it reads the change from
        // the pair. With "no game", "game", "no game" queued, it runs once for each and sees both
        // the start and the close.
        watch.previous = std::exchange(watch.latest, *report);
        intake.changed = true;
        if (on_change) on_change();
    }
    return intake;
}

void watch_game_and_engineer(App& app, double now) {
    // Every change is followed in its turn: a game that came and went while no frame was drawn (the
    // window minimised) still closes what went with it.
    const ReportIntake intake = take_reports(app.process_watch, [&app, now] {
        const instance::RunningPrograms& report = *app.process_watch.latest;
        const auto& previous = app.process_watch.previous;
        // With no previous report the game counts as not running, so a first report that has it
        // running is treated as a start.
        const bool game_was_running = previous && previous->game_running;
        if (report.game_running != game_was_running) forget_game_places(app);
        if (!report.game_running && game_was_running) {
            game_closed(app, report, now);
        } else if (report.game_running && !game_was_running && app.start_pending_since) {
            app.start_pending_since.reset();
            app.notice = Notice{std::string(k_game_up), now};
        }
    });
    // A report that changed something may have come while the window slept: it is drawn at once.
    if (intake.changed && app.window) app.window->request_repaint();
    if (!intake.taken || !app.process_watch.latest) return;

    const instance::RunningPrograms report = *app.process_watch.latest;
    // The start limit is looked at on every report, so an unchanging "no game" still ends the wait.
    if (!report.game_running && app.start_pending_since &&
        now - *app.start_pending_since > k_start_limit_seconds) {
        app.start_pending_since.reset();
        app.launch_message = std::string(k_game_not_up);
    }
}

Debrief take_session_summary(App& app, const DriveRecord& record, double now) {
    drop_records_cache(app);
    drop_garage_car_cache(app);
    Debrief card;
    card.best_now = best_time_for(app, record.car_id, record.circuit_id, record.layout);
    const std::optional<family::Remembered> notes =
        family::read_followup(family::followup_store_in(app.data_folder), record.car_id, record.circuit_id);
    // Notes with the same start as the marker taken at Drive belong to an earlier session: marker
    // A with notes A waits, with notes B fills the card. Without a marker, whatever notes exist
    // are accepted.
    if (!notes || (record.notes_marker && *record.notes_marker == notes->started)) {
        card.waiting = record;
        card.next_poll_at = now + k_notes_poll_seconds;
        card.give_up_at = now + k_notes_wait_seconds;
    } else {
        card.laps = notes->laps;
        card.findings.clear();
        for (const family::Said& said : notes->findings)
            card.findings.push_back(said.message);
    }
    card.car_name = record.car_name;
    card.circuit_name = record.circuit_name;
    card.best_before = record.best_before;
    card.engineer_state = EngineerState::Ran;
    return card;
}

void poll_engineer_notes(App& app, double now) {
    if (!app.debrief || !app.debrief->waiting) return;
    Debrief& card = *app.debrief;
    // Checked before the poll time, so at the deadline the card stays as it is and no last read is
    // made. A card made at 100 polls from 102 and gives up at 130.
    if (now >= card.give_up_at) {
        card.waiting.reset();
        return;
    }
    if (now < card.next_poll_at) {
        // Asks for a frame at the poll time, since an idle window might not draw one and the poll
        // runs only within a frame.
        if (app.window)
            app.window->request_repaint_after(std::chrono::duration<double>(card.next_poll_at - now));
        return;
    }
    const DriveRecord record = *card.waiting;
    Debrief next = take_session_summary(app, record, now);
    // The rebuilt card says Ran by default, so the state settled when the game closed is carried
    // over.
    next.engineer_state = card.engineer_state;
    // Each rebuild also sets a new deadline counted from now; without restoring the first one, the
    // wait would move on with every poll and never end.
    if (next.waiting) next.give_up_at = card.give_up_at;
    card = std::move(next);
    if (app.window) app.window->request_repaint_after(std::chrono::duration<double>(k_notes_poll_seconds));
}

}  // namespace vd::app
