#pragma once

// What the kit's own widgets share: reserving space and reading the pointer, per-purpose ids, the two
// kinds of animated values, a stack of opacities that fades whole groups, and the painting helpers the
// toolkit lacks (strokes inside a shape, blurred rectangles, text placed by an anchor).
// GUI thread only, inside a frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colour.h"
#include "kit/fonts.h"

namespace vd::kit {

// What a widget's space reports for this frame.
struct Response {
    ImRect rect;
    ImGuiID id = 0;
    bool hovered = false;  // the pointer is on it and a click would land there (or the layout is disabled);
                           // never the keyboard
    bool clicked = false;  // a primary click, or the keyboard's activation of the focused widget
    bool held = false;     // the primary button went down on it and is still down
    bool changed = false;  // the widget changed the value it edits
    bool focused = false;  // a text edit has the keyboard
    // The keyboard's focus is on it while the keyboard is being used (a mouse click hides it again); the
    // kit draws its focus mark around the widget then.
    bool keyboard_focus = false;
    bool enabled = true;
};

enum class Sense : std::uint8_t { Hover, Click, Drag };

// Whether the current layout takes input (the toolkit's disabled blocks turn it off).
bool layout_enabled();

// Takes `size` at the layout's cursor. Hover sensing takes no clicks and no keyboard focus.
Response reserve(ImGuiID id, ImVec2 size, Sense sense);
// An interaction area over a rectangle the caller placed; takes no layout space. An area that covers its
// whole window (a backdrop that closes a card) is never a stop of the keyboard's focus, and the pointer
// goes to the controls laid over it first.
Response interact(ImGuiID id, const ImRect& rect, Sense sense);

// The kit's focus mark: a ring in the accent just outside `rect`, over whatever is painted there later.
void draw_focus_mark(const ImRect& rect);

// ---- ids ----

// A caller's 64-bit id, made unique within the current id scope.
ImGuiID widget_id(std::uint64_t id);

// One slot per purpose of one widget. The hover tag is the same for every widget.
enum class Purpose : std::uint32_t { Hover = 1, Selection, Press, Sheen, Value, Width, Focus };
ImGuiID purpose_id(ImGuiID id, Purpose purpose, std::uint32_t index = 0);

// ---- animated values (kept for the run in the context's memory) ----

// Moves linearly towards 1 while `on`, towards 0 while not, the whole way in motion_time(full_seconds);
// first seen, it starts where the flag is.
float animate_amount(ImGuiID id, bool on, float full_seconds);

// Takes the first target as it is; when the target changes, glides linearly from where it is to the new
// one in motion_time(full_seconds).
float animate_value(ImGuiID id, float target, float full_seconds);

// ---- opacity ----

// Everything painted through `paint_colour` inside the scope, and the toolkit's own widgets, are faded
// by `opacity` on top of the scopes around it.
class OpacityScope {
  public:
    explicit OpacityScope(float opacity);
    ~OpacityScope();
    OpacityScope(const OpacityScope&) = delete;
    OpacityScope& operator=(const OpacityScope&) = delete;
};
float current_opacity();

// The toolkit's colour for a kit colour, faded by the current opacity.
ImU32 paint_colour(Colour c);

// ---- painting ----

// A rectangle's outline drawn wholly inside it.
void stroke_inside(ImDrawList& painter, const ImRect& rect, float rounding, float width, Colour colour);
void fill_rect(ImDrawList& painter, const ImRect& rect, float rounding, Colour colour);

// `rect` filled with `colour` and blurred over `blur` points: full strength from blur / 2 inside the
// edge, fading to nothing blur / 2 outside it.
void fill_blurred_rect(ImDrawList& painter, const ImRect& rect, float rounding, float blur, Colour colour);

struct TextStyle {
    Family family = Family::Proportional;
    float size = 14.0f;
};
ImVec2 text_size(std::string_view text, TextStyle style, float wrap_width = 0.0f);

// Where text of `size` goes so that the point `at` is its centre.
inline ImVec2 centred_at(ImVec2 at, ImVec2 size) {
    return {at.x - size.x * 0.5f, at.y - size.y * 0.5f};
}
void paint_text(ImDrawList& painter, ImVec2 top_left, std::string_view text, TextStyle style, Colour colour,
                float wrap_width = 0.0f);
// `text` as it fits one line of `width` points: whole, or cut after a whole character and ended with "…".
std::string fitted_text(std::string_view text, TextStyle style, float width);
// `text` wrapped at `width` as paint_text wraps it, in at most `max_lines` lines: when more would follow,
// the last line holds the rest cut with "…". Line breaks in the text end lines too.
std::vector<std::string> wrapped_lines(std::string_view text, TextStyle style, float width,
                                       std::size_t max_lines);
// A path with line breaks after its separators (slashes and backslashes), so that each line is no wider than
// `width` where it can be: a line ends at a folder's end, never inside a name or after the dot of "race.ini".
// A text without separators comes back as it is.
std::string path_with_breaks(std::string_view path, TextStyle style, float width);
void paint_text_centred(ImDrawList& painter, ImVec2 centre, std::string_view text, TextStyle style,
                        Colour colour);
// Text starting at `at.x` (or ending there), its height centred on `at.y`.
void paint_text_left_centred(ImDrawList& painter, ImVec2 at, std::string_view text, TextStyle style,
                             Colour colour);
void paint_text_right_centred(ImDrawList& painter, ImVec2 at, std::string_view text, TextStyle style,
                              Colour colour);

void show_pointing_hand();

}  // namespace vd::kit
