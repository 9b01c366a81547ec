/*
 * Converts watermark definitions between comma-separated INI values and a list of global memory
 * items, and keeps the colour chooser's custom colours in an INI section. LoadWatermarkList builds
 * the list, StoreWatermarkDefinition changes it in memory only, and SaveWatermarkList replaces the
 * whole section with it. The list must therefore be loaded completely before it is saved. After a
 * load the entry for no watermark stands first, followed by the job information entry if there is
 * one, then the rest. An empty id marks an entry that is not in the INI.
 */
#include "driver/common/dialogs/watermark_store.h"

#include <cstring>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "platform/ui/common_dialogs.h"

namespace {

// Bounds for one read of the section: a longer list of key names, or a longer value, is cut by the
// profile call.
constexpr DWORD kKeyListChars = 8192;
constexpr DWORD kValueChars = 256;

// Copies a text into a field of `n` characters, cut to fit.
template <size_t N>
void Put(WCHAR (&field)[N], const std::u16string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n * sizeof(WCHAR));
  field[n] = 0;
}

// Stops at `n` characters, so a field filled to its end without a terminator can be read as well.
std::u16string Text(const WCHAR* field, size_t n) {
  size_t len = 0;
  while (len < n && field[len]) ++len;
  return std::u16string(field, len);
}

// The entry's fields without the links.
constexpr size_t kBody = offsetof(WatermarkListEntry, size);

// Leaves the target's links alone, so an item keeps its place in the list while its content, id
// included, is replaced.
void CopyBody(WatermarkListEntry* to, const WatermarkListEntry* from) {
  std::memcpy(reinterpret_cast<BYTE*>(to) + kBody, reinterpret_cast<const BYTE*>(from) + kBody,
              sizeof(WatermarkListEntry) - kBody);
}

// Locks an item for the time of a scope.
class Locked {
 public:
  explicit Locked(HGLOBAL item) : item_(item), entry_(item ? static_cast<WatermarkListEntry*>(GlobalLock(item)) : nullptr) {}
  // Unlocks only what was locked; a null item or a failed lock shows as a null `get()`.
  ~Locked() {
    if (entry_) GlobalUnlock(item_);
  }
  WatermarkListEntry* get() const { return entry_; }

 private:
  HGLOBAL item_;
  WatermarkListEntry* entry_;
};


// Compares with case, over the whole list; an item that cannot be locked is passed over.
bool HasId(HandleList* list, const std::u16string& id) {
  for (HGLOBAL h : HandleListItems(list)) {
    Locked e(h);
    if (e.get() && Text(e.get()->id, 64) == id) return true;
  }
  return false;
}

// Through the platform's formatter: std::to_string would leave a unique
// symbol in the module that keeps it from ever unloading.
std::u16string Number(long long v) {
  // The sign is written by hand because the number is formatted unsigned. Taking a long long keeps
  // a colour with its top bit set positive.
  return v < 0 ? ze::FormatW(u"-%u", static_cast<unsigned>(-v)) : ze::FormatW(u"%u", static_cast<unsigned>(v));
}

// A comma would shift the fields after it, and a line break would end the INI line.
bool Splits(const std::u16string& s) {
  return s.find_first_of(u",\r\n") != std::u16string::npos;
}

}  // namespace

// Moves `p` past the comma, so repeated calls walk the fields: ",,x" gives two empty texts, then
// "x". At the end, or with a null `p`, the result is empty. Characters beyond 256 are dropped but
// still passed over.
std::u16string GetCommaField(const WCHAR*& p) {
  std::u16string f;
  while (p && *p && *p != u',') {
    if (f.size() < 256) f.push_back(*p);
    ++p;
  }
  if (p && *p == u',') ++p;
  return f;
}

bool FormatWatermarkValue(const WatermarkListEntry& e, std::u16string& value) {
  const std::u16string face = Text(e.faceName, 32), text = Text(e.text, 64);
  if (Splits(face) || Splits(text)) return false;
  // Sixteen fields counted from 0, with 9, 11 and 12 left empty, as in
  // "72,45,0,0,0,400,0,0,Face,,DRAFT,,,0,0,0". The loader depends on this order.
  value = Number(e.size) + u"," + Number(e.angle) + u"," + Number(e.color) + u"," + Number(e.offsetX) + u"," +
          Number(e.offsetY) + u"," + Number(e.weight) + u"," + Number(e.italic) + u"," + Number(e.charSet) + u"," +
          face + u",," + text + u",,," + Number(e.basePosition) + u"," + Number(e.trim) + u"," + Number(e.infoItems);
  return true;
}

// Returns 1 when the list changed, by a new item or new content, and 0 when the content is equal,
// the id is unknown or no item could be made.
int StoreWatermarkDefinition(HandleList* list, WatermarkListEntry* d) {
  if (!list || !d) return 0;
  if (!d->id[0]) {
    DWORD sum = 0;
    // A new id starts from the sum of the character codes: "AB" gives 65 + 66 = 131, so W0000131,
    // or W0000132 if that is taken.
    for (const WCHAR* c = d->text; c < d->text + 64 && *c; ++c) sum += *c;
    std::u16string id;
    for (;; ++sum) {
      id = ze::FormatW(u"W%07lu", static_cast<unsigned long>(sum));
      if (!HasId(list, id)) break;
    }
    HGLOBAL item = HandleListAddItem(list);
    Locked e(item);
    if (!e.get()) return 0;
    // Set on the caller's entry before the copy, so the caller learns the id and the copy carries
    // it into the list.
    Put(d->id, id);
    CopyBody(e.get(), d);
    return 1;
  }
  const std::u16string id = Text(d->id, 64);
  for (HGLOBAL h : HandleListItems(list)) {
    Locked e(h);
    WatermarkListEntry* x = e.get();
    if (!x || Text(x->id, 64) != id) continue;
    // Compared with case: an edit that only changes case is an edit.
    if (x->size == d->size && x->angle == d->angle && x->color == d->color && x->offsetX == d->offsetX &&
        x->offsetY == d->offsetY && x->weight == d->weight && x->italic == d->italic && x->charSet == d->charSet &&
        x->basePosition == d->basePosition && x->trim == d->trim && x->infoItems == d->infoItems &&
        Text(x->faceName, 32) == Text(d->faceName, 32) && Text(x->text, 64) == Text(d->text, 64))
      return 0;
    CopyBody(x, d);
    return 1;
  }
  return 0;
}

void DefaultWatermarkDefinition(const WatermarkStoreTable& t, WatermarkListEntry* e) {
  // The assignment overwrites the links too; they are put back so that an entry already in a list
  // stays chained.
  const HandleListLinks links = e->links;
  *e = t.defaults;
  e->links = links;
  // With no id the entry counts as new for StoreWatermarkDefinition and is skipped by
  // SaveWatermarkList.
  e->id[0] = e->text[0] = e->spareText[0] = 0;
  e->infoItems = 0;
  e->underline = 0;
  e->spareValue = 300;
}

void BuildJobInfoWatermarkDefinition(const WatermarkStoreTable& t, WatermarkListEntry* e) {
  DefaultWatermarkDefinition(t, e);
  e->size = 50;
  Put(e->text, t.jobInfoText);
  // Items 0 to 2 are ticked, the fourth is not.
  e->infoItems = kJobInfoMark | 0x7;
}

// Returns 0 on success, and 1 without a list or when an item cannot be made, in which case the
// list may be partly filled. `found` needs room for 64 characters and stays empty when no key
// matches `namedId`.
int LoadWatermarkList(const WatermarkStoreTable& t, HandleList* list, LPCWSTR namedId, WCHAR* found) {
  if (!list) return 1;
  HandleListClear(list);
  HandleListInit(list, sizeof(WatermarkListEntry));
  if (found) found[0] = 0;
  const LPCWSTR ini = t.iniFile.c_str(), section = t.section.c_str();
  std::vector<WCHAR> keys(kKeyListChars, 0);
  // A null key name returns all key names, each ended by a zero and the last followed by an empty
  // one, which ends the loop below.
  GetPrivateProfileStringW(section, nullptr, u"", keys.data(), kKeyListChars, ini);
  HGLOBAL info = nullptr;
  // Every key is read: a list that holds more than the dialog lets a user
  // add must not lose one at the next save.
  for (const WCHAR* k = keys.data(); *k; k += std::char_traits<char16_t>::length(k) + 1) {
    const std::u16string key(k);
    WCHAR value[kValueChars] = {};
    GetPrivateProfileStringW(section, k, u"", value, kValueChars, ini);
    WatermarkDefinition d{};
    ParseWatermarkValue(&d, value);
    HGLOBAL item = HandleListAddItem(list);
    Locked e(item);
    if (!e.get()) return 1;
    WatermarkListEntry* x = e.get();
    x->size = static_cast<WORD>(d.size);
    x->angle = d.angle;
    x->color = d.color;
    x->offsetX = d.xOffset;
    x->offsetY = d.yOffset;
    Put(x->id, key);
    Put(x->faceName, d.faceName);
    Put(x->text, d.text);
    const WCHAR* p = value;
    // Skips fields 0 to 8 to reach the spare text in field 9.
    for (int f = 0; f < 9; ++f) GetCommaField(p);
    Put(x->spareText, GetCommaField(p));
    x->weight = d.weight;
    x->italic = d.italic;
    x->charSet = d.charSet;
    x->spareValue = d.number;
    x->basePosition = static_cast<SHORT>(d.position);
    x->trim = static_cast<SHORT>(d.frame);
    x->infoItems = d.jobInfo;
    if (namedId && found && ze::EqualsNoCase(key, namedId)) {
      const size_t n = std::min<size_t>(key.size(), 63);
      // Gives back the key as the INI spells it, which may differ in case from `namedId`.
      std::memcpy(found, key.data(), n * sizeof(WCHAR));
      found[n] = 0;
    }
    if (x->infoItems) {
      // At most one entry with information items is kept, and none when the information module is
      // present or the job information default is off.
      if (t.infoModulePresent || !t.jobInfoDefault || info) {
        HandleListDeleteItem(list, item);
        continue;
      }
      info = item;
    }
  }
  if (!info && !t.infoModulePresent && t.jobInfoDefault) {
    WatermarkListEntry made{};
    BuildJobInfoWatermarkDefinition(t, &made);
    if (!StoreWatermarkDefinition(list, &made)) return 1;
    // The entry just made had no id, so it was added as a new item and is the list's last.
    info = list->last;
  }
  // Moved before the entry for no watermark, which is moved after it and so ends up in front.
  if (info) HandleListMoveToFront(list, info);
  HGLOBAL none = HandleListAddItem(list);
  {
    Locked e(none);
    if (!e.get()) return 1;
    DefaultWatermarkDefinition(t, e.get());
  }
  HandleListMoveToFront(list, none);
  return 0;
}

bool SaveWatermarkList(const WatermarkStoreTable& t, HandleList* list) {
  const LPCWSTR ini = t.iniFile.c_str(), section = t.section.c_str();
  // Everything is formatted before the section goes.
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  bool whole = true;
  for (HGLOBAL h : HandleListItems(list)) {
    Locked e(h);
    if (!e.get() || !e.get()->id[0]) continue;
    std::u16string value;
    if (!FormatWatermarkValue(*e.get(), value)) {
      // A definition that cannot be written as one value is left out while the others are still
      // saved; the result then is false.
      whole = false;
      continue;
    }
    rows.emplace_back(Text(e.get()->id, 64), value);
  }
  // A null key removes the whole section, so definitions deleted from the list disappear from the
  // INI too.
  bool ok = WritePrivateProfileStringW(section, nullptr, nullptr, ini) != FALSE;
  // A failed write does not stop the loop; the rows after it are still tried.
  for (const auto& [key, value] : rows) ok &= WritePrivateProfileStringW(section, key.c_str(), value.c_str(), ini) != FALSE;
  return ok && whole;
}

void LoadCustomColors(const std::u16string& iniFile, const std::u16string& section, DWORD (&colors)[16]) {
  WCHAR keys[1024] = {};
  GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys, 1024, iniFile.c_str());
  size_t slot = 0;
  // Slots are filled in the order of the keys in the file, whatever their names. Slots without a
  // key keep what the caller put there.
  for (const WCHAR* k = keys; *k && slot < 16; k += std::char_traits<char16_t>::length(k) + 1, ++slot) {
    WCHAR value[64] = {};
    GetPrivateProfileStringW(section.c_str(), k, u"", value, 64, iniFile.c_str());
    const WCHAR* p = value;
    DWORD rgb[3] = {};
    for (DWORD& part : rgb) part = static_cast<DWORD>(ParseIntW(GetCommaField(p).c_str())) & 0xFF;
    // Red is the lowest byte: "255,128,0" becomes 0x000080FF.
    colors[slot] = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
  }
}

bool SaveCustomColors(const std::u16string& iniFile, const std::u16string& section, const DWORD (&colors)[16]) {
  bool ok = WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, iniFile.c_str()) != FALSE;
  // Writes all 16 in ascending order, so that LoadCustomColors, which goes by file order, puts
  // each back into its slot.
  for (int i = 0; i < 16; ++i) {
    const std::u16string key = ze::FormatW(u"Color%d", i);
    const std::u16string value = ze::FormatW(u"%u,%u,%u", static_cast<unsigned>(colors[i] & 0xFF),
                                             static_cast<unsigned>((colors[i] >> 8) & 0xFF),
                                             static_cast<unsigned>((colors[i] >> 16) & 0xFF));
    ok &= WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), iniFile.c_str()) != FALSE;
  }
  return ok;
}

bool ChooseWatermarkColor(HWND owner, const std::u16string& iniFile, const std::u16string& section,
                          WatermarkListEntry* entry) {
  if (!entry) return false;
  DWORD custom[16] = {};
  LoadCustomColors(iniFile, section, custom);
  CHOOSECOLORW c{};
  c.lStructSize = sizeof c;
  c.hwndOwner = owner;
  c.rgbResult = entry->color;
  c.lpCustColors = custom;
  c.Flags = CC_RGBINIT | CC_FULLOPEN;
  const bool accepted = ChooseColorW(&c) != FALSE;
  if (accepted) entry->color = c.rgbResult;
  // The custom colours are kept even when the chooser is cancelled; the entry's colour changes
  // only on acceptance.
  SaveCustomColors(iniFile, section, custom);
  return accepted;
}
