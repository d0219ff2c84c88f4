#pragma once

// A strict pull reader over JSON text (RFC 8259 and nothing more): the text must be UTF-8, a byte-order
// mark is an error, white space is only space, tab, line feed and carriage return, there are no comments
// or trailing commas, and objects and arrays nest less than `max_depth` deep (one opened at that depth
// fails).
//
// Records are read through json/record.h; this is the layer beneath it, also for values with a shape of
// their own. Each call reads the next token of the value the caller expects; any error is final.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/value.h"

namespace vd::json {

class Reader {
  public:
    static constexpr int k_max_depth = 128;

    explicit Reader(std::string_view text, int max_depth = k_max_depth);

    // The kind of the next value, without consuming it. Fails at the end of the text or on a byte that
    // starts no value.
    Result<Kind> peek();

    Result<void> null();
    Result<bool> boolean();
    // The number's text, checked against the JSON grammar; the caller converts it (base/number.h).
    Result<std::string_view> number();
    // The string's contents with escapes resolved. Valid until the next call on this reader.
    Result<std::string_view> string();

    Result<void> begin_object();
    // The next member's key (valid until the next call), positioned before its value; nullopt when the
    // object's closing brace was read instead.
    Result<std::optional<std::string_view>> next_key();

    Result<void> begin_array();
    // True when another element follows (read it next); false when the closing bracket was read.
    Result<bool> next_element();

    // Reads one well-formed value and drops it.
    Result<void> skip();
    // Reads one value as a tree.
    Result<Value> value();

    // Succeeds when nothing but white space is left.
    Result<void> finish();

    // An error at the current position, with its line and column: "expected ',' at line 3 column 7".
    std::unexpected<Error> error(std::string_view what) const;

  private:
    enum class Container : unsigned char { Object, Array };
    struct Level {
        Container container;
        bool first;
    };

    void skip_space();
    Result<void> open(Container c);
    Result<std::string_view> scan_string();
    std::unexpected<Error> unexpected_byte(std::string_view expected) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    int max_depth_;
    // Open containers; the `first` flag tells whether a comma is due before the next member or element.
    std::vector<Level> stack_;
    std::string scratch_;
};

// Appends code point `cp` (a scalar value: no surrogate, at most U+10FFFF) to `out` as UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

// The character a short escape stands for (`n` of `\n`, `"` of `\"`): none for `u`, whose four digits
// follow, nor for a letter JSON has no escape for.
std::optional<char> short_escape(char letter);

}  // namespace vd::json
