// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/media/records_page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/text.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/icons.h"
#include "kit/motion.h"
#include "kit/placeholder.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using family::TrackRecord;
using kit::Family;
using kit::Slot;

constexpr float k_card_height = 74;
// The card's 74 and 10 of space below it. The Dummy in draw_row and the clipper in best_lap_rows
// both depend on this value and must agree.
constexpr float k_row_pitch = 84;
constexpr float k_counter_height = 86;

// Text whose middle is at `y`, its left edge at `x`.
void paint_left_centre(ImDrawList& painter, float x, float y, std::string_view text, kit::TextStyle style,
                       kit::Colour colour) {
    // The measured height is halved to find the top edge, so texts of different sizes given the
    // same `y` share a middle line.
    const ImVec2 size = kit::text_size(text, style);
    kit::paint_text(painter, {x, y - size.y / 2}, text, style, colour);
}

// Text whose middle is at `y`, its right edge at `x`.
void draw_empty_card() {
    // Draws the card that takes the place of the counters, the search and the rows when there are
    // no records. The 8 taken off matches the width of the counters and rows.
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x - 8);
    const kit::Response r = kit::reserve(0, {width, 130}, kit::Sense::Hover);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, r.rect, 0.0f);
    const ImVec2 at = r.rect.Min;
    kit::draw_icon(painter, kit::IconKind::Trophy,
                   {at + ImVec2(44 - 16, 65 - 16), at + ImVec2(44 + 16, 65 + 16)},
                   kit::theme_colour(Slot::accent));
    paint_left_centre(painter, at.x + 88, at.y + 50, "No best laps yet", {Family::Proportional, 17.0f},
                      kit::theme_colour(Slot::text));
    paint_left_centre(painter, at.x + 88, at.y + 80,
                      "Drive with Lapwise or the terminal running, and every best lap lands here.",
                      {Family::Proportional, 12.0f}, kit::scaled(kit::theme_colour(Slot::text), 0.6f));
}

void draw_counters(const RecordCounts& counts) {
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x - 8);
    const kit::Response strip = kit::reserve(0, {width, k_counter_height}, kit::Sense::Hover);
    // Three cards share the width with two gaps of 14: a width of 928 gives cards of 300, starting
    // 314 apart.
    const float card_width = (width - 28) / 3;
    const std::size_t values[] = {counts.best_laps, counts.circuits, counts.cars};
    const char* labels[] = {"best laps", "circuits", "cars"};
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    ImGui::PushID("records-stat");
    for (int i = 0; i < 3; ++i) {
        ImGui::PushID(i);
        // Pushing the index gives each card an animation of its own, the second and third starting
        // 0.05 and 0.1 later.
        const float a = motion::appear(ImGui::GetID("appear"), 0.05f * static_cast<float>(i));
        ImGui::PopID();
        const float left = strip.rect.Min.x + static_cast<float>(i) * (card_width + 14);
        const ImRect card({left, strip.rect.Min.y}, {left + card_width, strip.rect.Min.y + k_counter_height});
        kit::paint_card_surface(painter, card, 0.0f);
        // The number counts up with the entrance: a value of 37 shows 19 halfway (18.5 rounded
        // away from zero) and 37 at the end.
        const auto shown = static_cast<long long>(std::lround(a * static_cast<double>(values[i])));
        paint_left_centre(painter, left + 20, card.Min.y + 38, std::to_string(shown),
                          {Family::Display, 38.08f}, kit::theme_colour(Slot::accent));
        paint_left_centre(painter, left + 20, card.Min.y + 66, labels[i], {Family::Monospace, 11.0f},
                          kit::scaled(kit::theme_colour(Slot::text), 0.5f));
    }
    ImGui::PopID();
}

// The picture at `path` fitted whole into the box, over what is there.
void paint_contained(art::TextureCache& cache, ImDrawList& painter, const ImRect& box,
                     const std::string& path, float opacity) {
    const auto texture = cache.texture_for(path, art::ThumbSize::Thumb);
    // A texture without a size would divide by zero below, so nothing is painted and what lies
    // beneath stays.
    if (!texture || texture->width <= 0 || texture->height <= 0) return;
    // The smaller ratio lets the whole picture fit: 200 by 100 in a box of 96 by 58 gives 0.48 and
    // 0.58, so it is painted 96 by 48 with 5 free above and below.
    const float scale = std::min(box.GetWidth() / static_cast<float>(texture->width),
                                 box.GetHeight() / static_cast<float>(texture->height));
    const ImVec2 size(static_cast<float>(texture->width) * scale,
                      static_cast<float>(texture->height) * scale);
    const ImVec2 min = box.GetCenter() - size * 0.5f;
    const std::uint8_t tint = art::thumbnail_tint(opacity, false);
    painter.AddImage(texture->id, min, min + size, {0, 0}, {1, 1},
                     kit::straight_rgba32(kit::Colour{tint, tint, tint, tint}));
}

// One row; true when its "Again" was pressed.
bool draw_row(App& app, const TrackRecord& record, std::size_t position, float width,
              const ac::Catalogue* catalogue, const kit::LocalClock& clock) {
    // Empty lists stand in while there is no catalogue, so the lookups below find nothing and the
    // row falls back to the record's own ids. They are static because `cars` and `tracks` refer to
    // them.
    static const std::vector<ac::CarEntry> no_cars;
    static const std::vector<ac::TrackEntry> no_tracks;
    const auto& cars = catalogue ? catalogue->cars : no_cars;
    const auto& tracks = catalogue ? catalogue->tracks : no_tracks;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The id builds on the car, circuit and layout that best_lap_rows has pushed, so the animation
    // belongs to the record and not to its place. The position sets the delay alone, which stops
    // growing at the tenth row.
    const float entrance =
        motion::appear(ImGui::GetID("entrance"), std::min(0.03f * static_cast<float>(position), 0.3f));
    const kit::OpacityScope fade(entrance);
    const float slide = 16 * (1 - entrance);
    const ImRect card(origin + ImVec2(slide, 0), origin + ImVec2(slide + width, k_card_height));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // Pictures and texts are cut at the card's edges. The clip is popped before the button is
    // placed.
    painter.PushClipRect(card.Min, card.Max, true);
    kit::paint_card_surface(painter, card, 0.0f);

    const float opacity = kit::current_opacity();
    const ImVec2 box(96, 58);
    const float radius = kit::corner_radius(5, 8);
    const std::optional<std::string> game_folder = catalogue ? catalogue->game_folder : std::nullopt;
    {
        // The picture is 58 high with 8 above and below, which fills the card's 74. The car
        // picture starts at 112, which is 8 + 96 + 8.
        const ImRect area{card.Min + ImVec2(8, 8), card.Min + ImVec2(8, 8) + box};
        // Made from the record first, so a circuit that is not installed still has initials; a
        // catalogue entry replaces it below.
        kit::PlaceholderArt placeholder{kit::placeholder_initials(record.track_name), record.track_name};
        std::optional<art::TrackArt> paths;
        if (auto layout = record_layout(tracks, record.track_name, record.track_config)) {
            const ac::TrackEntry& entry = tracks[*layout];
            placeholder = track_placeholder(entry);
            if (game_folder) paths = art::track_art_paths(*game_folder, entry.id, entry.layout);
        }
        const auto preview = paths && app.thumbnails
                                 ? app.thumbnails->texture_for(paths->preview, art::ThumbSize::Thumb)
                                 : std::nullopt;
        if (preview) {
            art::draw_thumbnail(*app.thumbnails, painter, area.Min, area.Max, paths->preview, opacity, false);
        } else {
            // The outline is painted over this box afterwards, so the initials are removed when it
            // is available; otherwise the two would overlap.
            if (paths && app.thumbnails && app.thumbnails->texture_for(paths->outline, art::ThumbSize::Thumb))
                placeholder.initials.clear();
            kit::paint_placeholder(painter, area, placeholder, 1.0f, radius);
        }
        // Painted last because it belongs on top of either the preview or the placeholder.
        if (paths && app.thumbnails) paint_contained(*app.thumbnails, painter, area, paths->outline, opacity);
    }
    const RecordRowLayout layout = record_row_layout(width);
    if (layout.car_picture) {
        const ImRect area{card.Min + ImVec2(112, 8), card.Min + ImVec2(112, 8) + box};
        kit::PlaceholderArt placeholder{kit::placeholder_initials(record.car_id), record.car_id};
        std::optional<std::string> preview;
        // A match means `cars` is not empty, so `catalogue` is not null inside this block. The
        // previews are matched to the cars by index and that list may be shorter, hence the bounds
        // check.
        if (auto car = record_car(cars, record.car_id)) {
            placeholder = car_placeholder(cars[*car]);
            if (*car < catalogue->car_previews.size()) preview = catalogue->car_previews[*car];
        }
        if (preview && app.thumbnails && app.thumbnails->texture_for(*preview, art::ThumbSize::Thumb)) {
            art::draw_thumbnail(*app.thumbnails, painter, area.Min, area.Max, *preview, opacity, false);
        } else {
            kit::paint_placeholder(painter, area, placeholder, 1.0f, radius);
        }
    }

    const BestLapRowTexts texts = best_lap_row_texts(record, cars, tracks, clock);
    const float text_left = card.Min.x + layout.text_left;
    // The right 330 of the card are kept for the time, the detail line and the button. On a very
    // narrow card the width stops at 0 instead of going negative.
    const float text_width = std::max(0.0f, card.Max.x - 330 - text_left);
    kit::paint_wrapped_text(painter, text_left, card.Min.y + 26, texts.circuit, 15.5f,
                            kit::theme_colour(Slot::text), text_width);
    kit::paint_wrapped_text(painter, text_left, card.Min.y + 49, texts.car, 12.5f,
                            kit::theme_colour(Slot::accent), text_width);
    // The time and the line under it end 150 from the right edge, clear of the button.
    const float time_right = card.Max.x - 150;
    kit::paint_text_right_centred(painter, {time_right, card.Min.y + 28}, texts.time,
                                  {Family::Monospace, 24.0f}, kit::theme_colour(Slot::text));
    const kit::TextStyle detail_style{Family::Proportional, 11.5f};
    // With room for the texts this is 330 - 150 - 12 = 168, so a long source is shortened before
    // it reaches the circuit and car names.
    const float detail_width = std::max(0.0f, time_right - (text_left + text_width) - 12);
    const std::string detail = kit::fit_one_line(
        texts.detail, detail_width, [&](std::string_view t) { return kit::text_size(t, detail_style).x; });
    kit::paint_text_right_centred(painter, {time_right, card.Min.y + 52}, detail, detail_style,
                                  kit::scaled(kit::theme_colour(Slot::text), 0.45f));
    painter.PopClipRect();

    // The button covers 124 to 16 from the right edge, which leaves 26 between it and the time. It
    // follows the card's slide because it is placed from `card`.
    ImGui::SetCursorScreenPos({card.Max.x - 16 - 108, card.Min.y + (k_card_height - 34) / 2});
    const bool pressed = kit::secondary_button("Again", 108, 34).clicked;
    // The row is reserved from the unshifted origin, so the slide does not move the layout or the
    // rows below.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, k_row_pitch});
    return pressed;
}

}  // namespace

// The car picture is shown when at least 240 remain for the texts: a width of 796 leaves exactly
// 240 and shows it, 795 does not. The text starts 18 after the last picture, at 208 + 18 or 104 +
// 18.
RecordRowLayout record_row_layout(float width) {
    if (width - 330 - 226 >= 240) return {true, 226};
    return {false, 122};
}

// Two records of one car on two layouts of one circuit give 2 best laps, 1 circuit and 1 car. The
// sets hold views into `records`, which is enough because nothing but their sizes leaves the
// function.
RecordCounts count_records(std::span<const TrackRecord> records) {
    std::set<std::string_view> circuits, cars;
    for (const TrackRecord& r : records) {
        circuits.insert(r.track_name);
        cars.insert(r.car_id);
    }
    return {records.size(), circuits.size(), cars.size()};
}

// Gives the first car with exactly this id, case included; the result is an index into `cars` and
// is good for that list alone.
std::optional<std::size_t> record_car(std::span<const ac::CarEntry> cars, std::string_view car_id) {
    for (std::size_t i = 0; i < cars.size(); ++i)
        if (cars[i].id == car_id) return i;
    return std::nullopt;
}

std::optional<std::size_t> record_layout(std::span<const ac::TrackEntry> tracks, std::string_view circuit_id,
                                         std::string_view layout) {
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == circuit_id && tracks[i].layout == layout) return i;
    // A named layout that is not installed gives nothing, so a record is never matched to a
    // different layout. A record with an empty layout may take the circuit's first entry when no
    // entry has an empty layout itself.
    if (!layout.empty()) return std::nullopt;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == circuit_id) return i;
    return std::nullopt;
}

// Returns positions in ascending order, so the filtered rows keep the order of `records`. The
// positions are meaningless once that list is replaced.
std::vector<std::size_t> filter_records(std::span<const TrackRecord> records, std::string_view search,
                                        std::span<const ac::CarEntry> cars) {
    // Both sides of the comparison are lower-cased, and a search of blanks counts as empty and
    // passes the whole list.
    const std::string needle = to_lower(trim(search));
    std::vector<std::size_t> shown;
    shown.reserve(records.size());
    if (needle.empty()) {
        for (std::size_t i = 0; i < records.size(); ++i)
            shown.push_back(i);
        return shown;
    }
    // Each installed car's lower-cased name, looked up by id (the first car of an id, as everywhere).
    std::map<std::string_view, std::string> names;
    for (const ac::CarEntry& car : cars)
        names.try_emplace(car.id, to_lower(car.name));
    const auto holds = [&](std::string_view text) {
        return to_lower(text).find(needle) != std::string::npos;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TrackRecord& r = records[i];
        bool pass = holds(r.car_id) || holds(r.track_name) || holds(r.track_config);
        // The catalogue name is tried after the record's own fields; a car that is not installed
        // can still be found by its id, circuit or layout.
        if (!pass) {
            auto name = names.find(r.car_id);
            pass = name != names.end() && name->second.find(needle) != std::string::npos;
        }
        if (pass) shown.push_back(i);
    }
    return shown;
}

std::string shown_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

BestLapRowTexts best_lap_row_texts(const TrackRecord& record, std::span<const ac::CarEntry> cars,
                                   std::span<const ac::TrackEntry> tracks, const kit::LocalClock& clock) {
    BestLapRowTexts texts;
    // The installed name is preferred; without a match the circuit text is made from the record's
    // ids, and the car below falls back to its plain id.
    if (auto layout = record_layout(tracks, record.track_name, record.track_config))
        texts.circuit = tracks[*layout].name;
    else
        texts.circuit = kit::readable_circuit(record.track_name, record.track_config);
    if (auto car = record_car(cars, record.car_id))
        texts.car = cars[*car].name;
    else
        texts.car = record.car_id;
    texts.time = lap_time_text(record.time_ms);
    const std::string date = kit::readable_date(record.date, clock);
    // The separator is added with the source, so a record without one shows the date alone.
    texts.detail = record.source.empty() ? date : date + "  \u00b7  " + record.source;
    // Done last, so it covers both names from the catalogue and text from the record. The time
    // needs no pass because it is built from digits and punctuation.
    texts.circuit = shown_text(texts.circuit);
    texts.car = shown_text(texts.car);
    texts.detail = shown_text(texts.detail);
    return texts;
}

void apply_again(App& app, const TrackRecord& record, std::span<const ac::CarEntry> cars,
                 std::span<const ac::TrackEntry> tracks) {
    // A car or layout that is not found leaves the earlier choice as it was, and the page still
    // changes to Drive.
    if (auto car = record_car(cars, record.car_id)) app.chosen_car = car;
    if (auto layout = record_layout(tracks, record.track_name, record.track_config))
        app.chosen_track = layout;
    app.page = Page::Drive;
}

void records_filter_row(std::string& search) {
    const float available = ImGui::GetContentRegionAvail().x;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    kit::paint_small_heading(*ImGui::GetWindowDrawList(), top + ImVec2(0, 8), "Newest first");
    // At width 1000 the field starts at 730 and ends at 992, in line with the cards, which also
    // stop 8 short. When there is little room it starts 8 from the left.
    const float gap = std::round(std::max(available - 270, 8.0f) * 32) / 32;
    ImGui::SetCursorScreenPos(top + ImVec2(gap, 0));
    kit::search_field("records", search, "Car or circuit", 262);
}

std::optional<TrackRecord> best_lap_rows(App& app, std::span<const TrackRecord> records,
                                         std::span<const std::size_t> shown, const ac::Catalogue* catalogue) {
    // A copy, so it stays usable whatever happens to the list. The loop goes on after a press,
    // which lets the ids be popped and the child be closed normally.
    std::optional<TrackRecord> again;
    ImGui::BeginChild("records-rows");
    const float width = std::max(0.0f, ImGui::GetContentRegionAvail().x - 8);
    const kit::LocalClock clock = kit::local_clock();
    ImGuiListClipper clipper;
    // The height given here must equal what draw_row advances, its Dummy of k_row_pitch plus the
    // item spacing, or the visible rows are worked out wrongly.
    clipper.Begin(static_cast<int>(shown.size()), k_row_pitch + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int j = clipper.DisplayStart; j < clipper.DisplayEnd; ++j) {
            const TrackRecord& record = records[shown[static_cast<std::size_t>(j)]];
            // The ids name the record and not the row number, so the button and the entrance
            // animation stay with the same record when the search moves it.
            ImGui::PushID(record.car_id.data(), record.car_id.data() + record.car_id.size());
            ImGui::PushID(record.track_name.data(), record.track_name.data() + record.track_name.size());
            ImGui::PushID(record.track_config.data(),
                          record.track_config.data() + record.track_config.size());
            if (draw_row(app, record, static_cast<std::size_t>(j), width, catalogue, clock)) again = record;
            ImGui::PopID();
            ImGui::PopID();
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    return again;
}

void draw_records_page(App& app) {
    load_records(app);
    // load_records leaves the cache filled, so this is never an empty optional. The reference and
    // the spans made from it need the cache to stay in place until the rows are drawn.
    RecordsCache& cache = *app.records_page.cache;
    if (cache.records.empty()) {
        draw_empty_card();
        return;
    }
    const ac::Catalogue* catalogue = received_catalogue(app).get();
    const std::uint64_t generation = catalogue ? catalogue->generation : 0;
    RecordsView& view = cache.view;
    // Counted over the whole list once per read, so the counters do not change with the search.
    if (!view.made) view.counts = count_records(cache.records);
    // The filter runs again after a new read, a changed search or another catalogue, since car
    // names come from the catalogue. On other frames the kept positions are reused.
    if (!view.made || view.search != app.records_page.search || view.catalogue != generation) {
        static const std::vector<ac::CarEntry> no_cars;
        view.shown =
            filter_records(cache.records, app.records_page.search, catalogue ? catalogue->cars : no_cars);
        view.search = app.records_page.search;
        view.catalogue = generation;
        view.made = true;
    }

    draw_counters(view.counts);
    ImGui::Dummy({0, 16});
    // Edits the search text after the filter above has run, so typed letters affect the rows from
    // the next frame.
    records_filter_row(app.records_page.search);
    ImGui::Dummy({0, 12});
    // The rows read the list as it was when this frame began; "Again" is carried out after them.
    const std::optional<TrackRecord> again = best_lap_rows(app, cache.records, view.shown, catalogue);
    // Without a catalogue there are no indices to choose, so the branch below passes empty lists
    // and just the page changes.
    if (again && catalogue)
        apply_again(app, *again, catalogue->cars, catalogue->tracks);
    else if (again)
        apply_again(app, *again, {}, {});
}

}  // namespace vd::app
