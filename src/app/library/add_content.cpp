/*
 * Draws the Add content view and carries each dropped item from listed, through copying, to
 * installed or failed. Every frame draw_mods_section reads the game folder and the chosen car out
 * of app.scan, then draws one card per past install, item, running read, unrecognised path and
 * damaged path. A press on an item's button goes to start_item_install, which puts the copy's
 * receiver in the item's state. The drawing only reads that state, so answers have to be taken
 * before the draw for a card to move on. When a copy has gone in and no other holds it back, cards
 * are made from the items and the game is looked at again, in that order.
 */
#include "app/library/add_content.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/app.h"
#include "app/settings/rows.h"
#include "app/shaders/patch_builds.h"
#include "base/text.h"
#include "kit/button.h"
#include "kit/icons.h"
#include "kit/looks.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

void space(float points) {
    ImGui::Dummy({0, points});
}

// Reserves the zone for hover only: the drop itself reaches the app through add_dropped_paths, so
// this area shows state and takes nothing.
void draw_drop_zone(const App& app) {
    const float width = std::max(ImGui::GetContentRegionAvail().x, 100.0f);
    const kit::Response r = kit::reserve(kit::widget_id(0xADDC0), {width, 150}, kit::Sense::Hover);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float h = kit::animate_amount(kit::widget_id(0xADDC1), app.files_hovering, 0.2f);
    const bool full = kit::current_looks().motion == Motion::Full;
    // A cosine of the clock moves p between 0 and 1 about every 4.5 seconds (2 pi / 1.4). Without
    // full motion p rests at 0.5, so the zone keeps its middle look.
    const float p = full ? 0.5f - 0.5f * std::cos(1.4f * static_cast<float>(ImGui::GetTime())) : 0.5f;
    const kit::Colour accent = kit::theme_colour(kit::Slot::accent);
    const float radius = kit::corner_radius(8, 12);
    // The fill's strength runs from 0.03 at rest to 0.14 with files over the window and p at 1;
    // the outline runs from 0.3 to 1.0 in the same way.
    kit::fill_rect(painter, r.rect, radius, kit::scaled(accent, 0.08f * h + 0.03f + 0.03f * p));
    kit::stroke_inside(painter, r.rect, radius, 1.5f, kit::scaled(accent, 0.45f * h + 0.3f + 0.25f * p));
    const ImVec2 c = r.rect.GetCenter();
    const float icon_y = c.y - 30 - 3 * p;
    kit::draw_icon(painter, kit::IconKind::Box, {{c.x - 15, icon_y - 15}, {c.x + 15, icon_y + 15}}, accent);
    const kit::Colour text = kit::theme_colour(kit::Slot::text);
    kit::paint_text_centred(painter, {c.x, c.y + 10},
                            app.files_hovering
                                ? "Let go \u2014 it is shown before anything is written"
                                : "Drop a car, a circuit, a livery or a zip anywhere on this window",
                            {kit::Family::Proportional, 16.0f}, text);
    kit::paint_text_centred(painter, {c.x, c.y + 36},
                            "Content Manager's mods work as they are. Nothing you drop is moved.",
                            {kit::Family::Proportional, 12.0f}, kit::scaled(text, 0.5f));
    // The pulse follows the clock and not input, so each frame has to ask for the next one. With p
    // fixed there is nothing to animate and no frame is asked for.
    if (full && app.window) app.window->request_repaint();
}

// `installed` is only ever set to true here, never cleared, so one flag passed to all the cards
// tells whether at least one item has gone in.
void item_card(App& app, DroppedItem& entry, const std::optional<std::string>& game_folder,
               const std::optional<std::string>& chosen_car, bool& installed) {
    const ac::FoundItem& item = entry.item;
    const std::string title = kit::shown_text(item.name.value_or(item.id));
    const kit::TextStyle name_style{kit::Family::Proportional, 14.0f};
    const kit::Response r = kit::reserve(0, kit::text_size(title, name_style), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, title, name_style,
                    kit::theme_colour(kit::Slot::accent));
    space(4);
    settings::value_row("FOLDER IT WILL TAKE", kit::shown_text(item.id));
    if (item.kind == ac::ContentKind::Livery) {
        // The car named by the archive wins over the chosen one, the same order
        // add_installed_cards uses. With neither, the row stays blank and the button below is
        // disabled.
        std::optional<std::string> on;
        if (item.car)
            on = fmt::format("{} \u2014 the archive said so", *item.car);
        else if (chosen_car)
            on = fmt::format("{} \u2014 the car chosen on the DRIVE page", *chosen_car);
        settings::value_row("ON THE CAR", on.value_or(""));
    }
    // Only an item that has not started gets a button, so a copy under way or finished cannot be
    // started a second time from its card.
    if (std::holds_alternative<InstallNotStarted>(entry.state)) {
        if (entry.installed_at) {
            settings::warning_text(
                fmt::format("Something is already there: {}", utf8_lossy(*entry.installed_at)));
            space(6);
        }
        const bool enabled = install_enabled(entry, game_folder, chosen_car);
        ImGui::BeginDisabled(!enabled);
        const bool pressed =
            settings::action_button(entry.installed_at ? "REPLACE IT" : "INSTALL", true).clicked;
        ImGui::EndDisabled();
        // `enabled` implies that game_folder holds a value, which is what makes the dereference
        // valid. The call changes entry.state, but this branch is already chosen, so the copying
        // row first shows in the next frame.
        if (pressed && enabled) start_item_install(entry, *game_folder, chosen_car);
        // With the game folder known, a livery without a car is the one reason left for a disabled
        // button. The unknown folder has its own warning in draw_mods_section.
        if (!enabled && game_folder)
            settings::warning_text("This livery does not say which car it is for, and no car is chosen yet.");
    } else if (std::holds_alternative<InstallCopying>(entry.state)) {
        patch_build_row(copying_text(entry.progress.get()), app);
    } else if (const auto* done = std::get_if<InstallInstalled>(&entry.state)) {
        settings::value_row("INSTALLED AT", done->text);
        installed = true;
    } else if (const auto* failed = std::get_if<InstallCopyFailed>(&entry.state)) {
        settings::warning_text(failed->text);
    }
}

// What was installed, where, and the way to it in LIBRARY; true when dismissed.
bool installed_card(App& app, const InstalledCard& card) {
    bool dismissed = false;
    const ac::FoundItem& item = card.item;
    settings::settings_section(fmt::format("{} INSTALLED", kind_title(item.kind)), [&] {
        settings::value_row("WHAT", kit::shown_text(item.name.value_or(item.id)));
        settings::value_row("WHERE", utf8_lossy(card.where));
        if (card.car) settings::value_row("ON THE CAR", kit::shown_text(*card.car));
        space(6);
        const bool car = item.kind == ac::ContentKind::Car || item.kind == ac::ContentKind::Livery;
        const bool track = item.kind == ac::ContentKind::Track;
        // A livery is shown through its car, so its target is the car's id and not its own. A
        // livery card without a car gets no button.
        const std::optional<std::string> shown = item.kind == ac::ContentKind::Livery ? card.car : item.id;
        if ((car || track) && shown) {
            if (settings::action_button("SHOW IT IN LIBRARY", false).clicked) {
                app.library.view = car ? LibraryView::Cars : LibraryView::Circuits;
                // A search left over from before could hide the entry, so it goes. The target is
                // kept as a view and an id because the card appears as the look-again starts, when
                // the new catalogue may still be on its way.
                app.library.search.clear();
                app.library.open_when_found = std::pair{app.library.view, *shown};
            }
            ImGui::SameLine(0, 10);
        }
        dismissed = kit::secondary_button("Dismiss", 110, 30).clicked;
    });
    return dismissed;
}

// Only a finished catalogue gives a folder. While app.scan holds the receiver of a running
// look-again the result is none, and install_enabled refuses every item.
std::optional<std::string> game_folder_of(const App& app) {
    if (const auto* c = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan))
        return (*c)->game_folder;
    return std::nullopt;
}

// The pointer leads into the catalogue that app.scan keeps alive, so use it at once and do not
// hold it past a new scan. The index is stored apart from the catalogue, hence the bounds check.
const ac::CarEntry* chosen_car_entry(const App& app) {
    if (const auto* c = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan))
        if (app.chosen_car && *app.chosen_car < (*c)->cars.size()) return &(*c)->cars[*app.chosen_car];
    return nullptr;
}

// The same choice as chosen_car_entry, but returned as a copy of the id, which stays valid when
// app.scan is replaced.
std::optional<std::string> chosen_car_of(const App& app) {
    if (const auto* c = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan))
        if (app.chosen_car && *app.chosen_car < (*c)->cars.size()) return (*c)->cars[*app.chosen_car].id;
    return std::nullopt;
}

}  // namespace

// The name is compared with the folder after it is trimmed and made showable, so " Twin Loose\tGT
// " reads "Twin Loose GT", while an empty name or one equal to the folder leaves the folder alone,
// named once.
std::string livery_car_text(const ac::CarEntry& car) {
    const std::string name = kit::shown_text(trim(car.name));
    if (name.empty() || name == car.id)
        return fmt::format("{} \u2014 the car chosen on the DRIVE page", car.id);
    return fmt::format("{}  \u00b7  folder {} \u2014 the car chosen on the DRIVE page", name, car.id);
}

std::string_view kind_title(ac::ContentKind kind) {
    switch (kind) {
        case ac::ContentKind::Car:
            return "CAR";
        case ac::ContentKind::Track:
            return "TRACK";
        case ac::ContentKind::Livery:
            return "LIVERY";
        case ac::ContentKind::Weather:
            return "WEATHER";
        case ac::ContentKind::ShaderPatch:
            return "CUSTOM SHADERS PATCH";
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // that checks enums can point at a kind added later.
    return "CAR";
}

bool install_enabled(const DroppedItem& entry, const std::optional<std::string>& game_folder,
                     const std::optional<std::string>& chosen_car) {
    if (!game_folder) return false;
    // The optionals count as soon as they are engaged, whatever text they hold. Kinds other than a
    // livery need the game folder alone.
    return entry.item.kind != ac::ContentKind::Livery || entry.item.car || chosen_car;
}

std::string copying_text(const ac::InstallProgress* progress) {
    std::string text = "copying \u2014 a car mod is a few hundred megabytes";
    if (progress) {
        const std::uint64_t total = progress->expected.load();
        // A total of zero means the size is not known yet, and the text stays without figures.
        // Written megabytes round down and the total rounds up: 2,500,000 of 5,000,000 bytes reads
        // "2 of 5 MB", and a tiny mod reads 1 MB in total, not 0.
        if (total > 0)
            text += fmt::format("  \u00b7  {} of {} MB", progress->written.load() / (1024 * 1024),
                                (total + 1024 * 1024 - 1) / (1024 * 1024));
    }
    return text;
}

void start_item_install(DroppedItem& entry, const std::string& game_folder,
                        const std::optional<std::string>& chosen_car) {
    // The counters are made anew before the copy starts, so they begin afresh and the copy and the
    // card share the same object from the first byte.
    entry.progress = std::make_shared<ac::InstallProgress>();
    // Whether to replace is taken from installed_at, the same value that made the button read
    // REPLACE IT, so what is done matches what was offered.
    auto started = ac::start_install_mod(game_folder, entry.item, chosen_car, entry.installed_at.has_value(),
                                         entry.progress);
    if (started)
        entry.state = InstallCopying{std::move(*started)};
    else
        entry.state = InstallCopyFailed{fmt::format("could not start copying: {}", started.error().text)};
}

// Installed and failed items do not count as new. A failed copy that stays listed after the
// look-again therefore does not clear the cards of what went in beside it.
bool new_drop_listed(const DroppedContent& dropped) {
    return !dropped.not_recognised.empty() || !dropped.damaged.empty() || !dropped.scans.empty() ||
           std::ranges::any_of(dropped.items, [](const DroppedItem& entry) {
               return std::holds_alternative<InstallNotStarted>(entry.state) ||
                      std::holds_alternative<InstallCopying>(entry.state);
           });
}

// Unlike new_drop_listed, this counts items in every state, so a failed copy alone keeps the
// "nothing dropped" card away.
bool nothing_dropped_yet(const DroppedContent& dropped, std::size_t installed_cards) {
    return installed_cards == 0 && dropped.items.empty() && dropped.not_recognised.empty() &&
           dropped.damaged.empty() && dropped.scans.empty();
}

std::string damaged_drop_text(const DamagedDrop& drop) {
    return fmt::format("{} is damaged: {}", utf8_lossy(platform::file_name(drop.path)), drop.why);
}

// Each card holds its own copy of the item, so it outlives the entry in `dropped`. Only a livery
// gets a car; for other kinds it stays none and installed_card leaves that row out.
void add_installed_cards(std::vector<InstalledCard>& cards, const DroppedContent& dropped,
                         const std::optional<std::string>& chosen_car) {
    for (const DroppedItem& entry : dropped.items) {
        const auto* done = std::get_if<InstallInstalled>(&entry.state);
        if (!done) continue;
        std::optional<std::string> car;
        if (entry.item.kind == ac::ContentKind::Livery) car = entry.item.car ? entry.item.car : chosen_car;
        cards.push_back({entry.item, done->text, std::move(car)});
    }
}

void draw_mods_section(App& app) {
    const std::optional<std::string> game_folder = game_folder_of(app);
    const std::optional<std::string> chosen_car = chosen_car_of(app);
    draw_drop_zone(app);
    space(16);
    // Done before the cards are drawn, so the old ones are gone in the very frame that first lists
    // the new drop.
    if (new_drop_listed(app.dropped)) app.library.installed.clear();
    // The card is removed after the loop, since erasing inside it would shift the entries still to
    // be drawn.
    std::optional<std::size_t> dismissed;
    for (std::size_t i = 0; i < app.library.installed.size(); ++i) {
        // Each list numbers its cards from its own base (items 0, unrecognised 1000000, installed
        // 2000000, reads 3000000, damaged 4000000). Cards with the same title and buttons would
        // otherwise share widget ids and react together.
        ImGui::PushID(static_cast<int>(2000000 + i));
        if (installed_card(app, app.library.installed[i])) dismissed = i;
        ImGui::PopID();
    }
    if (dismissed)
        app.library.installed.erase(app.library.installed.begin() + static_cast<std::ptrdiff_t>(*dismissed));
    settings::settings_section("DROP IT ON THE WINDOW", [&] {
        settings::hint_text(
            "A car, a circuit, a livery or a weather \u2014 as a folder or a zip. What you drop is copied; "
            "the "
            "original stays where it is.");
        space(6);
        if (game_folder)
            settings::value_row("INTO", utf8_lossy(*game_folder + "/content"));
        else
            settings::warning_text(
                "The game has not been found, so there is nowhere to put anything. Set the install folder on "
                "the "
                "FOLDERS view first.");
        if (const ac::CarEntry* car = chosen_car_entry(app))
            settings::value_row("A BARE LIVERY GOES TO", livery_car_text(*car));
    });
    bool installed = false;
    for (std::size_t i = 0; i < app.dropped.items.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        DroppedItem& entry = app.dropped.items[i];
        settings::settings_section(kind_title(entry.item.kind),
                                   [&] { item_card(app, entry, game_folder, chosen_car, installed); });
        ImGui::PopID();
    }
    for (std::size_t i = 0; i < app.dropped.scans.size(); ++i) {
        ImGui::PushID(static_cast<int>(3000000 + i));
        settings::settings_section("READING WHAT WAS DROPPED",
                                   [&] { patch_build_row(reading_drop_text(app.dropped.scans[i]), app); });
        ImGui::PopID();
    }
    if (nothing_dropped_yet(app.dropped, app.library.installed.size()))
        settings::settings_section("NOTHING DROPPED YET", [] {
            settings::hint_text(
                "Drag a mod or its zip anywhere onto this window. You see what it is and where it goes "
                "before "
                "anything is written.");
        });
    for (std::size_t i = 0; i < app.dropped.not_recognised.size(); ++i) {
        ImGui::PushID(static_cast<int>(1000000 + i));
        settings::settings_section("NOT RECOGNISED", [&] {
            settings::value_row("DROPPED", app.dropped.not_recognised[i]);
            settings::hint_text(
                "Nothing in it looks like a car, a circuit, a livery or a weather preset, so nothing was "
                "copied: a guess could put a whole mod in the wrong place in the game.");
        });
        ImGui::PopID();
    }
    for (std::size_t i = 0; i < app.dropped.damaged.size(); ++i) {
        ImGui::PushID(static_cast<int>(4000000 + i));
        settings::settings_section("DAMAGED", [&] {
            settings::value_row("DROPPED", app.dropped.damaged[i].path);
            settings::warning_text(damaged_drop_text(app.dropped.damaged[i]));
            settings::hint_text("Nothing was copied. Download it again and drop the new copy.");
        });
        ImGui::PopID();
    }
    // `installed` stays true in every frame that draws an installed item, so the second test
    // decides when: it holds the look-again back while another copy is unanswered. This comes
    // after all the loops, so no list changes while it is being walked.
    if (installed && look_again_after_install_due(app.dropped)) {
        add_installed_cards(app.library.installed, app.dropped, chosen_car);
        look_at_content_again(app);
    }
}

}  // namespace vd::app
