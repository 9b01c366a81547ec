/*
 * Turns a font part into a font that GDI knows under a unique name. LoadFontPart first identifies
 * the part, plain or read through a key taken from its name, then builds a copy in memory with the
 * new name inserted right behind the name table. The tables behind that point move, so
 * directories, collection offsets and name records are rewritten to match. Metrics are collected
 * from the original part but stored with offsets into the copy. GDI gets the copy last, and only
 * then does the FontFace own it; CreateFaceFont later asks GDI for a font by name.
 */
#include "xpsripfilter/fonts/font_part_loader.h"

#include <cstring>
#include <set>

#include "platform/base/last_error.h"
#include "platform/gdi/rpc_uuid.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"

namespace {

constexpr ResultPair kNotFont = {kFontNotFont, 0};
// The size of the gap opened behind the name table, and so the amount by which everything behind
// it shifts. It has to match the kFaceNameChars two-byte units that LoadInto writes there.
constexpr uint32_t L = kFaceNameBytes;

constexpr uint32_t kTagOtto = FontTag('O', 'T', 'T', 'O');
constexpr uint32_t kTagTrue = FontTag('t', 'r', 'u', 'e');
constexpr uint32_t kTagTyp1 = FontTag('t', 'y', 'p', '1');

void PutU16(BYTE* p, uint16_t v)
{
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}

void PutU32(BYTE* p, uint32_t v)
{
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

uint32_t GetU32(const BYTE* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// An unrecognised header is not an error: the result is success with found false, which lets
// IdentifyFontPart try again with a key. An error here means that the stream could not be read.
ResultPair CheckHeader(FontStream& s, bool* found, uint32_t* kind)
{
    *found = false;
    *kind = kFontKindNone;
    FONT_RETURN_IF_FAILED(s.Seek(0));
    uint32_t signature = 0;
    FONT_RETURN_IF_FAILED(s.ReadU32(&signature));
    if (signature == kTagTrue || signature == 0x00010000u)
        *kind = kFontKindTrueType;
    else if (signature == kTagOtto || signature == kTagTyp1)
        *kind = kFontKindCff;
    else if (signature == kTagTtcf)
        *kind = kFontKindCollection;
    if (*kind != kFontKindNone) {
        *found = true;
        return kResultOk;
    }
    // An unknown version word with a consistent offset table is TrueType.
    uint16_t n, searchRange, entrySelector, rangeShift;
    FONT_RETURN_IF_FAILED(s.ReadU16(&n));
    FONT_RETURN_IF_FAILED(s.ReadU16(&searchRange));
    FONT_RETURN_IF_FAILED(s.ReadU16(&entrySelector));
    FONT_RETURN_IF_FAILED(s.ReadU16(&rangeShift));
    // p becomes the largest power of two not above n and k its exponent. Ten tables give p = 8 and
    // k = 3, so the header must hold 128, 3 and 160 - 128 = 32. With n = 0 the last subtraction
    // wraps to a value no 16-bit field can equal, so an empty table list is not accepted.
    uint32_t p = 1, k = 0;
    while (p * 2 <= n) {
        p *= 2;
        ++k;
    }
    if (searchRange == 16 * p && entrySelector == k && rangeShift == 16u * n - 16u * p) {
        *kind = kFontKindTrueType;
        *found = true;
    }
    return kResultOk;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Cuts off the folders and the last extension, as the key is spelled by the bare name:
// "/Fonts/abc.odttf" gives "abc".
std::u16string_view PartName(std::u16string_view uri)
{
    size_t slash = uri.find_last_of(u"/\\");
    std::u16string_view name = slash == std::u16string_view::npos ? uri : uri.substr(slash + 1);
    size_t dot = name.find_last_of(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(0, dot);
}

// The offset table at a position, its records bounded by the part.
ResultPair ReadDirectoryAt(FontStream& s, uint32_t position, FaceDirectory* d)
{
    d->position = position;
    FONT_RETURN_IF_FAILED(s.Seek(position));
    FONT_RETURN_IF_FAILED(s.ReadU32(&d->sfntVersion));
    FONT_RETURN_IF_FAILED(s.ReadU16(&d->tableCount));
    FONT_RETURN_IF_FAILED(s.ReadU16(&d->searchRange));
    FONT_RETURN_IF_FAILED(s.ReadU16(&d->entrySelector));
    FONT_RETURN_IF_FAILED(s.ReadU16(&d->rangeShift));
    // Checked before the reserve, so a table count the part cannot hold is refused before memory
    // is taken for it.
    if (!s.Fits(s.Tell(), d->tableCount, 16)) return kNotFont;
    d->tables.clear();
    d->tables.reserve(d->tableCount);
    for (uint32_t i = 0; i < d->tableCount; ++i) {
        TableRecord t;
        // Where this record itself lies in the part; LoadInto needs it later to find the same
        // record in the new buffer.
        t.entryPosition = static_cast<uint32_t>(s.Tell());
        FONT_RETURN_IF_FAILED(s.ReadU32(&t.tag));
        FONT_RETURN_IF_FAILED(s.ReadU32(&t.checksum));
        FONT_RETURN_IF_FAILED(s.ReadU32(&t.offset));
        FONT_RETURN_IF_FAILED(s.ReadU32(&t.length));
        d->tables.push_back(t);
    }
    return kResultOk;
}

// Ranks the encoding ID of a platform-3 name record; the highest rank seen becomes the face's
// charsetPreference. Encodings without a rank give 0, which RewriteNameRecords treats as a reset.
uint32_t PreferenceOf(uint16_t encoding)
{
    switch (encoding) {
    case 0: return 2;
    case 1: return 7;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 1;
    case 10: return 7;
    default: return 0;
    }
}

// The platform-3 encoding whose cmap a CJK preference reads; 0 for none.
uint16_t CmapEncodingOf(uint32_t preference)
{
    // Reverses PreferenceOf for the ranks that need a code map: encoding 3 ranks 4, and 4 leads
    // back to encoding 3. Ranks 2 and 7 fall to the default, so no map is read for them.
    switch (preference) {
    case 1: return 6;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;
    }
}

// Compares big-endian UTF-16 text with an ASCII string: every high byte must be 0. The length test
// comes first and bounds the loop.
bool TextIs(const NameRecord& r, const char* ascii)
{
    size_t n = std::strlen(ascii);
    if (r.length != n * 2) return false;
    const BYTE* t = r.text.data();
    for (size_t i = 0; i < n; ++i)
        if (t[2 * i] != 0 || t[2 * i + 1] != static_cast<BYTE>(ascii[i])) return false;
    return true;
}

// The state of one load: what a failure must give back lives here.
struct Load {
    FontStream stream;
    FontPoolBlock buffer;
    uint32_t newSize = 0;
    // The name table's record as the part has it; its offset and length stay the old ones
    // throughout the load.
    TableRecord name = {};
    uint64_t nameEnd = 0;

    explicit Load(IPrintReadStream* s) : stream(s) {}

    // Where a position of the part lies in the new buffer.
    uint64_t Moved(uint64_t position) const { return position >= nameEnd ? position + L : position; }
    // A table's offset as the repaired directory holds it.
    uint32_t TableOffset(uint32_t offset) const { return offset > name.offset ? offset + L : offset; }
    // Gives null when the range does not lie inside the new buffer, so the patching code can skip
    // a field instead of writing past the end.
    BYTE* At(uint64_t position, uint32_t bytes) const
    {
        return position + bytes <= newSize ? buffer.data() + position : nullptr;
    }
};

// Points the Windows full name and PostScript name (IDs 4 and 6) at the inserted unique name. GDI
// also finds a font by its full name, so the family name in ID 1 can stay as it is. The table is
// the one read from the part, while the writes go to the buffer.
ResultPair RewriteNameRecords(Load& load, const NameTable& table, FontFace* face)
{
    for (size_t i = 0; i < table.records.size(); ++i) {
        const NameRecord& r = table.records[i];
        // Records follow a 6-byte header and take 12 bytes each; record 2 starts 30 bytes into the
        // table.
        uint64_t at = load.name.offset + 6 + 12 * uint64_t(i);
        if (r.platformId != 3) continue;
        // 12 and 40 are the byte lengths of the two names in UTF-16, at 6 and 20 characters.
        if (r.nameId == 1 && (r.length == 12 || r.length == 40) && (TextIs(r, "Tahoma") || TextIs(r, "Microsoft Sans Serif")))
            face->nameQuirk = 1;
        if (r.nameId != 4 && r.nameId != 6) continue;
        // The new name lies right behind the old table.
        if (table.storageOffset > load.name.length || load.name.length - table.storageOffset > 0xFFFF) return kNotFont;
        BYTE* record = at + 12 <= load.nameEnd ? load.At(at, 12) : nullptr;
        if (record == nullptr) continue;
        PutU16(record + 8, static_cast<uint16_t>(L));
        // String offsets count from the storage area, not from the table start. A table of 300
        // bytes with storage at 78 puts the new name at 222. The field has 16 bits, hence the
        // 0xFFFF limit above.
        PutU16(record + 10, static_cast<uint16_t>(load.name.length - table.storageOffset));
        // The order of the records matters: an unranked encoding drops the preference to 0, and a
        // later record can raise it again.
        uint32_t preference = PreferenceOf(r.encodingId);
        if (preference == 0)
            face->charsetPreference = 0;
        else if (preference > face->charsetPreference)
            face->charsetPreference = preference;
    }
    return kResultOk;
}

// Fills the map from the platform-3 subtables of the given encoding. Finding none, or one in a
// format not listed, leaves the map as it was and still succeeds; a missing cmap table is an
// error.
ResultPair ReadCodeMap(Load& load, const FaceDirectory& dir, uint16_t encoding, CodeMap* map)
{
    TableRecord cmap;
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('c', 'm', 'a', 'p'), &cmap));
    FontStream& s = load.stream;
    FONT_RETURN_IF_FAILED(s.Seek(cmap.offset));
    CmapIndex index;
    FONT_RETURN_IF_FAILED(ReadCmapIndex(s, &index));
    for (const CmapEncodingRecord& r : index.records) {
        if (r.platformId != 3 || r.encodingId != encoding) continue;
        uint16_t format = 0;
        // Subtable offsets count from the start of the cmap table.
        FONT_RETURN_IF_FAILED(s.Seek(uint64_t(cmap.offset) + r.offset));
        FONT_RETURN_IF_FAILED(s.ReadU16(&format));
        if (format == 0 || format == 2 || format == 4 || format == 6 || format == 12 || format == 13)
            FONT_RETURN_IF_FAILED(ReadCmapSubtable(s, format, map));
    }
    return kResultOk;
}

// Seeks use the old offsets because they read the part, while the offsets kept in the metrics go
// through TableOffset and fit the new buffer. Mixing the two would read from the wrong place for
// tables behind the name table. The first five tables are required, the others optional.
ResultPair ReadMetrics(Load& load, const FaceDirectory& dir, FontFace* face, TableRecord* os2, TableRecord* head)
{
    FontStream& s = load.stream;
    FontMetricsInfo& m = face->metrics;
    TableRecord hhea, maxp, hmtx, t;
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('O', 'S', '/', '2'), os2));
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('h', 'e', 'a', 'd'), head));
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('h', 'h', 'e', 'a'), &hhea));
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('m', 'a', 'x', 'p'), &maxp));
    FONT_RETURN_IF_FAILED(FindFontTable(dir, FontTag('h', 'm', 't', 'x'), &hmtx));

    Os2Record o;
    FONT_RETURN_IF_FAILED(s.Seek(os2->offset));
    FONT_RETURN_IF_FAILED(ReadOs2(s, os2->length, &o));
    // The whole field is compared, not single bits: 64 is regular, but 64 + 128 = 192 counts as
    // kFaceStyleOther.
    switch (o.fsSelection) {
    case 64: face->style = kFaceStyleRegular; break;
    case 32: face->style = kFaceStyleBold; break;
    case 1: face->style = kFaceStyleItalic; break;
    case 33: face->style = kFaceStyleBoldItalic; break;
    default: face->style = kFaceStyleOther; break;
    }
    m.typoAscender = o.sTypoAscender;
    m.typoDescender = o.sTypoDescender;

    HeadRecord h;
    FONT_RETURN_IF_FAILED(s.Seek(head->offset));
    FONT_RETURN_IF_FAILED(ReadHead(s, &h));
    m.unitsPerEm = h.unitsPerEm;
    m.locationFormat = h.indexToLocFormat;
    // The count of horizontal metrics is the last field of hhea, 34 bytes in; the glyph count
    // follows the 4-byte version in maxp.
    FONT_RETURN_IF_FAILED(s.Seek(uint64_t(hhea.offset) + 34));
    FONT_RETURN_IF_FAILED(s.ReadU16(&m.horizontalMetricCount));
    FONT_RETURN_IF_FAILED(s.Seek(uint64_t(maxp.offset) + 4));
    FONT_RETURN_IF_FAILED(s.ReadU16(&m.glyphCount));
    m.hmtxOffset = load.TableOffset(hmtx.offset);
    if (!Failed(FindFontTable(dir, FontTag('v', 'm', 't', 'x'), &t))) {
        m.hasVerticalMetrics = 1;
        m.vmtxOffset = load.TableOffset(t.offset);
    }
    // Fonts with CFF outlines normally have no loca or glyf, so their absence is no error.
    if (!Failed(FindFontTable(dir, FontTag('l', 'o', 'c', 'a'), &t))) m.locaOffset = load.TableOffset(t.offset);
    if (!Failed(FindFontTable(dir, FontTag('g', 'l', 'y', 'f'), &t))) m.glyfOffset = load.TableOffset(t.offset);
    if (!Failed(FindFontTable(dir, FontTag('v', 'h', 'e', 'a'), &t))) {
        FONT_RETURN_IF_FAILED(s.Seek(uint64_t(t.offset) + 34));
        FONT_RETURN_IF_FAILED(s.ReadU16(&m.verticalMetricCount));
    }
    if (!Failed(FindFontTable(dir, FontTag('V', 'O', 'R', 'G'), &t))) {
        m.hasVerticalOrigins = 1;
        uint16_t count = 0;
        FONT_RETURN_IF_FAILED(s.Seek(uint64_t(t.offset) + 4));
        FONT_RETURN_IF_FAILED(s.ReadI16(&m.defaultVerticalOrigin));
        FONT_RETURN_IF_FAILED(s.ReadU16(&count));
        // The entries take 4 bytes each, and all of them must fit in the part before the first is
        // read.
        if (!s.Fits(s.Tell(), count, 4)) return kNotFont;
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t glyph;
            int16_t origin;
            FONT_RETURN_IF_FAILED(s.ReadU16(&glyph));
            FONT_RETURN_IF_FAILED(s.ReadI16(&origin));
            m.verticalOrigins.emplace(glyph, origin);
        }
    }
    return kResultOk;
}

// GDI's bold simulation of rasterized glyphs only applies to a face that
// calls itself regular.
void RelabelForBold(Load& load, const TableRecord& os2, const TableRecord& head, uint32_t style)
{
    uint16_t selection, macStyle;
    // Takes away just the bold part of the label: bold becomes regular, bold italic becomes
    // italic. Other styles are left alone.
    if (style == kFaceStyleBold) {
        selection = 64;
        macStyle = 0;
    } else if (style == kFaceStyleBoldItalic) {
        selection = 1;
        macStyle = 2;
    } else {
        return;
    }
    auto put = [&](const TableRecord& table, uint32_t field, uint16_t value) {
        // A table too short to hold the field is left unchanged, so that the write cannot spill
        // into its neighbour.
        if (uint64_t(field) + 2 > table.length) return;
        if (BYTE* p = load.At(uint64_t(load.TableOffset(table.offset)) + field, 2)) PutU16(p, value);
    };
    put(os2, kOs2WeightClassAt, 400);
    put(os2, kOs2FsSelectionAt, selection);
    put(head, kHeadMacStyleAt, macStyle);
}

// Does the whole load in an order that matters: sizes and directories are checked first, the
// buffer is filled and patched next, and GDI gets it last. On failure the face may be partly
// filled; LoadFontPart clears it.
ResultPair LoadInto(Load& load, uint32_t faceIndex, bool textRoute, uint32_t simulations,
                    const FontIdentity& identity, FontFace* face)
{
    FontStream& s = load.stream;
    // An obfuscated part is read through its key, so that its text prints.
    if (identity.obfuscated) s.SetKey(identity.key);

    // Table bounds mean nothing while the part is still growing, so the size is settled before any
    // of them is checked.
    uint64_t size = WaitForCompleteStream(load.stream.Raw());
    if (size >> 32 != 0) return kNotFont;
    s.SetSize(size);
    // Rounds up to a multiple of four: 1001 becomes 1004. The sum with the inserted name must
    // still fit the 32-bit newSize.
    uint64_t rounded = (size + 3) & ~uint64_t(3);
    if (rounded + L > UINT32_MAX) return kNotFont;
    load.newSize = static_cast<uint32_t>(rounded + L);
    MakeUniqueFaceName(face->faceName);

    // Every face's directory: the tables behind the name table move in all.
    std::vector<FaceDirectory> directories;
    // A single font is handled as a collection of one, with its directory at 0.
    std::vector<uint32_t> faceOffsets = {0};
    bool collection = IsCollection(s);
    if (collection) {
        CollectionHeader header;
        FONT_RETURN_IF_FAILED(ReadCollectionHeader(s, &header));
        faceOffsets.assign(header.faceCount, 0);
        for (uint32_t i = 0; i < header.faceCount; ++i) faceOffsets[i] = header.FaceOffset(i);
    }
    if (faceIndex >= faceOffsets.size()) return {kFontBadFaceIndex, 0};
    // Directories of a sound file never overlap, so together they fit in it.
    uint64_t directoryBytes = 0;
    for (uint32_t offset : faceOffsets) {
        FaceDirectory d;
        FONT_RETURN_IF_FAILED(ReadDirectoryAt(s, offset, &d));
        // A directory of 10 tables counts 12 + 160 = 172 bytes. The running sum also limits how
        // much memory a long face list can claim.
        directoryBytes += 12 + 16 * uint64_t(d.tableCount);
        if (directoryBytes > size) return kNotFont;
        directories.push_back(std::move(d));
    }
    const FaceDirectory& dir = directories[faceIndex];

    FONT_RETURN_IF_FAILED(FindFontTable(dir, kTagName, &load.name));
    load.nameEnd = uint64_t(load.name.offset) + load.name.length;
    // Later steps rely on this: size - nameEnd cannot wrap, and the first read stays inside the
    // part.
    if (load.nameEnd == 0 || load.nameEnd > size) return kNotFont;

    if (!load.buffer.Allocate(load.newSize)) return {kFontNoMemory, 0};
    BYTE* buf = load.buffer.data();
    FONT_RETURN_IF_FAILED(s.Seek(0));
    // The read goes through the stream, so a keyed part arrives in the buffer as plain font data.
    FONT_RETURN_IF_FAILED(s.Read(buf, static_cast<uint32_t>(load.nameEnd)));
    // Font data is big-endian, so the name is stored high byte first, unlike the WCHARs in
    // faceName.
    for (uint32_t i = 0; i < kFaceNameChars; ++i) PutU16(buf + load.nameEnd + 2 * i, face->faceName[i]);
    uint64_t rest = size - load.nameEnd;
    FONT_RETURN_IF_FAILED(s.Read(buf + load.nameEnd + L, static_cast<uint32_t>(rest)));
    // Clears the padding left by the rounding; a part of 1001 bytes leaves 3.
    std::memset(buf + load.nameEnd + L + rest, 0, load.newSize - (load.nameEnd + L + rest));

    // Faces of a collection can share a directory; the set skips records already patched.
    std::set<uint64_t> patched;
    for (const FaceDirectory& d : directories) {
        for (const TableRecord& t : d.tables) {
            // The strict test leaves the name table's own offset alone, since it grows at its end
            // and does not move.
            if (t.offset <= load.name.offset) continue;
            // The offset field lies 8 bytes into a record. The record has to be looked up at its
            // moved place, as a directory can itself lie behind the name table.
            uint64_t at = load.Moved(t.entryPosition) + 8;
            if (!patched.insert(at).second) continue;
            if (BYTE* p = load.At(at, 4)) PutU32(p, t.offset + L);
        }
    }
    // A collection's directory behind the name table moves with it.
    if (collection) {
        for (size_t i = 0; i < faceOffsets.size(); ++i)
            if (faceOffsets[i] >= load.nameEnd)
                if (BYTE* p = load.At(12 + 4 * uint64_t(i), 4)) PutU32(p, faceOffsets[i] + L);
    }

    NameTable names;
    names.fileOffset = load.name.offset;
    FONT_RETURN_IF_FAILED(s.Seek(load.name.offset));
    FONT_RETURN_IF_FAILED(ReadNameTable(s, &names));
    FONT_RETURN_IF_FAILED(RewriteNameRecords(load, names, face));

    // Summed after the name records are rewritten, so that the checksum covers them and the new
    // name. It adds big-endian 32-bit words: a new length of 70 bytes takes 18 words.
    uint32_t newLength = load.name.length + L;
    uint32_t checksum = 0;
    for (uint64_t w = 0; w < (uint64_t(newLength) + 3) / 4; ++w) {
        BYTE word[4] = {};
        uint64_t at = load.name.offset + 4 * w;
        for (uint64_t b = 0; b < 4 && at + b < load.newSize; ++b) word[b] = buf[at + b];
        checksum += GetU32(word);
    }
    // Skips the tag and writes checksum, offset and length in one go.
    if (BYTE* p = load.At(load.Moved(load.name.entryPosition) + 4, 12)) {
        PutU32(p, checksum);
        PutU32(p + 4, load.name.offset);
        PutU32(p + 8, newLength);
    }

    if (uint16_t encoding = CmapEncodingOf(face->charsetPreference))
        FONT_RETURN_IF_FAILED(ReadCodeMap(load, dir, encoding, &face->metrics.codeMap));

    TableRecord os2, head;
    // Has to run before the relabelling: it supplies the two table records and reads the part's
    // true style, which the face keeps.
    FONT_RETURN_IF_FAILED(ReadMetrics(load, dir, face, &os2, &head));
    if (textRoute && (simulations == 2 || simulations == 3) && identity.kind != kFontKindCff)
        RelabelForBold(load, os2, head, face->style);

    DWORD count = 0;
    // Registered after the last patch, because GDI works from its own copy and would not see later
    // changes to the buffer.
    HANDLE resource = AddFontMemResourceEx(buf, load.newSize, nullptr, &count);
    if (resource == nullptr) return {kFontGdiFailed, GetLastError()};
    face->fontResource = resource;
    face->dataSize = load.newSize;
    // From here the face owns the buffer and the GDI resource, and ResetFontFace gives both back.
    face->fontData = load.buffer.Release();
    face->kind = identity.kind;
    return kResultOk;
}

}  // namespace

FontFace::~FontFace()
{
    ResetFontFace(this);
}

// Gives back the GDI resource and the pool memory, and returns the face to its empty state. As the
// pointers are cleared, a second call, such as the one from the destructor, frees nothing twice.
void ResetFontFace(FontFace* face)
{
    if (face->fontResource != nullptr) RemoveFontMemResourceEx(face->fontResource);
    if (face->fontData != nullptr) MemPoolFree(face->fontData, GetMemPool(kPoolFonts));
    face->fontData = nullptr;
    face->dataSize = 0;
    std::memset(face->faceName, 0, sizeof face->faceName);
    face->fontResource = nullptr;
    face->kind = kFontKindNone;
    face->style = kFaceStyleOther;
    face->charsetPreference = 0;
    face->nameQuirk = 0;
    face->metrics = FontMetricsInfo();
}

// Accepts 32 hex digits, or 36 characters with dashes at 8, 13, 18 and 23. Text starting "0123"
// gives key[15] = 0x01 and key[14] = 0x23.
bool ObfuscationKeyFromPartName(std::u16string_view name, BYTE key[16])
{
    char16_t digits[32];
    size_t n = 0;
    if (name.size() == 36) {
        for (size_t i = 0; i < 36; ++i) {
            bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
            // Fails both ways: a dash elsewhere, or another character where a dash belongs.
            if (dash_place != (name[i] == u'-')) return false;
            if (!dash_place) digits[n++] = name[i];
        }
    } else if (name.size() == 32) {
        for (char16_t c : name) digits[n++] = c;
    } else {
        return false;
    }
    // All digits are checked before the first key byte is written, so key is untouched when the
    // result is false.
    for (size_t i = 0; i < 32; ++i)
        if (HexValue(digits[i]) < 0) return false;
    // Key byte 0 is the last hex pair of the text, key byte 15 the first.
    for (size_t i = 0; i < 16; ++i)
        key[15 - i] = static_cast<BYTE>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
    return true;
}

ResultPair CheckFontHeader(IPrintReadStream* stream, const BYTE* key, bool* found, uint32_t* kind)
{
    FontStream s(stream);
    s.SetKey(key);
    return CheckHeader(s, found, kind);
}

ResultPair IdentifyFontPart(IPrintReadStream* stream, const FontEntry& entry, FontIdentity* identity)
{
    *identity = FontIdentity();
    bool found = false;
    // The plain reading comes first, so a normal font whose name happens to look like a key is not
    // read through it.
    FONT_RETURN_IF_FAILED(CheckFontHeader(stream, nullptr, &found, &identity->kind));
    if (found) return kResultOk;
    BYTE key[16];
    if (!ObfuscationKeyFromPartName(PartName(entry.uri), key)) return kNotFont;
    FONT_RETURN_IF_FAILED(CheckFontHeader(stream, key, &found, &identity->kind));
    if (!found) return kNotFont;
    identity->obfuscated = true;
    std::memcpy(identity->key, key, sizeof key);
    return kResultOk;
}

// Returns once two readings in a row agree. Since previous starts at 0, an empty stream returns 0
// at once. The stream is left at its end, so readers must seek before they read.
uint64_t WaitForCompleteStream(IPrintReadStream* stream)
{
    // The pipeline may still be writing the part: its size settles.
    ULONGLONG previous = 0;
    for (;;) {
        ULONGLONG size = 0;
        stream->Seek(0, 2, &size);
        if (size == previous) return size;
        previous = size;
        Sleep(1);
    }
}

// Writes 31 characters and a zero, so name needs room for 32: 3 fixed letters, 6 for Data1, 3 each
// for Data2 and Data3, and 2 for each of the 8 bytes of Data4. A longer name would not fit a GDI
// face name.
void MakeUniqueFaceName(WCHAR name[kFaceNameChars])
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    UUID uuid = {};
    UuidCreate(&uuid);
    size_t n = 0;
    auto put = [&](uint32_t six) { name[n++] = static_cast<WCHAR>(kAlphabet[six & 63]); };
    name[n++] = u'Z';
    name[n++] = u'X';
    name[n++] = u'F';
    uint32_t d1 = uuid.Data1;
    // Five groups of six bits take the top 30 bits; the last two are shifted up to fill a sixth
    // character.
    for (int shift = 26; shift >= 2; shift -= 6) put(d1 >> shift);
    put((d1 & 3) << 4);
    for (uint32_t w : {uint32_t(uuid.Data2), uint32_t(uuid.Data3)}) {
        put(w >> 10);
        put(w >> 4);
        put((w & 15) << 2);
    }
    for (BYTE b : uuid.Data4) {
        put(b >> 2);
        put((b & 3) << 4);
    }
    name[n] = 0;
}

HFONT CreateFaceFont(const WCHAR* faceName, uint32_t simulations, bool textRoute, ResultPair* result)
{
    WCHAR name[kFaceNameChars] = {};
    lstrcpynW(name, faceName, kFaceNameChars);
    int weight = 0;
    if (textRoute) {
        // Codes above 3 are refused on the text route; the outline route ignores the code and gets
        // the default weight.
        if (simulations > 3) {
            *result = {kFontBadSimulation, 0};
            return nullptr;
        }
        // Codes 2 and 3 include bold. Italic stays FALSE in the call below for every code, so GDI
        // is not asked for a slant here.
        weight = simulations >= 2 ? FW_BOLD : 0;
    }
    // A negative height asks for an em height of 768 rather than a cell height.
    HFONT font = CreateFontW(-768, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                             CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, name);
    *result = font != nullptr ? kResultOk : ResultPair{kFontGdiFailed, GetLastError()};
    return font;
}

ResultPair LoadFontPart(IPrintReadStream* stream, const FontEntry& entry, uint32_t faceIndex, bool textRoute,
                        uint32_t simulations, FontFace* face)
{
    FontIdentity identity;
    FONT_RETURN_IF_FAILED(IdentifyFontPart(stream, entry, &identity));
    Load load(stream);
    ResultPair r = LoadInto(load, faceIndex, textRoute, simulations, identity, face);
    // Clears whatever a failed load had already filled in, such as the face name and metrics. When
    // identification fails, the face has not been touched.
    if (Failed(r)) ResetFontFace(face);
    return r;
}
