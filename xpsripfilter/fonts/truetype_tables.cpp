/*
 * Decodes the big-endian structures of TrueType fonts and collections from a FontStream into plain
 * records. A caller gets the tables of a face from ReadFaceDirectory, picks one with
 * FindFontTable, seeks to its offset and calls the matching reader, which starts at the current
 * position. ReadCmapSubtable hands a subtable to the reader of its format, and these all enter
 * their codes through Fill into a CodeMap. The first glyph entered for a code stays, so the order
 * in which subtables are read decides which one wins. Counts taken from the font are checked
 * against the size of the part before anything is allocated or looped over.
 */
#include "xpsripfilter/fonts/truetype_tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The result for a count or string position that the part cannot hold.
constexpr ResultPair kNotFont = {kFontNotFont, 0};

// glyph_of(code, &glyph) -> ResultPair for every code of [first, last] not
// yet in the map. Codes above 0xFFFF have no place in the map.
template <typename GlyphOf>
ResultPair Fill(CodeMap& map, uint32_t first, uint32_t last, GlyphOf glyph_of)
{
    // A range with its end before its start holds no codes and is passed over without failing.
    if (first > 0xFFFF || last < first) return kResultOk;
    last = std::min<uint32_t>(last, 0xFFFF);
    // NextMissing jumps over held codes, so a range already covered costs little and glyph_of runs
    // only for new codes. The counter has 32 bits because the search ends above last, which is
    // 0x10000 when last is 0xFFFF.
    for (uint32_t code = map.NextMissing(first, last); code <= last; code = map.NextMissing(code + 1, last)) {
        uint16_t glyph = 0;
        FONT_RETURN_IF_FAILED(glyph_of(code, &glyph));
        map.Add(static_cast<uint16_t>(code), glyph);
    }
    return kResultOk;
}

// A 16-bit glyph value at a position the font gives; a position outside
// the part maps the code to glyph 0.
ResultPair ReadGlyphAt(FontStream& stream, uint64_t position, uint16_t* value)
{
    *value = 0;
    if (!stream.Fits(position, 1, 2)) return kResultOk;
    // This moves the stream, so formats 2 and 4 read all their arrays before their first call of
    // Fill.
    FONT_RETURN_IF_FAILED(stream.Seek(position));
    return stream.ReadU16(value);
}

// Reads count values from the current position and leaves the stream behind them, ready for the
// next array. The size is checked before resize, so a false count allocates nothing.
ResultPair ReadU16Array(FontStream& stream, uint32_t count, std::vector<uint16_t>* values)
{
    if (!stream.Fits(stream.Tell(), count, 2)) return kNotFont;
    values->resize(count);
    for (auto& v : *values) FONT_RETURN_IF_FAILED(stream.ReadU16(&v));
    return kResultOk;
}

ResultPair ReadFormat0(FontStream& stream, CodeMap& map)
{
    // These two fields are read only to move the stream on to the glyph bytes.
    uint16_t length, language;
    FONT_RETURN_IF_FAILED(stream.ReadU16(&length));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&language));
    BYTE glyphs[256];
    FONT_RETURN_IF_FAILED(stream.Read(glyphs, sizeof glyphs));
    return Fill(map, 0, 255, [&](uint32_t c, uint16_t* g) {
        *g = glyphs[c];
        return kResultOk;
    });
}

// Format 2 mixes one-byte and two-byte codes. The 256 keys, one per high byte, choose the
// subheader that describes the low bytes. start is the position of the subtable's format field.
ResultPair ReadFormat2(FontStream& stream, uint64_t start, CodeMap& map)
{
    uint16_t length, language;
    FONT_RETURN_IF_FAILED(stream.ReadU16(&length));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&language));
    std::vector<uint16_t> keys;
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, 256, &keys));
    uint32_t subheaders = 1;
    for (uint16_t key : keys)
        if (key != 0) ++subheaders;
    struct SubHeader {
        uint16_t firstCode, entryCount;
        int16_t idDelta;
        uint16_t idRangeOffset;
    };
    if (!stream.Fits(stream.Tell(), subheaders, 8)) return kNotFont;
    std::vector<SubHeader> sub(subheaders);
    for (auto& s : sub) {
        FONT_RETURN_IF_FAILED(stream.ReadU16(&s.firstCode));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&s.entryCount));
        FONT_RETURN_IF_FAILED(stream.ReadI16(&s.idDelta));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&s.idRangeOffset));
    }
    // Gives the glyph of entry i of subheader k. A raw value of 0 means no glyph and stays 0, so
    // idDelta is not added to it.
    auto glyph_of = [&](uint32_t k, uint32_t i, uint16_t* g) {
        uint16_t v = 0;
        // 524 is 6 bytes of header, 512 of keys and 6 more to the idRangeOffset field of subheader
        // 0. Each subheader takes 8 bytes, and the offset counts from its own field. With k = 1,
        // an offset of 6 and i = 0 this gives start + 524 + 8 + 6 = start + 538.
        FONT_RETURN_IF_FAILED(ReadGlyphAt(stream, start + 524 + 8 * uint64_t(k) + sub[k].idRangeOffset + 2 * uint64_t(i), &v));
        *g = v != 0 ? static_cast<uint16_t>(v + sub[k].idDelta) : 0;
        return kResultOk;
    };
    for (uint32_t b = 0; b < 256; ++b) {
        // A key is the subheader's index times 8, so key 8 selects subheader 1.
        uint32_t k = keys[b] / 8u;
        // Subheader 0 stands for one-byte codes and is handled after the loop. The bound on k
        // protects the index into sub, since keys come from the font.
        if (k == 0 || k >= subheaders || sub[k].entryCount == 0) continue;
        // The high byte 0x81 with firstCode 0x40 gives 0x8140, and an entryCount of 2 makes the
        // range end at 0x8141.
        uint32_t first = (b << 8) + sub[k].firstCode;
        FONT_RETURN_IF_FAILED(Fill(map, first, first + sub[k].entryCount - 1u,
                                     [&](uint32_t c, uint16_t* g) { return glyph_of(k, c - first, g); }));
    }
    // With no entries and a first code of 0, first + 0 - 1 would wrap to 0xFFFFFFFF and Fill would
    // take it for the whole code range.
    if (sub[0].entryCount == 0) return kResultOk;
    uint32_t first = sub[0].firstCode;
    return Fill(map, first, first + sub[0].entryCount - 1u,
                       [&](uint32_t c, uint16_t* g) { return glyph_of(0, c - first, g); });
}

// Format 4 keeps its segments in four parallel arrays. Fill is given one segment at a time, and a
// code gets its glyph either from the delta alone or through the glyph array.
ResultPair ReadFormat4(FontStream& stream, uint64_t start, CodeMap& map)
{
    uint16_t length, language, segCountX2, searchRange, entrySelector, rangeShift, pad;
    FONT_RETURN_IF_FAILED(stream.ReadU16(&length));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&language));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&segCountX2));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&searchRange));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&entrySelector));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&rangeShift));
    // The font stores twice the number of segments, that is, the size of one array in bytes.
    uint32_t segments = segCountX2 / 2u;
    std::vector<uint16_t> endCode, startCode, idDelta, idRangeOffset;
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, segments, &endCode));
    // A padding word stands between the end codes and the start codes.
    FONT_RETURN_IF_FAILED(stream.ReadU16(&pad));
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, segments, &startCode));
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, segments, &idDelta));
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, segments, &idRangeOffset));
    for (uint32_t s = 0; s < segments; ++s) {
        // A segment that ends at 0xFFFF is skipped whole, whatever its start. This keeps the
        // closing segment of the format out of the map.
        if (endCode[s] == 0xFFFF) continue;
        // The delta is kept unsigned and the sum is cut to 16 bits, which gives the same result as
        // a signed delta. For -29, stored as 0xFFE3, 0x20 + 0xFFE3 = 0x10003 becomes glyph 3.
        uint16_t delta = idDelta[s];
        uint16_t range = idRangeOffset[s];
        uint32_t first = startCode[s];
        ResultPair r = Fill(map, first, endCode[s], [&](uint32_t c, uint16_t* g) {
            if (range == 0) {
                *g = static_cast<uint16_t>(c + delta);
                return kResultOk;
            }
            uint16_t v = 0;
            // The 14-byte header, the end codes, the padding and two more arrays put the
            // idRangeOffset array at 16 + 3 * segCountX2. The offset counts from the segment's own
            // field there. With segCountX2 = 4, s = 0, range = 4 and the second code of the
            // segment this is start + 16 + 12 + 0 + 4 + 2 = start + 34.
            uint64_t at = start + 16 + 3 * uint64_t(segCountX2) + 2 * uint64_t(s) + range + 2 * uint64_t(c - first);
            FONT_RETURN_IF_FAILED(ReadGlyphAt(stream, at, &v));
            *g = v != 0 ? static_cast<uint16_t>(v + delta) : 0;
            return kResultOk;
        });
        FONT_RETURN_IF_FAILED(r);
    }
    return kResultOk;
}

ResultPair ReadFormat6(FontStream& stream, CodeMap& map)
{
    uint16_t length, language, firstCode, entryCount;
    FONT_RETURN_IF_FAILED(stream.ReadU16(&length));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&language));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&firstCode));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&entryCount));
    std::vector<uint16_t> glyphs;
    FONT_RETURN_IF_FAILED(ReadU16Array(stream, entryCount, &glyphs));
    // Without this, a firstCode of 0 would make the last code wrap to 0xFFFFFFFF, and the glyph
    // lookup would index an empty array.
    if (entryCount == 0) return kResultOk;
    // The last code can pass 0xFFFF, as the sum is made in 32 bits. Fill cuts the range there, and
    // c - firstCode stays below entryCount.
    return Fill(map, firstCode, uint32_t(firstCode) + entryCount - 1u, [&](uint32_t c, uint16_t* g) {
        *g = glyphs[c - firstCode];
        return kResultOk;
    });
}

// Formats 12 (a run of glyphs per group) and 13 (one glyph per group).
ResultPair ReadGroups(FontStream& stream, bool constant, CodeMap& map)
{
    // Unlike the older formats, these have a 16-bit reserved field after the format and then
    // 32-bit fields.
    uint16_t reserved;
    uint32_t length, language, groups;
    FONT_RETURN_IF_FAILED(stream.ReadU16(&reserved));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&length));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&language));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&groups));
    // One group takes 12 bytes. The count is a 32-bit value from the font, so it is checked before
    // it drives the loop.
    if (!stream.Fits(stream.Tell(), groups, 12)) return kNotFont;
    for (uint32_t i = 0; i < groups; ++i) {
        uint32_t first, last, glyph;
        FONT_RETURN_IF_FAILED(stream.ReadU32(&first));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&last));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&glyph));
        // The glyphs are computed without reading, so the stream still stands at the next group
        // afterwards. A group 0x3000 to 0x3002 with glyph 100 maps 0x3001 to 101 in format 12 and
        // to 100 in format 13.
        FONT_RETURN_IF_FAILED(Fill(map, first, last, [&](uint32_t c, uint16_t* g) {
            *g = static_cast<uint16_t>(constant ? glyph : glyph + (c - first));
            return kResultOk;
        }));
    }
    return kResultOk;
}

}  // namespace

// Enters a code unless it is already held, in which case the earlier glyph stays and the result is
// false. held_ has one bit per code, and full_ has one bit per word of held_.
bool CodeMap::Add(uint16_t code, uint16_t glyph)
{
    // Code 0x41 falls in word 1, bit 1.
    uint64_t& word = held_[code >> 6];
    uint64_t bit = uint64_t(1) << (code & 63);
    if (word & bit) return false;
    word |= bit;
    // Set once all 64 codes of the word are held. NextMissing relies on this bit to pass over
    // large filled areas, so the two arrays must change together.
    if (word == ~uint64_t(0)) full_[code >> 12] |= uint64_t(1) << ((code >> 6) & 63);
    // Subtables list their codes in ascending order, so the end is the usual place.
    codes_.emplace_hint(codes_.end(), code, glyph);
    return true;
}

// Finds the first code from from on that is not held. A result above last means that the range has
// none; it need not be last + 1, because the search in a word does not stop at last. Fill keeps
// last at 0xFFFF or below, which keeps the word indexes within the code range.
uint32_t CodeMap::NextMissing(uint32_t from, uint32_t last) const
{
    uint32_t code = from;
    while (code <= last) {
        uint32_t word = code >> 6;
        // With the codes 0 to 0xFFF all held, a search from 5 goes straight to 0x1000.
        if (full_[word >> 6] == ~uint64_t(0)) {
            code = ((word >> 6) + 1) << 12;  // 4096 codes all held
            continue;
        }
        // The shift drops the codes below code. With 0x40 and 0x41 held and a search from 0x40,
        // the two low bits are 0 and the count of trailing zeros is 2, giving 0x42.
        uint64_t missing = ~held_[word] >> (code & 63);
        // This test has to come first, as __builtin_ctzll is undefined for 0.
        if (missing == 0) {
            code = (word + 1) << 6;
            continue;
        }
        code += static_cast<uint32_t>(__builtin_ctzll(missing));
        return code;
    }
    return last + 1;
}

// Looks at the tag at the start of the part and puts the position back. A part too short for a tag
// counts as no collection.
bool IsCollection(FontStream& stream)
{
    uint64_t back = stream.Tell();
    uint32_t tag = 0;
    bool collection = !Failed(stream.Seek(0)) && !Failed(stream.ReadU32(&tag)) && tag == kTagTtcf;
    stream.Seek(back);
    return collection;
}

// Works from position 0 wherever the stream stands, and leaves it at 0 on success.
ResultPair ReadCollectionHeader(FontStream& stream, CollectionHeader* header)
{
    FONT_RETURN_IF_FAILED(stream.Seek(0));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&header->tag));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&header->version));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&header->faceCount));
    // A collection without faces is refused too, and the size check comes before the allocation.
    if (!stream.Fits(stream.Tell(), header->faceCount, 4) || header->faceCount == 0) return kNotFont;
    if (!header->faceOffsets.Allocate(size_t(header->faceCount) * 4)) return {kFontNoMemory, 0};
    auto* offsets = reinterpret_cast<uint32_t*>(header->faceOffsets.data());
    for (uint32_t i = 0; i < header->faceCount; ++i) FONT_RETURN_IF_FAILED(stream.ReadU32(&offsets[i]));
    // Cleared first, so that a version 1 header, or one that is being reused, does not show old or
    // random values.
    header->dsigTag = header->dsigLength = header->dsigOffset = 0;
    if (header->version == 0x00020000) {
        FONT_RETURN_IF_FAILED(stream.ReadU32(&header->dsigTag));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&header->dsigLength));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&header->dsigOffset));
    }
    return stream.Seek(0);
}

ResultPair CountFaces(FontStream& stream, uint32_t* count)
{
    *count = 1;
    if (!IsCollection(stream)) return kResultOk;
    // ReadCollectionHeader leaves the stream at 0, so the position is kept here to be restored. If
    // the header fails, the count remains 1.
    uint64_t back = stream.Tell();
    CollectionHeader header;
    FONT_RETURN_IF_FAILED(ReadCollectionHeader(stream, &header));
    *count = header.faceCount;
    return stream.Seek(back);
}

// Finds the start of the face and reads its table entries in file order. face is used only in a
// collection; a single font has its directory at 0.
ResultPair ReadFaceDirectory(FontStream& stream, uint32_t face, FaceDirectory* directory)
{
    directory->position = 0;
    if (IsCollection(stream)) {
        CollectionHeader header;
        FONT_RETURN_IF_FAILED(ReadCollectionHeader(stream, &header));
        if (face >= header.faceCount) return {kFontBadFaceIndex, 0};
        directory->position = header.FaceOffset(face);
    }
    FONT_RETURN_IF_FAILED(stream.Seek(directory->position));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&directory->sfntVersion));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&directory->tableCount));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&directory->searchRange));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&directory->entrySelector));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&directory->rangeShift));
    // Emptied before the size check, so a directory that is reused keeps no entries of an earlier
    // face when the check fails.
    directory->tables.clear();
    if (!stream.Fits(stream.Tell(), directory->tableCount, 16)) return kNotFont;
    directory->tables.reserve(directory->tableCount);
    for (uint32_t i = 0; i < directory->tableCount; ++i) {
        TableRecord t;
        // The place of the entry itself in the part, not of the table data. In a single font the
        // second entry is at 12 + 16 = 28.
        t.entryPosition = static_cast<uint32_t>(stream.Tell());
        FONT_RETURN_IF_FAILED(stream.ReadU32(&t.tag));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&t.checksum));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&t.offset));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&t.length));
        directory->tables.push_back(t);
    }
    return kResultOk;
}

ResultPair FindFontTable(const FaceDirectory& directory, uint32_t tag, TableRecord* record)
{
    // After a failed ReadFaceDirectory the count can be larger than the list, so the smaller of
    // the two limits the search. The first entry with the tag wins, and record is written only on
    // a match.
    size_t count = std::min<size_t>(directory.tableCount, directory.tables.size());
    for (size_t i = 0; i < count; ++i) {
        if (directory.tables[i].tag == tag) {
            *record = directory.tables[i];
            return kResultOk;
        }
    }
    return {kFontTableMissing, 0};
}

ResultPair ReadNameTable(FontStream& stream, NameTable* table)
{
    // String positions count from the start of the name table, so the caller must have placed the
    // stream there.
    uint64_t start = stream.Tell();
    FONT_RETURN_IF_FAILED(stream.ReadU16(&table->format));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&table->count));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&table->storageOffset));
    table->records.clear();
    if (!stream.Fits(stream.Tell(), table->count, 12)) return kNotFont;
    table->records.reserve(table->count);
    for (uint32_t i = 0; i < table->count; ++i) {
        NameRecord r;
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.platformId));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.encodingId));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.languageId));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.nameId));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.length));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.offset));
        // The strings lie apart from the records, so the position of the next record is kept while
        // the text is fetched.
        uint64_t back = stream.Tell();
        uint64_t at = start + table->storageOffset + r.offset;
        if (!stream.Fits(at, r.length, 1)) return kNotFont;
        // The two extra bytes become a UTF-16 terminator. They are added as size_t, since a length
        // of 65535 would wrap in 16 bits.
        if (!r.text.Allocate(size_t(r.length) + 2)) return {kFontNoMemory, 0};
        FONT_RETURN_IF_FAILED(stream.Seek(at));
        FONT_RETURN_IF_FAILED(stream.Read(r.text.data(), r.length));
        r.text.data()[r.length] = 0;
        r.text.data()[r.length + 1] = 0;
        FONT_RETURN_IF_FAILED(stream.Seek(back));
        table->records.push_back(std::move(r));
    }
    return kResultOk;
}

// Lists the subtables of a cmap table without reading them. Each offset counts from the start of
// the table, so the caller adds the table's position before seeking.
ResultPair ReadCmapIndex(FontStream& stream, CmapIndex* index)
{
    FONT_RETURN_IF_FAILED(stream.ReadU16(&index->version));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&index->count));
    index->records.clear();
    if (!stream.Fits(stream.Tell(), index->count, 8)) return kNotFont;
    for (uint32_t i = 0; i < index->count; ++i) {
        CmapEncodingRecord r;
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.platformId));
        FONT_RETURN_IF_FAILED(stream.ReadU16(&r.encodingId));
        FONT_RETURN_IF_FAILED(stream.ReadU32(&r.offset));
        index->records.push_back(r);
    }
    return kResultOk;
}

// Expects the stream just behind the format field, which the caller has read. Codes already in the
// map keep their glyphs, so several subtables can be merged by repeated calls.
ResultPair ReadCmapSubtable(FontStream& stream, uint16_t format, CodeMap* map)
{
    uint64_t start = stream.Tell() - 2;
    // A full map can take nothing more, so the subtable is not even read.
    if (map->Full()) return kResultOk;
    switch (format) {
    case 0: return ReadFormat0(stream, *map);
    case 2: return ReadFormat2(stream, start, *map);
    case 4: return ReadFormat4(stream, start, *map);
    case 6: return ReadFormat6(stream, *map);
    case 12: return ReadGroups(stream, false, *map);
    case 13: return ReadGroups(stream, true, *map);
    // An unsupported format adds nothing and is no failure, so the remaining subtables can still
    // be used.
    default: return kResultOk;
    }
}

ResultPair ReadOs2(FontStream& stream, uint32_t length, Os2Record* o)
{
    // 96 bytes reach to the end of usMaxContext. Older versions of the table are shorter, and
    // since the buffer starts zeroed, the fields they lack come out as 0.
    BYTE raw[96] = {};
    // A longer table is cut at 96 bytes, which also keeps the read inside the buffer.
    FONT_RETURN_IF_FAILED(stream.Read(raw, std::min<uint32_t>(length, sizeof raw)));
    size_t at = 0;
    // Takes the next big-endian value and moves the cursor at. The assignments below must
    // therefore keep the order of the table, as moving one shifts all that follow.
    auto u16 = [&]() {
        uint16_t v = static_cast<uint16_t>((raw[at] << 8) | raw[at + 1]);
        at += 2;
        return v;
    };
    auto i16 = [&]() { return static_cast<int16_t>(u16()); };
    auto u32 = [&]() {
        // The high half is taken in a statement of its own because C++ does not fix the order of
        // two calls within one expression.
        uint32_t hi = u16();
        return (hi << 16) | u16();
    };
    o->version = u16();
    o->xAvgCharWidth = i16();
    o->usWeightClass = u16();
    o->usWidthClass = u16();
    o->fsType = u16();
    o->ySubscriptXSize = i16();
    o->ySubscriptYSize = i16();
    o->ySubscriptXOffset = i16();
    o->ySubscriptYOffset = i16();
    o->ySuperscriptXSize = i16();
    o->ySuperscriptYSize = i16();
    o->ySuperscriptXOffset = i16();
    o->ySuperscriptYOffset = i16();
    o->yStrikeoutSize = i16();
    o->yStrikeoutPosition = i16();
    o->sFamilyClass = i16();
    std::memcpy(o->panose, raw + at, 10);
    at += 10;
    for (auto& r : o->ulUnicodeRange) r = u32();
    std::memcpy(o->achVendId, raw + at, 4);
    at += 4;
    o->fsSelection = u16();
    o->usFirstCharIndex = u16();
    o->usLastCharIndex = u16();
    o->sTypoAscender = i16();
    o->sTypoDescender = i16();
    o->sTypoLineGap = i16();
    o->usWinAscent = u16();
    o->usWinDescent = u16();
    // The code page ranges start at byte 78, where a version 0 table ends, so from here on such a
    // table gives zeros.
    o->ulCodePageRange1 = u32();
    o->ulCodePageRange2 = u32();
    o->sxHeight = i16();
    o->sCapHeight = i16();
    o->usDefaultChar = u16();
    o->usBreakChar = u16();
    o->usMaxContext = u16();
    return kResultOk;
}

// Reads the 54 bytes of the table field by field in file order. There is no length argument as in
// ReadOs2, so a table cut off by the end of the part is an error, not a record with zeros. Fields
// read before a failure are already stored in h.
ResultPair ReadHead(FontStream& stream, HeadRecord* h)
{
    FONT_RETURN_IF_FAILED(stream.ReadU32(&h->version));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&h->fontRevision));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&h->checkSumAdjustment));
    FONT_RETURN_IF_FAILED(stream.ReadU32(&h->magicNumber));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&h->flags));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&h->unitsPerEm));
    // Each date takes 8 bytes, which puts xMin at byte 36 of the table.
    FONT_RETURN_IF_FAILED(stream.ReadDate(&h->created));
    FONT_RETURN_IF_FAILED(stream.ReadDate(&h->modified));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->xMin));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->yMin));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->xMax));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->yMax));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&h->macStyle));
    FONT_RETURN_IF_FAILED(stream.ReadU16(&h->lowestRecPPEM));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->fontDirectionHint));
    FONT_RETURN_IF_FAILED(stream.ReadI16(&h->indexToLocFormat));
    return stream.ReadI16(&h->glyphDataFormat);
}
