#include "games/assetto_corsa/formats/ini.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/formats/ini_text.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

bool is_header(std::string_view examined) {
    return examined.size() >= 2 && examined.front() == '[' && examined.back() == ']';
}

std::string_view header_name(std::string_view examined) {
    return trim(examined.substr(1, examined.size() - 2));
}

// The key of a key line, or nothing when the line holds no "=".
std::optional<std::string_view> key_of(std::string_view examined) {
    std::size_t eq = examined.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(examined.substr(0, eq));
}

std::string_view value_of(std::string_view examined) {
    return trim(examined.substr(examined.find('=') + 1));
}

}  // namespace

IniSections parse_ini_sections(std::string_view text) {
    struct Slot {
        std::size_t last_header = 0;
        IniSection section;
    };
    std::vector<Slot> slots;
    std::unordered_map<std::string, std::size_t> by_name;
    std::optional<std::size_t> current;  // index into slots: pointers would not survive a push_back
    std::size_t line_number = 0;

    for_each_line(text, [&](std::string_view line) {
        ++line_number;
        std::string_view examined = trim(line.substr(0, line.find(';')));
        if (is_header(examined)) {
            std::string name = to_upper(header_name(examined));
            auto [at, added] = by_name.try_emplace(name, slots.size());
            if (added) slots.push_back(Slot{0, IniSection{std::move(name), {}}});
            current = at->second;
            slots[*current].last_header = line_number;
            return;
        }
        if (!current) return;
        std::optional<std::string_view> key = key_of(examined);
        if (!key) return;
        slots[*current].section.keys.insert_or_assign(to_upper(*key), std::string(value_of(examined)));
    });

    // A section named again moves to where it was last named.
    std::sort(slots.begin(), slots.end(),
              [](const Slot& a, const Slot& b) { return a.last_header < b.last_header; });
    IniSections out;
    out.reserve(slots.size());
    for (Slot& slot : slots)
        out.push_back(std::move(slot.section));
    return out;
}

std::optional<std::string> ini_get(std::string_view text, std::string_view section, std::string_view key) {
    std::optional<std::string_view> found;
    bool inside = false;
    for_each_line(text, [&](std::string_view line) {
        std::string_view examined = trim(line.substr(0, line.find_first_of(";#")));
        if (is_header(examined)) {
            inside = equal_ignoring_ascii_case(header_name(examined), section);
            return;
        }
        if (!inside) return;
        std::optional<std::string_view> line_key = key_of(examined);
        if (line_key && equal_ignoring_ascii_case(*line_key, key)) found = value_of(examined);
    });
    if (!found) return std::nullopt;
    return std::string(*found);
}

std::string ini_set(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
    std::string key_line;
    key_line.reserve(key.size() + 1 + value.size());
    key_line.append(key).append("=").append(value);

    // Each line of the key in each occurrence of the section is rewritten, since ini_get reads the last
    // of them: changing only the first would leave a file that reads as it did. A key the section lacks
    // is added once, at the end of its first occurrence.
    bool held = false;
    {
        bool inside = false;
        for_each_line(text, [&](std::string_view line) {
            std::string_view examined = trim(line);
            if (is_header(examined)) {
                inside = equal_ignoring_ascii_case(header_name(examined), section);
            } else if (inside) {
                std::optional<std::string_view> line_key = key_of(examined);
                held = held || (line_key && equal_ignoring_ascii_case(*line_key, key));
            }
        });
    }

    std::string out;
    out.reserve(text.size() + key_line.size() + section.size() + 8);
    bool inside = false;
    bool added = held;
    bool seen = false;
    bool last_blank = true;  // no output yet counts as blank: nothing to separate from
    auto append = [&](std::string_view line) {
        out.append(line);
        out += '\n';
        last_blank = trim(line).empty();
    };

    for_each_line(text, [&](std::string_view line) {
        std::string_view examined = trim(line);
        if (is_header(examined)) {
            // The new key closes the wanted section, right before the next header.
            if (inside && !added) {
                append(key_line);
                added = true;
            }
            inside = equal_ignoring_ascii_case(header_name(examined), section);
            seen = seen || inside;
            append(line);
            return;
        }
        if (inside) {
            std::optional<std::string_view> line_key = key_of(examined);
            if (line_key && equal_ignoring_ascii_case(*line_key, key)) {
                append(key_line);
                return;
            }
        }
        append(line);
    });

    if (!added) {
        if (!seen) {
            if (!last_blank) out += '\n';
            out.append("[").append(section).append("]\n");
        }
        out.append(key_line).append("\n");
    }
    return out;
}

Result<std::string> ini_file_set(std::string_view path, std::string_view section, std::string_view key,
                                 std::string_view value) {
    // The platform's errors already read "{path}: {system's text}".
    std::string old_text;
    if (platform::file_kind(path) != platform::FileKind::Missing) {
        auto read = platform::read_file(path);
        if (!read) return std::unexpected(read.error());
        if (!is_valid_utf8(*read)) return fail(std::string(path) + ": the file is not UTF-8 text");
        old_text = std::move(*read);
    }
    std::string new_text = ini_set(old_text, section, key, value);

    std::string_view folder = platform::parent_folder(path);
    if (!folder.empty()) {
        if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
    }
    if (auto written = platform::replace_file(path, new_text); !written)
        return std::unexpected(written.error());
    return std::string(path);
}

bool ini_values_equal(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    std::optional<double> x = parse_f64(a);
    std::optional<double> y = parse_f64(b);
    if (x && y) return std::fabs(*x - *y) < 0.01;
    return equal_ignoring_ascii_case(a, b);
}

std::string ini_value_label(std::optional<std::span<const IniChoice>> choices, std::string_view value) {
    std::string_view trimmed = trim(value);
    if (choices) {
        for (const IniChoice& choice : *choices)
            if (ini_values_equal(choice.value, value)) return choice.label;
        return std::string(trimmed);
    }
    if (trimmed == "0") return "Off";
    if (trimmed == "1") return "On";
    return std::string(trimmed);
}

Result<std::string> video_ini_set(std::string_view documents, std::string_view section, std::string_view key,
                                  std::string_view value) {
    return ini_file_set(platform::join(platform::join(documents, "cfg"), "video.ini"), section, key, value);
}

Result<std::string> write_video_resolution(std::string_view documents, std::uint32_t width,
                                           std::uint32_t height) {
    auto wrote = video_ini_set(documents, "VIDEO", "WIDTH", std::to_string(width));
    if (!wrote) return wrote;
    return video_ini_set(documents, "VIDEO", "HEIGHT", std::to_string(height));
}

}  // namespace vd::ac
