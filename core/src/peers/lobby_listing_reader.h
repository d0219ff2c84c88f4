#pragma once

// One listing of the lobby's answer read in one pass over its bytes, straight into its fields. The text
// is strict JSON as the program's JSON reader takes it (UTF-8, no byte-order mark, white space only space,
// tab, line feed and carriage return, no comments or trailing commas, nesting bounded), with no token made
// between the bytes and the fields. A function that returns false found the text broken, which is final;
// a well-formed value of the wrong shape for its field is read past and marks the listing bad. The reader
// keeps the shared copies (`lobby_shared.h`) for the whole answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_text.h"
#include "peers/lobby.h"
#include "peers/lobby_shared.h"

namespace vd::ac::lobby_detail {

class ListingReader {
  public:
    ListingReader() = default;
    explicit ListingReader(std::string_view text) { point_at(text); }

    // Reads on from the start of `text`, the next bytes of the same answer: the shared copies and where
    // it stands in the outermost array are kept.
    void point_at(std::string_view text) {
        text_ = text;
        at_ = text.data();
        end_ = text.data() + text.size();
    }

    // Where the reader stands, to come back to when what follows turns out to run past the bytes so far.
    struct Mark {
        std::size_t at;
        int depth;
        bool outer_first;
    };
    Mark mark() const { return {static_cast<std::size_t>(at_ - text_.data()), depth_, outer_first_}; }
    void go_back(const Mark& mark) {
        at_ = text_.data() + mark.at;
        depth_ = mark.depth;
        outer_first_ = mark.outer_first;
    }
    // Every byte has been looked at.
    bool out_of_bytes() const { return at_ == end_; }

    // One value as a listing. After it, `bad()` tells whether it was of the wrong shape and `failure()`
    // why; a listing that is not bad has its lists and lower-cased copies filled by `complete`.
    bool listing(Listing& l);

    bool bad() const { return bad_; }
    // What the shared copies hold.
    std::size_t pooled_bytes() const {
        return texts_.bytes() + addresses_.bytes() + car_lists_.bytes() + countries_.bytes() +
               session_type_lists_.bytes();
    }
    std::string& failure() { return failure_; }

    void complete(Listing& l);

    // The outermost array: opened, then element by element (`more` false after its closing bracket).
    bool begin_outer();
    bool next_outer(bool& more);
    // Nothing but white space left.
    bool at_end();

  private:
    // The lobby writes no white space between tokens: the first byte tells, without a loop.
    [[gnu::always_inline]] void space();

    // The outermost array is one level deep; one opened at `k_lobby_max_depth` levels is broken.
    bool open();
    void close();

    // At '[': `each` reads one element (it starts at white space).
    template <class Each>
    bool array(Each each);

    // At '{': `key` reads a member's key, `each` its value (both start at white space).
    template <class Key, class Each>
    bool object(Key key, Each each);

    // A member's key, as the field it names (-1 for a key the listing does not read).
    bool member_field(int& index);

    bool member_key();

    // At the opening quote: the contents, a view of the text where there is no escape, else of a copy
    // with the escapes resolved (valid until the next string).
    [[gnu::always_inline]] bool string(std::string_view& out);

    // The string from `start`, plain up to `p`.
    [[gnu::noinline]] bool any_string(const char* start, const char* p, std::string_view& out);

    // One character: an ASCII byte or a well-formed UTF-8 sequence.
    bool character();

    // The rest of a string from its first backslash, the plain part before it from `start`.
    bool escaped(const char* start, std::string_view& out);

    bool hex4(std::uint32_t& out);

    // A number's text, as JSON's grammar has it.
    bool number(std::string_view& out);

    bool word(std::string_view w);

    // Reads one well-formed value and drops it.
    bool skip();

    bool wrong();

    bool text(std::string& out);

    bool shared(Texts& pool, Texts::Id& out);

    bool shared(Texts& pool, SharedText& out, Texts::Id& id);

    // The usual integer, up to nineteen digits without a sign, read in one pass: false, with nothing read,
    // for anything else (a sign, a leading zero, a fraction or an exponent, more digits).
    template <class T>
    [[gnu::always_inline]] bool plain_digits(T& out);

    // A JSON integer in range, or a string that is exactly one.
    template <class T>
    bool integer(T& out);

    bool boolean(bool& out);

    // At most `k_lobby_max_list` values; the rest of a longer list is read past and marks the listing bad.
    template <class T, class ReadOne>
    bool list(std::vector<T>& out, ReadOne read_one);

    bool field(Listing& l, int index);

    std::string_view text_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    // Circuit and car ids and countries, a few dozen that nearly every listing looks up, apart from the
    // addresses, one or a few a server, so that the ids' table stays small enough to be found in cache.
    Texts texts_;
    Texts addresses_;
    NameLowerCase name_lower_case_;
    Lists<CarList> car_lists_;
    Lists<SharedList<SharedText>> countries_;
    Lists<SharedList<std::uint32_t>> session_type_lists_;
    int depth_ = 0;
    bool outer_first_ = true;
    bool bad_ = false;
    std::string failure_;
    std::string scratch_;
    Texts::Id track_ = Texts::k_empty;
    std::vector<Texts::Id> car_ids_;
    std::vector<Texts::Id> country_ids_;
    std::vector<std::uint32_t> session_types_;
};

}  // namespace vd::ac::lobby_detail
