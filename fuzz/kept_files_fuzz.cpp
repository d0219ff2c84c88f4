// The launcher's own JSON files and the engineer's config.json can be edited by hand or cut off by a
// full disk: any bytes read as a record or fail, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/reader.h"
#include "json/record.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "kept/shared_config.h"
#include "platform/fake/fake_os.h"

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
        vd::kept::Last last;
        (void)vd::json::read(reader, last);
    }
    return 0;
}
