#pragma once

// An immutable text that many records can hold at the cost of one pointer each: the lobby's circuit and
// car ids repeat across thousands of servers, and its reader hands out one copy of each.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vd {

class SharedText {
  public:
    SharedText() = default;
    SharedText(std::string_view text)
        : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    SharedText(const char* text) : SharedText(std::string_view(text)) {}

    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }
    // Whether both hold the one copy: what a pool's sharing can be checked by.
    bool same_copy(const SharedText& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.view(); }

  private:
    std::shared_ptr<const std::string> text_;
};

}  // namespace vd

template <>
struct fmt::formatter<vd::SharedText> : fmt::formatter<std::string_view> {
    auto format(const vd::SharedText& text, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(text.view(), ctx);
    }
};
