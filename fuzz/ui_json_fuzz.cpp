// ui json files are written by hand and by every modding tool: any bytes give a document or nothing, and
// the repair never turns bytes into text that is not UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "games/assetto_corsa/content/content_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!vd::is_valid_utf8(vd::ac::repair_ui_json_text(bytes))) std::abort();
    if (vd::is_valid_utf8(bytes) && !vd::is_valid_utf8(vd::decode_html_entities(bytes))) std::abort();
    (void)vd::ac::parse_ui_json(bytes);
    (void)vd::ac::parse_number_text(bytes);
    return 0;
}
