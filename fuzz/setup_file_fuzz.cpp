// A car's setup sheet and the driver's saved setups are files other programs wrote, and the name of a new
// setup is typed by the driver: any bytes must go through without a crash, a rewrite without working
// numbers must give the text back unchanged and keep every line, and a name must stay one file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "games/assetto_corsa/formats/setup_sheet.h"

namespace {

std::size_t lines(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Layout: sheet \0 saved setup \0 typed name; missing parts are empty.
    std::string_view parts[3];
    for (int i = 0; i < 2; ++i) {
        std::size_t cut = input.find('\0');
        parts[i] = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    parts[2] = input;
    auto [sheet, setup, typed] = parts;

    std::vector<vd::ac::SetupItem> items = vd::ac::read_setup_items(vd::ac::parse_ini_sections(sheet));
    vd::ac::SavedSetupValues numbers = vd::ac::read_saved_setup(setup);
    vd::ac::MatchedSetupValues matched = vd::ac::match_saved_setup(items, numbers);

    if (vd::ac::rewrite_setup_values(setup, items, numbers, {}) != setup) std::abort();
    vd::ac::SavedSetupValues working;
    for (const vd::ac::SetupItem& item : items) {
        auto value = matched.find(item.key);
        double start = value == matched.end() ? item.max : value->second.value;
        working[item.key] = vd::ac::snap_to_step(item, start + item.step);
        (void)vd::ac::setup_value_literal(working[item.key]);
    }
    std::string rewritten = vd::ac::rewrite_setup_values(setup, items, numbers, working);
    if (lines(rewritten) != lines(setup)) std::abort();

    std::string name = vd::ac::safe_setup_name(typed);
    if (name.empty() || !vd::is_valid_utf8(name)) std::abort();
    if (name.find_first_of("/\\:*?\"<>|\t\r\n") != std::string::npos) std::abort();
    if (name.front() == '.' || name.back() == '.' || name.front() == ' ' || name.back() == ' ') std::abort();
    return 0;
}
