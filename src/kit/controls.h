#pragma once

// The launcher's own controls for editing values: a search field with a magnifier, a stepped slider, an
// on/off switch and a segmented choice with a sliding underline. The page calls them every frame with
// the value it owns; they edit it in place or report the choice. The rules that decide values are plain
// functions, so they can be checked without drawing.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/widget.h"

namespace vd::kit {

// ---- rules ----

// The value under a pointer `t` (0..1) of the way along a slider from `lo` to `hi` (lo <= hi), snapped to
// whole steps from `lo` when `step` > 0 and kept within the bounds.
double slider_value_at(double t, double lo, double hi, double step);
// How far along `track` the pointer at `x` is, 0..1.
double slider_pointer_fraction(float x, float track_left, float track_right);
// Stores `next` in `value` when it differs by more than rounding noise; true when it did.
bool slider_store(double& value, double next);
// The filled share of the track: 0 when the bounds are equal.
double slider_fraction(double value, double lo, double hi);

// The widths of a segmented choice's options (label + 24 each) and which one is shown as chosen: a
// selection past the end counts as the last option. None without options.
struct SegmentLayout {
    std::vector<float> widths;
    float total = 0.0f;
    std::size_t chosen = 0;
    float underline_x = 0.0f;  // from the control's left edge
    float underline_width = 0.0f;
};
std::optional<SegmentLayout> segment_layout(std::span<const float> label_widths, std::size_t selected);

// ---- controls ----

// A 30-point field with a magnifier over the caller's buffer; `id_text` keeps its ids apart from other
// search fields. Answers with the text edit's response (changed, focused).
Response search_field(std::string_view id_text, std::string& buffer, std::string_view hint, float width);

// A 22-point track from `lo` to `hi`; a click or drag stores the snapped value under the pointer. True
// when the value changed. Bounds are the caller's contract: lo <= hi, neither NaN.
bool stepped_slider(std::uint64_t id, double& value, double lo, double hi, double step, float width);

// A 40 x 22 switch; a click or the keyboard's activation flips `flag` (the response then says changed).
Response toggle_switch(std::string_view id_text, bool& flag);

// One labelled area per option, the chosen one underlined. The index clicked this frame, or none.
// Without options it draws nothing.
std::optional<std::size_t> segmented_choice(std::uint64_t id, std::span<const std::string_view> labels,
                                            std::size_t selected, float height);

}  // namespace vd::kit
