#pragma once
// Fixtures of the font tests: font files made by code, big-endian access to
// font bytes, and read streams over them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/pipeline/xps_parts.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}
inline void Set16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void Set32(Bytes& b, size_t at, uint32_t v)
{
    Set16(b, at, uint16_t(v >> 16));
    Set16(b, at + 2, uint16_t(v));
}
inline uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t Get32(const uint8_t* p) { return (uint32_t(Get16(p)) << 16) | Get16(p + 2); }
inline uint32_t Tag(const char* t) { return Get32(reinterpret_cast<const uint8_t*>(t)); }

inline ComPtr<IPrintReadStream> StreamOver(const Bytes& bytes)
{
    ComPtr<IPrintReadStream> stream;
    ze::xps::CreateMemoryReadStream(std::make_shared<const std::vector<BYTE>>(bytes.begin(), bytes.end()),
                                    stream.ReleaseAndGetAddressOf());
    return stream;
}

struct Table {
    std::string tag;
    Bytes data;
};

// One face: the offset table, then every table 4-aligned in order.
inline Bytes MakeFont(const std::vector<Table>& tables, uint32_t version = 0x00010000)
{
    Bytes b;
    Put32(b, version);
    uint16_t n = uint16_t(tables.size());
    uint16_t p = 1, k = 0;
    while (p * 2 <= n) p *= 2, ++k;
    Put16(b, n);
    Put16(b, uint16_t(16 * p));
    Put16(b, k);
    Put16(b, uint16_t(16 * n - 16 * p));
    uint32_t offset = 12 + 16 * uint32_t(n);
    for (const Table& t : tables) {
        Put32(b, Tag(t.tag.c_str()));
        Put32(b, 0);
        Put32(b, offset);
        Put32(b, uint32_t(t.data.size()));
        offset += (uint32_t(t.data.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        b.insert(b.end(), t.data.begin(), t.data.end());
        while (b.size() % 4) b.push_back(0);
    }
    return b;
}

// A name table of platform-3 records: (encoding, language, name ID, text).
struct NameEntry {
    uint16_t encoding, language, id;
    std::u16string text;
};
inline Bytes MakeNameTable(const std::vector<NameEntry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, uint16_t(entries.size()));
    Put16(b, uint16_t(6 + 12 * entries.size()));
    Bytes strings;
    for (const NameEntry& e : entries) {
        Put16(b, 3);
        Put16(b, e.encoding);
        Put16(b, e.language);
        Put16(b, e.id);
        Put16(b, uint16_t(e.text.size() * 2));
        Put16(b, uint16_t(strings.size()));
        for (char16_t c : e.text) Put16(strings, c);
    }
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// The directory entry of a table in a single font: (entry position, offset, length).
struct Entry {
    size_t position = 0;
    uint32_t offset = 0, length = 0;
    bool found = false;
};
inline Entry FindEntry(const Bytes& font, const char* tag, uint32_t directory = 0)
{
    Entry e;
    uint16_t n = Get16(&font[directory + 4]);
    for (uint16_t i = 0; i < n; ++i) {
        size_t at = directory + 12 + 16 * size_t(i);
        if (Get32(&font[at]) == Tag(tag)) {
            e = {at, Get32(&font[at + 8]), Get32(&font[at + 12]), true};
            return e;
        }
    }
    return e;
}

}  // namespace fonttest
