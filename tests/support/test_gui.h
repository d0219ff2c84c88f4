#pragma once

// A GUI context without a window, for tests of what the kit draws and remembers. Frames run at chosen
// GUI-clock times; the draw lists of the last frame stay readable until the next one.

#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

#include "kit/toolkit_setup.h"

namespace vd::kit {

class TestGui {
  public:
    TestGui() : ctx_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        configure_toolkit(io);
        io.DisplaySize = ImVec2(800, 600);
    }
    ~TestGui() { ImGui::DestroyContext(ctx_); }
    TestGui(const TestGui&) = delete;
    TestGui& operator=(const TestGui&) = delete;

    // Runs `draw` inside one frame whose GUI clock reads `time` (later than the previous frame's), in a
    // borderless window covering the display.
    template <class Draw>
    void frame_at(double time, Draw&& draw) {
        ImGuiIO& io = ImGui::GetIO();
        if (!io.Fonts->IsBuilt()) io.Fonts->Build();
        io.DeltaTime =
            ctx_->FrameCount == 0 ? static_cast<float>(time) : static_cast<float>(time - ctx_->Time);
        ImGui::NewFrame();
        ctx_->Time = time;  // exact, whatever the float step added
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        std::forward<Draw>(draw)();
        ImGui::End();
        ImGui::Render();
    }

    ImGuiContext* context() const { return ctx_; }

  private:
    ImGuiContext* ctx_;
};

}  // namespace vd::kit
