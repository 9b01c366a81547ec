// Build step: writes the device-font data module's resources, and the
// double-byte glyph sets the graphics module carries, as C++ sources.
//
//   make_font_data fontdata FONTDIR OUT.cpp   the ZEBJ_F00 resources
//   make_font_data glyphsets OUT.cpp          glyph sets 6, 7, 9, 10
//
// The device fonts are measured from Debian's fonts with FreeType at an em
// of 1000 units: each font's IFIMETRICS, the advances of its 256 single-byte
// codes (Windows-1252 for the Western faces, the single-byte half of
// Shift-JIS for the Japanese ones; a code without a character, or a character
// the font lacks, has width 0), its kerning pairs among the printable ASCII
// characters and, for the proportional Japanese face, the advances of every
// Shift-JIS double-byte code. A value v in font units is round(v x 1000 /
// units per em), halves away from minus infinity (floor(v x 1000 / em + 1/2)).
//
// Glyph sets: every character U+0020..U+FFFF (but C1 controls, surrogates
// and private use) that the code page encodes and decodes back to itself (in the EUC range for GB2312 and KS C 5601), with
// its code as the glyph handle (lead byte high); the runs are the maximal
// ranges of consecutive such characters.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/pcl/fontdata/font_resources.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_fonts.h"
#include "platform/strings/cjk_codepages.h"
#include "platform/strings/wide.h"

namespace {

// Picks the single-byte table that SingleByteChar reads. MetricsBlock derives it from the code
// page: 932 gives kShiftJis, anything else kWestern.
enum class Coding { kWestern, kShiftJis };

// One row feeds both outputs for a font: its directory record and its metrics block. A row's
// position is its identity: the metrics resource id is the index plus 1, and verticalFace names
// another row by index (row 16 holds 17, its "@" face). Inserting a row in the middle therefore
// shifts the ids after it and makes later verticalFace values wrong unless they are changed too.
struct FontSpec {
  const char* name;
  const char* family;
  const char* styleName;
  const char* file;  // below FONTDIR
  int faceIndex;
  DWORD typeface;
  const char* symbolSet;
  WORD codePage;
  DWORD attributes;
  DWORD style;
  bool vertical;
  int verticalFace;  // record index, -1 none
  // Must agree with the proportional Japanese faces: MetricsBlock adds the double-byte table when
  // this is set, and Ifimetrics declares a 932 face without it to be of fixed double-byte pitch.
  bool dbcsWidths;   // the Shift-JIS width table (proportional double-byte face)
};

// Written to the directory for a verticalFace of -1. Index 0 would also read as none, so a
// vertical face cannot be the first row.
constexpr DWORD kNone = 0xFFFFFFFF;
#define LIB "liberation2/"
#define DJV "dejavu/"
#define WQY "wqy/wqy-zenhei.ttc"

// The record order: families as regular, italic, bold, bold italic; the
// Japanese faces with their vertical faces; the substitute-only faces last.
const FontSpec kFonts[] = {
    {"Courier", "Courier", "Regular", LIB "LiberationMono-Regular.ttf", 0, 4099, "19U", 0, 0, 0, false, -1, false},
    {"Courier Italic", "Courier", "Italic", LIB "LiberationMono-Italic.ttf", 0, 4099, "19U", 0, 0, 0x200, false, -1, false},
    {"Courier Bold", "Courier", "Bold", LIB "LiberationMono-Bold.ttf", 0, 4099, "19U", 0, 0x1000, 0, false, -1, false},
    {"Courier Bold Italic", "Courier", "Bold Italic", LIB "LiberationMono-BoldItalic.ttf", 0, 4099, "19U", 0, 0x1000, 0x200, false, -1, false},
    {"CG Times", "CG Times", "Regular", LIB "LiberationSerif-Regular.ttf", 0, 4101, "19U", 0, 0x80, 0, false, -1, false},
    {"CG Times Italic", "CG Times", "Italic", LIB "LiberationSerif-Italic.ttf", 0, 4101, "19U", 0, 0x80, 0x200, false, -1, false},
    {"CG Times Bold", "CG Times", "Bold", LIB "LiberationSerif-Bold.ttf", 0, 4101, "19U", 0, 0x1080, 0, false, -1, false},
    {"CG Times Bold Italic", "CG Times", "Bold Italic", LIB "LiberationSerif-BoldItalic.ttf", 0, 4101, "19U", 0, 0x1080, 0x200, false, -1, false},
    {"Helvetica", "Helvetica", "Regular", LIB "LiberationSans-Regular.ttf", 0, 24580, "19U", 0, 0x80, 0, false, -1, false},
    {"Helvetica Oblique", "Helvetica", "Oblique", LIB "LiberationSans-Italic.ttf", 0, 24580, "19U", 0, 0x80, 0x200, false, -1, false},
    {"Helvetica Bold", "Helvetica", "Bold", LIB "LiberationSans-Bold.ttf", 0, 24580, "19U", 0, 0x1080, 0, false, -1, false},
    {"Helvetica Bold Oblique", "Helvetica", "Bold Oblique", LIB "LiberationSans-BoldItalic.ttf", 0, 24580, "19U", 0, 0x1080, 0x200, false, -1, false},
    {"Letter Gothic", "Letter Gothic", "Regular", DJV "DejaVuSansMono.ttf", 0, 4102, "19U", 0, 0, 0, false, -1, false},
    {"Letter Gothic Italic", "Letter Gothic", "Italic", DJV "DejaVuSansMono-Oblique.ttf", 0, 4102, "19U", 0, 0, 0x200, false, -1, false},
    {"Letter Gothic Bold", "Letter Gothic", "Bold", DJV "DejaVuSansMono-Bold.ttf", 0, 4102, "19U", 0, 0x1000, 0, false, -1, false},
    {"Letter Gothic Bold Italic", "Letter Gothic", "Bold Italic", DJV "DejaVuSansMono-BoldOblique.ttf", 0, 4102, "19U", 0, 0x1000, 0x200, false, -1, false},
    {"Kaku Gothic", "Kaku Gothic", "Regular", WQY, 1, 28825, "19K", 932, 0, 0xC0000, false, 17, false},
    {"@Kaku Gothic", "@Kaku Gothic", "Regular", WQY, 1, 28825, "19K", 932, 0, 0xC0000, true, -1, false},
    {"Kaku PGothic", "Kaku PGothic", "Regular", WQY, 0, 28826, "19K", 932, 0x80, 0xC0000, false, 19, true},
    {"@Kaku PGothic", "@Kaku PGothic", "Regular", WQY, 0, 28826, "19K", 932, 0x80, 0xC0000, true, -1, true},
    {"Arial", "Arial", "Regular", LIB "LiberationSans-Regular.ttf", 0, 24580, "19U", 0, 0x4080, 0, false, -1, false},
    {"Times New Roman", "Times New Roman", "Regular", LIB "LiberationSerif-Regular.ttf", 0, 4101, "19U", 0, 0x4080, 0, false, -1, false},
    {"Courier New", "Courier New", "Regular", LIB "LiberationMono-Regular.ttf", 0, 4099, "19U", 0, 0x4000, 0, false, -1, false},
};

// Returns 0 for a code that has no character; Face::advance turns that into width 0, so the
// 256-entry table keeps its positions.
char16_t SingleByteChar(Coding coding, int code) {
  if (code < 0x20 || code == 0x7F) return 0;
  if (coding == Coding::kShiftJis) {
    if (code < 0x7F) return static_cast<char16_t>(code);
    // Half-width katakana run parallel to their codes: 0xA1 gives U+FF61, 0xB1 gives U+FF71, 0xDF
    // gives U+FF9F. The codes from 0x80 to 0xA0 and above 0xDF are lead bytes or unassigned and
    // fall through to 0.
    if (code >= 0xA1 && code <= 0xDF) return static_cast<char16_t>(0xFF61 + code - 0xA1);
    return 0;
  }
  return ze::gdi::AnsiCodeChar(static_cast<BYTE>(code));
}

// Converts font units to the 1000-unit em in integers, as floor((2000v + em) / 2em). With an em of
// 2048, 1229 gives 2460048 / 4096 = 600. A half rounds upwards for negative values as well: -3 in
// an em of 2000 is -1.5 and gives -1.
int Scale(long v, long em) {
  long long n = static_cast<long long>(v) * 2000 + em;
  long long d = 2LL * em;
  long long q = n / d;
  // C++ division truncates towards zero, so a negative quotient with a remainder is one too high:
  // -2 in an em of 2000 gives -2000 / 4000 = 0, corrected to -1.
  if ((n % d) && ((n < 0) != (d < 0))) --q;  // floor
  return static_cast<int>(q);
}

// Growing byte buffer that writes integers low byte first whatever the host's order. The u
// functions append, while put16 and put32 overwrite bytes already there, so a field whose value is
// known later must first be appended as a placeholder.
class Bytes {
 public:
  std::vector<BYTE> b;
  size_t size() const { return b.size(); }
  void u8(unsigned v) { b.push_back(static_cast<BYTE>(v)); }
  void u16(unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
  void u32(DWORD v) { u16(v & 0xFFFF), u16(v >> 16); }
  void u64(uint64_t v) { u32(static_cast<DWORD>(v)), u32(static_cast<DWORD>(v >> 32)); }
  void put16(size_t at, unsigned v) { b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF; }
  void put32(size_t at, DWORD v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); }
  // Widens byte by byte and adds a 16-bit terminator. This yields correct UTF-16 for ASCII names;
  // a UTF-8 sequence would come out as one unit per byte.
  void wide(const char* s) {
    for (; *s; ++s) u16(static_cast<BYTE>(*s));
    u16(0);
  }
  // Pads relative to the start of this buffer, so the alignment holds in the final data only if
  // the buffer itself is placed on such a boundary.
  void align(size_t n) {
    while (b.size() % n) u8(0);
  }
};

// FontData initialises this before the first OpenFace, which creates its faces from it.
FT_Library g_ft;

struct Face {
  FT_Face face = nullptr;
  long em = 1000;
  // Advance in 1/1000 em, or 0 for no character, no glyph or a failed load. Glyph index 0 is the
  // font's missing-glyph box, whose width must not pass for a real one. FT_LOAD_NO_SCALE keeps the
  // metrics in font units, which is what Scale expects.
  int advance(char16_t c) const {
    if (!c) return 0;
    FT_UInt g = FT_Get_Char_Index(face, c);
    if (!g || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE)) return 0;
    return Scale(face->glyph->metrics.horiAdvance, em);
  }
};

// Opens the face and takes its real units per em for Scale. The caller owns the FreeType face and
// releases it with FT_Done_Face. An unreadable font ends the process with status 1, so no output
// is written from an incomplete set.
Face OpenFace(const std::string& dir, const FontSpec& f) {
  Face face;
  const std::string path = dir + "/" + f.file;
  if (FT_New_Face(g_ft, path.c_str(), f.faceIndex, &face.face)) {
    std::fprintf(stderr, "make_font_data: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  face.em = face.face->units_per_EM;
  return face;
}

// Builds the IFIMETRICS followed by its names as one relocatable block, with offsets instead of
// pointers. Measures come from the OS/2 table where the font has one, otherwise from FreeType's
// general face values. The kerning count stays 0 here; MetricsBlock fills it in once the pairs are
// counted.
std::vector<BYTE> Ifimetrics(const FontSpec& f, const Face& face) {
  IFIMETRICS ifi{};
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
  const long em = face.em;
  auto s = [&](long v) { return static_cast<FWORD>(Scale(v, em)); };
  const bool proportional = f.attributes & kFontProportional;
  const bool bold = f.attributes & kFontWeightBold;
  const bool italic = f.style & kStyleItalic;
  ifi.jWinCharSet = f.codePage == 932 ? 128 : 0;
  ifi.jWinPitchAndFamily = proportional ? 0x22 : 0x31;
  ifi.usWinWeight = bold ? 700 : 400;
  ifi.flInfo = FM_INFO_1BPP | FM_INFO_RIGHT_HANDED | FM_INFO_INTEGRAL_SCALING | FM_INFO_NOT_CONTIGUOUS |
               (f.codePage == 932 && !f.dbcsWidths ? FM_INFO_DBCS_FIXED_PITCH : 0) |
               (proportional ? 0 : FM_INFO_OPTICALLY_FIXED_PITCH);
  ifi.fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                                        (!italic && !bold ? FM_SEL_REGULAR : 0));
  ifi.fwdUnitsPerEm = 1000;
  ifi.fwdLowestPPEm = 1;
  ifi.fwdWinAscender = s(os2 ? os2->usWinAscent : face.face->ascender);
  // OS/2 stores this descent as a positive distance below the baseline, FreeType's descender is
  // negative there, hence the minus sign. The Mac and Typo descenders below keep their sign.
  ifi.fwdWinDescender = s(os2 ? os2->usWinDescent : -face.face->descender);
  ifi.fwdMacAscender = s(face.face->ascender);
  ifi.fwdMacDescender = s(face.face->descender);
  // FreeType's height is the baseline distance, ascender - descender + gap, so the gap is what
  // remains after taking both away. With 1800, -400 and a height of 2300 it is 100.
  ifi.fwdMacLineGap = s(face.face->height - face.face->ascender + face.face->descender);
  ifi.fwdTypoAscender = s(os2 ? os2->sTypoAscender : face.face->ascender);
  ifi.fwdTypoDescender = s(os2 ? os2->sTypoDescender : face.face->descender);
  ifi.fwdTypoLineGap = s(os2 ? os2->sTypoLineGap : 0);
  ifi.fwdAveCharWidth = s(os2 ? os2->xAvgCharWidth : face.face->max_advance_width / 2);
  ifi.fwdMaxCharInc = s(face.face->max_advance_width);
  // sCapHeight and sxHeight exist from version 2 of the OS/2 table on; for older tables the
  // ascender and half of it stand in.
  ifi.fwdCapHeight = s(os2 && os2->version >= 2 ? os2->sCapHeight : face.face->ascender);
  ifi.fwdXHeight = s(os2 && os2->version >= 2 ? os2->sxHeight : face.face->ascender / 2);
  if (os2) {
    ifi.fwdSubscriptXSize = s(os2->ySubscriptXSize), ifi.fwdSubscriptYSize = s(os2->ySubscriptYSize);
    ifi.fwdSubscriptXOffset = s(os2->ySubscriptXOffset), ifi.fwdSubscriptYOffset = s(os2->ySubscriptYOffset);
    ifi.fwdSuperscriptXSize = s(os2->ySuperscriptXSize), ifi.fwdSuperscriptYSize = s(os2->ySuperscriptYSize);
    ifi.fwdSuperscriptXOffset = s(os2->ySuperscriptXOffset), ifi.fwdSuperscriptYOffset = s(os2->ySuperscriptYOffset);
    ifi.fwdStrikeoutSize = s(os2->yStrikeoutSize), ifi.fwdStrikeoutPosition = s(os2->yStrikeoutPosition);
    std::memcpy(ifi.achVendId, os2->achVendID, 4);
    std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  }
  ifi.fwdUnderscoreSize = s(face.face->underline_thickness);
  ifi.fwdUnderscorePosition = s(face.face->underline_position);
  ifi.chFirstChar = 0x20, ifi.chLastChar = 0xFF, ifi.chDefaultChar = 0x1F, ifi.chBreakChar = 0;
  ifi.wcFirstChar = 0x20, ifi.wcLastChar = f.codePage == 932 ? 0xFFE5 : 0x2122;
  ifi.wcDefaultChar = 0x20, ifi.wcBreakChar = 0x20;
  ifi.ptlBaseline = {1, 0}, ifi.ptlAspect = {300, 300}, ifi.ptlCaret = {0, 1};
  // The rectangle is left, top, right, bottom with y growing upwards, so yMax is the top.
  ifi.rclFontBox = {s(face.face->bbox.xMin), s(face.face->bbox.yMax), s(face.face->bbox.xMax), s(face.face->bbox.yMin)};
  ifi.lItalicAngle = italic ? -120 : 0;
  // The four names follow the structure.
  Bytes strings;
  // The name offsets count from the start of the structure, so its size is added to the position
  // of each name in the string buffer.
  const size_t base = sizeof ifi;
  ifi.dpwszFamilyName = static_cast<PTRDIFF>(base + strings.size());
  strings.wide(f.family);
  ifi.dpwszStyleName = static_cast<PTRDIFF>(base + strings.size());
  strings.wide(f.styleName);
  ifi.dpwszFaceName = static_cast<PTRDIFF>(base + strings.size());
  strings.wide(f.name);
  ifi.dpwszUniqueName = static_cast<PTRDIFF>(base + strings.size());
  strings.wide(f.name);
  strings.align(4);
  // Must follow the last string and the padding, because cjThis covers the structure, the names
  // and the fill bytes.
  ifi.cjThis = static_cast<ULONG>(base + strings.size());
  std::vector<BYTE> out(sizeof ifi);
  std::memcpy(out.data(), &ifi, sizeof ifi);  // the build machine is little-endian, like the target
  out.insert(out.end(), strings.b.begin(), strings.b.end());
  return out;
}

// Lays out one metrics resource: an 80-byte header, 256 single-byte widths, the optional
// double-byte table, the printer's font name, the IFIMETRICS and the kerning pairs. Positions
// after the widths depend on what came before, so the header is appended as zeros and patched at
// the end.
std::vector<BYTE> MetricsBlock(const FontSpec& f, const Face& face) {
  const Coding coding = f.codePage == 932 ? Coding::kShiftJis : Coding::kWestern;
  Bytes m;
  m.u32(kFontMetricsVersion);
  // The version and these 19 words make 4 + 76 = 80 bytes, so the widths start at
  // kSingleByteWidthsOffset. The 256 widths take 512 more and end at 592, which is
  // kDoubleByteWidthsOffset.
  for (int i = 0; i < 19; ++i) m.u32(0);  // size, offsets, counts, the unread bytes: filled below
  for (int c = 0; c < 256; ++c) m.u16(static_cast<unsigned>(face.advance(SingleByteChar(coding, c))));
  if (f.dbcsWidths) {
    // Walks the codes in the order ShiftJisWidthIndex computes: rows 0 to 30 are leads 0x81 to
    // 0x9F, rows 31 to 59 leads 0xE0 to 0xFC, with 189 trail bytes each, 11340 entries together.
    // Code 0x889F is row 7, entry 7 x 189 + 95 = 1418.
    for (int row = 0; row < 60; ++row) {
      const int lead = row < 31 ? 0x81 + row : 0xE0 + row - 31;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        WCHAR w[4];
        const int n = ze::CjkMultiByteToWideChar(932, MB_ERR_INVALID_CHARS, code, 2, w, 4);
        // A code that does not decode to exactly one character still writes a 0. Skipping it would
        // move the widths of the codes behind it.
        m.u16(n == 1 ? static_cast<unsigned>(face.advance(w[0])) : 0u);
      }
    }
  }
  // 592 without the double-byte table; with it, 592 + 2 x 11340 = 23272.
  const size_t nameAt = m.size();
  for (const char* p = f.name; *p; ++p) m.u8(static_cast<BYTE>(*p));
  m.u8(0);
  m.align(4);
  const size_t ifiAt = m.size();
  for (BYTE b : Ifimetrics(f, face)) m.u8(b);
  m.align(4);
  const size_t kernAt = m.size();
  DWORD pairs = 0;
  if (FT_HAS_KERNING(face.face)) {
    // Both loops ascend, so the pairs come out ordered by first character, then by second. An
    // entry is 6 bytes: the two characters and the signed adjustment.
    for (char16_t a = 0x20; a < 0x7F; ++a)
      for (char16_t b = 0x20; b < 0x7F; ++b) {
        FT_Vector k;
        const FT_UInt ga = FT_Get_Char_Index(face.face, a), gb = FT_Get_Char_Index(face.face, b);
        if (!ga || !gb || FT_Get_Kerning(face.face, ga, gb, FT_KERNING_UNSCALED, &k) || !k.x) continue;
        const int kern = Scale(k.x, face.em);
        // Small adjustments can round to nothing: 1 unit in an em of 2048 scales to 0. Such a pair
        // is neither written nor counted, which keeps the count equal to the entries present.
        if (!kern) continue;
        // The mask stores a negative adjustment in two's complement: -37 becomes 0xFFDB.
        m.u16(a), m.u16(b), m.u16(static_cast<unsigned>(kern) & 0xFFFF);
        ++pairs;
      }
  }
  m.align(4);
  // The IFIMETRICS' own kerning count follows the block's.
  m.put32(ifiAt + offsetof(IFIMETRICS, cKerningPairs), pairs);
  // The positions 4 to 20 are the fields of FontMetricsHeader after the version. The size is taken
  // after the last alignment, so it includes the padding.
  m.put32(4, static_cast<DWORD>(m.size()));
  m.put32(8, static_cast<DWORD>(nameAt));
  m.put32(12, static_cast<DWORD>(ifiAt));
  m.put32(16, pairs);
  // Without pairs the offset is 0 instead of a position at the end of the block.
  m.put32(20, pairs ? static_cast<DWORD>(kernAt) : 0);
  return m.b;
}

// Header, records, then the names. metricsIds[i] names record i's block.
std::vector<BYTE> Directory(const std::vector<FontSpec>& fonts, const std::vector<WORD>& metricsIds) {
  Bytes strings;
  std::vector<size_t> names;
  // Names lie behind the records, and their offsets count from the first record, not from the
  // resource. With 23 fonts the records take 1656 bytes, so the first name has offset 1656 and
  // sits at byte 1664 of the resource.
  const size_t recordBytes = 72 * fonts.size();
  for (const FontSpec& f : fonts) {
    names.push_back(recordBytes + strings.size());
    strings.wide(f.name);
  }
  Bytes d;
  d.u32(static_cast<DWORD>(fonts.size()));
  d.u32(static_cast<DWORD>(recordBytes + strings.size()));
  // The appends below must follow DeviceFontRecord field by field and add up to 72 bytes, the size
  // assumed for recordBytes above.
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontSpec& f = fonts[i];
    const bool jp = f.codePage == 932;
    d.u64(names[i]);
    // Glyph set 6 is the one GlyphSets builds from code page 932; the Western faces name set 0.
    d.u16(jp ? 6 : 0), d.u16(jp ? 12 : 0);
    d.u16(metricsIds[i]);
    d.u16(f.codePage), d.u16(f.vertical ? 1 : 0), d.u16(0);
    d.u32(f.attributes);
    d.u64(0), d.u64(0), d.u64(0);  // model row, metrics: the loader's; no cell table
    d.u32(0);
    d.u32(f.style);
    d.u32(f.verticalFace < 0 ? kNone : static_cast<DWORD>(f.verticalFace));
    d.u32(f.typeface);
    char symbol[4] = {};
    // The field holds four characters without a guaranteed terminator. Copying no more than the
    // text's length avoids reading past a short literal, and the rest stays 0: "19U" is followed
    // by one zero byte.
    std::memcpy(symbol, f.symbolSet, std::min<size_t>(std::strlen(f.symbolSet), sizeof symbol));
    for (char c : symbol) d.u8(static_cast<BYTE>(c));
    d.u32(0);
  }
  // The names go in after the last record, where the offsets computed above expect them.
  d.b.insert(d.b.end(), strings.b.begin(), strings.b.end());
  return d.b;
}

// Writes the data as a C++ array of decimal bytes, with a line break before every 32nd value,
// starting with the first.
void EmitArray(FILE* out, const char* name, const std::vector<BYTE>& data) {
  std::fprintf(out, "alignas(8) const unsigned char %s[%zu] = {", name, data.size());
  for (size_t i = 0; i < data.size(); ++i) std::fprintf(out, "%s%u,", i % 32 ? "" : "\n", data[i]);
  std::fprintf(out, "\n};\n");
}

// One entry of the generated table. Its position in the vector gives the array its name, so entry
// 0 refers to kR0.
struct Resource {
  UINT type, id;
  std::vector<BYTE> data;
};

// Writes a complete C++ source: the arrays first, then the table that refers to them by index,
// then the exported symbol. Both loops run over the same vector, which keeps names, sizes and
// entries in step. An output file that cannot be opened ends the process with status 1.
void EmitModule(const char* path, const char* comment, const std::vector<Resource>& resources) {
  FILE* out = std::fopen(path, "w");
  if (!out) {
    std::fprintf(stderr, "make_font_data: cannot write %s\n", path);
    std::exit(1);
  }
  std::fprintf(out, "// Generated by driver/pcl/fontdata/make_font_data.cpp: %s\n", comment);
  std::fprintf(out, "#include \"platform/module/resource.h\"\nnamespace {\n");
  for (size_t i = 0; i < resources.size(); ++i) EmitArray(out, ("kR" + std::to_string(i)).c_str(), resources[i].data);
  std::fprintf(out, "const ZeDataResource kData[] = {\n");
  for (size_t i = 0; i < resources.size(); ++i)
    std::fprintf(out, "  {%u, nullptr, %u, kR%zu, %zu},\n", resources[i].type, resources[i].id, i, resources[i].data.size());
  std::fprintf(out, "};\n}  // namespace\n");
  std::fprintf(out,
               "extern \"C\" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, nullptr, 0, kData, "
               "static_cast<DWORD>(sizeof kData / sizeof kData[0])};\n");
  std::fclose(out);
}

// Measures the fonts one at a time, collects the metrics ids in font order, then puts the two
// directories in front of the metrics blocks. Returns the process status.
int FontData(const std::string& dir, const char* outPath) {
  if (FT_Init_FreeType(&g_ft)) return 1;
  // A copy, because the substitution bit is added below and kFonts is constant.
  std::vector<FontSpec> fonts(std::begin(kFonts), std::end(kFonts));
  // Every horizontal resident face may stand in for a TrueType face; the
  // substitute-only faces are the stand-ins themselves.
  for (FontSpec& f : fonts)
    if (!f.vertical && !(f.attributes & kFontSubstituteOnly)) f.attributes |= kFontMaySubstitute;
  std::vector<Resource> resources;
  std::vector<WORD> ids;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const Face face = OpenFace(dir, fonts[i]);
    // Ids start at 1, so font 0 has metrics resource 1. The directory records and the resources
    // must use the same number.
    ids.push_back(static_cast<WORD>(i + 1));
    resources.push_back({kFontMetricsType, static_cast<UINT>(i + 1), MetricsBlock(fonts[i], face)});
    FT_Done_Face(face.face);
  }
  resources.insert(resources.begin(), {kFontDirectoryType, kFontDirectoryId, Directory(fonts, ids)});
  // The outline directory gets this single record. Its metrics id is 0, which no block has, since
  // they are numbered from 1.
  const FontSpec dummy = {"Dummy", "Dummy", "Regular", "", 0, 99999, "FFF", 0, 0, 0, false, -1, false};
  resources.insert(resources.begin() + 1, {kOutlineDirectoryType, kOutlineDirectoryId, Directory({dummy}, {0})});
  EmitModule(outPath, "the device-font directory, the outline directory and one metrics block per font", resources);
  return 0;
}

// Describes one glyph set to generate: its resource id, the code page that supplies the handles,
// and whether the page's extended double-byte codes are left out.
struct GlyphSetSpec {
  UINT id;
  UINT codePage;
  bool eucOnly;  // double-byte codes only in 0xA1A1..0xFEFE
};

// Collects the characters in ascending order with their codes, then folds them into runs. A
// character's handle is found by adding the lengths of the runs before its own to its distance
// from the start of its run.
std::vector<BYTE> GlyphSet(const GlyphSetSpec& spec) {
  std::vector<std::pair<char16_t, DWORD>> glyphs;
  for (DWORD c = 0x20; c <= 0xFFFF; ++c) {
    // Surrogates, C1 controls and private-use characters have no glyph of a
    // printer font.
    if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF)) continue;
    const WCHAR w = static_cast<WCHAR>(c);
    char code[4];
    BOOL usedDefault = FALSE;
    const int n = ze::CjkWideCharToMultiByte(spec.codePage, &w, 1, code, 4, nullptr, &usedDefault);
    // Leaves out characters the code page replaces by its default and those that need more than
    // two bytes.
    if (n < 1 || n > 2 || usedDefault) continue;
    WCHAR back[4];
    // The code must decode to the same character. This also makes the handles unique: of two
    // characters sharing a code, just the one it decodes to is kept.
    if (ze::CjkMultiByteToWideChar(spec.codePage, MB_ERR_INVALID_CHARS, code, n, back, 4) != 1 || back[0] != w) continue;
    const BYTE b0 = static_cast<BYTE>(code[0]), b1 = n == 2 ? static_cast<BYTE>(code[1]) : 0;
    // With eucOnly, single bytes stay below 0x80 and both bytes of a double-byte code must lie in
    // 0xA1 to 0xFE, so 0xB0A1 is kept and 0x8140 dropped.
    if (spec.eucOnly && (n == 1 ? b0 >= 0x80 : (b0 < 0xA1 || b0 > 0xFE || b1 < 0xA1 || b1 > 0xFE))) continue;
    // The first byte goes high: 0x88 followed by 0x9F is handle 0x889F, a single byte stands as it
    // is.
    glyphs.push_back({w, n == 2 ? static_cast<DWORD>(b0 << 8 | b1) : b0});
  }
  std::vector<std::pair<char16_t, USHORT>> runs;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // The character must follow the run's last one directly. The length is stored in 16 bits, so a
    // run stops growing at 0xFFFF and the next character opens a new one.
    if (!runs.empty() && glyphs[i].first == runs.back().first + runs.back().second && runs.back().second < 0xFFFF)
      ++runs.back().second;
    else
      runs.push_back({glyphs[i].first, 1});
  }
  Bytes g;
  // A 16-byte header and 8 bytes per run, which is also where the handles begin. Ten runs give 96.
  g.u32(static_cast<DWORD>(16 + 8 * runs.size()));
  g.u32(0);
  g.u32(static_cast<DWORD>(glyphs.size()));
  g.u32(static_cast<DWORD>(runs.size()));
  for (const auto& r : runs) g.u16(r.first), g.u16(r.second), g.u32(0);
  // The handles must keep the order of the runs, as no run carries an index of its own.
  for (const auto& gl : glyphs) g.u32(gl.second);
  return g.b;
}

int GlyphSets(const char* outPath) {
  // The ids are those the graphics module carries. Code pages 936 and 949 encode more than GB2312
  // and KS C 5601, so these two are restricted to the EUC range.
  const GlyphSetSpec specs[] = {{6, 932, false}, {7, 936, true}, {9, 950, false}, {10, 949, true}};
  std::vector<Resource> resources;
  for (const GlyphSetSpec& s : specs) resources.push_back({kGlyphSetType, s.id, GlyphSet(s)});
  EmitModule(outPath, "the double-byte glyph sets of the graphics module", resources);
  return 0;
}

}  // namespace

// Ends with 0 on success, 1 when a file or FreeType fails, 2 for a wrong command line.
int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "fontdata")) return FontData(argv[2], argv[3]);
  if (argc == 3 && !std::strcmp(argv[1], "glyphsets")) return GlyphSets(argv[2]);
  std::fprintf(stderr, "make_font_data fontdata FONTDIR OUT.cpp | glyphsets OUT.cpp\n");
  return 2;
}
