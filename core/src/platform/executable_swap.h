#pragma once

// Putting a new build of a program in place of the old one, so that whatever happens part way (the
// process killed, the power gone) the program's path holds a whole program, old or new, never neither.
// The old build is kept beside it as `previous`.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace vd::platform {

enum class SwapStage : std::uint8_t {
    WriteBeside,  // the new build could not be written beside the program
    MoveAside,    // the old build could not be kept as `previous`
    PutInPlace,   // the new build could not take the program's name
};

struct SwapFailure {
    SwapStage stage = SwapStage::WriteBeside;
    std::string text;  // the file system's error
    bool operator==(const SwapFailure&) const = default;
};

struct ExecutableSwap {
    std::string program;      // the path the new build takes
    std::string downloading;  // the new build while it is written; gone after a failure
    std::string previous;     // the old build, kept; an earlier one there is replaced
    // For tests: called after each step that changes a file, counted from 1.
    std::function<void(int step)> after_step;
};

// The old build's second name while it is being made: with `downloading`, what a swap killed part way
// may leave behind.
inline std::string half_made_previous(const ExecutableSwap& swap) {
    return swap.previous + ".part";
}

// Writes `bytes` as the new build (with the old one's permissions), flushed to disk, and swaps it in.
// A program path that holds no file is simply filled. After a failure the program's path holds what it
// held before.
std::expected<void, SwapFailure> swap_in_executable(const ExecutableSwap& swap, std::string_view bytes);

}  // namespace vd::platform
