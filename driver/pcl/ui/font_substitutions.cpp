#include "driver/pcl/ui/font_substitutions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/printer_events.h"
#include "platform/base/little_endian.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kKeyChars = 8191;
constexpr DWORD kValueChars = 255;

std::u16string SectionName(const UiState& s) {
  WCHAR model[66] = {};
  s.caps.modelName.copy(model, 66);
  WCHAR suffix[64] = {};
  LoadModuleString(kStrFontSubstSection, suffix, 64);
  return std::u16string(model) + u"," + suffix;
}

// A font table row: its attribute word and its model substitution row.
DWORD Attributes(const BYTE* row) { return ze::LoadLe<DWORD>(row + 20); }
const FontSubstRow* DefaultRow(const BYTE* row) {
  uint64_t p = 0;
  std::memcpy(&p, row + 24, sizeof p);
  return reinterpret_cast<const FontSubstRow*>(static_cast<uintptr_t>(p));
}

void CopyFace(WCHAR (&out)[32], LPCWSTR face) {
  size_t i = 0;
  for (; face[i] && i < 31; ++i) out[i] = face[i];
  out[i] = 0;
}

bool AddEntry(HandleList* list, LPCWSTR face, LONG index) {
  HGLOBAL item = HandleListAddItem(list);
  auto* e = item ? static_cast<FontSubstEntry*>(GlobalLock(item)) : nullptr;
  if (!e) return false;
  CopyFace(e->face, face);
  e->index = index;
  GlobalUnlock(item);
  return true;
}

std::vector<FontSubstEntry> Entries(HandleList* list) {
  std::vector<FontSubstEntry> out;
  if (!HandleListBeginIteration(list)) return out;
  for (void* p = HandleListFirst(list); p; p = HandleListNext(list)) out.push_back(*static_cast<FontSubstEntry*>(p));
  if (!out.empty()) HandleListEndIteration(list);
  return out;
}

}  // namespace

BOOL LoadFontSubstitutions(UiState* s) {
  if (!s || !s->fontDirectory) return FALSE;
  if (!s->fontSubstitutions) s->fontSubstitutions = &s->fontSubstitutionHead;
  HandleList* list = s->fontSubstitutions;
  HandleListInit(list, sizeof(FontSubstEntry));
  std::vector<WCHAR> keys(kKeyChars + 1, 0);
  const std::u16string section = SectionName(*s);
  LPCWSTR ini = MachineIniPath();
  GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), kKeyChars, ini);
  std::vector<std::u16string> read;
  int n = 0;
  for (LPCWSTR key = keys.data(); *key && n < kMaxFontSubstKeys; key += std::char_traits<char16_t>::length(key) + 1, ++n) {
    WCHAR value[kValueChars + 1] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"", value, kValueChars, ini);
    if (!AddEntry(list, key, ParseIntW(value))) return FALSE;
    read.emplace_back(key);
  }
  const UiFontDirectory& fonts = *s->fontDirectory;
  for (DWORD j = 0; j < fonts.count; ++j) {
    const BYTE* row = fonts.rows + j * kDeviceFontRowBytes;
    const FontSubstRow* model = DefaultRow(row);
    if (!(Attributes(row) & kFontMaySubstitute) || !model) continue;
    WCHAR face[32];
    WCHAR full[64];
    model->faceName.copy(full, 64);
    CopyFace(face, full);
    if (!face[0]) continue;
    bool listed = false;
    for (const auto& k : read) listed |= k == face;
    if (!listed && !AddEntry(list, face, static_cast<LONG>(j))) return FALSE;
  }
  return TRUE;
}

BOOL SaveFontSubstitutions(UiState* s) {
  if (!s || !s->fontSubstitutions) return FALSE;
  const std::u16string section = SectionName(*s);
  LPCWSTR ini = MachineIniPath();
  WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, ini);
  for (const FontSubstEntry& e : Entries(s->fontSubstitutions)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(e.index));
    const std::u16string value = ze::Utf8ToUtf16(digits);
    WritePrivateProfileStringW(section.c_str(), e.face, value.c_str(), ini);
  }
  return TRUE;
}
