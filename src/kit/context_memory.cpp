/*
 * Keeps one memory object per GUI context by storing it as the user data of a shutdown hook, so
 * destroying the context also frees it. Animation steps and repaint requests both find their state
 * through that lookup, so a context must be current before either is used. A step that has not
 * reached its end files a repaint request, which stays until it is taken.
 */
#include "kit/context_memory.h"

#include <imgui_internal.h>

#include <algorithm>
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

// Both are defined here, where fonts.h is included, because destroying the unique_ptr member needs
// the whole FontRegistry type.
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
    // The toolkit copies the hook, so the local one may go out of scope.
    ImGui::AddContextHook(ctx, &hook);
    return *memory;
}

float step_amount(ImGuiID id, bool on, float seconds, double longest_frame) {
    const double now = ImGui::GetTime();
    const float target = on ? 1.0f : 0.0f;
    auto [it, inserted] = context_memory().anim.try_emplace(id);
    AnimRecord& r = it->second;
    if (inserted) {
        r = {0, now, target};
        return target;
    }
    // A long pause counts as `longest_frame`: with a cap of 0.05 and `seconds` of 0.2, one step
    // moves the amount by at most 0.25.
    const auto step = static_cast<float>(std::min(now - r.time, longest_frame));
    r.time = now;
    if (seconds <= 0.0f) {
        r.value = target;
    } else if (r.value < target) {
        r.value = std::min(target, r.value + step / seconds);
    } else {
        r.value = std::max(target, r.value - step / seconds);
    }
    if (r.value != target) request_repaint();
    return r.value;
}

void request_repaint(double after_seconds) {
    std::optional<double>& r = context_memory().repaint_after;
    if (!r || after_seconds < *r) r = after_seconds;
}

std::optional<double> take_repaint_request() {
    return std::exchange(context_memory().repaint_after, std::nullopt);
}

}  // namespace vd::kit
