#include "app/library/library_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_library_page(App&, const std::shared_ptr<const ac::Catalogue>&) {
    missing_page_note(
        "The library is on its way: your cars and circuits, screenshots, replays and adding "
        "content will show here.");
}

}  // namespace vd::app
