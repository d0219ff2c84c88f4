// The launcher's own JSON files and the engineer's config.json can be edited by hand or cut off by a
// full disk: any bytes read as a record or fail, never crash; the plan's driving aids never reach the game's
// file in a shape that could break its lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "games/assetto_corsa/formats/ini.h"
#include "json/reader.h"
#include "json/record.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "kept/shared_config.h"
#include "platform/fake/fake_os.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const vd::platform::FakeOs os;
    {
        vd::json::Reader reader(bytes);
        (void)vd::kept::read_app_config(reader, os);
    }
    {
        vd::json::Reader reader(bytes);
        (void)vd::kept::read_kept(reader);
    }
    {
        vd::json::Reader reader(bytes);
        vd::kept::SessionPlan last;
        if (vd::json::read(reader, last)) {
            // The plan's aids reach the game's aids file: each one kept must be one line that reads back.
            const vd::session::Session session = vd::session::session_from_plan(last);
            const std::string text = vd::session::with_kept_aids("", session.aids);
            for (const vd::kept::Aid& aid : session.aids) {
                if (vd::ac::ini_get(text, vd::session::k_aids_section, aid.key) != aid.value) std::abort();
            }
        }
    }
    return 0;
}
