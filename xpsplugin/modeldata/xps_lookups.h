#pragma once
// The look-ups on an XPS capability record: papers, sources, media,
// resolutions, custom-size limits, user papers and page lists. A position
// outside its list takes the model's default entry, never an error. Every
// look-up takes a capability record, the table's or a sheet's copy; those
// that need the rest of the entry find it by the record's model name.

#include "driver/core/model_layout.h"
#include "driver/core/resolution_rows.h"
#include "driver/strata/modeldata/source_rows.h"
#include "platform/base/types.h"
#include "xpsplugin/modeldata/xps_layout.h"

using XpsSourceRow = ModelSourceRow;
static_assert(kXpsSourceRows == kModelSourceRows && kXpsExtraSourceRows == kModelExtraSourceRows);
using XpsResolutionRow = ResolutionRow;
static_assert(kXpsResolutionRows == kResolutionRows);

// The capability record of a loaded model (bit 0 of the info type cleared
// and the country's paper list put in place at load), or null.
const XpsModelCaps* XpsGetModelCaps(LPCWSTR model);

// Papers. Positions are into the active paper list.
LONG XpsFindPaperSizeIndex(const XpsModelCaps* caps, LONG paperId);  // -1 for id 0, -2 otherwise
WORD XpsGetPaperSizeId(const XpsModelCaps* caps, LONG position);     // 0 past the count
SHORT XpsGetPaperFlags(const XpsModelCaps* caps, LONG position);     // -2: paper 256's position
DWORD XpsGetPaperSourceMask(const XpsModelCaps* caps, LONG position);
// The 0.1 mm size of the paper; 1.
BOOL XpsGetPaperDimensions(const XpsModelCaps* caps, LONG position, WORD* pair);
// The portrait (orientation 1) or landscape pair in 1/300 inch; 1, 0 with
// zeros when the position names no row.
BOOL XpsGetPaperOrientedSize(const XpsModelCaps* caps, LONG position, SHORT orientation, WORD* pair);
// The sheet's own size in 1/300 inch; 0 with zeros for no row.
BOOL XpsGetPaperSheetSize(const XpsModelCaps* caps, LONG position, WORD* pair);
// The paper's display name (64 characters); a custom-size row's name is a
// pattern filled with the width and height (0.1 mm) in millimetres with
// one decimal, or (unit flag) in inches with two, and the unit text. The
// paper id, 0 past the count.
WORD XpsFormatPaperSizeName(const XpsModelCaps* caps, LONG position, LPWSTR out, LPVOID reserved, WORD width,
                            WORD height, BOOL inch);
// The paper's second string (its help text) from the string module, at
// most size/2 characters; the paper id, 0 past the count.
WORD XpsLoadPaperSizeName(HMODULE strings, const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes);
BOOL XpsIsEnvelopePaper(const XpsModelCaps* caps, LONG paperId, BOOL include256);
WORD XpsResolveFitPaperId(const XpsModelCaps* caps, LONG paperId);
// The portrait limits in force, the landscape set right behind them: the
// finisher set on an A3 model whose record (a sheet's copy) has the
// finisher bit, else the free-size set; null when the model is not loaded.
const SizeLimits* XpsGetCustomSizeLimits(const XpsModelCaps* caps);

// The mm and inch unit texts ("mm" from string 700 of the string module).
void XpsLoadPaperSourceNames(HMODULE strings);
// The display name of every paper of the common table from its string of
// the string module (a row whose string the module lacks keeps its name).
void XpsLoadAllPaperNames(HMODULE strings);
// A row's id; its name only through XpsGetPaperSourceName, which reads it
// under the lock the loading above writes it under.
const XpsSourceRow& XpsSourceRowAt(size_t row);       // 32 rows, 8 in use
const XpsSourceRow& XpsExtraSourceRowAt(size_t row);  // 9 rows, ids 512..520
const XpsResolutionRow& XpsResolutionRowAt(size_t row);

// Sources: positions from 256 address the extra list.
SHORT XpsGetPaperSourceId(const XpsModelCaps* caps, LONG position);
SHORT XpsGetExtraPaperSourceId(const XpsModelCaps* caps, LONG position);
// The display name of the standard (extra) source at a list position, at
// most size/2 characters; a position outside the list: the default source.
void XpsGetPaperSourceName(const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes);
void XpsGetExtraPaperSourceName(const XpsModelCaps* caps, LONG position, LPWSTR out, DWORD sizeBytes);
// Media.
LONG XpsFindMediaTypeIndex(const XpsModelCaps* caps, LONG mediaId);  // -1 none
const MediaRow* XpsGetMediaRow(const XpsModelCaps* caps, LONG position);

// Resolutions: a print quality is 300, 600, 1200 dpi or a code -4..-1.
SHORT XpsGetDefaultPrintQuality(const XpsModelCaps* caps);
// The dpi in the low 16 bits, the resolution row above them.
DWORD XpsResolveResolution(const XpsModelCaps* caps, LONG quality);
WORD XpsGetResolutionFlags(const XpsModelCaps* caps, LONG first, LONG second);

// The process's user paper list: {s16 highest id (at least 356), s16
// count}, then 138-byte rows {s16 id, wchar[64] name, s16 width, s16
// height (0.1 mm), s16 envelope, s16 unit}. The block is the caller's.
struct XpsUserPaperRow {
  ze::LeI16 id;
  ze::LeText<64> name;
  ze::LeI16 width;
  ze::LeI16 height;
  ze::LeI16 envelope;
  ze::LeI16 unit;  // 1 inch, 2 the name as it stands, else millimetres
};
static_assert(sizeof(XpsUserPaperRow) == 138);
void XpsSetUserPaperList(HGLOBAL block);
HGLOBAL XpsUserPaperList();
constexpr WORD kXpsQueryNoFilter = 0x100;
constexpr WORD kXpsQueryOutside = 0x200;
constexpr LONG kXpsOutsideLimits = 0x8000;
LONG XpsQueryUserPaperList(const XpsModelCaps* caps, WORD operation, void* out, LONG paperId);

// The derived black settings of a private DEVMODE part, from its colour
// flags, colour process and halftone (the flags themselves unchanged):
// `generation` keeps its value where no rule sets it. Bit 8 of the
// adjusted flags.
struct XpsBlackFinish {
  WORD bit;
  SHORT generation;
  SHORT mode;
};
WORD XpsResolveBlackFinish(WORD colorFlags, SHORT colorProcess, SHORT halftone, XpsBlackFinish* out);
// The poster's sheet orientation (1 portrait, 2 landscape) from the
// document's paper and the poster settings: automatic orientation takes
// the one whose tiles give the larger scale.
struct XpsPosterInput {
  WORD posterFlags;                                       // bit 0 automatic, bit 1 portrait sheets
  SHORT paperSize, paperWidth, paperLength, orientation;  // the public DEVMODE's (0.1 mm)
  WORD fitPageFlags;                                      // bit 0: fit to the output paper
  SHORT fitPaperSize;
  LONG columns, rows, overlapWidth;  // overlap in 0.1 mm
};
SHORT XpsGetPosterSheetOrientation(const XpsPosterInput& in, const XpsModelCaps* caps);

// Rewrites a page list canonically ("5,1-3,4" -> "1-5"); 0, or the parse
// error (0xFFFF syntax, 0xFFFE a page above 999) with the text unchanged.
// A text longer than 256 characters is refused as a syntax error rather
// than cut.
WORD XpsNormalizePageRangeText(LPWSTR text);

// The printer's forms (EnumFormsW level 1) in a zero-filled fixed global
// block of FORM_INFO_1W records, their names packed after them, and their
// number in *count; null (count 0) when they cannot be had. The caller frees it.
HGLOBAL XpsEnumForms(HANDLE printer, DWORD reserved, DWORD* count);

