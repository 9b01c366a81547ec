#include "driver/strata/modeldata/strata_lookups.h"

#include <algorithm>

#include "driver/core/language.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"

namespace {

StrataSourceRow MakeSource(SHORT id, WORD nameId) {
  StrataSourceRow r{};
  r.id.set(id);
  r.nameId.set(nameId);
  return r;
}

StrataSourceRow g_sources[kStrataSourceRows] = {MakeSource(7, 211),   MakeSource(1, 200),   MakeSource(259, 201),
                                                MakeSource(260, 204), MakeSource(261, 209), MakeSource(262, 210),
                                                MakeSource(258, 202), MakeSource(4, 203)};
StrataSourceRow g_extraSources[kStrataExtraSourceRows] = {
    MakeSource(512, 9800), MakeSource(513, 9801), MakeSource(514, 9802), MakeSource(515, 9803), MakeSource(516, 9804),
    MakeSource(517, 9805), MakeSource(518, 9806), MakeSource(519, 9807), MakeSource(520, 9808)};

const StrataResolutionRow kResolutions[kStrataResolutionRows] = {
    {300, 0x10}, {600, 0}, {600, 0x1}, {600, 0x2}, {600, 0x20}, {1200, 0}, {600, 0x40}, {1200, 0x2}};

const WORD kMedia[kStrataBuiltInMedia][2] = {{0, 1314},  {1, 1302},  {2, 1301},  {3, 1304},  {4, 1303},  {5, 1308},
                                             {9, 1309},  {7, 1306},  {16, 1310}, {10, 1311}, {11, 1312}, {12, 1315},
                                             {17, 1313}, {18, 1316}, {19, 1317}, {20, 1318}, {22, 1319}, {13, 1322},
                                             {14, 1323}, {15, 1324}, {23, 1307}};

// Paper id, name string id, help id.
struct BuiltInPaper {
  WORD id, nameId, helpId;
};
constexpr BuiltInPaper P(WORD id, WORD name) { return {id, name, static_cast<WORD>(9000 + name - 300)}; }
constexpr BuiltInPaper P(WORD id, WORD name, WORD help) { return {id, name, help}; }
const BuiltInPaper kPapers[] = {
    P(9, 300),   P(11, 301),  P(70, 302),  P(13, 303),  P(263, 304), P(1, 305),   P(5, 306),   P(14, 307),
    P(7, 308),   P(43, 309),  P(82, 310),  P(73, 311),  P(74, 312),  P(91, 313),  P(264, 314), P(27, 315),
    P(28, 316),  P(20, 317),  P(37, 321),  P(256, 320), P(19, 322),  P(30, 323),  P(266, 324), P(8, 325),
    P(12, 326),  P(267, 327), P(268, 328), P(3, 329),   P(269, 330), P(270, 331), P(271, 332), P(30, 323),
    P(256, 320), P(8, 318),   P(12, 319),  P(69, 310, 9010), P(272, 333), P(273, 334), P(274, 335), P(257, 340),
    P(258, 341), P(259, 342), P(260, 343), P(261, 344), P(262, 345), P(275, 349), P(276, 350), P(277, 351),
    P(278, 354, 9052), P(279, 355, 9053), P(280, 356, 9054), P(281, 357, 9052), P(282, 358, 9053),
    P(283, 359, 9054)};
static_assert(sizeof kPapers / sizeof kPapers[0] == 54);

const SHORT kZoom[6] = {100, 141, 115, 86, 81, 70};

// The list entry of a paper row, the default entry for a row outside.
LONG PaperEntry(const StrataModelCaps* caps, LONG row) {
  const LONG count = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  if (row >= 0 && row < count) return row;
  const LONG d = static_cast<LONG>(caps->papers.defaultIndex.get());
  return d >= 0 && d < count ? d : 0;
}
// The common-table row of a list entry, or null.
const PaperRow* TableRow(const StrataModelCaps* caps, LONG entry) {
  if (entry < 0 || entry >= static_cast<LONG>(kMaxPapers)) return nullptr;
  const DWORD r = caps->papers.rows[entry].get();
  return r < kMaxPapers ? &StrataPaperRows()[r] : nullptr;
}

LONG ListCount(const IndexList& list) { return std::min<LONG>(list.count.get(), 32); }
LONG ListDefault(const IndexList& list) {
  const LONG d = list.defaultIndex.get();
  return d >= 0 && d < ListCount(list) ? d : 0;
}

const StrataResolutionRow* TypeRow(const StrataModelCaps* caps, LONG quality) {
  if (quality < -4 || quality > -1) return nullptr;
  const SHORT t = caps->qualityTypes[quality + 4].get();
  return t >= 0 && t < static_cast<SHORT>(kStrataResolutionRows) ? &kResolutions[t] : nullptr;
}

// The media row of a list index (the default for one outside), or null.
const MediaRow* MediaRowOf(const StrataModelCaps* caps, LONG index) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return nullptr;
  if (index < 0 || index >= ListCount(caps->media)) index = ListDefault(caps->media);
  const DWORD row = caps->media.rows[index].get();
  const LONG rows = std::clamp<LONG>(record->mediaCount.get(), 0, 32);
  return static_cast<LONG>(row) < rows ? &record->media[row] : nullptr;
}

}  // namespace

const StrataSourceRow& StrataSourceRowAt(size_t row) { return g_sources[row < kStrataSourceRows ? row : 0]; }
const StrataSourceRow& StrataExtraSourceRowAt(size_t row) {
  return g_extraSources[row < kStrataExtraSourceRows ? row : 0];
}
const StrataResolutionRow& StrataResolutionRowAt(size_t row) { return kResolutions[row < kStrataResolutionRows ? row : 1]; }

void StrataBuiltInMedia(size_t entry, WORD* id, WORD* nameId) {
  if (entry >= kStrataBuiltInMedia) entry = 0;
  *id = kMedia[entry][0];
  *nameId = kMedia[entry][1];
}

void StrataBuiltInPaperIds(WORD paperId, size_t from, WORD* nameId, WORD* helpId) {
  const BuiltInPaper* hit = &kPapers[0];
  for (size_t i = from; i < sizeof kPapers / sizeof kPapers[0]; ++i) {
    if (kPapers[i].id == paperId) {
      hit = &kPapers[i];
      break;
    }
  }
  *nameId = hit->nameId;
  *helpId = hit->helpId;
}

SHORT StrataZoomPreset(int index) { return index >= 0 && index < 6 ? kZoom[index] : 100; }
int StrataZoomIndex(LONG percent) {
  for (int i = 0; i < 6; ++i)
    if (kZoom[i] == percent) return i;
  return 6;
}

LONG StrataFindPaperSizeIndex(const StrataModelCaps* caps, LONG paperId) {
  if (!caps || paperId == 0) return -1;
  const LONG count = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  for (LONG i = 0; i < count; ++i) {
    const PaperRow* row = TableRow(caps, i);
    if (row && row->paperId.get() == static_cast<WORD>(paperId)) return i;
  }
  if (paperId < 0 || paperId > 0xFFFF) return -1;
  return StrataQueryUserPaperList(caps, 2, nullptr, static_cast<WORD>(paperId), nullptr) >= 0 ? -2 : -1;
}

WORD StrataGetPaperSizeId(const StrataModelCaps* caps, LONG row) {
  if (!caps || row < 0 || row >= std::min<LONG>(caps->papers.count.get(), kMaxPapers)) return 0;
  const PaperRow* r = TableRow(caps, row);
  return r ? r->paperId.get() : 0;
}

BOOL StrataGetPaperDimensions(const StrataModelCaps* caps, LONG row, WORD* size) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  if (!r || !size) return FALSE;
  if (r->widthMm.get() && r->heightMm.get()) {
    size[0] = r->widthMm.get();
    size[1] = r->heightMm.get();
  } else {
    size[0] = static_cast<WORD>((r->width.get() * 2540u + 1500u) / 3000u);
    size[1] = static_cast<WORD>((r->height.get() * 2540u + 1500u) / 3000u);
  }
  return TRUE;
}

WORD StrataGetPaperSizeFlags(const StrataModelCaps* caps, LONG row) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  return r ? r->attributes.get() : 0;
}

DWORD StrataGetPaperSourceMask(const StrataModelCaps* caps, LONG row) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return 0;
  const DWORD tableRow = caps->papers.rows[PaperEntry(caps, row)].get();
  return tableRow < kMaxPapers ? record->sourceMasks[tableRow].get() : 0;
}

BOOL GetPaperOrientedSize(const StrataModelCaps* caps, LONG row, SHORT orientation, WORD* size) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  if (!size) return FALSE;
  const PrintableArea* a = r ? (orientation == 1 ? &r->portrait : &r->landscape) : nullptr;
  size[0] = a ? a->width.get() : 0;
  size[1] = a ? a->height.get() : 0;
  return TRUE;
}

WORD StrataResolveFitPaperId(const StrataModelCaps* caps, LONG paperId) {
  if (!caps) return 0;
  if (paperId >= 285) paperId = 256;
  const LONG defaultRow = PaperEntry(caps, -1);
  LONG row = StrataFindPaperSizeIndex(caps, paperId);
  if (row < 0) row = defaultRow;
  const WORD id = StrataGetPaperSizeId(caps, row);
  return (StrataGetPaperSourceMask(caps, row) & 0x100) ? id : StrataGetPaperSizeId(caps, defaultRow);
}

BOOL StrataIsEnvelopePaper(const StrataModelCaps* caps, LONG paperId, BOOL custom) {
  switch (paperId) {
    case 73: case 74: case 91: case 259: case 264: case 271: case 272: case 273: case 274: return TRUE;
    case 256: return custom ? TRUE : FALSE;
    default: break;
  }
  if (paperId < 284 || paperId > 0xFFFF) return FALSE;
  WORD mark = 0;
  return StrataQueryUserPaperList(caps, 9 | kStrataQueryNoFilter, &mark, static_cast<WORD>(paperId), nullptr) != -1 &&
         mark != 0;
}

WORD StrataFormatPaperSizeName(const StrataModelCaps* caps, LONG row, LPWSTR out, DWORD outBytes, WORD width,
                               WORD length, BOOL inch, HMODULE strings) {
  const PaperRow* r = caps ? TableRow(caps, PaperEntry(caps, row)) : nullptr;
  if (!out || outBytes < sizeof(WCHAR)) return r ? r->paperId.get() : 0;
  out[0] = 0;
  if (!r) return 0;
  const int capacity = static_cast<int>(outBytes / sizeof(WCHAR));
  WCHAR name[64];
  r->name.copy(name, 64);
  if (!(r->attributes.get() & kPaperUserSized)) {
    lstrcpynW(out, name, capacity);
    return r->paperId.get();
  }
  // The pattern's "%d" become "%s" in a copy: the shared table stays as
  // loaded while other threads read it.
  std::u16string format(name);
  for (size_t at = 0; (at = format.find(u"%d", at)) != std::u16string::npos; at += 2) format[at + 1] = u's';
  WCHAR w[16], h[16], unit[32] = {};
  if (inch) {
    FormatFixedPoint(w, (width * 1000u + 1270u) / 2540u, 2);
    FormatFixedPoint(h, (length * 1000u + 1270u) / 2540u, 2);
    if (strings) StrataLoadResString(strings, 2903, unit, 32);
  } else {
    FormatFixedPoint(w, width, 1);
    FormatFixedPoint(h, length, 1);
    StrataLoadResString(strings, 2902, unit, 32);
  }
  // A pattern read from a file is a format only when it asks for the two
  // texts and nothing else.
  std::u16string text = ze::FormatConversionsAre(format, "ss") ? ze::FormatW(format.c_str(), w, h) : std::u16string(name);
  text += unit;
  lstrcpynW(out, text.c_str(), capacity);
  return r->paperId.get();
}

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
  if (row >= 256) {
    LONG i = row - 256;
    if (i >= ListCount(caps->extraSources)) i = ListDefault(caps->extraSources);
    return StrataExtraSourceRowAt(caps->extraSources.rows[i].get()).id.get();
  }
  if (row < 0 || row >= ListCount(caps->sources)) row = ListDefault(caps->sources);
  return StrataSourceRowAt(caps->sources.rows[row].get()).id.get();
}

SHORT StrataGetDefaultSourceId(const StrataModelCaps* caps) {
  if (!caps) return 0;
  if (caps->sources.defaultIndex.get() == -1) {
    const LONG d = caps->extraSources.defaultIndex.get();
    return StrataGetPaperSourceId(caps, 256 + (d >= 0 && d < ListCount(caps->extraSources) ? d : 0));
  }
  return StrataGetPaperSourceId(caps, caps->sources.defaultIndex.get());
}

void LoadStrataSourceNames(HMODULE strings) {
  for (StrataSourceRow& r : g_sources) {
    if (!r.nameId.get()) continue;
    WCHAR name[30] = {};
    LoadResString(strings, r.nameId.get(), name, 30);
    r.name.set(name);
  }
}

int LoadExtraPaperSourceNames(HMODULE strings) {
  int last = 0;
  for (StrataSourceRow& r : g_extraSources) {
    WCHAR name[24] = {};
    last = LoadResString(strings, r.nameId.get(), name, 24);
    r.name.set(name);
  }
  return last;
}

LONG StrataFindMediaTypeIndex(const StrataModelCaps* caps, LONG mediaId) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return -1;
  const LONG rows = std::clamp<LONG>(record->mediaCount.get(), 0, 32);
  for (LONG i = 0; i < ListCount(caps->media); ++i) {
    const DWORD row = caps->media.rows[i].get();
    if (static_cast<LONG>(row) < rows && record->media[row].mediaId.get() == mediaId) return i;
  }
  return -1;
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

SHORT StrataGetDefaultResolution(const StrataModelCaps* caps) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!record) return -3;
  const LONG q = StrataDefault(record->defaults, sdef::UDPrintQuality);
  if ((q >= -4 && q <= -1) || q == 300 || q == 600 || q == 1200) return static_cast<SHORT>(q);
  return q < -4 ? -3 : 600;
}

SHORT StrataResolveResolution(const StrataModelCaps* caps, LONG quality) {
  if (quality == 300 || quality == 600 || quality == 1200) return static_cast<SHORT>(quality);
  if (!caps) return 600;
  const SHORT d = StrataGetDefaultResolution(caps);
  if (quality >= -4 && quality <= -1) {
    if (const StrataResolutionRow* r = TypeRow(caps, quality)) return r->dpi;
  } else if (d > 0) {
    return d;
  }
  if (d > 0) return d;
  const StrataResolutionRow* r = TypeRow(caps, d);
  return r ? r->dpi : 600;
}

WORD StrataGetResolutionFlags(const StrataModelCaps* caps, LONG quality, LONG, LONG fallback) {
  if (!caps) return 0;
  if (quality > 0) quality = fallback;
  const StrataResolutionRow* r = TypeRow(caps, quality);
  if (!r) r = TypeRow(caps, StrataGetDefaultResolution(caps));
  return r ? r->attributes : 0;
}

SHORT FindQualityCodeForResolution(const StrataModelCaps* caps, LONG dpi) {
  if (!caps) return -1;
  for (LONG q = -4; q <= -1; ++q) {
    const StrataResolutionRow* r = TypeRow(caps, q);
    if (r && r->dpi == dpi) return static_cast<SHORT>(q);
  }
  return -1;
}

SHORT StrataGetDefaultPrintQuality(const StrataModelCaps* caps) {
  if (!caps) return 600;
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
  if (!record) return nullptr;
  const bool finisher = (caps->flags.get() & kCapA3Printer) && (caps->finisherType.get() & kFinisherInstalled);
  return finisher ? &record->limits.finisherPortrait : &record->limits.freeSizePortrait;
}
