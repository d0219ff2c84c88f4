// The INI readers and writer take files players and other tools wrote: any bytes must go through
// without a crash, and setting a key must be stable (setting it again changes nothing) and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "games/assetto_corsa/content/csp.h"
#include "games/assetto_corsa/formats/ini.h"
#include "games/assetto_corsa/formats/setup_sheet.h"

namespace {

bool plain(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Layout: section \0 key \0 value \0 text; missing parts are empty.
    std::string_view parts[4];
    for (int i = 0; i < 3; ++i) {
        std::size_t cut = input.find('\0');
        parts[i] = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    }
    parts[3] = input;
    auto [section, key, value, text] = parts;

    vd::ac::IniSections sections = vd::ac::parse_ini_sections(text);
    for (const auto& s : sections)
        (void)vd::ac::setup_item_words(s.name);
    (void)vd::ac::read_setup_items(std::move(sections));
    (void)vd::ac::read_saved_setup(text);
    (void)vd::ac::ini_get(text, section, key);
    (void)vd::ac::read_patch_version(text);
    (void)vd::ac::ini_values_equal(key, value);
    (void)vd::ac::ini_value_label(std::nullopt, value);

    std::string once = vd::ac::ini_set(text, section, key, value);
    if (once.empty() || once.back() != '\n') std::abort();
    // A carriage return at the end of a line turns into a line end once the line ends are rewritten, so
    // stability holds for texts without one.
    bool stable_case =
        plain(section) && plain(key) && plain(value) && text.find('\r') == std::string_view::npos;
    if (stable_case && vd::ac::ini_set(once, section, key, value) != once) std::abort();
    // Where both readers see the same lines (no comment marks), the value set is the value read back.
    if (stable_case && text.find_first_of(";#") == std::string_view::npos &&
        vd::ac::ini_get(once, section, key) != value)
        std::abort();
    return 0;
}
