/*
 * Does the work on JSON trees that is not inline in the class: lookup, comparison, parsing and
 * merging. Parsing hands the text to a Reader and returns its error unchanged. Merging builds a
 * new tree and leaves both inputs as they were.
 */
#include "json/value.h"

#include "json/reader.h"

namespace vd::json {

std::string_view kind_name(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "boolean";
        case Kind::Number:
            return "number";
        case Kind::String:
            return "string";
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    // Reached only by a Kind outside the enumerators; without it such a value would run off the
    // end.
    return "value";
}

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& m : as_object())
        if (m.key == key) return &m.value;
    return nullptr;
}

bool Value::operator==(const Value& other) const {
    return data_ == other.data_;
}

Result<Value> parse(std::string_view text) {
    Reader reader(text);
    auto value = reader.value();
    if (!value) return value;
    // Reading one value stops where it ends, so this second step is what refuses trailing text.
    if (auto ok = reader.finish(); !ok) return std::unexpected(ok.error());
    return value;
}

Value merge(const Value& kept, const Value& fresh) {
    if (!kept.is_object() || !fresh.is_object()) return fresh;
    const auto& old_members = kept.as_object();
    const auto& new_members = fresh.as_object();
    std::vector<bool> used(new_members.size(), false);
    Value::Object out;
    out.reserve(old_members.size() + new_members.size());
    // With kept {"a":1,"x":2} and fresh {"b":3,"a":4}, a takes 4 in its old place, x stays, and
    // the loop below appends b: {"a":4,"x":2,"b":3}.
    for (const auto& m : old_members) {
        std::size_t i = 0;
        while (i < new_members.size() && new_members[i].key != m.key)
            ++i;
        if (i == new_members.size()) {
            out.push_back(m);  // not ours: keep it where it was
        } else if (!used[i]) {
            used[i] = true;
            out.push_back(Member{m.key, merge(m.value, new_members[i].value)});
        }
        // A second copy of a key we write is dropped: the file must not end up with it twice.
    }
    for (std::size_t i = 0; i < new_members.size(); ++i)
        if (!used[i]) out.push_back(new_members[i]);
    return Value::object(std::move(out));
}

}  // namespace vd::json
