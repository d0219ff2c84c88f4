/*
 * Reads JSON as a stream: the caller asks for the kind of the next value, then takes it with the
 * matching method. Objects and arrays are opened with a begin call and walked with `next_key` or
 * `next_element`, which also consume the commas and the closing bracket. One position in the text
 * and a stack of open containers carry the state between calls, so each value must be taken or
 * skipped before the next key or element is asked for. `value` and `skip` are built from the same
 * calls, and `finish` then confirms that nothing but white space is left.
 */
#include "json/reader.h"

#include <cstdint>
#include <string>
#include <utility>

#include "base/text.h"

namespace vd::json {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Strings and numbers are handed out as views into `text`, so the caller must keep it alive as
// long as the reader and those views are in use.
Reader::Reader(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

std::unexpected<Error> Reader::error(std::string_view what) const {
    std::size_t line = 1, column = 1;
    std::size_t end = pos_ < text_.size() ? pos_ : text_.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (text_[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fail(std::string(what) + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

// Separates text that stops too early from text that holds the wrong byte, so callers need not
// check for the end themselves.
std::unexpected<Error> Reader::unexpected_byte(std::string_view expected) const {
    if (pos_ >= text_.size()) return error("unexpected end of text, expected " + std::string(expected));
    return error("expected " + std::string(expected));
}

void Reader::skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_]))
        ++pos_;
}

// Judges by the first byte alone and consumes only white space, so it may be called repeatedly. A
// kind is no promise that the value is valid: "tru" is reported as Bool, and `boolean` then fails
// on it.
Result<Kind> Reader::peek() {
    skip_space();
    if (pos_ >= text_.size()) return unexpected_byte("a value");
    char c = text_[pos_];
    switch (c) {
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            if (c == '-' || is_digit(c)) return Kind::Number;
            return unexpected_byte("a value");
    }
}

namespace {
// The "invalid type" error when a value of another kind stands where `expected` was due.
Result<void> expect_kind(Reader& r, Kind want, std::string_view expected) {
    // On success `pos_` stands on the first byte of the value, because `peek` has skipped the
    // space. The callers index the text at `pos_` without another check.
    auto kind = r.peek();
    if (!kind) return std::unexpected(kind.error());
    if (*kind != want)
        return r.error("invalid type: " + std::string(kind_name(*kind)) + ", expected " +
                       std::string(expected));
    return {};
}
}  // namespace

Result<void> Reader::null() {
    if (auto ok = expect_kind(*this, Kind::Null, "null"); !ok) return ok;
    // `substr` stops at the end of the text, so a cut-off "nul" simply compares unequal.
    if (text_.substr(pos_, 4) != "null") return error("expected `null`");
    pos_ += 4;
    return {};
}

Result<bool> Reader::boolean() {
    if (auto ok = expect_kind(*this, Kind::Bool, "a boolean"); !ok) return std::unexpected(ok.error());
    if (text_.substr(pos_, 4) == "true") {
        pos_ += 4;
        return true;
    }
    if (text_.substr(pos_, 5) == "false") {
        pos_ += 5;
        return false;
    }
    return error("expected `true` or `false`");
}

// Checks the form of the number and returns its text unconverted, which leaves range and precision
// to the caller. `pos_` moves past the number on success, or to the offending byte on failure.
Result<std::string_view> Reader::number() {
    if (auto ok = expect_kind(*this, Kind::Number, "a number"); !ok) return std::unexpected(ok.error());
    std::size_t start = pos_, i = pos_, n = text_.size();
    if (text_[i] == '-') ++i;
    // A leading 0 stands alone, as JSON demands. For "012" this returns "0", and the "12" left
    // over is refused by whichever call next expects a comma, a bracket or the end.
    if (i < n && text_[i] == '0') {
        ++i;
    } else if (i < n && is_digit(text_[i])) {
        while (i < n && is_digit(text_[i]))
            ++i;
    } else {
        pos_ = i;
        return error("invalid number");
    }
    if (i < n && text_[i] == '.') {
        ++i;
        // At least one digit must follow the point, so "1." and "1.e5" both fail here.
        if (i >= n || !is_digit(text_[i])) {
            pos_ = i;
            return error("invalid number");
        }
        while (i < n && is_digit(text_[i]))
            ++i;
    }
    if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
        ++i;
        if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
        if (i >= n || !is_digit(text_[i])) {
            pos_ = i;
            return error("invalid number");
        }
        while (i < n && is_digit(text_[i]))
            ++i;
    }
    pos_ = i;
    return text_.substr(start, i - start);
}

Result<std::string_view> Reader::string() {
    if (auto ok = expect_kind(*this, Kind::String, "a string"); !ok) return std::unexpected(ok.error());
    // Steps over the opening quote, since `scan_string` expects to start behind it.
    ++pos_;
    return scan_string();
}

// At the byte after the opening quote. Strings without escapes are handed out as views of the text.
Result<std::string_view> Reader::scan_string() {
    const std::size_t start = pos_, n = text_.size();
    std::size_t i = pos_;
    // The scan makes two passes: the first finds the closing quote and checks every byte, and the
    // second runs only if an escape was seen. Text without escapes thus needs no copy.
    bool escaped = false;
    for (;;) {
        // The plain run: printable ASCII other than the quote and the backslash.
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(text_[i]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++i;
        }
        if (i >= n) {
            pos_ = i;
            return error("unexpected end of text inside a string");
        }
        unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == '"') break;
        if (c >= 0x80) {
            std::size_t len = utf8_sequence_length(text_, i);
            if (len == 0) {
                pos_ = i;
                return error("invalid UTF-8 in a string");
            }
            // The whole sequence is stepped over at once, so its continuation bytes are not
            // examined a second time.
            i += len;
            continue;
        }
        if (c < 0x20) {
            pos_ = i;
            return error("control character inside a string");
        }
        escaped = true;  // a backslash: check the escape's form, resolve it below
        if (i + 1 >= n) {
            pos_ = i + 1;
            return error("unexpected end of text inside a string");
        }
        char e = text_[i + 1];
        if (e == 'u') {
            // The escape takes six bytes in all, the backslash, the u and four digits, and they
            // must fit before the digits are read.
            if (i + 6 > n) {
                pos_ = n;
                return error("unexpected end of text inside a string");
            }
            for (std::size_t k = 2; k < 6; ++k) {
                if (hex_value(text_[i + k]) < 0) {
                    pos_ = i + k;
                    return error("invalid escape");
                }
            }
            // Jumping over the complete escape keeps an escaped quote or backslash from being
            // taken for the end of the string or the start of another escape.
            i += 6;
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                   e == 't') {
            i += 2;
        } else {
            pos_ = i + 1;
            return error("invalid escape");
        }
    }
    // Leaves `pos_` behind the closing quote. The surrogate errors below move it back into the
    // string so that they report the right place.
    pos_ = i + 1;
    std::string_view raw = text_.substr(start, i - start);
    if (!escaped) return raw;

    // The buffer is shared by all strings with escapes, keys included. A view of it holds until
    // the next such string is read, so a caller that needs the text longer must copy it.
    scratch_.clear();
    for (std::size_t k = 0; k < raw.size();) {
        char c = raw[k];
        if (c != '\\') {
            scratch_ += c;
            ++k;
            continue;
        }
        // There is always a byte after the backslash, as the first pass accepted only complete
        // escapes. For the same reason `hex4` can read four digits without checking them.
        char e = raw[k + 1];
        k += 2;
        if (e != 'u') {
            scratch_ += short_escape(e).value_or(e);  // the scan let only JSON's escapes through
            continue;
        }
        auto hex4 = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (std::size_t h = 0; h < 4; ++h)
                v = v * 16 + static_cast<std::uint32_t>(hex_value(raw[at + h]));
            return v;
        };
        std::uint32_t cp = hex4(k);
        k += 4;
        // A trailing surrogate has a meaning only after a leading one, and that pair is consumed
        // together below, so one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            pos_ = start + k;
            return error("lone trailing surrogate in an escape");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (k + 6 > raw.size() || raw[k] != '\\' || raw[k + 1] != 'u') {
                pos_ = start + k;
                return error("lone leading surrogate in an escape");
            }
            std::uint32_t low = hex4(k + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                pos_ = start + k;
                return error("lone leading surrogate in an escape");
            }
            k += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, cp);
    }
    return std::string_view(scratch_);
}

// With a `max_depth` of 3, two containers may be open and the third fails, as 2 + 1 >= 3. This
// limit also bounds the recursion of `skip` and `value`. The check comes before `pos_` moves, so
// the error points at the bracket.
Result<void> Reader::open(Container c) {
    // The outermost container is one level deep; one opened at max_depth levels fails.
    if (static_cast<int>(stack_.size()) + 1 >= max_depth_) return error("nesting too deep");
    ++pos_;
    stack_.push_back(Level{c, true});
    return {};
}

Result<void> Reader::begin_object() {
    if (auto ok = expect_kind(*this, Kind::Object, "a map"); !ok) return ok;
    return open(Container::Object);
}

Result<void> Reader::begin_array() {
    if (auto ok = expect_kind(*this, Kind::Array, "a sequence"); !ok) return ok;
    return open(Container::Array);
}

// Returns the next key with `pos_` behind the colon, or an empty optional once the closing brace
// has been consumed and the level popped. The caller must read or skip the value before calling
// again. A key with escapes lives in `scratch_`, so reading a value may overwrite it.
Result<std::optional<std::string_view>> Reader::next_key() {
    if (stack_.empty() || stack_.back().container != Container::Object) return error("not inside an object");
    Level& top = stack_.back();
    skip_space();
    if (pos_ >= text_.size()) return unexpected_byte("`}`");
    if (text_[pos_] == '}') {
        ++pos_;
        stack_.pop_back();
        return std::nullopt;
    }
    // The flag marks that no member has been read yet, so no comma is due. Without it, the first
    // key would be refused for lacking one.
    if (top.first) {
        top.first = false;
    } else {
        if (text_[pos_] != ',') return unexpected_byte("`,` or `}`");
        ++pos_;
        skip_space();
        // Checked separately so that `{"a":1,}` is reported as a trailing comma and not as a
        // missing key.
        if (pos_ < text_.size() && text_[pos_] == '}') return error("trailing comma");
    }
    if (pos_ >= text_.size() || text_[pos_] != '"') return unexpected_byte("a key as a string");
    ++pos_;
    auto key = scan_string();
    if (!key) return std::unexpected(key.error());
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != ':') return unexpected_byte("`:`");
    ++pos_;
    return std::optional<std::string_view>(*key);
}

// True means that an element is due at `pos_`, not that a valid one is there: for "[,1]" the first
// call returns true, and reading the element then fails on the comma. False means the bracket was
// consumed and the level popped, after which the enclosing container continues.
Result<bool> Reader::next_element() {
    if (stack_.empty() || stack_.back().container != Container::Array) return error("not inside an array");
    Level& top = stack_.back();
    skip_space();
    if (pos_ >= text_.size()) return unexpected_byte("`]`");
    if (text_[pos_] == ']') {
        ++pos_;
        stack_.pop_back();
        return false;
    }
    if (top.first) {
        top.first = false;
        return true;
    }
    if (text_[pos_] != ',') return unexpected_byte("`,` or `]`");
    ++pos_;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') return error("trailing comma");
    return true;
}

// Runs the same checks as reading, so malformed input inside a skipped value still fails. A
// skipped string with escapes also overwrites `scratch_`, which ends the use of an earlier view
// into it.
Result<void> Reader::skip() {
    auto kind = peek();
    if (!kind) return std::unexpected(kind.error());
    switch (*kind) {
        case Kind::Null:
            return null();
        case Kind::Bool: {
            auto b = boolean();
            if (!b) return std::unexpected(b.error());
            return {};
        }
        case Kind::Number: {
            auto n = number();
            if (!n) return std::unexpected(n.error());
            return {};
        }
        case Kind::String: {
            auto s = string();
            if (!s) return std::unexpected(s.error());
            return {};
        }
        case Kind::Array: {
            if (auto ok = begin_array(); !ok) return ok;
            for (;;) {
                auto more = next_element();
                if (!more) return std::unexpected(more.error());
                if (!*more) return {};
                // The recursion consumes exactly one element and leaves `pos_` where
                // `next_element` looks for a comma or the bracket.
                if (auto ok = skip(); !ok) return ok;
            }
        }
        case Kind::Object: {
            if (auto ok = begin_object(); !ok) return ok;
            for (;;) {
                auto key = next_key();
                if (!key) return std::unexpected(key.error());
                if (!*key) return {};
                if (auto ok = skip(); !ok) return ok;
            }
        }
    }
    return {};
}

// Builds a tree that owns its text: strings, numbers and names are copied out of the views. If a
// nested value fails, its error is passed up and the part built so far is dropped.
Result<Value> Reader::value() {
    auto kind = peek();
    if (!kind) return std::unexpected(kind.error());
    switch (*kind) {
        case Kind::Null: {
            if (auto ok = null(); !ok) return std::unexpected(ok.error());
            return Value();
        }
        case Kind::Bool: {
            auto b = boolean();
            if (!b) return std::unexpected(b.error());
            return Value::boolean(*b);
        }
        case Kind::Number: {
            auto n = number();
            if (!n) return std::unexpected(n.error());
            // The number stays as written, so a long integer or fraction loses no digits here.
            return Value::number(std::string(*n));
        }
        case Kind::String: {
            auto s = string();
            if (!s) return std::unexpected(s.error());
            return Value::string(std::string(*s));
        }
        case Kind::Array: {
            if (auto ok = begin_array(); !ok) return std::unexpected(ok.error());
            Value::Array items;
            for (;;) {
                auto more = next_element();
                if (!more) return std::unexpected(more.error());
                if (!*more) return Value::array(std::move(items));
                auto item = value();
                if (!item) return item;
                items.push_back(std::move(*item));
            }
        }
        case Kind::Object: {
            if (auto ok = begin_object(); !ok) return std::unexpected(ok.error());
            Value::Object members;
            for (;;) {
                auto key = next_key();
                if (!key) return std::unexpected(key.error());
                if (!*key) return Value::object(std::move(members));
                // The copy has to be made before `value` runs, because the key may lie in
                // `scratch_`, and a string inside the value could overwrite it.
                std::string name(**key);
                auto item = value();
                if (!item) return item;
                // Members are appended in the order of the text, with no check for a name that has
                // occurred before.
                members.push_back(Member{std::move(name), std::move(*item)});
            }
        }
    }
    return Value();
}

// Meant to be called after the outermost value: with "1 2", `number` succeeds on the 1, and this
// call then reports the 2.
Result<void> Reader::finish() {
    skip_space();
    if (pos_ < text_.size()) return error("trailing characters");
    return {};
}

// Writes one to four bytes, six payload bits in each byte after the first. 0xE9 becomes C3 A9:
// 0xC0 | 3, then 0x80 | 0x29. The code point is not checked here; `scan_string` refuses lone
// surrogates beforehand, and a pair yields 0x10FFFF at most.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An empty result means the letter is not a short escape. That includes u, whose digits the caller
// has to resolve itself.
std::optional<char> short_escape(char letter) {
    switch (letter) {
        case '"':
        case '\\':
        case '/':
            return letter;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return std::nullopt;
    }
}

}  // namespace vd::json
