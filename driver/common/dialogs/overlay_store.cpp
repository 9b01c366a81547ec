/*
 * Moves overlay definitions between the machine INI section, the handle list a sheet keeps and
 * plain vector copies, checks the texts typed for one, and edits the job's choice inside a
 * DEVMODE. Loading splits each value at its '!' marks into a fixed-size record; saving joins the
 * fields again and rewrites the whole section. Code that edits definitions can work on copies and
 * hand them back, while the links stay with the list. The DEVMODE functions find their fields
 * through the offsets handed in, and the test print borrows some of those fields for one job
 * before putting them back.
 */
#include "driver/common/dialogs/overlay_store.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/format.h"

namespace {

// Sizes told to the profile calls. Each buffer is allocated one character longer and zeroed, so a
// terminator stands behind whatever was read.
constexpr DWORD kKeyListChars = 23295;
constexpr DWORD kValueChars = 1023;
constexpr size_t kBangFieldChars = 512;
constexpr int kPassthrough = 19;

// Keeps at most N - 1 characters and always ends the field: a name of 70 characters becomes the
// first 63 in `name[64]`.
template <size_t N>
void CopyField(WCHAR (&to)[N], const std::u16string& from) {
  const size_t n = std::min(from.size(), N - 1);
  std::copy_n(from.data(), n, to);
  to[n] = 0;
}

// Stops at the end of the array too, so a field filled without a terminator is not read past its
// last character.
template <size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

// The text up to the next '!' (at most 512 characters kept); `p` moves past it.
std::u16string GetBangField(const WCHAR*& p, bool* more) {
  std::u16string f;
  while (*p && *p != u'!') {
    // Characters beyond the limit are dropped but still walked over, so the next field starts
    // behind its own '!'.
    if (f.size() < kBangFieldChars) f.push_back(*p);
    ++p;
  }
  *more = *p == u'!';
  // At the end of the value `p` stays on the terminator, so a further call gives an empty field.
  // "A!3,12!4!1-5" yields "A", "3,12", "4" and "1-5", with `more` false after the last.
  if (*more) ++p;
  return f;
}


// Copies a definition into an item, keeping the item's links.
bool Store(HGLOBAL item, const OverlayDefinition& d) {
  auto* p = static_cast<OverlayDefinition*>(GlobalLock(item));
  if (!p) return false;
  // The assignment below copies the whole record, links included; without this the item would lose
  // its place in the list.
  const HandleListLinks links = p->links;
  *p = d;
  p->links = links;
  GlobalUnlock(item);
  return true;
}

// Low byte first and one byte at a time, so any offset will do: the bytes 0x34, 0x12 give 0x1234.
WORD Get16(const BYTE* b) { return static_cast<WORD>(b[0] | (b[1] << 8)); }
void Set16(BYTE* b, WORD v) {
  b[0] = static_cast<BYTE>(v);
  b[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

int LoadOverlayDefinitions(const OverlayStore& store, HandleList* list) {
  if (!list) return 1;
  // Emptied first, so that loading again replaces the definitions and does not add to them.
  HandleListClear(list);
  HandleListInit(list, sizeof(OverlayDefinition));
  std::unique_ptr<WCHAR[]> keys(new (std::nothrow) WCHAR[kKeyListChars + 1]());
  std::unique_ptr<WCHAR[]> value(new (std::nothrow) WCHAR[kValueChars + 1]());
  if (!keys || !value) return 1;
  const LPCWSTR ini = store.iniFile.c_str(), section = store.section.c_str();
  // A null key asks for the names of all keys, each ended by a null and the last followed by one
  // more. The loop below steps from name to name until it meets that empty one.
  GetPrivateProfileStringW(section, nullptr, u"", keys.get(), kKeyListChars, ini);
  size_t read = 0;
  for (const WCHAR* k = keys.get(); *k && read < kMaxOverlayDefinitions; k += std::char_traits<char16_t>::length(k) + 1) {
    ++read;
    value[0] = 0;
    GetPrivateProfileStringW(section, k, u"", value.get(), kValueChars, ini);
    HGLOBAL item = HandleListAddItem(list);
    if (!item) return 1;
    // Zeroed, so that fields the value does not have stay empty.
    OverlayDefinition d{};
    const WCHAR* p = value.get();
    bool more = false;
    CopyField(d.name, GetBangField(p, &more));
    CopyField(d.forms, GetBangField(p, &more));
    d.mode = static_cast<DWORD>(ParseIntW(GetBangField(p, &more).c_str()));
    // Reached only when a '!' followed the mode; "A!3!1" leaves `pages` empty.
    if (more) CopyField(d.pages, GetBangField(p, &more));
    // The id is the key's name, not a part of the value: key "4" makes the definition with id 4.
    d.id = static_cast<DWORD>(ParseIntW(k));
    if (!Store(item, d)) return 1;
  }
  return 0;
}

bool SaveOverlayDefinitions(const OverlayStore& store, HandleList* list) {
  // Every value is made before the section goes; a '!' would split a field
  // when it is read back, so such a definition stops the whole write.
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  for (const OverlayDefinition& d : OverlayDefinitionsOf(list)) {
    const std::u16string name = FieldText(d.name), forms = FieldText(d.forms), pages = FieldText(d.pages);
    for (const std::u16string* f : {&name, &forms, &pages})
      if (f->find(u'!') != std::u16string::npos) return false;
    rows.emplace_back(ze::FormatW(u"%lu", static_cast<unsigned long>(d.id)),
                      ze::FormatW(u"%s!%s!%u!%s", name.c_str(), forms.c_str(), static_cast<unsigned>(d.mode), pages.c_str()));
  }
  const LPCWSTR ini = store.iniFile.c_str(), section = store.section.c_str();
  // A null key deletes the section, which takes the keys of deleted definitions with it. A write
  // that fails later only turns the result false; the remaining rows are still tried.
  bool ok = WritePrivateProfileStringW(section, nullptr, nullptr, ini) != FALSE;
  for (const auto& [key, value] : rows) ok &= WritePrivateProfileStringW(section, key.c_str(), value.c_str(), ini) != FALSE;
  return ok;
}

std::vector<OverlayDefinition> OverlayDefinitionsOf(HandleList* list) {
  std::vector<OverlayDefinition> out;
  for (HGLOBAL h : HandleListItems(list)) {
    if (auto* p = static_cast<OverlayDefinition*>(GlobalLock(h))) {
      out.push_back(*p);
      // The links describe the item's place in the list and would mean nothing in a copy that
      // outlives the lock.
      out.back().links = {};
      GlobalUnlock(h);
    }
  }
  return out;
}

bool ReplaceOverlayDefinitions(HandleList* list, const std::vector<OverlayDefinition>& definitions) {
  if (!list) return false;
  HandleListClear(list);
  HandleListInit(list, sizeof(OverlayDefinition));
  for (const OverlayDefinition& d : definitions) {
    HGLOBAL item = HandleListAddItem(list);
    if (!item || !Store(item, d)) return false;
  }
  return true;
}

// The result points into the caller's vector and is good only until that vector changes.
const OverlayDefinition* FindOverlayDefinition(const std::vector<OverlayDefinition>& definitions, DWORD id) {
  for (const OverlayDefinition& d : definitions)
    if (d.id == id) return &d;
  return nullptr;
}

// With the ids 1, 2 and 8 in use, the new one is 4, so the id of a deleted definition can be given
// out again.
DWORD NewOverlayId(const std::vector<OverlayDefinition>& definitions) {
  for (int n = 0; n < 32; ++n)
    if (!FindOverlayDefinition(definitions, 1u << n)) return 1u << n;
  return 0;
}

UINT CheckOverlayName(LPCWSTR name) {
  if (!name || !*name) return 8701;
  return std::char_traits<char16_t>::find(name, std::char_traits<char16_t>::length(name), u'!') ? 8702 : 0;
}

UINT CheckOverlayForms(LPCWSTR forms, std::u16string* canonical) {
  if (!forms || !*forms) return 8704;
  std::vector<LONG> numbers;
  // -1 means that no digit has come since the last separator. The blank in "3, 12" therefore adds
  // nothing, while a typed 0 counts as a number.
  LONG current = -1;
  for (const WCHAR* p = forms;; ++p) {
    const WCHAR c = *p;
    if (c >= u'0' && c <= u'9') {
      current = (current < 0 ? 0 : current) * 10 + (c - u'0');
      // Tested at each digit, so a long run of digits is refused before the value can overflow.
      if (current > 32767) return 8706;
    } else if (c == u' ' || c == u',' || c == 0) {
      // Blanks end a number as commas do: " 3, 12 40" holds three.
      if (current >= 0) numbers.push_back(current);
      current = -1;
      if (numbers.size() > 3) return 8707;
      if (c == 0) break;
    } else {
      return 8705;
    }
  }
  if (numbers.empty()) return 8708;
  // Written only when every check has passed. Leading zeros and extra separators vanish: "003 ,
  // 12" becomes "3,12".
  if (canonical) {
    canonical->clear();
    for (LONG n : numbers) *canonical += ze::FormatW(u"%d,", static_cast<int>(n));
    canonical->pop_back();
  }
  return 0;
}

// Works in place, so `pages` has to be a writable buffer of 256 characters.
UINT CheckOverlayPages(LPWSTR pages, DWORD mode) {
  if (!pages) return 8710;
  if (!*pages) return mode == kOverlayPageListMode ? 8712 : 0;
  const WORD r = NormalizePageRangeText(pages, 256);
  if (r == kPageRangeTooLarge) return 8711;
  if (r != 0) return 8710;
  // Asked again because the rewritten text, not the typed one, is what gets stored.
  return !*pages && mode == kOverlayPageListMode ? 8712 : 0;
}

OverlaySlots ReadOverlaySlots(const BYTE* devmode, const OverlayOffsets& at) {
  OverlaySlots s{};
  for (size_t i = 0; i < kOverlaySlots; ++i) std::memcpy(&s[i], devmode + at.slots + 4 * i, 4);
  return s;
}

void WriteOverlaySlots(BYTE* devmode, const OverlayOffsets& at, const OverlaySlots& slots) {
  for (size_t i = 0; i < kOverlaySlots; ++i) std::memcpy(devmode + at.slots + 4 * i, &slots[i], 4);
}

// 0 marks a free slot and is refused. Taking 4 out of {1, 4, 8, 0} gives {1, 8, 0, 0}, which keeps
// the used slots together at the front.
bool RemoveOverlaySlot(OverlaySlots& slots, DWORD id) {
  if (!id) return false;
  auto it = std::find(slots.begin(), slots.end(), id);
  if (it == slots.end()) return false;
  std::move(it + 1, slots.end(), it);
  slots.back() = 0;
  return true;
}

WORD ReadOverlayMode(const BYTE* devmode, const OverlayOffsets& at) { return Get16(devmode + at.mode); }
void WriteOverlayMode(BYTE* devmode, const OverlayOffsets& at, WORD mode) { Set16(devmode + at.mode, mode); }

int OverlayTestPrint(const OverlayOffsets& at, BYTE* devmode, DWORD id) {
  if (!devmode) return 0;
  const WORD mode = ReadOverlayMode(devmode, at);
  const WORD watermarks = Get16(devmode + at.watermarkFlags);
  const OverlaySlots slots = ReadOverlaySlots(devmode, at);
  WriteOverlayMode(devmode, at, 2);
  Set16(devmode + at.watermarkFlags, 0);
  WriteOverlaySlots(devmode, at, {id, 0, 0, 0});

  // One character longer than the 32 copied, so a name that fills its field is still terminated.
  // The device name is the first field of a DEVMODE.
  WCHAR driver[33] = {}, device[33] = {};
  std::memcpy(driver, devmode + at.modelName, 64);
  std::memcpy(device, devmode, 64);
  int result = 0;
  if (HDC dc = CreateDCW(driver, device, nullptr, reinterpret_cast<const DEVMODEW*>(devmode))) {
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Overlay Test Print";
    if (StartDocW(dc, &doc) > 0) {
      if (StartPage(dc) <= 0) {
        AbortDoc(dc);
      } else {
        // The count word, then the two bytes it counts.
        static const char kPage[4] = {2, 0, 0x1B, 0x1B};
        // The page and the document are ended even when the escape failed, so that the job does
        // not stay open; only the result remembers it.
        const bool escaped = ExtEscape(dc, kPassthrough, sizeof kPage, kPage, 0, nullptr) > 0;
        const bool paged = EndPage(dc) > 0;
        const bool ended = EndDoc(dc) > 0;
        result = escaped && paged && ended ? 1 : 0;
      }
    }
    DeleteDC(dc);
  }
  // Reached whether or not a DC or document could be started, so each path that changed the fields
  // also restores them.
  WriteOverlayMode(devmode, at, mode);
  Set16(devmode + at.watermarkFlags, watermarks);
  WriteOverlaySlots(devmode, at, slots);
  return result;
}
