#pragma once

// Writes zip archives byte by byte for tests and benchmarks: any name, sizes and checksums that lie,
// symbolic-link modes. Stored or deflated entries; nothing here checks what it is told.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::zip::forge {

struct Entry {
    std::string name = {};  // raw bytes as stored
    std::string data = {};  // the uncompressed content
    bool deflate = false;
    bool symlink = false;                   // stored with a Unix link mode (data is the target)
    std::optional<std::uint32_t> crc = {};  // what the headers claim; the true CRC-32 by default
    // What the headers claim as uncompressed size; from 4 GiB on, in a zip64 extra field.
    std::optional<std::uint64_t> declared_size = {};
    bool encrypted = false;                // flagged as encrypted (the bytes are not)
    std::optional<std::string> body = {};  // the stored bytes, instead of `data` compressed
};

inline std::uint32_t crc_of(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline std::string raw_deflate(std::string_view bytes) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

namespace detail {
inline void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}
}  // namespace detail

inline std::string archive(const std::vector<Entry>& entries) {
    using detail::put16;
    using detail::put32;
    using detail::put64;
    std::string out;
    std::string central;
    for (const Entry& e : entries) {
        std::string body = e.body ? *e.body : e.deflate ? raw_deflate(e.data) : e.data;
        const std::uint32_t flags = e.encrypted ? 1 : 0;
        std::uint32_t crc = e.crc.value_or(crc_of(e.data));
        const std::uint64_t size = e.declared_size.value_or(e.data.size());
        // Sizes past 32 bits stand in a zip64 extra field, both of them, the headers' fields all ones.
        const bool wide = size >= 0xFFFFFFFFu;
        std::string extra;
        if (wide) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, size);
            put64(extra, body.size());
        }
        const std::uint32_t size32 = wide ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
        const std::uint32_t body32 = wide ? 0xFFFFFFFFu : static_cast<std::uint32_t>(body.size());
        const std::uint32_t version = wide ? 45 : 20;
        auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t method = e.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, version);
        put16(out, flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, body32);
        put32(out, size32);
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, static_cast<std::uint32_t>(extra.size()));
        out += e.name;
        out += extra;
        out += body;

        put32(central, 0x02014b50);
        put16(central, e.symlink ? 0x031E : version);
        put16(central, version);
        put16(central, flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, body32);
        put32(central, size32);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, static_cast<std::uint32_t>(extra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, e.symlink ? (0120777u << 16) : 0);
        put32(central, offset);
        central += e.name;
        central += extra;
    }
    auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    // More entries than the end record can count: a zip64 end record and its locator say how many.
    const bool zip64 = entries.size() >= 0xFFFF;
    if (zip64) {
        const auto end64_offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x06064b50);
        put32(out, 44);
        put32(out, 0);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(entries.size()));
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(entries.size()));
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(central.size()));
        put32(out, 0);
        put32(out, central_offset);
        put32(out, 0);
        put32(out, 0x07064b50);
        put32(out, 0);
        put32(out, end64_offset);
        put32(out, 0);
        put32(out, 1);
    }
    const std::uint32_t count = zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

}  // namespace vd::zip::forge
