#pragma once
// The look-ups on a Strata capability record: papers, sources, media,
// resolutions, custom-size limits and user papers. A row argument outside
// its list is replaced by the model's default entry, never rejected. Every
// look-up takes a capability record, the table's or a caller's copy.

#include "driver/core/resolution_rows.h"
#include "driver/strata/modeldata/source_rows.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/types.h"

using StrataSourceRow = ModelSourceRow;
static_assert(kStrataSourceRows == kModelSourceRows && kStrataExtraSourceRows == kModelExtraSourceRows);
using StrataResolutionRow = ResolutionRow;
static_assert(kStrataResolutionRows == kResolutionRows);

const StrataSourceRow& StrataSourceRowAt(size_t row);       // 32 rows (8 in use); a row outside: row 0
const StrataSourceRow& StrataExtraSourceRowAt(size_t row);  // 9 rows, ids 512..520
const StrataResolutionRow& StrataResolutionRowAt(size_t row);  // 8 rows; outside: row 1
// The built-in media table: id and name string id of entry 0..20.
void StrataBuiltInMedia(size_t entry, WORD* id, WORD* nameId);
// The built-in name string id and help id of a paper id, searched from
// entry `from` on (the first entry's pair when not found).
void StrataBuiltInPaperIds(WORD paperId, size_t from, WORD* nameId, WORD* helpId);
// The zoom presets of `expand` 0..5; the index of a percentage, 6 when absent.
SHORT StrataZoomPreset(int index);
int StrataZoomIndex(LONG percent);

// Papers.
LONG StrataFindPaperSizeIndex(const StrataModelCaps* caps, LONG paperId);  // row, -1, -2 user paper
WORD StrataGetPaperSizeId(const StrataModelCaps* caps, LONG row);  // 0 beyond the list
BOOL StrataGetPaperDimensions(const StrataModelCaps* caps, LONG row, WORD* size);  // 0.1 mm (default row)
WORD StrataGetPaperSizeFlags(const StrataModelCaps* caps, LONG row);
DWORD StrataGetPaperSourceMask(const StrataModelCaps* caps, LONG row);
BOOL GetPaperOrientedSize(const StrataModelCaps* caps, LONG row, SHORT orientation, WORD* size);  // 1/300 inch
WORD StrataResolveFitPaperId(const StrataModelCaps* caps, LONG paperId);
BOOL StrataIsEnvelopePaper(const StrataModelCaps* caps, LONG paperId, BOOL custom);
// The display name of a row (the default row for one outside) into `out`
// (`outBytes` bytes); the paper id. A custom-size row's name is a pattern
// for the width and length (0.1 mm): shown in millimetres with one decimal
// and string 2902, or with `inch` in inches with two decimals and string
// 2903 (the unit only when `strings` is given).
WORD StrataFormatPaperSizeName(const StrataModelCaps* caps, LONG row, LPWSTR out, DWORD outBytes, WORD width,
                               WORD length, BOOL inch, HMODULE strings);

// Sources: rows from 256 address the extra-source list.
WORD StrataFindPaperSourceIndex(const StrataModelCaps* caps, LONG sourceId);       // 0xFFFF none
WORD StrataFindExtraPaperSourceIndex(const StrataModelCaps* caps, LONG sourceId);  // 0xFFFF none
SHORT StrataGetPaperSourceId(const StrataModelCaps* caps, LONG row);
SHORT StrataGetDefaultSourceId(const StrataModelCaps* caps);
void LoadStrataSourceNames(HMODULE strings);
int LoadExtraPaperSourceNames(HMODULE strings);

// Media.
LONG StrataFindMediaTypeIndex(const StrataModelCaps* caps, LONG mediaId);  // -1 none
WORD StrataGetMediaTypeId(const StrataModelCaps* caps, LONG index);
WORD StrataGetMediaTypeNameId(const StrataModelCaps* caps, LONG index);
DWORD StrataGetMediaTypeValue(const StrataModelCaps* caps, LONG index);

// Resolutions: a print quality is 300, 600, 1200 dpi or -4..-1.
SHORT StrataGetDefaultResolution(const StrataModelCaps* caps);
SHORT StrataResolveResolution(const StrataModelCaps* caps, LONG quality);
WORD StrataGetResolutionFlags(const StrataModelCaps* caps, LONG quality, LONG unused, LONG fallback);
SHORT FindQualityCodeForResolution(const StrataModelCaps* caps, LONG dpi);
SHORT StrataGetDefaultPrintQuality(const StrataModelCaps* caps);

// The portrait custom-size limits in force: the finisher set on an A3 model
// whose record (the caller's copy) has the finisher bit, else the free-size
// set; null when the model is not loaded.
const SizeLimits* StrataGetCustomSizeLimits(const StrataModelCaps* caps);

// The user paper list (see strata_user_papers.h for its block).
constexpr WORD kStrataQueryNoFilter = 0x100;
constexpr WORD kStrataQueryOutside = 0x200;
SHORT StrataQueryUserPaperList(const StrataModelCaps* caps, WORD request, void* out, WORD paperId, HMODULE strings);
