/*
 * Keeps overlay records in the plug-in's ini file and holds the rules for editing them. The file
 * has two sets of sections: accepted dialog edits go to the shadow ones with _Sv in their names,
 * and ApplyPsOverlayEdits copies them to the plain ones. An overlay's id is its index in the
 * record array and part of its section name, so the defined records must stay without gaps, and
 * active ids must follow when records move. Counts are clamped on loading, and form names and page
 * lists are checked again on saving.
 */
#include "psplugin/ui/overlay_records.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/profile.h"
#include "platform/strings/format.h"

namespace {

std::u16string ListSection(bool shadow) { return shadow ? u"OverlaySetting_Sv" : u"OverlaySetting"; }

std::u16string RecordSection(bool shadow, int id) {
  return ze::FormatW(shadow ? u"Overlay_Info_Sv %d" : u"Overlay_Info %d", id);
}

// A value cut to `limit` characters.
std::u16string ReadText(const std::u16string& section, const char16_t* key, const std::u16string& ini, DWORD limit) {
  std::u16string value(limit + 1, u'\0');
  const DWORD n = GetPrivateProfileStringW(section.c_str(), key, u"", value.data(), limit + 1, ini.c_str());
  value.resize(n);
  return value;
}

int ReadCount(const std::u16string& section, const char16_t* key, const std::u16string& ini, int limit) {
  // The clamp lets callers use the count as an array bound whatever the file holds: with a limit
  // of 3, a stored 50 gives 3.
  const int n = static_cast<int>(GetPrivateProfileIntW(section.c_str(), key, 0, ini.c_str()));
  return std::clamp(n, 0, limit);
}

template <size_t N>
void CopyText(WCHAR (&field)[N], std::u16string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n * sizeof(WCHAR));
  field[n] = u'\0';
}

bool WriteValue(const std::u16string& ini, const std::u16string& section, const std::u16string& key,
                const std::u16string& value) {
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), ini.c_str()) != FALSE;
}

std::u16string Number(int n) { return ze::FormatW(u"%d", n); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What the custom-pages filter keeps whole and the rendering side reads.
bool IsCustomPageText(std::u16string_view text) {
  int removed = 0;
  return FilterCustomPages(text, removed) == text && removed == 0;
}

}  // namespace

std::unique_ptr<PsOverlayRecord> NewOverlayRecord(std::u16string_view name) {
  std::unique_ptr<PsOverlayRecord> record(new (std::nothrow) PsOverlayRecord{});
  if (record) CopyText(record->name, name.substr(0, kOverlayNameChars));
  return record;
}

bool LoadPsOverlays(const std::u16string& ini, bool shadow, PsOverlaySet& set) {
  set.list = PsOverlayList{};
  for (auto& r : set.records) r.reset();
  const std::u16string list_section = ListSection(shadow);
  const int history = ReadCount(list_section, u"History_Num", ini, kMaxFormHistory);
  for (int i = 0; i < history; ++i)
    CopyText(set.list.history[i],
             ReadText(list_section, ze::FormatW(u"History %d", i).c_str(), ini, kOverlayNameChars));
  set.list.historyCount = static_cast<WORD>(history);
  const int defined = ReadCount(list_section, u"Overlay_Num", ini, kMaxOverlays);
  for (int id = 0; id < defined; ++id) {
    const std::u16string section = RecordSection(shadow, id);
    auto record = NewOverlayRecord(ReadText(section, u"Overlay_Name", ini, kOverlayNameChars));
    if (!record) return false;
    const int mode = ReadCount(section, u"PageMode", ini, kPagesCustom);
    record->pageMode = static_cast<WORD>(mode);
    CopyText(record->customPages, ReadText(section, u"CustomPage", ini, kCustomPageChars));
    const int forms = ReadCount(section, u"Form_Num", ini, kMaxOverlayForms);
    for (int i = 0; i < forms; ++i)
      CopyText(record->forms[i], ReadText(section, ze::FormatW(u"Form_Name %d", i).c_str(), ini, kOverlayNameChars));
    record->formCount = static_cast<WORD>(forms);
    set.records[id] = std::move(record);
    // The count grows after each stored record, so when an allocation fails the set still counts
    // exactly the records loaded so far.
    set.list.definedCount = static_cast<WORD>(id + 1);
  }
  return true;
}

bool SavePsOverlays(const std::u16string& ini, bool shadow, const PsOverlaySet& set, bool writable) {
  if (!writable) return false;
  const std::u16string list_section = ListSection(shadow);
  const int defined = std::min<int>(set.list.definedCount, kMaxOverlays);
  bool ok = WriteValue(ini, list_section, u"Overlay_Num", Number(defined));
  // Names that are not acceptable are dropped before the count is written, so the numbered keys
  // run from 0 without holes and match it.
  std::vector<std::u16string> history;
  for (int i = 0; i < std::min<int>(set.list.historyCount, kMaxFormHistory); ++i)
    if (IsAcceptableFormName(set.list.history[i])) history.emplace_back(set.list.history[i]);
  ok &= WriteValue(ini, list_section, u"History_Num", Number(static_cast<int>(history.size())));
  for (size_t i = 0; i < history.size(); ++i)
    ok &= WriteValue(ini, list_section, ze::FormatW(u"History %d", static_cast<int>(i)), history[i]);
  for (int id = 0; id < defined; ++id) {
    const PsOverlayRecord* record = set.records[id].get();
    if (!record) return false;
    const std::u16string section = RecordSection(shadow, id);
    std::u16string custom = record->customPages;
    WORD mode = std::min<WORD>(record->pageMode, kPagesCustom);
    // A page list that the filter would change is not written, and custom mode without a list
    // becomes all pages.
    if (!IsCustomPageText(custom)) custom.clear();
    if (mode == kPagesCustom && custom.empty()) mode = kPagesAll;
    std::vector<std::u16string> forms;
    for (int i = 0; i < std::min<int>(record->formCount, kMaxOverlayForms); ++i)
      if (IsAcceptableFormName(record->forms[i])) forms.emplace_back(record->forms[i]);
    ok &= WriteValue(ini, section, u"Overlay_Name", record->name);
    ok &= WriteValue(ini, section, u"PageMode", Number(mode));
    ok &= WriteValue(ini, section, u"CustomPage", custom);
    ok &= WriteValue(ini, section, u"Form_Num", Number(static_cast<int>(forms.size())));
    for (size_t i = 0; i < forms.size(); ++i)
      ok &= WriteValue(ini, section, ze::FormatW(u"Form_Name %d", static_cast<int>(i)), forms[i]);
  }
  return ok;
}

void ApplyPsOverlayEdits(const std::u16string& ini, DWORD& edit_state, bool writable) {
  // Acts just in state 1. A failed load leaves the state there, so a later call tries again; after
  // a good load it is 2, and calls do nothing while it stays so.
  if (!writable || edit_state != 1) return;
  PsOverlaySet set;
  if (!LoadPsOverlays(ini, true, set)) return;
  edit_state = 2;
  SavePsOverlays(ini, false, set, writable);
}

// Judges each character by what was kept before it. "1-3,05" becomes "1-3,5" with one removed, as
// a number may not start with 0; "1-2-3" becomes "1-23", as an item holds one hyphen. A trailing
// hyphen or comma is kept.
std::u16string FilterCustomPages(std::u16string_view text, int& removed) {
  std::u16string out;
  removed = 0;
  int digits = 0;       // of the number being typed
  bool hyphen = false;  // in the current item
  for (char16_t c : text) {
    const bool after_digit = !out.empty() && IsDigit(out.back());
    bool keep = false;
    if (IsDigit(c)) {
      // A number has at most four digits, so "12345" gives "1234".
      keep = !(c == u'0' && !after_digit) && digits < 4;
      if (keep) ++digits;
    } else if (c == u'-') {
      keep = after_digit && !hyphen;
      if (keep) hyphen = true, digits = 0;
    } else if (c == u',') {
      keep = after_digit;
      if (keep) hyphen = false, digits = 0;
    }
    if (keep)
      out.push_back(c);
    else
      ++removed;
  }
  return out;
}

std::u16string FilterFormName(std::u16string_view text, int& removed) {
  static constexpr std::u16string_view kRefused = u"\"%()*/:<>?[\\]{|}";
  std::u16string out;
  removed = 0;
  // Characters beyond kOverlayNameChars are cut off without being counted in removed; spaces,
  // control characters and non-ASCII ones are counted.
  for (char16_t c : text.substr(0, kOverlayNameChars)) {
    if (c <= 0x20 || c >= 0x7F || kRefused.find(c) != std::u16string_view::npos)
      ++removed;
    else
      out.push_back(c);
  }
  return out;
}

bool IsAcceptableFormName(std::u16string_view name) {
  int removed = 0;
  return !name.empty() && name.size() <= kOverlayNameChars && FilterFormName(name, removed) == name &&
         name.back() != u'.';
}

// Moves the name to the front: A, B, C with C used again gives C, A, B. A new name pushes the
// others back and, in a full list, the last one out. The name must not point into list.history,
// because the rows are shifted before it is copied.
void UpdateFormHistory(PsOverlayList& list, std::u16string_view name) {
  const int count = std::min<int>(list.historyCount, kMaxFormHistory);
  int at = count;
  for (int i = 0; i < count; ++i)
    if (name == list.history[i]) at = i;
  if (at == count) {
    at = std::min(count, kMaxFormHistory - 1);
    list.historyCount = static_cast<WORD>(std::min(count + 1, kMaxFormHistory));
  }
  for (int i = at; i > 0; --i) std::memcpy(list.history[i], list.history[i - 1], sizeof list.history[i]);
  CopyText(list.history[0], name.substr(0, kOverlayNameChars));
}

void ActiveOverlaysFromSlots(PsOverlayList& list, const WORD (&slots)[kMaxActiveOverlays]) {
  int n = 0;
  while (n < kMaxActiveOverlays && slots[n] != kNoOverlay) ++n;
  int active = 0;
  // With more slots used than overlays defined, the ids in the slots are ignored and all defined
  // overlays become active in order: two defined and three slots used give 0, 1.
  if (n > list.definedCount) {
    for (; active < list.definedCount; ++active) list.activeIds[active] = static_cast<WORD>(active);
  } else {
    // An id that names no defined overlay (a hand-edited or shrunk list) is
    // never shown.
    for (int i = 0; i < n; ++i)
      if (slots[i] < list.definedCount) list.activeIds[active++] = slots[i];
  }
  list.activeCount = static_cast<WORD>(active);
}

void ActiveOverlaysToSlots(const PsOverlayList& list, WORD (&slots)[kMaxActiveOverlays]) {
  // kNoOverlay ends the list when the slots are read back, so each slot after the last active one
  // gets it.
  for (int i = 0; i < kMaxActiveOverlays; ++i) slots[i] = i < list.activeCount ? list.activeIds[i] : kNoOverlay;
}

// The first pass closes the gaps and notes where each record went; the second renumbers the active
// ids and drops those whose record is gone. Deleting id 1 of four gives new ids 0, -1, 1, 2, so
// active 3, 1, 0 becomes 2, 0.
void DeleteDefinedOverlays(PsOverlaySet& set, const std::vector<bool>& selected) {
  const int defined = set.list.definedCount;
  std::vector<int> new_id(defined, -1);
  int kept = 0;
  for (int id = 0; id < defined; ++id) {
    if (id < static_cast<int>(selected.size()) && selected[id]) {
      set.records[id].reset();
      continue;
    }
    new_id[id] = kept;
    set.records[kept++] = std::move(set.records[id]);
  }
  set.list.definedCount = static_cast<WORD>(kept);
  int active = 0;
  for (int i = 0; i < set.list.activeCount; ++i) {
    const int id = set.list.activeIds[i];
    if (id < defined && new_id[id] >= 0) set.list.activeIds[active++] = static_cast<WORD>(new_id[id]);
  }
  set.list.activeCount = static_cast<WORD>(active);
}

namespace {

bool HasForm(const PsOverlayRecord& record, std::u16string_view text) {
  for (int i = 0; i < std::min<int>(record.formCount, kMaxOverlayForms); ++i)
    if (text == record.forms[i]) return true;
  return false;
}

}  // namespace

bool CanAddOverlayForm(const PsOverlayRecord& record, std::u16string_view text) {
  return !text.empty() && record.formCount < kMaxOverlayForms && !HasForm(record, text);
}

bool CanRenameOverlayForm(const PsOverlayRecord& record, std::u16string_view text, bool form_selected) {
  // The selected form's own name is refused too, since it is in the list.
  return !text.empty() && !HasForm(record, text) && form_selected;
}

// Checks everything before the record is changed, so a refusal leaves it as it was. The overlay's
// own id is skipped in the name comparison, which lets it keep its name.
UINT AcceptOverlayDefinition(const PsOverlaySet& set, int id, std::u16string_view name,
                             std::u16string_view custom_pages, PsOverlayRecord& record) {
  name = name.substr(0, kOverlayNameChars);
  if (name.empty()) return kOverlayNoName;
  for (int i = 0; i < set.list.definedCount; ++i)
    if (i != id && set.records[i] && name == set.records[i]->name) return kOverlayNameTaken;
  if (record.formCount == 0) return kOverlayNoForms;
  CopyText(record.name, name);
  CopyText(record.customPages, custom_pages.substr(0, kCustomPageChars));
  if (record.pageMode == kPagesCustom && !record.customPages[0]) record.pageMode = kPagesAll;
  return 0;
}
