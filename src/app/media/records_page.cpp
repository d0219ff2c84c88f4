#include "app/media/records_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_records_page(App&) {
    missing_page_note(
        "Your best laps are on their way: every best lap kept on this machine, newest first, will show "
        "here.");
}

}  // namespace vd::app
