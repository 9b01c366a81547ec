/*
 * Answers questions about a Strata model by turning list positions into rows of shared tables and
 * back. A capability record holds only short lists of row numbers: the paper look-ups resolve them
 * through the common paper table, the source and resolution look-ups through tables kept here.
 * Source masks, media rows, the default quality and size limits lie outside the capability record,
 * so those look-ups first find the owning model record with StrataRecordOf. Source names are the
 * one thing written here, by LoadStrataSourceNames and LoadExtraPaperSourceNames, which have to
 * run before a name is shown.
 */
#include "driver/strata/modeldata/strata_lookups.h"

#include <algorithm>

#include "driver/core/language.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/family_tables.h"
#include "driver/core/caps_lookups.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"

namespace {

// The module's source tables, named by LoadStrataSourceNames.
ModelSourceTables& Sources() {
  static ModelSourceTables t;
  return t;
}

// Row 0 carries attribute 0x10, as the PCL family's.
constexpr auto kResolutions = MakeResolutionRows(0x10);

// The position matters, not the id: FillFromDataFiles copies entry i to media row i and reads key
// i + 1 of the model's AllMediatype section for it. A pair inserted in the middle would shift the
// mask of each later row.
const WORD kMedia[kStrataBuiltInMedia][2] = {{0, 1314},  {1, 1302},  {2, 1301},  {3, 1304},  {4, 1303},  {5, 1308},
                                             {9, 1309},  {7, 1306},  {16, 1310}, {10, 1311}, {11, 1312}, {12, 1315},
                                             {17, 1313}, {18, 1316}, {19, 1317}, {20, 1318}, {22, 1319}, {13, 1322},
                                             {14, 1323}, {15, 1324}, {23, 1307}};

// The Strata family's help ids of papers 281..283.
constexpr BuiltInPaperTable kPapers = MakeBuiltInPapers(9052, 9053, 9054);

// In preset order, not sorted by size, so StrataZoomIndex has to compare each entry.
const SHORT kZoom[6] = {100, 141, 115, 86, 81, 70};

// The list entry of a paper row, the default entry for a row outside.
LONG PaperEntry(const StrataModelCaps* caps, LONG row) { return family::PaperPosition(caps->papers, row); }
// The common-table row of a list entry, or null.
const PaperRow* TableRow(const StrataModelCaps* caps, LONG entry) {
  // The pointer leads into the shared store, not into `caps`; FreeStrataModelTable zeroes the rows
  // behind it.
  return family::ListedPaperRow(caps->papers, entry, StrataPaperRows());
}

using family::ListCount;
using family::ListDefault;

// Goes from a quality code through the model's qualityTypes to a resolution row. Null means the
// code leads to no row, for instance a quality the model does not offer, so callers need a
// fallback.
const StrataResolutionRow* TypeRow(const StrataModelCaps* caps, LONG quality) {
  const SHORT t = family::QualityRow(*caps, quality, kStrataResolutionRows);
  return t >= 0 ? &kResolutions[t] : nullptr;
}

// The record's media rows in use.
LONG MediaRows(const StrataModelRecord& record) { return std::clamp<LONG>(record.mediaCount.get(), 0, 32); }

// The media row of a list index (the default for one outside), or null.
const MediaRow* MediaRowOf(const StrataModelCaps* caps, LONG index) {
  // Media rows belong to the model record and the list to the capability record, so the list may
  // come from a caller's copy while the rows come from the table.
  const StrataModelRecord* record = StrataRecordOf(caps);
  return record ? family::MediaRowAt(caps->media, index, record->media, MediaRows(*record)) : nullptr;
}

}  // namespace

const StrataSourceRow& StrataSourceRowAt(size_t row) { return Sources().sources[row < kStrataSourceRows ? row : 0]; }
const StrataSourceRow& StrataExtraSourceRowAt(size_t row) {
  return Sources().extra[row < kStrataExtraSourceRows ? row : 0];
}
const StrataResolutionRow& StrataResolutionRowAt(size_t row) { return kResolutions[row < kStrataResolutionRows ? row : 1]; }

void StrataBuiltInMedia(size_t entry, WORD* id, WORD* nameId) {
  // Entry 21 or above gets the pair of entry 0, which is id 0 with name 1314.
  if (entry >= kStrataBuiltInMedia) entry = 0;
  *id = kMedia[entry][0];
  *nameId = kMedia[entry][1];
}

void StrataBuiltInPaperIds(WORD paperId, size_t from, WORD* nameId, WORD* helpId) {
  FindBuiltInPaperIds(kPapers, paperId, from, nameId, helpId);
}

// An index outside gives 100, so a percentage that is no preset, such as 90, becomes index 6 in
// StrataZoomIndex and comes back as 100 here.
SHORT StrataZoomPreset(int index) { return index >= 0 && index < 6 ? kZoom[index] : 100; }
int StrataZoomIndex(LONG percent) {
  for (int i = 0; i < 6; ++i)
    if (kZoom[i] == percent) return i;
  return 6;
}

LONG StrataFindPaperSizeIndex(const StrataModelCaps* caps, LONG paperId) {
  if (!caps || paperId == 0) return -1;
  const LONG at = family::FindPaperPosition(caps->papers, static_cast<WORD>(paperId), StrataPaperRows());
  if (at >= 0) return at;
  // A paper missing from the model's list can still be a user paper. Request 2 without an output
  // buffer only asks whether the id is known; -2 then says that it exists but has no row, so
  // callers test for any negative value before using the result as a row.
  if (paperId < 0 || paperId > 0xFFFF) return -1;
  return StrataQueryUserPaperList(caps, 2, nullptr, static_cast<WORD>(paperId), nullptr) >= 0 ? -2 : -1;
}

WORD StrataGetPaperSizeId(const StrataModelCaps* caps, LONG row) {
  // Asks for the row itself and skips PaperEntry, so a row beyond the list gives 0 and not the
  // default paper's id. ReadDefaults relies on this to notice a default index that leads nowhere.
  const PaperRow* r = caps ? family::PaperRowAt(caps->papers, row, StrataPaperRows()) : nullptr;
  return r ? r->paperId.get() : 0;
}

BOOL StrataGetPaperDimensions(const StrataModelCaps* caps, LONG row, WORD* size) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  if (!r || !size) return FALSE;
  family::PaperTenthMm(*r, size, false);
  return TRUE;
}

WORD StrataGetPaperSizeFlags(const StrataModelCaps* caps, LONG row) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  return r ? r->attributes.get() : 0;
}

DWORD StrataGetPaperSourceMask(const StrataModelCaps* caps, LONG row) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return 0;
  // Masks are stored per row of the common table, not per list position: if list entry 2 holds
  // table row 7, mask 7 is read.
  const DWORD tableRow = caps->papers.rows[PaperEntry(caps, row)].get();
  return tableRow < kMaxPapers ? record->sourceMasks[tableRow].get() : 0;
}

BOOL GetPaperOrientedSize(const StrataModelCaps* caps, LONG row, SHORT orientation, WORD* size) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  if (!size) return FALSE;
  // Orientation 1 selects portrait and any other value landscape. Without a row the size becomes 0
  // by 0 and the result is still TRUE; only a null `size` fails.
  const PrintableArea* a = r ? (orientation == 1 ? &r->portrait : &r->landscape) : nullptr;
  size[0] = a ? a->width.get() : 0;
  size[1] = a ? a->height.get() : 0;
  return TRUE;
}

WORD StrataResolveFitPaperId(const StrataModelCaps* caps, LONG paperId) {
  if (!caps) return 0;
  // Ids from 285 up are looked up as 256 and so share its row.
  if (paperId >= 285) paperId = 256;
  // Row -1 is outside any list, which makes PaperEntry answer with the default entry.
  const LONG defaultRow = PaperEntry(caps, -1);
  LONG row = StrataFindPaperSizeIndex(caps, paperId);
  // Catches both negative answers, -1 for unknown and -2 for a user paper without a row.
  if (row < 0) row = defaultRow;
  const WORD id = StrataGetPaperSizeId(caps, row);
  // Bit 0x100 of the paper's mask decides whether it is kept. The default paper replaces it
  // otherwise, without a test of its own mask.
  return (StrataGetPaperSourceMask(caps, row) & 0x100) ? id : StrataGetPaperSizeId(caps, defaultRow);
}

BOOL StrataIsEnvelopePaper(const StrataModelCaps* caps, LONG paperId, BOOL custom) {
  if (family::IsBuiltInEnvelope(paperId)) return TRUE;
  if (paperId == 256) return custom ? TRUE : FALSE;
  // What is left below 284 is no envelope. From 284 up the user paper list decides, through the
  // mark that request 9 fills in.
  if (paperId < 284 || paperId > 0xFFFF) return FALSE;
  WORD mark = 0;
  return StrataQueryUserPaperList(caps, 9 | kStrataQueryNoFilter, &mark, static_cast<WORD>(paperId), nullptr) != -1 &&
         mark != 0;
}

WORD StrataFormatPaperSizeName(const StrataModelCaps* caps, LONG row, LPWSTR out, DWORD outBytes, WORD width,
                               WORD length, BOOL inch, HMODULE strings) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  // Without room for one character the name is skipped, but the paper id is still reported.
  if (!out || outBytes < sizeof(WCHAR)) return r ? r->paperId.get() : 0;
  out[0] = 0;
  if (!r) return 0;
  const int capacity = static_cast<int>(outBytes / sizeof(WCHAR));
  WCHAR name[64];
  r->name.copy(name, 64);
  // Only a custom-size row holds a pattern to fill in; other names are copied as they are, cut to
  // the buffer.
  if (!(r->attributes.get() & kPaperUserSized)) {
    lstrcpynW(out, name, capacity);
    return r->paperId.get();
  }
  WCHAR w[16], h[16], unit[32] = {};
  if (inch) {
    // Converts 0.1 mm to 1/100 inch; adding 1270, half the divisor, rounds to nearest. Width 2100
    // gives 2101270 / 2540 = 827, shown as 8.27.
    FormatFixedPoint(w, (width * 1000u + 1270u) / 2540u, 2);
    FormatFixedPoint(h, (length * 1000u + 1270u) / 2540u, 2);
    if (strings) StrataLoadResString(strings, 2903, unit, 32);
  } else {
    FormatFixedPoint(w, width, 1);
    FormatFixedPoint(h, length, 1);
    StrataLoadResString(strings, 2902, unit, 32);
  }
  std::u16string text = family::FillPaperSizeName(name, w, h) + unit;
  lstrcpynW(out, text.c_str(), capacity);
  return r->paperId.get();
}

// The result is a position in the model's list, not a row of the source table. The first match
// wins if an id is listed twice.
WORD StrataFindPaperSourceIndex(const StrataModelCaps* caps, LONG sourceId) {
  if (!caps) return 0xFFFF;
  for (LONG i = 0; i < ListCount(caps->sources); ++i)
    if (StrataSourceRowAt(caps->sources.rows[i].get()).id.get() == sourceId) return static_cast<WORD>(i);
  return 0xFFFF;
}

WORD StrataFindExtraPaperSourceIndex(const StrataModelCaps* caps, LONG sourceId) {
  if (!caps) return 0xFFFF;
  for (LONG i = 0; i < ListCount(caps->extraSources); ++i)
    if (StrataExtraSourceRowAt(caps->extraSources.rows[i].get()).id.get() == sourceId) return static_cast<WORD>(i);
  return 0xFFFF;
}

SHORT StrataGetPaperSourceId(const StrataModelCaps* caps, LONG row) {
  if (!caps) return 0;
  // Row 258, for example, is entry 2 of the extra list.
  if (row >= 256) return family::SourceIdAt(caps->extraSources, row - 256, StrataExtraSourceRowAt);
  return family::SourceIdAt(caps->sources, row, StrataSourceRowAt);
}

SHORT StrataGetDefaultSourceId(const StrataModelCaps* caps) {
  if (!caps) return 0;
  // A default index of -1 in the standard list moves the default to the extra list. An extra
  // default outside its list counts as 0, which gives row 256.
  if (caps->sources.defaultIndex.get() == -1) {
    const LONG d = caps->extraSources.defaultIndex.get();
    return StrataGetPaperSourceId(caps, 256 + (d >= 0 && d < ListCount(caps->extraSources) ? d : 0));
  }
  return StrataGetPaperSourceId(caps, caps->sources.defaultIndex.get());
}

void LoadStrataSourceNames(HMODULE strings) {
  for (StrataSourceRow& r : Sources().sources) {
    // A row without a string id keeps the name it has.
    if (!r.nameId.get()) continue;
    WCHAR name[30] = {};
    LoadResString(strings, r.nameId.get(), name, 30);
    r.name.set(name);
  }
}

int LoadExtraPaperSourceNames(HMODULE strings) {
  int last = 0;
  for (StrataSourceRow& r : Sources().extra) {
    WCHAR name[24] = {};
    last = LoadResString(strings, r.nameId.get(), name, 24);
    r.name.set(name);
  }
  // This is the result for the last row alone, not a total.
  return last;
}

LONG StrataFindMediaTypeIndex(const StrataModelCaps* caps, LONG mediaId) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  return record ? family::FindMediaPosition(caps->media, mediaId, record->media, MediaRows(*record)) : -1;
}

WORD StrataGetMediaTypeId(const StrataModelCaps* caps, LONG index) {
  const MediaRow* r = caps ? MediaRowOf(caps, index) : nullptr;
  return r ? r->mediaId.get() : 0;
}
WORD StrataGetMediaTypeNameId(const StrataModelCaps* caps, LONG index) {
  const MediaRow* r = caps ? MediaRowOf(caps, index) : nullptr;
  return r ? r->nameId.get() : 0;
}
DWORD StrataGetMediaTypeValue(const StrataModelCaps* caps, LONG index) {
  const MediaRow* r = caps ? MediaRowOf(caps, index) : nullptr;
  return r ? r->sourceMask.get() : 0;
}

// The answer is either a dpi value above 0 or a negative quality code, so callers check the sign.
// An unloaded model gives -3.
SHORT StrataGetDefaultResolution(const StrataModelCaps* caps) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return -3;
  return family::DefaultQuality(StrataDefault(record->defaults, sdef::UDPrintQuality));
}

SHORT StrataResolveResolution(const StrataModelCaps* caps, LONG quality) {
  // A plain dpi value passes through without asking whether the model offers it.
  if (quality == 300 || quality == 600 || quality == 1200) return static_cast<SHORT>(quality);
  if (!caps) return 600;
  const SHORT d = StrataGetDefaultResolution(caps);
  if (quality >= -4 && quality <= -1) {
    if (const StrataResolutionRow* r = TypeRow(caps, quality)) return r->dpi;
  } else if (d > 0) {
    return d;
  }
  // Reached when the model has no row for the requested code. A default in dpi is the answer
  // itself, a default code goes through the quality rows once more, and 600 is the last resort.
  if (d > 0) return d;
  const StrataResolutionRow* r = TypeRow(caps, d);
  return r ? r->dpi : 600;
}

WORD StrataGetResolutionFlags(const StrataModelCaps* caps, LONG quality, LONG, LONG fallback) {
  if (!caps) return 0;
  // Attributes are found by quality code, so a dpi value is replaced by the caller's fallback
  // code.
  if (quality > 0) quality = fallback;
  const StrataResolutionRow* r = TypeRow(caps, quality);
  if (!r) r = TypeRow(caps, StrataGetDefaultResolution(caps));
  return r ? r->attributes : 0;
}

SHORT FindQualityCodeForResolution(const StrataModelCaps* caps, LONG dpi) {
  if (!caps) return -1;
  // If codes -4 and -2 have the same dpi, -4 is returned. -1 is both a valid code and the answer
  // when nothing matches.
  for (LONG q = -4; q <= -1; ++q) {
    const StrataResolutionRow* r = TypeRow(caps, q);
    if (r && r->dpi == dpi) return static_cast<SHORT>(q);
  }
  return -1;
}

SHORT StrataGetDefaultPrintQuality(const StrataModelCaps* caps) {
  if (!caps) return 600;
  // The answer takes the form of the model's default: a code if that is a code, otherwise dpi.
  // Only rows without attributes qualify, and the two searches run in opposite directions, from -4
  // up for a code and from -1 down for dpi.
  if (StrataGetDefaultResolution(caps) < 0) {
    for (LONG q = -4; q <= -1; ++q) {
      const StrataResolutionRow* r = TypeRow(caps, q);
      if (r && r->attributes == 0) return static_cast<SHORT>(q);
    }
    return -1;
  }
  for (LONG q = -1; q >= -4; --q) {
    const StrataResolutionRow* r = TypeRow(caps, q);
    if (r && r->attributes == 0) return r->dpi;
  }
  return 600;
}

const SizeLimits* StrataGetCustomSizeLimits(const StrataModelCaps* caps) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  return record ? family::SizeLimitsInForce(*caps, record->limits) : nullptr;
}
