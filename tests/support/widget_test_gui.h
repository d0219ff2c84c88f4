#pragma once

// A windowless GUI with the kit's fonts, a theme and a pointer and keyboard to drive, for the widget
// tests. Frames are 1/60 s apart on the GUI clock.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "kit/colour.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "support/test_gui.h"

namespace vd::kit {

class WidgetGui : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = current_looks();
        install_theme({"Terminal"});
        set_up_fonts(1.0f, {});
    }
    void TearDown() override { install_theme(saved_); }

    void looks(Looks l) { install_theme(std::move(l)); }

    template <class Draw>
    void frame(Draw&& draw, double step = 1.0 / 60) {
        now_ += step;
        gui_.frame_at(now_, std::forward<Draw>(draw));
    }
    // Runs `frames` frames `seconds` apart.
    template <class Draw>
    void frames(int count, Draw&& draw, double step = 1.0 / 60) {
        for (int i = 0; i < count; ++i)
            frame(draw, step);
    }

    void pointer(float x, float y) { ImGui::GetIO().AddMousePosEvent(x, y); }
    void button(bool down) { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down); }
    void key(ImGuiKey k, bool down) { ImGui::GetIO().AddKeyEvent(k, down); }

    // Every vertex colour the last frame drew.
    std::vector<ImU32> drawn_colours() const {
        std::vector<ImU32> out;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; data && i < data->CmdListsCount; ++i) {
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                out.push_back(v.col);
        }
        return out;
    }
    bool drew(Colour c) const {
        const auto all = drawn_colours();
        return std::find(all.begin(), all.end(), straight_rgba32(c)) != all.end();
    }
    std::size_t vertex_count() const { return drawn_colours().size(); }

    TestGui gui_;
    double now_ = 1.0;
    Looks saved_;
};

}  // namespace vd::kit
