#pragma once

// Small pieces of text and filler the pages repeat: the accent heading, a one-line text cut with "…" to
// fit, the "nothing matches" block, the dim note, the empty-state card and the labelled value tile.
// The painters draw at a point and take no layout space; the blocks take theirs like any widget.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>

#include "kit/colour.h"
#include "kit/widget.h"

namespace vd::kit {

// `text` on one row no wider than `width`: whole when it fits, else cut after the last character that
// fits together with "…" (wherever that is, mid-word too), never inside a UTF-8 sequence. When not even
// "…" fits, "…" alone.
std::string fit_one_line(std::string_view text, float width,
                         const std::function<float(std::string_view)>& measure);

void paint_small_heading(ImDrawList& painter, ImVec2 at, std::string_view text);

// One line of proportional text, its left edge at `x` and its middle at `y`, cut with "…" to `width`.
// An empty text paints nothing.
void paint_wrapped_text(ImDrawList& painter, float x, float y, std::string_view text, float size,
                        Colour colour, float width);

// paint_wrapped_text's line followed by a dimmed `note` (the folder that tells two same-named cars apart):
// the text keeps up to two thirds of the width, the note (a little smaller) has the rest. An empty note
// paints the text alone.
void paint_text_with_note(ImDrawList& painter, float x, float y, std::string_view text, std::string_view note,
                          float size, Colour colour, float width);

// 30 points of space, then "Nothing matches that." centred.
void space_then_block();
// The centred "Nothing matches that." line of an empty filtered list.
void nothing_matches_row();
// 20 points of space, then the text wrapped at the layout's width, dimmed.
void dim_note(std::string_view text);

// A card across the available width, 96 points high or as high as the wrapped message needs, with a
// bookmark and the message.
Response empty_state_card(std::string_view message);

// A tile with a small label and a one-line value at opacity `opacity`; a blank value shows "—".
void labelled_value(ImDrawList& painter, const ImRect& rect, std::string_view label, std::string_view value,
                    float opacity);

}  // namespace vd::kit
