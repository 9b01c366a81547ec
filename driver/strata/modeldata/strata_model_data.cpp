/*
 * Keeps the data of each model used in this process in one static store and fills it from the
 * model's files or from caches. LoadStrataModelData drives this under the module lock: it finds or
 * publishes the record, compares versions, refreshes the common tables, and then takes the record
 * from its cache or parses it and writes the cache. The common tables come first because a
 * record's default paper and source masks are worked out from them. A process configured as the
 * graphics reader takes a shorter path that only reads caches. The find functions at the end
 * return a record only once it is marked loaded.
 */
#include "driver/strata/modeldata/strata_model_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/core/device_options.h"
#include "driver/core/field_parsers.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "driver/core/published_records.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_data_check.h"
#include "driver/strata/modeldata/family_tables.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_files.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"

namespace {

// The number of models the store can hold. Beyond it Publish gives no record and
// LoadStrataModelData returns FALSE.
constexpr size_t kMaxModels = 64;

// The header's commonLoaded flag and its two versions speak for `papers`, `paperRows` and `dither`
// together, so these are replaced as a set. Table number n is in dither slot n - 1.
struct StrataStore {
  StrataModelTableHeader header{};
  PublishedRecords<StrataModelRecord, kMaxModels> records;
  PaperRow papers[kMaxPapers] = {};
  WORD paperRows = 0;
  StrataDitherTable dither[kStrataDitherTables] = {};
};

StrataStore& Store() {
  static StrataStore s;
  return s;
}

// Case is ignored, so two spellings of a model name share one record. A null name matches nothing.
bool SameName(const std::u16string& a, LPCWSTR b) { return b && ze::EqualsNoCase(a, std::u16string_view(b)); }
template <size_t N>
bool Terminated(const ze::LeText<N>& t) {
  // A length below N means that an end mark was found inside the field. Text from a cache needs
  // this test before it is used as a string.
  return t.length() < N;
}

template <typename F>
StrataModelRecord* FirstRecord(F match) {
  return Store().records.First(match);
}

// Also finds records that are not loaded. A model whose load failed is met again here and not
// published twice, but callers have to check `loaded` themselves.
StrataModelRecord* FindRecord(LPCWSTR model) {
  return FirstRecord([&](const StrataModelRecord& r) { return SameName(r.caps.modelName.str(), model); });
}

// ---- the common tables ----------------------------------------------------

void StrataPaperNameIds(WORD paperId, size_t row, WORD* nameId, WORD* helpId) {
  // The paper's row is where the search of the built-in table starts, held at 54 for later rows:
  // row 60 starts at entry 54.
  StrataBuiltInPaperIds(paperId, row < 54 ? row : 54, nameId, helpId);
}

void LoadCommonTables(const DataFileVersions& v, BOOL force) {
  StrataStore& s = Store();
  // A fresh parse takes the data file's user papers into the machine's list.
  const LONG rows = ::LoadCommonTables(v, force, s.papers, s.dither, StrataPaperNameIds,
                                     [] { MergeDataFileUserPapers(CommonDataFilePath(u"InitDataFile3").c_str()); });
  // A failed load leaves the header as it was, so it never claims versions of tables that were not
  // taken.
  if (rows < 0) return;
  s.paperRows = static_cast<WORD>(rows);
  s.header.verPaperFile.set(v.paper);
  s.header.verCommonFile.set(v.common);
  s.header.commonLoaded.set(1);
}

// ---- one model ------------------------------------------------------------

// The flag keys: the shared ones and the family's own bits.
constexpr std::array<ModelFlagKey, 3> kOwnFlagKeys = {{
    {0x4, u"Japan"}, {0x100000, u"MTP_ShortFeed"}, {0x80000000, u"No56Scale"}}};
constexpr auto kFlagKeys = JoinByKey(kSharedFlagKeys, kOwnFlagKeys, FlagKeyBit);
// Fails the build if a bit is listed twice or out of order.
static_assert(StrictlyIncreasing(kFlagKeys, FlagKeyBit));

void ReadCapabilities(LPCWSTR model, const ModelFiles& f, StrataModelCaps& caps) {
  static const ModelCapsRules kRules = {kFlagKeys.data(), kFlagKeys.size(), kStrataBuiltInFlags,
                                        u"0, 1, 2, 3, 5, 6, 7, 8, 9,10,11,12,13,14,15,16,20,17,18,33,34,19", u"",
                                        kStrataSourceRows, kStrataExtraSourceRows, kStrataBuiltInMedia,
                                        kStrataResolutionRows, -1};
  ReadModelCapsBody(f, kRules, caps);
  // The field has 65 units; a limit of 64 leaves one for the end mark, which IsValidStrataRecord
  // demands when the record comes back from its cache.
  caps.modelName.set(model, 64);
  caps.uiResHighOnly.set(static_cast<SHORT>(ReadModelInt(f, u"PRINTERINFO", u"UiResHighOnly", 0)));
  {
    // The parser works through a writable pointer that it moves on, so the value sits in a buffer
    // of its own. A missing or unparsable name becomes empty text, and 63 characters leave room
    // for the end mark.
    ValueBuffer value(ReadModelText(f, u"PRINTERINFO", u"AnotoFontName", u""));
    LPWSTR c = value.text;
    size_t length = 0;
    LPWSTR name = ParseQuotedStringField(&c, &length);
    caps.anotoFontName.set(std::u16string(name ? name : u"", name ? std::min<size_t>(length, 63) : 0).c_str());
  }
  caps.anotoFontSize.set(static_cast<SHORT>(ReadModelInt(f, u"PRINTERINFO", u"AnotoFontFontSize", 0)));
  caps.anotoFontSizeUnit.set(static_cast<SHORT>(ReadModelInt(f, u"PRINTERINFO", u"AnotoFontSizeUnit", 0)));
  // The country's paper list, chosen once here: nothing writes the record
  // after its load.
  if (!IsJapanCountry()) caps.papers = IsLetterCountry() ? caps.papersInch : caps.papersMm;
}

void ReadDefaults(LPCWSTR model, const ModelFiles& f, StrataModelRecord& r) {
  StrataModelDefaults& d = r.defaults;
  d.modelName.set(model, 127);
  size_t count = 0;
  const StrataDefaultKey* keys = StrataDefaultKeys(&count);
  // Each key brings its section, built-in value, offset and width, so a further plain default only
  // needs a row in the key table. The corrections below overwrite some of these values and have to
  // come after the loop.
  for (size_t i = 0; i < count; ++i) {
    const StrataDefaultKey& k = keys[i];
    const LONG v = k.numberText ? ReadModelNumberText(f, k.section, k.key, k.builtIn)
                                : ReadModelInt(f, k.section, k.key, static_cast<INT>(k.builtIn));
    SetStrataDefault(d, k.offset, v, k.width);
  }
  // A job type set in the data file is not kept as a default.
  if (StrataDefault(d, sdef::UDwJobType)) SetStrataDefault(d, sdef::UDwJobType, 0);
  // The value is stored inverted: 1 in the file becomes 0, anything else becomes 1.
  SetStrataDefault(d, sdef::UDSpoolEMF, StrataDefault(d, sdef::UDSpoolEMF) != 1 ? 1 : 0);
  // The default paper, its size in 0.1 mm, the cover source.
  const StrataModelCaps& caps = r.caps;
  const LONG row = caps.papers.defaultIndex.get();
  const WORD id = StrataGetPaperSizeId(&caps, row);
  SetStrataDefault(d, sdef::defaultPaperId, id, 4);
  // An id of 0 means the default index leads to no paper; the size then stays as the key loop left
  // it. A nonzero id also shows that `row` can index the list below.
  if (id) {
    const PaperRow& p = StrataPaperRows()[caps.papers.rows[row].get() % kMaxPapers];
    // Sizes are in 1/300 inch and become 0.1 mm, with 1500 added to round. Width 2480 gives
    // 6300700 / 3000 = 2100. The extra unit for id 9 makes up for rounding: height 3507 would give
    // 2969, while 3508 gives 2970.
    const LONG length = p.height.get() + (id == 9 ? 1 : 0);
    SetStrataDefault(d, sdef::defaultPaperWidth, (p.width.get() * 2540 + 1500) / 3000);
    SetStrataDefault(d, sdef::defaultPaperLength, (length * 2540 + 1500) / 3000);
  }
  // The key holds a row, with 256 and up meaning the extra list; the id of that source is stored
  // beside it.
  SetStrataDefault(d, sdef::coverSourceId, StrataGetPaperSourceId(&caps, StrataDefault(d, sdef::UDSource_Cover)));
  // The watermark font: string 11703 of the model's string module.
  WCHAR name[kValueChars] = {}, font[64] = {};
  // The model's own entry is tried first, then the one under General, then the built-in module
  // name.
  if (!ReadDriverDataString(model, u"StringResDLL", name, kValueChars, FALSE) &&
      !ReadDriverDataString(u"General", u"StringResDLL", name, kValueChars, FALSE))
    std::memcpy(name, u"ZEHSSLOC.DLL", sizeof u"ZEHSSLOC.DLL");
  const std::u16string modulePath = DriverFilePath(name);
  // If the module cannot be found or loaded, `font` stays empty and so does the stored watermark
  // font.
  if (HMODULE strings = modulePath.empty() ? nullptr : StrataLoadResourceLibrary(modulePath.c_str())) {
    StrataLoadResString(strings, 11703, font, 64);
    FreeResourceLibrary(strings);
  }
  LPWSTR c = font;
  size_t length = 0;
  LPWSTR face = ParseQuotedStringField(&c, &length);
  std::u16string text(face ? face : u"", face ? std::min<size_t>(length, 31) : 0);
  // The field is 64 bytes, or 32 units. Clearing it first supplies the end mark after at most 31
  // characters.
  std::memset(reinterpret_cast<BYTE*>(&d) + sdef::watermarkFont, 0, 64);
  for (size_t i = 0; i < text.size(); ++i)
    ze::StoreLe<uint16_t>(reinterpret_cast<BYTE*>(&d) + sdef::watermarkFont + 2 * i, text[i]);
  // The data file's watermark definitions.
  const std::u16string common = CommonDataFilePath(u"InitDataFile3");
  // The import runs only while a record is being parsed, not when it is taken from a cache.
  const INT marks = common.empty() ? 0 : static_cast<INT>(GetPrivateProfileIntW(u"WatermarkList", u"numDefine", 0, common.c_str()));
  if (marks > 0) ImportDataFileWatermarks(common.c_str(), marks);
}

void FillFromDataFiles(LPCWSTR model, const ModelFiles& f, StrataModelRecord& r) {
  // The order matters: ReadDefaults takes the default paper and the cover source from the
  // capabilities read here.
  ReadCapabilities(model, f, r.caps);
  ReadDefaults(model, f, r);
  ReadModelSubstitutions(f, r.fontSubst);
  r.fontSubstCount.set(32);
  ReadModelSizeLimits(f, r.limits);
  // Counts the rows of the common table, which therefore has to be loaded by now; with 0 rows no
  // mask would be read. Keys count from 1, so row 0 reads key "1". Rows beyond the count keep the
  // 0 of the new record.
  const WORD rows = Store().paperRows;
  for (WORD i = 0; i < rows && i < kMaxPapers; ++i) {
    const std::u16string mask = ReadModelText(f, u"PaperSourceType", ze::Utf8ToUtf16(std::to_string(i + 1)).c_str(),
                                        kStrataDefaultSourceMask);
    r.sourceMasks[i].set(StrataParseSourceMask(mask.c_str()));
  }
  for (size_t i = 0; i < kStrataBuiltInMedia; ++i) {
    WORD id = 0, nameId = 0;
    StrataBuiltInMedia(i, &id, &nameId);
    r.media[i].mediaId.set(id);
    r.media[i].nameId.set(nameId);
    const std::u16string mask = ReadModelText(f, u"AllMediatype", ze::Utf8ToUtf16(std::to_string(i + 1)).c_str(),
                                        kStrataDefaultSourceMask);
    r.media[i].sourceMask.set(StrataParseSourceMask(mask.c_str()));
  }
  r.mediaCount.set(static_cast<int16_t>(kStrataBuiltInMedia));
}

// The graphics module's road: it takes the model data only from the caches
// the user interface wrote, whatever versions they carry, and parses and
// writes nothing. A cache that cannot be read or breaks a bound leaves what
// was there (for a new record: nothing, so the model stays unknown).
void LoadFromCachesOnly(StrataModelRecord& record, LPCWSTR model, const DataFileVersions& v) {
  StrataStore& s = Store();
  // The common tables are read again when none are loaded or when this record's versions differ
  // from the data files.
  if (!s.header.commonLoaded.get() || record.verPaperFile.get() != v.paper || record.verCommonFile.get() != v.common) {
    auto cache = std::unique_ptr<StrataCommonCacheFile>(new (std::nothrow) StrataCommonCacheFile());
    if (cache && ReadCommonCacheFile(DataItemCachePath(u"Common", u"InitDataFile1"), *cache)) {
      s.paperRows = TakeCommonCache(*cache, s.papers, s.dither);
      s.header.verPaperFile = cache->verPaperFile;
      s.header.verCommonFile = cache->verCommonFile;
      s.header.commonLoaded.set(1);
    }
  }
  // Since a cache with other versions is accepted too, a record that still differs is read again
  // on the next call.
  if (!record.loaded.get() || !CarriesVersions(record, v)) {
    auto cache = std::unique_ptr<StrataModelCacheFile>(new (std::nothrow) StrataModelCacheFile());
    // The cache is read into a separate buffer and checked there, so a short or damaged file
    // cannot touch the record in use.
    if (cache && ReadCacheFile(DataItemCachePath(model, u"DefaultFile"), cache.get(), sizeof *cache) &&
        IsValidStrataRecord(cache->record, model)) {
      record = cache->record;
      record.loaded.set(1);
    }
  }
}

}  // namespace

// Checks a record that came from a file before its numbers are used as indexes. A new list, count
// or text field in the record needs its check here.
bool IsValidStrataRecord(const StrataModelRecord& r, LPCWSTR model) {
  const StrataModelCaps& c = r.caps;
  // The end marks are tested first because the name comparisons below read these fields as
  // strings.
  if (r.loaded.get() != 1 || !Terminated(c.modelName) || !Terminated(r.defaults.modelName)) return false;
  if (!SameName(r.defaults.modelName.str(), model) || !SameName(c.modelName.str(), model)) return false;
  if (!IsPaperListWithin(c.papers) || !IsPaperListWithin(c.papersInch) || !IsPaperListWithin(c.papersMm)) return false;
  const LONG media = r.mediaCount.get();
  // Has to come before the media list check, which uses this count as its bound.
  if (media < 0 || media > 32) return false;
  if (!IsIndexListWithin(c.sources, kStrataSourceRows) || !IsIndexListWithin(c.extraSources, kStrataExtraSourceRows) ||
      !IsIndexListWithin(c.media, static_cast<DWORD>(media)))
    return false;
  // 0 passes as a number without a table, for which StrataDitherTableAt returns null; 18 is the
  // highest.
  for (size_t i = 0; i < 32; ++i)
    if (c.meshDither[i].get() > kStrataDitherTables || c.lineDither[i].get() > kStrataDitherTables) return false;
  // -1 marks a quality that is not offered; otherwise the row has to be 0 to 7.
  for (const ze::LeI16& q : c.qualityTypes)
    if (q.get() < -1 || q.get() >= static_cast<SHORT>(kStrataResolutionRows)) return false;
  if (r.fontSubstCount.get() != 32) return false;
  for (const FontSubstRow& s : r.fontSubst)
    if (!Terminated(s.faceName) || !Terminated(s.deviceFont)) return false;
  return true;
}

// TRUE means that the data's versions differ from those in the caller's stamp, not that the load
// succeeded. FALSE covers unchanged data, a missing stamp, the graphics path and each failure, so
// callers learn whether the model is usable by looking it up.
BOOL LoadStrataModelData(LPCWSTR model, DataStamp* stamp, BOOL force) {
  if (!model || !*model) return FALSE;
  ModuleLockHold hold;
  StrataStore& s = Store();
  StrataModelRecord* record = FindRecord(model);
  if (!record) {
    // A model the table cannot grow for stays unknown: the look-ups find none.
    record = s.records.Publish([&](StrataModelRecord& r) { r.caps.modelName.set(model, 64); });
    if (!record) return FALSE;
    s.header.recordCount.set(static_cast<WORD>(s.records.Count()));
  }
  const ModelFiles files = GetModelFiles(model);
  const DataFileVersions v = ReadDataFileVersions(files);

  // Leaves before the file check, the parsing and the stamp, so `stamp` is not touched on this
  // path.
  if (DriverConfig().reader == ModelDataReader::kGraphics) {
    LoadFromCachesOnly(*record, model, v);
    return FALSE;
  }
  const bool commonStale = !s.header.commonLoaded.get() || s.header.verPaperFile.get() != v.paper ||
                           s.header.verCommonFile.get() != v.common || force;
  // Files about to be parsed are looked at first: a damaged one leaves the
  // model unknown, so every entry fails where it looks the model up, and
  // the fault is reported with the file, line and model.
  if (commonStale || !record->loaded.get() || !CarriesVersions(*record, v)) {
    const std::u16string fault = CheckStrataModelFiles(model);
    if (!fault.empty()) {
      // This also withdraws a model that was loaded before. With the stamp cleared, the next good
      // load reports a difference if any of its versions is nonzero.
      record->loaded.set(0);
      ReportStrataDataFault(fault);
      if (stamp) std::memset(stamp, 0, sizeof *stamp);
      return FALSE;
    }
  }
  bool commonChanged = false;
  if (commonStale) {
    LoadCommonTables(v, force);
    commonChanged = true;
  }
  // New common tables make the record stale as well, since its paper size and masks were derived
  // from the old ones. Its cache may still be used then, provided the versions match and `force`
  // is not set.
  if (!record->loaded.get() || !CarriesVersions(*record, v) || commonChanged || force) {
    auto cache = std::unique_ptr<StrataModelCacheFile>(new (std::nothrow) StrataModelCacheFile());
    const std::u16string path = DataItemCachePath(model, u"DefaultFile");
    if (cache && !force && ReadCacheFile(path, cache.get(), sizeof *cache) && CarriesVersions(cache->record, v) &&
        IsValidStrataRecord(cache->record, model)) {
      *record = cache->record;
    } else {
      // Built apart and from zeros, so nothing of the old record survives where the files have no
      // entry.
      StrataModelRecord fresh{};
      StampVersions(fresh, v);
      FillFromDataFiles(model, files, fresh);
      fresh.loaded.set(1);
      *record = fresh;
      // Without memory for the buffer only the cache is lost; the record itself is already in
      // place.
      if (cache) {
        cache->size.set(sizeof *cache);
        cache->record = fresh;
        WriteCacheFile(path, cache.get(), sizeof *cache);
      }
    }
  }
  const WORD now[4] = {record->verPaperFile.get(), record->verCommonFile.get(), record->verDefaultFile.get(),
                       record->verCustomFile.get()};
  BOOL differs = FALSE;
  if (stamp) {
    // The comparison has to finish before the next loop overwrites the caller's words. Four words
    // carry versions, the last two are set to 0.
    for (int i = 0; i < 4; ++i)
      if (stamp->words[i].get() != now[i]) differs = TRUE;
    for (int i = 0; i < 6; ++i) stamp->words[i].set(i < 4 ? now[i] : 0);
  }
  return differs;
}

// Pointers obtained earlier from the find functions must not be used after this. The cleared
// header makes the next load fetch the common tables again.
void FreeStrataModelTable() {
  ModuleLockHold hold;
  StrataStore& s = Store();
  s.records.Clear();
  s.header = {};
  std::memset(s.papers, 0, sizeof s.papers);
  std::memset(s.dither, 0, sizeof s.dither);
  s.paperRows = 0;
}

const StrataModelRecord* StrataFindModelCaps(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  const StrataModelRecord* r = FindRecord(model);
  return r && r->loaded.get() == 1 ? r : nullptr;
}

const StrataModelDefaults* StrataFindModelDefaults(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  // Matches the name in the default block, not the one in the capabilities, and tests `loaded` in
  // the search itself.
  const StrataModelRecord* r = FirstRecord([&](const StrataModelRecord& x) {
    return x.loaded.get() == 1 && SameName(x.defaults.modelName.str(), model);
  });
  return r ? &r->defaults : nullptr;
}

BOOL StrataWriteModelDefault(LPCWSTR model, WORD offset, LONG value, int width) {
  // The sum is formed in size_t and cannot wrap. With a block of 2424 bytes, offset 2420 with
  // width 4 just fits and 2421 does not.
  if (!model || !*model || width < 0 || size_t(offset) + size_t(width) > sizeof(StrataModelDefaults)) return FALSE;
  ModuleLockHold hold;
  StrataModelRecord* record = FindRecord(model);
  if (!record || record->loaded.get() != 1) return FALSE;
  SetStrataDefault(record->defaults, offset, value, width);
  auto cache = std::unique_ptr<StrataModelCacheFile>(new (std::nothrow) StrataModelCacheFile());
  const std::u16string path = DataItemCachePath(model, u"DefaultFile");
  // The value is already changed in memory here, so FALSE at this point means that it holds for
  // this process but was not passed on through the cache.
  if (!cache || path.empty()) return FALSE;
  cache->size.set(sizeof *cache);
  cache->record = *record;
  WriteCacheFile(path, cache.get(), sizeof *cache);
  return TRUE;
}

const StrataModelCaps* StrataGetModelCaps(LPCWSTR model) {
  const StrataModelRecord* r = StrataFindModelCaps(model);
  return r ? &r->caps : nullptr;
}

// Leads from a capability record back to the model record around it. StrataFindModelCaps is passed
// along because a caller's copy does not lie inside a table record.
const StrataModelRecord* StrataRecordOf(const StrataModelCaps* caps) {
  return Store().records.OwnerOf(caps, StrataFindModelCaps);
}

StrataModelTableHeader StrataTableHeader() { return Store().header; }
// Never null: the array exists before any load, with zeroed rows.
const PaperRow* StrataPaperRows() { return Store().papers; }
WORD StrataPaperRowCount() { return Store().paperRows; }

void StrataLoadAllPaperNames(HMODULE strings) {
  ModuleLockHold hold;
  StrataStore& s = Store();
  for (WORD i = 0; i < s.paperRows && i < kMaxPapers; ++i) {
    WCHAR name[64];
    // A string that cannot be loaded leaves the row's present name; 63 characters keep the end
    // mark.
    if (StrataLoadResString(strings, s.papers[i].nameId.get(), name, 64) > 0) s.papers[i].name.set(name, 63);
  }
}

const StrataDitherTable* StrataDitherTableAt(int number) {
  // Numbers count from 1, so 18 is the last slot, 17, and 0 gives null.
  return number >= 1 && number <= static_cast<int>(kStrataDitherTables) ? &Store().dither[number - 1] : nullptr;
}

DWORD StrataReadDataFileItem(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL withFolder) {
  return ReadDriverDataString(section, key, out, size, withFolder);
}
