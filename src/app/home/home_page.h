#pragma once

// HOME: the greeting, the plan's car and circuit, the next step, the tiles and the driver's cars.
// Each frame the main frame builds the view from the `App`, draws it and applies the one press it returns.

#include <cstddef>
#include <cstdint>

namespace vd::art {
class TextureCache;
}

namespace vd::app {

struct App;

// All that HOME shows, looked up and formatted from the `App`.
struct HomeView {
    bool catalogue_arrived = false;
};

enum class HomeActionKind : std::uint8_t {
    None,
    Drive,
    DriveAgain,
    OpenOnline,
    OpenGarage,
    Engineer,
    ShowWhereItIs,
    PickCar
};

// What a press on HOME asks for; at most one a frame.
struct HomeAction {
    HomeActionKind kind = HomeActionKind::None;
    std::size_t car_index = 0;  // PickCar
    bool operator==(const HomeAction&) const = default;
};

HomeView make_home_view(const App& app);
HomeAction draw_home_page(art::TextureCache* thumbnails, const HomeView& view);
void apply_home_action(App& app, const HomeAction& action);

}  // namespace vd::app
