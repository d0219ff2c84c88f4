/*
 * Carries out the rarer steps of the two hash tables a reader looks texts and characters up in:
 * lower-casing an entry when first asked, and growing the tables. A name's lower case is built
 * from ASCII runs and kept characters in turn, or left whole to the platform once a character
 * cannot be served alone.
 */
#include "peers/lobby_shared.h"

#include <algorithm>

#include "base/text.h"
#include "platform/unicode.h"

namespace vd::ac::lobby_detail {

void Texts::lower_first_time(Id id) {
    // find_or_add may append to `entries_` and move its items, so the lowered text is a string of
    // its own and the entry is indexed afresh afterwards.
    const std::string lowered = to_lower(entries_[id].text.view());
    const Id lower = lowered == entries_[id].text.view() ? id : find_or_add(lowered);
    entries_[id].lower = lower;
    entries_[id].lowered = true;
}

void Texts::rehash(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.entry != 0) place(slot);
}

std::string NameLowerCase::of(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t ascii_end = i;
        while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80)
            ++ascii_end;
        const std::size_t from = out.size();
        out.append(text, i, ascii_end - i);
        std::ranges::transform(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                               out.begin() + static_cast<std::ptrdiff_t>(from), ascii_lower);
        if (ascii_end == text.size()) break;
        const auto lead = static_cast<unsigned char>(text[ascii_end]);
        // The length comes from the lead byte alone, so `text` must be valid UTF-8: 0xC3 gives 2,
        // 0xE2 gives 3, 0xF0 gives 4.
        const std::size_t n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = text.substr(ascii_end, n);
        if (character == k_capital_sigma) return platform::to_lower_case(text);
        const Slot* kept = find_or_add(character);
        if (kept == nullptr) return platform::to_lower_case(text);
        out.append(kept->lower, kept->size);
        i = ascii_end + n;
    }
    return out;
}

std::uint32_t NameLowerCase::key_of(std::string_view character) {
    std::uint32_t key = 0;
    // É, the bytes C3 89, becomes 0x89C3; a lead byte above ASCII keeps the key from being 0, the
    // mark of a free slot.
    for (std::size_t b = 0; b < character.size(); ++b)
        key |= std::uint32_t{static_cast<unsigned char>(character[b])} << (8 * b);
    return key;
}

std::size_t NameLowerCase::slot_of(std::uint32_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = (key * 0x9E3779B1u >> 16) & mask;
    while (slots_[s].key != 0 && slots_[s].key != key)
        s = (s + 1) & mask;
    return s;
}

const NameLowerCase::Slot* NameLowerCase::find_or_add(std::string_view character) {
    const std::uint32_t key = key_of(character);
    std::size_t s = slot_of(key);
    if (slots_[s].key == key) return &slots_[s];
    if (kept_ == k_max_kept) return nullptr;
    const std::string lower = platform::to_lower_case(character);
    if (lower.size() > sizeof(Slot::lower)) return nullptr;
    // The new character is counted first: the 129th in 256 slots makes 258, so the table doubles,
    // and `s`, found in the old table, must be looked up again.
    if (++kept_ * 2 > slots_.size()) {
        grow();
        s = slot_of(key);
    }
    Slot& slot = slots_[s];
    slot.key = key;
    slot.size = static_cast<std::uint8_t>(lower.size());
    std::memcpy(slot.lower, lower.data(), lower.size());
    return &slot;
}

void NameLowerCase::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.key != 0) slots_[slot_of(slot.key)] = slot;
}

}  // namespace vd::ac::lobby_detail
