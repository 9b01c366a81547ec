#pragma once
// GDI fonts and glyphs: private memory fonts, fonts created by face name,
// a screen DC to select them into, and the glyph queries (indices, bitmaps,
// outlines, metrics, extents). Structures keep the Windows layouts.

#include <memory>

#include "platform/base/types.h"

typedef struct HDC__* HDC;
typedef struct HGDIOBJ__* HGDIOBJ;
typedef struct HFONT__* HFONT;
typedef struct HWND__* HWND;
typedef WORD* LPWORD;

#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// CreateFontW arguments.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OUT_DEFAULT_PRECIS 0
#define OUT_CHARACTER_PRECIS 2
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define DEFAULT_QUALITY 0
#define LF_FACESIZE 32
// The pitch (low 2 bits) and family (high 4 bits) of lfPitchAndFamily.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// GetGlyphOutlineW formats and flags.
#define GGO_METRICS 0u
#define GGO_BITMAP 1u
#define GGO_NATIVE 2u
#define GGO_BEZIER 3u
#define GGO_GLYPH_INDEX 0x0080u
#define GGO_UNHINTED 0x0100u

#define GGI_MARK_NONEXISTING_GLYPHS 0x0001u

#define TT_POLYGON_TYPE 24u
#define TT_PRIM_LINE 1u
#define TT_PRIM_QSPLINE 2u
#define TT_PRIM_CSPLINE 3u

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef SIZE* LPSIZE;

// 16.16 fixed point, fraction first as on a little-endian machine.
struct FIXED {
  WORD fract;
  SHORT value;
};
static_assert(sizeof(FIXED) == 4);

struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
static_assert(sizeof(MAT2) == 16);

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};
static_assert(sizeof(GLYPHMETRICS) == 20);
typedef GLYPHMETRICS* LPGLYPHMETRICS;

struct POINTFX {
  FIXED x;
  FIXED y;
};
static_assert(sizeof(POINTFX) == 8);

// One figure of an outline: cb covers the header and its curve records.
struct TTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
};
static_assert(sizeof(TTPOLYGONHEADER) == 16);

// cpfx points follow wType and cpfx; each record starts at the previous
// record's last point (or the figure's start point).
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYCURVE) == 12);

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// The four name fields hold byte offsets from the start of the structure to
// NUL-terminated UTF-16 strings stored behind it, as GDI returns them.
struct OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  INT otmsCharSlopeRise;
  INT otmsCharSlopeRun;
  INT otmItalicAngle;
  UINT otmEMSquare;
  INT otmAscent;
  INT otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  INT otmMacAscent;
  INT otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  INT otmsStrikeoutPosition;
  INT otmsUnderscoreSize;
  INT otmsUnderscorePosition;
  LPSTR otmpFamilyName;
  LPSTR otmpFaceName;
  LPSTR otmpStyleName;
  LPSTR otmpFullName;
};
static_assert(offsetof(OUTLINETEXTMETRICW, otmPanoseNumber) == 65);
static_assert(offsetof(OUTLINETEXTMETRICW, otmfsSelection) == 76);
static_assert(offsetof(OUTLINETEXTMETRICW, otmAscent) == 100);
static_assert(offsetof(OUTLINETEXTMETRICW, otmrcFontBox) == 120);
static_assert(offsetof(OUTLINETEXTMETRICW, otmsUnderscorePosition) == 196);
static_assert(offsetof(OUTLINETEXTMETRICW, otmpFamilyName) == 200);
static_assert(sizeof(OUTLINETEXTMETRICW) == 232);

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);

// Private fonts: the data is copied; every face of the file (one, or each
// face of a collection) becomes selectable by its Windows family and full
// names. count receives the number of faces. Null with the last error on
// data FreeType cannot read as a font.
HANDLE AddFontMemResourceEx(PVOID font_data, DWORD size, PVOID reserved, DWORD* count);
BOOL RemoveFontMemResourceEx(HANDLE resource);

// A negative height is the em size in pixels, a positive one the cell height
// (ascent plus descent), 0 an em of 12 pixels; the width is not used. The
// face is looked up by name when the font is used: the process's private
// fonts first, then the system's (platform/gdi/system_fonts.h), which always
// give a face, a substitute for one nobody has. A weight of 600 or more on a
// lighter face emboldens it, italic on an upright face shears it.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face_name);
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL DeleteObject(HGDIOBJ object);

// The screen DC: each call gives a new DC with no font of ours selected.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Gives the previously selected font (the DC's stock font the first time),
// or null for an unknown DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// One glyph index per UTF-16 code unit; a missing glyph is 0xFFFF with
// GGI_MARK_NONEXISTING_GLYPHS, else 0. Gives count, or GDI_ERROR.
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags);

// With no buffer (or size 0) gives the size the format needs; GGO_BITMAP
// rows are 1 bit per pixel, most significant bit first, top-down, each row
// padded to 32 bits; GGO_NATIVE gives the font's own curves (quadratic for
// TrueType, cubic for CFF), GGO_BEZIER cubic curves only. Points are pixels
// relative to the glyph origin, y up, after the matrix. GDI_ERROR with the
// last error set on failure (ERROR_INSUFFICIENT_BUFFER for a short buffer).
DWORD GetGlyphOutlineW(HDC dc, UINT glyph, UINT format, LPGLYPHMETRICS metrics, DWORD buffer_size,
                       LPVOID buffer, const MAT2* matrix);

// With no buffer gives the size needed; otherwise fills up to size bytes
// and gives the number of bytes written; 0 on failure.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);

// The TEXTMETRICW of GetOutlineTextMetricsW.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextExtentPointI(HDC dc, const WORD* glyphs, int count, LPSIZE size);

namespace ze::gdi {

// Drawing objects other areas define (pens, brushes, bitmaps, regions,
// palettes) live in this one table of DC and object handles, beside the
// fonts: DeleteObject removes them; a DC keeps what is selected into it.
struct TableObject {
  virtual ~TableObject() = default;
  bool stock = false;  // GetStockObject's: DeleteObject keeps it
};
// The drawing state of a DC that draws (platform/ui's rasterising DC).
// SelectObject hands it every object that is not a font, under the table's
// lock: Select must not call back into this area.
struct DcDrawing : TableObject {
  // The handle selected before, or null when the object does not select.
  virtual HGDIOBJ Select(HGDIOBJ handle, const std::shared_ptr<TableObject>& object) = 0;
  // GetDeviceCaps of the DC.
  virtual int Caps(int index) const = 0;
  // The polygon fill mode; `mode` 0 only reads it, another valid mode sets
  // it. The mode before.
  virtual int FillMode(int mode) = 0;
};
HGDIOBJ AddObject(std::shared_ptr<TableObject> object);
std::shared_ptr<TableObject> FindObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> FindObjectAs(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(FindObject(handle));
}
// A DC of the table that also draws: fonts select into it as into any DC.
HDC AddDrawingDc(std::shared_ptr<DcDrawing> drawing);
std::shared_ptr<DcDrawing> DrawingOf(HDC dc);
// Removes a DC made by AddDrawingDc; false for any other handle.
bool RemoveDrawingDc(HDC dc);
// The escapement (tenths of a degree) of the font selected into the DC; 0
// for an unknown DC.
int SelectedFontEscapement(HDC dc);
// The font handle selected into the DC, or null for an unknown DC.
HGDIOBJ SelectedFontHandle(HDC dc);

// A character's glyph as text output draws it: in the selected font's own
// face (face 0), or, when that face has none, in the first face of its
// system link list that has one (face 1, 2, ...). GetTextExtentPoint32W
// measures text by the same glyphs; GetGlyphIndicesW and GGO_GLYPH_INDEX
// name the own face's glyphs only, as on Windows.
struct LinkedGlyph {
  UINT face = 0;
  UINT glyph = 0;  // 0: the own face's missing glyph
};
// One per UTF-16 code unit; false with the last error set when the DC has
// no font.
bool LinkedGlyphs(HDC dc, LPCWSTR text, int count, LinkedGlyph* glyphs);
// GetGlyphOutlineW of a linked glyph (GGO_GLYPH_INDEX implied).
DWORD LinkedGlyphOutline(HDC dc, LinkedGlyph glyph, UINT format, LPGLYPHMETRICS metrics, DWORD buffer_size,
                         LPVOID buffer, const MAT2* matrix);

}  // namespace ze::gdi
