// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/widget.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "base/text.h"
#include "kit/context_memory.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

// The opacity scopes now open; only the GUI thread paints, so one stack serves every context.
std::vector<float>& opacity_stack() {
    static std::vector<float> stack;
    return stack;
}

// True only while the toolkit would show its own highlight: the item is the navigation target and
// the keyboard, not the mouse, was used last. Id 0 is ruled out first, because the target is also
// 0 when nothing has the focus.
bool has_keyboard_focus(ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    return id != 0 && g.NavId == id && !g.NavDisableHighlight && g.NavDisableMouseHover &&
           !g.CurrentWindow->DC.NavHideHighlightOneFrame;
}

// Hover is the pointer's alone: the toolkit would also call the item the keyboard focused "hovered".
Response finish(ImGuiID id, const ImRect& rect, Sense sense, bool enabled) {
    // The hover tests below ask about the item added last, so a caller must add its item directly
    // before calling finish.
    constexpr ImGuiHoveredFlags pointer_only =
        ImGuiHoveredFlags_AllowWhenDisabled | ImGuiHoveredFlags_NoNavOverride;
    Response r;
    r.rect = rect;
    r.id = id;
    r.enabled = enabled;
    // An item that only senses hover has no id, so it skips the button logic and can be neither
    // clicked nor focused.
    if (sense == Sense::Hover) {
        r.hovered = ImGui::IsItemHovered(pointer_only);
        return r;
    }
    bool hovered = false;
    r.clicked = ImGui::ButtonBehavior(rect, id, &hovered, &r.held, ImGuiButtonFlags_NoHoveredOnFocus);
    // Lit only where a click lands: the toolkit's own hover test would also light an item that another,
    // taking the pointer first, keeps from being clicked. A disabled item still shows the pointer on it.
    r.hovered = hovered || (!enabled && ImGui::IsItemHovered(pointer_only));
    r.keyboard_focus = has_keyboard_focus(id);
    // A widget with another sense gets the focus flag but no mark from here.
    if (r.keyboard_focus && sense == Sense::Click) draw_focus_mark(rect);
    return r;
}

}  // namespace

bool layout_enabled() {
    return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
}

Response reserve(ImGuiID id, ImVec2 size, Sense sense) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Taken before ItemSize, which moves the cursor on to the next item.
    const ImRect rect(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(size);
    const ImGuiID item = sense == Sense::Hover ? 0 : id;
    // The result, false for an item scrolled out of view, is not used: the caller gets a full
    // response either way.
    ImGui::ItemAdd(rect, item);
    return finish(id, rect, sense, layout_enabled());
}

Response interact(ImGuiID id, const ImRect& rect, Sense sense) {
    // A backdrop is laid first and the card's controls over it: it takes the pointer only where none of
    // them does (the toolkit would otherwise give it to the first item laid under the pointer).
    const bool backdrop = rect.Contains(ImGui::GetCurrentWindow()->Rect());
    // A rectangle that covers the whole window counts as a backdrop. NoNav keeps the keyboard from
    // landing on it, and AllowOverlap lets items added later take the pointer from it.
    const ImGuiItemFlags flags = backdrop ? ImGuiItemFlags_NoNav | ImGuiItemFlags_AllowOverlap : 0;
    // Unlike reserve, this takes no space in the layout: the caller has already placed the
    // rectangle.
    ImGui::ItemAdd(rect, sense == Sense::Hover ? 0 : id, nullptr, flags);
    return finish(id, rect, sense, layout_enabled());
}

void draw_focus_mark(const ImRect& rect) {
    // Painted on the window's foreground, so the widget's own fill and a card's shadow drawn after this
    // call do not cover it; clipped as the widget is.
    const ImGuiWindow& window = *ImGui::GetCurrentWindow();
    ImDrawList& painter = *ImGui::GetForegroundDrawList(window.Viewport);
    painter.PushClipRect(window.ClipRect.Min, window.ClipRect.Max);
    ImRect ring = rect;
    // The bright line is 2 points wide and drawn inside the grown rectangle, so it covers 1 to 3
    // points outside the widget and leaves a 1-point gap. The faint line then covers 3 to 5
    // points. The radius grows by the same amounts to keep the corners parallel.
    ring.Expand(3.0f);
    const float radius = static_cast<float>(corner_radius(6, 10)) + 3.0f;
    const Colour accent = theme_colour(Slot::accent);
    stroke_inside(painter, ring, radius, 2.0f, accent);
    ring.Expand(2.0f);
    stroke_inside(painter, ring, radius + 2.0f, 2.0f, scaled(accent, 0.25f));
    painter.PopClipRect();
}

ImGuiID widget_id(std::uint64_t id) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Seeded with the top of the window's id stack, so the same number under two different pushed
    // ids gives two widgets.
    return ImHashData(&id, sizeof id, window->IDStack.back());
}

ImGuiID purpose_id(ImGuiID id, Purpose purpose, std::uint32_t index) {
    // Hashed on top of the widget's id, so one widget can own several ids that differ by purpose
    // or index. Two uses with the same purpose and index would share one.
    const std::array<std::uint32_t, 2> salt{static_cast<std::uint32_t>(purpose), index};
    return ImHashData(salt.data(), sizeof salt, id);
}

float animate_amount(ImGuiID id, bool on, float full_seconds) {
    // Callers give the time at full motion, and the installed setting is applied here: 0.14 s
    // becomes 0.07 s when motion is reduced.
    return step_amount(id, on, motion_time(full_seconds), std::numeric_limits<double>::infinity());
}

float animate_value(ImGuiID id, float target, float full_seconds) {
    // The record keeps the target (as the bits of a double), where the glide started, and when.
    const double now = ImGui::GetTime();
    const auto key = std::bit_cast<std::uint64_t>(static_cast<double>(target));
    auto [it, inserted] = context_memory().anim.try_emplace(id);
    AnimRecord& r = it->second;
    // A value seen for the first time is shown at its target at once; there is nothing to glide
    // from.
    if (inserted) {
        r = {key, now, target};
        return target;
    }
    const float seconds = motion_time(full_seconds);
    // The value at time `t` on the way to the recorded target, in a straight line. With motion off
    // the time is 0, so the target is returned before the division.
    const auto at = [&](double t) {
        const auto old_target = static_cast<float>(std::bit_cast<double>(r.key));
        if (seconds <= 0.0f) return old_target;
        const float p = std::clamp(static_cast<float>((t - r.time) / seconds), 0.0f, 1.0f);
        return r.value + (old_target - r.value) * p;
    };
    // The value must be worked out before the key and time are overwritten, since `at` reads both.
    // If a glide from 0 to 10 over 0.2 s is turned back to 0 after 0.1 s, the new glide starts
    // from 5 and nothing jumps.
    if (r.key != key) {
        r.value = at(now);
        r.key = key;
        r.time = now;
    }
    const float shown = at(now);
    // Asks for another frame while the value is still on its way; if nothing else caused a
    // repaint, the glide would stand still.
    if (shown != target) request_repaint();
    return shown;
}

// Scopes multiply: 0.5 inside 0.5 paints at 0.25. The opacity is set twice, on our stack for what
// goes through paint_colour and in the toolkit's style for what the toolkit paints itself.
OpacityScope::OpacityScope(float opacity) {
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    opacity_stack().push_back(current_opacity() * o);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * o);
}

// Both pops take the newest entry, so scopes must end in the reverse of the order they were opened
// in.
OpacityScope::~OpacityScope() {
    ImGui::PopStyleVar();
    opacity_stack().pop_back();
}

float current_opacity() {
    const auto& stack = opacity_stack();
    return stack.empty() ? 1.0f : stack.back();
}

// The fill, stroke and text helpers below convert their colour here. Hand them the unfaded colour,
// or the open scopes count twice.
ImU32 paint_colour(Colour c) {
    const float o = current_opacity();
    return straight_rgba32(o < 1.0f ? scaled(c, o) : c);
}

void stroke_inside(ImDrawList& painter, const ImRect& rect, float rounding, float width, Colour colour) {
    // The toolkit centres a stroke on its path, half a point in from the rectangle for a 1-point line.
    const float in = width * 0.5f;
    // AddRect moves its path in by another half point. For a width of 2 the shift here is 0.5, the
    // path runs 1 point inside the edge, and the line covers exactly the outer 2 points. The
    // radius shrinks with the path so that the outer edge keeps the one asked for.
    painter.AddRect(rect.Min + ImVec2(in - 0.5f, in - 0.5f), rect.Max - ImVec2(in - 0.5f, in - 0.5f),
                    paint_colour(colour), std::max(0.0f, rounding - in), 0, width);
}

void fill_rect(ImDrawList& painter, const ImRect& rect, float rounding, Colour colour) {
    painter.AddRectFilled(rect.Min, rect.Max, paint_colour(colour), rounding);
}

namespace {

constexpr int k_corner_steps = 6;
// Each corner has both ends of its arc, so six steps make 7 points and a ring has 28.
constexpr int k_ring_points = 4 * (k_corner_steps + 1);

// The outline of `rect` grown by `grow` (shrunk when negative, never past its middle), clockwise from the
// top-left corner, with the same number of points whatever the radius so rings can be joined.
void ring(const ImRect& rect, float radius, float grow, std::array<ImVec2, k_ring_points>& out) {
    const ImVec2 c = rect.GetCenter();
    const float hw = std::max(0.0f, rect.GetWidth() * 0.5f + grow);
    const float hh = std::max(0.0f, rect.GetHeight() * 0.5f + grow);
    // The radius changes with the size, which keeps the rings' corners concentric, up to half the
    // shorter side. A 100 by 20 rectangle of radius 8 grown by 4 has half sizes 54 and 14 and
    // radius 12.
    const float r = std::clamp(radius + grow, 0.0f, std::min(hw, hh));
    const std::array<ImVec2, 4> centres = {
        ImVec2(c.x - hw + r, c.y - hh + r), ImVec2(c.x + hw - r, c.y - hh + r),
        ImVec2(c.x + hw - r, c.y + hh - r), ImVec2(c.x - hw + r, c.y + hh - r)};
    int n = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 starts at half a turn, pointing left, and each next corner a quarter turn
        // later. With y pointing down this runs clockwise and has to match the order of the
        // centres above.
        const float start = std::numbers::pi_v<float> * (1.0f + 0.5f * static_cast<float>(corner));
        for (int s = 0; s <= k_corner_steps; ++s) {
            const float a = start + 0.5f * std::numbers::pi_v<float> * static_cast<float>(s) / k_corner_steps;
            out[n++] = ImVec2(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a));
        }
    }
}

}  // namespace

void fill_blurred_rect(ImDrawList& painter, const ImRect& rect, float rounding, float blur, Colour colour) {
    if (blur <= 0.0f) {
        fill_rect(painter, rect, rounding, colour);
        return;
    }
    // A smooth step from full strength to nothing across the blur, in four bands.
    constexpr std::array<float, 5> offsets = {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f};
    // The rectangle's own edge is at offset 0 and has half the strength. A blur of 20 puts the
    // rings at -10, -5, 0, 5 and 10 points from it, and the colour is interpolated between them.
    constexpr std::array<float, 5> strength = {1.0f, 0.84f, 0.5f, 0.16f, 0.0f};
    std::array<std::array<ImVec2, k_ring_points>, offsets.size()> rings;
    std::array<ImU32, offsets.size()> colours;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        ring(rect, rounding, offsets[i] * blur, rings[i]);
        colours[i] = paint_colour(scaled(colour, strength[i]));
    }
    const int bands = static_cast<int>(offsets.size()) - 1;
    // Must match what is written below exactly, as the space is reserved up front: 1 + 28 * 5 =
    // 141 vertices, and 3 * 28 + 6 * 28 * 4 = 756 indices.
    const int vertices = 1 + k_ring_points * static_cast<int>(offsets.size());
    const int indices = 3 * k_ring_points + 6 * k_ring_points * bands;
    painter.PrimReserve(indices, vertices);
    const ImVec2 uv = painter._Data->TexUvWhitePixel;
    // Read after PrimReserve, which can start a new vertex offset and set the current index back
    // to 0.
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    painter.PrimWriteVtx(rect.GetCenter(), uv, colours[0]);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        for (const ImVec2& p : rings[i])
            painter.PrimWriteVtx(p, uv, colours[i]);
    }
    // The centre is vertex `base`, so the rings start one after it. The remainder joins the last
    // point to the first: point 28 is point 0 again.
    const auto at = [&](int ring_index, int point) {
        return static_cast<ImDrawIdx>(base + 1 + ring_index * k_ring_points + point % k_ring_points);
    };
    // The inside is a fan of triangles from the centre to the innermost ring, all at full
    // strength.
    for (int p = 0; p < k_ring_points; ++p) {
        painter.PrimWriteIdx(base);
        painter.PrimWriteIdx(at(0, p));
        painter.PrimWriteIdx(at(0, p + 1));
    }
    // Between neighbouring rings, each pair of points spans a four-sided piece made of two
    // triangles.
    for (int b = 0; b < bands; ++b) {
        for (int p = 0; p < k_ring_points; ++p) {
            painter.PrimWriteIdx(at(b, p));
            painter.PrimWriteIdx(at(b + 1, p));
            painter.PrimWriteIdx(at(b + 1, p + 1));
            painter.PrimWriteIdx(at(b, p));
            painter.PrimWriteIdx(at(b + 1, p + 1));
            painter.PrimWriteIdx(at(b, p + 1));
        }
    }
}

ImVec2 text_size(std::string_view text, TextStyle style, float wrap_width) {
    bake_characters_of(text);
    const FontAt f = font(style.family, style.size);
    // The end is passed because a string_view need not be terminated. FLT_MAX means the measuring
    // never stops early at a width.
    return f.font->CalcTextSizeA(f.size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList& painter, ImVec2 top_left, std::string_view text, TextStyle style, Colour colour,
                float wrap_width) {
    // An empty view may hold a null pointer, and AddText takes a null end as a request to look for
    // the terminator.
    if (text.empty()) return;
    bake_characters_of(text);
    const FontAt f = font(style.family, style.size);
    painter.AddText(f.font, f.size, top_left, paint_colour(colour), text.data(), text.data() + text.size(),
                    wrap_width);
}

std::string fitted_text(std::string_view text, TextStyle style, float width) {
    // Text that fits is returned untouched, trailing spaces included.
    if (text_size(text, style).x <= width) return std::string(text);
    constexpr std::string_view k_ellipsis = "\u2026";
    // The longest run of whole characters that fits with the ellipsis, found by halving.
    std::vector<std::size_t> ends;  // where each character ends
    // Cuts are made only at these ends, so no character is split. A byte that starts no sequence
    // counts as one character, which also keeps the loop moving.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8_sequence_length(text, at);
        at += n == 0 ? 1 : n;
        ends.push_back(at);
    }
    std::size_t lo = 0;  // characters known to fit
    std::size_t hi = ends.size();
    while (lo < hi) {
        // Rounded up, so that `mid` is always above `lo`. With 3 and 4 left it tries 4; rounding
        // down would try 3 again and never finish.
        const std::size_t mid = (lo + hi + 1) / 2;
        // Spaces before the cut are dropped, so the ellipsis follows the last word directly. The
        // final text is built the same way, or it could differ from what was measured.
        const std::string candidate = std::string(trim_end(text.substr(0, ends[mid - 1]))).append(k_ellipsis);
        if (text_size(candidate, style).x <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // When not even one character fits, the ellipsis stands alone, whatever its width.
    const std::string_view kept = lo == 0 ? std::string_view() : trim_end(text.substr(0, ends[lo - 1]));
    return std::string(kept).append(k_ellipsis);
}

std::vector<std::string> wrapped_lines(std::string_view text, TextStyle style, float width,
                                       std::size_t max_lines) {
    std::vector<std::string> lines;
    if (max_lines == 0 || text.empty()) return lines;
    bake_characters_of(text);
    const FontAt f = font(style.family, style.size);
    // The toolkit's wrapping wants a factor of the font's own size, not a size in points: 26 on a
    // font of 13 is 2.
    const float scale = f.size / f.font->FontSize;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        // One line is made per round, and wrapping never looks past the next line break.
        const char* const paragraph_end = std::find(at, end, '\n');
        const char* stop =
            width > 0 ? f.font->CalcWordWrapPositionA(scale, at, paragraph_end, width) : paragraph_end;
        // Nothing was taken: either the paragraph is empty or its first character is wider than
        // the line. Stepping over one whole character makes sure the loop ends.
        if (stop <= at)
            stop = at + std::max<std::size_t>(
                            1, utf8_sequence_length(text, static_cast<std::size_t>(at - text.data())));
        // Brings an empty paragraph back to its line break, so it gives an empty line: "a\n\nb"
        // makes "a", "" and "b".
        stop = std::min(stop, paragraph_end);
        const char* next = stop;
        // Blanks at a break belong to neither line, so the next one starts with its word.
        while (next < paragraph_end && (*next == ' ' || *next == '\t'))
            ++next;
        if (next == paragraph_end && next < end) ++next;  // the line break itself
        // The last line allowed takes all the text that is left, with line breaks as spaces, and
        // fitted_text shortens it. If the rest fits after all, it is shown without an ellipsis:
        // "a\nb" in one wide line is "a b".
        if (lines.size() + 1 == max_lines && next < end) {
            std::string rest(at, end);
            std::ranges::replace(rest, '\n', ' ');
            lines.push_back(fitted_text(rest, style, width));
            return lines;
        }
        lines.emplace_back(trim_end(std::string_view(at, stop)));
        at = next;
    }
    return lines;
}

std::string path_with_breaks(std::string_view path, TextStyle style, float width) {
    std::string out;
    std::string line;
    std::size_t at = 0;
    while (at < path.size()) {
        // A piece ends just after its separator, so lines break behind a slash of either kind:
        // "/home/user" is "/", "home/" and "user".
        const std::size_t separator = path.find_first_of("/\\", at);
        const std::size_t piece_end = separator == std::string_view::npos ? path.size() : separator + 1;
        const std::string_view piece = path.substr(at, piece_end - at);
        // A piece wider than the line still gets a line of its own. Testing for an empty line
        // first keeps a break from being put before it.
        if (!line.empty() && text_size(line + std::string(piece), style).x > width) {
            out += line;
            out += '\n';
            line.clear();
        }
        line += piece;
        at = piece_end;
    }
    return out + line;
}

void paint_text_centred(ImDrawList& painter, ImVec2 centre, std::string_view text, TextStyle style,
                        Colour colour) {
    paint_text(painter, centred_at(centre, text_size(text, style)), text, style, colour);
}

void paint_text_left_centred(ImDrawList& painter, ImVec2 at, std::string_view text, TextStyle style,
                             Colour colour) {
    // `at` is the left end of the text's middle line; only the height is halved.
    paint_text(painter, {at.x, at.y - text_size(text, style).y * 0.5f}, text, style, colour);
}

void paint_text_right_centred(ImDrawList& painter, ImVec2 at, std::string_view text, TextStyle style,
                              Colour colour) {
    const ImVec2 size = text_size(text, style);
    // Here `at` is the right end, so the full width is taken off.
    paint_text(painter, {at.x - size.x, at.y - size.y * 0.5f}, text, style, colour);
}

void show_pointing_hand() {
    // The toolkit goes back to the arrow with each new frame, so call this in every frame the hand
    // should show.
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace vd::kit
