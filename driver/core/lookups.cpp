/*
 * Turns list positions and ids of a capability record into rows of tables. A record's lists hold
 * row numbers, so a lookup goes from position to row number to row, with a bound on both steps.
 * Papers, sources and resolutions sit in tables that the models share, while media rows, source
 * masks and size limits belong to the model's entry, which is found by the record's model name.
 * The Load functions write strings into the shared tables, and the name getters then read them
 * from there. The last three functions work on a DEVMODE by byte offset, two of them with defaults
 * of the model named in it.
 */
#include "driver/core/lookups.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/caps_lookups.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "platform/base/little_endian.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/version.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

// Records store row numbers of this table, so the order of the rows must stay. The rows after the
// eighth are zero: id 0 and no name id.
SourceRow g_sources[kSourceRows] = {
    {7, 211, {}}, {1, 200, {}}, {259, 201, {}}, {260, 204, {}}, {261, 209, {}}, {262, 210, {}}, {258, 202, {}}, {4, 203, {}},
};
SourceRow g_extraSources[kExtraSourceRows] = {
    {512, 9800, {}}, {513, 9801, {}}, {514, 9802, {}}, {515, 9803, {}}, {516, 9804, {}},   {517, 9805, {}},
    {518, 9806, {}}, {519, 9807, {}}, {520, 9808, {}}, {521, 9809, {}}, {522, 9810, {}},   {523, 9811, {}},
    {526, 11534, {}}, {527, 11535, {}}, {528, 9814, {}},
};
// Row 0 carries attribute 0x10.
constexpr auto kResolutions = MakeResolutionRows(0x10);
// The rows are not in id order (9 and 10 follow 13, for instance), so a row number must not be
// taken for a media id.
const BuiltInMediaRow kMedia[] = {
    {0, 1314, 0},  {1, 1300, 0},  {2, 1301, 0},  {3, 1302, 0},  {4, 1303, 0},  {5, 1304, 0},  {7, 1309, 0},
    {12, 1308, 0}, {13, 1305, 0}, {9, 1311, 0},  {10, 1312, 0}, {6, 1306, 0},  {11, 1315, 0}, {19, 1313, 0},
    {20, 1316, 0}, {21, 1317, 0}, {22, 1318, 0}, {23, 1319, 0}, {24, 1322, 0}, {25, 1323, 0}, {26, 1324, 0},
    {27, 1325, 0}, {28, 1326, 0}, {29, 1327, 0}, {30, 1328, 0}, {31, 1329, 0}, {32, 1330, 0},
};
static_assert(sizeof kMedia / sizeof kMedia[0] == 27);
WCHAR g_unit[32] = u"mm";

// Goes by name rather than by address, so that a caller's copy of a record finds the same entry as
// the shared one. Null when the record is null or its model is not found.
const ModelEntry* EntryOf(const ModelCaps* caps) {
  if (!caps) return nullptr;
  WCHAR name[65];
  caps->modelName.copy(name, 65);
  return FindModelEntry(name);
}

bool Valid(LONG index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// The paper-list index a getter uses: the index, or the list's default.
LONG PaperIndexOrDefault(const ModelCaps* caps, LONG index) {
  // The default itself is not checked here, so callers must still test the result, as PaperRowAt
  // does.
  return Valid(index, caps->papers.count.get()) ? index : static_cast<LONG>(caps->papers.defaultIndex.get());
}

// Gives null, not the default paper, for a position outside the list; getters that want the
// default pass the index through PaperIndexOrDefault first.
const PaperRow* PaperRowAt(const ModelCaps* caps, LONG index) {
  if (!caps || !Valid(index, caps->papers.count.get())) return nullptr;
  DWORD row = caps->papers.rows[index].get();
  return row < kMaxPapers ? &CommonPaperRows()[row] : nullptr;
}

// Reads the leading digits of the locale's country code text, and gives 0 when the system returns
// none.
WORD CountryCode() {
  WCHAR text[16];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return 0;
  LONG v = 0;
  for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p) v = v * 10 + (*p - u'0');
  return static_cast<WORD>(v);
}

// A quality row that names a row of the resolution table.
bool Offered(SHORT row) { return row >= 0 && static_cast<size_t>(row) < kResolutionRows; }
// Qualities -4 to -1 map to entries 0 to 3; callers must check that range first, since nothing
// here does.
SHORT QualityRow(const ModelCaps* caps, SHORT q) { return caps->qualityRows[q + 4].get(); }

// The size is in bytes while lstrcpynW counts characters with the end mark: 7 bytes hold 3
// characters, so at most 2 letters and the terminator are written. A longer name is cut.
void CopyName(const WCHAR* name, LPWSTR out, DWORD outBytes) {
  if (!out || outBytes < sizeof(WCHAR)) return;
  lstrcpynW(out, name, static_cast<int>(outBytes / sizeof(WCHAR)));
}

WORD Word(const BYTE* d, size_t at) { return ze::LoadLe<WORD>(d + at); }
DWORD Dword(const BYTE* d, size_t at) { return ze::LoadLe<DWORD>(d + at); }
void PutWord(BYTE* d, size_t at, WORD v) { ze::StoreLe<WORD>(d + at, v); }
void PutDword(BYTE* d, size_t at, DWORD v) { ze::StoreLe<DWORD>(d + at, v); }

}  // namespace

// A row number past the table reads as row 0, so these accessors can return a reference without a
// failure case.
const SourceRow& SourceRowAt(DWORD row) { return g_sources[row < kSourceRows ? row : 0]; }
const SourceRow& ExtraSourceRowAt(DWORD row) { return g_extraSources[row < kExtraSourceRows ? row : 0]; }
const ResolutionRow& ResolutionRowAt(size_t row) { return kResolutions[row < kResolutionRows ? row : 0]; }
size_t BuiltInMediaRowCount() { return sizeof kMedia / sizeof kMedia[0]; }
const BuiltInMediaRow& BuiltInMediaRowAt(size_t row) { return kMedia[row < BuiltInMediaRowCount() ? row : 0]; }

BOOL IsJapanCountry() { return CountryCode() == 81; }

BOOL IsLetterCountry() {
  static const WORD kLetter[] = {1, 2, 51, 52, 54, 56, 57, 58, 501, 502, 503, 504, 505, 506, 507, 591, 593, 595, 598};
  WORD c = CountryCode();
  return c && std::find(std::begin(kLetter), std::end(kLetter), c) != std::end(kLetter);
}

BOOL GetUserExeTranslation(WORD* language, WORD* codePage) {
  WCHAR path[MAX_PATH];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // The added file name takes 9 characters and its end mark one more. The test also catches a
  // result larger than the buffer, which is the size needed and not a length, before n is used to
  // read the path.
  if (n == 0 || n + 10 >= MAX_PATH) return FALSE;
  std::u16string file = std::u16string(path, n) + u"\\USER.EXE";
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data()) ||
      !VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return FALSE;
  // The value points into the block, so it must be read while the block lives. Each translation is
  // a pair of words, language then code page, hence the minimum length of 4.
  const BYTE* t = static_cast<const BYTE*>(value);
  if (language) *language = Word(t, 0);
  if (codePage) *codePage = Word(t, 2);
  return TRUE;
}

// The first list entry with the id wins. The negative results are kinds of paper and not
// positions, so callers must test for them before using the result as an index.
LONG FindPaperSizeIndex(const ModelCaps* caps, WORD paperId) {
  if (!caps) return -1;
  for (LONG i = 0; i < caps->papers.count.get() && i < static_cast<LONG>(kMaxPapers); ++i) {
    DWORD row = caps->papers.rows[i].get();
    if (row < kMaxPapers && CommonPaperRows()[row].paperId.get() == paperId) return i;
  }
  // Id 0 may match a list row above but is not looked up among the user or long papers.
  if (paperId == 0) return -1;
  // The graphics module has no user paper lists: an id the list lacks is
  // a user-sized paper to it.
  if (DriverConfig().reader == ModelDataReader::kGraphics) return -2;
  // An answer counts as a match only when it is not kNone and its top bit is clear. User papers
  // are asked before long papers, so an id known to both gives -2.
  auto fits = [](WORD r) { return r != kNone && !(r & 0x8000); };
  if (fits(QueryUserPaperList(caps, 2, nullptr, paperId, nullptr))) return -2;
  if (fits(QueryLongPaperList(caps, 2, nullptr, paperId))) return -3;
  return -1;
}

WORD GetPaperSizeId(const ModelCaps* caps, LONG index) {
  const PaperRow* row = PaperRowAt(caps, index);
  return row ? row->paperId.get() : 0;
}

WORD GetPaperSizeFlags(const ModelCaps* caps, LONG index) {
  const PaperRow* row = PaperRowAt(caps, index);
  return row ? row->attributes.get() : 0;
}

BOOL IsLongPaper(const ModelCaps* caps, WORD paperId) {
  LONG index = FindPaperSizeIndex(caps, paperId);
  if (index == -3) return TRUE;
  if (index < 0) return FALSE;
  // This compares the whole attribute word, so a row that has other bits besides kPaperLong is not
  // a long paper here.
  return GetPaperSizeFlags(caps, index) == kPaperLong;
}

DWORD GetPaperSourceMask(const ModelCaps* caps, LONG index) {
  const ModelEntry* e = EntryOf(caps);
  if (!e) return 0;
  index = PaperIndexOrDefault(caps, index);
  if (!Valid(index, caps->papers.count.get())) return 0;
  DWORD row = caps->papers.rows[index].get();
  // The masks are stored per model but indexed by the row of the common paper table, not by the
  // position in the record's list.
  return row < kMaxPapers ? e->sourceMasks[row].get() : 0;
}

BOOL GetPaperDimensions(const ModelCaps* caps, LONG index, WORD* size) {
  const PaperRow* row = PaperRowAt(caps, index);
  if (!row || !size) return FALSE;
  // A row with either millimetre value set gives both as they stand.
  family::PaperTenthMm(*row, size, true);
  return TRUE;
}

// Returns TRUE with a zero area when even the default paper has no row, so callers that divide by
// the size must test it, as ChoosePosterOrientation does.
BOOL GetPrintableArea(const ModelCaps* caps, LONG index, SHORT orientation, WORD* size) {
  if (!caps || !size) return FALSE;
  const PaperRow* row = PaperRowAt(caps, PaperIndexOrDefault(caps, index));
  const PrintableArea* area = row ? (orientation == 1 ? &row->portrait : &row->landscape) : nullptr;
  size[0] = area ? area->width.get() : 0;
  size[1] = area ? area->height.get() : 0;
  return TRUE;
}

// The result is the paper's id whether or not a name could be written, so a call without a buffer
// still serves to get the id. The width and height, in 0.1 mm, matter only for user-sized rows,
// whose name is a pattern to fill.
WORD FormatPaperSizeName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes, WORD width, WORD height,
                         int unit, HMODULE strings) {
  const PaperRow* row = PaperRowAt(caps, index);
  if (!out || outBytes < sizeof(WCHAR)) return row ? row->paperId.get() : 0;
  out[0] = 0;
  if (!row) return 0;
  WCHAR name[64];
  row->name.copy(name, 64);
  if (!(row->attributes.get() & kPaperUserSized)) {
    CopyName(name, out, outBytes);
    return row->paperId.get();
  }
  WCHAR w[16], h[16], unitText[32] = {};
  if (unit == 0) {
    FormatFixedPoint(w, width, 1);
    FormatFixedPoint(h, height, 1);
    LoadResString(strings, 2902, unitText, 32);
  } else {
    // Converts 0.1 mm to hundredths of an inch, rounded: 2100 gives 2101270 / 2540 = 827, or 8.27
    // inches. By the same sum 1820 would give 717, so its 716 has to be a special case.
    auto inch = [](WORD v) { return v == 1820 ? 716u : static_cast<DWORD>((v * 1000 + 1270) / 2540); };
    FormatFixedPoint(w, inch(width), 2);
    FormatFixedPoint(h, inch(height), 2);
    LoadResString(strings, 2903, unitText, 32);
  }
  std::u16string text = family::FillPaperSizeName(name, w, h) + unitText;
  CopyName(text.c_str(), out, outBytes);
  return row->paperId.get();
}

// Loads the row's second name straight from the string module, leaving the name kept in the table
// alone.
WORD LoadPaperSizeName(HMODULE strings, const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes) {
  const PaperRow* row = PaperRowAt(caps, index);
  if (!row) return 0;
  WCHAR name[64];
  LoadResString(strings, row->secondNameId.get(), name, 64);
  CopyName(name, out, outBytes);
  return row->paperId.get();
}

void LoadAllPaperNames(HMODULE strings) {
  PaperRow* rows = CommonPaperRows();
  for (WORD i = 0; i < PaperRowCount() && i < kMaxPapers; ++i) {
    WCHAR name[64];
    // A string that fails to load leaves the row's present name in place. The rows are shared, so
    // a new language shows in every model's paper names.
    if (LoadResString(strings, rows[i].nameId.get(), name, 64) > 0) rows[i].name.set(name, 63);
  }
}

// The result is the position in the record's list, not the row in the source table; the first
// match wins.
WORD FindPaperSourceIndex(const ModelCaps* caps, WORD sourceId) {
  if (!caps) return kNone;
  for (WORD i = 0; i < caps->sources.count.get() && i < kMaxListEntries; ++i)
    if (SourceRowAt(caps->sources.rows[i].get()).id == sourceId) return i;
  return kNone;
}

// The position counts from 0 within the extra list. Add 256 before passing it to GetPaperSourceId
// or GetPaperSourceName; the Extra getters do that themselves for values below 256.
WORD FindExtraPaperSourceIndex(const ModelCaps* caps, WORD sourceId) {
  if (!caps) return kNone;
  for (WORD i = 0; i < caps->extraSources.count.get() && i < kMaxListEntries; ++i)
    if (ExtraSourceRowAt(caps->extraSources.rows[i].get()).id == sourceId) return i;
  return kNone;
}

namespace {

// The source row of a list index (or the list's default); the extra list
// for indexes from 256, and for a default of -1.
const SourceRow* SourceOf(const ModelCaps* caps, LONG index) {
  if (!caps) return nullptr;
  bool extra = index > 255;
  // Index 258, for example, becomes entry 2 of the extra list.
  if (extra) index -= 256;
  const IndexList& list = extra ? caps->extraSources : caps->sources;
  if (!Valid(index, list.count.get())) {
    index = list.defaultIndex.get();
    // A negative default in the main list means that the default source is in the extra list, so
    // the lookup starts again with that list's default moved up by 256.
    if (!extra && index < 0) return SourceOf(caps, 256 + caps->extraSources.defaultIndex.get());
    if (!Valid(index, list.count.get())) return nullptr;
  }
  DWORD row = list.rows[index].get();
  return extra ? &ExtraSourceRowAt(row) : &SourceRowAt(row);
}

}  // namespace

WORD GetPaperSourceId(const ModelCaps* caps, LONG index) {
  const SourceRow* r = SourceOf(caps, index);
  return r ? r->id : 0;
}

WORD GetExtraPaperSourceId(const ModelCaps* caps, LONG index) {
  const SourceRow* r = SourceOf(caps, index < 256 ? 256 + index : index);
  return r ? r->id : 0;
}

void GetPaperSourceName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes) {
  const SourceRow* r = SourceOf(caps, index);
  // Cleared before the row is tested, so the caller gets an empty name when there is no source.
  if (out && outBytes >= sizeof(WCHAR)) out[0] = 0;
  if (r) CopyName(r->name, out, outBytes);
}

void GetExtraPaperSourceName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes) {
  GetPaperSourceName(caps, index < 256 ? 256 + index : index, out, outBytes);
}

void LoadPaperSourceNames(HMODULE strings) {
  for (SourceRow& r : g_sources)
    if (r.nameId) LoadResString(strings, r.nameId, r.name, 24);
  WCHAR unit[32];
  // Loaded into a local buffer first, so that a missing string keeps the unit text now in use.
  if (LoadResString(strings, 700, unit, 32) > 0) lstrcpynW(g_unit, unit, 32);
}

void LoadExtraSourceNames(HMODULE strings) {
  for (SourceRow& r : g_extraSources) LoadResString(strings, r.nameId, r.name, 24);
}

// Points to the shared buffer, so the text behind the pointer changes when LoadPaperSourceNames
// runs again.
LPCWSTR UnitText() { return g_unit; }

WORD FindMediaTypeIndex(const ModelCaps* caps, WORD mediaId) {
  const ModelEntry* e = EntryOf(caps);
  if (!e) return kNone;
  // The entry's own count is capped at the size of its media array before the search runs over it.
  const LONG rows = std::min<LONG>(e->mediaCount.get(), kMaxMediaRows);
  const LONG at = family::FindMediaPosition(caps->media, mediaId, e->media, rows);
  return at >= 0 ? static_cast<WORD>(at) : kNone;
}

namespace {

// An index outside the list, negative ones included, falls back to the list's default. The row
// number is then checked against both the entry's count and the array size, since media rows
// belong to the model and not to a common table.
const MediaRow* MediaOf(const ModelCaps* caps, LONG index) {
  const ModelEntry* e = EntryOf(caps);
  if (!e) return nullptr;
  if (!Valid(index, caps->media.count.get())) index = caps->media.defaultIndex.get();
  if (!Valid(index, caps->media.count.get())) return nullptr;
  DWORD row = caps->media.rows[index].get();
  return row < e->mediaCount.get() && row < kMaxMediaRows ? &e->media[row] : nullptr;
}

}  // namespace

WORD GetMediaTypeId(const ModelCaps* caps, LONG index) {
  const MediaRow* m = MediaOf(caps, index);
  return m ? m->mediaId.get() : 0;
}

DWORD GetMediaTypeSourceMask(const ModelCaps* caps, LONG index) {
  const MediaRow* m = MediaOf(caps, index);
  return m ? m->sourceMask.get() : 0;
}

WORD GetMediaTypeNameId(const ModelCaps* caps, LONG index) {
  const MediaRow* m = MediaOf(caps, index);
  return m ? m->nameId.get() : 0;
}

SHORT GetDefaultResolution(const ModelCaps* caps) {
  const ModelEntry* e = EntryOf(caps);
  if (!e) return 600;
  return family::DefaultQuality(e->defaults.UDPrintQuality.get());
}

// Takes either kind of print quality and returns a dpi, with 600 as the answer when nothing fits.
// The quality is passed by pointer because a negative one whose row is not offered is rewritten.
SHORT ResolveResolution(const ModelCaps* caps, SHORT* quality) {
  if (!caps || !quality) return 600;
  SHORT q = *quality;
  if (q >= -4 && q <= -1) {
    if (!Offered(QualityRow(caps, q))) *quality = static_cast<SHORT>(q - 1);  // one step only
    // The search starts at the quality asked for and moves towards -4. If -1 has no row and -2 has
    // a 600 dpi row, -1 yields 600.
    for (SHORT s = q; s >= -4; --s)
      if (Offered(QualityRow(caps, s))) return ResolutionRowAt(QualityRow(caps, s)).dpi;
    return 600;
  }
  if (q == 300 || q == 600 || q == 1200) {
    // A dpi counts only if one of the model's rows has it. The scan runs up from -4 and ends at
    // the first quality without a row, so rows after a gap are not considered.
    for (SHORT s = -4; s <= -1 && Offered(QualityRow(caps, s)); ++s)
      if (ResolutionRowAt(QualityRow(caps, s)).dpi == q) return q;
  }
  return 600;
}

SHORT FindQualityForResolution(const ModelCaps* caps, SHORT dpi) {
  for (SHORT s = -4; s <= -1; ++s) {
    // A copy, because ResolveResolution may rewrite the quality it is given and would disturb the
    // loop. Since the loop starts at -4, the lowest quality that resolves to the dpi is returned.
    SHORT q = s;
    if (caps && ResolveResolution(caps, &q) == dpi) return s;
  }
  return -1;
}

BOOL IsQualityOffered(const ModelCaps* caps, SHORT quality) {
  if (!caps) return FALSE;
  // A negative quality needs a row of its own here, without the fallback that ResolveResolution
  // applies. A dpi is offered when one of the four qualities resolves to it.
  if (quality >= -4 && quality <= -1) return Offered(QualityRow(caps, quality));
  if (quality < 0) return FALSE;
  for (SHORT s = -4; s <= -1; ++s) {
    SHORT q = s;
    if (ResolveResolution(caps, &q) == quality) return TRUE;
  }
  return FALSE;
}

LONG GetResolutionFlags(const ModelCaps* caps, SHORT quality, int flag) {
  if (!caps || quality < -4 || quality > -1 || !Offered(QualityRow(caps, quality))) return -1;
  // Quality -3 on a model with kCapTrue1200 reports 32 in place of its row's attributes, but only
  // when the caller sets the flag. A dpi value gets -1, as this takes only -4 to -1.
  if ((caps->flags.get() & kCapTrue1200) && quality == -3 && flag) return 32;
  return ResolutionRowAt(QualityRow(caps, quality)).attributes;
}

BOOL IsEnvelopePaper(const ModelCaps* caps, WORD paperId, BOOL includeCustom) {
  if (paperId >= kFirstUserPaperId) {
    WORD envelope = 0;
    // User papers carry their own envelope mark, which the query writes to the variable; the fixed
    // ids below cover the built-in papers.
    WORD r = QueryUserPaperList(caps, 9 | kQueryNoFilter, &envelope, paperId, nullptr);
    return r != kNone && envelope != 0;
  }
  switch (paperId) {
    case 71: case 72: case 73: case 74: case 91: case 259: case 264: case 271: case 274: return TRUE;
    case 256: return includeCustom ? TRUE : FALSE;
    default: return FALSE;
  }
}

// Starts from the base of the memory class, takes off an amount for the dpi and adds 180 when the
// model has no resident font. Class 1 at 600 dpi gives 11408 - 320 = 11088, or 11268 without the
// font. An unknown class counts as class 0, another dpi as the highest, and a null record as
// having no font.
DWORD ComputePrinterMemoryKB(const ModelCaps* caps, int memoryClass, int dpi) {
  static const DWORD kBase[] = {3316, 11408, 19600, 35984};
  DWORD kb = memoryClass >= 0 && memoryClass < 4 ? kBase[memoryClass] : 3316;
  kb -= dpi == 300 ? 160 : dpi == 600 ? 320 : 480;
  if (!caps || !(caps->flags.get() & kCapResidentFont)) kb += 180;
  return kb;
}

const SizeLimits* GetCustomSizeLimits(const ModelCaps* caps) {
  const ModelEntry* e = EntryOf(caps);
  return e ? family::SizeLimitsInForce(*caps, e->limits) : nullptr;
}

WORD ResolveFitPaperId(const ModelCaps* caps, WORD paperId) {
  if (!caps) return paperId;
  // Ids 616 to 656 become 278, ids up to 356 stay, and the others become 256: 620 gives 278, 300
  // gives 300 and 400 gives 256.
  WORD id = paperId >= 616 && paperId <= 656 ? 278 : paperId <= 356 ? paperId : 256;
  const WORD fallback = GetPaperSizeId(caps, static_cast<LONG>(caps->papers.defaultIndex.get()));
  LONG index = FindPaperSizeIndex(caps, id);
  // User and long papers come back as -2 and -3, so they too end in the default paper. A listed
  // paper is kept only if its source mask has bit 0x100.
  if (index < 0) return fallback;
  return (GetPaperSourceMask(caps, index) & 0x100) ? id : fallback;
}

HGLOBAL AllocPrinterInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size; its failure is expected.
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  ze::GlobalBlock block(GlobalAlloc(GPTR, needed));
  // GPTR memory is fixed, so the handle is also the address and needs no lock. On success release
  // passes the block to the caller.
  if (block && !GetPrinterW(printer, level, static_cast<LPBYTE>(block.get()), needed, &needed)) return nullptr;
  return block.release();
}

// The DEVMODE derivations. Offsets count from the DEVMODE's start.
void ResolveBlackFinish(BYTE* d) {
  if (!d) return;
  const WORD color = Word(d, 898), halftone = Word(d, 906), tab = Word(d, 908), mode = Word(d, 936);
  // A working copy: the changes to these flags steer the branches below but are not written back
  // to offset 1062.
  WORD f = Word(d, 1062);
  if (mode == 1 && halftone == 2) f |= 0x100;
  // Bit 0x100 rules out a low digit of 1 and turns it into 2. Flags 0x1101 become 0x1102, so the
  // test for bit 0x1 below fails and the last branch sets 1030 to 0 and 900 to 1.
  if ((f & 0x100) && (f & 0xF) == 1) f = static_cast<WORD>((f & 0xFFF2) | 2);
  PutWord(d, 2812, 0);
  PutWord(d, 1028, static_cast<WORD>((f >> 8) & 1));
  // Only with both values at 1 do the DEVMODE's own flags decide; otherwise the model's defaults
  // do. The word at 2812 was cleared above, so it is 1 only where a branch sets it.
  if (color == 1 && mode == 1) {
    if (f & 0x1) {
      PutWord(d, 900, 1);
      PutWord(d, 1030, 1);
      if (tab == 1 && (f & 0x1000)) PutWord(d, 2812, 1);
    } else if (f & 0x4) {
      PutWord(d, 900, 0);
      PutWord(d, 1030, 3);
    } else {
      PutWord(d, 1030, 0);
      // Without bit 0x2 the word at 900 keeps the value it came with.
      if (f & 0x2) PutWord(d, 900, 1);
    }
  } else {
    WCHAR model[32];
    for (int i = 0; i < 32; ++i) model[i] = Word(d, 816 + 2 * i);
    // The name field may fill all 32 characters, so the last one is overwritten to guarantee an
    // end mark.
    model[31] = 0;
    const ModelDefaults* defaults = GetModelDefaults(model);
    if (!defaults) {
      PutWord(d, 1030, 1);
      PutWord(d, 900, 1);
    } else if (defaults->UDBlackFinish.get() == 2) {
      PutWord(d, 900, 0);
      PutWord(d, 1030, 3);
    } else if (defaults->UDBlackFinish.get() == 1) {
      PutWord(d, 900, 1);
      PutWord(d, 1030, 0);
    } else {
      PutWord(d, 900, 1);
      PutWord(d, 1030, 1);
      // Color is tested again because this branch is also reached with color 1 when mode is not 1.
      if (color == 1 && defaults->UDAutoColorBkMode.get() == 1 && (f & 0x1000)) PutWord(d, 2812, 1);
    }
  }
  // These overrides must come after the branches, since they replace the value at 900 chosen
  // there. The last pair wins over the tab rule, and 0x10 wins over 0x20.
  if (color == 1 && mode == 1 && tab == 2) PutWord(d, 900, 1);
  if (f & 0x10)
    PutWord(d, 900, 2);
  else if (f & 0x20)
    PutWord(d, 900, 0);
}

void UpdateCollateField(BYTE* d) {
  if (!d) return;
  constexpr DWORD kDmCollate = 0x00008000;
  WCHAR model[32];
  for (int i = 0; i < 32; ++i) model[i] = Word(d, 816 + 2 * i);
  model[31] = 0;
  const ModelDefaults* defaults = GetModelDefaults(model);
  DWORD fields = Dword(d, 72);
  // Offset 72 is dmFields and 100 is dmCollate. When all four conditions hold, the field bit and
  // the value are cleared together, so that no collate setting remains; otherwise only the bit is
  // set and the value stays as it was.
  if (defaults && defaults->UDCollateStyle.get() != 0 && Word(d, 1052) == 0 && (Word(d, 1060) & 0x10)) {
    PutDword(d, 72, fields & ~kDmCollate);
    PutWord(d, 100, 0);
  } else {
    PutDword(d, 72, fields | kDmCollate);
  }
}

int ChoosePosterOrientation(const BYTE* d, const ModelCaps* caps) {
  if (!d || !caps) return 1;
  const DWORD flags = Dword(d, 300);
  // Without bit 0x1 nothing is measured: bit 0x2 alone picks between 1 and 2.
  if (!(flags & 0x1)) return (flags & 0x2) ? 1 : 2;
  const SHORT orientation = static_cast<SHORT>(Word(d, 76));
  const WORD paper = Word(d, 78);
  // From 0.1 mm to 1/300 inch, the unit of the printable areas, so both sources of a size can be
  // compared: 2100 gives 6301270 / 2540 = 2480.
  auto toDots = [](LONG v) { return (v * 3000 + 1270) / 2540; };
  auto userSized = [&](WORD id) {
    LONG index = FindPaperSizeIndex(caps, id);
    return id == 256 || id == 263 || id == 264 || id == 278 || index == -2 || index == -3;
  };
  LONG w, l;
  auto sizeOf = [&](WORD id, bool fromDevmode) {
    if (fromDevmode) {
      w = toDots(Word(d, 82));
      l = toDots(Word(d, 80));
    } else {
      WORD area[2];
      // An id that the list lacks gives a negative index, for which GetPrintableArea uses the
      // default paper.
      GetPrintableArea(caps, FindPaperSizeIndex(caps, id), orientation, area);
      w = area[0];
      l = area[1];
    }
  };
  sizeOf(paper, userSized(paper));
  // The page's extents must be saved now, as the next step may overwrite w and l with the size of
  // the output paper.
  const LONG e = orientation == 1 ? w : l, f = orientation == 1 ? l : w;
  if (Dword(d, 272) & 0x1) {
    const WORD out = static_cast<WORD>(Dword(d, 268));
    sizeOf(out, out == 256 || out == 263 || out == 264 || paper == 278);
  }
  const LONG a = static_cast<LONG>(Dword(d, 292)), b = static_cast<LONG>(Dword(d, 296));
  const LONG g = toDots(static_cast<LONG>(Dword(d, 308)));
  // A paper without a printable area leaves zeros here, which the percentages below would divide
  // by.
  if (e <= 0 || f <= 0) return 1;
  // Joined sheets cover a * w less one overlap g per seam. Each sum is that extent as a percentage
  // of the page, for upright sheets (m) and turned ones (n), and the smaller of a pair limits the
  // enlargement. With a = 1, b = 2, g = 0 and both papers 2400 by 3300, m is 100 and 200 and n is
  // 137 and 145; 100 is less than 137, so the result is 2. A tie gives 1.
  const LONG m1 = (a * w - (a - 1) * g) * 100 / e, m2 = (b * l - (b - 1) * g) * 100 / f;
  const LONG n1 = (a * l - (a - 1) * g) * 100 / e, n2 = (b * w - (b - 1) * g) * 100 / f;
  return std::min(m1, m2) < std::min(n2, n1) ? 2 : 1;
}
