#pragma once

// Records: plain structs whose JSON form is declared once, beside the struct, and drives both reading
// and writing.
//
//   struct Companion {
//       std::string name;
//       std::string path;
//       std::string args;
//       float delay = 0.0f;
//       bool enabled = true;
//       std::optional<std::uint32_t> pid;
//   };
//   constexpr auto json_mapping(const Companion*) {
//       using namespace vd::json;
//       return record<Companion>("Companion",
//                                field("name", &Companion::name, required),
//                                field("path", &Companion::path, required | path),
//                                field("args", &Companion::args),
//                                field("delay", &Companion::delay),
//                                field("enabled", &Companion::enabled),
//                                field("pid", &Companion::pid));
//   }
//
//   enum class Corners { Square, Soft, Round };
//   constexpr auto json_enum(const Corners*) {
//       using enum Corners;
//       return vd::json::names<Corners>({{Square, "Square"}, {Soft, "Soft"}, {Round, "Round"}});
//   }
//
//   vd::Result<Companion> c = vd::json::read<Companion>(text);
//   vd::Result<std::string> text = vd::json::write(c, vd::json::Style::Pretty);
//
// `json_mapping` and `json_enum` are found by argument-dependent lookup: declare them in the struct's or
// enum's own namespace, constexpr.
//
// Field types: bool; any integer type (u8, u32, u64, i64, ...); float (f32) and double; std::string (text,
// or a path with the `path` flag); a named enum; another mapped record; std::optional<T> (null means
// absent); std::vector<T>; json::Value (any JSON, kept as it is); and any type with a json::Codec<T>
// specialisation (below) for a form of its own.
//
// Reading a record:
//  - object form: members in any order; keys compared byte for byte after unescaping; an unknown key's
//    value is checked and skipped; a known key given twice fails; absent keys keep their when-absent
//    value; a missing required key fails, naming the first declared one that is missing;
//  - array form: the fields' values by position; a short array leaves the rest at their when-absent
//    values (it must still reach every required field); a surplus element fails;
//  - anything else, null included, fails, naming the record.
// The when-absent values are those of the record made by the mapping's `when_absent` function, or the
// default-constructed struct. A record nested in another is read from its own when-absent values.
//
// Values:
//  - unsigned integers: digits only, no sign (not even -0), fraction or exponent, within the type's range;
//  - signed integers: the same with an optional '-';
//  - f32: any number, read as f64, then the nearest f32 (too large gives an infinity); f64: any number;
//  - bool: true or false; text and path: a string only;
//  - enum: its name as a string, or an object with one member {"Name": null};
//  - null: absent for an optional, an error anywhere else.
// Any failure fails the whole read: there is no partial result.
//
// Writing: every field always, in declared order; an absent optional as null; integers in decimal; floats
// as float_text() lays them out, null when not finite; enums by name. A path that is not valid UTF-8 fails
// the write with "path contains invalid UTF-8 characters"; other text with ill-formed bytes is written
// with U+FFFD in their place.

#include <array>
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/number.h"
#include "base/result.h"
#include "base/text.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace vd::json {

// ---- declaring a mapping ----

struct Flags {
    unsigned bits = 0;
    constexpr Flags operator|(Flags other) const { return Flags{bits | other.bits}; }
    constexpr bool has(Flags other) const { return (bits & other.bits) != 0; }
};
// The key must be present (object form) or reached (array form).
inline constexpr Flags required{1};
// A file system path held as UTF-8 text: writing fails if it is not valid UTF-8.
inline constexpr Flags path{2};

template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
    Flags flags;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member, Flags flags = {}) {
    return Field<T, M>{key, member, flags};
}

template <class T, class... Fs>
struct Record {
    std::string_view name;  // for errors: "expected struct Companion"
    std::tuple<Fs...> fields;
    T (*absent)() = nullptr;

    // The record whose values absent keys take, when it differs from the struct's defaults.
    constexpr Record when_absent(T (*make)()) const {
        Record r = *this;
        r.absent = make;
        return r;
    }
};

template <class T, class... Ms>
constexpr Record<T, Field<T, Ms>...> record(std::string_view name, Field<T, Ms>... fields) {
    return Record<T, Field<T, Ms>...>{name, std::tuple<Field<T, Ms>...>(fields...), nullptr};
}

template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

template <class E, std::size_t N>
constexpr std::array<EnumName<E>, N> names(const EnumName<E> (&list)[N]) {
    return std::to_array(list);
}

// For a type with a JSON form of its own, specialise:
//   template <> struct vd::json::Codec<Mine> {
//       static Result<void> read(Reader&, Mine&);
//       static void write(Writer&, const Mine&);
//   };
template <class T>
struct Codec;

template <class T>
concept Mapped = requires(const T* p) { json_mapping(p); };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(const E* p) { json_enum(p); };

template <class T>
concept Coded = requires(Reader& r, Writer& w, T& t, const T& c) {
    { Codec<T>::read(r, t) } -> std::same_as<Result<void>>;
    Codec<T>::write(w, c);
};

template <Mapped T>
inline constexpr auto mapping_of = json_mapping(static_cast<const T*>(nullptr));

template <NamedEnum E>
inline constexpr auto enum_names_of = json_enum(static_cast<const E*>(nullptr));

// The values a record's absent keys take.
template <Mapped T>
T when_absent() {
    if constexpr (mapping_of<T>.absent != nullptr)
        return mapping_of<T>.absent();
    else
        return T{};
}

template <NamedEnum E>
constexpr std::optional<std::string_view> enum_name(E value) {
    for (const auto& n : enum_names_of<E>)
        if (n.value == value) return n.name;
    return std::nullopt;
}

template <NamedEnum E>
constexpr std::optional<E> enum_from_name(std::string_view name) {
    for (const auto& n : enum_names_of<E>)
        if (n.name == name) return n.value;
    return std::nullopt;
}

// ---- the binding ----

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

std::unexpected<Error> wrong_kind(Reader& r, Kind found, std::string_view expected);
Result<void> read_unsigned_text(Reader& r, std::string_view text, std::uint64_t max, std::uint64_t& out);
Result<void> read_signed_text(Reader& r, std::string_view text, std::int64_t min, std::int64_t max,
                              std::int64_t& out);
Result<void> read_enum_name(Reader& r, std::string& out, std::string (*accepted)());
void write_text(Writer& w, std::string_view text, Flags flags);

template <class E>
std::string accepted_names() {
    std::string list;
    for (const auto& n : enum_names_of<E>) {
        if (!list.empty()) list += ", ";
        list += '`';
        list += n.name;
        list += '`';
    }
    return list;
}

template <class T>
Result<void> read_into(Reader& r, T& out, Flags flags);

template <Mapped T>
Result<void> read_record_fields(Reader& r, T& out) {
    constexpr auto& m = mapping_of<T>;
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(m.fields)>>;
    static_assert(n > 0, "a record needs at least one field");

    auto kind = r.peek();
    if (!kind) return std::unexpected(kind.error());

    // Index of the first required field not given, or n.
    auto first_missing_required = [&](const std::array<bool, n>& seen) {
        std::size_t missing = n;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((std::get<I>(m.fields).flags.has(required) && !seen[I] ? (missing = I, true) : false) ||
                   ...);
        }(std::make_index_sequence<n>{});
        return missing;
    };
    auto missing_error = [&](std::size_t index) {
        std::string_view key;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((I == index ? (key = std::get<I>(m.fields).key, true) : false) || ...);
        }(std::make_index_sequence<n>{});
        return r.error("missing field `" + std::string(key) + "` of struct " + std::string(m.name));
    };
    // Reads field `index` (a runtime number) into `out`.
    auto read_field = [&](std::size_t index) -> Result<void> {
        Result<void> result;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((I == index ? (result = read_into(r, out.*std::get<I>(m.fields).member,
                                                     std::get<I>(m.fields).flags),
                                  true)
                               : false) ||
                   ...);
        }(std::make_index_sequence<n>{});
        return result;
    };

    std::array<bool, n> seen{};
    if (*kind == Kind::Object) {
        if (auto ok = r.begin_object(); !ok) return ok;
        for (;;) {
            auto key = r.next_key();
            if (!key) return std::unexpected(key.error());
            if (!*key) break;
            std::string_view name = **key;
            std::size_t index = n;
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (void)((std::get<I>(m.fields).key == name ? (index = I, true) : false) || ...);
            }(std::make_index_sequence<n>{});
            if (index == n) {
                if (auto ok = r.skip(); !ok) return ok;
                continue;
            }
            if (seen[index]) return r.error("duplicate field `" + std::string(name) + "`");
            seen[index] = true;
            if (auto ok = read_field(index); !ok) return ok;
        }
    } else if (*kind == Kind::Array) {
        if (auto ok = r.begin_array(); !ok) return ok;
        std::size_t index = 0;
        for (;;) {
            auto more = r.next_element();
            if (!more) return std::unexpected(more.error());
            if (!*more) break;
            if (index == n)
                return r.error("invalid length, expected struct " + std::string(m.name) + " with at most " +
                               std::to_string(n) + " elements");
            seen[index] = true;
            if (auto ok = read_field(index); !ok) return ok;
            ++index;
        }
    } else {
        return wrong_kind(r, *kind, "struct " + std::string(m.name));
    }
    if (std::size_t missing = first_missing_required(seen); missing != n) return missing_error(missing);
    return {};
}

template <class T>
Result<void> read_into(Reader& r, T& out, Flags flags) {
    if constexpr (Coded<T>) {
        return Codec<T>::read(r, out);
    } else if constexpr (std::same_as<T, Value>) {
        auto v = r.value();
        if (!v) return std::unexpected(v.error());
        out = std::move(*v);
        return {};
    } else if constexpr (std::same_as<T, bool>) {
        auto b = r.boolean();
        if (!b) return std::unexpected(b.error());
        out = *b;
        return {};
    } else if constexpr (std::same_as<T, std::string>) {
        auto s = r.string();
        if (!s) return std::unexpected(s.error());
        out.assign(*s);
        return {};
    } else if constexpr (std::integral<T>) {
        auto text = r.number();
        if (!text) return std::unexpected(text.error());
        if constexpr (std::is_unsigned_v<T>) {
            std::uint64_t v = 0;
            if (auto ok = read_unsigned_text(r, *text, std::numeric_limits<T>::max(), v); !ok) return ok;
            out = static_cast<T>(v);
        } else {
            std::int64_t v = 0;
            if (auto ok = read_signed_text(r, *text, std::numeric_limits<T>::min(),
                                           std::numeric_limits<T>::max(), v);
                !ok)
                return ok;
            out = static_cast<T>(v);
        }
        return {};
    } else if constexpr (std::floating_point<T>) {
        auto text = r.number();
        if (!text) return std::unexpected(text.error());
        double v = parse_f64(*text).value_or(0.0);  // the reader has checked the grammar
        if constexpr (std::same_as<T, float>)
            out = narrow_to_f32(v);
        else
            out = static_cast<T>(v);
        return {};
    } else if constexpr (NamedEnum<T>) {
        std::string name;
        if (auto ok = read_enum_name(r, name, &accepted_names<T>); !ok) return ok;
        auto value = enum_from_name<T>(name);
        if (!value)
            return r.error("unknown variant `" + std::string(name) + "`, expected one of " +
                           accepted_names<T>());
        out = *value;
        return {};
    } else if constexpr (IsOptional<T>::value) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind == Kind::Null) {
            out.reset();
            return r.null();
        }
        out.emplace();
        return read_into(r, *out, flags);
    } else if constexpr (IsVector<T>::value) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != Kind::Array) return wrong_kind(r, *kind, "a sequence");
        if (auto ok = r.begin_array(); !ok) return ok;
        out.clear();
        for (;;) {
            auto more = r.next_element();
            if (!more) return std::unexpected(more.error());
            if (!*more) return {};
            out.emplace_back();
            if (auto ok = read_into(r, out.back(), flags); !ok) return ok;
        }
    } else if constexpr (Mapped<T>) {
        out = when_absent<T>();
        return read_record_fields(r, out);
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form: map it, name it or give it a Codec");
    }
}

template <class T>
void write_from(Writer& w, const T& value, Flags flags) {
    if (w.failed()) return;
    if constexpr (Coded<T>) {
        Codec<T>::write(w, value);
    } else if constexpr (std::same_as<T, Value>) {
        w.value(value);
    } else if constexpr (std::same_as<T, bool>) {
        w.boolean(value);
    } else if constexpr (std::same_as<T, std::string>) {
        write_text(w, value, flags);
    } else if constexpr (std::integral<T>) {
        if constexpr (std::is_unsigned_v<T>)
            w.integer(static_cast<std::uint64_t>(value));
        else
            w.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::floating_point<T>) {
        w.number(value);
    } else if constexpr (NamedEnum<T>) {
        auto name = enum_name(value);
        if (!name) return w.fail("an enum value has no name");
        w.string(*name);
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            write_from(w, *value, flags);
        else
            w.null();
    } else if constexpr (IsVector<T>::value) {
        w.begin_array();
        for (const auto& item : value)
            write_from(w, item, flags);
        w.end_array();
    } else if constexpr (Mapped<T>) {
        constexpr auto& m = mapping_of<T>;
        w.begin_object();
        std::apply([&](const auto&... f) { ((w.key(f.key), write_from(w, value.*f.member, f.flags)), ...); },
                   m.fields);
        w.end_object();
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form: map it, name it or give it a Codec");
    }
}

}  // namespace detail

// ---- reading and writing ----

// One value of type T at the reader's position (for a record, starting from its when-absent values).
template <class T>
Result<void> read(Reader& reader, T& out) {
    return detail::read_into(reader, out, Flags{});
}

// A record at the reader's position, filled into `out`, whose values stand for the absent keys. For
// records whose when-absent values depend on the moment (a folder looked up afresh, say).
template <Mapped T>
Result<void> read_record(Reader& reader, T& out) {
    return detail::read_record_fields(reader, out);
}

// A whole document holding one T, with only white space after it.
template <class T>
Result<T> read(std::string_view text) {
    Reader reader(text);
    T out{};
    if (auto ok = read(reader, out); !ok) return std::unexpected(ok.error());
    if (auto ok = reader.finish(); !ok) return std::unexpected(ok.error());
    return out;
}

// A whole document holding one record; absent keys take the values of `absent`.
template <Mapped T>
Result<T> read(std::string_view text, T absent) {
    Reader reader(text);
    if (auto ok = read_record(reader, absent); !ok) return std::unexpected(ok.error());
    if (auto ok = reader.finish(); !ok) return std::unexpected(ok.error());
    return absent;
}

template <class T>
void write(Writer& writer, const T& value) {
    detail::write_from(writer, value, Flags{});
}

template <class T>
Result<std::string> write(const T& value, Style style = Style::Pretty) {
    Writer writer(style);
    write(writer, value);
    return writer.finish();
}

// A value as a tree, and back, for merging with a tree read from a file.
template <class T>
Result<Value> to_value(const T& value) {
    auto text = write(value, Style::Compact);
    if (!text) return std::unexpected(text.error());
    return parse(*text);
}

template <class T>
Result<T> from_value(const Value& value) {
    Writer writer(Style::Compact);
    writer.value(value);
    auto text = writer.finish();
    if (!text) return std::unexpected(text.error());
    return read<T>(*text);
}

}  // namespace vd::json
