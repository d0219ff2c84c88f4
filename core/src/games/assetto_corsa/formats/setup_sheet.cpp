/*
 * Turns a car's sectioned setup text into adjustable items, reads the numbers a saved setup holds
 * for them, and writes changed numbers back as a new file. Items and saved numbers meet by section
 * name, and one matching rule decides whether a number is a value or a step index; reading and
 * rewriting both use it, so a number keeps its form on a round trip. Rewriting goes through the
 * old text line by line and copies whatever is not edited. Saving chains the parts: find the
 * setups folder, rewrite, clean the typed name, then create a file under the first free name.
 */
#include "games/assetto_corsa/formats/setup_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/formats/ini_text.h"
#include "games/assetto_corsa/machine/documents.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/unicode.h"

namespace vd::ac {

namespace {

// The first word of a value read as a number: "2 clicks" is 2.
std::optional<double> number_of(std::string_view value) {
    // No number in the first word gives none, and the callers then skip the section instead of
    // taking 0. "nan" and "inf" do parse, so later code has to test for finite numbers.
    return parse_f64(first_word(value));
}

// The pointer leads into the section's own map, so it is good only while that section lives and
// keeps the key.
const std::string* find_key(const IniSection& section, const char* key) {
    auto at = section.keys.find(key);
    return at == section.keys.end() ? nullptr : &at->second;
}

// The number of steps from minimum to maximum, 0 without a positive step.
double step_count(const SetupItem& item) {
    // Put as a negation so that a NaN step also ends here.
    if (!(item.step > 0)) return 0;
    // Rounding absorbs division error: 0.3 / 0.1 comes out just under 3 and still counts as 3
    // steps. Reversed bounds give a negative quotient, which the clamp turns into 0.
    return std::clamp(std::round((item.max - item.min) / item.step), 0.0, 4294967295.0);
}

// A quotient of exactly k_max_setup_steps still passes. The last test catches steps too small for
// the numbers: 1e20 + 1 is 1e20 again, so a walk would stand still. Both ends are tried because
// doubles lie further apart as they grow, and a step that moves one end may be lost at the other.
bool can_step(double min, double max, double step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step)) return false;
    if (step <= 0 || min > max) return false;
    if ((max - min) / step > k_max_setup_steps) return false;
    return min + step > min && max - step < max;
}

}  // namespace

// Takes the sections by value so that their names can be moved into the items. A range that cannot
// be stepped through still makes an item, with the flag off; a missing or unreadable number makes
// none.
std::vector<SetupItem> read_setup_items(IniSections sections) {
    std::vector<SetupItem> items;
    for (IniSection& section : sections) {
        const std::string* min_text = find_key(section, "MIN");
        const std::string* max_text = find_key(section, "MAX");
        const std::string* step_text = find_key(section, "STEP");
        if (!min_text || !max_text || !step_text) continue;
        std::optional<double> min = number_of(*min_text);
        std::optional<double> max = number_of(*max_text);
        std::optional<double> step = number_of(*step_text);
        if (!min || !max || !step) continue;

        SetupItem item;
        const std::string* name = find_key(section, "NAME");
        // A NAME of nothing but white space counts as absent, and TAB below is treated alike.
        item.name = name && !trim(*name).empty() ? std::string(trim(*name)) : setup_item_words(section.name);
        const std::string* tab = find_key(section, "TAB");
        item.tab = tab && !trim(*tab).empty() ? to_upper(trim(*tab)) : std::string("GENERIC");
        // Has to come after the fallback name above, which still reads section.name; the move
        // leaves that string unspecified.
        item.key = std::move(section.name);
        item.min = *min;
        item.max = *max;
        item.step = *step;
        item.steppable = can_step(*min, *max, *step);
        items.push_back(std::move(item));
    }
    return items;
}

// Works on the pieces between underscores. A piece under three bytes is copied as it is, so LF or
// 1 keeps its look, while ABS becomes Abs. An empty piece still brings its space: "A__B" gives two
// spaces.
std::string setup_item_words(std::string_view section) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = section.find('_', start);
        std::string_view piece = section.substr(start, end == std::string_view::npos ? end : end - start);
        if (start > 0) out += ' ';
        if (piece.size() >= 3) {
            // The first character may be several bytes long.
            std::size_t first = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping over them keeps a
            // first letter such as É in one piece for to_upper.
            while (first < piece.size() && (static_cast<unsigned char>(piece[first]) & 0xC0) == 0x80)
                ++first;
            out += to_upper(piece.substr(0, first));
            out += to_lower(piece.substr(first));
        } else {
            out += piece;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

SavedSetupValues read_saved_setup(std::string_view text) {
    SavedSetupValues values;
    for (IniSection& section : parse_ini_sections(text)) {
        const std::string* value = find_key(section, "VALUE");
        if (!value) continue;
        // A VALUE that is no number leaves the section out of the map, so later steps treat it
        // like a section without a VALUE.
        if (std::optional<double> number = number_of(*value))
            values.emplace(std::move(section.name), *number);
    }
    return values;
}

bool has_finite_range(const SetupItem& item) {
    return std::isfinite(item.min) && std::isfinite(item.max) && std::isfinite(item.step);
}

// The range is tried before the index, so a number that could be both is a value: for 0 to 10 by
// 0.5, 7 means 7 and not step 7, which would be 3.5. For 20 to 30 by 1, 5 lies outside the range
// and is read as step 5, giving 25.
std::optional<SetupValue> match_setup_value(const SetupItem& item, double v) {
    if (!has_finite_range(item) || !std::isfinite(v)) return std::nullopt;
    // A step of 0.5 allows 0.0005 either side. The floor of a millionth keeps the tolerance above
    // zero when the step is 0.
    const double tol = std::max(std::abs(item.step), 0.000001) * 0.001;
    // Reversed bounds are a range all the same: the editor and snap_to_step read them so.
    if (std::min(item.min, item.max) - tol <= v && v <= std::max(item.min, item.max) + tol)
        return SetupValue{v, false};
    if (v < -tol) return std::nullopt;
    // Without a positive step the count is 0, so index 0 is the one whole index that fits, and it
    // stands for the minimum.
    if (v > step_count(item) + tol || std::abs(v - std::trunc(v)) >= 0.000001) return std::nullopt;
    return SetupValue{item.min + v * item.step, true};
}

// Walks the items, not the numbers, so a section that belongs to no item drops out. If two items
// share a key, the first one to get a value keeps it.
MatchedSetupValues match_saved_setup(const std::vector<SetupItem>& items, const SavedSetupValues& numbers) {
    MatchedSetupValues matched;
    for (const SetupItem& item : items) {
        auto number = numbers.find(item.key);
        if (number == numbers.end()) continue;
        if (std::optional<SetupValue> value = match_setup_value(item, number->second))
            matched.emplace(item.key, *value);
    }
    return matched;
}

double snap_to_step(const SetupItem& item, double x) {
    if (!std::isfinite(item.min) || !std::isfinite(item.max)) return x;
    const double lo = std::min(item.min, item.max);
    const double hi = std::max(item.min, item.max);
    // NaN compares false with both bounds and would pass through the clamp, so it becomes the
    // lower bound first.
    double v = std::isnan(x) ? lo : std::clamp(x, lo, hi);
    if (item.step > 0 && std::isfinite(item.step)) {
        // Counts from item.min even when that is the upper bound: for 10 to 0 by 0.3, 5 is -16.67
        // steps away, which rounds to -17 and gives 4.9.
        v = std::round((v - item.min) / item.step) * item.step + item.min;
        // Removes the noise of the multiplication: 3 * 0.1 is 0.30000000000000004 and becomes 0.3.
        // A number so large that the product overflows is left as it was, since dividing infinity
        // back would lose it.
        double millionths = std::round(v * 1'000'000);
        if (std::isfinite(millionths)) v = millionths / 1'000'000;
    }
    return v;
}

std::string setup_value_literal(double w) {
    // Numbers that are not finite come this way too, so no "nan" or "inf" reaches a file: NaN is
    // written as 0 and the infinities as the limits of a 64-bit integer.
    if (!std::isfinite(w) || std::abs(w - std::trunc(w)) < 0.000000001)
        return std::to_string(saturating_cast<std::int64_t>(std::round(w)));
    std::string text = fmt::format("{:.4f}", w);
    // The text has a point here, which stops the loop before it eats whole digits: 29.99999
    // formats as "30.0000", shrinks to "30." and ends as "30".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A tiny negative number such as -0.00001 formats as "-0.0000" and is trimmed to "-0".
    if (text == "-0") text = "0";
    return text;
}

namespace {

// Brackets are file-name characters on every system (the launcher's own "(edited)" among them).
bool kept_in_name(char32_t c) {
    // Lists what stays, not what is forbidden, so separators, quotes, wildcards and control
    // characters turn into "_" without being named.
    return c == U' ' || c == U'-' || c == U'.' || c == U'_' || c == U'(' || c == U')' || c == U'[' ||
           c == U']' || platform::is_letter_or_digit(c);
}

// Relies on `length` being the sequence length found at `at` and checks nothing itself. For É,
// bytes C3 89 with length 2, the mask 0x1F leaves 3 from the first byte, the second adds its low
// six bits, 9, and the result is 0xC9.
char32_t decode(std::string_view bytes, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    if (length == 1) return byte(0);
    char32_t c = byte(0) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (byte(k) & 0x3F);
    return c;
}

std::string_view trim_dots(std::string_view text) {
    while (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

// Where a name Windows would take for a device ends ("CON", "com1", "LPT9 .x"), or 0 when it is none.
std::size_t device_name_end(std::string_view name) {
    // Windows looks at the part before the first dot and ignores spaces at its end, so "aux .x" is
    // tested as "aux". The whole part has to match, which lets "console" and "COM10" through.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (equal_ignoring_ascii_case(base, device)) return base.size();
    // Also guards the substr(3) below, which throws on a shorter view.
    if (base.size() < 4) return 0;
    std::string_view prefix = base.substr(0, 3);
    if (!equal_ignoring_ascii_case(prefix, "COM") && !equal_ignoring_ascii_case(prefix, "LPT")) return 0;
    std::string_view digit = base.substr(3);
    // Windows reads the superscript digits as ports too.
    for (std::string_view port :
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"})
        if (digit == port) return base.size();
    return 0;
}

}  // namespace

std::string safe_setup_name(std::string_view typed) {
    std::string kept;
    kept.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t length = utf8_sequence_length(typed, i);
        if (length == 0) {
            // A byte that starts no character is replaced alone and the scan goes on with the next
            // byte, so the rest of the name survives.
            kept += '_';
            ++i;
            continue;
        }
        if (kept_in_name(decode(typed, i, length)))
            kept.append(typed.substr(i, length));
        else
            kept += '_';
        i += length;
    }
    // Trimmed until neither end has a space or a dot: ". ." leaves nothing rather than " ".
    std::string_view name = kept;
    // Taking off a dot can bare a space and the other way round: "x . ." needs several rounds to
    // become "x". The loop ends when a round changes nothing.
    for (std::string_view before; before != name;) {
        before = name;
        name = trim_dots(trim(name));
    }
    if (name.empty()) return "setup";
    std::string out(name);
    // Goes right behind the device word, because "nul.x_" would still name the device while
    // "nul_.x" does not.
    if (std::size_t end = device_name_end(out)) out.insert(end, "_");
    return out;
}

namespace {

// The name of a section header line, as the reader gives it, or none for any other line.
std::optional<std::string> header_of(std::string_view examined) {
    // Expects a line already trimmed and free of its comment. The size test comes first because
    // front() and back() need a non-empty view.
    if (examined.size() < 2 || examined.front() != '[' || examined.back() != ']') return std::nullopt;
    return to_upper(trim(examined.substr(1, examined.size() - 2)));
}

bool is_value_line(std::string_view examined) {
    std::size_t eq = examined.find('=');
    return eq != std::string_view::npos && equal_ignoring_ascii_case(trim(examined.substr(0, eq)), "value");
}

}  // namespace

// `file_numbers` has to come from this same `text`: it tells which form each section uses, while
// `working` gives the new number as a value, not as an index.
std::string rewrite_setup_values(std::string_view text, const std::vector<SetupItem>& items,
                                 const SavedSetupValues& file_numbers, const SavedSetupValues& working) {
    // The keys are views into the items' own strings, so `items` must stay unchanged while the map
    // is used. For a repeated key the first item counts.
    std::map<std::string_view, const SetupItem*> by_key;
    for (const SetupItem& item : items)
        by_key.try_emplace(item.key, &item);

    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        // The piece includes its line end, so copying every piece would give back the exact text.
        std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::string_view piece = text.substr(start, end - start);
        start = end;
        // The reader takes ";" as the start of a comment; both must see the same lines.
        std::string_view examined = trim(piece.substr(0, piece.find(';')));
        if (std::optional<std::string> header = header_of(examined)) {
            section = std::move(*header);
            out += piece;
            continue;
        }
        auto item = by_key.find(section);
        auto edit = working.find(section);
        auto file_number = file_numbers.find(section);
        if (!is_value_line(examined) || item == by_key.end() || edit == working.end() ||
            file_number == file_numbers.end()) {
            out += piece;
            continue;
        }
        // The form follows the section's number in `file_numbers`, not this line's own text, so a
        // repeated section is written in one form throughout.
        std::optional<SetupValue> form = match_setup_value(*item->second, file_number->second);
        if (!form) {
            out += piece;
            continue;
        }
        // Snapped as a value first, then turned into an index: for 20 to 30 by 1, 27 becomes 7.
        // Without a positive step the index is 0, which also avoids a division by zero.
        double w = snap_to_step(*item->second, edit->second);
        if (form->taken_as_step)
            w = item->second->step > 0 ? std::round((w - item->second->min) / item->second->step) : 0;
        out += "VALUE=";
        out += setup_value_literal(w);
        // The old line's end is carried over, so a file with mixed ends keeps them and a last line
        // without one gains none.
        if (piece.ends_with("\r\n"))
            out += "\r\n";
        else if (piece.ends_with('\n'))
            out += '\n';
    }
    return out;
}

std::vector<SavedSetup> list_saved_setups(const platform::Os& os,
                                          const std::optional<std::string>& configured,
                                          std::string_view car_id) {
    std::optional<std::string> documents = user_documents_folder(os, configured);
    if (!documents) return {};
    return list_saved_setups(std::string_view(*documents), car_id);
}

std::vector<SavedSetup> list_saved_setups(std::optional<std::string_view> documents,
                                          std::string_view car_id) {
    std::vector<SavedSetup> setups;
    if (!documents) return setups;
    std::string folder =
        platform::join(platform::join(platform::join(*documents, "Assetto Corsa"), "setups"), car_id);
    auto tracks = platform::list_folder(folder, platform::Listing::Kinds);
    if (!tracks) return setups;
    for (const platform::FolderEntry& track : *tracks) {
        // Paths are built from raw_name; name serves the extension test and the shown fields.
        std::string track_folder = platform::join(folder, track.raw_name);
        auto files = platform::list_folder(track_folder);
        // A plain file lying among the track folders, or a folder that cannot be listed, is passed
        // over and the others still count.
        if (!files) continue;
        for (const platform::FolderEntry& file : *files) {
            std::size_t dot = file.name.rfind('.');
            // A name that starts with its last dot, such as ".ini", would leave an empty setup
            // name.
            if (dot == std::string::npos || dot == 0) continue;
            if (!equal_ignoring_ascii_case(std::string_view(file.name).substr(dot + 1), "ini")) continue;
            std::int64_t seconds = file.modified_ns / 1'000'000'000;
            // A time before 1970 is negative and would wrap to a huge unsigned number, sorting as
            // the newest.
            setups.push_back(SavedSetup{platform::join(track_folder, file.raw_name), file.name.substr(0, dot),
                                        track.name, seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0});
        }
    }
    // Stable, so setups with equal time and name in different tracks stay in the order they were
    // listed.
    std::stable_sort(setups.begin(), setups.end(), [](const SavedSetup& a, const SavedSetup& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return a.name < b.name;
    });
    return setups;
}

// Works on the path text alone: ".../ks_car/monza/race.ini" gives ".../ks_car". The comparison
// with track_folder rejects a path that going up no longer shortens.
std::optional<std::string> setups_folder_of(std::string_view setup_path) {
    std::string_view track_folder = platform::parent_folder(setup_path);
    if (track_folder.empty()) return std::nullopt;
    std::string_view setups = platform::parent_folder(track_folder);
    if (setups.empty() || setups == track_folder) return std::nullopt;
    return std::string(setups);
}

// `name` goes into the path as it is, so it has to be a cleaned file name already.
Result<std::string> write_new_setup(std::string_view setups_folder, std::string_view track,
                                    std::string_view name, std::string_view text) {
    const std::string folder = platform::join(setups_folder, track.empty() ? "generic" : track);
    std::string candidate = platform::join(folder, fmt::format("{}.ini", name));
    for (int counter = 2;; ++counter) {
        // Creating the file is itself the test for a free name, so there is no separate check
        // whose answer could go stale before the write.
        Result<platform::NewFile> made = platform::create_new_file(candidate, text);
        if (!made) return fail("could not write " + made.error().text);
        if (*made == platform::NewFile::Created) return candidate;
        // `counter` is one ahead of the last number tried: at 1001 the name with (1000) has just
        // been refused.
        if (counter > k_max_setup_name_counter)
            return fail(fmt::format("could not write {}: every name up to ({}) is taken", candidate,
                                    k_max_setup_name_counter));
        candidate = platform::join(folder, fmt::format("{} ({}).ini", name, counter));
    }
}

// Two layers of failure: the outer none means the path gives no setups folder and nothing was
// tried, the inner error means the write failed. `loaded_text` must be the loaded setup's text,
// since the form of every number is taken from it.
std::optional<Result<std::string>> save_setup_as_new(const SavedSetup& loaded, std::string_view loaded_text,
                                                     const std::vector<SetupItem>& items,
                                                     const SavedSetupValues& working,
                                                     std::string_view typed_name) {
    std::optional<std::string> setups = setups_folder_of(loaded.path);
    if (!setups) return std::nullopt;
    std::string text = rewrite_setup_values(loaded_text, items, read_saved_setup(loaded_text), working);
    return write_new_setup(*setups, loaded.track, safe_setup_name(typed_name), text);
}

}  // namespace vd::ac
