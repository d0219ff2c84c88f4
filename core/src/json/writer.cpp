/*
 * Builds JSON text piece by piece in one string. Every value passes through before_value, which
 * puts the comma and line break in front of it, unless key has just done so. A stack with one
 * entry per open container tells whether a comma is due and how deep to indent. Begin and end
 * calls must therefore pair up, and key needs an open object. Floats take a detour through a
 * scientific form that is then laid out again, and an error given to fail surfaces only in finish.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/text.h"

namespace vd::json {

namespace {

// Lays out the shortest scientific text that std::to_chars gives ("2.6e+01", "-1e-07").
std::string layout(std::string_view sci) {
    // Splits the text into bare digits and an exponent, then places the point anew: "2.6e+01"
    // gives the digits 26 and exponent 1, and so "26.0".
    std::string out;
    if (!sci.empty() && sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over first.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    if (exponent >= -6 && exponent <= 12) {
        if (exponent >= 0) {
            // The number of digits before the point. 200 arrives as digit 2 with exponent 2, so
            // three places are needed and two zeros are added; 27.5 arrives as 275 with exponent 1
            // and is cut after two digits.
            std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
                out += ".0";
            } else {
                out.append(digits, 0, whole);
                out += '.';
                out.append(digits, whole);
            }
        } else {
            out += "0.";
            // The "0." already stands for one step of the exponent: -0.00025 has exponent -4, so
            // three zeros come before 25.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    // Printed from the integer, so the padding of to_chars goes: "1e-07" becomes "1e-7".
    out += std::to_string(std::abs(exponent));
    return out;
}

template <class F>
std::optional<std::string> shortest(F value) {
    // JSON has no form for NaN or the infinities; the caller decides what to write instead.
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return std::nullopt;
    return layout(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void append_escaped(std::string& out, std::string_view s) {
    static constexpr char k_hex[] = "0123456789abcdef";
    out += '"';
    // Start of the stretch not yet copied. Plain bytes only extend it, and it is copied in one
    // piece when an escape or the end is reached.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s, run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out += k_hex[c >> 4];
                out += k_hex[c & 0xF];
        }
    }
    out.append(s, run, s.size() - run);
    out += '"';
}

}  // namespace

std::optional<std::string> float_text(float value) {
    return shortest(value);
}

std::optional<std::string> float_text(double value) {
    return shortest(value);
}

Writer::Writer(Style style) : style_(style) {}

void Writer::newline_indent() {
    out_ += '\n';
    // Depth is the number of open containers. The end functions pop theirs first, so a closing
    // bracket lines up with the line that opened it.
    out_.append(has_items_.size() * 2, ' ');
}

void Writer::before_value() {
    // The key has already written the comma and indent for this member, so its value follows
    // directly on the same line.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;  // the top-level value
    if (has_items_.back()) out_ += ',';
    has_items_.back() = 1;
    if (style_ == Style::Pretty) newline_indent();
}

void Writer::key(std::string_view name) {
    if (has_items_.back()) out_ += ',';
    has_items_.back() = 1;
    if (style_ == Style::Pretty) newline_indent();
    quoted(name);
    out_ += style_ == Style::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::begin_object() {
    before_value();
    out_ += '{';
    has_items_.push_back(0);
}

void Writer::end_object() {
    // Read before the pop, which discards it. An empty container gets no line break and closes as
    // {}.
    bool had = has_items_.back();
    has_items_.pop_back();
    if (had && style_ == Style::Pretty) newline_indent();
    out_ += '}';
}

void Writer::begin_array() {
    before_value();
    out_ += '[';
    has_items_.push_back(0);
}

void Writer::end_array() {
    bool had = has_items_.back();
    has_items_.pop_back();
    if (had && style_ == Style::Pretty) newline_indent();
    out_ += ']';
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void Writer::integer(std::uint64_t value) {
    // The longest values, UINT64_MAX and INT64_MIN with its sign, take 20 characters, so the
    // conversion cannot run out of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    number_text(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void Writer::integer(std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    number_text(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void Writer::number(float value) {
    if (auto text = float_text(value))
        number_text(*text);
    else
        null();
}

void Writer::number(double value) {
    if (auto text = float_text(value))
        number_text(*text);
    else
        null();
}

void Writer::number_text(std::string_view text) {
    before_value();
    // Goes out exactly as given, with no check, so the text must already be a valid JSON number.
    out_ += text;
}

void Writer::string(std::string_view value) {
    before_value();
    quoted(value);
}

void Writer::quoted(std::string_view value) {
    // Valid text is escaped straight from the caller's view; the repaired copy is made only when
    // needed.
    if (is_valid_utf8(value))
        append_escaped(out_, value);
    else
        append_escaped(out_, utf8_lossy(value));
}

void Writer::value(const Value& v) {
    switch (v.kind()) {
        case Kind::Null:
            null();
            break;
        case Kind::Bool:
            boolean(v.as_bool());
            break;
        case Kind::Number:
            number_text(v.number_text());
            break;
        case Kind::String:
            string(v.as_string());
            break;
        case Kind::Array:
            begin_array();
            // Calls itself for nested values, so the stack used grows with the depth of the tree.
            for (const auto& item : v.as_array())
                value(item);
            end_array();
            break;
        case Kind::Object:
            begin_object();
            for (const auto& m : v.as_object()) {
                key(m.key);
                value(m.value);
            }
            end_object();
            break;
    }
}

void Writer::fail(std::string text) {
    // Later errors are ignored, since the first is the one nearest the cause.
    if (!failed_) failed_ = Error{std::move(text)};
}

Result<std::string> Writer::finish() {
    if (failed_) return std::unexpected(*failed_);
    // Moves the text out of the writer, so call this once, when everything has been written.
    return std::move(out_);
}

}  // namespace vd::json
