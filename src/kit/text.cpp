/*
 * Turns raw values such as ids, paths, dates and ages into the strings shown on screen. Dates take
 * the longest path: date_parts checks and splits the text, readable_date moves it to the clock's
 * zone and compares whole days, and text that fails the check comes back as written. The clock and
 * the current time are passed in as arguments, so only local_clock reads the machine's time. The
 * capitalising helpers build on one another, and readable_circuit uses them as well.
 */
#include "kit/text.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <fmt/format.h>

#include "base/number.h"
#include "base/text.h"

namespace vd::kit {

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", grouped(n), n == 1 ? one : many);
}

std::string car_caption(std::string_view car_class, float power) {
    return fmt::format("{}  \u00b7  {:.0f} hp", car_class, power);
}

// position_of_pair compares these keys byte for byte, so the "/" and the bare id for an empty
// layout must match the way the stored lists are written.
std::string layout_key(std::string_view circuit_id, std::string_view layout) {
    if (layout.empty()) return std::string(circuit_id);
    return fmt::format("{}/{}", circuit_id, layout);
}

std::string readable_circuit(std::string_view id, std::string_view layout) {
    const auto spaced = [](std::string_view text) {
        // Trimmed again after the replacement, because outer underscores have become spaces by
        // then: "_long_" turns into " long " and then "long".
        std::string out(trim(text));
        std::ranges::replace(out, '_', ' ');
        return std::string(trim(out));
    };
    std::string_view bare = id;
    // An id that is nothing but "ks_" keeps its prefix and reads "Ks", as dropping it would leave
    // no name.
    if (bare.size() > 3 && bare.substr(0, 3) == "ks_") bare.remove_prefix(3);
    std::string out = capitalize_first(spaced(bare));
    if (const std::string rest = spaced(layout); !rest.empty()) out += (out.empty() ? "" : " \u00b7 ") + rest;
    // An id such as "___" with no layout cleans down to nothing, so the raw id is returned to keep
    // the entry from being blank.
    return out.empty() ? std::string(id) : out;
}

std::string path_text(std::string_view path) {
    return utf8_lossy(path);
}

namespace {

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    bool has_time = false;
    std::optional<int> offset_minutes;  // east of UTC, when the text names a zone
};

// Reads exactly `n` ASCII digits and checks the length first, so callers may ask past the end. On
// failure `out` may hold part of a number and must not be used.
bool digits_at(std::string_view text, std::size_t at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Accepts "YYYY-MM-DD", then optionally "T" or a space with "HH:MM", then seconds, a fraction and
// a zone. Anything left over or out of range refuses the whole text. Within each condition the
// order matters: the length is tested before a character is indexed.
std::optional<DateParts> date_parts(std::string_view t) {
    DateParts p;
    if (!digits_at(t, 0, 4, p.year) || t.size() < 10 || t[4] != '-' || !digits_at(t, 5, 2, p.month) ||
        t[7] != '-' || !digits_at(t, 8, 2, p.day))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(p.year), std::chrono::month(p.month),
                                          std::chrono::day(p.day)};
    // Refuses days the calendar lacks, such as 2026-02-30, which pass the digit checks.
    if (!ymd.ok()) return std::nullopt;
    std::size_t at = 10;
    if (at == t.size()) return p;
    if ((t[at] != 'T' && t[at] != ' ') || !digits_at(t, at + 1, 2, p.hour) || t.size() <= at + 3 ||
        t[at + 3] != ':' || !digits_at(t, at + 4, 2, p.minute) || p.hour > 23 || p.minute > 59)
        return std::nullopt;
    p.has_time = true;
    at += 6;
    int seconds = 0;
    if (at < t.size() && t[at] == ':') {
        // 60 is let through for a leap second. Seconds and fractions are checked but not kept,
        // since the shown time stops at minutes.
        if (!digits_at(t, at + 1, 2, seconds) || seconds > 60) return std::nullopt;
        at += 3;
        if (at < t.size() && t[at] == '.') {
            ++at;
            const std::size_t first = at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                ++at;
            if (at == first) return std::nullopt;
        }
    }
    if (at == t.size()) return p;
    if (t.substr(at) == "Z" || t.substr(at) == "z") {
        p.offset_minutes = 0;
        return p;
    }
    int hours = 0, minutes = 0;
    // Tells "+02:00" from "+0200". The length test comes first, so t[at + 3] is in range when it
    // is read.
    const bool colon = t.size() == at + 6 && t[at + 3] == ':';
    if ((t[at] != '+' && t[at] != '-') || (t.size() != at + 5 && !colon) || !digits_at(t, at + 1, 2, hours) ||
        !digits_at(t, at + (colon ? 4 : 3), 2, minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    // The sign applies to hours and minutes together: "-05:30" gives -330.
    p.offset_minutes = (t[at] == '-' ? -1 : 1) * (hours * 60 + minutes);
    return p;
}

std::chrono::sys_days days_of(int year, int month, int day) {
    return std::chrono::sys_days{std::chrono::year_month_day{
        std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}};
}

constexpr std::array<std::string_view, 12> k_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

LocalClock local_clock() {
    const std::time_t now = std::time(nullptr);
    LocalClock clock;
    // Both results are copied out at once, because localtime and gmtime may return the same static
    // buffer and the second call would overwrite the first.
    std::tm local{};
    std::tm utc{};
    if (const std::tm* l = std::localtime(&now)) local = *l;  // the GUI thread's alone
    if (const std::tm* u = std::gmtime(&now)) utc = *u;
    clock.year = local.tm_year + 1900;
    clock.month = local.tm_mon + 1;
    clock.day = local.tm_mday;
    clock.hour = local.tm_hour;
    clock.minute = local.tm_min;
    const auto local_days = days_of(clock.year, clock.month, clock.day);
    const auto utc_days = days_of(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    // The day difference is needed when the two clocks stand on different dates: local 00:30
    // against 22:30 UTC the day before gives 1440 - 1320 = 120 minutes.
    clock.utc_offset_minutes = static_cast<int>((local_days - utc_days).count()) * 1440 +
                               (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    return clock;
}

std::string readable_date(std::string_view date, const LocalClock& clock) {
    const auto p = date_parts(date);
    if (!p) return std::string(date);
    // To the player's time: minutes since the epoch, moved by the two zones.
    std::int64_t minutes =
        static_cast<std::int64_t>(days_of(p->year, p->month, p->day).time_since_epoch().count()) * 1440 +
        p->hour * 60 + p->minute;
    // Subtracting the text's zone gives UTC, adding the clock's gives local time. 23:30Z on 15
    // December read at +120 becomes 01:30 on the 16th, so the day has to be worked out after this
    // step.
    if (p->offset_minutes) minutes += clock.utc_offset_minutes - *p->offset_minutes;
    // Rounds down for times before 1970, where plain division would round towards zero: -1 minute
    // gives day -1 and minute 1439, shown as 23:59.
    const std::int64_t day_count = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    const std::chrono::sys_days day{std::chrono::days(day_count)};
    const std::chrono::year_month_day ymd{day};
    const int minute_of_day = static_cast<int>(minutes - day_count * 1440);
    const std::string time =
        p->has_time ? fmt::format(" {:02}:{:02}", minute_of_day / 60, minute_of_day % 60) : std::string();
    const auto today = days_of(clock.year, clock.month, clock.day);
    if (day == today) return "today" + time;
    if (day == today - std::chrono::days(1)) return "yesterday" + time;
    const auto month = k_month_names[static_cast<unsigned>(ymd.month()) - 1];
    if (static_cast<int>(ymd.year()) == clock.year)
        return fmt::format("{} {}{}", static_cast<unsigned>(ymd.day()), month, time);
    return fmt::format("{} {} {}{}", static_cast<unsigned>(ymd.day()), month, static_cast<int>(ymd.year()),
                       time);
}

std::string days_ago_text(std::optional<std::chrono::system_clock::time_point> then,
                          std::chrono::system_clock::time_point now) {
    if (!then) return {};
    if (*then > now) return "today";
    // Counts full 24-hour spans, not calendar days, so 23 hours ago is "today" even across
    // midnight. The check for a future time above keeps this from going negative.
    const auto d = std::chrono::duration_cast<std::chrono::seconds>(now - *then).count() / 86'400;
    if (d == 0) return "today";
    if (d == 1) return "yesterday";
    // The limits keep each larger unit at two or more, so the plural wording fits: 14 days is 2
    // weeks, 60 days is 2 months and 730 days is 2 years.
    if (d < 14) return fmt::format("{} days ago", d);
    if (d < 60) return fmt::format("{} weeks ago", d / 7);
    if (d < 730) return fmt::format("{} months ago", d / 30);
    return fmt::format("{} years ago", d / 365);
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    const auto b0 = static_cast<unsigned char>(text[0]);
    // Takes the sequence length from the high bits of the first byte: 0xC3 >> 5 is 6, so two
    // bytes. A continuation byte matches no case and gives 0.
    const std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    // A text that does not start with a whole character is left as it is; the rest always keeps its bytes.
    if (n == 0 || n > text.size() || !is_valid_utf8(text.substr(0, n))) return std::string(text);
    return to_upper(text.substr(0, n)).append(text.substr(n));
}

std::string sentence_case(std::string_view text) {
    // Lower-casing has to come first, or it would undo the capital: "GT3 CUP" becomes "Gt3 cup".
    return capitalize_first(to_lower(text));
}

std::string shown_text(std::string_view text) {
    std::string shown(text);
    // Working byte by byte is enough, since the bytes of multi-byte characters are above 0x7F and
    // stay untouched. The length doesn't change.
    for (char& c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) c = ' ';
    }
    return shown;
}

}  // namespace vd::kit
