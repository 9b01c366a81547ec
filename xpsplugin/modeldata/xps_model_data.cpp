/*
 * Keeps one table of printer models plus the paper and dither tables they share, all held in the
 * single Store that TheStore returns. XpsLoadModelData drives a load under the module lock: it
 * finds or publishes the model's entry, refreshes the shared tables when their version stamps
 * differ, then fills a scratch entry from the model's cache or its data files and copies it over
 * the table's entry. The look-ups by model name return pointers into that table and show only
 * entries marked loaded, so a model has to be loaded before it can be found. XpsFreeModelTable
 * puts the Store back to its starting state.
 */
#include "xpsplugin/modeldata/xps_model_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "driver/core/device_options.h"
#include "driver/core/field_parsers.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "driver/core/published_records.h"
#include "driver/strata/modeldata/family_tables.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_model_files.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr size_t kMaxModels = 64;
constexpr UINT kStrFontFace = 1704;
constexpr UINT kStrJapanFlag = 1818;
// Bits 0x800, 0x4 and 0x2. ReadCapabilities ORs the 0x4 back in after the key pass, because no key
// can set it.
constexpr DWORD kBuiltInFlags = 0x806;
constexpr char16_t kListP[] = u"0, 1, 2, 3, 5, 6, 7, 8, 9,10,11,12,13,14,15,16,20,17,18,33,34,19";

struct Store {
  XpsModelTableHead head{};
  PublishedRecords<XpsModelEntry, kMaxModels> entries;
  PaperRow papers[kMaxPapers] = {};
  // The full row count doubles as the sign that no parse has run yet;
  // XpsLoadModelEntryFromDataFiles tests for it, and XpsFreeModelTable restores it.
  SHORT paperCount = static_cast<SHORT>(kMaxPapers);
  StrataDitherTable dither[kXpsDitherBlocks] = {};
};

// A function-local static, so the Store is built on first use and does not depend on the order in
// which other globals are constructed.
Store& TheStore() {
  static Store s;
  return s;
}

template <size_t N>
bool SameName(const ze::LeText<N>& t, LPCWSTR model) {
  // A null model matches nothing, and neither does a stored name whose length reaches the field
  // size N.
  return model && t.length() < N && ze::EqualsNoCase(t.str(), std::u16string_view(model));
}

template <typename F>
XpsModelEntry* FirstEntry(F match) {
  return TheStore().entries.First(match);
}
// Also finds entries that are published but not loaded, unlike XpsFindModelEntry. A model whose
// first load failed is therefore found and retried instead of being published twice.
XpsModelEntry* FindAny(LPCWSTR model) {
  return FirstEntry([&](const XpsModelEntry& e) { return SameName(e.caps.modelName, model); });
}

// ---- the common tables ----------------------------------------------------

// The paper string table (the help ids of papers 281..283 are the plug-in's):
// the search for a paper's ids starts at the paper's own position; a
// position from 54 on, or no match, takes row 0.
constexpr BuiltInPaperTable kPaperIds = MakeBuiltInPapers(9055, 9056, 9057);

// Handed as a callback to both common-table readers, so a fresh parse and a versioned load name
// the papers from the same kPaperIds.
void PaperNameIds(WORD paperId, size_t row, WORD* name, WORD* second) {
  FindBuiltInPaperIds(kPaperIds, paperId, row, name, second);
}

// Fills the tables without touching the head's stamps or commonLoaded, so the next
// XpsLoadModelData still runs its own versioned load.
void ParseCommonTables(Store& s) {
  s.paperCount = static_cast<SHORT>(ParseCommonDataFiles(s.papers, s.dither, PaperNameIds));
}

bool LoadCommonTables(Store& s, const DataFileVersions& v, BOOL force) {
  // The leading :: picks the shared loader rather than this function of the same name. A negative
  // result means failure and leaves the count and stamps alone, so a later call tries again.
  const LONG rows = ::LoadCommonTables(v, force, s.papers, s.dither, PaperNameIds, nullptr);
  if (rows < 0) return false;
  s.paperCount = static_cast<SHORT>(rows);
  // XpsLoadModelData compares the head's stamps after the same cast to SHORT; both places must
  // keep it, or a large version would never match.
  s.head.verPaperFile = static_cast<SHORT>(v.paper);
  s.head.verCommonFile = static_cast<SHORT>(v.common);
  s.head.commonLoaded = 1;
  return true;
}

// ---- one model ------------------------------------------------------------

// The flag keys: the shared ones and the plug-in's own bits (0x4 has no key:
// the string module's switch gives it).
constexpr std::array<ModelFlagKey, 3> kOwnFlagKeys = {{
    {0x80, u"HeiseFont"}, {0x100000, u"MediaCheckMPT"}, {0x80000000, u"MptIsManual"}}};
constexpr auto kFlagKeys = JoinByKey(kSharedFlagKeys, kOwnFlagKeys, FlagKeyBit);
// A flag bit given both in the shared list and in the plug-in's own list stops the build here.
static_assert(StrictlyIncreasing(kFlagKeys, FlagKeyBit));

// The parser takes a writable pointer that it can move, so the text is copied into a buffer first.
// ReadCapabilities treats 1 as yes and 0 as no.
int YesNo(const std::u16string& text) {
  ValueBuffer value(text);
  LPWSTR c = value.text;
  return ParseYesNoField(&c);
}

// A string of the model's string module; empty when the module or text is missing.
std::u16string ModuleString(LPCWSTR model, UINT id) {
  WCHAR text[kValueChars] = {};
  if (HMODULE strings = XpsLoadStringLibrary(model)) {
    LoadStringW(strings, id, text, kValueChars);
    // The text already lies in the local buffer, so the module can go. Each call loads and
    // releases the module again.
    FreeLibrary(strings);
  }
  return text;
}

// Returns at most `max` characters of the parsed string, and an empty string when the parser
// yields null.
std::u16string QuotedField(const std::u16string& text, size_t max) {
  ValueBuffer value(text);
  LPWSTR c = value.text;
  size_t length = 0;
  LPWSTR s = ParseQuotedStringField(&c, &length);
  return std::u16string(s ? s : u"", s ? std::min(length, max) : 0);
}

void ReadCapabilities(LPCWSTR model, const ModelFiles& f, XpsModelCaps& caps) {
  static const ModelCapsRules kRules = {kFlagKeys.data(), kFlagKeys.size(), kBuiltInFlags, kListP, kListP,
                                        kXpsSourceRows, kXpsExtraSourceRows, kXpsMediaRows, kXpsResolutionRows, 0};
  ReadModelCapsBody(f, kRules, caps);
  // Bit 0 of the info type is cleared once here, never by a reader.
  caps.infoType.set(caps.infoType.get() & static_cast<WORD>(~1));
  caps.modelName.set(model, 63);
  // Bit 0x4 has no key: the string module's switch, else its default.
  DWORD flags = caps.flags.get() | (kBuiltInFlags & kCapJapan);
  const std::u16string japan = ModuleString(model, kStrJapanFlag);
  // 2 stands for "no string" and matches neither test below, so the built-in bit stays set. A "no"
  // gives 0, which clears the bit and lets the country choose between the inch and mm lists.
  const int japanYes = japan.empty() ? 2 : YesNo(japan);
  if (japanYes == 1) flags |= kCapJapan;
  if (japanYes == 0) flags &= ~kCapJapan;
  caps.flags.set(flags);
  // The country's paper list, put in place once: nothing writes the shared
  // record after its load.
  if (!(flags & kCapJapan)) caps.papers = IsLetterCountry() ? caps.papersInch : caps.papersMm;
}

// Needs e.caps already filled and the paper rows already parsed, since the default paper is looked
// up in both. The steps build on one another: keyed values first, then the fields derived from
// them, and the copied fields last. The spool choice is inverted here exactly once; a cached entry
// already holds the inverted value and does not pass through again.
void ReadDefaults(LPCWSTR model, const ModelFiles& f, XpsModelEntry& e) {
  XpsModelDefaults& d = e.defaults;
  const XpsModelDefaults& builtIn = XpsBuiltInDefaults();
  d.modelName.set(model, 63);
  // The default paper, its size in 0.1 mm (a custom size's starting value).
  const XpsModelCaps& caps = e.caps;
  const WORD id = XpsGetPaperSizeId(&caps, static_cast<LONG>(caps.papers.defaultIndex.get()));
  SetXpsDefault(d, xdef::defaultPaperId, id, 4);
  const LONG at = XpsFindPaperSizeIndex(&caps, id);
  LONG width = 0, height = 0;
  // A paper missing from the model's list leaves width and height at 0, and the conversion below
  // keeps them 0.
  if (at >= 0 && at < caps.papers.count.get()) {
    const PaperRow& row = XpsPaperRows()[caps.papers.rows[at].get() % kMaxPapers];
    width = row.width.get();
    // Id 9 is A4, and the extra unit matters to the truncating division below: a row height of
    // 3507 would come out as 2969, while 3508 gives 8911820 / 3000 = 2970, the sheet's 297.0 mm.
    height = row.height.get() + (id == 9 ? 1 : 0);
  }
  // The factor 2540 / 3000 turns 300ths of an inch into 0.1 mm, and adding 1500 rounds to the
  // nearest unit. A width of 2480 gives 6300700 / 3000 = 2100.
  SetXpsDefault(d, xdef::defaultPaperWidth, (width * 2540 + 1500) / 3000);
  SetXpsDefault(d, xdef::defaultPaperHeight, (height * 2540 + 1500) / 3000);
  size_t count = 0;
  const XpsDefaultKey* keys = XpsDefaultKeys(&count);
  for (size_t i = 0; i < count; ++i) {
    const XpsDefaultKey& k = keys[i];
    // The built-in value at the same offset and width is what a key absent from the files falls
    // back to.
    const LONG fallback = XpsDefault(builtIn, k.offset, k.width);
    const LONG v = k.numberText ? ReadModelNumberText(f, k.section, k.key, fallback)
                                : ReadModelInt(f, k.section, k.key, static_cast<INT>(fallback));
    SetXpsDefault(d, k.offset, v, k.width);
  }
  // Turned into an id through this model's own capability record, so it has to wait until the key
  // loop is done.
  SetXpsDefault(d, xdef::coverSourceId, XpsGetPaperSourceId(&caps, XpsDefault(d, xdef::UDSource_Cover)));
  SetXpsDefault(d, xdef::UDwJobType, 0);
  // The CustomFile's pass inverts the spool choice, whichever file gave it.
  SetXpsDefault(d, xdef::UDSpoolEMF, XpsDefault(d, xdef::UDSpoolEMF) == 1 ? 0 : 1);
  const std::u16string common = CommonDataFilePath(u"InitDataFile3");
  const INT marks =
      common.empty() ? 0 : static_cast<INT>(GetPrivateProfileIntW(u"WatermarkList", u"numDefine", 0, common.c_str()));
  // A side effect of parsing: the list is imported when the defaults are read from the files, not
  // when the entry comes from its cache.
  if (marks > 0) XpsImportDataFileWatermarks(common.c_str(), marks);
  // 31 characters take 62 of the font field's 64 bytes, so the zero fill below always leaves a
  // terminator.
  const std::u16string face = QuotedField(ModuleString(model, kStrFontFace), 31);
  BYTE* bytes = reinterpret_cast<BYTE*>(&d);
  std::memset(bytes + xdef::watermarkFont, 0, 64);
  for (size_t i = 0; i < face.size(); ++i) ze::StoreLe<uint16_t>(bytes + xdef::watermarkFont + 2 * i, face[i]);
  // Runs last so that these fields end up with the built-in bytes, whatever an earlier step put
  // there.
  for (const xdef::CopiedField& c : xdef::kCopied)
    std::memcpy(bytes + c.offset, reinterpret_cast<const BYTE*>(&builtIn) + c.offset, c.bytes);
}

// Pairs of media id and name id. The row position, not the id, gives the [AllMediatype] key: the
// seventh row, id 7, is read under "7", and the eighth, id 6, under "8". Reordering rows would
// attach source masks to the wrong media.
const WORD kMedia[kXpsMediaRows][2] = {
    {0, 1314},  {1, 1302},  {2, 1301},  {3, 1304},  {4, 1303},  {5, 1308},  {7, 1309},  {6, 9802},
    {8, 1310},  {9, 1311},  {10, 1312}, {11, 1315}, {19, 1313}, {20, 1316}, {21, 1317}, {22, 1318},
    {23, 1319}, {24, 1322}, {25, 1323}, {26, 1324}, {12, 1305}, {13, 1307}, {27, 1325}, {28, 1326},
    {29, 1327}, {30, 1328}, {31, 1329}, {32, 1330}};

// The model cache in the running family's layout: the entry it holds, or
// false when the file is missing, short, or out of memory.
bool ReadModelCache(const std::u16string& path, XpsModelEntry& entry) {
  // The narrow family's file has its own layout, so its entry is converted rather than copied.
  // WriteModelCache branches on the same test, and the two must agree.
  if (XpsNarrowFamily()) {
    auto file = std::unique_ptr<XpsNarrowModelCacheFile>(new (std::nothrow) XpsNarrowModelCacheFile());
    if (!file || !ReadCacheFile(path, file.get(), sizeof *file)) return false;
    XpsWidenEntry(file->entry, entry);
    return true;
  }
  auto file = std::unique_ptr<XpsModelCacheFile>(new (std::nothrow) XpsModelCacheFile());
  if (!file || !ReadCacheFile(path, file.get(), sizeof *file)) return false;
  entry = file->entry;
  return true;
}

// True means the file image was built and passed to WriteCacheFile, whose own outcome is not
// reported. False means there was no memory for the image.
bool WriteModelCache(const std::u16string& path, const XpsModelEntry& entry) {
  if (XpsNarrowFamily()) {
    auto file = std::unique_ptr<XpsNarrowModelCacheFile>(new (std::nothrow) XpsNarrowModelCacheFile());
    if (!file) return false;
    file->size.set(sizeof *file);
    XpsNarrowEntry(entry, file->entry);
    WriteCacheFile(path, file.get(), sizeof *file);
    return true;
  }
  auto file = std::unique_ptr<XpsModelCacheFile>(new (std::nothrow) XpsModelCacheFile());
  if (!file) return false;
  // Zeroes the raw bytes, padding included, before any member is set, since the whole structure is
  // written out as it lies in memory.
  std::memset(file.get(), 0, sizeof *file);
  file->size.set(sizeof *file);
  file->entry = entry;
  WriteCacheFile(path, file.get(), sizeof *file);
  return true;
}

// A zeroed `entry` filled from its cache or its files; false when no room
// was left for the work.
bool LoadModelEntry(LPCWSTR model, XpsModelEntry& entry, const DataFileVersions& v, BOOL reload) {
  auto cached = std::unique_ptr<XpsModelEntry>(new (std::nothrow) XpsModelEntry());
  if (!cached) return false;
  const std::u16string path = DataItemCachePath(model, u"DefaultFile");
  // The tests run left to right, so stamps and ranges are looked at only after a complete read.
  // The cache is read into a separate object; when a test fails, `entry` is still zeroed for the
  // parse below.
  if (!reload && ReadModelCache(path, *cached) && CarriesVersions(*cached, v) && IsValidXpsEntry(*cached, model)) {
    entry = *cached;
    entry.loaded.set(1);
    return true;
  }
  // Stamped before the cache is written, because these stamps are what the next load compares with
  // the data files.
  StampVersions(entry, v);
  XpsLoadModelEntryFromDataFiles(model, entry);
  entry.loaded.set(1);
  // The result is ignored on purpose of the load: the entry is complete in memory, and without a
  // cache the next load parses again.
  WriteModelCache(path, entry);
  return true;
}

}  // namespace

BOOL XpsSaveModelDefaultFile(const XpsModelEntry& entry) {
  WCHAR model[32] = {};
  entry.caps.modelName.copy(model, 32);
  const std::u16string path = DataItemCachePath(model, u"DefaultFile");
  if (path.empty()) return FALSE;
  return WriteModelCache(path, entry) ? TRUE : FALSE;
}

void XpsLoadModelEntryFromDataFiles(LPCWSTR model, XpsModelEntry& e) {
  Store& s = TheStore();
  // Covers a call made before any common table was read; the paper look-ups in ReadDefaults and
  // the row loops below depend on those rows.
  if (s.paperCount == static_cast<SHORT>(kMaxPapers)) ParseCommonTables(s);
  const ModelFiles f = GetModelFiles(model);
  // Capabilities come before defaults, which read the paper list and sources from e.caps.
  ReadCapabilities(model, f, e.caps);
  ReadDefaults(model, f, e);
  ReadModelSubstitutions(f, e.substitutions);
  // IsValidXpsEntry demands this same 32. Changing one alone would make every cached entry fail
  // its check.
  e.substitutionCapacity.set(32);
  ReadModelSizeLimits(f, e.limits);
  const SHORT rows = std::clamp<SHORT>(s.paperCount, 0, static_cast<SHORT>(kMaxPapers));
  for (SHORT i = 0; i < rows; ++i) {
    // Keys count from 1, so paper row 0 is read under "1".
    const std::u16string key = ze::Utf8ToUtf16(std::to_string(i + 1));
    e.sourceMasks[i].set(
        XpsParseSourceTerms(ReadModelText(f, u"PaperSourceType", key.c_str(), kStrataDefaultSourceMask).c_str()));
  }
  for (SHORT i = 0; i < rows; ++i) {
    const std::u16string key = ze::Utf8ToUtf16(std::to_string(i + 1));
    LONG flags =
        f.customFile.empty()
            ? 0
            : static_cast<LONG>(GetPrivateProfileIntW(u"PaperTypeFlags", key.c_str(), 0, f.customFile.c_str()));
    // Only the low 16 bits are stored, so only they decide. A CustomFile value of 0x10000 counts
    // as zero and the DefaultFile is asked, which also means that a 0 in the CustomFile cannot
    // override a nonzero DefaultFile value.
    if ((flags & 0xFFFF) == 0 && !f.defaultFile.empty())
      flags = static_cast<LONG>(GetPrivateProfileIntW(u"PaperTypeFlags", key.c_str(), 0, f.defaultFile.c_str()));
    e.paperFlags[i].set(static_cast<int16_t>(flags));
  }
  for (size_t k = 0; k < kXpsMediaRows; ++k) {
    const std::u16string key = ze::Utf8ToUtf16(std::to_string(k + 1));
    e.media[k].mediaId.set(kMedia[k][0]);
    e.media[k].nameId.set(kMedia[k][1]);
    e.media[k].sourceMask.set(
        XpsParseSourceTerms(ReadModelText(f, u"AllMediatype", key.c_str(), kStrataDefaultSourceMask).c_str()));
  }
  e.mediaCount.set(static_cast<int16_t>(kXpsMediaRows));
}

bool IsValidXpsEntry(const XpsModelEntry& e, LPCWSTR model) {
  const XpsModelCaps& c = e.caps;
  // Both names are checked because the look-ups use both: XpsFindModelEntry goes by the capability
  // name, XpsGetModelDefaults by the defaults name.
  if (!SameName(e.defaults.modelName, model) || !SameName(c.modelName, model)) return false;
  if (!IsPaperListWithin(c.papers) || !IsPaperListWithin(c.papersInch) || !IsPaperListWithin(c.papersMm)) return false;
  if (e.mediaCount.get() != static_cast<int16_t>(kXpsMediaRows)) return false;
  if (!IsIndexListWithin(c.sources, kXpsSourceRows) || !IsIndexListWithin(c.extraSources, kXpsExtraSourceRows) ||
      !IsIndexListWithin(c.media, kXpsMediaRows))
    return false;
  // Dither numbers count from 1, so the block count itself is still valid, and 0 passes as "no
  // block", for which XpsDitherBlock returns null.
  for (size_t i = 0; i < 32; ++i)
    if (c.meshDither[i].get() > kXpsDitherBlocks || c.lineDither[i].get() > kXpsDitherBlocks) return false;
  // -1 is accepted beside the row indexes 0 to kXpsResolutionRows - 1.
  for (const ze::LeI16& q : c.qualityTypes)
    if (q.get() < -1 || q.get() >= static_cast<SHORT>(kXpsResolutionRows)) return false;
  if (e.substitutionCapacity.get() != 32) return false;
  for (const FontSubstRow& r : e.substitutions)
    if (r.faceName.length() >= 64 || r.deviceFont.length() >= 64) return false;
  return true;
}

// Returns 0 on success and failure alike; a caller learns the outcome by looking the model up
// afterwards.
int XpsLoadModelData(LPCWSTR model, LPVOID, BOOL force) {
  if (!model || !*model) return 0;
  ModuleLockHold hold;
  Store& s = TheStore();
  XpsModelEntry* entry = FindAny(model);
  BOOL reload = force;
  if (!entry) {
    // A model the table cannot grow for stays unknown: no entry is
    // published half-filled.
    entry = s.entries.Publish([&](XpsModelEntry& e) { e.caps.modelName.set(model, 63); });
    if (!entry) return 0;
    s.head.count = static_cast<SHORT>(s.entries.Count());
  } else if (!SameName(entry->defaults.modelName, model)) {
    // The entry was published but its defaults were never filled for this name, as after a failed
    // load. It is parsed from the files, bypassing the cache.
    reload = TRUE;
  }
  // Read on every call, so a changed data file is noticed even for a model that is already loaded.
  const DataFileVersions v = ReadDataFileVersions(GetModelFiles(model));
  if (!s.head.commonLoaded || entry->verPaperFile.get() != v.paper || entry->verCommonFile.get() != v.common ||
      s.head.verPaperFile != static_cast<SHORT>(v.paper) || s.head.verCommonFile != static_cast<SHORT>(v.common) ||
      force) {
    // On failure the function leaves before the entry is touched: a new one stays unloaded, an old
    // one keeps its contents.
    if (!LoadCommonTables(s, v, force)) return 0;
  }
  if (!entry->loaded.get() || !CarriesVersions(*entry, v) || reload) {
    // Filled aside and copied in once complete: a failed allocation leaves
    // the table's entry as it was, never half-filled.
    auto work = std::unique_ptr<XpsModelEntry>(new (std::nothrow) XpsModelEntry());
    if (!work) return 0;
    if (LoadModelEntry(model, *work, v, reload)) *entry = *work;
  }
  return 0;
}

const XpsModelEntry* XpsFindModelEntry(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  return FirstEntry([&](const XpsModelEntry& e) { return e.loaded.get() == 1 && SameName(e.caps.modelName, model); });
}

const XpsModelDefaults* XpsGetModelDefaults(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  const XpsModelEntry* e =
      FirstEntry([&](const XpsModelEntry& x) { return x.loaded.get() == 1 && SameName(x.defaults.modelName, model); });
  return e ? &e->defaults : nullptr;
}

const XpsModelEntry* XpsEntryOf(const XpsModelCaps* caps) {
  return TheStore().entries.OwnerOf(caps, XpsFindModelEntry);
}

void XpsFreeModelTable() {
  ModuleLockHold hold;
  Store& s = TheStore();
  // Every entry pointer handed out earlier ends here, so no caller may still hold one.
  s.entries.Clear();
  s.head = {};
  std::memset(s.papers, 0, sizeof s.papers);
  std::memset(s.dither, 0, sizeof s.dither);
  s.paperCount = static_cast<SHORT>(kMaxPapers);
}

XpsModelTableHead XpsTableHead() { return TheStore().head; }
const PaperRow* XpsPaperRows() { return TheStore().papers; }
PaperRow* XpsPaperRowsToName() { return TheStore().papers; }
SHORT XpsPaperCount() { return TheStore().paperCount; }
const StrataDitherTable* XpsDitherBlock(int number) {
  // Number 1 is dither[0] and number 18 is dither[17].
  return number >= 1 && number <= static_cast<int>(kXpsDitherBlocks) ? &TheStore().dither[number - 1] : nullptr;
}

DWORD XpsReadDriverDataString(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL prefix) {
  return ReadDriverDataString(section, key, out, size, prefix);
}

int XpsImportDataFileWatermarks(LPCWSTR initDataFile3, int count) {
  return ImportDataFileWatermarks(initDataFile3, count);
}

DWORD XpsParseSourceTerms(LPCWSTR text) { return StrataParseSourceMask(text); }
WORD XpsParseFinisherTerms(LPCWSTR text) { return StrataParseFinisherType(text); }
