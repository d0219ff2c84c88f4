#include "app/home/home_page.h"

#include <variant>

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

HomeView make_home_view(const App& app) {
    HomeView view;
    view.catalogue_arrived = std::holds_alternative<std::shared_ptr<const ac::Catalogue>>(app.scan);
    return view;
}

HomeAction draw_home_page(art::TextureCache*, const HomeView&) {
    missing_page_note(
        "HOME is on its way: your plan's car and circuit, your best lap there, the servers online "
        "now, the garage, your engineer and your cars will show here.");
    return {};
}

void apply_home_action(App& app, const HomeAction& action) {
    switch (action.kind) {
        case HomeActionKind::Drive:
        case HomeActionKind::DriveAgain:
            app.page = Page::Drive;
            break;
        case HomeActionKind::OpenOnline:
            app.page = Page::Online;
            break;
        case HomeActionKind::OpenGarage:
            app.page = Page::Garage;
            break;
        case HomeActionKind::ShowWhereItIs:
            app.page = Page::Settings;
            break;
        case HomeActionKind::PickCar:
            app.chosen_car = action.car_index;
            app.picker_tab = 0;
            app.page = Page::Drive;
            break;
        case HomeActionKind::Engineer:
        case HomeActionKind::None:
            break;
    }
}

}  // namespace vd::app
