#pragma once

// The launcher's buttons: the coloured family (accent and warm), which lightens under the pointer,
// darkens when pressed, breathes while busy and sweeps a sheen across on hover, and the quieter
// secondary button. Each takes its own space and answers with its response.

#include <optional>
#include <string_view>

#include "kit/colour.h"
#include "kit/widget.h"

namespace vd::kit {

struct ButtonLook {
    Colour fill;
    std::optional<Colour> tint;    // painted over the fill
    std::optional<Colour> border;  // 1 point, inside
    Colour label;
};

// `busy_dark` is how much darker a busy button is at this moment (0..0.25).
ButtonLook coloured_button_look(Colour colour, bool enabled, float hover, float press, float busy_dark);
ButtonLook secondary_button_look(bool enabled, float hover);

// The label's size in points for a button `height` high.
float coloured_label_size(float height);

// Where the centre of the sheen band is, `s` (0..1) of the way through its sweep.
float sheen_centre(const ImRect& rect, float s);

// Busy only changes the look; the caller decides what a click while busy does.
Response coloured_button(std::string_view label, float width, float height, bool busy, Colour colour);
Response accent_button(std::string_view label, float width, float height, bool busy);
Response warm_button(std::string_view label, float width, float height);
Response secondary_button(std::string_view label, float width, float height);

}  // namespace vd::kit
