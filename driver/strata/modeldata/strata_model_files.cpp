/*
 * Turns the text of a model's data files into bounded fields of its record, and fills the common
 * paper and dither tables. The per-model readers share one path: a key's text or its built-in goes
 * through a ValueBuffer to the field parsers, and the result is range-checked, replaced or cut to
 * the field's width where the field needs it. The common tables come from LoadCommonTables, which
 * takes an accepted cache or else parses the data files and rewrites the cache. All tables belong
 * to the caller and no lock is taken here.
 */
#include "driver/strata/modeldata/strata_model_files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "driver/core/field_parsers.h"
#include "driver/core/model_data.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"

namespace {

constexpr UINT kDitherType = 263;

}  // namespace

std::u16string ReadModelText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LPCWSTR builtIn) {
  std::u16string v;
  return ReadModelKey(f, section, key, v) ? v : std::u16string(builtIn);
}

LONG ReadModelNumberText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LONG builtIn) {
  std::u16string v;
  if (!ReadModelKey(f, section, key, v)) return builtIn;
  ValueBuffer value(v);
  LPWSTR c = value.text;
  return ParseSignedNumberField(&c);
}

DWORD ReadModelFlags(const ModelFiles& f, const ModelFlagKey* keys, size_t count, DWORD builtIn) {
  DWORD flags = 0;
  for (size_t i = 0; i < count; ++i) {
    std::u16string v;
    // 2 stands for "no answer", so a missing key and an unreadable value share one fallback below.
    // With builtIn 0x5, a missing key for bit 0x4 leaves that bit set and "No" clears it. The
    // result starts from 0, so a builtIn bit that no key names is dropped.
    int yes = 2;
    if (ReadModelKey(f, u"PRINTERINFO", keys[i].key, v)) {
      ValueBuffer value(v);
      LPWSTR c = value.text;
      yes = ParseYesNoField(&c);
    }
    if (yes == 2) yes = (builtIn & keys[i].bit) ? 1 : 0;
    if (yes == 1) flags |= keys[i].bit;
  }
  return flags;
}

WORD ReadModelRowList(const ModelFiles& f, LPCWSTR key, LPCWSTR builtIn, ze::Le32* rows, size_t capacity, DWORD limit) {
  ValueBuffer value(ReadModelText(f, u"PRINTERINFO", key, builtIn));
  DWORD list[kMaxPapers];
  // The smaller bound protects both arrays: `list` has room for kMaxPapers numbers, `rows` for
  // `capacity`.
  const size_t n = ParseNumberList(value.text, list, std::min(capacity, kMaxPapers));
  WORD kept = 0;
  // Kept entries close up, in file order and with duplicates: "1,9,3" under limit 8 stores 1,3 and
  // returns 2. Rows past the returned count are not written, so readers must go by the count.
  for (size_t i = 0; i < n; ++i)
    if (list[i] < limit) rows[kept++].set(list[i]);
  return kept;
}

void ReadModelPaperList(const ModelFiles& f, LPCWSTR sizeKey, LPCWSTR orderKey, LPCWSTR builtIn, LONG order,
                        PaperList& list) {
  list.count.set(ReadModelRowList(f, sizeKey, builtIn, list.rows, kMaxPapers, kMaxPapers));
  list.defaultIndex.set(static_cast<DWORD>(ReadModelInt(f, u"PRINTERINFO", orderKey, order)));
}

void ReadModelIndexList(const ModelFiles& f, LPCWSTR key, LPCWSTR orderKey, LPCWSTR builtIn, DWORD limit,
                        IndexList& l) {
  l.count.set(ReadModelRowList(f, key, builtIn, l.rows, 32, limit));
  l.defaultIndex.set(ReadModelInt(f, u"PRINTERINFO", orderKey, 0));
}

void ReadModelDitherEntries(const ModelFiles& f, BYTE (&mesh)[32], BYTE (&line)[32], DWORD (&meshBlocks)[32],
                            DWORD (&lineBlocks)[32]) {
  for (int kind = 0; kind < 2; ++kind) {
    ValueBuffer value(ReadModelText(f, u"DITHER", kind ? u"UDlpgrayEntryLine" : u"UDlpgrayEntryMesh",
                                    kind ? u"10,11,12,13,14,15,16,17,18" : u" 1, 2, 3, 4, 5, 6, 7, 8, 9"));
    DWORD entries[32];
    const size_t n = ParseNumberList(value.text, entries, 32);
    BYTE* bytes = kind ? line : mesh;
    DWORD* blocks = kind ? lineBlocks : meshBlocks;
    // All 32 block numbers are cleared first, while the entry bytes past the list's end keep what
    // the caller had in them.
    for (size_t i = 0; i < 32; ++i) blocks[i] = 0;
    for (size_t i = 0; i < n; ++i) {
      const DWORD e = entries[i];
      bytes[i] = static_cast<BYTE>(e);
      // The byte above keeps the entry as read and only the block number is corrected. A mesh
      // entry 12 stores byte 12 with block 6; a line entry 12 stores byte 12 with block 12.
      blocks[i] = kind ? (e >= 10 && e <= 18 ? e : 15) : (e >= 1 && e <= 9 ? e : 6);
    }
  }
}

void ReadModelSubstitutions(const ModelFiles& f, FontSubstRow (&rows)[32]) {
  for (int i = 0; i < 32; ++i) {
    std::u16string v;
    // Keys count from 1 and rows from 0. With keys 1, 2 and 4 present, rows 0 and 1 are filled and
    // key 4 is never reached.
    if (!ReadFileKey(f.defaultFile, u"SUBSTTABLE", ze::Utf8ToUtf16(std::to_string(i + 1)).c_str(), v)) break;
    ValueBuffer value(v);
    LPWSTR c = value.text;
    size_t n1 = 0, n2 = 0;
    // Each parser moves `c` on, so the three fields must be read in this order: face name, device
    // font, value. A null result becomes an empty name, and names are cut to 63 characters.
    LPWSTR first = ParseQuotedStringField(&c, &n1);
    std::u16string a(first ? first : u"", first ? std::min<size_t>(n1, 63) : 0);
    // Steps over the separator, but never past the terminator when the text ends early.
    if (*c) ++c;
    LPWSTR second = ParseQuotedStringField(&c, &n2);
    std::u16string b(second ? second : u"", second ? std::min<size_t>(n2, 63) : 0);
    if (*c) ++c;
    rows[i].faceName.set(a.c_str());
    rows[i].deviceFont.set(b.c_str());
    rows[i].value.set(static_cast<int16_t>(ParseSignedNumberField(&c)));
  }
}

void ReadModelSizeLimits(const ModelFiles& f, CustomSizeLimits& limits) {
  static const char16_t* kKeys[6] = {u"UDDPIChange_Portrait", u"UDDPIChange_Landscape",   u"UDFreeSize_Portrait",
                                     u"UDFreeSize_Landscape", u"UDFinisherSize_Portrait", u"UDFinisherSize_Landscape"};
  // Each row lists maximum width and height in the Mm fields, the same in the Dots fields, then
  // the minimums in that order. A landscape row is its portrait row with every width and height
  // swapped. Keys, rows and `sets` are matched by index, so a change of order must be made in all
  // three.
  static const LONG kBuiltIn[6][8] = {
      {2159, 2970, 2550, 3507, 900, 1480, 1062, 1748},    {2970, 2159, 3507, 2550, 1480, 900, 1748, 1062},
      {2159, 2970, 2550, 3507, 900, 1480, 1062, 1748},    {2970, 2159, 3507, 2550, 1480, 900, 1748, 1062},
      {2970, 12000, 3508, 14173, 1000, 1480, 1181, 1748}, {12000, 2970, 14173, 3508, 1480, 1000, 1748, 1181}};
  SizeLimits* sets[6] = {&limits.dpiChangePortrait, &limits.dpiChangeLandscape, &limits.freeSizePortrait,
                         &limits.freeSizeLandscape, &limits.finisherPortrait,   &limits.finisherLandscape};
  for (int s = 0; s < 6; ++s) {
    LONG v[8];
    // The built-in values go in first because a short list replaces only the leading ones:
    // "2100,2900" changes the maximum width and height in the Mm fields and keeps the other six.
    std::copy(kBuiltIn[s], kBuiltIn[s] + 8, v);
    std::u16string text;
    if (ReadModelKey(f, u"USERFREESIZE", kKeys[s], text)) {
      ValueBuffer value(text);
      ParseSignedNumberList(value.text, v, 8);
    }
    ze::LeI16* fields[8] = {&sets[s]->maxWidthMm,    &sets[s]->maxHeightMm,  &sets[s]->maxWidthDots,
                            &sets[s]->maxHeightDots, &sets[s]->minWidthMm,   &sets[s]->minHeightMm,
                            &sets[s]->minWidthDots,  &sets[s]->minHeightDots};
    for (int i = 0; i < 8; ++i) fields[i]->set(static_cast<int16_t>(v[i]));
  }
}

void LoadDataModuleBlock(const std::u16string& module, int id, StrataDitherTable& out) {
  // Opened as data only: the module's resources can be read, but none of its code runs.
  HMODULE m = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return;
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kDitherType));
  HGLOBAL h = r ? LoadResource(m, r) : nullptr;
  const BYTE* data = h ? static_cast<const BYTE*>(LockResource(h)) : nullptr;
  // The size must match exactly before the copy, since the copy length is fixed. The copy has to
  // come before FreeLibrary, as `data` points into the loaded module.
  if (data && SizeofResource(m, r) == kStrataDitherBytes) std::memcpy(out.bytes, data, kStrataDitherBytes);
  if (h) FreeResource(h);
  FreeLibrary(m);
}

bool IsIndexListWithin(const IndexList& l, DWORD rows) {
  // The count is checked first because it bounds the loop over the 32 rows. An empty list passes.
  if (l.count.get() > 32) return false;
  for (size_t i = 0; i < l.count.get(); ++i)
    if (l.rows[i].get() >= rows) return false;
  return true;
}

bool IsPaperListWithin(const PaperList& l) {
  if (l.count.get() > kMaxPapers) return false;
  for (size_t i = 0; i < l.count.get(); ++i)
    if (l.rows[i].get() >= kMaxPapers) return false;
  return true;
}

bool IsValidCommonPaperRows(const PaperRow (&rows)[kMaxPapers]) {
  // A name length of 64 would mean the field has no terminator, and a larger textBytes would lead
  // later readers past the row's data.
  for (const PaperRow& r : rows)
    if (r.name.length() >= 64 || r.portrait.textBytes.get() > 8 || r.landscape.textBytes.get() > 8) return false;
  return true;
}

// A zero paperId ends the table, so rows after a gap are not counted; a full table gives
// kMaxPapers.
WORD CountCommonPaperRows(const PaperRow (&rows)[kMaxPapers]) {
  WORD n = 0;
  while (n < kMaxPapers && rows[n].paperId.get()) ++n;
  return n;
}

void TakeCommonCacheBlocks(const StrataCommonCacheFile& cache, StrataDitherTable (&blocks)[kStrataDitherTables]) {
  // The order table holds block numbers from 1, hence the -1: a slot listed as 10 goes to
  // blocks[9]. PutCommonCacheBlocks uses the same table the other way round, so the two must
  // change together or a cache would come back with its blocks swapped.
  for (size_t i = 0; i < kStrataDitherTables; ++i) blocks[kStrataCacheDitherOrder[i] - 1] = cache.dither[i];
}

void PutCommonCacheBlocks(const StrataDitherTable (&blocks)[kStrataDitherTables], StrataCommonCacheFile& cache) {
  for (size_t i = 0; i < kStrataDitherTables; ++i) cache.dither[i] = blocks[kStrataCacheDitherOrder[i] - 1];
}

WORD ParseCommonDataFiles(PaperRow (&papers)[kMaxPapers], StrataDitherTable (&blocks)[kStrataDitherTables],
                          PaperNameIdsFn nameIds) {
  const std::u16string module = CommonDataFilePath(u"InitDataFile1");
  // With an empty module path the loop does not run, and `blocks` keeps its contents, as does any
  // single block whose resource is missing.
  for (int id = 1; id <= static_cast<int>(kStrataDitherTables) && !module.empty(); ++id)
    LoadDataModuleBlock(module, id, blocks[id - 1]);
  // Always the whole table: a shorter earlier load must not hide rows.
  return ParseAllPaperTable(CommonDataFilePath(u"InitDataFile2"), papers, nameIds);
}

bool ReadCommonCacheFile(const std::u16string& path, StrataCommonCacheFile& cache) {
  // The rows are looked at only after the whole file was read, so a failed read never has its
  // leftovers checked.
  return ReadCacheFile(path, &cache, sizeof cache) && IsValidCommonPaperRows(cache.papers);
}

WORD TakeCommonCache(const StrataCommonCacheFile& cache, PaperRow (&papers)[kMaxPapers],
                     StrataDitherTable (&blocks)[kStrataDitherTables]) {
  // `papers` is a reference to an array, so sizeof covers the whole table and not a pointer.
  std::memcpy(papers, cache.papers, sizeof papers);
  TakeCommonCacheBlocks(cache, blocks);
  return CountCommonPaperRows(papers);
}

void WriteCommonCacheFile(const std::u16string& path, WORD paperVersion, WORD commonVersion,
                          const PaperRow (&papers)[kMaxPapers], const StrataDitherTable (&blocks)[kStrataDitherTables],
                          StrataCommonCacheFile& cache) {
  // The work space may still hold a cache that was just rejected; clearing it keeps those bytes
  // out of the new file.
  std::memset(&cache, 0, sizeof cache);
  cache.size.set(sizeof cache);
  cache.verPaperFile.set(paperVersion);
  cache.verCommonFile.set(commonVersion);
  std::memcpy(cache.papers, papers, sizeof papers);
  PutCommonCacheBlocks(blocks, cache);
  WriteCacheFile(path, &cache, sizeof cache);
}

LONG LoadCommonTables(const DataFileVersions& v, BOOL force, PaperRow (&papers)[kMaxPapers],
                      StrataDitherTable (&blocks)[kStrataDitherTables], PaperNameIdsFn nameIds, void (*parsed)()) {
  auto cache = std::unique_ptr<StrataCommonCacheFile>(new (std::nothrow) StrataCommonCacheFile());
  if (!cache) return -1;
  const std::u16string path = DataItemCachePath(u"Common", u"InitDataFile1");
  // With `force` on, the old cache is not even read. Both versions must match, because one file
  // holds the paper rows as well as the dither blocks.
  if (!force && ReadCommonCacheFile(path, *cache) && cache->verPaperFile.get() == v.paper &&
      cache->verCommonFile.get() == v.common)
    return TakeCommonCache(*cache, papers, blocks);
  const WORD rows = ParseCommonDataFiles(papers, blocks, nameIds);
  // Runs after the tables are filled and before the cache is written, so changes it makes to the
  // tables are saved too.
  if (parsed) parsed();
  WriteCommonCacheFile(path, v.paper, v.common, papers, blocks, *cache);
  return rows;
}
