#include "kit/text.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"

namespace vd::kit {

std::string car_caption(std::string_view car_class, float power) {
    return fmt::format("{}  \u00b7  {:.0f} hp", car_class, power);
}

std::optional<CarCard> car_card(const ac::Catalogue& catalogue, std::size_t car_index) {
    if (car_index >= catalogue.cars.size()) return std::nullopt;
    const ac::CarEntry& car = catalogue.cars[car_index];
    CarCard card{car.name, car_caption(car.car_class, car.power), car_index, std::nullopt};
    if (car_index < catalogue.car_previews.size()) card.preview = catalogue.car_previews[car_index];
    return card;
}

std::string layout_key(std::string_view circuit_id, std::string_view layout) {
    if (layout.empty()) return std::string(circuit_id);
    return fmt::format("{}/{}", circuit_id, layout);
}

std::string path_text(std::string_view path) {
    return utf8_lossy(path);
}

std::string days_ago_text(std::optional<std::chrono::system_clock::time_point> then,
                          std::chrono::system_clock::time_point now) {
    if (!then) return {};
    if (*then > now) return "today";
    const auto d = std::chrono::duration_cast<std::chrono::seconds>(now - *then).count() / 86'400;
    if (d == 0) return "today";
    if (d == 1) return "yesterday";
    if (d < 14) return fmt::format("{} days ago", d);
    if (d < 60) return fmt::format("{} weeks ago", d / 7);
    if (d < 730) return fmt::format("{} months ago", d / 30);
    return fmt::format("{} years ago", d / 365);
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    const auto b0 = static_cast<unsigned char>(text[0]);
    const std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    // A text that does not start with a whole character is left as it is; the rest always keeps its bytes.
    if (n == 0 || n > text.size() || !is_valid_utf8(text.substr(0, n))) return std::string(text);
    return to_upper(text.substr(0, n)).append(text.substr(n));
}

std::string sentence_case(std::string_view text) {
    return capitalize_first(to_lower(text));
}

std::string shown_text(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) c = ' ';
    }
    return shown;
}

}  // namespace vd::kit
