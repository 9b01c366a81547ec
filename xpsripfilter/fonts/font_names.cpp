/*
 * Finds a font's full name by walking its raw bytes: collection header, table directory, name
 * table, name record. Each step hands an offset to the next, and a 0 from the table or record step
 * means not found and ends in an empty name.
 */
#include "xpsripfilter/fonts/font_names.h"

namespace {

// Comparing at with size first keeps size - at from wrapping below zero.
bool Fits(size_t size, uint64_t at, uint64_t bytes)
{
    return at <= size && bytes <= size - at;
}

uint16_t U16(const BYTE* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t U32(const BYTE* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

uint32_t FontFileKind(const BYTE* data, size_t size)
{
    if (!Fits(size, 0, 4)) return 0;
    switch (U32(data)) {
    case 0x00010000u: return 1;
    case 0x4F54544Fu: return 2;  // "OTTO"
    case 0x74746366u: return 3;  // "ttcf"
    default: return 0;
    }
}

uint32_t FaceDirectoryOffset(const BYTE* data, size_t size, uint32_t face)
{
    if (FontFileKind(data, size) != 3 || !Fits(size, 8, 4) || face >= U32(data + 8)) return 0;
    // The offsets follow a 12-byte header, four bytes per face: face 2 is read at 12 + 8 = 20.
    uint64_t at = 12 + 4 * uint64_t(face);
    return Fits(size, at, 4) ? U32(data + at) : 0;
}

uint32_t NameTableOffset(const BYTE* data, size_t size, uint32_t directory)
{
    if (!Fits(size, directory, 12)) return 0;
    uint32_t count = U16(data + directory + 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = directory + 12 + 16 * uint64_t(i);
        if (!Fits(size, at, 16)) return 0;
        if (U32(data + at) == 0x6E616D65u) return U32(data + at + 8);  // "name"
    }
    return 0;
}

NameString FindNameRecord(uint32_t table, const BYTE* data, size_t size, uint16_t language, uint16_t nameId)
{
    if (table == 0 || !Fits(size, table, 6)) return {0, 0};
    uint32_t count = U16(data + table + 2);
    uint32_t storage = U16(data + table + 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t at = table + 6 + 12 * uint64_t(i);
        if (!Fits(size, at, 12)) break;
        const BYTE* r = data + at;
        if (U16(r) != 3 || U16(r + 4) != language || U16(r + 6) != nameId) continue;
        uint64_t text = uint64_t(table) + storage + U16(r + 10);
        uint32_t length = U16(r + 8);
        // A record whose text runs past the data is passed over and the search goes on.
        if (Fits(size, text, length)) return {static_cast<uint32_t>(text), length};
    }
    return {0, 0};
}

std::u16string ReadFullFontName(const BYTE* data, size_t size, uint32_t face)
{
    uint32_t table = NameTableOffset(data, size, FaceDirectoryOffset(data, size, face));
    NameString s = FindNameRecord(table, data, size, 1033, 4);
    std::u16string name;
    // The text is big-endian UTF-16; an odd last byte is dropped, so a length of 5 gives two
    // characters.
    for (uint32_t i = 0; i + 1 < s.length; i += 2) name.push_back(static_cast<char16_t>(U16(data + s.offset + i)));
    return name;
}
