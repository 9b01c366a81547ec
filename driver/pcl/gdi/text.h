#pragma once
// Text of the vector road: the device-font queries the engine asks, the
// dispatch of every text call to printer fonts (HP-GL/2 labels or PCL
// text), soft fonts downloaded into the printer, or glyph bitmaps sent as
// raster images; and the shared small routines of those roads.

#include "driver/pcl/gdi/font_directory.h"
#include "driver/pcl/gdi/pdev.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_text_metrics.h"
#include "platform/memory/memory.h"

// ---- Common ----

// The code page the text roads convert with: the system locale's ANSI code
// page (1252 when the locale gives none), never CP_ACP.
UINT TextCodePage();
// (character set, code page) of a code page in the code-page table.
int CodePageToCharset(UINT codePage, UINT out[2]);
// PCL symbol set of a character set, as number and text; false when the
// table lacks it.
bool SymbolSetOfCharset(UINT charset, LONG* number, const char** text);
// The Euclidean length rounded up.
LONG IntLength(LONG x, LONG y);
// Reads the font's transform into the text state; false without one.
bool ReadFontXform(PclPdev* pdev, FONTOBJ* font);
// T(x, y) in 28.4 device units (the transform read last).
POINTL TransformFix(const PclPdev* pdev, LONG x, LONG y);
LONG TransformedLength(PclPdev* pdev, FONTOBJ* font, LONG length);
LONG FontEmPoints(PclPdev* pdev, FONTOBJ* font);
// Metrics of a device font: its IFIMETRICS (null without metrics).
const IFIMETRICS* DeviceFontMetrics(const LoadedFont& font);
bool IsDoubleByteCharset(UINT charset);
// The opaque-rectangle and extra-rectangle fills through the blit road,
// with the ROP4 of the mix.
ULONG MixToRop4(MIX mix);
BOOL FillTextRect(SURFOBJ* surface, CLIPOBJ* clip, RECTL* rect, BRUSHOBJ* brush, POINTL* origin, MIX mix);
BOOL FillExtraRects(SURFOBJ* surface, CLIPOBJ* clip, RECTL* extra, BRUSHOBJ* brush, POINTL* origin, MIX mix);
// Every glyph position of a string: its own array, or all batches gathered
// into a block that `owner` then holds.
bool CollectGlyphs(STROBJ* text, GLYPHPOS** positions, ULONG* count, ze::GlobalBlock* owner);

// ---- Device-font queries ----

IFIMETRICS* PclQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID PclQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG PclQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                      ULONG size);
BOOL PclQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);
const FD_GLYPHSET* LoadGlyphSetResource(PclPdev* pdev, ULONG face);
LONG GlyphWidth(PclPdev* pdev, FONTOBJ* font, const LoadedFont& record, HGLYPH glyph);
void ScaleIfiMetrics(IFIMETRICS* metrics, const PclPdev* pdev, LONG em);
// Frees the module's glyph sets (module unload).
void FreeGlyphSetCache();

// ---- Dispatch ----

struct TextRecord {
  FLONG accel;
  LONG index;  // 1-based device-font index
  bool substituted, selected, simItalic, simBold, bearing;
  LONG lookupIndex;
};

BOOL PclTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix);
ULONG PclGetGlyphMode(DHPDEV pdev, FONTOBJ* font);
BOOL DeviceFontText(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                    BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done, LONG index);
LONG SelectDeviceFontList(PclPdev* pdev, FONTOBJ* font);
LONG FindSubstituteFont(PclPdev* pdev, FONTOBJ* font, LONG* index, STROBJ* text);
LONG FindStyleVariant(PclPdev* pdev, LONG index, FONTOBJ* font);
BOOL IsTransformUnsupported(PclPdev* pdev, FONTOBJ* font, STROBJ* text);
BOOL IsTextInsideClip(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, PclPdev* pdev);
BOOL PrepareDeviceFont(PclPdev* pdev, FONTOBJ* font, STROBJ* text, TextRecord* record);
BOOL SelectTextColor(PclPdev* pdev, BRUSHOBJ* brush);
// The device-font lists at instance creation and the text state at each
// vector document start.
void InitDeviceFontLists(PclPdev* pdev);
void ResetTextState(PclPdev* pdev);
// The glyph-set builder's module-wide rows, for the tests.
bool ApplyClipForText(PclPdev* pdev, CLIPOBJ* clip);

// ---- Labels ----

LONG SymbolSetForText(STROBJ* text, PclPdev* pdev);
void SymbolSetTextForText(STROBJ* text, char* buffer, PclPdev* pdev);
int LookupCharCell(PclPdev* pdev, FONTOBJ* font, LONG index, WORD code, LONG out[3]);
int SelectDeviceFont(PclPdev* pdev, FONTOBJ* font, STROBJ* text, TextRecord* record);
BOOL SetPclTextMode(PclPdev* pdev, LONG mode, BOOL fixed);
BOOL SetLabelDirection(PclPdev* pdev, FONTOBJ* font, BOOL forced);
BOOL SetQuarterTurnDirection(PclPdev* pdev, FONTOBJ* font, LONG angle, BOOL* rotated);
BOOL WriteLabel(PclPdev* pdev, const BYTE* bytes, DWORD count, DWORD* length);
BOOL WriteDirectChars(PclPdev* pdev, const BYTE* bytes, DWORD count);
BOOL SetTransparency(PclPdev* pdev, BOOL on);
ULONG WriteDeviceFontLabels(PclPdev* pdev, ULONG count, const WCHAR* chars, TextRecord* record, GLYPHPOS* glyphs,
                            FONTOBJ* font, const RECTL* background, STROBJ* text, CLIPOBJ* clip, LONG substitution,
                            ULONG start, BYTE* done);
// Forgets the seven standard-font values (the next text sends its "SD").
void ForgetStandardFont(PclPdev* pdev);

// ---- Soft fonts ----

struct SoftFont {
  ULONG fontId;
  ULONG_PTR ttId;
  const BYTE* file;  // the face's data: table offsets count from here
  ULONG fileSize;    // bytes from `file` to the end of the font file
  ULONG faceOffset;
  WORD* vertical;    // (vertical, horizontal) glyph pairs
  DWORD verticalPairs;
  DWORD capacity;
  WORD* codes;
  HGLYPH* glyphs;
  SoftFont* next;
  LONG pclId;
  bool outline;
  DWORD useCount;
};

SoftFont* FindSoftFont(PclPdev* pdev, FONTOBJ* font);
SoftFont* CreateSoftFont(PclPdev* pdev, FONTOBJ* font);
void DeleteSoftFont(PclPdev* pdev, SoftFont* record);
void FreeSoftFonts(PclPdev* pdev);
BOOL DownloadFontHeader(PclPdev* pdev, FONTOBJ* font, STROBJ* text, SoftFont* record);
BOOL DownloadTrueTypeChar(PclPdev* pdev, SoftFont* record, WORD code, WCHAR character, STROBJ* text);
BOOL DownloadTrueTypeGlyph(PclPdev* pdev, ULONG glyph, LONG code, SoftFont* record);
BOOL DownloadBitmapGlyph(PclPdev* pdev, FONTOBJ* font, GLYPHPOS* glyph);

// ---- Text in soft fonts and glyph bitmaps ----

BOOL DownloadedFontText(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                        BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done);
BOOL GlyphBitmapText(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done);
void FreeGlyphSurface(PclPdev* pdev);
