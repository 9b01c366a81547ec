// The capability record and the per-model tables of a model entry: every
// [PRINTERINFO] and [DITHER] key with its built-in default, the font
// substitutions, the per-paper source masks, the custom-size limits and the
// media rows.

#include <cstring>
#include <string>

#include "driver/core/field_parsers.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

// Consulted one bit at a time, and only for a key that neither file holds: ReadPrinterInfoFlags
// then sets the flag if its bit is on here.
constexpr DWORD kDefaultFlags = 0x01842C2E;
constexpr char16_t kDefaultPaperSize[] = u"23, 0, 1, 2,24, 3, 5, 6,26, 7, 8,27,28,22,25,9,10,11,12,13,30,15,31,16,20,17,18,19";
// Stands in for a missing mask in both tables that carry one, the paper sources and the media
// rows.
constexpr char16_t kDefaultSourceMask[] = u"TRAY.12345AMD_ + STK.UD + FIN.UD + EJS22344L22344S";
// Holds 15 numbers, fewer than the slots, so with this default the remaining selectors and slots
// stay at the zero they were cleared to.
constexpr char16_t kDefaultGraySelectors[] = u"3,3,2,3,3,2,3,3,2,3,3,2,3,3,2";

struct FlagKey {
  DWORD bit;
  const char16_t* key;
};
// HeiseFont is left out of this table because it also depends on the language of USER.EXE;
// ReadPrinterInfoFlags handles it after the loop.
const FlagKey kFlagKeys[] = {
    {kCapTrue1200, u"True1200"},
    {kCapResidentFont, u"ResidentFont"},
    {kCapJapan, u"Japan"},
    {kCapA3Printer, u"A3Printer"},
    {kCapNoWatermark, u"NoWatermark"},
    {kCapDuplex, u"Duplex"},
    {kCapDirectRaster, u"DirectRaster"},
    {kCapEnvRotate, u"EnvRotate"},
    {kCapCollate, u"Collate"},
    {kCapFontSubstitution, u"FontSubstitution"},
    {kCapDuplexOption, u"DuplexOption"},
    {kCapFast600, u"Fast600"},
    {kCapOnlyFast600, u"OnlyFast600"},
    {kCapMonochrome, u"Monochrome"},
    {kCapReversePortrait, u"ReversePortrait"},
    {kCapMKK, u"MKK"},
    {kCapGL2, u"GL2"},
    {kCapMTPShortFeed, u"MTP_ShortFeed"},
    {kCapFinisher, u"Finisher"},
    {kCapWideUserDefinePaper, u"WideUserDefinePaper"},
    {kCapMPTDuplex, u"MPT_Duplex"},
    {kCapEnvMode, u"EnvMode"},
    {kCapShortMenu, u"ShortMenu"},
    {kCapValCode, u"ValCode"},
    {kCapColorOnly, u"ColorOnly"},
};

using Value = ValueBuffer;

// The key's value, or `fallback` when both files lack it.
Value ReadText(const ModelFiles& files, LPCWSTR section, LPCWSTR key, LPCWSTR fallback) {
  // A null fallback counts as an empty text, so the result can be parsed in either case.
  std::u16string s;
  if (!ReadModelKey(files, section, key, s)) s = fallback ? fallback : u"";
  return Value(s);
}

// Returns 2 when neither file has the key, which lets the caller tell "not stated" from a stated
// value and apply its own default.
int YesNo(const ModelFiles& files, LPCWSTR key) {
  std::u16string s;
  if (!ReadModelKey(files, u"PRINTERINFO", key, s)) return 2;
  Value v(s);
  LPWSTR c = v.text;
  return ParseYesNoField(&c);
}

// A paper list: 1 to 64 row indexes below the paper row count (an empty or
// unusable list holds row 0).
void ReadPaperList(const ModelFiles& files, LPCWSTR key, LPCWSTR fallback, LPCWSTR orderKey, INT orderDefault,
                   PaperList& list) {
  // The rows are checked against PaperRowCount, so the common paper table must be loaded before
  // any model list is read; LoadModelData keeps that order.
  Value v = ReadText(files, u"PRINTERINFO", key, fallback);
  DWORD rows[kMaxPapers];
  size_t n = ParseNumberList(v.text, rows, kMaxPapers);
  std::memset(&list, 0, sizeof list);
  size_t kept = 0;
  // Rows out of range are dropped and the rest close up: with 30 paper rows, "23,40,1" becomes 23,
  // 1 with a count of 2.
  for (size_t i = 0; i < n; ++i)
    if (rows[i] < PaperRowCount()) list.rows[kept++].set(rows[i]);
  // The count never falls to 0. The record was cleared above, so an empty list ends up as one
  // entry naming row 0.
  list.count.set(static_cast<WORD>(kept ? kept : 1));
  list.defaultIndex.set(static_cast<DWORD>(ReadModelInt(files, u"PRINTERINFO", orderKey, orderDefault)));
}

// Works like ReadPaperList with the table size passed in, except that an empty list keeps a count
// of 0.
void ReadIndexList(const ModelFiles& files, LPCWSTR key, LPCWSTR fallback, LPCWSTR orderKey, DWORD rowsInTable,
                   IndexList& list) {
  Value v = ReadText(files, u"PRINTERINFO", key, fallback);
  DWORD rows[kMaxListEntries];
  size_t n = ParseNumberList(v.text, rows, kMaxListEntries);
  std::memset(&list, 0, sizeof list);
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (rows[i] < rowsInTable) list.rows[kept++].set(rows[i]);
  list.count.set(static_cast<WORD>(kept));
  list.defaultIndex.set(ReadModelInt(files, u"PRINTERINFO", orderKey, 0));
}

// [DITHER]: 32 selectors; 1, 2 or 3 name a gray table and fill the slot
// with its number. Other values, and positions past the list, leave the
// byte and the slot as they were.
void ReadGraySelectors(const ModelFiles& files, LPCWSTR key, BYTE* selectors, ze::Le64* slots) {
  Value v = ReadText(files, u"DITHER", key, kDefaultGraySelectors);
  DWORD values[kGraySlots];
  size_t n = ParseNumberList(v.text, values, kGraySlots);
  for (size_t i = 0; i < n; ++i) {
    // Only 1 to 3 get through, which keeps the entry within the range IsValidModelEntry demands
    // when it is later read back from a cache.
    if (values[i] < 1 || values[i] > 3) continue;
    selectors[i] = static_cast<BYTE>(values[i]);
    slots[i].set(values[i]);
  }
}

// The stored code is the position in the list, so "ENU" gives 2; reordering the names would change
// the meaning of stored records. The match is exact, case included, and an unknown name gives 0,
// the same as "COM".
WORD LocationCode(const Value& v) {
  static const char16_t* kCodes[] = {u"COM", u"JPN", u"ENU", u"ENG", u"AOS"};
  for (WORD i = 0; i < 5; ++i)
    if (std::u16string_view(v.text) == kCodes[i]) return i;
  return 0;
}

void ReadFontSubstitutions(const ModelFiles& files, ModelEntry& e) {
  // Japan reads its keys from 1 and other countries from 5, but the rows are filled from 0 either
  // way.
  const int first = IsJapanCountry() ? 1 : 5;
  size_t row = 0;
  for (int key = first; row < kFontSubstRows; ++key, ++row) {
    std::u16string s;
    // The first missing key ends the list, even if higher numbers exist. Only the default file is
    // consulted here, not the custom one.
    if (!ReadFileKey(files.defaultFile, u"SUBSTTABLE", ze::Utf8ToUtf16(std::to_string(key)).c_str(), s)) break;
    Value v(s);
    LPWSTR c = v.text;
    size_t len = 0;
    LPWSTR face = ParseQuotedStringField(&c, &len);
    // The parser hands back a pointer and a length, so the text is copied by length before it is
    // stored; a field that is not there becomes an empty name.
    e.fontSubst[row].faceName.set(std::u16string(face ? face : u"", face ? len : 0).c_str(), 63);
    // Steps over the separator, but never past the terminator, so a value that ends early yields
    // empty fields instead of reading beyond the buffer.
    if (*c) ++c;
    LPWSTR device = ParseQuotedStringField(&c, &len);
    e.fontSubst[row].deviceFont.set(std::u16string(device ? device : u"", device ? len : 0).c_str(), 63);
    if (*c) ++c;
    e.fontSubst[row].value.set(static_cast<SHORT>(ParseSignedNumberField(&c)));
  }
  // The count is the full table size even when the loop stopped early; the unread rows are zero
  // because LoadModelEntry cleared the entry first.
  e.fontSubstCount.set(kFontSubstRows);
}

// The values start as the defaults, so a model without the key gets all eight of them unchanged.
void ReadSizeLimits(const ModelFiles& files, LPCWSTR key, const SHORT (&defaults)[8], SizeLimits& out) {
  LONG values[8];
  for (int i = 0; i < 8; ++i) values[i] = defaults[i];
  std::u16string s;
  if (ReadModelKey(files, u"USERFREESIZE", key, s)) {
    Value v(s);
    ParseSignedNumberList(v.text, values, 8);
  }
  // This order is the order of the numbers in the key and in the defaults: maximum width and
  // height in Mm, the same in Dots, then the minimums. For UDDPIChange_Portrait that makes
  // maxWidthMm 3280 and minHeightDots 1500.
  ze::LeI16* fields[] = {&out.maxWidthMm, &out.maxHeightMm, &out.maxWidthDots, &out.maxHeightDots,
                         &out.minWidthMm, &out.minHeightMm, &out.minWidthDots, &out.minHeightDots};
  for (int i = 0; i < 8; ++i) fields[i]->set(static_cast<SHORT>(values[i]));
}

void ReadUserFreeSizeLimits(const ModelFiles& files, ModelEntry& e) {
  // Each landscape set is its portrait set with width and height exchanged. In the defaults the
  // Dots figures are the Mm figures times 300/254, rounded: 3280 gives 3874 and 2970 gives 3508. A
  // changed default has to keep both relations.
  struct Set {
    LPCWSTR key;
    SHORT defaults[8];
    SizeLimits CustomSizeLimits::*field;
  } static const kSets[] = {
      {u"UDDPIChange_Portrait", {3280, 4572, 3874, 5400, 762, 1270, 900, 1500}, &CustomSizeLimits::dpiChangePortrait},
      {u"UDDPIChange_Landscape", {4572, 3280, 5400, 3874, 1270, 762, 1500, 900}, &CustomSizeLimits::dpiChangeLandscape},
      {u"UDFreeSize_Portrait", {3280, 12000, 3874, 14173, 762, 1270, 900, 1500}, &CustomSizeLimits::freeSizePortrait},
      {u"UDFreeSize_Landscape", {12000, 3280, 14173, 3874, 1270, 762, 1500, 900}, &CustomSizeLimits::freeSizeLandscape},
      {u"UDFinisherSize_Portrait", {2970, 12000, 3508, 14173, 1000, 1480, 1181, 1748}, &CustomSizeLimits::finisherPortrait},
      {u"UDFinisherSize_Landscape", {12000, 2970, 14173, 3508, 1480, 1000, 1748, 1181}, &CustomSizeLimits::finisherLandscape},
  };
  for (const Set& s : kSets) ReadSizeLimits(files, s.key, s.defaults, e.limits.*s.field);
}

void ReadSourceMasks(const ModelFiles& files, ModelEntry& e) {
  // Keys count from 1 and rows from 0, so key "1" fills row 0. Every paper row gets a mask,
  // whether or not the model lists that paper.
  for (WORD i = 0; i < PaperRowCount() && i < kMaxPapers; ++i) {
    Value v = ReadText(files, u"PaperSourceType", ze::Utf8ToUtf16(std::to_string(i + 1)).c_str(), kDefaultSourceMask);
    e.sourceMasks[i].set(ParseSourceMask(v.text));
  }
}

void ReadMediaRows(const ModelFiles& files, ModelEntry& e) {
  // Ids and names come from the built-in table; the file can change only the source mask of a row.
  size_t count = BuiltInMediaRowCount();
  for (size_t i = 0; i < count; ++i) {
    const BuiltInMediaRow& m = BuiltInMediaRowAt(i);
    MediaRow& row = e.media[i];
    row.mediaId.set(m.mediaId);
    row.nameId.set(m.nameId);
    row.value.set(m.value);
    Value v = ReadText(files, u"AllMediatype", ze::Utf8ToUtf16(std::to_string(i + 1)).c_str(), kDefaultSourceMask);
    row.sourceMask.set(ParseSourceMask(v.text));
  }
  // ReadModelCapabilities filtered the media list by this same count, so its row numbers agree
  // with what IsValidModelEntry checks.
  e.mediaCount.set(static_cast<WORD>(count));
}

// The HeiseFont key counts only on a system whose USER.EXE is Japanese.
bool JapaneseUserExe() {
  // 1041 is the Windows language id of Japanese and 932 its Shift-JIS code page; both must match.
  WORD language = 0, codePage = 0;
  return GetUserExeTranslation(&language, &codePage) && language == 1041 && codePage == 932;
}

}  // namespace

DWORD ReadPrinterInfoFlags(const ModelFiles& files) {
  DWORD flags = 0;
  for (const FlagKey& f : kFlagKeys) {
    int v = YesNo(files, f.key);
    // A stated value beats the default in both directions: 1 sets the bit, 2 falls back to
    // kDefaultFlags, and anything else leaves the bit clear even where the default has it on.
    if (v == 1 || (v == 2 && (kDefaultFlags & f.bit))) flags |= f.bit;
  }
  // Requires an explicit 1, so a missing key (2) leaves the flag off.
  if (JapaneseUserExe() && YesNo(files, u"HeiseFont") == 1) flags |= kCapHeiseFont;
  return flags;
}

// Outside Japan the list in use is replaced, default index included, by the inch or millimetre
// list. Those two are not altered, so the call can be repeated, as GetModelCaps does when the
// country setting may have changed.
void ApplyCountryPaperList(ModelCaps& caps) {
  if (IsJapanCountry()) return;
  const PaperList& from = IsLetterCountry() ? caps.papersInch : caps.papersMm;
  std::memcpy(&caps.papers, &from, sizeof from);
}

void ReadModelCapabilities(ModelCaps& caps, LPCWSTR model, const ModelFiles& files) {
  // Later steps write only the entries they find and rely on the rest being zero.
  std::memset(&caps, 0, sizeof caps);
  caps.infoType.set(static_cast<WORD>(ReadModelInt(files, u"PRINTERINFO", u"InfoType", 0)));
  caps.modelName.set(model, 64);
  caps.flags.set(ReadPrinterInfoFlags(files));
  caps.logoBitmapId.set(static_cast<DWORD>(ReadModelInt(files, u"PRINTERINFO", u"iLogoBmpID", 1)));
  ReadPaperList(files, u"PaperSize", kDefaultPaperSize, u"PaperOrder", 1, caps.papers);
  ReadPaperList(files, u"PaperSize_inch", u"", u"PaperOrder_inch", 0, caps.papersInch);
  ReadPaperList(files, u"PaperSize_mm", u"", u"PaperOrder_mm", 0, caps.papersMm);
  ReadIndexList(files, u"Source", u"0,1,2,3,4,5,7", u"SourceOrder", kSourceRows, caps.sources);
  ReadIndexList(files, u"PaperType", u"", u"PaperTypeOrder", kExtraSourceRows, caps.extraSources);
  ReadIndexList(files, u"MediaType", u"13,4,3,0,1,2,9,11,12,5,6,7,8", u"MediatypeOrder",
                static_cast<DWORD>(BuiltInMediaRowCount()), caps.media);
  // Mesh and line share one selector array, mesh in the first kGraySlots bytes and line in the
  // next, while their slots are separate.
  ReadGraySelectors(files, u"UDlpgrayEntryMesh", caps.graySelectors, caps.grayMesh);
  ReadGraySelectors(files, u"UDlpgrayEntryLine", caps.graySelectors + kGraySlots, caps.grayLine);
  Value v = ReadText(files, u"PRINTERINFO", u"dwDefAvlMemory", u"3696");
  LPWSTR c = v.text;
  caps.defaultAvailableMemory.set(ParseNumberField(&c));
  caps.pagesPerMinute.set(static_cast<WORD>(ReadModelInt(files, u"PRINTERINFO", u"wPPM", 30)));
  caps.modelId.set(static_cast<WORD>(ReadModelInt(files, u"PRINTERINFO", u"wModelID", 1)));
  v = ReadText(files, u"PRINTERINFO", u"wFinisherType", u"PUNCH.2____ + TRAY.___45");
  caps.finisherType.set(ParseFinisherType(v.text));
  v = ReadText(files, u"PRINTERINFO", u"QualityType", u"3,2,1,0");
  LONG quality[kQualityRows] = {-1, -1, -1, -1};
  ParseSignedNumberList(v.text, quality, kQualityRows);
  // Numbers outside the quality rows are stored as -1, the one value below 0 that
  // IsValidModelEntry accepts.
  for (size_t i = 0; i < kQualityRows; ++i)
    caps.qualityRows[i].set(static_cast<SHORT>(quality[i] < -1 || quality[i] > kLastQualityRow ? -1 : quality[i]));
  caps.letterCountry.set(IsLetterCountry() ? 1 : 0);
  v = ReadText(files, u"PRINTERINFO", u"IntrayType", u"TRAY.________");
  caps.intrayType.set(ParseIntrayType(v.text));
  caps.location.set(LocationCode(ReadText(files, u"PRINTERINFO", u"Location", u"COM")));
  caps.uiResHighOnly.set(static_cast<WORD>(ReadModelInt(files, u"PRINTERINFO", u"UiResHighOnly", 0)));
  // Has to come after all three paper lists are read, since it copies one of them over another.
  ApplyCountryPaperList(caps);
}

void LoadModelEntryFromDataFiles(LPCWSTR model, ModelEntry& e) {
  const ModelFiles files = GetModelFiles(model);
  ReadModelCapabilities(e.caps, model, files);
  ReadModelDefaults(e, model, files.defaultFile, BuiltInModelDefaults(), kDefaultFilePass);
  // The second pass uses the result of the first as its base while writing to the same entry, so
  // the base is a separate copy.
  ModelDefaults first;
  std::memcpy(&first, &e.defaults, sizeof first);
  ReadModelDefaults(e, model, files.customFile, first, kCustomFilePass);
  ReadFontSubstitutions(files, e);
  ReadSourceMasks(files, e);
  ReadUserFreeSizeLimits(files, e);
  ReadMediaRows(files, e);
  // Needs the flags read above. It runs only when an entry is built from the data files, not when
  // it comes from a cache.
  if (e.caps.flags.get() & kCapValCode) WriteValCodeDataPath();
}
