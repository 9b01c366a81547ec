#pragma once
// Text as a graphics module sees it: strings of glyphs at device positions
// (STROBJ, GLYPHPOS) in a font (FONTOBJ) whose glyph bitmaps (GLYPHBITS)
// the engine renders from the faces platform/gdi realises on FreeType; and
// the engine's own drawing of text into 24-bpp bitmaps. Included by
// engine_objects.h; structures keep the engine's 64-bit layouts.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_fonts.h"
#include "platform/gdi/engine_paths.h"
#include "platform/gdi/gdi.h"

struct GLYPHBITS {
  POINTL ptlOrigin;  // of the bitmap's top-left, from the glyph's origin
  SIZEL sizlBitmap;
  BYTE aj[4];  // 1 bit a pixel, first pixel in the high bit, rows padded to bytes
};
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};
static_assert(sizeof(GLYPHDEF) == 8);

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;  // the glyph's origin on the surface
};
static_assert(offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16 && sizeof(GLYPHPOS) == 24);

struct POINTQF {
  LONGLONG x;  // 32.32 fixed point
  LONGLONG y;
};

struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;  // the advance, 28.4
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};
static_assert(offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48 && sizeof(GLYPHDATA) == 64);

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;  // the fixed advance of every glyph, 0 when they differ
  RECTL rclBkGround;
  GLYPHPOS* pgp;  // all positions at once, or null: enumerate
  LPWSTR pwszOrg;
};
static_assert(offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32 && sizeof(STROBJ) == 48);

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001u
#define SO_HORIZONTAL 0x00000002u
#define SO_VERTICAL 0x00000004u
#define SO_REVERSED 0x00000008u
#define SO_ZERO_BEARINGS 0x00000010u
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020u
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040u
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080u
#define SO_GLYPHINDEX_TEXT 0x00000100u
#define SO_DXDY 0x00000400u

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};
static_assert(offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32);
static_assert(offsetof(FONTOBJ, pvConsumer) == 48 && sizeof(FONTOBJ) == 64);

#define FO_TYPE_RASTER 0x00000001u
#define FO_TYPE_DEVICE 0x00000002u
#define FO_TYPE_TRUETYPE 0x00000004u
#define FO_TYPE_OPENTYPE 0x00000008u
#define FO_SIM_BOLD 0x00002000u
#define FO_SIM_ITALIC 0x00004000u
#define FO_GLYPHBITS 1u
#define FO_PATHOBJ 2u

VOID STROBJ_vEnumStart(STROBJ* text);
// The code page of the string's characters (its font's character set); 0
// when the engine gives none.
DWORD STROBJ_dwGetCodePage(STROBJ* text);
// The next batch of positions, each with its glyph's bits: TRUE while more
// follow, FALSE with the last, DDI_ERROR for an object the engine did not
// make.
BOOL STROBJ_bEnum(STROBJ* text, ULONG* count, GLYPHPOS** positions);
// One glyph: 1 and its data, valid until the font is deleted; 0 for
// anything else. FO_GLYPHBITS gives its bits, FO_PATHOBJ its outline as a
// path of lines and Beziers in 28.4 device points about the glyph's origin;
// both turned as the font's transform turns the face.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* data);

// The face's file (a whole collection for a face of one), read-only, its
// size in `bytes`; null for an unknown font.
PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* bytes);
// The number of glyphs of the face, their handles 0.. written when `glyphs`
// is given.
ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* font, HGLYPH* glyphs);
// From the face's design units to device pixels, y down.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font);
// The face's metrics in design units, its names behind them (FM_INFO_*
// flags, character set, font box, underline and strike-out); null for a
// device font or an unknown one.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font);

// Draws the opaque rectangle with its brush, then the glyphs and the extra
// rectangles (underline, strike-out: a list ended by an empty one, device
// coordinates) with the foreground brush by the mix's low byte; all
// through the clip. Glyphs are composed first, so a pixel under two is
// drawn once.
BOOL EngTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);

typedef BOOL(WINAPI* PFN_DrvTextOut)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

namespace ze::gdi {

// A font object over a GDI font (CreateFontW over a loaded face): glyph
// handles are the face's glyph indices. Null when no face can be had.
FONTOBJ* MakeFontObject(HFONT font);
void DeleteFontObject(FONTOBJ* font);
// A printer font as the engine hands it to the module that reported it:
// FO_TYPE_DEVICE, `face` its 1-based index, no glyphs of its own.
FONTOBJ* MakeDeviceFontObject(ULONG face, const XFORML& xform);
// Replaces the font's transform (text turned or stretched): glyphs are
// rendered anew, turned with its baseline, and strings made afterwards run
// along it.
bool SetFontTransform(FONTOBJ* font, const XFORML& xform);
// A string with the caller's glyph handles, positions, flags (SO_*) and
// background rectangle; glyphs of a face get their bits.
STROBJ* MakeTextObjectAt(FONTOBJ* font, const WCHAR* text, const HGLYPH* glyphs, const POINTL* positions, ULONG count,
                         FLONG flags, ULONG fixedAdvance, const RECTL& background);

// A string laid out from `origin` (the first glyph's origin, on the
// baseline): each glyph advances by its own width, or by `fixedAdvance`
// when not 0 (ulCharInc); SO_REVERSED runs right to left;
// SO_GLYPHINDEX_TEXT takes `text` as glyph indices. Null for an unknown
// font.
STROBJ* MakeTextObject(FONTOBJ* font, const WCHAR* text, ULONG count, POINTL origin, FLONG flags,
                       ULONG fixedAdvance);
void DeleteTextObject(STROBJ* text);
// Batches of at most `glyphs` positions (0: all at once, pgp set).
void SetTextBatch(STROBJ* text, ULONG glyphs);
// The code page STROBJ_dwGetCodePage answers for the string.
void SetTextCodePage(STROBJ* text, DWORD codePage);

// The module's DrvTextOut when its device hooked it (always for a device
// surface); the engine's otherwise.
BOOL DrawTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);

// Live font and text objects (part of LiveEngineObjects).
ULONG LiveTextObjects();

}  // namespace ze::gdi
