/*
 * Turns the present choice into a plan and carries out the page's requests on the App. A chosen
 * car or track is an index into one catalogue's lists, so it is carried across a new scan as a
 * plan with ids. The requests run in a fixed order because two of them write `pending_plan` and
 * two of them use the snapshot.
 */
#include "app/settings/settings_requests.h"

#include <algorithm>
#include <utility>

#include "app/app.h"
#include "app/intake.h"
#include "base/text.h"
#include "games/assetto_corsa/content/content_scan.h"

namespace vd::app {

namespace {

// Each value the plan holds replaces the session's; one it does not hold leaves it.
void put_plan_values(session::Session& s, const kept::SessionPlan& plan) {
    if (plan.weather) s.weather = *plan.weather;
    if (plan.hour) s.hour = *plan.hour;
    if (plan.ambient_c) s.ambient_c = *plan.ambient_c;
    if (plan.grip) s.grip = *plan.grip;
    if (plan.minutes) s.minutes = *plan.minutes;
    if (plan.laps) s.laps = *plan.laps;
    if (plan.opponents) s.opponent_count = *plan.opponents;
    if (plan.ai_level) s.ai_level = *plan.ai_level;
    if (plan.start) s.start = *plan.start;
    if (plan.practice_minutes) s.practice_minutes = *plan.practice_minutes;
    if (plan.qualifying_minutes) s.qualifying_minutes = *plan.qualifying_minutes;
    if (plan.penalties) s.penalties = *plan.penalties;
    if (plan.field) s.field = *plan.field;
    if (plan.kind) s.kind = *plan.kind;
    // The livery is assigned without a test, so an empty one clears the session's. Car and track
    // are not copied here; they travel in `pending_plan`.
    s.skin = plan.skin;
}

}  // namespace

kept::SessionPlan selection_snapshot(const App& app) {
    kept::SessionPlan plan = session::plan_from_session(app.session);
    // Holding the shared pointer keeps the catalogue alive while `c` refers to it.
    const std::shared_ptr<const ac::Catalogue> catalogue = received_catalogue(app);
    if (!catalogue) return plan;
    const ac::Catalogue& c = *catalogue;
    if (app.chosen_car && *app.chosen_car < c.cars.size()) plan.car = c.cars[*app.chosen_car].id;
    // Track and layout come from one entry, so they belong together; an index outside the list
    // leaves the session's track.
    if (app.chosen_track && *app.chosen_track < c.tracks.size()) {
        plan.track = c.tracks[*app.chosen_track].id;
        plan.track_config = c.tracks[*app.chosen_track].layout;
    }
    return plan;
}

void apply_settings_change(App& app, const settings::SettingsOutcome& outcome, kept::SessionPlan snapshot) {
    if (outcome.look_again) {
        if (app.os) app.scan = ac::start_content_scan(*app.os, app.game_folder_override);
        app.drive_page.liveries = ChosenCarLiveries{};
        app.chosen_car.reset();
        app.chosen_track.reset();
        // Copied, not moved: a save in the same call still needs the snapshot.
        app.pending_plan = snapshot;
        forget_dropped_content(app.dropped);
    }
    if (outcome.use_plan) {
        put_plan_values(app.session, *outcome.use_plan);
        // Runs after `look_again`, so the used plan replaces the snapshot when both are asked for.
        app.pending_plan = *outcome.use_plan;
        app.page = Page::Drive;
    }
    if (outcome.save_preset_as) {
        const std::string name(trim(*outcome.save_preset_as));
        if (!name.empty()) {
            auto& presets = app.kept.presets;
            const auto same = std::ranges::find(presets, name, &kept::Preset::name);
            if (same != presets.end()) {
                // One of the two branches runs, so the snapshot is moved at most once, and nothing
                // below reads it.
                same->what = std::move(snapshot);
            } else {
                presets.push_back({name, std::move(snapshot)});
            }
        }
        app.settings_page.preset_name_text.clear();
        kept::save_settings(app.data_folder, app.kept);
    }
    if (outcome.forget_preset) {
        std::erase_if(app.kept.presets,
                      [&](const kept::Preset& p) { return p.name == *outcome.forget_preset; });
        kept::save_settings(app.data_folder, app.kept);
    }
    if (outcome.settings_changed) kept::save_settings(app.data_folder, app.kept);
}

}  // namespace vd::app
