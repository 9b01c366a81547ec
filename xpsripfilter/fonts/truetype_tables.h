#pragma once
// The structure of a TrueType or OpenType font read straight from its part:
// the collection header, one face's table directory, table lookup by tag,
// and the name, cmap, OS/2 and head tables. Every count and offset is held
// to the part's size before it drives a read or a loop.

#include <cstdint>
#include <map>
#include <vector>

#include "xpsripfilter/fonts/font_pool_block.h"
#include "xpsripfilter/fonts/font_stream.h"

constexpr uint32_t FontTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

inline constexpr uint32_t kTagTtcf = FontTag('t', 't', 'c', 'f');
inline constexpr uint32_t kTagName = FontTag('n', 'a', 'm', 'e');

struct TableRecord {
    uint32_t tag;
    uint32_t checksum;
    uint32_t offset;
    uint32_t length;
    uint32_t entryPosition;  // file position of this 16-byte directory entry
};

struct FaceDirectory {
    uint32_t sfntVersion = 0;
    uint16_t tableCount = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
    std::vector<TableRecord> tables;
    uint32_t position = 0;  // file offset of the offset table; 0 for a single font
};

struct CollectionHeader {
    uint32_t tag = 0;
    uint32_t version = 0;
    uint32_t faceCount = 0;
    FontPoolBlock faceOffsets;  // faceCount big-endian-decoded 32-bit offsets
    uint32_t dsigTag = 0;
    uint32_t dsigLength = 0;
    uint32_t dsigOffset = 0;

    uint32_t FaceOffset(uint32_t face) const { return reinterpret_cast<const uint32_t*>(faceOffsets.data())[face]; }
};

struct NameRecord {
    uint16_t platformId;
    uint16_t encodingId;
    uint16_t languageId;
    uint16_t nameId;
    uint16_t length;
    uint16_t offset;
    FontPoolBlock text;  // the stored bytes and two zero bytes
};

struct NameTable {
    uint16_t format = 0;
    uint16_t count = 0;
    uint16_t storageOffset = 0;
    std::vector<NameRecord> records;
    uint32_t fileOffset = 0;
};

struct CmapEncodingRecord {
    uint16_t platformId;
    uint16_t encodingId;
    uint32_t offset;  // from the start of the cmap table
};

struct CmapIndex {
    uint16_t version = 0;
    uint16_t count = 0;
    std::vector<CmapEncodingRecord> records;
};

// Character code to glyph ID, ordered by code; the first glyph given for a
// code stays. It knows which codes it holds, so a subtable whose groups or
// segments overlap, or a cmap that lists one subtable many times, costs no
// more than one pass over the 65536 codes.
class CodeMap {
public:
    using Codes = std::map<uint16_t, uint16_t>;

    // False when the code already has its glyph.
    bool Add(uint16_t code, uint16_t glyph);
    bool Full() const { return codes_.size() == 0x10000; }
    // The first code of [from, last] the map does not hold; above last when none.
    uint32_t NextMissing(uint32_t from, uint32_t last) const;

    size_t size() const { return codes_.size(); }
    bool empty() const { return codes_.empty(); }
    size_t count(uint16_t code) const { return codes_.count(code); }
    uint16_t at(uint16_t code) const { return codes_.at(code); }
    Codes::const_iterator find(uint16_t code) const { return codes_.find(code); }
    Codes::const_iterator begin() const { return codes_.begin(); }
    Codes::const_iterator end() const { return codes_.end(); }

private:
    Codes codes_;
    uint64_t held_[1024] = {};   // a bit per code
    uint64_t full_[16] = {};     // a bit per word of held_ that is all ones
};

struct Os2Record {
    uint16_t version;
    int16_t xAvgCharWidth;
    uint16_t usWeightClass;
    uint16_t usWidthClass;
    uint16_t fsType;
    int16_t ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset;
    int16_t ySuperscriptXSize, ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset;
    int16_t yStrikeoutSize, yStrikeoutPosition;
    int16_t sFamilyClass;
    uint8_t panose[10];
    uint32_t ulUnicodeRange[4];
    uint8_t achVendId[4];
    uint16_t fsSelection;
    uint16_t usFirstCharIndex, usLastCharIndex;
    int16_t sTypoAscender, sTypoDescender, sTypoLineGap;
    uint16_t usWinAscent, usWinDescent;
    uint32_t ulCodePageRange1, ulCodePageRange2;
    int16_t sxHeight, sCapHeight;
    uint16_t usDefaultChar, usBreakChar, usMaxContext;
};

struct HeadRecord {
    uint32_t version;
    uint32_t fontRevision;
    uint32_t checkSumAdjustment;
    uint32_t magicNumber;
    uint16_t flags;
    uint16_t unitsPerEm;
    uint32_t created;   // low 32 bits
    uint32_t modified;  // low 32 bits
    int16_t xMin, yMin, xMax, yMax;
    uint16_t macStyle;
    uint16_t lowestRecPPEM;
    int16_t fontDirectionHint;
    int16_t indexToLocFormat;
    int16_t glyphDataFormat;
};

// The byte positions of the fields the loader rewrites.
inline constexpr uint32_t kOs2WeightClassAt = 4;
inline constexpr uint32_t kOs2FsSelectionAt = 62;
inline constexpr uint32_t kHeadMacStyleAt = 44;

bool IsCollection(FontStream& stream);
ResultPair ReadCollectionHeader(FontStream& stream, CollectionHeader* header);
ResultPair CountFaces(FontStream& stream, uint32_t* count);
ResultPair ReadFaceDirectory(FontStream& stream, uint32_t face, FaceDirectory* directory);
// The first record of the tag; kFontTableMissing leaves record untouched.
ResultPair FindFontTable(const FaceDirectory& directory, uint32_t tag, TableRecord* record);
ResultPair ReadNameTable(FontStream& stream, NameTable* table);
ResultPair ReadCmapIndex(FontStream& stream, CmapIndex* index);
// The subtable at the current position, whose format word was just read.
ResultPair ReadCmapSubtable(FontStream& stream, uint16_t format, CodeMap* map);
// Reads at most length bytes of the table (fields behind it read as 0).
ResultPair ReadOs2(FontStream& stream, uint32_t length, Os2Record* record);
ResultPair ReadHead(FontStream& stream, HeadRecord* record);
