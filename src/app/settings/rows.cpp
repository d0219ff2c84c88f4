// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/settings/rows.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>
#include <algorithm>

#include "base/text.h"
#include "kit/button.h"
#include "kit/context_memory.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "platform/paths.h"

namespace vd::settings {

namespace {

// The widest the label column gets, reached from 500 points of available width (500 * 0.38 = 190).
constexpr float k_label_width = 190.0f;
constexpr float k_label_height = 18.0f;
constexpr kit::TextStyle k_label_style{kit::Family::Proportional, 12.0f};
constexpr kit::TextStyle k_body_style{kit::Family::Proportional, 14.0f};
constexpr kit::TextStyle k_small_style{kit::Family::Proportional, 12.0f};

kit::Colour accent() {
    return kit::theme_colour(kit::Slot::accent);
}
kit::Colour accent_warm() {
    return kit::theme_colour(kit::Slot::accent_warm);
}
kit::Colour text_colour() {
    return kit::theme_colour(kit::Slot::text);
}

// Explicit vertical space: the settings lay out with no item spacing of their own.
void space(float points) {
    ImGui::Dummy({0, points});
}

// The rows of a section reach its inner edge and no further: the window's work and content regions end
// there while the section is drawn, so fields, wrapped text and right-aligned things all stop at it.
class RightEdge {
  public:
    // Takes the smaller of the present edge and `right`, so a nested scope can narrow the region
    // but never widen it. The window is kept so that the destructor restores the same one.
    explicit RightEdge(float right) : window_(ImGui::GetCurrentWindow()) {
        saved_work_ = window_->WorkRect.Max.x;
        saved_content_ = window_->ContentRegionRect.Max.x;
        window_->WorkRect.Max.x = std::min(saved_work_, right);
        window_->ContentRegionRect.Max.x = std::min(saved_content_, right);
    }
    ~RightEdge() {
        window_->WorkRect.Max.x = saved_work_;
        window_->ContentRegionRect.Max.x = saved_content_;
    }
    RightEdge(const RightEdge&) = delete;
    RightEdge& operator=(const RightEdge&) = delete;

  private:
    ImGuiWindow* window_;
    float saved_work_ = 0;
    float saved_content_ = 0;
};

// One horizontal row: items placed left to right, each centred on the row's middle.
class Row {
  public:
    // Starts at the cursor's present position and is at least as tall as one of the toolkit's
    // framed widgets. The calls go `place`, the item, `next`, and so on, with `end` last.
    explicit Row(float height)
        : origin_(ImGui::GetCursorScreenPos()),
          height_(std::max(ImGui::GetFrameHeight(), height)),
          x_(origin_.x) {}

    // Puts the cursor where an item `item_height` tall goes next.
    void place(float item_height) {
        // The spare height is split evenly: an 18 point label in a 30 point row starts 6 points
        // down.
        ImGui::SetCursorScreenPos({x_, origin_.y + (height_ - item_height) / 2});
    }
    // After an item: the next one starts `gap` points to its right.
    void next(float gap) { x_ = ImGui::GetItemRectMax().x + gap; }
    // Measured to the content region's edge, which `RightEdge` pulls in, so a field sized from
    // this stops inside its section.
    float remaining() const { return ImGui::GetContentRegionMaxAbs().x - x_; }
    // Ends the row and leaves `after` points below it.
    void end(float after) {
        // Reserves the row from its origin whatever the items did to the cursor, so the space
        // below does not depend on the last item's height.
        ImGui::SetCursorScreenPos(origin_);
        ImGui::Dummy({1, height_});
        space(after);
    }

  private:
    ImVec2 origin_;
    float height_;
    float x_;
};

// Text drawn through the toolkit's own widgets at a kit size.
class FontScope {
  public:
    explicit FontScope(kit::TextStyle style) : window_(ImGui::GetCurrentWindow()) {
        const kit::FontAt f = kit::font(style.family, style.size);
        ImGui::PushFont(f.font);
        saved_scale_ = window_->FontWindowScale;
        // The toolkit draws at the font's own size times the window's scale, so the wanted size is
        // divided by the font's size. Asking for 14 points of a font built at 28 halves the scale.
        ImGui::SetWindowFontScale(saved_scale_ * f.size / (f.font->FontSize * f.font->Scale));
    }
    ~FontScope() {
        // The scale belongs to the window and not to the font stack, so popping the font alone
        // would leave later text at the wrong size.
        ImGui::SetWindowFontScale(saved_scale_);
        ImGui::PopFont();
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

  private:
    ImGuiWindow* window_;
    float saved_scale_ = 1.0f;
};

// The label is reserved with id 0 and hover only, since it takes no clicks. The text is centred in
// the cell and not wrapped.
void label_cell(Row& row, std::string_view label, float width) {
    row.place(k_label_height);
    const kit::Response r = kit::reserve(0, {width, k_label_height}, kit::Sense::Hover);
    kit::paint_text_centred(*ImGui::GetWindowDrawList(), r.rect.GetCenter(), label, k_label_style, accent());
    row.next(0);
}

// A paragraph wrapped at the available width.
void paragraph(std::string_view text, kit::TextStyle style, kit::Colour colour) {
    // Kept at one point or more, since the available width can shrink to nothing in a very narrow
    // window.
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 size = kit::text_size(text, style, width);
    const kit::Response r = kit::reserve(0, size, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, colour, width);
}

bool field(std::string_view label, std::string_view hint, std::string& text, float width,
           ImGuiInputTextFlags flags) {
    // The face is set before the input is submitted, because the toolkit takes the field's height
    // from the current font and the frame padding.
    FontScope face(k_body_style);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {10, 7});
    ImGui::SetNextItemWidth(width);
    // The "##" hides the label, which then serves only as the id. Two fields with the same label
    // need different id scopes, or the toolkit treats them as one.
    const std::string id = fmt::format("##{}", label);
    // A string view need not end in a null character, and the toolkit takes a C string, hence the
    // copy.
    const std::string hint_copy(hint);
    const bool edited = ImGui::InputTextWithHint(id.c_str(), hint_copy.c_str(), &text, flags);
    ImGui::PopStyleVar();
    // Comes after the input, so characters typed in this frame are included.
    kit::bake_characters_of(text);
    kit::bake_characters_of(hint);
    return edited;
}

float text_field_height() {
    return 26.0f;
}

}  // namespace

// Only a leading "~/" is replaced by the home folder: with home "/home/x", " ~/games " becomes
// "games" joined to "/home/x". A lone "~" or "~name/games" stays as typed, as does "~/games" when
// there is no home. Blank text gives no path.
std::optional<std::string> path_from_text(std::string_view text, std::optional<std::string_view> home) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    if (home && trimmed.starts_with("~/")) return platform::join(*home, trimmed.substr(2));
    return std::string(trimmed);
}

std::optional<std::string> path_from_text(std::string_view text, const platform::Os& os) {
    // Held in a local because the view passed on points into it; the result is a string of its
    // own.
    const std::optional<std::string> home = os.env("HOME");
    return path_from_text(text, home ? std::optional<std::string_view>(*home) : std::nullopt);
}

// Gives the complaint to show, or none. No path at all is not a complaint, so an empty field
// raises no warning.
std::optional<std::string> check_folder(const std::optional<std::string>& path, std::string_view entry) {
    if (!path) return std::nullopt;
    if (platform::file_kind(*path) != platform::FileKind::Folder) {
        return fmt::format("{} is not a folder", kit::path_text(*path));
    }
    // Asked only once the path is known to be a folder. Anything by the entry's name will do, file
    // or folder.
    if (platform::file_kind(platform::join(*path, entry)) == platform::FileKind::Missing) {
        return fmt::format("{} has no {} in it \u2014 is that the right folder?", kit::path_text(*path),
                           entry);
    }
    return std::nullopt;
}

float label_column_width(float available) {
    // Takes 38% of the width within limits: 200 points gives 90 and not 76, 400 gives 152, and 500
    // or more gives 190.
    return std::clamp(available * 0.38f, 90.0f, k_label_width);
}

float field_width(float remaining, float beside) {
    const float room = remaining - beside;
    // With 400 points remaining and 130 beside, the field gets 270. With 200 remaining only 70
    // would be left, so the field takes 120 and no longer makes full room for its neighbour. With
    // 100 remaining it takes 94, all but 6 points.
    return std::max(1.0f, room >= 120.0f ? room : std::min(120.0f, remaining - std::min(beside, 6.0f)));
}

float action_button_width(float label_width) {
    // Leaves 20 points on each side of the label. Labels up to 80 points wide share the minimum of
    // 120, so short buttons come out equal.
    return std::max(120.0f, label_width + 40.0f);
}

// Turns the outcome of a poll into what the row must do. Cancelling sets nothing, so the text
// already in the field stays.
BrowseResult take_browse_answer(instance::BrowseSlot::Polled polled) {
    using enum instance::BrowseSlot::Outcome;
    BrowseResult result;
    switch (polled.outcome) {
        case Waiting:
            result.repaint_soon = true;
            break;
        case Chosen:
            result.new_text = std::move(polled.text);
            break;
        case Failed:
            result.failure = std::move(polled.text);
            break;
        case Cancelled:
        case Nothing:
            break;
    }
    return result;
}

void settings_section(std::string_view title, const std::function<void()>& body) {
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The panel's height is known only after the body has run, yet the panel must lie beneath it.
    // The body is drawn into channel 1 and the background later into channel 0; merging puts
    // channel 0 first.
    ImDrawListSplitter layers;
    layers.Split(&painter, 2);
    layers.SetCurrentChannel(&painter, 1);
    // With the vertical spacing at zero, the gaps in a section are just those asked for through
    // `space`.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 0});
    // Lets two sections use the same field and button labels without their ids clashing.
    ImGui::PushID(title.data(), title.data() + title.size());

    ImGui::SetCursorScreenPos({origin.x + 18, origin.y + 16});
    ImGui::BeginGroup();
    {
        // The inner block ends this scope before the group closes, so the window's own edges are
        // back when the panel is drawn at full width.
        RightEdge edge(origin.x + width - 18);
        const kit::Response heading =
            kit::reserve(0, kit::text_size(title, k_label_style), kit::Sense::Hover);
        kit::paint_text(painter, heading.rect.Min, title, k_label_style, accent());
        space(10);
        body();
    }
    ImGui::EndGroup();
    // Must directly follow `EndGroup`, while the group is still the toolkit's last item.
    const float bottom = ImGui::GetItemRectMax().y + 16;

    layers.SetCurrentChannel(&painter, 0);
    const ImRect frame(origin, {origin.x + width, bottom});
    const float radius = kit::corner_radius(8, 12);
    kit::fill_blurred_rect(painter, {frame.Min + ImVec2(0, 6), frame.Max + ImVec2(0, 6)}, radius, 18,
                           kit::Colour{0, 0, 0, 70});
    kit::fill_rect(painter, frame, radius, kit::surface_colour());
    kit::stroke_inside(painter, frame, radius, 1.0f, kit::scaled(kit::theme_colour(kit::Slot::line), 0.8f));
    layers.Merge(&painter);

    // Reserves the whole panel. With the origin at y = 100 and content ending at 300, the bottom
    // is 316, the height 216, and the next section starts 12 points lower at 328.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, frame.GetHeight()});
    space(12);
    ImGui::PopID();
    ImGui::PopStyleVar();
}

bool text_field(std::string_view id, std::string_view hint, std::string& text, float width, bool masked) {
    return field(id, hint, text, width, masked ? ImGuiInputTextFlags_Password : ImGuiInputTextFlags_None);
}

// The text is broken, measured and painted at the same width, so the row grows with the wrapped
// lines and the label stays centred beside them. A missing value is shown as "not found" in the
// warning colour.
void value_row(std::string_view label, std::optional<std::string> value) {
    const float labels = label_column_width(ImGui::GetContentRegionAvail().x);
    const float value_width = std::max(1.0f, ImGui::GetContentRegionAvail().x - labels);
    // A path breaks after its separators, never inside a name.
    const std::string shown = value ? kit::path_with_breaks(*value, k_body_style, value_width) : "not found";
    const ImVec2 size = kit::text_size(shown, k_body_style, value_width);
    Row row(size.y);
    label_cell(row, label, labels);
    row.place(size.y);
    const kit::Response r = kit::reserve(0, {value_width, size.y}, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, shown, k_body_style,
                    value ? text_colour() : accent_warm(), value_width);
    row.end(6);
}

bool text_field_row(std::string_view label, std::string_view hint, std::string& text, bool masked) {
    const float labels = label_column_width(ImGui::GetContentRegionAvail().x);
    Row row(text_field_height());
    label_cell(row, label, labels);
    row.place(text_field_height());
    const bool edited = field(label, hint, text, field_width(row.remaining(), 6),
                              masked ? ImGuiInputTextFlags_Password : ImGuiInputTextFlags_None);
    row.end(6);
    return edited;
}

void folder_field_row(std::string_view label, std::string_view hint, std::string& text, FolderBrowse& browse,
                      platform::Os& os) {
    // Polled before the field is drawn, so a chosen folder appears in this same frame. While the
    // dialog is open a further frame is asked for, so the answer is picked up even without any
    // input.
    if (browse.slot.choosing()) {
        BrowseResult answer = take_browse_answer(browse.slot.poll());
        if (answer.repaint_soon) kit::request_repaint(0.2);
        if (answer.new_text) text = std::move(*answer.new_text);
        if (answer.failure) browse.failure = std::move(answer.failure);
    }

    // Each folder row has a button with the same caption; the label keeps their ids apart.
    ImGui::PushID(label.data(), label.data() + label.size());
    const float labels = label_column_width(ImGui::GetContentRegionAvail().x);
    Row row(30);
    label_cell(row, label, labels);
    row.place(text_field_height());
    // The 130 points cover the 8 point gap and the 110 point button, with 12 to spare.
    field(label, hint, text, field_width(row.remaining(), 130), ImGuiInputTextFlags_None);
    row.next(8);
    row.place(30);
    // Read again after the poll, which may just have ended the choice, and read once so the
    // caption and the press test below agree.
    const bool choosing = browse.slot.choosing();
    const bool pressed = kit::secondary_button(choosing ? "Choosing\u2026" : "Browse", 110, 30).clicked;
    row.end(0);
    ImGui::PopID();

    // A press while a dialog is open is ignored. A new one first drops the old failure, which
    // otherwise stays on show from frame to frame.
    if (pressed && !choosing) {
        browse.failure.reset();
        browse.slot.press(os, platform::FileDialogKind::Folder, instance::k_choose_folder_title);
    }
    if (browse.failure) {
        space(4);
        warning_text(*browse.failure);
    }
    space(6);
}

// Both the switch and its label flip the value, and either one makes the result true for that
// frame.
bool toggle_row(bool& value, std::string_view label, std::string_view description) {
    ImGui::PushID(label.data(), label.data() + label.size());
    const ImVec2 label_size = kit::text_size(label, k_body_style);
    Row row(22);
    row.place(22);
    bool changed = kit::toggle_switch("switch", value).changed;
    row.next(6);
    row.place(label_size.y);
    // Has a real id, unlike the cells that only show text, because it must take clicks.
    const kit::Response click = kit::reserve(ImGui::GetID("label"), label_size, kit::Sense::Click);
    kit::paint_text(*ImGui::GetWindowDrawList(), click.rect.Min, label, k_body_style, text_colour());
    if (click.hovered) kit::show_pointing_hand();
    if (click.clicked) {
        // The switch has already been drawn by now, so a click on the label shows there from the
        // next frame.
        value = !value;
        changed = true;
    }
    row.end(4);
    ImGui::PopID();
    hint_text(description);
    space(10);
    return changed;
}

void hint_text(std::string_view text) {
    paragraph(text, k_small_style, kit::scaled(text_colour(), 0.55f));
}

void warning_text(std::string_view text) {
    paragraph(text, k_small_style, accent_warm());
}

kit::Response action_button(std::string_view label, bool primary) {
    // Callers that set aside room for this button must measure the label in this same face and
    // size and pass it through `action_button_width`, as the preset rows do.
    const float width = action_button_width(kit::text_size(label, {kit::Family::Display, 14.56f}).x);
    return primary ? kit::accent_button(label, width, 34, false) : kit::secondary_button(label, width, 34);
}

}  // namespace vd::settings
