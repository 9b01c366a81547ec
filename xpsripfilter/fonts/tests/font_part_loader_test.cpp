#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/tests/gdi_font_oracle.h"
#include "xpsripfilter/fonts/font_names.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/tests/font_test_support.h"

using namespace fonttest;
using namespace ze::testing;

namespace {

#define REQUIRE_FONT(path)                                   \
    do {                                                     \
        std::string why = OracleMissing(path);               \
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why; \
    } while (0)

const char16_t* kPlainUri = u"/Documents/1/Resources/Fonts/font.ttf";
const char16_t* kGuid = u"0557AC5E-3AB8-4A7C-9F24-7B0E4EE6C3D2";

ResultPair Load(const Bytes& bytes, FontFace* face, std::u16string uri = kPlainUri, uint32_t index = 0,
                bool textRoute = false, uint32_t simulations = 0)
{
    ComPtr<IPrintReadStream> stream = StreamOver(bytes);
    stream->Seek(17, 0, nullptr);  // the loader starts from anywhere
    FontEntry entry{uri, index};
    return LoadFontPart(stream.Get(), entry, index, textRoute, simulations, face);
}

std::u16string FaceName(const FontFace& face)
{
    return std::u16string(face.faceName);
}

// A font selected under the loaded face's name.
struct Selected {
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
    explicit Selected(const FontFace& face, uint32_t simulations = 0, bool textRoute = false)
    {
        ResultPair r;
        font = CreateFaceFont(face.faceName, simulations, textRoute, &r);
        dc = GetDC(nullptr);
        previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
    }
    ~Selected()
    {
        SelectObject(dc, previous);
        DeleteObject(reinterpret_cast<HGDIOBJ>(font));
        ReleaseDC(nullptr, dc);
    }
    std::u16string OutlineFaceName() const
    {
        UINT n = GetOutlineTextMetricsW(dc, 0, nullptr);
        if (n == 0) return {};
        std::vector<BYTE> block(n);
        auto* m = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
        GetOutlineTextMetricsW(dc, n, m);
        return std::u16string(reinterpret_cast<const char16_t*>(block.data() + uintptr_t(m->otmpFaceName)));
    }
};

uint32_t Checksum(const uint8_t* p, uint32_t length)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < (length + 3) / 4; ++i) sum += Get32(p + 4 * i);
    return sum;
}

// Checks the loaded copy of one face against the part: the name table grew
// by the face name, the tables behind it moved by 64 bytes and kept their
// bytes, and the full and PostScript names are the new face name.
void ExpectRepaired(const Bytes& part, const FontFace& face, uint32_t directory)
{
    const uint8_t* data = face.fontData;
    Entry name = FindEntry(part, "name", directory);
    ASSERT_TRUE(name.found);
    EXPECT_EQ(Get32(data + name.position + 8), name.offset);
    EXPECT_EQ(Get32(data + name.position + 12), name.length + 64);
    EXPECT_EQ(Get32(data + name.position + 4), Checksum(data + name.offset, name.length + 64));
    uint16_t n = Get16(&part[directory + 4]);
    for (uint16_t i = 0; i < n; ++i) {
        size_t at = directory + 12 + 16 * size_t(i);
        uint32_t tag = Get32(&part[at]), offset = Get32(&part[at + 8]), length = Get32(&part[at + 12]);
        if (tag == Tag("name")) continue;
        uint32_t moved = offset > name.offset ? offset + 64 : offset;
        EXPECT_EQ(Get32(data + at + 8), moved);
        EXPECT_EQ(Get32(data + at + 12), length);
        if (tag != Tag("OS/2") && tag != Tag("head")) {
            EXPECT_EQ(0, std::memcmp(data + moved, &part[offset], length)) << "table " << i;
        }
    }
    // Every platform-3 full and PostScript name is the face name.
    uint32_t table = name.offset;
    uint16_t count = Get16(data + table + 2), storage = Get16(data + table + 4);
    int renamed = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* r = data + table + 6 + 12 * i;
        if (Get16(r) != 3 || (Get16(r + 6) != 4 && Get16(r + 6) != 6)) continue;
        ++renamed;
        EXPECT_EQ(Get16(r + 8), 64);
        const uint8_t* s = data + table + storage + Get16(r + 10);
        std::u16string text;
        for (int k = 0; k < 32; ++k) text.push_back(char16_t(Get16(s + 2 * k)));
        EXPECT_EQ(text, std::u16string(face.faceName, 32));
    }
    EXPECT_GT(renamed, 0);
}

}  // namespace

TEST(FontPartLoader, PlainTrueTypeLoadsUnderAUniqueName)
{
    REQUIRE_FONT(kDejaVuSans);
    Bytes part = ReadFile(kDejaVuSans);
    FontOracle first = RunFontOracle(kDejaVuSans, 0, {'A', 0x416, 0x20AC}, {});
    FontFace face;
    ASSERT_FALSE(Failed(Load(part, &face)));
    EXPECT_EQ(face.dataSize, ((part.size() + 3) & ~size_t(3)) + 64);
    EXPECT_EQ(FaceName(face).size(), 31u);
    EXPECT_EQ(FaceName(face).substr(0, 3), u"ZXF");
    for (char16_t c : FaceName(face).substr(3))
        EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                    c == u'-');
    EXPECT_NE(face.fontResource, nullptr);
    EXPECT_EQ(face.kind, uint32_t(kFontKindTrueType));
    EXPECT_EQ(face.charsetPreference, 7u);
    EXPECT_TRUE(face.metrics.codeMap.empty());
    EXPECT_EQ(face.nameQuirk, 0);
    ExpectRepaired(part, face, 0);
    // The stored name keeps its terminating NUL.
    EXPECT_EQ(ReadFullFontName(face.fontData, face.dataSize, 0), std::u16string(face.faceName, kFaceNameChars));

    const FontMetricsInfo& m = face.metrics;
    EXPECT_EQ(m.glyphCount, first.glyph_count);
    EXPECT_EQ(m.unitsPerEm, first.upem);
    EXPECT_EQ(m.horizontalMetricCount, first.hmetrics);
    EXPECT_EQ(m.locationFormat, first.loc_format);
    EXPECT_EQ(m.typoAscender, first.typo_ascender);
    EXPECT_EQ(m.typoDescender, first.typo_descender);
    EXPECT_EQ(m.hmtxOffset, Get32(face.fontData + FindEntry(part, "hmtx").position + 8));
    EXPECT_NE(m.locaOffset, 0u);
    EXPECT_NE(m.glyfOffset, 0u);
    EXPECT_EQ(m.hasVerticalMetrics, 0);
    EXPECT_EQ(m.vmtxOffset, 0u);
    EXPECT_EQ(m.verticalMetricCount, 0);
    EXPECT_EQ(m.hasVerticalOrigins, 0);
    EXPECT_EQ(face.style, first.fs_selection == 64 ? 1u : first.fs_selection == 0 ? 0u : face.style);
    // Advance widths straight from the loaded data agree with fontTools.
    int glyph = first.cmap['A'];
    FontOracle withAdvance = RunFontOracle(kDejaVuSans, 0, {}, {glyph});
    uint32_t hmtx = m.hmtxOffset + 4 * uint32_t(glyph);
    EXPECT_EQ(Get16(face.fontData + hmtx), withAdvance.advance[glyph]);

    // The font cache's font under the new name selects this font.
    Selected selected(face);
    EXPECT_EQ(selected.OutlineFaceName(), FaceName(face));
    const std::u16string text = u"A\u0416\u20ac";
    WORD idx[3];
    ASSERT_EQ(GetGlyphIndicesW(selected.dc, text.data(), 3, idx, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(idx[i], first.cmap[text[i]]);

    // A second load of the same part is a face of its own.
    FontFace again;
    ASSERT_FALSE(Failed(Load(part, &again)));
    EXPECT_NE(FaceName(again), FaceName(face));
    Selected other(again);
    EXPECT_EQ(other.OutlineFaceName(), FaceName(again));
}

TEST(FontPartLoader, CollectionFaceLoadsAndEveryDirectoryIsRepaired)
{
    REQUIRE_FONT(kWqyZenHei);
    Bytes part = ReadFile(kWqyZenHei);
    FontOracle o = RunFontOracle(kWqyZenHei, 1, {0x4E00, 'A'}, {});
    ASSERT_GE(o.faces, 2);
    FontFace face;
    ASSERT_FALSE(Failed(Load(part, &face, kPlainUri, 1)));
    EXPECT_EQ(face.kind, uint32_t(kFontKindCollection));
    for (int f = 0; f < o.faces; ++f) {
        SCOPED_TRACE(f);
        uint32_t directory = Get32(&part[12 + 4 * f]);
        EXPECT_EQ(Get32(face.fontData + 12 + 4 * f), directory);
        if (f == 1) ExpectRepaired(part, face, directory);
    }
    // Face 0's name table offset is untouched or moved like every table behind it.
    Entry name1 = FindEntry(part, "name", Get32(&part[16]));
    uint32_t dir0 = Get32(&part[12]);
    Entry glyf0 = FindEntry(part, "glyf", dir0);
    EXPECT_EQ(Get32(face.fontData + glyf0.position + 8), glyf0.offset > name1.offset ? glyf0.offset + 64 : glyf0.offset);
    EXPECT_EQ(ReadFullFontName(face.fontData, face.dataSize, 1), std::u16string(face.faceName, kFaceNameChars));
    EXPECT_EQ(face.metrics.glyphCount, o.glyph_count);

    Selected selected(face);
    EXPECT_EQ(selected.OutlineFaceName(), FaceName(face));
    WORD idx[2];
    ASSERT_EQ(GetGlyphIndicesW(selected.dc, u"\u4e00A", 2, idx, 0), 2u);
    EXPECT_EQ(idx[0], o.cmap[0x4E00]);
    EXPECT_EQ(idx[1], o.cmap['A']);

    FontFace beyond;
    EXPECT_EQ(Load(part, &beyond, kPlainUri, uint32_t(o.faces)).code, kFontBadFaceIndex);
    EXPECT_EQ(beyond.fontData, nullptr);
    EXPECT_EQ(beyond.faceName[0], 0);
}

TEST(FontPartLoader, ObfuscatedPartsAreReadThroughTheirKey)
{
    REQUIRE_FONT(kDejaVuSans);
    Bytes part = ReadFile(kDejaVuSans);
    BYTE key[16];
    ASSERT_TRUE(ObfuscationKeyFromPartName(kGuid, key));
    EXPECT_EQ(key[0], 0xD2);  // the last hex pair
    EXPECT_EQ(key[15], 0x05);
    Bytes hidden = part;
    for (int i = 0; i < 32; ++i) hidden[i] ^= key[i % 16];

    for (std::u16string name : {std::u16string(kGuid), std::u16string(u"0557ac5e3ab84a7c9f247b0e4ee6c3d2")}) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        std::u16string uri = u"/Documents/1/Resources/Fonts/" + name + u".odttf";
        ComPtr<IPrintReadStream> stream = StreamOver(hidden);
        FontIdentity id;
        ASSERT_FALSE(Failed(IdentifyFontPart(stream.Get(), FontEntry{uri, 0}, &id)));
        EXPECT_TRUE(id.obfuscated);
        EXPECT_EQ(id.kind, uint32_t(kFontKindTrueType));
        FontFace face;
        ASSERT_FALSE(Failed(Load(hidden, &face, uri)));
        EXPECT_EQ(0, std::memcmp(face.fontData, part.data(), 12));
        ExpectRepaired(part, face, 0);
        Selected selected(face);
        EXPECT_EQ(selected.OutlineFaceName(), FaceName(face));
    }
    // The same bytes under a name that is no GUID are no font.
    for (const char16_t* uri : {u"/Resources/Fonts/font.odttf", u"/Fonts/0557AC5E-3AB8-4A7C-9F24-7B0E4EE6C3D.odttf",
                                u"/Fonts/0557AC5E-3AB84-A7C-9F24-7B0E4EE6C3D2.odttf", u"/Fonts/0557AC5G3AB84A7C9F247B0E4EE6C3D2"}) {
        FontFace face;
        EXPECT_EQ(Load(hidden, &face, uri).code, kFontNotFont);
    }
    // Plain bytes under a GUID name are read as they are.
    FontFace plain;
    ASSERT_FALSE(Failed(Load(part, &plain, u"/Fonts/" + std::u16string(kGuid) + u".odttf")));
}

TEST(FontPartLoader, MissingTablesAndBadHeaders)
{
    REQUIRE_FONT(kDejaVuSans);
    Bytes part = ReadFile(kDejaVuSans);
    struct Case {
        const char* tag;
        uint32_t code;
    };
    for (Case c : {Case{"OS/2", kFontTableMissing}, Case{"head", kFontTableMissing}, Case{"hhea", kFontTableMissing},
                   Case{"maxp", kFontTableMissing}, Case{"hmtx", kFontTableMissing}, Case{"name", kFontTableMissing}}) {
        SCOPED_TRACE(c.tag);
        Bytes broken = part;
        Entry e = FindEntry(broken, c.tag);
        ASSERT_TRUE(e.found);
        Set32(broken, e.position, Tag("zzzz"));
        FontFace face;
        EXPECT_EQ(Load(broken, &face).code, c.code);
        EXPECT_EQ(face.fontData, nullptr);
        EXPECT_EQ(face.fontResource, nullptr);
        EXPECT_EQ(face.faceName[0], 0);
        EXPECT_EQ(face.metrics.glyphCount, 0);
    }
    // A name table that ends beyond the part, or at offset 0.
    Bytes broken = part;
    Entry name = FindEntry(broken, "name");
    Set32(broken, name.position + 12, uint32_t(part.size()));
    FontFace face;
    EXPECT_EQ(Load(broken, &face).code, kFontNotFont);
    Set32(broken, name.position + 8, 0);
    Set32(broken, name.position + 12, 0);
    EXPECT_EQ(Load(broken, &face).code, kFontNotFont);
    // Neither a signature nor a consistent offset table.
    EXPECT_EQ(Load(Bytes(100, 0x55), &face).code, kFontNotFont);
    EXPECT_EQ(Load(Bytes(), &face).code, kFontNotFont);
}

TEST(FontPartLoader, BoldFacesAreRelabelledOnlyForTheTextRoute)
{
    REQUIRE_FONT(kDejaVuSansBold);
    Bytes part = ReadFile(kDejaVuSansBold);
    FontOracle o = RunFontOracle(kDejaVuSansBold, 0, {}, {});
    if (o.fs_selection != 32) GTEST_SKIP() << "skipped: the bold face's fsSelection is " << o.fs_selection;
    Entry os2 = FindEntry(part, "OS/2"), head = FindEntry(part, "head"), name = FindEntry(part, "name");
    auto moved = [&](const Entry& e) { return e.offset > name.offset ? e.offset + 64 : e.offset; };
    struct Case {
        bool textRoute;
        uint32_t simulations;
        bool relabelled;
    };
    for (Case c : {Case{true, 2, true}, Case{true, 3, true}, Case{true, 1, false}, Case{false, 2, false}}) {
        SCOPED_TRACE(c.textRoute * 10 + c.simulations);
        FontFace face;
        ASSERT_FALSE(Failed(Load(part, &face, kPlainUri, 0, c.textRoute, c.simulations)));
        EXPECT_EQ(face.style, uint32_t(kFaceStyleBold));
        const uint8_t* d = face.fontData;
        EXPECT_EQ(Get16(d + moved(os2) + 4), c.relabelled ? 400 : o.weight);
        EXPECT_EQ(Get16(d + moved(os2) + 62), c.relabelled ? 64 : 32);
        EXPECT_EQ(Get16(d + moved(head) + 44), c.relabelled ? 0 : Get16(&part[head.offset + 44]));
    }
}

TEST(FontPartLoader, CffFacesLoadAndKeepTheirStyle)
{
    REQUIRE_FONT(kDejaVuSans);
    std::string path = MakeCffFont();
    if (path.empty()) GTEST_SKIP() << "skipped: fontTools cannot make the CFF font";
    Bytes part = ReadFile(path);
    std::remove(path.c_str());
    FontFace face;
    ASSERT_FALSE(Failed(Load(part, &face, kPlainUri, 0, true, 2)));
    EXPECT_EQ(face.kind, uint32_t(kFontKindCff));
    EXPECT_EQ(face.style, uint32_t(kFaceStyleBold));
    EXPECT_EQ(face.metrics.glyfOffset, 0u);
    EXPECT_EQ(face.metrics.locaOffset, 0u);
    EXPECT_EQ(face.metrics.unitsPerEm, 1000);
    Entry os2 = FindEntry(part, "OS/2"), name = FindEntry(part, "name");
    uint32_t at = os2.offset > name.offset ? os2.offset + 64 : os2.offset;
    EXPECT_EQ(Get16(face.fontData + at + 62), 32);  // no relabelling of a CFF face
    Selected selected(face, 2, true);
    EXPECT_EQ(selected.OutlineFaceName(), FaceName(face));
    WORD g = 0;
    ASSERT_EQ(GetGlyphIndicesW(selected.dc, u"A", 1, &g, 0), 1u);
    EXPECT_EQ(g, 1);
}

TEST(FontPartLoader, CharsetPreferenceFromTheNameRecords)
{
    REQUIRE_FONT(kDejaVuSans);
    Bytes part = ReadFile(kDejaVuSans);
    std::vector<unsigned> codes = {'A', 'z', 0xE9, 0x416};
    FontOracle o = RunFontOracle(kDejaVuSans, 0, codes, {});
    // Every platform-3 record and the Unicode cmap relabelled to one encoding.
    auto relabel = [&](uint16_t encoding) {
        Bytes b = part;
        Entry name = FindEntry(b, "name");
        uint16_t count = Get16(&b[name.offset + 2]);
        for (uint16_t i = 0; i < count; ++i) {
            size_t r = name.offset + 6 + 12 * size_t(i);
            if (Get16(&b[r]) == 3) Set16(b, r + 2, encoding);
        }
        Entry cmap = FindEntry(b, "cmap");
        uint16_t n = Get16(&b[cmap.offset + 2]);
        for (uint16_t i = 0; i < n; ++i) {
            size_t r = cmap.offset + 4 + 8 * size_t(i);
            if (Get16(&b[r]) == 3 && Get16(&b[r + 2]) == 1) Set16(b, r + 2, encoding);
        }
        return b;
    };
    FontFace sjis;
    ASSERT_FALSE(Failed(Load(relabel(2), &sjis)));
    EXPECT_EQ(sjis.charsetPreference, 3u);
    ASSERT_FALSE(sjis.metrics.codeMap.empty());
    for (unsigned c : codes) EXPECT_EQ(sjis.metrics.codeMap.at(uint16_t(c)), o.cmap[c]);

    FontFace symbol;
    ASSERT_FALSE(Failed(Load(relabel(0), &symbol)));
    EXPECT_EQ(symbol.charsetPreference, 2u);
    EXPECT_TRUE(symbol.metrics.codeMap.empty());

    // A CJK preference needs a cmap.
    Bytes noCmap = relabel(5);
    Set32(noCmap, FindEntry(noCmap, "cmap").position, Tag("zzzz"));
    FontFace wansung;
    EXPECT_EQ(Load(noCmap, &wansung).code, kFontTableMissing);

    // A family named exactly "Tahoma" sets the quirk.
    Bytes tahoma = part;
    Entry name = FindEntry(tahoma, "name");
    uint16_t count = Get16(&tahoma[name.offset + 2]), storage = Get16(&tahoma[name.offset + 4]);
    for (uint16_t i = 0; i < count; ++i) {
        size_t r = name.offset + 6 + 12 * size_t(i);
        if (Get16(&tahoma[r]) != 3 || Get16(&tahoma[r + 6]) != 1) continue;
        Set16(tahoma, r + 8, 12);
        size_t s = name.offset + storage + Get16(&tahoma[r + 10]);
        for (int k = 0; k < 6; ++k) Set16(tahoma, s + 2 * k, uint16_t("Tahoma"[k]));
    }
    FontFace quirky;
    ASSERT_FALSE(Failed(Load(tahoma, &quirky)));
    EXPECT_EQ(quirky.nameQuirk, 1);
}

TEST(FontPartLoader, CreateFaceFontWeights)
{
    ResultPair r;
    HFONT bad = CreateFaceFont(u"ZXFsomething", 5, true, &r);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(r.code, kFontBadSimulation);
    HFONT outline = CreateFaceFont(u"ZXFsomething", 5, false, &r);
    EXPECT_NE(outline, nullptr);
    EXPECT_FALSE(Failed(r));
    DeleteObject(reinterpret_cast<HGDIOBJ>(outline));

    if (!FileExists(kDejaVuSans)) GTEST_SKIP() << "skipped: " << kDejaVuSans << " is not installed";
    FontFace face;
    ASSERT_FALSE(Failed(Load(ReadFile(kDejaVuSans), &face)));
    // Weight 700 in the text route: GDI's bold simulation widens the advance.
    Selected regular(face, 0, true), bold(face, 2, true);
    WORD g;
    ASSERT_EQ(GetGlyphIndicesW(regular.dc, u"H", 1, &g, 0), 1u);
    SIZE a, b;
    ASSERT_TRUE(GetTextExtentPointI(regular.dc, &g, 1, &a));
    ASSERT_TRUE(GetTextExtentPointI(bold.dc, &g, 1, &b));
    EXPECT_GT(b.cx, a.cx);
}

TEST(FontPartLoader, NamesAreUnique)
{
    std::set<std::u16string> names;
    for (int i = 0; i < 200; ++i) {
        WCHAR name[kFaceNameChars];
        MakeUniqueFaceName(name);
        EXPECT_EQ(name[31], 0);
        EXPECT_EQ(std::char_traits<char16_t>::length(name), 31u);
        EXPECT_TRUE(names.insert(name).second);
    }
}

// Cut and mutated parts fail with a code or load; nothing reads or writes
// outside its buffers (the sanitizer build checks).
TEST(FontPartLoader, DamagedPartsFailCleanly)
{
    REQUIRE_FONT(kDejaVuSans);
    Bytes part = ReadFile(kDejaVuSans);
    Entry name = FindEntry(part, "name");
    std::vector<size_t> cuts = {0, 3, 4, 11, 12, 100, size_t(name.offset), size_t(name.offset + name.length) - 1,
                                size_t(name.offset + name.length), part.size() / 2, part.size() - 1};
    for (size_t cut : cuts) {
        Bytes b(part.begin(), part.begin() + std::min(cut, part.size()));
        FontFace face;
        ResultPair r = Load(b, &face);
        if (Failed(r)) { EXPECT_EQ(face.fontData, nullptr) << cut; }
    }
    std::mt19937 random(1234);
    uint16_t tables = Get16(&part[4]);
    size_t header = 12 + 16 * size_t(tables);
    for (int i = 0; i < 300; ++i) {
        Bytes b = part;
        for (int k = 0; k < 4; ++k) {
            size_t at = i % 2 ? random() % header : name.offset + random() % name.length;
            b[at] = uint8_t(random());
        }
        FontFace face;
        ResultPair r = Load(b, &face);
        if (Failed(r)) { EXPECT_EQ(face.fontData, nullptr); }
    }
}
