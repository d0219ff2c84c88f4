// The game's own files come from every modding tool there is: a car's ui json and data INIs, a circuit's
// ui json, the patch's module switch and a dropped item's info file. Any bytes give a value or nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "games/assetto_corsa/adding/scan.h"
#include "games/assetto_corsa/content/car_data.h"
#include "games/assetto_corsa/content/content_files.h"
#include "games/assetto_corsa/content/content_scan.h"
#include "games/assetto_corsa/content/csp.h"
#include "games/assetto_corsa/content/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto ui = vd::ac::parse_ui_json(bytes)) (void)vd::ac::car_entry_from_ui("abc", *ui);
    (void)vd::ac::read_track_entry(bytes, "abc", "gp");
    (void)vd::ac::ideal_pressures_from_text(bytes);
    (void)vd::ac::setup_adjustables_from_text(bytes);
    (void)vd::ac::read_enabled_switch(bytes);
    for (auto kind : {vd::ac::ContentKind::Car, vd::ac::ContentKind::Track, vd::ac::ContentKind::Livery,
                      vd::ac::ContentKind::Weather, vd::ac::ContentKind::ShaderPatch})
        (void)vd::ac::display_name_from(kind, bytes);
    return 0;
}
