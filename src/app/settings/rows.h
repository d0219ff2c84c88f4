#pragma once

// The rows the settings sections are built from, and shared with the patch and mods cards: a label with
// a value, a text field, a folder field with Browse, a switch, a quiet paragraph, a warning line and a
// button sized to its label; the framed section they stand in; and the two path rules of typed folders.
//
// Rows keep nothing between frames: what lasts (the text being edited, a switch's value, an open file
// dialog) belongs to the caller, who hands it in every frame. GUI thread only, inside a frame.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "instance/file_dialog.h"
#include "kit/widget.h"
#include "platform/platform.h"

namespace vd::settings {

// ---- rules ----

// The path a typed text stands for: none for a blank text; "~/" at the start becomes `home` (when
// known); anything else is the trimmed text as it stands ("~" alone and "~\" too).
std::optional<std::string> path_from_text(std::string_view text, std::optional<std::string_view> home);
// The same with the machine's HOME.
std::optional<std::string> path_from_text(std::string_view text, const platform::Os& os);

// A warning when `path` is not a folder holding an entry named `entry` (file or folder); none for no path.
std::optional<std::string> check_folder(const std::optional<std::string>& path, std::string_view entry);

// The label column of a labelled row in a host `available` points wide: 190 points, narrower in a
// narrow host (38 % of it, never under 90) so that the field beside it keeps its room.
float label_column_width(float available);
// A field's width where `remaining` points are left in the row and `beside` of them go to what follows
// it: all but those, at least 120 points, and never past the row's end less a small gap.
float field_width(float remaining, float beside);

// An action button's width for a label `label_width` points wide in the display face: label plus 40,
// at least 120.
float action_button_width(float label_width);

// What a folder field's Browse button does with the dialog's answer, in the caller's terms.
struct BrowseResult {
    bool repaint_soon = false;            // still waiting: look again in 0.2 s
    std::optional<std::string> new_text;  // a folder was chosen: it replaces the field's text
    std::optional<std::string> failure;   // no dialog could be shown: say so under the field
};
BrowseResult take_browse_answer(instance::BrowseSlot::Polled polled);

// ---- the framed section ----

// A framed section: the title at 12 points in the accent colour, 10 points, the body, all inside a
// raised frame, then 12 points. Rows inside reach to the frame's inner edge.
void settings_section(std::string_view title, const std::function<void()>& body);

// ---- rows ----

void value_row(std::string_view label, std::optional<std::string> value);
// The rows' one-line text field on its own (14 points, 26 tall), `width` wide, where the cursor stands;
// `id` tells fields apart. True when edited this frame.
bool text_field(std::string_view id, std::string_view hint, std::string& text, float width, bool masked);
// True when the text was edited this frame. `masked` shows no characters (a password).
bool text_field_row(std::string_view label, std::string_view hint, std::string& text, bool masked);

// A folder field's Browse button between frames: the dialog it waits for, and why the last press showed
// no dialog at all.
struct FolderBrowse {
    instance::BrowseSlot slot;
    std::optional<std::string> failure;
};
void folder_field_row(std::string_view label, std::string_view hint, std::string& text, FolderBrowse& browse,
                      platform::Os& os);

// True when the value changed this frame (the switch, or a click on the label).
bool toggle_row(bool& value, std::string_view label, std::string_view description);
void hint_text(std::string_view text);
void warning_text(std::string_view text);
kit::Response action_button(std::string_view label, bool primary);

}  // namespace vd::settings
