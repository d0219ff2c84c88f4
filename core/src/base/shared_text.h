#pragma once

// An immutable text that many records can hold at the cost of one pointer each: the lobby's circuit and
// car ids repeat across thousands of servers, and its reader hands out one copy of each.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace vd {

// How many hold a shared block, counted as shared pointers count their holders. The lobby's texts are
// read on a worker thread, so the program always runs more than one by then.
class HolderCount {
  public:
    void add() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // True when the one let go was the last; what the other holders did with the block happened before.
    bool drop() noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  private:
    std::atomic<std::uint32_t> count_{1};
};

// One pointer to one block: the count of holders and the size before the bytes, so that an address of a
// dozen bytes takes one small allocation, and a record holding a text half the room a shared pointer would.
class SharedText {
  public:
    SharedText() = default;
    SharedText(std::string_view text) : block_(text.empty() ? nullptr : Block::make(text)) {}
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const SharedText& other) noexcept : block_(other.block_) {
        if (block_) block_->holders.add();
    }
    SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedText& operator=(SharedText other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedText() {
        if (block_ && block_->holders.drop()) ::operator delete(block_);
    }

    std::string_view view() const { return block_ ? block_->view() : std::string_view(); }
    operator std::string_view() const { return view(); }
    bool empty() const { return block_ == nullptr; }
    std::size_t size() const { return block_ ? block_->size : 0; }
    // Whether both hold the one copy: what a pool's sharing can be checked by.
    bool same_copy(const SharedText& other) const { return block_ == other.block_; }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.view(); }

  private:
    // The bytes follow the block, never empty.
    struct Block {
        HolderCount holders;
        std::uint32_t size;

        static Block* make(std::string_view text) {
            if (text.size() > UINT32_MAX) throw std::length_error("a shared text of 4 GiB or more");
            void* room = ::operator new(sizeof(Block) + text.size());
            Block* block = new (room) Block{{}, static_cast<std::uint32_t>(text.size())};
            std::memcpy(reinterpret_cast<char*>(block + 1), text.data(), text.size());
            return block;
        }
        std::string_view view() const { return {reinterpret_cast<const char*>(this + 1), size}; }
    };

    Block* block_ = nullptr;
};

}  // namespace vd

template <>
struct fmt::formatter<vd::SharedText> : fmt::formatter<std::string_view> {
    auto format(const vd::SharedText& text, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(text.view(), ctx);
    }
};
