#include "kit/context_memory.h"

#include <imgui_internal.h>

#include <utility>

#include "kit/fonts.h"

namespace vd::kit {

namespace {

// Marks our hook among the context's hooks.
constexpr ImGuiID k_owner = 0x76646B74;  // "vdkt"

void forget(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<ContextMemory*>(hook->UserData);
    hook->UserData = nullptr;
}

}  // namespace

ContextMemory::ContextMemory() = default;
ContextMemory::~ContextMemory() = default;

ContextMemory& context_memory() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    IM_ASSERT(ctx != nullptr);
    for (ImGuiContextHook& hook : ctx->Hooks) {
        if (hook.Owner == k_owner && hook.Type == ImGuiContextHookType_Shutdown && hook.UserData) {
            return *static_cast<ContextMemory*>(hook.UserData);
        }
    }
    auto* memory = new ContextMemory;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = k_owner;
    hook.Callback = forget;
    hook.UserData = memory;
    ImGui::AddContextHook(ctx, &hook);
    return *memory;
}

void request_repaint(double after_seconds) {
    std::optional<double>& r = context_memory().repaint_after;
    if (!r || after_seconds < *r) r = after_seconds;
}

std::optional<double> take_repaint_request() {
    return std::exchange(context_memory().repaint_after, std::nullopt);
}

}  // namespace vd::kit
