#include "app/shaders/shaders_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_shaders_page(const std::optional<ac::ShaderPatchState>&, App&, const std::string&, float,
                       const std::optional<std::string>&, const std::shared_ptr<const ac::Catalogue>&) {
    missing_page_note(
        "The Custom Shaders Patch page is on its way: what is installed, its builds and its "
        "module switches will show here.");
}

}  // namespace vd::app
