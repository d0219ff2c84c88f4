/*
 * Computes movement as numbers between 0 and 1 from the GUI clock and the motion setting. The
 * upper functions are pure rules that take the time as an argument; the lower ones feed them the
 * current time, the theme's setting and per-item records in the context memory. Entrances and
 * pulses ask for further frames themselves, while the drift does not.
 */
#include "kit/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/context_memory.h"
#include "kit/key_hash.h"
#include "kit/theme.h"

namespace vd::motion {

namespace {

float entrance(ImGuiID id, std::uint64_t key, float delay) {
    const double now = ImGui::GetTime();
    auto [it, inserted] = kit::context_memory().anim.try_emplace(id);
    kit::AnimRecord& record = it->second;
    // One record per id: a new id or a different key restarts the clock. The time is not refreshed
    // on later calls, so an item coming back after an absence does not replay.
    if (inserted || record.key != key) record = {key, now, 0.0f};
    const Entrance e = entrance_at(now, record.time, delay, kit::theme_store().style().motion);
    if (e.moving) kit::request_repaint();
    return e.value;
}

Motion installed_motion() {
    return kit::theme_store().style().motion;
}

bool window_focused() {
    return !ImGui::GetIO().AppFocusLost;
}

}  // namespace

float ease_out_cubic(float p) {
    const float q = 1.0f - p;
    return 1.0f - q * q * q;
}

Entrance entrance_at(double now, double first_seen, float delay, Motion motion) {
    // Off is answered before the scale is needed as a divisor.
    if (motion == Motion::Off) return {1.0f, false};
    const float scale = kit::motion_scale_for(motion);
    const auto elapsed = static_cast<float>(now - first_seen);
    // With scale 1, delay 0.1 and 0.26 s elapsed, p is 0.16 / 0.32 = 0.5, which eases to 0.875.
    const float p = std::clamp((elapsed - delay * scale) / (k_entrance_seconds * scale), 0.0f, 1.0f);
    return {ease_out_cubic(p), p < 1.0f};
}

float pulse_at(double now, float period, Motion motion) {
    if (motion == Motion::Off) return 0.5f;
    const auto t = static_cast<float>(now);
    return 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * t / period);
}

bool ambient_on(bool wanted, Motion motion, bool focused) {
    return wanted && motion == Motion::Full && focused;
}

float drift_phase(double now) {
    return static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * now / k_drift_cycle_seconds));
}

ImRect drift_at(const ImRect& rect, float e) {
    const float w = rect.GetWidth();
    const float h = rect.GetHeight();
    const ImVec2 c = rect.GetCenter();
    // The zoom adds 2.5% of the size on each side at e = 1, more than the shift of 2% and 1%, so
    // the original area stays covered. A width of 1000 from 0 then spans -45 to 1005.
    const ImVec2 centre(c.x - 0.02f * w * e, c.y - 0.01f * h * e);
    const ImVec2 half(w * (1.0f + 0.05f * e) * 0.5f, h * (1.0f + 0.05f * e) * 0.5f);
    return {ImVec2(centre.x - half.x, centre.y - half.y), ImVec2(centre.x + half.x, centre.y + half.y)};
}

float appear(ImGuiID id, float delay) {
    return entrance(id, kit::key_hash_none(), delay);
}

float appear_for_texts(ImGuiID id, std::string_view key, float delay) {
    return entrance(id, kit::key_hash_text(key), delay);
}

float appear_for_text(ImGuiID id, std::string_view key) {
    return appear_for_texts(id, key, 0.0f);
}

float appear_for_key(ImGuiID id, std::uint64_t key, float delay) {
    return entrance(id, kit::key_hash_u64(key), delay);
}

void set_resting(bool resting) {
    kit::context_memory().resting = resting;
}

bool resting() {
    return kit::context_memory().resting;
}

float pulse(float period) {
    const Motion motion = installed_motion();
    // Returning before the request lets an idle window stop drawing.
    if (motion == Motion::Off || resting()) return 0.5f;
    // A pulse is slow: a modest rate draws it smoothly, and only while the window is in front.
    constexpr double k_pulse_frame_seconds = 0.05;
    if (window_focused()) kit::request_repaint(k_pulse_frame_seconds);
    return pulse_at(ImGui::GetTime(), period, motion);
}

bool ambient_motion_on(bool wanted) {
    return ambient_on(wanted, installed_motion(), window_focused());
}

ImRect drift_rect(const ImRect& rect, bool wanted) {
    if (!ambient_motion_on(wanted)) return rect;
    return drift_at(rect, drift_phase(ImGui::GetTime()));
}

}  // namespace vd::motion
