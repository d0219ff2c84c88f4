#include "app/garage/garage_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_garage_page(App&, const std::string&, std::span<const ac::CarEntry>,
                      std::span<const ac::TrackEntry>) {
    missing_page_note(
        "The garage is on its way: the chosen car's setups, the setup editor and your engineer's notes will "
        "show here.");
}

}  // namespace vd::app
