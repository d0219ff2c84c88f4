#include "app/status/toast.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/game_watch.h"
#include "app/main_frame.h"
#include "app/pages.h"
#include "app/title_bar.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

class NoticePlaces : public kit::WidgetGui {};

// A notice stands in the header row, clear of the page's title and of the title bar's buttons, on every
// page and at every window width: the page's first row of controls and headings is never under it. The
// search folds to its magnifier only when the notice needs the room, and the text fits its box.
TEST_F(NoticePlaces, ANoticeStandsInTheHeaderBesideTheTitleAndNeverOverThePage) {
    const std::string notices[] = {std::string(k_game_up), "Closed the engineer",
                                   "Joining Velodeck Endurance Series | Nordschleife 24/7 | rookies welcome"};
    frame([&] {
        for (const float width : {900.0f, 1280.0f, 2560.0f}) {
            for (const PageEntry& page : k_pages) {
                for (const std::string& text : notices) {
                    SCOPED_TRACE(testing::Message() << width << " " << page.title << " " << text);
                    const NoticePlace place = notice_place_of({text, 0}, width, page.title);
                    const ImRect& box = place.box;
                    const float title_right =
                        k_sidebar_width + 38 + kit::text_size(page.title, {kit::Family::Display, 29.12f}).x;
                    EXPECT_GE(box.Min.y, 4);
                    EXPECT_LE(box.Max.y, 62) << "over the page";
                    const bool in_header = box.Min.x >= title_right &&
                                           box.Max.x <= search_left(width - 22, place.compact_search);
                    const bool over_name = box.Min.x >= 0 && box.Max.x < k_sidebar_width + 38;
                    EXPECT_TRUE(in_header || over_name) << "over the title or the title bar's buttons";
                    const kit::TextStyle style{kit::Family::Proportional, place.text_size};
                    const ImVec2 shown = kit::text_size(text, style, place.wrap);
                    EXPECT_LE(shown.y, box.GetHeight() - 8) << "the text does not fit its box";
                    EXPECT_LE(shown.x + 48, box.GetWidth() + 0.5f) << "the text does not fit its box";
                    const bool fits_beside_search =
                        kit::text_size(text, {kit::Family::Proportional, 14}).x + 48 <=
                        search_left(width - 22, false) - 16 - (title_right + 16);
                    EXPECT_EQ(in_header && !place.compact_search, fits_beside_search);
                    if (width >= 1280 && text.size() < 40) {
                        EXPECT_TRUE(in_header) << "room enough in the header";
                    }
                }
            }
        }
    });
}

}  // namespace
}  // namespace vd::app
