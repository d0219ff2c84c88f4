// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/drive/drive_bar.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "app/app.h"
#include "app/companions_page/companions_page.h"
#include "app/drive/session_options.h"
#include "app/drive/session_panel.h"
#include "app/game_places.h"
#include "app/game_watch.h"
#include "app/media/records.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "instance/outside_programs.h"
#include "kept/lists.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"
#include "session/game_start.h"
#include "session/opponents.h"

namespace vd::app {

using kit::Colour;
using kit::Family;
using kit::Slot;

// Builds the chips in a fixed order: the choice, Steam, the game, then the engineer. Their states
// also matter beyond the colour: drive_enabled holds the button while any chip is Blocking,
// whereas Warning and Pending chips leave it alone.
std::vector<ReadinessLine> readiness_chips(const ReadinessFacts& facts) {
    using enum ReadinessState;
    // Without a report there is one Pending chip and nothing else is looked at. Returning here is
    // also what lets the lines below dereference facts.running unchecked.
    if (!facts.running) return {{"Looking at this machine\u2026", Pending, false}};
    std::vector<ReadinessLine> chips;
    if (!facts.car_and_circuit_chosen) chips.push_back({"Choose a car and a circuit", Blocking, false});
    if (facts.running->steam_running) {
        chips.push_back({"Steam", Fine, false});
    } else if (facts.steam_pending) {
        chips.push_back({"Starting Steam\u2026", Pending, false});
    } else {
        // A Warning and not Blocking, so Drive can still be pressed: press_drive then starts Steam
        // by itself and waits for it. This is the one chip that takes a click.
        chips.push_back({"Steam is not running \u2014 start it", Warning, true});
    }
    // The order decides the case. A running game counts as this launcher's when a drive is
    // recorded. Otherwise it blocks, unless a start is pending, because the game now seen may be
    // the one being started. A start problem is held back during a pending start for the same
    // reason, and the last branch then shows the plain chip.
    if (facts.running->game_running && facts.own_drive) {
        chips.push_back({"Assetto Corsa \u2014 your drive is on", Fine, false});
    } else if (facts.running->game_running && !facts.start_pending) {
        chips.push_back({std::string(k_game_runs_elsewhere), Blocking, false});
    } else if (facts.start_problem && !facts.start_pending) {
        const std::string& problem = *facts.start_problem;
        // Keeps the part before the first spaced dash: the missing-game text followed by " —
        // /games/ac" loses the folder here. A problem without that dash is kept whole, since find
        // gives npos and substr then runs to the end. draw_drive_bar relies on the chip being a
        // prefix of the problem.
        chips.push_back({problem.substr(0, problem.find(" \u2014 ")), Blocking, false});
    } else {
        chips.push_back({"Assetto Corsa", Fine, false});
    }
    // Needs all three facts. When one is missing no chip is added, and engineer_banner is where
    // the missing engineer is mentioned.
    if (facts.mention_the_engineer && facts.engineer_known && facts.start_engineer_with_game) {
        chips.push_back({facts.running->engineer_pid ? "Engineer already running \u2014 it will be used"
                                                     : "Engineer starts with the game",
                         Fine, false});
    }
    return chips;
}

// Each piece shown needs its own width plus a gap of 18. With banner 200 and best 80, both need
// 200 + 18 + 80 + 18 = 316; a room of 300 drops the banner and keeps the best lap, which needs 98;
// below 98 neither stays. The room turns negative when the chips pass the right edge, which also
// gives neither. A best_width of 0 can still yield best = true, so the caller checks that there is
// a lap to draw.
ChipRowRight chip_row_right(float chips_right, float right, float banner_width, float best_width) {
    constexpr float gap = 18;
    const float room = right - chips_right;
    if (room >= banner_width + gap + best_width + gap) return {true, true};
    if (room >= best_width + gap) return {false, true};
    return {false, false};
}

std::string summary_line(const session::Session& session, std::uint32_t opponent_limit) {
    using kept::SessionKind;
    // The label table is indexed by the enum's value, so its order must follow SessionKind. A
    // value past the table's end takes the first label instead of reading out of bounds.
    const auto kind_index = static_cast<std::size_t>(session.kind);
    const std::string_view kind = kind_index < k_session_kind_labels.size()
                                      ? k_session_kind_labels[kind_index]
                                      : k_session_kind_labels[0];
    std::string line = fmt::format("{}  \u00b7  {:02}:00  \u00b7  {}  \u00b7  {}\u00b0C", kind, session.hour,
                                   session::weather_choice(session.weather).label, session.ambient_c);
    const std::uint32_t others = effective_opponents(session, opponent_limit);
    switch (session.kind) {
        case SessionKind::Practice:
        case SessionKind::TrackDay:
        case SessionKind::TimeAttack:
        case SessionKind::Drift:
            // Zero minutes adds no piece, so the line never reads "0 min".
            if (session.minutes != 0) line += fmt::format("  \u00b7  {} min", session.minutes);
            break;
        case SessionKind::Weekend:
            line += fmt::format("  \u00b7  {} min practice  \u00b7  {} min qualifying",
                                session.practice_minutes, session.qualifying_minutes);
            break;
        default:
            break;
    }
    // Opponents are named for the same three kinds for which press_drive builds them. A change to
    // one list of kinds needs the same change in the other.
    if (session.kind == SessionKind::Race || session.kind == SessionKind::Weekend) {
        line += fmt::format("  \u00b7  {}  \u00b7  {}", kit::counted(session.laps, "lap", "laps"),
                            kit::counted(others, "opponent", "opponents"));
    } else if (session.kind == SessionKind::TrackDay) {
        line += fmt::format("  \u00b7  {} on track", kit::counted(others, "other", "others"));
    }
    return line;
}

std::string title_line(std::string_view car_name, std::string_view circuit_name) {
    return fmt::format("{}  at  {}", car_name, circuit_name);
}

// The first matching case wins, and findings come first, so a note for this car and circuit stays
// reachable even with the engineer unknown or turned off. Three findings and one suggestion read
// "ENGINEER: 1 CHANGE TO MAKE"; one finding and no suggestion read "ENGINEER: 1 NOTE". Suggestions
// without findings are not mentioned.
EngineerBanner engineer_banner(const BannerFacts& facts) {
    if (facts.findings > 0) {
        if (facts.suggestions > 0) {
            return {fmt::format("ENGINEER: {} {} TO MAKE", facts.suggestions,
                                facts.suggestions == 1 ? "CHANGE" : "CHANGES"),
                    BannerAction::OpenGarage, false};
        }
        return {fmt::format("ENGINEER: {} {}", facts.findings, facts.findings == 1 ? "NOTE" : "NOTES"),
                BannerAction::OpenGarage, false};
    }
    if (!facts.engineer_known) {
        return {"GET YOUR ENGINEER \u2014 IT SAYS WHAT TO CHANGE", BannerAction::OpenEngineerPage, false};
    }
    // Either setting being off counts as off, which is why the click on this banner in
    // draw_drive_bar sets both.
    if (!facts.mention_the_engineer || !facts.start_engineer_with_game) {
        return {"ENGINEER OFF \u2014 TURN IT ON", BannerAction::TurnEngineerOn, false};
    }
    // With no action the bar draws this as plain text, without underline or click.
    return {"YOUR ENGINEER STARTS WITH THE GAME", BannerAction::None, true};
}

// Tested from the furthest stage back: a running game outranks a wait for Steam, which outranks a
// pending start. No report yet counts as the game not running. Anything but Idle keeps
// drive_enabled false, so a second press cannot overlap the first.
DriveButton drive_button_state(const std::optional<instance::RunningPrograms>& running, bool start_pending,
                               bool own_drive, bool steam_pending) {
    if (running && running->game_running && (own_drive || start_pending)) return DriveButton::Running;
    if (steam_pending) return DriveButton::WaitingForSteam;
    if (start_pending) return DriveButton::Starting;
    return DriveButton::Idle;
}

std::string_view drive_button_label(DriveButton state) {
    switch (state) {
        case DriveButton::Running:
            return "Driving";
        case DriveButton::Starting:
            return "Starting\u2026";
        case DriveButton::WaitingForSteam:
            return "Starting Steam\u2026";
        case DriveButton::Idle:
            break;
    }
    // Idle leaves the switch to end here, so a value outside the enum also gets the idle label.
    // Having no default lets the compiler warn when a new state lacks a case.
    return "\u25b6  Drive";
}

// Three independent conditions. The choice is tested on its own because the chips before the first
// report do not mention it.
bool drive_enabled(bool car_and_circuit_chosen, std::span<const ReadinessLine> chips, DriveButton state) {
    const bool blocked = std::ranges::any_of(
        chips, [](const ReadinessLine& chip) { return chip.state == ReadinessState::Blocking; });
    return car_and_circuit_chosen && !blocked && state == DriveButton::Idle;
}

bool enter_presses_drive(bool enter_pressed, bool text_field_has_keyboard) {
    return enter_pressed && !text_field_has_keyboard;
}

namespace {

// Nothing started: the line says why, and no drive is under way (a game started later from Steam is not
// taken for one).
void refuse_drive(App& app, std::string why) {
    // draw_drive_bar shows this message in place of the summary line until the next press clears
    // it.
    app.launch_message = std::move(why);
    app.current_drive.reset();
}

// The second half of a press, run at once when Steam is up or later from follow_steam_wait. The
// start comes first, and all the rest depends on its success: a refusal returns before the aids
// are cleared, so they are still there for the next press, and before any companion runs.
void start_pressed_drive(App& app, const DriveEffects& effects, double now) {
    auto started = effects.write_and_start(app.session);
    if (!started) {
        refuse_drive(app, session::launch_error_text(started.error()));
        return;
    }
    forget_written_aids(app, effects.save_plan);
    effects.start_companions();
    // From here the button reads "Starting…" and a running game is no longer taken for one started
    // elsewhere.
    app.start_pending_since = now;
}

}  // namespace

// The order matters: the session gets its car and circuit first, because the opponents, the plan
// and the race are all made from it. Plan and settings are saved before any start, so a refused
// start still keeps the choice.
void press_drive(App& app, const ac::CarEntry& car, const ac::TrackEntry& track, const DriveEffects& effects,
                 double now) {
    using kept::SessionKind;
    app.launch_message.reset();
    app.session.car = car.id;
    app.session.track = track.id;
    app.session.track_config = track.layout;
    const SessionKind kind = app.session.kind;
    // Kinds without opponents clear the list, otherwise those of an earlier race would go into the
    // plan and the game.
    if (kind == SessionKind::Race || kind == SessionKind::Weekend || kind == SessionKind::TrackDay) {
        app.session.opponents = effects.opponents(app.session);
    } else {
        app.session.opponents.clear();
    }
    app.plan = session::plan_from_session(app.session);
    effects.save_plan(app.plan);
    // Note and best time are read before the game starts, so nothing this drive produces can pass
    // for an earlier result. The record also makes the bar treat the game as its own; refuse_drive
    // takes it back when the start fails.
    app.current_drive = DriveRecord{car.id,
                                    track.id,
                                    track.layout,
                                    car.name,
                                    track.name,
                                    effects.notes_started(car.id, track.id),
                                    effects.best_time(car.id, track.id, track.layout)};
    kept::push_recent(app.kept.recent_cars, car.id);
    // The key is built from circuit and layout together, so the recent list remembers which layout
    // was driven.
    kept::push_recent(app.kept.recent_tracks, kept::circuit_key(track.id, track.layout));
    effects.save_settings(app.kept);
    // Only a report that says Steam is not running counts as off. Before the first report the game
    // is started directly.
    const bool steam_off = app.process_watch.latest && !app.process_watch.latest->steam_running;
    if (!steam_off) {
        start_pressed_drive(app, effects, now);
        return;
    }
    // start_steam may be left empty, and calling an empty std::function throws, so that case is
    // turned into an ordinary failure.
    const Result<void> steam = effects.start_steam
                                   ? effects.start_steam()
                                   : Result<void>(fail("this launcher cannot start programs here"));
    if (!steam) {
        refuse_drive(app, std::string(k_steam_would_not_start));
        return;
    }
    // The lambda copies the effects, because the wait lasts many frames while draw_drive_bar's
    // effects are a temporary that ends with this call. What the effects hold by reference must
    // outlive the wait too.
    app.drive_page.steam_wait =
        SteamWait{now, [effects](App& waited, double at) { start_pressed_drive(waited, effects, at); }};
}

void follow_steam_wait(App& app, double now) {
    auto& wait = app.drive_page.steam_wait;
    if (!wait) return;
    // Checked before the time limit, so a Steam that shows up in the very frame the wait runs out
    // still starts the game.
    if (app.process_watch.latest && app.process_watch.latest->steam_running) {
        // The function is moved out first because reset destroys the wait that holds it. Clearing
        // the wait before the call also means the start runs with no wait left behind, whether it
        // succeeds or is refused.
        const auto then = std::move(wait->then);
        wait.reset();
        then(app, now);
        return;
    }
    if (now - wait->since >= k_steam_wait_seconds) {
        wait.reset();
        refuse_drive(app, std::string(k_steam_did_not_come));
        return;
    }
    // Asks for a frame when the limit falls due, so giving up shows without any input. A wait
    // begun at 100 and looked at when now is 130 asks for a repaint in 30 seconds, and at 160 the
    // branch above ends it.
    if (app.window)
        app.window->request_repaint_after(
            std::chrono::duration<double>(wait->since + k_steam_wait_seconds - now));
}

// Does nothing when both lists are already empty, which spares a needless save. The plan is saved
// after clearing, so the stored one has no aids either. An empty save_plan is allowed and skips
// the save.
void forget_written_aids(App& app, const std::function<void(const kept::SessionPlan&)>& save_plan) {
    if (app.session.aids.empty() && app.plan.aids.empty()) return;
    app.session.aids.clear();
    app.plan.aids.clear();
    if (save_plan) save_plan(app.plan);
}

// Folders are captured by value, since the effects may be kept in a Steam wait after the caller's
// strings are gone. The app and the catalogue are captured by reference and have to outlive the
// effects.
DriveEffects machine_drive_effects(App& app, const std::string& game_folder, const ac::Catalogue& catalogue) {
    DriveEffects effects;
    const std::string data_folder = app.data_folder;
    effects.save_plan = [data_folder](const kept::SessionPlan& plan) {
        kept::save_session_plan(data_folder, plan);
    };
    effects.save_settings = [data_folder](const kept::Settings& kept) {
        kept::save_settings(data_folder, kept);
    };
    effects.notes_started = [&app](std::string_view car,
                                   std::string_view circuit) -> std::optional<std::string> {
        auto note = family::read_followup(family::followup_store_in(app.data_folder), car, circuit);
        if (!note) return std::nullopt;
        return note->started;
    };
    effects.best_time = [&app](std::string_view car, std::string_view circuit, std::string_view layout) {
        return best_time_for(app, car, circuit, layout);
    };
    effects.opponents = [&app, &catalogue, game_folder](const session::Session& session) {
        // The chosen indexes are used unchecked. That holds because draw_drive_bar presses only
        // when both are set and inside the catalogue, and press_drive asks for opponents at once,
        // before any wait for Steam.
        const ac::CarEntry& chosen = catalogue.cars[*app.chosen_car];
        const ac::TrackEntry* circuit = &catalogue.tracks[*app.chosen_track];
        return session::build_opponents(session, chosen, catalogue.cars, circuit, game_folder);
    };
    effects.write_and_start =
        [&app, game_folder](const session::Session& session) -> std::expected<void, session::LaunchError> {
        // Without a platform the failure goes back as a launch error, so press_drive shows it like
        // any other refused start.
        if (!app.os) return std::unexpected(session::NotStarted{"the launcher cannot start programs here"});
        return session::write_race_ini_and_start(*app.os, game_folder, session, app.documents_override);
    };
    effects.start_companions = [&app] { start_engineer_and_companions(app); };
    effects.start_steam = [&app]() -> Result<void> {
        if (!app.os) return fail("this launcher cannot start programs here");
        return instance::start_steam(*app.os);
    };
    return effects;
}

// Used by the Steam chip's click. Unlike a press of Drive it sets no steam_wait, so no game
// follows, and the chip changes only once the watcher reports Steam running.
void start_steam(App& app, double now) {
    if (!app.os) return;
    auto started = instance::start_steam(*app.os);
    app.notice = Notice{started ? std::string("Starting Steam\u2026")
                                : fmt::format("could not start Steam: {}", started.error().text),
                        now};
}

// ---- drawing ----

namespace {

constexpr float k_chip_height = 22;

Colour state_colour(ReadinessState state) {
    switch (state) {
        case ReadinessState::Fine:
            return kit::theme_colour(Slot::good);
        case ReadinessState::Pending:
            return kit::scaled(kit::theme_colour(Slot::text), 0.5f);
        case ReadinessState::Warning:
            return kit::theme_colour(Slot::accent_warm);
        case ReadinessState::Blocking:
            break;
    }
    // Blocking ends up here, as does any value outside the enum.
    return kit::theme_colour(Slot::bad);
}

// The chip's pill; true when it was clicked.
bool draw_chip(const ReadinessLine& chip, std::size_t position, ImVec2 at, float& width_used,
               std::string_view detail) {
    // The position keeps the chips' ids apart, since all of them use the name "chip". PopID below
    // has to match it on every path.
    ImGui::PushID(static_cast<int>(position));
    const ImGuiID id = ImGui::GetID("chip");
    const float a = motion::appear_for_texts(id, chip.text, static_cast<float>(position) * 0.06f);
    const kit::OpacityScope fade(a);
    const kit::TextStyle style{Family::Proportional, 12.0f};
    const ImVec2 text = kit::text_size(chip.text, style);
    // 22 on the left for the dot and its margins, 10 on the right of the text.
    const float width = text.x + 32;
    // The pill rises into place as it fades in: at a = 0.5 it sits 3 pixels low, at a = 1 exactly
    // at the given position.
    const ImRect pill{{at.x, at.y + 6 * (1 - a)}, {at.x + width, at.y + 6 * (1 - a) + k_chip_height}};
    // Chips that do not start Steam still sense the pointer, because the tooltip below depends on
    // hovering.
    const kit::Response r =
        kit::interact(id, pill, chip.starts_steam ? kit::Sense::Click : kit::Sense::Hover);
    const float hover = chip.starts_steam
                            ? kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f)
                            : 0.0f;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const Colour c = state_colour(chip.state);
    kit::fill_rect(painter, pill, kit::corner_radius(7, 11), kit::scaled(c, 0.10f + 0.10f * hover));
    Colour dot = c;
    if (chip.state == ReadinessState::Pending) dot = kit::scaled(c, 0.4f + 0.6f * motion::pulse(1.2f));
    painter.AddCircleFilled({pill.Min.x + 12, pill.GetCenter().y}, 3.5f, kit::paint_colour(dot));
    kit::paint_text(painter, {pill.Min.x + 22, pill.GetCenter().y - text.y * 0.5f}, chip.text, style,
                    kit::theme_colour(Slot::text));
    if (chip.starts_steam && r.hovered) kit::show_pointing_hand();
    // A tooltip appears only when the detail says more than the chip does. The copy gives c_str a
    // terminated string, which a string_view does not promise, and "%s" keeps percent signs in a
    // path from being read as formats.
    if (detail.size() > chip.text.size() && r.hovered) {
        const std::string whole(detail);
        ImGui::SetTooltip("%s", whole.c_str());
    }
    width_used = width;
    ImGui::PopID();
    return r.clicked && chip.starts_steam;
}

// The start check as the drive bar follows it; while it holds the game back, the window looks again
// when the check is due, so a prefix that Steam makes shows without any input.
std::optional<std::string> start_problem(App& app, const std::string& game_folder, double now) {
    if (!app.os) return std::nullopt;
    const auto& running = app.process_watch.latest;
    const bool steam = running && running->steam_running;
    if (follow_start_check(app.drive_page, *app.os, game_folder, steam, now)) forget_game_places(app);
    // Dereferenced without a test: follow_start_check either returned early because an answer
    // exists or has just stored one.
    const StartCheck& check = *app.drive_page.start_check;
    // A check asked at 10 and looked at when now is 11 asks for the next frame in 2 seconds.
    if (check.problem && app.window)
        app.window->request_repaint_after(
            std::chrono::duration<double>(check.asked_at + k_start_check_seconds - now));
    return check.problem;
}

}  // namespace

// Keeps one answer in the page and reuses it while the folder and Steam's state are the same and
// it is younger than the interval, so the disk is not searched on every frame. A reused answer
// returns false.
bool follow_start_check(DrivePageState& page, const platform::Os& os, const std::string& game_folder,
                        bool steam_running, double now) {
    const std::optional<StartCheck>& last = page.start_check;
    if (last && last->game_folder == game_folder && last->steam_running == steam_running &&
        now - last->asked_at < k_start_check_seconds)
        return false;
    std::optional<std::string> problem;
    // The game file is tested first, so a wrong folder is named as such before anything about
    // Steam or Proton is asked.
    if (platform::file_kind(platform::join(game_folder, "acs.exe")) != platform::FileKind::File) {
        problem = fmt::format("{} \u2014 {}", k_no_game_here, game_folder);
    } else if (auto start = session::game_start(os, game_folder); !start) {
        problem = start.error().text;
    }
    // Compared before the store below: `last` refers to page.start_check itself, and `problem` is
    // moved from there. The very first answer counts as changed, even when it finds no problem.
    const bool changed = !last || last->problem != problem;
    page.start_check = StartCheck{game_folder, steam_running, std::move(problem), now};
    return changed;
}

void draw_drive_bar(App& app, const ImRect& rect, const std::string& game_folder,
                    const ac::Catalogue& catalogue) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, rect, 0.0f);
    const double now = ImGui::GetTime();

    // An index past the end of the catalogue is treated as no choice, as can happen when the
    // content list gets shorter. The same goes for the circuit.
    const ac::CarEntry* car = app.chosen_car && *app.chosen_car < catalogue.cars.size()
                                  ? &catalogue.cars[*app.chosen_car]
                                  : nullptr;
    const ac::TrackEntry* track = app.chosen_track && *app.chosen_track < catalogue.tracks.size()
                                      ? &catalogue.tracks[*app.chosen_track]
                                      : nullptr;
    // Guards every later use of car and track, including the press at the end, because
    // drive_enabled requires it.
    const bool both = car && track;
    const auto& running = app.process_watch.latest;

    ReadinessFacts facts;
    facts.running = running;
    facts.car_and_circuit_chosen = both;
    facts.start_pending = app.start_pending_since.has_value();
    facts.mention_the_engineer = app.kept.mention_the_engineer;
    facts.engineer_known = app.engineer_path.has_value();
    facts.start_engineer_with_game = app.kept.start_engineer_with_game;
    facts.own_drive = app.current_drive.has_value();
    facts.start_problem = start_problem(app, game_folder, now);
    facts.steam_pending = app.drive_page.steam_wait.has_value();
    const std::vector<ReadinessLine> chips = readiness_chips(facts);

    ImGui::PushID("drive-bar");
    float x = rect.Min.x + 24;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        float width = 0;
        // Finds the chip that readiness_chips cut from the start problem, by its being a prefix of
        // it, so that this chip alone gets the full text as its tooltip.
        const bool problem = facts.start_problem && facts.start_problem->starts_with(chips[i].text) &&
                             chips[i].state == ReadinessState::Blocking;
        if (draw_chip(chips[i], i, {x, rect.Min.y + 12}, width,
                      problem ? std::string_view(*facts.start_problem) : std::string_view()))
            start_steam(app, now);
        // After the loop x lies 8 pixels past the last chip, and chip_row_right takes that as the
        // chips' end.
        x += width + 8;
    }

    // The text starts 24 from the left and so ends 276 short of the right edge, while the button
    // starts 252 short of it, leaving 24 between them. On a very narrow bar the width stays at
    // 100.
    const float text_width = std::max(rect.GetWidth() - 300, 100.0f);
    if (both) {
        // Cut to the room left of the button: a long car name never runs under it.
        const kit::TextStyle title_style{Family::Proportional, 17.0f};
        const std::string title =
            kit::fitted_text(kit::shown_text(title_line(car->name, track->name)), title_style, text_width);
        kit::paint_text(painter, {rect.Min.x + 24, rect.Min.y + 56 - 17}, title, title_style,
                        kit::theme_colour(Slot::text));
    }
    const std::uint32_t limit = session::opponent_limit(track);
    if (app.launch_message) {
        kit::paint_text(painter, {rect.Min.x + 24, rect.Min.y + 72}, kit::shown_text(*app.launch_message),
                        {Family::Proportional, 12.0f}, kit::theme_colour(Slot::accent_warm), text_width);
    } else {
        kit::paint_text(painter, {rect.Min.x + 24, rect.Min.y + 72}, summary_line(app.session, limit),
                        {Family::Proportional, 12.0f}, kit::scaled(kit::theme_colour(Slot::text), 0.55f),
                        text_width);
    }

    if (both) {
        // Has to come before the banner's facts, which read the findings and suggestions from
        // app.garage.
        if (app.os) {
            const GarageKey key{car->id, track->id, game_folder, app.documents_override};
            load_garage(app.garage, *app.os, family::followup_store_in(app.data_folder), key);
        }
        BannerFacts banner_facts;
        banner_facts.findings = app.garage.notes ? app.garage.notes->findings.size() : 0;
        banner_facts.suggestions = app.garage.suggestions.size();
        banner_facts.engineer_known = app.engineer_path.has_value();
        banner_facts.mention_the_engineer = app.kept.mention_the_engineer;
        banner_facts.start_engineer_with_game = app.kept.start_engineer_with_game;
        const EngineerBanner banner = engineer_banner(banner_facts);
        const kit::TextStyle small{Family::Proportional, 10.5f};
        const auto best = best_time_for(app, car->id, track->id, track->layout);
        const std::string best_text = best ? "YOUR BEST  " + lap_time_text(*best) : std::string();
        const float best_width = best ? kit::text_size(best_text, small).x : 0.0f;
        const ChipRowRight shown =
            chip_row_right(x, rect.Max.x - 20, kit::text_size(banner.text, small).x, best_width);
        // The negative width cancels the gap of 18 used for the best lap below. With the right
        // edge at 980 and a lap text 80 wide, a banner of 200 puts the lap at 780 - 18 - 80 = 682;
        // with the banner hidden it starts at 998 - 18 - 80 = 900 and ends flush at 980.
        const ImVec2 size = shown.banner ? kit::text_size(banner.text, small) : ImVec2(-18, 0);
        const float centre_y = rect.Min.y + 22;
        const ImRect area{{rect.Max.x - 20 - size.x, centre_y - size.y * 0.5f},
                          {rect.Max.x - 20, centre_y + size.y * 0.5f}};
        const Colour c = kit::theme_colour(banner.good ? Slot::good : Slot::accent_warm);
        if (shown.banner) kit::paint_text(painter, area.Min, banner.text, small, c);
        if (shown.banner && banner.action != BannerAction::None) {
            const ImGuiID id = ImGui::GetID("engineer-banner");
            const kit::Response r = kit::interact(id, area, kit::Sense::Click);
            const float hover =
                kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f);
            // The underline marks the banner as clickable: 0.3 of the colour at rest, rising to
            // full strength under the pointer.
            painter.AddLine({area.Min.x, area.Max.y + 1}, {area.Max.x, area.Max.y + 1},
                            kit::paint_colour(kit::scaled(c, 0.3f + 0.7f * hover)), 1.0f);
            if (r.hovered) kit::show_pointing_hand();
            if (r.clicked) {
                switch (banner.action) {
                    case BannerAction::OpenGarage:
                        app.page = Page::Garage;
                        break;
                    case BannerAction::OpenEngineerPage:
                        if (app.os) {
                            // A failure to open the page is shown where a refused drive would be,
                            // in place of the summary line.
                            if (auto opened = instance::open_web_page(*app.os, k_engineer_site); !opened) {
                                app.launch_message = opened.error().text;
                            }
                        }
                        break;
                    case BannerAction::TurnEngineerOn:
                        // Both settings are set because engineer_banner reports the engineer off
                        // when either is missing, and they are saved at once so the choice
                        // survives a restart.
                        app.kept.mention_the_engineer = true;
                        app.kept.start_engineer_with_game = true;
                        kept::save_settings(app.data_folder, app.kept);
                        break;
                    case BannerAction::None:
                        break;
                }
            }
        }
        // Both tests are needed: shown.best speaks only of room and can be true when no lap is
        // recorded.
        if (best && shown.best) {
            const ImVec2 best_size = kit::text_size(best_text, small);
            kit::paint_text(painter, {area.Min.x - 18 - best_size.x, centre_y - best_size.y * 0.5f},
                            best_text, small, kit::scaled(kit::theme_colour(Slot::text), 0.7f));
        }
    }

    const DriveButton state = drive_button_state(running, app.start_pending_since.has_value(),
                                                 facts.own_drive, facts.steam_pending);
    const bool enabled = drive_enabled(both, chips, state);
    // The button is 232 by 50, so these offsets leave 20 pixels on its right and 16 below it.
    ImGui::SetCursorScreenPos({rect.Max.x - 252, rect.Max.y - 66});
    // BeginDisabled and EndDisabled must pair up. `enabled` is const, so both tests take the same
    // way.
    if (!enabled) ImGui::BeginDisabled();
    const kit::Response button =
        kit::accent_button(drive_button_label(state), 232, 50, state != DriveButton::Idle);
    if (!enabled) ImGui::EndDisabled();
    const ImGuiIO& io = ImGui::GetIO();
    // The false turns off key repeat, so holding Enter down counts as one press. Both Enter keys
    // are accepted.
    const bool enter =
        ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
    // `enabled` is tested again because Enter does not go through the button and would not be
    // stopped by its disabled state. It also guarantees that car and track are not null in the
    // call below.
    if (enabled && (button.clicked || enter_presses_drive(enter, io.WantTextInput))) {
        press_drive(app, *car, *track, machine_drive_effects(app, game_folder, catalogue), now);
    }
    ImGui::PopID();
}

}  // namespace vd::app
