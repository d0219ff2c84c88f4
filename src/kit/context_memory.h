#pragma once

// What the kit remembers per GUI context for the whole run: animation records by id, the earliest
// repaint asked for during the frame, and the font registry. It hangs off the context itself and goes
// when the context is destroyed, so windowless tests that make their own contexts start clean.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>

namespace vd::kit {

class FontRegistry;

// One animated value of one id. Each purpose of a control uses its own id.
struct AnimRecord {
    std::uint64_t key = 0;  // entrance: the key hash it was first seen with
    double time = 0.0;      // entrance: first-seen time; fades: time of the last step
    float value = 0.0f;     // fades: the current amount
};

struct ContextMemory {
    ContextMemory();
    ~ContextMemory();

    // A record is made for each control the first time it is drawn, thousands during one scroll of a long
    // page, and kept for the run. They are taken from blocks of their own: scattered one by one through
    // the heap, they would settle in the space the renderer frees and takes again every frame, and push
    // what it takes next onto pages of their own.
    std::pmr::unsynchronized_pool_resource anim_pool;
    std::pmr::unordered_map<ImGuiID, AnimRecord> anim{&anim_pool};
    std::optional<double> repaint_after;  // seconds from the request's frame
    bool resting = false;                 // see motion::set_resting
    std::unique_ptr<FontRegistry> fonts;
};

// The memory of the current GUI context, made on first use.
ContextMemory& context_memory();

// The amount kept for `id` moved linearly towards 1 while `on` and towards 0 while not, the whole way in
// `seconds` (at once when that is not positive), counting at most `longest_frame` seconds since the last
// step; first seen, it starts where the flag is. Asks for another frame while it is on its way.
float step_amount(ImGuiID id, bool on, float seconds, double longest_frame);

// Asks for another frame `after_seconds` from now (the earliest request of a frame wins). The window
// runner takes it after each frame with take_repaint_request.
void request_repaint(double after_seconds = 0.0);
std::optional<double> take_repaint_request();

}  // namespace vd::kit
