/*
 * Keeps two lists of custom papers, ordinary and long, in global memory blocks and answers
 * numbered queries about them. A build reads an INI section: the id list goes through ParseIds,
 * each id's definition is split by ReadName and NextNumber, and the result is a header followed by
 * one record slot per id. Query locks such a block through LockedList, filters by size limits and
 * hands matching records to a callback that writes 16-bit words. Reloading compares the INI's
 * update number with the one in the block. Merging changes the INI and that number, so the lists
 * in memory follow at their next reload. A list that has not been built answers kNone.
 */
#include "driver/core/user_papers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kEntryChars = 2048;
// Both buffer sizes count the terminating null, so an id list holds at most 2047 characters and a
// definition 255; the profile call cuts off longer text.
constexpr DWORD kDefinitionChars = 256;
constexpr size_t kMaxMergedIds = 128;

// Reload, the long-list load and the release replace or clear these blocks under the module lock.
// An empty handle means "not built", which differs from a built block with a count of 0.
ze::GlobalBlock g_userPapers;
ze::GlobalBlock g_longPapers;

// The INI names of one list, from the module's own strings.
struct ListNames {
  WCHAR section[64], count[64], entry[64], key[64], update[64];
};

ListNames NamesOf(bool longPapers) {
  ListNames n{};
  LoadModuleString(longPapers ? kStrLongPaperSection : kStrUserPaperSection, n.section, 64);
  LoadModuleString(longPapers ? kStrLongPaperCount : kStrUserPaperCount, n.count, 64);
  LoadModuleString(longPapers ? kStrLongPaperEntry : kStrUserPaperEntry, n.entry, 64);
  LoadModuleString(longPapers ? kStrLongPaperKey : kStrUserPaperKey, n.key, 64);
  LoadModuleString(longPapers ? kStrLongPaperUpdate : kStrUserPaperUpdate, n.update, 64);
  return n;
}

// "Paper%d" with an id; empty unless the format asks for exactly one number.
std::u16string KeyFor(LPCWSTR format, WORD id) {
  // The pattern comes from the module's strings and is used as a format, so one asking for
  // anything but a single number is refused before formatting. Callers take the empty result as
  // "skip this id".
  if (!ze::FormatConversionsAre(std::u16string_view(format), "d")) return {};
  return ze::FormatW(format, static_cast<int>(id));
}

// The ids of a "PaperEntry" list, each with whether a comma follows it.
struct Id {
  WORD id;
  bool comma;
};
// Stops at the first id that no comma follows, at the end of the text or at max. "256,257" gives
// 256 with a comma and 257 without; "256,257," gives both with one. Blanks are not skipped, so
// "256, 257" ends with an id of 0 read at the blank.
std::vector<Id> ParseIds(LPCWSTR list, size_t max) {
  std::vector<Id> ids;
  const WCHAR* p = list;
  while (*p && ids.size() < max) {
    LONG v = 0;
    int n = ParseDecimalInt(p, &v);
    p += n;
    bool comma = *p == u',';
    ids.push_back({static_cast<WORD>(v), comma});
    if (!comma) break;
    ++p;
  }
  return ids;
}

// The next decimal number of a definition and its optional comma.
DWORD NextNumber(const WCHAR*& p, bool* negative = nullptr) {
  // A sign is consumed only for callers that pass `negative`; they get the magnitude back and
  // apply the sign themselves.
  if (negative) {
    *negative = *p == u'-';
    if (*negative) ++p;
  }
  LONG v = 0;
  // With no digit at p the value is 0 and p stays put, so the fields missing from a short
  // definition all read as 0.
  p += ParseDecimalInt(p, &v);
  if (*p == u',') ++p;
  return static_cast<DWORD>(v);
}

// The name up to the first comma (39 characters kept); p moves past it.
void ReadName(const WCHAR*& p, ze::LeText<40>& name) {
  const WCHAR* start = p;
  while (*p && *p != u',') ++p;
  std::u16string text(start, static_cast<size_t>(p - start));
  name.set(text.c_str(), 39);
  if (*p == u',') ++p;
}

// Builds a list block from the section. The record count is capped by the
// ids the list names, so a large "numDefine" allocates nothing it cannot
// fill, and stays a 16-bit number.
ze::GlobalBlock BuildUserPaperBlock(LPCWSTR ini, const ListNames& names, WORD highestFloor = kFirstUserPaperId,
                             bool countCommaIdsOnly = false, DWORD entryChars = kEntryChars,
                             DWORD definitionChars = kDefinitionChars) {
  // A count of zero or less still leads to a block with just a header. Such a list answers queries
  // with a count of 0 instead of kNone.
  const INT declared = static_cast<INT>(GetPrivateProfileIntW(names.section, names.count, 0, ini));
  const WORD update = static_cast<WORD>(GetPrivateProfileIntW(names.section, names.update, 0, ini));
  WCHAR list[kEntryChars];
  GetPrivateProfileStringW(names.section, names.entry, u"", list, std::min(entryChars, kEntryChars), ini);
  std::vector<Id> ids = declared > 0 ? ParseIds(list, static_cast<size_t>(declared)) : std::vector<Id>();
  // Families that end the list at an id without a comma do not count it.
  if (countCommaIdsOnly && !ids.empty() && !ids.back().comma) ids.pop_back();
  // GHND zeroes the memory, and an id whose definition is missing keeps its slot as an all-zero
  // record. The slot has id 0, which no single-paper query can match, but it is still part of the
  // header's count.
  ze::GlobalBlock block(GlobalAlloc(GHND, sizeof(UserPaperHeader) + ids.size() * sizeof(UserPaperRecord)));
  auto* base = block ? static_cast<BYTE*>(GlobalLock(block.get())) : nullptr;
  if (!base) return {};
  UserPaperHeader header{};
  // The highest id starts at the floor, so code 11 reports at least that value even for an empty
  // list.
  WORD highest = highestFloor;
  for (size_t i = 0; i < ids.size(); ++i) {
    std::u16string key = KeyFor(names.key, ids[i].id);
    WCHAR value[kDefinitionChars];
    if (key.empty() || GetPrivateProfileStringW(names.section, key.c_str(), u"", value,
                                                std::min(definitionChars, kDefinitionChars), ini) == 0)
      continue;
    UserPaperRecord r{};
    r.id.set(ids[i].id);
    highest = std::max(highest, ids[i].id);
    // The order is name, width, length, envelope, inch flag. "A5,1480,2100,0,1" becomes width
    // 1480, length 2100 (tenths of a millimetre), envelope 0 and inch 1; the flag looks at one
    // character and anything but "1" is 0.
    const WCHAR* p = value;
    ReadName(p, r.name);
    r.width.set(static_cast<WORD>(NextNumber(p)));
    r.length.set(static_cast<WORD>(NextNumber(p)));
    r.envelope.set(static_cast<WORD>(NextNumber(p)));
    r.inch.set(*p == u'1' ? 1 : 0);
    std::memcpy(base + sizeof header + i * sizeof r, &r, sizeof r);
  }
  header.highestId.set(highest);
  header.count.set(static_cast<WORD>(ids.size()));
  header.updateNo.set(update);
  std::memcpy(base, &header, sizeof header);
  GlobalUnlock(block.get());
  return block;
}

// Works like the user paper build, with a longer record and a different count. Just the last id
// can lack a comma, so the count is the number of ids or one less; that last record is still
// stored and still raises the highest id.
ze::GlobalBlock BuildLongPaperBlock(LPCWSTR ini, const ListNames& names) {
  const INT declared = static_cast<INT>(GetPrivateProfileIntW(names.section, names.count, 0, ini));
  const WORD update = static_cast<WORD>(GetPrivateProfileIntW(names.section, names.update, 0, ini));
  WCHAR list[512];
  GetPrivateProfileStringW(names.section, names.entry, u"", list, 512, ini);
  std::vector<Id> ids = declared > 0 ? ParseIds(list, static_cast<size_t>(declared)) : std::vector<Id>();
  ze::GlobalBlock block(GlobalAlloc(GHND, sizeof(LongPaperHeader) + ids.size() * sizeof(LongPaperRecord)));
  auto* base = block ? static_cast<BYTE*>(GlobalLock(block.get())) : nullptr;
  if (!base) return {};
  LongPaperHeader header{};
  WORD highest = kFirstLongPaperId;
  WORD counted = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    // An id without a comma after it is read but not counted.
    if (ids[i].comma) ++counted;
    std::u16string key = KeyFor(names.key, ids[i].id);
    WCHAR value[kDefinitionChars];
    if (key.empty() || GetPrivateProfileStringW(names.section, key.c_str(), u"", value, kDefinitionChars, ini) == 0)
      continue;
    LongPaperRecord r{};
    r.id.set(ids[i].id);
    highest = std::max(highest, ids[i].id);
    const WCHAR* p = value;
    ReadName(p, r.name);
    for (ze::Le16& f : r.field1to7) f.set(static_cast<WORD>(NextNumber(p)));
    bool negative = false;
    // The eighth and eleventh fields may carry a minus sign. NextNumber sets `negative` afresh at
    // both calls, so the first sign does not leak into the second.
    DWORD v = NextNumber(p, &negative);
    r.field8.set(negative ? -static_cast<LONG>(v) : static_cast<LONG>(v));
    r.field9.set(NextNumber(p));
    r.field10.set(static_cast<WORD>(NextNumber(p)));
    v = NextNumber(p, &negative);
    r.field11.set(negative ? -static_cast<LONG>(v) : static_cast<LONG>(v));
    r.field12.set(NextNumber(p));
    for (int f = 0; f < 3; ++f) r.field13to17[f].set(static_cast<WORD>(NextNumber(p)));
    // Fields 16 and 17 by their first character.
    r.field13to17[3].set(*p == u'1' ? 1 : 0);
    while (*p && *p != u',') ++p;
    // Field 16 is judged by its first character without NextNumber, so the rest of it and its
    // comma have to be stepped over by hand before field 17 is looked at.
    if (*p == u',') ++p;
    r.field13to17[4].set(*p == u'1' ? 1 : *p == u'2' ? 2 : 0);
    std::memcpy(base + sizeof header + i * sizeof r, &r, sizeof r);
  }
  header.highestId.set(highest);
  header.count.set(std::min<WORD>(counted, static_cast<WORD>(ids.size())));
  header.updateNo.set(update);
  std::memcpy(base, &header, sizeof header);
  GlobalUnlock(block.get());
  return block;
}

// Rebuilds a list when there is none yet or when the INI's update number differs from the block's.
// An edit of the INI that leaves the number alone is therefore not picked up. If the build fails,
// the handle stays empty and the next call tries again.
void Reload(bool longPapers) {
  ModuleLockHold hold;
  LPCWSTR ini = MachineIniPath();
  // Three nulls make Windows flush its cached copy of the INI, so the reads below see the current
  // file.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini);
  const ListNames names = NamesOf(longPapers);
  const WORD update = static_cast<WORD>(GetPrivateProfileIntW(names.section, names.update, 0, ini));
  ze::GlobalBlock& current = longPapers ? g_longPapers : g_userPapers;
  if (current) {
    // The header is read as a UserPaperHeader for both lists, which requires the update number to
    // sit at the same offset in LongPaperHeader. If the lock fails, the block counts as outdated
    // and is rebuilt.
    auto* h = static_cast<const UserPaperHeader*>(GlobalLock(current.get()));
    bool same = h && h->updateNo.get() == update;
    if (h) GlobalUnlock(current.get());
    if (same) return;
    current.reset();
  }
  current = longPapers ? BuildLongPaperBlock(ini, names) : BuildUserPaperBlock(ini, names);
}

std::u16string Fixed(DWORD value, int decimals) {
  // Ten digits, a point and the terminator need 12 characters at most, so 24 are enough for any
  // DWORD with the one to three decimals used here.
  WCHAR buf[24];
  FormatFixedPoint(buf, value, decimals);
  return buf;
}

// Sizes are in tenths of a millimetre and both ends of the range are allowed. Long papers take a
// fixed minimum height of 127 (12.7 mm) in place of the model's.
bool Fits(const SizeLimits* limits, WORD width, WORD height, bool longPaper) {
  if (!limits) return false;
  if (width > limits->maxWidthMm.get() || width < limits->minWidthMm.get()) return false;
  if (longPaper) return height <= limits->maxHeightMm.get() && height >= 127;
  return height <= limits->maxHeightMm.get() && height >= limits->minHeightMm.get();
}

// A view of one locked list block, for the time of one query.
template <typename Header, typename Record>
class LockedList {
 public:
  // Tries the lock up to ten times and gives up a block too small for its header. That check keeps
  // the subtraction in Count from wrapping below zero. Ok() must be true before header(), Count()
  // or At() is called, since they read through base_ unchecked.
  explicit LockedList(HGLOBAL block) : block_(block) {
    for (int i = 0; block_ && !base_ && i < 10; ++i) base_ = static_cast<BYTE*>(GlobalLock(block_));
    if (base_ && GlobalSize(block_) < sizeof(Header)) Release();
  }
  ~LockedList() { Release(); }
  bool Ok() const { return base_ != nullptr; }
  Header header() const {
    Header h;
    std::memcpy(&h, base_, sizeof h);
    return h;
  }
  size_t Count() const {
    // The header's count is limited to the records the block has room for, so an index below
    // Count() stays inside the block.
    size_t room = (GlobalSize(block_) - sizeof(Header)) / sizeof(Record);
    return std::min<size_t>(header().count.get(), room);
  }
  Record At(size_t i) const {
    Record r;
    std::memcpy(&r, base_ + sizeof(Header) + i * sizeof(Record), sizeof r);
    return r;
  }

 private:
  void Release() {
    if (base_) GlobalUnlock(block_);
    base_ = nullptr;
  }
  HGLOBAL block_;
  BYTE* base_ = nullptr;
};

// Writes `words` 16-bit words at out and moves it on.
void Put(WORD*& out, const void* data, size_t words) {
  // A null output is skipped silently, so a caller can run a whole-list query without a buffer
  // just to learn how many records it would write.
  if (!out) return;
  std::memcpy(out, data, words * 2);
  out += words;
}
void PutWord(WORD*& out, WORD v) { Put(out, &v, 1); }
void PutDword(WORD*& out, DWORD v) {
  // The low word goes first, which matches a little-endian DWORD while needing no more than 16-bit
  // alignment of the output.
  WORD w[2] = {static_cast<WORD>(v), static_cast<WORD>(v >> 16)};
  Put(out, w, 2);
}
void PutText(WORD*& out, const std::u16string& text, size_t words) {
  if (!out) return;
  // The field is zero-filled and the text cut to words - 1 characters, so it ends in a null and
  // has a fixed width whatever the name's length.
  std::vector<WORD> buf(words, 0);
  for (size_t i = 0; i < text.size() && i + 1 < words; ++i) buf[i] = text[i];
  Put(out, buf.data(), words);
}

std::u16string NameOf(const ze::LeText<40>& name, size_t max) {
  WCHAR buf[40];
  name.copy(buf, 40);
  std::u16string s(buf);
  return s.substr(0, max);
}

// The name part of a user paper's display text (the list's and the
// capability answers' paper names); the short-name query keeps 12.
constexpr size_t kUserDisplayNameChars = 25;

std::u16string UserDisplayText(const UserPaperRecord& r, HMODULE strings) {
  WCHAR unit[32] = {};
  std::u16string w, h;
  if (r.inch.get() == 0) {
    w = Fixed(r.width.get(), 1);
    h = Fixed(r.length.get(), 1);
    LoadResString(strings, 2902, unit, 32);
  } else {
    // Turns tenths of a millimetre into hundredths of an inch, rounded to nearest: 2159 gives
    // (215900 + 127) / 254 = 850, shown as 8.50.
    auto inch = [](WORD v) { return static_cast<DWORD>((v * 100 + 127) / 254); };
    w = Fixed(inch(r.width.get()), 2);
    // A length of 1820 would round to 717; the exception shows it as 7.16.
    h = Fixed(r.length.get() == 1820 ? inch(1820) - 1 : inch(r.length.get()), 2);
    LoadResString(strings, 2903, unit, 32);
  }
  return NameOf(r.name, kUserDisplayNameChars) + u" " + w + u" x " + h + unit;
}

std::u16string LongDisplayText(const LongPaperRecord& r) {
  // The fourth field picks the unit: 0 shows the first two fields as millimetres with one decimal,
  // any other value shows fields 14 and 15 as inches with three. The inch sizes are stored
  // numbers, not converted from the metric ones.
  if (r.field1to7[3].get() == 0)
    return NameOf(r.name, 12) + u" " + Fixed(r.field1to7[0].get(), 1) + u" x " + Fixed(r.field1to7[1].get(), 1) + u"mm";
  return NameOf(r.name, 12) + u" " + Fixed(r.field13to17[1].get(), 3) + u" x " + Fixed(r.field13to17[2].get(), 3) +
         u"in";
}

// The steps both queries share; `emit` writes one record's output.
template <typename Header, typename Record, typename Emit>
WORD Query(HGLOBAL block, const SizeLimits* limits, WORD operation, WORD* out, WORD paperId, bool longPapers, Emit emit) {
  // What the returned word means depends on the query: the highest id for code 11, the first id
  // for codes 1 and 15 over the whole list, the number of records for other whole-list codes, and
  // the following id for a single paper.
  ModuleLockHold hold;  // a reload replaces the block under this lock
  LockedList<Header, Record> list(block);
  if (!list.Ok()) return kNone;
  const WORD code = operation & 0xFF;
  const size_t count = list.Count();
  // Codes 11 and 1 are answered before the limits come into play, so they describe the whole list,
  // including papers that do not fit.
  if (code == 11) return list.header().highestId.get();
  if (code == 1) {
    if (out) out[0] = static_cast<WORD>(count);
    return count ? list.At(0).id.get() : 0;
  }
  static const SizeLimits kBuiltInLimits = [] {
    SizeLimits l{};
    const SHORT v[8] = {3280, 12000, 3874, 14173, 762, 1270, 900, 1500};
    ze::LeI16* f[] = {&l.maxWidthMm, &l.maxHeightMm, &l.maxWidthDots, &l.maxHeightDots,
                      &l.minWidthMm, &l.minHeightMm, &l.minWidthDots, &l.minHeightDots};
    for (int i = 0; i < 8; ++i) f[i]->set(v[i]);
    return l;
  }();
  // A model without limits of its own is measured against the built-in ones, so Fits gets a
  // non-null pointer from here.
  if (!limits) limits = &kBuiltInLimits;
  auto keep = [&](bool fits) {
    // The no-filter bit outranks the invert bit; with both set, all records are kept.
    if (operation & kQueryNoFilter) return true;
    return (operation & kQueryInvertFilter) ? !fits : fits;
  };
  auto fitsOf = [&](const Record& r) {
    // The record type is told apart by its size, so the two record structs must not become equally
    // large.
    if constexpr (sizeof(Record) == sizeof(UserPaperRecord))
      return Fits(limits, r.width.get(), r.length.get(), false);
    else
      return Fits(limits, r.field1to7[0].get(), r.field1to7[1].get(), true);
  };
  WORD* cursor = out;
  WORD written = 0, firstLeft = 0;
  if (paperId == 0) {
    for (size_t i = 0; i < count; ++i) {
      Record r = list.At(i);
      if (!keep(fitsOf(r))) continue;
      if (!written) firstLeft = r.id.get();
      ++written;
      emit(cursor, r, code);
    }
    // Emit writes nothing for code 15, so the first word is free for the number of kept records,
    // and the first kept id is returned.
    if (code == 15) {
      if (out) out[0] = written;
      return written ? firstLeft : 0;
    }
    return written;
  }
  for (size_t i = 0; i < count; ++i) {
    Record r = list.At(i);
    // With duplicate ids the first record answers.
    if (r.id.get() != paperId) continue;
    const bool fits = fitsOf(r);
    if (keep(fits)) {
      emit(cursor, r, code);
      if (code == 15 && out) out[0] = 1;
    }
    // Lets a caller walk the list from paper to paper; 0 marks the end. The high bit tells that
    // the requested paper, not the next one, is outside the limits, whatever the filter bits say:
    // next id 257 after a paper that does not fit returns 0x8101.
    WORD next = i + 1 < count ? list.At(i + 1).id.get() : 0;
    return static_cast<WORD>(next | (fits ? 0 : 0x8000));
  }
  (void)longPapers;
  return kNone;
}

// Copies one section of the shared data file's predefined papers into the
// machine INI: data-file entries first, the user's own after them.
void Merge(LPCWSTR shared, bool longPapers) {
  if (!shared || !*shared) return;
  const ListNames names = NamesOf(longPapers);
  LPCWSTR ini = MachineIniPath();
  // The data file's count and list have fixed key names, while the INI side uses the names from
  // the module's strings. Without a positive count in the data file, the INI is left untouched.
  const INT declared = static_cast<INT>(GetPrivateProfileIntW(names.section, u"numDefine", 0, shared));
  if (declared <= 0) return;
  WCHAR dataList[kEntryChars], iniList[512];
  GetPrivateProfileStringW(names.section, u"PaperEntry", u"", dataList, longPapers ? 512 : kEntryChars, shared);
  GetPrivateProfileStringW(names.section, names.entry, u"", iniList, 512, ini);
  std::vector<Id> fromData = ParseIds(dataList, std::min<size_t>(static_cast<size_t>(declared), kMaxMergedIds));
  std::vector<Id> fromIni = ParseIds(iniList, kMaxMergedIds);
  for (const Id& id : fromData) {
    std::u16string key = KeyFor(u"Paper%d", id.id), iniKey = KeyFor(names.key, id.id);
    WCHAR value[kDefinitionChars];
    if (key.empty() || iniKey.empty()) continue;
    GetPrivateProfileStringW(names.section, key.c_str(), u"", value, kDefinitionChars, shared);
    // Where both files define an id, the data file's definition replaces the one in the INI.
    WritePrivateProfileStringW(names.section, iniKey.c_str(), value, ini);
  }
  std::u16string entry(dataList);
  // The comma has to be there before more ids are appended, and the long list does not count an id
  // without one. With "256,257" (count 2) in the data file and "257,300," in the INI, the result
  // is "256,257,300," and a count of 3.
  if (!entry.empty() && entry.back() != u',') entry += u',';
  INT total = declared;
  for (const Id& id : fromIni) {
    bool known = std::any_of(fromData.begin(), fromData.end(), [&](const Id& d) { return d.id == id.id; });
    // Ids already taken from the data file are passed over, so repeating the merge does not list
    // them twice. Id 0 is what ParseIds yields for an empty or unreadable entry.
    if (known || id.id == 0) continue;
    entry += ze::Utf8ToUtf16(std::to_string(id.id)) + u",";
    ++total;
  }
  WritePrivateProfileStringW(names.section, names.entry, entry.c_str(), ini);
  WritePrivateProfileStringW(names.section, names.count, ze::Utf8ToUtf16(std::to_string(total)).c_str(), ini);
  // The section changed: a new "UpdateNo" makes every process reload it.
  const WORD update = static_cast<WORD>(GetPrivateProfileIntW(names.section, names.update, 0, ini));
  // After 65535 the text becomes 65536, which reads back as 0 in 16 bits and so still differs from
  // the old number.
  WritePrivateProfileStringW(names.section, names.update, ze::Utf8ToUtf16(std::to_string(update + 1u)).c_str(), ini);
}

}  // namespace

void ReloadUserPaperList() { Reload(false); }
void ReloadLongPaperList() { Reload(true); }

void LoadUserLongPaperList() {
  ModuleLockHold hold;
  // Builds the list only when there is none and does not look at the update number; picking up a
  // changed INI takes ReloadLongPaperList.
  if (!g_longPapers) g_longPapers = BuildLongPaperBlock(MachineIniPath(), NamesOf(true));
}

void FreeUserPaperLists() {
  ModuleLockHold hold;
  g_userPapers.reset();
  g_longPapers.reset();
}

WORD QueryUserPaperList(const ModelCaps* caps, WORD operation, WORD* out, WORD paperId, HMODULE strings) {
  return QueryUserPaperBlock(g_userPapers.get(), GetCustomSizeLimits(caps), operation, out, paperId, strings);
}

ze::GlobalBlock BuildUserPaperListBlock(WORD highestFloor, BOOL countCommaIdsOnly, DWORD entryChars, DWORD definitionChars) {
  // The caller owns the returned block, which is separate from the shared list, and can pass its
  // handle to QueryUserPaperBlock. Character limits above the local buffers' sizes are lowered to
  // them.
  return BuildUserPaperBlock(MachineIniPath(), NamesOf(false), highestFloor, countCommaIdsOnly != FALSE, entryChars,
                             definitionChars);
}

WORD QueryUserPaperBlock(HGLOBAL block, const SizeLimits* limits, WORD operation, WORD* out, WORD paperId,
                         HMODULE strings) {
  return Query<UserPaperHeader, UserPaperRecord>(
      block, limits, operation, out, paperId, false, [&](WORD*& o, const UserPaperRecord& r, WORD code) {
        // Codes 4, 6, 8, 10 and 13 give the same data as 3, 5, 7, 9 and 12 with the id in front;
        // 12 and 13 use 32-bit values. An unknown code writes nothing, yet Query still counts its
        // records.
        switch (code) {
          case 2: PutWord(o, r.id.get()); break;
          case 3: PutText(o, UserDisplayText(r, strings), 64); break;
          case 4: PutWord(o, r.id.get()); PutText(o, UserDisplayText(r, strings), 64); break;
          case 5: PutWord(o, r.width.get()); PutWord(o, r.length.get()); break;
          case 6: PutWord(o, r.id.get()); PutWord(o, r.width.get()); PutWord(o, r.length.get()); break;
          case 7: Put(o, &r, 45); break;
          case 8: PutWord(o, r.id.get()); Put(o, &r, 45); break;
          case 9: PutWord(o, r.envelope.get()); break;
          case 10: PutWord(o, r.id.get()); PutWord(o, r.envelope.get()); break;
          case 12: PutDword(o, r.width.get()); PutDword(o, r.length.get()); break;
          case 13: PutDword(o, r.id.get()); PutDword(o, r.width.get()); PutDword(o, r.length.get()); break;
          case 14: PutText(o, NameOf(r.name, 12), 16); break;
          case 16: if (o) o[0] = r.inch.get(); break;
          default: break;
        }
      });
}

WORD QueryLongPaperList(const ModelCaps* caps, WORD operation, WORD* out, WORD paperId) {
  return Query<LongPaperHeader, LongPaperRecord>(
      g_longPapers.get(), GetCustomSizeLimits(caps), operation, out, paperId, true, [&](WORD*& o, const LongPaperRecord& r, WORD code) {
        const WORD w = r.field1to7[0].get(), h = r.field1to7[1].get();
        // Codes up to 14 follow the user paper layout; the later ones deliver single fields of the
        // long record.
        switch (code) {
          case 2: PutWord(o, r.id.get()); break;
          case 3: PutText(o, LongDisplayText(r), 64); break;
          case 4: PutWord(o, r.id.get()); PutText(o, LongDisplayText(r), 64); break;
          case 5: PutWord(o, w); PutWord(o, h); break;
          case 6: PutWord(o, r.id.get()); PutWord(o, w); PutWord(o, h); break;
          case 7: Put(o, &r, 64); break;
          case 8: PutWord(o, r.id.get()); Put(o, &r, 64); break;
          case 9: PutWord(o, r.field1to7[2].get()); break;
          case 10: PutWord(o, r.id.get()); PutWord(o, r.field1to7[2].get()); break;
          case 12: PutDword(o, w); PutDword(o, h); break;
          case 13: PutDword(o, r.id.get()); PutDword(o, w); PutDword(o, h); break;
          case 14: PutText(o, NameOf(r.name, 12), 16); break;
          case 16: PutWord(o, r.field1to7[3].get()); break;
          case 17: PutWord(o, r.field1to7[4].get()); break;
          case 18: PutWord(o, r.field1to7[5].get()); break;
          case 19: PutDword(o, r.field1to7[6].get()); break;
          case 20: PutDword(o, static_cast<DWORD>(r.field8.get())); break;
          case 21: PutDword(o, r.field9.get()); break;
          case 22: PutWord(o, r.field10.get()); break;
          case 23: PutDword(o, static_cast<DWORD>(r.field11.get())); break;
          case 24: PutDword(o, r.field12.get()); break;
          case 25: PutWord(o, r.field13to17[0].get()); break;
          case 26: PutWord(o, r.field13to17[1].get()); break;
          // The code gives the index directly: 27 - 25 = 2 up to 29 - 25 = 4, the last three of
          // the five fields.
          case 27: case 28: case 29: if (o) o[0] = r.field13to17[code - 25].get(); break;
          default: break;
        }
      });
}

void MergeDataFileUserPapers(LPCWSTR sharedFile) { Merge(sharedFile, false); }
void MergeDataFileLongPapers(LPCWSTR sharedFile) { Merge(sharedFile, true); }

void WriteValCodeDataPath() {
  WCHAR name[kValueChars], path[kValueChars];
  std::u16string shared;
  if (ReadDriverDataString(u"Common", u"InitDataFile3", name, kValueChars, FALSE)) shared = DriverFilePath(name);
  // Every user's job sends this file whole: by default it lives in the
  // driver's data folder, beside the machine INI, where users cannot write.
  std::u16string fallback = u"valcode.csv";
  if (LPCWSTR ini = MachineIniPath(); ini && *ini) {
    std::u16string folder(ini);
    // Keeps the INI's folder with its backslash. If the path has none, rfind's npos + 1 wraps to 0
    // and the bare file name remains.
    fallback = folder.substr(0, folder.rfind(u'\\') + 1) + fallback;
  }
  GetPrivateProfileStringW(u"ValCode", u"Path", fallback.c_str(), path, kValueChars,
                           shared.empty() ? nullptr : shared.c_str());
  WritePrivateProfileStringW(u"VALCODE", u"PATH", path, MachineIniPath());
}

// Returns the number of digits read, so the caller can move on: "256," gives 3 and the value 256.
// Signs and blanks are not accepted, and null text gives 0 for both.
int ParseDecimalInt(LPCWSTR text, LONG* value) {
  LONG v = 0;
  int n = 0;
  for (; text && text[n] >= u'0' && text[n] <= u'9'; ++n) v = v * 10 + (text[n] - u'0');
  if (value) *value = v;
  return n;
}

// The buffer must have room for the digits, the point and the terminator, as no size is passed.
// Decimals may go up to 9, because 10 to the 10th does not fit the 32-bit scale.
void FormatFixedPoint(LPWSTR out, DWORD value, int decimals) {
  if (!out) return;
  DWORD scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::u16string text = ze::Utf8ToUtf16(std::to_string(value / scale));
  if (decimals > 0) {
    std::string frac = std::to_string(value % scale);
    // The remainder is padded with zeros on the left: 605 with two decimals splits into 6 and "5",
    // which becomes "6.05" and not "6.5".
    text += u'.' + ze::Utf8ToUtf16(std::string(static_cast<size_t>(decimals) - frac.size(), '0') + frac);
  }
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

void FormatSignedFixedPoint(LPWSTR out, LONG value, int decimals) {
  if (!out) return;
  if (value < 0) {
    out[0] = u'-';
    // Negating in 64 bits keeps the smallest LONG correct, since its magnitude does not fit a
    // LONG. The sign is written separately, so -5 with one decimal gives "-0.5"; the buffer needs
    // one more character for it.
    FormatFixedPoint(out + 1, static_cast<DWORD>(-static_cast<int64_t>(value)), decimals);
  } else {
    FormatFixedPoint(out, static_cast<DWORD>(value), decimals);
  }
}
