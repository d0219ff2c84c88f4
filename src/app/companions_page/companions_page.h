#pragma once

// COMPANIONS: the programs that start with the game, in their order, the maker's two engineers, the known
// tools found on this machine and a form to add any program. Everything acts on the settings' list and
// is saved in the frame it changed. Drawn inside the frame's scroll area.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pages.h"
#include "chrome/window_runner.h"
#include "instance/file_dialog.h"
#include "kept/presets.h"
#include "kept/settings.h"
#include "platform/platform.h"

namespace vd::app {

struct Notice;

// The "Add any program" form, kept from frame to frame.
struct AddProgramForm {
    instance::BrowseSlot pick;  // the open file dialog, if any
    std::string name_text;
    std::string path_text;
    std::optional<std::string> message;  // the line under the form
    bool message_ok = false;
};

// The page's own state in the App.
struct CompanionsPageState {
    AddProgramForm add_program;
};

// A program known by name that is on this machine.
struct KnownTool {
    std::string label;
    std::string path;
    bool operator==(const KnownTool&) const = default;
};

struct EngineerCard {
    std::string_view name;
    std::string_view blurb;
    std::string_view address;
    bool made_for_this_launcher = false;
};

inline constexpr std::string_view k_engineer_site = "https://tovik.dev/lapwise";
inline constexpr std::string_view k_engineer_repository = "https://github.com/Tovik/lapwise";

inline constexpr EngineerCard k_engineer_cards[] = {
    {"Lapwise", "Your engineer: every lap read, and what to change, with the reasons.", k_engineer_site,
     true},
    {"Lapwise", "The same engineer in a terminal, for a second screen or a small machine.",
     k_engineer_repository, true},
};

inline constexpr float k_added_delay = 2.0f;

// A companion as the page adds it: no arguments, two seconds after the one before, on, closed with the game.
kept::Companion new_companion(std::string name, std::string path);

// The name a path gives when none is typed: its file stem, invalid bytes replaced; empty without one.
std::string name_from_path(std::string_view path);

// Appends { label, the first candidate that is a regular file }, or nothing when none is.
void first_existing_path(std::vector<KnownTool>& tools, std::string_view label,
                         const std::vector<std::string>& candidates);

// SimHub and Crew Chief from the program folders (the 32-bit one first; those of the game's Proton prefix
// where it has one), then the engineer when it is known; less every tool whose path is already in the list.
std::vector<KnownTool> known_tools(const platform::Os& os, const std::optional<std::string>& engineer_path,
                                   const std::vector<kept::Companion>& listed,
                                   const std::optional<std::string>& game_prefix = std::nullopt);

// "Add": the trimmed path must be a regular file; the name is the trimmed Name, else the path's stem.
// True when the list grew (the form is emptied and an open dialog's answer dropped); a refusal only sets
// the message.
bool add_program(AddProgramForm& form, std::vector<kept::Companion>& companions);

// Takes the dialog's answer without waiting: a chosen path fills the path field, and the Name too while
// it is blank. True while the dialog is still open.
bool take_dialog_answer(AddProgramForm& form);

// One press on a companion card.
struct CardPress {
    enum class Kind : std::uint8_t { StartNow, Up, Down, Remove };
    Kind kind = Kind::StartNow;
    std::size_t index = 0;
    bool operator==(const CardPress&) const = default;
};

// Acts on a press: moves or removes the entry, or starts it now (not to be closed with the game). The
// notice of a start, when there is one.
std::optional<std::string> apply_card_press(platform::Os& os, std::vector<kept::Companion>& companions,
                                            const CardPress& press);

// The engineer cards' grid: columns for a width.
int engineer_columns(float width);

// What the page draws with.
struct CompanionsPageParts {
    kept::Settings& kept;
    std::optional<Notice>& notice;
    double now = 0;
    const std::optional<std::string>& engineer_path;
    AddProgramForm& form;
    platform::Os& os;
    std::string_view data_folder;
    chrome::WindowHandle* window = nullptr;       // for the repaint while a dialog is open
    std::optional<std::string> game_prefix = {};  // the game's Proton prefix, off Windows
};

// Draws the page; true when the settings changed and were saved this frame.
bool draw_companions_page(const CompanionsPageParts& parts);

// The page in the frame, inside a scroll area of its own.
void show_companions_page(App& app, const PageFrame& frame);

}  // namespace vd::app
