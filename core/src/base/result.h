#pragma once

#include <expected>
#include <string>
#include <utility>

namespace vd {

// A failure: one line of text for the player, written in the program's own voice.
struct Error {
    std::string text;
    bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

// `return fail("...")` from any function that returns a Result.
inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected<Error>(Error{std::move(text)});
}

}  // namespace vd
