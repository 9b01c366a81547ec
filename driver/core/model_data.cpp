/*
 * Holds the process-wide table of model entries together with the common paper and gray tables,
 * and fills them from the data files or from binary caches. LoadModelData is the way in: under the
 * module lock it finds or adds the entry, compares the file versions with those stamped in it, and
 * reloads what differs, common tables first because the model's lists are checked against the
 * paper rows. The user interface parses the data files and writes the caches; any other reader
 * takes only what the caches hold. A cache counts only if its size and ranges hold, and for the
 * user interface its versions too. The getters return pointers into the store, which end with
 * FreeModelTable.
 */
#include "driver/core/model_data.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/core/field_parsers.h"
#include "driver/core/lookups.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"

namespace {

constexpr UINT kGrayTableType = 263;

// The process's table. Entries live on their own and never move.
struct ModelStore {
  bool commonLoaded = false;
  WORD verPaperFile = 0;  // of the common tables as last parsed
  WORD verSharedFile = 0;
  // Callers keep the raw pointers that FindModelEntry returns, so each entry has its own
  // allocation and the vector may grow without moving it.
  std::vector<std::unique_ptr<ModelEntry>> entries;
  PaperRow papers[kMaxPapers] = {};
  // Full size until a parse sets the real count. The cache holds no count, so loading from it
  // leaves this value as it was.
  WORD paperRows = kMaxPapers;
  GrayTable gray[3] = {};
  // Models whose data the user interface refused at their last load.
  std::map<std::u16string, ModelDataFault> faults;
};

// Destroyed with the module: a module that is unloaded leaves nothing behind.
ModelStore& Store() {
  static ModelStore s;
  return s;
}

bool UiReader() { return DriverConfig().reader == ModelDataReader::kUserInterface; }

// A model name with its ASCII letters folded, as the table compares them.
std::u16string FoldedName(LPCWSTR model) {
  // The name must not be null; the callers have turned that away already.
  std::u16string s(model);
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

std::u16string CommonFile(LPCWSTR key) {
  // Without the key the result is an empty path, which callers can test or pass on as "no file".
  WCHAR name[kValueChars];
  return ReadDriverDataString(u"Common", key, name, kValueChars, FALSE) ? DriverFilePath(name) : std::u16string();
}

bool SameModelName(const ze::LeText<65>& stored, LPCWSTR model) {
  size_t n = stored.length();
  // Runs one step past the stored name so that both ends are compared. "AB" matches "ab" at the
  // closing zero, "abc" fails there, and a shorter `model` differs at its own terminator, so it is
  // never read beyond its end.
  for (size_t i = 0; i <= n; ++i) {
    WCHAR a = i < n ? stored.at(i) : 0, b = model[i];
    if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<WCHAR>(b - 32);
    if (a != b) return false;
    if (b == 0) return true;
  }
  return false;
}

template <size_t N>
bool Terminated(const ze::LeText<N>& t) {
  // A text that fills all N units has no room for its terminator and is refused.
  return t.length() < N;
}

bool ListInRange(const IndexList& l, DWORD rows) {
  // The count comes from a file and bounds the loop below, so it has to be checked before any row
  // is read.
  if (l.count.get() > kMaxListEntries) return false;
  for (size_t i = 0; i < l.count.get(); ++i)
    if (l.rows[i].get() >= rows) return false;
  return true;
}

bool PaperListInRange(const PaperList& l, WORD paperRows) {
  if (l.count.get() > kMaxPapers) return false;
  for (size_t i = 0; i < l.count.get(); ++i)
    if (l.rows[i].get() >= paperRows) return false;
  return true;
}

// The common cache's name: the gray-table module's name.
std::u16string CommonCachePath() { return DataItemCachePath(u"Common", u"InitDataFile1"); }
// The name comes from the model's DefaultFile, so two models that share a default file also share
// a cache path. The model-name check in IsValidModelEntry keeps one from taking the other's
// record.
std::u16string ModelCachePath(LPCWSTR model) { return DataItemCachePath(model, u"DefaultFile"); }

// Reads a whole cache of type T when it opens at its exact size.
template <typename T>
bool ReadCache(const std::u16string& path, T& out) {
  if (path.empty()) return false;
  LPVOID data = nullptr;
  HANDLE file = OpenCacheFile(path.c_str(), sizeof(T), &data);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Copied out so that the file and its memory block can be given back at once.
  std::memcpy(&out, data, sizeof(T));
  CloseCacheFile(file, data);
  return true;
}

// Creates or replaces a cache file with the whole record in one write; a
// file that cannot be written is skipped.
void WriteCache(const std::u16string& path, const void* data, DWORD size) {
  if (path.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  // The result is not tested. A file cut short fails the exact size check in OpenCacheFile at the
  // next read, and the data is parsed again.
  WriteFile(file, data, size, &written, nullptr);
  CloseHandle(file);
}

// The display-name and second-name string ids of a paper id; a paper the
// table lacks takes the first row's.
struct PaperNameIds {
  WORD id, name, second;
};
// Paper 30 stands twice with equal ids, so it does not matter which of the two the lookup meets.
const PaperNameIds kPaperNameIds[] = {
    {9, 300, 9000},   {11, 301, 9001},  {70, 302, 9002},  {13, 303, 9003},  {263, 304, 9004}, {1, 305, 9005},
    {5, 306, 9006},   {14, 307, 9007},  {7, 308, 9008},   {43, 309, 9009},  {82, 310, 9010},  {73, 311, 9011},
    {74, 312, 9012},  {91, 313, 9013},  {264, 314, 9014}, {27, 315, 9015},  {28, 316, 9016},  {20, 317, 9017},
    {37, 321, 9021},  {256, 320, 9020}, {19, 322, 9022},  {30, 323, 9023},  {266, 324, 9024}, {8, 325, 9025},
    {12, 326, 9026},  {267, 327, 9027}, {268, 328, 9028}, {3, 329, 9029},   {269, 330, 9030}, {270, 331, 9031},
    {271, 332, 9032}, {30, 323, 9023},  {71, 333, 9033},  {72, 334, 9034},  {274, 335, 9035}, {257, 354, 9054},
    {258, 355, 9055}, {259, 342, 9042}, {260, 343, 9043}, {261, 344, 9044}, {262, 345, 9045}, {275, 349, 9049},
    {276, 350, 9050}, {277, 351, 9051}, {279, 353, 9053}, {278, 352, 9052}, {280, 356, 9056}, {281, 357, 9057},
    {282, 358, 9058}, {283, 359, 9059}, {284, 360, 9060}, {285, 361, 9061}, {6, 362, 9062},   {286, 363, 9063},
};
static_assert(sizeof kPaperNameIds / sizeof kPaperNameIds[0] == 54);

const PaperNameIds& NameIdsOf(WORD paper) {
  for (const PaperNameIds& r : kPaperNameIds)
    if (r.id == paper) return r;
  return kPaperNameIds[0];
}

// "AllPaper_port"/"AllPaper_land": four sizes, a byte count n and a quoted
// string of which the first n bytes (at most 8) of its UTF-16 are kept.
void ParsePrintable(LPWSTR value, PrintableArea& area, BYTE (&text)[8]) {
  LPWSTR c = value;
  // The order of the fields in the value; the byte count and the quoted string follow them.
  ze::Le16* fields[] = {&area.width, &area.height, &area.marginX, &area.marginY};
  for (ze::Le16* f : fields) {
    f->set(static_cast<WORD>(ParseNumberField(&c)));
    if (*c) ++c;
  }
  DWORD n = ParseNumberField(&c);
  if (*c) ++c;
  // Limited to the 8 bytes of `text` before it is stored, the same bound that IsValidCommonCache
  // applies to textBytes.
  if (n > sizeof text) n = sizeof text;
  area.textBytes.set(static_cast<WORD>(n));
  size_t length = 0;
  LPWSTR s = ParseQuotedStringField(&c, &length);
  std::memset(text, 0, sizeof text);
  // Each UTF-16 unit gives its low byte, then its high byte: "AB" with n = 3 yields 41 00 42. A
  // string shorter than n leaves zeros behind it.
  for (size_t i = 0; i < n && s && i / 2 < length; ++i) text[i] = static_cast<BYTE>(s[i / 2] >> (8 * (i % 2)));
}

bool ReadValue(const std::u16string& file, const std::u16string& key, WCHAR (&buf)[kValueChars]) {
  std::u16string v;
  // `buf` is left untouched when the key is missing, so the caller must look at the result before
  // using it.
  if (!ReadFileKey(file, u"AllPaper", key.c_str(), v)) return false;
  ValueBuffer value(v);
  std::char_traits<char16_t>::copy(buf, value.text, kValueChars);
  return true;
}

// The rows of [AllPaper] until the first N without "AllPaper" N, at most
// 64. Rows past them are zero.
WORD ParsePaperTable(const std::u16string& file, PaperRow (&rows)[kMaxPapers], PaperNameIdsFn nameIds = nullptr) {
  // The area and millimetre keys are optional; a row without them keeps these zeros.
  std::memset(rows, 0, sizeof rows);
  WORD n = 0;
  for (; n < kMaxPapers; ++n) {
    const std::u16string number = ze::Utf8ToUtf16(std::to_string(n + 1));
    WCHAR value[kValueChars];
    // A gap ends the table: with AllPaper1, AllPaper2 and AllPaper4 the result is 2 rows.
    if (!ReadValue(file, u"AllPaper" + number, value)) break;
    PaperRow& row = rows[n];
    // One cursor runs through the value. Each parser leaves it at the separator, and the step
    // after it never passes the terminator, so a short value reads as empty fields.
    LPWSTR c = value;
    WORD id = static_cast<WORD>(ParseNumberField(&c));
    if (*c) ++c;
    size_t length = 0;
    LPWSTR name = ParseQuotedStringField(&c, &length);
    std::u16string display(name ? name : u"", name ? length : 0);
    if (*c) ++c;
    row.paperId.set(id);
    row.name.set(display.c_str(), 63);
    row.attributes.set(static_cast<WORD>(ParseNumberField(&c)));
    if (*c) ++c;
    row.paperValue.set(ParseNumberField(&c));
    if (*c) ++c;
    row.width.set(static_cast<WORD>(ParseNumberField(&c)));
    if (*c) ++c;
    row.height.set(static_cast<WORD>(ParseNumberField(&c)));
    // A caller may supply its own name ids for each paper id and row. Without a callback, as in
    // ParseCommonDataFiles, the built-in table decides.
    if (nameIds) {
      WORD nameId = 0, secondId = 0;
      nameIds(id, n, &nameId, &secondId);
      row.nameId.set(nameId);
      row.secondNameId.set(secondId);
    } else {
      const PaperNameIds& ids = NameIdsOf(id);
      row.nameId.set(ids.name);
      row.secondNameId.set(ids.second);
    }
    // From here on `value` is overwritten by the area keys, so the row's own fields must all have
    // been taken out before.
    if (ReadValue(file, u"AllPaper_port" + number, value)) ParsePrintable(value, row.portrait, row.portraitText);
    if (ReadValue(file, u"AllPaper_land" + number, value)) ParsePrintable(value, row.landscape, row.landscapeText);
    if (ReadValue(file, u"AllPaper_mmSize" + number, value)) {
      // The cursor has moved through the earlier text and has to be set back to the start of the
      // new one.
      c = value;
      row.widthMm.set(static_cast<WORD>(ParseNumberField(&c)));
      if (*c) ++c;
      row.heightMm.set(static_cast<WORD>(ParseNumberField(&c)));
    }
  }
  // Between 0 and 64. For the common table this becomes PaperRowCount, the bound for the paper
  // lists of the models.
  return n;
}

// A gray table resource that is a whole screen record.
bool ValidGrayTable(const BYTE* data, DWORD size) {
  if (!data || size != sizeof(GrayTable)) return false;
  GrayTable t;
  std::memcpy(&t, data, sizeof t);
  // A table whose width times height exceeds the matrix would describe cells it does not hold.
  // IsValidCommonCache repeats this test for cached tables.
  return t.width.get() * t.height.get() <= sizeof t.matrix;
}

void LoadGrayTables(GrayTable (&gray)[3]) {
  std::u16string module = CommonFile(u"InitDataFile1");
  if (module.empty()) return;
  for (int id = 1; id <= 3; ++id) {
    // Loaded and released for each table, as data.
    HMODULE m = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return;
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kGrayTableType));
    // The pointer leads into the loaded module, so the table is copied before FreeLibrary. A
    // resource that is missing or of the wrong size leaves its slot as it was.
    const BYTE* data = r ? static_cast<const BYTE*>(LockResource(LoadResource(m, r))) : nullptr;
    if (ValidGrayTable(data, r ? SizeofResource(m, r) : 0)) std::memcpy(&gray[id - 1], data, sizeof(GrayTable));
    FreeLibrary(m);
  }
}

void ParseCommonDataFiles(ModelStore& s) {
  LoadGrayTables(s.gray);
  // Every parse reads up to 64 rows: a data file that grew gets its new rows.
  s.paperRows = ParsePaperTable(CommonFile(u"InitDataFile2"), s.papers);
  // InitDataFile3 supplies the user papers and long papers. They are merged only when the files
  // are parsed; a load from the cache skips this step.
  std::u16string shared = CommonFile(u"InitDataFile3");
  MergeDataFileUserPapers(shared.c_str());
  MergeDataFileLongPapers(shared.c_str());
}

void WriteCommonTablesCache(const ModelStore& s) {
  auto cache = std::make_unique<CommonCacheFile>();
  std::memset(cache.get(), 0, sizeof *cache);
  // OpenCacheFile compares the first four bytes of a file with its size, so this field must be
  // filled in and must stay at the front.
  cache->size.set(sizeof(CommonCacheFile));
  cache->verPaperFile.set(s.verPaperFile);
  cache->verSharedFile.set(s.verSharedFile);
  std::memcpy(cache->papers, s.papers, sizeof s.papers);
  std::memcpy(cache->gray, s.gray, sizeof s.gray);
  WriteCache(CommonCachePath(), cache.get(), sizeof *cache);
}

void LoadCommonTables(ModelStore& s, const DataFileVersions& current) {
  auto cache = std::make_unique<CommonCacheFile>();
  // The versions show that the cache belongs to the present files, the range check that its
  // contents can be used. Failing either leads to a new parse that replaces the cache.
  if (ReadCache(CommonCachePath(), *cache) && cache->verPaperFile.get() == current.paper &&
      cache->verSharedFile.get() == current.common && IsValidCommonCache(*cache)) {
    std::memcpy(s.papers, cache->papers, sizeof s.papers);
    std::memcpy(s.gray, cache->gray, sizeof s.gray);
    s.commonLoaded = true;
    return;
  }
  // Set before the cache is written, because WriteCommonTablesCache takes the versions from the
  // store.
  s.verPaperFile = current.paper;
  s.verSharedFile = current.common;
  ParseCommonDataFiles(s);
  WriteCommonTablesCache(s);
  s.commonLoaded = true;
}

// Records the versions the entry is built from; LoadModelData compares them with the files at each
// call to see whether a reload is due.
void StampEntry(ModelEntry& e, const DataFileVersions& v) {
  e.verPaperFile.set(v.paper);
  e.verSharedFile.set(v.common);
  e.verDefaultFile.set(v.defaults);
  e.verCustomFile.set(v.custom);
  std::memset(e.pad12, 0, sizeof e.pad12);
}

void LoadModelEntry(LPCWSTR model, ModelEntry& e, const DataFileVersions& current) {
  auto cache = std::make_unique<ModelCacheFile>();
  const std::u16string path = ModelCachePath(model);
  // All four versions must match, and the record must carry this model's name and keep its ranges,
  // before it replaces a parse.
  if (ReadCache(path, *cache) && cache->entry.verPaperFile.get() == current.paper &&
      cache->entry.verSharedFile.get() == current.common && cache->entry.verDefaultFile.get() == current.defaults &&
      cache->entry.verCustomFile.get() == current.custom && IsValidModelEntry(cache->entry, model, Store().paperRows)) {
    std::memcpy(&e, &cache->entry, sizeof e);
    e.loaded.set(1);
    return;
  }
  // The readers fill only what they find and count on the rest being zero. Clearing also wipes the
  // stamps, so StampEntry has to follow it.
  std::memset(&e, 0, sizeof e);
  StampEntry(e, current);
  LoadModelEntryFromDataFiles(model, e);
  cache->size.set(sizeof(ModelCacheFile));
  // Copied while `loaded` is still 0, so the file does not claim a loaded entry; each process sets
  // that mark for its own copy.
  std::memcpy(&cache->entry, &e, sizeof e);
  WriteCache(path, cache.get(), sizeof *cache);
  e.loaded.set(1);
}

// The graphics module's reader: caches only, whatever the user interface
// last wrote, as long as it keeps its ranges.
void LoadFromCachesOnly(ModelStore& s, ModelEntry& e, LPCWSTR model, const DataFileVersions& current) {
  // The entry's stamps also tell whether the common tables are out of date. This has to be settled
  // before the entry below is replaced, since the new one brings new stamps.
  if (!s.commonLoaded || current.paper != e.verPaperFile.get() || current.common != e.verSharedFile.get()) {
    auto cache = std::make_unique<CommonCacheFile>();
    // No version is compared here: a cache that keeps its ranges is taken even if the data files
    // have moved on.
    if (ReadCache(CommonCachePath(), *cache) && IsValidCommonCache(*cache)) {
      std::memcpy(s.papers, cache->papers, sizeof s.papers);
      std::memcpy(s.gray, cache->gray, sizeof s.gray);
      s.commonLoaded = true;
    }
  }
  if (!e.loaded.get() || current.defaults != e.verDefaultFile.get() || current.custom != e.verCustomFile.get()) {
    auto cache = std::make_unique<ModelCacheFile>();
    // If the cache is refused, the entry stays as it was. A new one remains zero and not loaded,
    // so the next call tries again.
    if (ReadCache(ModelCachePath(model), *cache) && IsValidModelEntry(cache->entry, model, s.paperRows)) {
      std::memcpy(&e, &cache->entry, sizeof e);
      e.loaded.set(1);
    }
  }
}

ModelEntry* AddEntry(ModelStore& s, LPCWSTR model) {
  auto e = std::unique_ptr<ModelEntry>(new (std::nothrow) ModelEntry);
  if (!e) return nullptr;
  std::memset(e.get(), 0, sizeof *e);
  // The name is set at once because FindModelEntry goes by it, even for an entry whose data never
  // loads.
  e->caps.modelName.set(model, 64);
  try {
    s.entries.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return s.entries.back().get();
}

}  // namespace

bool IsValidCommonCache(const CommonCacheFile& cache) {
  if (cache.size.get() != sizeof(CommonCacheFile)) return false;
  for (const PaperRow& row : cache.papers)
    if (!Terminated(row.name) || row.portrait.textBytes.get() > 8 || row.landscape.textBytes.get() > 8) return false;
  for (const GrayTable& g : cache.gray)
    if (g.width.get() * g.height.get() > sizeof g.matrix) return false;
  return true;
}

// A record may come from a file, so every count, row number and text that is later used as an
// index or a string is checked. A null `model` skips the name comparison.
bool IsValidModelEntry(const ModelEntry& e, LPCWSTR model, WORD paperRows) {
  const ModelCaps& c = e.caps;
  if (!Terminated(c.modelName) || (model && !SameModelName(c.modelName, model))) return false;
  if (!PaperListInRange(c.papers, paperRows) || !PaperListInRange(c.papersInch, paperRows) ||
      !PaperListInRange(c.papersMm, paperRows))
    return false;
  if (!ListInRange(c.sources, kSourceRows) || !ListInRange(c.extraSources, kExtraSourceRows)) return false;
  // mediaCount is checked first because it then serves as the bound for the media list.
  if (e.mediaCount.get() > kMaxMediaRows || !ListInRange(c.media, e.mediaCount.get())) return false;
  // -1 marks a quality position without a row, as ReadModelCapabilities stores it.
  for (const ze::LeI16& q : c.qualityRows)
    if (q.get() < -1 || q.get() > kLastQualityRow) return false;
  // 0 is a selector that was never set; 1 to 3 name a gray table.
  for (BYTE s : c.graySelectors)
    if (s > 3) return false;
  for (size_t i = 0; i < kGraySlots; ++i)
    if (c.grayMesh[i].get() > 3 || c.grayLine[i].get() > 3) return false;
  if (!Terminated(e.defaults.modelName) || !Terminated(e.defaults.UDszFont) ||
      !Terminated(e.defaults.UDValCode_Pass) || !Terminated(e.defaults.passCopyText452))
    return false;
  for (const FontSubstRow& r : e.fontSubst)
    if (!Terminated(r.faceName) || !Terminated(r.deviceFont)) return false;
  return e.fontSubstCount.get() <= kFontSubstRows;
}

// Returns 0 with an empty `out` for a missing key, an empty value, or a text that does not fit;
// nothing is cut to size. The return value is the length of the value alone: a folder of 30
// characters and a value of 12 write 42 and return 12.
DWORD ReadDriverDataString(LPCWSTR section, LPCWSTR key, LPWSTR out, DWORD size, BOOL withFolder) {
  constexpr DWORD kDataValueChars = 521;
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!section || !key) return 0;
  std::u16string file = std::u16string(DriverModuleFolder()) + DriverConfig().dataFile;
  WCHAR value[kDataValueChars];
  DWORD n = GetPrivateProfileStringW(section, key, u"", value, kDataValueChars, file.c_str());
  if (n == 0) return 0;
  std::u16string text = withFolder ? std::u16string(DriverModuleFolder()) + value : std::u16string(value, n);
  // The terminator needs a place too, so a buffer of 260 takes at most 259 characters.
  if (text.size() >= size) return 0;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return n;
}

// The result is in `out`, not in the return value, which is 0 on every path. An empty `out` means
// there is no cache path.
int GetCacheFilePath(LPWSTR out, LPCWSTR dataFileName) {
  if (!out) return 0;
  out[0] = 0;
  if (!dataFileName) return 0;
  std::u16string_view name(dataFileName);
  // The base ends at the first dot, so "A.B.C" gives "A". A name without a dot in its first 256
  // characters, or one that starts with it, has no base and gets no path.
  size_t dot = name.substr(0, 256).find(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return 0;
  std::u16string base(name.substr(0, dot));
  WCHAR common[MAX_PATH];
  if (!ze::files::IsSafeFileName(base) || FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)))
    return 0;
  std::u16string path = std::u16string(common) + u"\\Zepdata\\Drv\\" + DriverConfig().family + u"\\" + base + u".cah";
  // A path that would not fit with its terminator leaves `out` empty.
  if (path.size() < MAX_PATH) std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return 0;
}

// Returns an empty string if the key is missing or no path can be built; ReadCache and WriteCache
// both take that as "no cache".
std::u16string DataItemCachePath(LPCWSTR section, LPCWSTR key) {
  WCHAR name[kValueChars] = {}, path[MAX_PATH] = {};
  if (!ReadDriverDataString(section, key, name, kValueChars, FALSE)) return {};
  GetCacheFilePath(path, name);
  return path;
}

// On success the caller owns an open file and a locked memory block and must pass both to
// CloseCacheFile. On failure nothing is left open and `data` is null.
HANDLE OpenCacheFile(LPCWSTR path, DWORD size, LPVOID* data) {
  if (data) *data = nullptr;
  // At least four bytes are needed, because the size field at the front is read below.
  if (!path || !data || size < 4) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // Memory is taken only when the file has exactly the expected size; otherwise the block stays
  // empty and the test below fails.
  ze::GlobalBlock block(GetFileSize(file, nullptr) == size ? GlobalAlloc(GHND, size) : nullptr);
  auto* bytes = block ? static_cast<BYTE*>(GlobalLock(block.get())) : nullptr;
  DWORD read = 0;
  if (!bytes || !ReadFile(file, bytes, size, &read, nullptr) || read != size ||
      ze::LoadLe<DWORD>(bytes) != size) {
    // Unlocked here because `block` frees the memory as the function returns.
    if (bytes) GlobalUnlock(block.get());
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  // The block stays locked until CloseCacheFile finds it by its data.
  block.release();
  *data = bytes;
  return file;
}

// Either argument may be absent; what is there is released.
void CloseCacheFile(HANDLE file, LPVOID data) {
  if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!data) return;
  // Only the data pointer was handed out, so the block is found from it. That works because
  // OpenCacheFile left it locked.
  HGLOBAL block = GlobalHandle(data);
  if (!block) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

// TRUE means only that `stamp` was given and one of its versions was out of date. Failure, refused
// data and a reader other than the user interface all return FALSE, so the result does not tell
// whether the model is loaded.
BOOL LoadModelData(LPCWSTR model, DataStamp* stamp, BOOL force) {
  if (!model || !*model) return FALSE;
  ModuleLockHold hold;
  ModelStore& s = Store();
  ModelEntry* e = FindModelEntry(model);
  if (!e && !(e = AddEntry(s, model))) return FALSE;
  // Read anew at each call, which is how a data file replaced while the process runs is noticed.
  const DataFileVersions current = ReadDataFileVersions(GetModelFiles(model));
  if (!UiReader()) {
    // This path neither writes a cache nor touches the caller's stamp.
    LoadFromCachesOnly(s, *e, model, current);
    return FALSE;
  }
  // Has to run before the entry is rebuilt: its stamps still show the old versions here, and the
  // model's lists need the new paper row count.
  if (!s.commonLoaded || current.paper != e->verPaperFile.get() || current.common != e->verSharedFile.get() || force)
    LoadCommonTables(s, current);
  if (!e->loaded.get() || current.defaults != e->verDefaultFile.get() || current.custom != e->verCustomFile.get() ||
      force) {
    // Data that does not read is refused whole: no entry is built from it,
    // and the cache the graphics module would print from goes with it.
    ModelDataFault fault;
    const std::u16string key = FoldedName(model);
    if (FindModelDataFault(model, &fault)) {
      auto known = s.faults.find(key);
      // Logged only when the text is new or has changed, so repeated calls for the same broken
      // file do not fill the event log.
      if (known == s.faults.end() || known->second.Text() != fault.Text()) ReportModelDataFault(fault);
      s.faults[key] = fault;
      // The name is saved across the clearing; without it FindModelEntry would miss the entry and
      // the next call would add a second one. `loaded` drops to 0, so that call checks the files
      // again.
      const ze::LeText<65> name = e->caps.modelName;
      std::memset(e, 0, sizeof *e);
      e->caps.modelName = name;
      std::string cache;
      if (ze::files::ToNativePath(std::u16string_view(ModelCachePath(model)), cache) && !cache.empty())
        std::remove(cache.c_str());
      return FALSE;
    }
    // The files passed, so an earlier fault is forgotten; should it come back, it is reported
    // again.
    s.faults.erase(key);
    LoadModelEntry(model, *e, current);
  }
  if (!stamp) return FALSE;
  const WORD now[4] = {e->verPaperFile.get(), e->verSharedFile.get(), e->verDefaultFile.get(), e->verCustomFile.get()};
  // Compares and updates in one pass: a stamp of 5, 7, 2, 0 against 5, 7, 3, 0 returns TRUE once,
  // and the same call again returns FALSE.
  BOOL changed = FALSE;
  for (int i = 0; i < 4; ++i) {
    if (stamp->words[i].get() != now[i]) changed = TRUE;
    stamp->words[i].set(now[i]);
  }
  stamp->words[4].set(0);
  stamp->words[5].set(0);
  return changed;
}

// Null means the last check of this model found nothing or none has run. The pointer leads into
// the store and ends when a later load clears the fault.
const ModelDataFault* ModelDataFaultOf(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  ModuleLockHold hold;
  const auto& faults = Store().faults;
  auto f = faults.find(FoldedName(model));
  return f == faults.end() ? nullptr : &f->second;
}

// Does not take the module lock itself. The entry may be one whose data was refused or never
// loaded, so a result is no proof of usable data.
ModelEntry* FindModelEntry(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  for (auto& e : Store().entries)
    if (SameModelName(e->caps.modelName, model)) return e.get();
  return nullptr;
}

ModelCaps* GetModelCaps(LPCWSTR model) {
  ModelEntry* e = FindModelEntry(model);
  if (!e) return nullptr;
  ModuleLockHold hold;  // the record is shared: one writer at a time
  e->caps.infoType.set(static_cast<WORD>(e->caps.infoType.get() & ~1u));
  // Done at each call because the country can differ from the one in force when the record was
  // built or cached.
  if (UiReader()) ApplyCountryPaperList(e->caps);
  return &e->caps;
}

ModelDefaults* GetModelDefaults(LPCWSTR model) {
  ModelEntry* e = FindModelEntry(model);
  // For an entry that holds no data this is a zeroed record, not null.
  return e ? &e->defaults : nullptr;
}

// Every pointer handed out by the getters to an entry is invalid after this. The faults are kept,
// so a fault already reported is not logged again when the same model is next loaded.
void FreeModelTable() {
  ModuleLockHold hold;
  ModelStore& s = Store();
  s.entries.clear();
  s.entries.shrink_to_fit();
  s.commonLoaded = false;
  s.verPaperFile = s.verSharedFile = 0;
  std::memset(s.papers, 0, sizeof s.papers);
  std::memset(s.gray, 0, sizeof s.gray);
  s.paperRows = kMaxPapers;
}

// The array has room for kMaxPapers rows whatever was read; PaperRowCount gives the bound.
PaperRow* CommonPaperRows() { return Store().papers; }
WORD PaperRowCount() { return Store().paperRows; }

// Numbers run from 1 as the selectors do, so 1 gives the first table; 0, an unset selector, gives
// null.
const GrayTable* CommonGrayTable(int number) {
  return number >= 1 && number <= 3 ? &Store().gray[number - 1] : nullptr;
}

std::u16string CommonDataFilePath(LPCWSTR key) { return CommonFile(key); }

// These four versions decide on every reload and are the ones StampEntry writes into an entry.
DataFileVersions ReadDataFileVersions(const ModelFiles& files) {
  DataFileVersions v;
  v.paper = ReadFileVersion(CommonFile(u"InitDataFile2"));
  v.common = ReadFileVersion(CommonFile(u"InitDataFile3"));
  v.defaults = ReadFileVersion(files.defaultFile);
  v.custom = ReadFileVersion(files.customFile);
  return v;
}

// Does what ReadCache does for a size known only to the caller; `out` must have room for `size`
// bytes, and it is left alone on failure.
bool ReadCacheFile(const std::u16string& path, void* out, DWORD size) {
  if (path.empty()) return false;
  LPVOID data = nullptr;
  HANDLE file = OpenCacheFile(path.c_str(), size, &data);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::memcpy(out, data, size);
  CloseCacheFile(file, data);
  return true;
}

// The record must begin with its own size as a DWORD, or ReadCacheFile will refuse it later.
void WriteCacheFile(const std::u16string& path, const void* data, DWORD size) { WriteCache(path, data, size); }

// Fills the caller's rows and leaves the store's common table alone; a null `nameIds` selects the
// built-in name ids.
WORD ParseAllPaperTable(const std::u16string& file, PaperRow (&rows)[kMaxPapers], PaperNameIdsFn nameIds) {
  return ParsePaperTable(file, rows, nameIds);
}
