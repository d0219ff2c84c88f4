#include "app/online_page/online_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_online_page(App&, const std::string&, std::span<const ac::CarEntry>,
                      std::span<const ac::TrackEntry>) {
    missing_page_note(
        "Online is on its way: the public servers, their filters and joining one will show here.");
}

}  // namespace vd::app
