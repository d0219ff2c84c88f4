#pragma once

// A JSON document as a tree, for text whose shape is not a fixed record (another program's files whose
// unknown members must survive, generic inspection) and for tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace vd::json {

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// "null", "boolean", "number", "string", "sequence", "map": for error texts.
std::string_view kind_name(Kind kind);

struct Member;

class Value {
  public:
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;  // in document order; a repeated key stays repeated

    Value() = default;  // null
    static Value boolean(bool b);
    // `text` must be a JSON number as the grammar has it; numbers keep their text so that nothing is lost
    // (large integers, -0, the writer's chosen digits).
    static Value number(std::string text);
    static Value string(std::string s);
    static Value array(Array items);
    static Value object(Object members);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_object() const { return kind() == Kind::Object; }
    bool is_array() const { return kind() == Kind::Array; }

    // Each accessor requires the matching kind.
    bool as_bool() const { return std::get<bool>(data_); }
    const std::string& number_text() const { return std::get<Number>(data_).text; }
    const std::string& as_string() const { return std::get<std::string>(data_); }
    const Array& as_array() const { return std::get<Array>(data_); }
    Array& as_array() { return std::get<Array>(data_); }
    const Object& as_object() const { return std::get<Object>(data_); }
    Object& as_object() { return std::get<Object>(data_); }

    // The first member named `key` of an object; nullptr when there is none or this is no object.
    const Value* find(std::string_view key) const;

    // Same kinds and contents; numbers compare by their text, objects member by member in order.
    bool operator==(const Value& other) const;

  private:
    struct Number {
        std::string text;
        bool operator==(const Number&) const = default;
    };
    template <class V>
    explicit Value(std::in_place_t, V&& v) : data_(std::forward<V>(v)) {}

    // Index order matches Kind.
    std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
    std::string key;
    Value value;
    bool operator==(const Member&) const = default;
};

inline Value Value::boolean(bool b) {
    return Value(std::in_place, b);
}
inline Value Value::number(std::string text) {
    return Value(std::in_place, Number{std::move(text)});
}
inline Value Value::string(std::string s) {
    return Value(std::in_place, std::move(s));
}
inline Value Value::array(Array items) {
    return Value(std::in_place, std::move(items));
}
inline Value Value::object(Object members) {
    return Value(std::in_place, std::move(members));
}

// One whole document: strict UTF-8, no byte-order mark, nesting below 128, only white space after it.
Result<Value> parse(std::string_view text);

// Lays `fresh` over `kept`, for writing a file that another program owns as well. Where both are objects,
// the result has kept's members in kept's order, each member that `fresh` also has taking fresh's value
// (objects merged the same way, one level down), then fresh's members that `kept` lacks, in fresh's order.
// Anything else is fresh. So members this program does not know survive in their place.
Value merge(const Value& kept, const Value& fresh);

}  // namespace vd::json
