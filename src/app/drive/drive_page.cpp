#include "app/drive/drive_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_drive_page(App&, const std::string&, std::span<const ac::CarEntry>, std::span<const ac::TrackEntry>,
                     std::span<const std::optional<std::string>>) {
    missing_page_note(
        "Quick drive is on its way: the car, circuit and session pickers and the Drive button will show "
        "here.");
}

}  // namespace vd::app
