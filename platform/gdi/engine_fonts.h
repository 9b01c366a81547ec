#pragma once
// The graphics engine's font structures that cross module and file
// boundaries: IFIMETRICS (font metrics, its strings behind it), kerning pairs
// and FD_GLYPHSET. Little-endian, pinned.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

typedef SHORT FWORD;
typedef LONG PTRDIFF;  // a byte offset from the start of the structure
typedef ULONG HGLYPH;

struct POINTL {
  LONG x;
  LONG y;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

#define FM_INFO_TECH_TRUETYPE 0x00000001u
#define FM_INFO_1BPP 0x00000020u
#define FM_INFO_RIGHT_HANDED 0x00000400u
#define FM_INFO_INTEGRAL_SCALING 0x00000800u
#define FM_INFO_ARB_XFORMS 0x00000010u
#define FM_INFO_NOT_CONTIGUOUS 0x00008000u
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00010000u
#define FM_INFO_DBCS_FIXED_PITCH 0x00800000u
#define FM_SEL_ITALIC 0x0001u
#define FM_SEL_BOLD 0x0020u
#define FM_SEL_REGULAR 0x0040u

struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
  BYTE pad[2];
};
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44 && offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56 && offsetof(IFIMETRICS, fwdAveCharWidth) == 76);
static_assert(offsetof(IFIMETRICS, fwdMaxCharInc) == 78 && offsetof(IFIMETRICS, chFirstChar) == 108);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120 && offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, cKerningPairs) == 164 && offsetof(IFIMETRICS, panose) == 172);
static_assert(sizeof(IFIMETRICS) == 184);

struct FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
};
static_assert(sizeof(FD_KERNINGPAIR) == 6);

// A run of consecutive characters and the glyph handles behind it.
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};
// The serialized glyph set of a resource: a header, the runs (first
// character, count, 4 bytes not read) and all glyph handles back to back.
struct GlyphSetHeader {
  ULONG cjThis;  // 16 + 8 x runs
  ULONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
};
static_assert(sizeof(GlyphSetHeader) == 16);
struct GlyphSetRun {
  WCHAR wcLow;
  USHORT cGlyphs;
  ULONG reserved;
};
static_assert(sizeof(GlyphSetRun) == 8);
