#pragma once

// Writes JSON text in one of two layouts:
//   Pretty   every member and element on its own line, two spaces per level, containers opening on the
//            key's line, "key": value, an empty container as {} or [], no line feed after the last brace;
//   Compact  no white space at all.
// Strings are UTF-8 with only '"', '\' and control characters escaped (\b \t \n \f \r, others as
// \u00xx); everything else, DEL and non-ASCII included, is written as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/value.h"

namespace vd::json {

enum class Style { Pretty, Compact };

// The shortest decimal text that reads back as the same f32 (or f64): plain notation for a decimal
// exponent from -6 to 12, a whole number ending in ".0" (26.0, 0.000001, 1000000000000.0); otherwise
// d[.ddd]e±X (1e+13, 1.5e+13, 1e-7, 2.5e-10). Zero is 0.0 or -0.0. Non-finite values have no text.
std::optional<std::string> float_text(float value);
std::optional<std::string> float_text(double value);

class Writer {
  public:
    explicit Writer(Style style = Style::Pretty);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Inside an object, before each value.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::uint64_t value);
    void integer(std::int64_t value);
    // NaN and the infinities are written as null.
    void number(float value);
    void number(double value);
    // Ill-formed UTF-8 is written with U+FFFD in place of the bad bytes.
    void string(std::string_view value);
    void value(const Value& value);

    // Stops the write: finish() returns this error (the first one given) and no text.
    void fail(std::string text);
    bool failed() const { return failed_.has_value(); }

    Result<std::string> finish();

  private:
    void before_value();
    void newline_indent();
    void number_text(std::string_view text);
    void quoted(std::string_view text);

    Style style_;
    std::string out_;
    // Per open container: whether it has had a member or element yet.
    std::vector<char> has_items_;
    bool after_key_ = false;
    std::optional<Error> failed_;
};

}  // namespace vd::json
