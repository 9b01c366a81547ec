#include "xpsplugin/settings/xps_driver_settings.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "driver/core/cap_ini.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/system/user.h"
#include "platform/ui/controls.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/sheet/xps_sheet.h"

namespace {

constexpr int kCombo = 141;
constexpr DWORD kValueChars = 64;

OemDevmodePart* Part(const XpsSheetState* s) {
  return s && s->psParam ? static_cast<OemDevmodePart*>(s->psParam->pOEMDM) : nullptr;
}

std::u16string Key(int n) { return u"FILE" + ze::Utf8ToUtf16(std::to_string(n)); }
std::u16string Decimal(long n) { return ze::Utf8ToUtf16(std::to_string(n)); }

std::u16string Read(const std::u16string& section, const std::u16string& key) {
  WCHAR text[kValueChars] = {};
  GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", text, kValueChars, XpsIniPath());
  return text;
}
void Write(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), XpsIniPath());
}
bool Has(const std::u16string& section, const std::u16string& key) {
  WCHAR text[kValueChars] = {};
  return GetPrivateProfileStringW(section.c_str(), key.c_str(), u"\x1", text, kValueChars, XpsIniPath()) != 1 ||
         text[0] != 1;
}

std::u16string Str(const XpsSheetState* s, UINT id) {
  WCHAR text[kValueChars] = {};
  if (s->stringModule) LoadStringW(s->stringModule, id, text, kValueChars);
  return text;
}

std::u16string SettingName(const XpsSheetState* s) {
  WCHAR name[32] = {};
  if (const OemDevmodePart* m = Part(s)) m->settingName.copy(name, 32);
  return name;
}

std::u16string Section(const XpsSheetState* s) {
  std::u16string section;
  return XpsGetDriverSettingSection(s, &section, nullptr) ? section : std::u16string();
}

// The entry number whose name is `name` (exactly), 0 when none.
int NumberNamed(const XpsSheetState* s, const std::u16string& section, const std::u16string& name) {
  int numbers[kMaxDriverSettings];
  const int n = XpsReadDriverSettingEntries(s, numbers);
  for (int i = 0; i < n; ++i)
    if (numbers[i] >= 1 && numbers[i] <= kMaxDriverSettings && Read(section, Key(numbers[i])) == name)
      return numbers[i];
  return 0;
}

void WriteCount(const std::u16string& section, long count) {
  WritePrivateProfileStringW(section.c_str(), u"numDefine", nullptr, XpsIniPath());
  Write(section, u"numDefine", Decimal(count));
}

// The model's own records as the saved copies.
void TakeModelRecords(XpsSheetState* s) {
  if (const XpsModelEntry* e = XpsFindModelEntry(s->modelName)) {
    s->savedCaps = e->caps;
    s->savedDefaults = e->defaults;
  }
}

template <size_t N>
bool NameIs(const ze::LeText<N>& field, const WCHAR* model) {
  WCHAR name[N] = {};
  field.copy(name, N);
  return ze::EqualsNoCase(std::u16string_view(name), std::u16string_view(model));
}

}  // namespace

bool XpsGetDriverSettingSection(const XpsSheetState* s, std::u16string* section, std::u16string* base) {
  if (!s) return false;
  WCHAR file[kValueChars] = {};
  if (!XpsReadDriverDataString(s->modelName, u"DefaultFile", file, kValueChars, FALSE)) return false;
  std::u16string b(file);
  b = b.substr(0, std::min<size_t>(b.find(u'.'), 31));
  WCHAR user[256] = {};
  DWORD size = 256;
  const std::u16string who = GetUserNameW(user, &size) ? std::u16string(user) : std::u16string();
  std::u16string name = who.empty() ? b + u", Driver Setting File" : who + u", " + b + u", Driver Setting File";
  if (name.size() > 255) name.resize(255);
  if (section) *section = name;
  if (base) *base = b;
  return true;
}

int XpsReadDriverSettingEntries(const XpsSheetState* s, int* numbers) {
  const std::u16string text = Read(Section(s), u"Entry");
  int n = 0;
  size_t from = 0;
  while (n < kMaxDriverSettings) {
    const size_t comma = text.find(u',', from);
    if (comma == std::u16string::npos) break;
    numbers[n++] = static_cast<int>(ParseIntW(text.substr(from, comma - from).c_str()));
    from = comma + 1;
  }
  return n;
}

int XpsFillDriverSettingCombo(HWND dialog, XpsSheetState* s) {
  OemDevmodePart* m = Part(s);
  const std::u16string section = Section(s);
  if (!m || section.empty()) return 0;
  const std::u16string defaults = Str(s, 9604), current = Str(s, 9606);
  if (!Has(section, u"numDefine")) {
    Write(section, Key(1), defaults);
    Write(section, Key(2), current);
    Write(section, u"Entry", u"1,2,");
    Write(section, u"numDefine", u"2");
    m->settingIndex.set(0);
  }
  SendDlgItemMessageW(dialog, kCombo, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(defaults.c_str()));
  SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(current.c_str()));
  int numbers[kMaxDriverSettings];
  const int n = XpsReadDriverSettingEntries(s, numbers);
  for (int i = 0; i < n; ++i) {
    if (numbers[i] <= 2 || numbers[i] > kMaxDriverSettings) continue;
    const std::u16string name = Read(section, Key(numbers[i]));
    if (!name.empty()) SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  const int count = static_cast<int>(ParseIntW(Read(section, u"numDefine").c_str()));
  m->settingCount.set(static_cast<WORD>(std::max(count, 0)));
  if (m->settingIndex.get() < 0 || m->settingIndex.get() >= count) m->settingIndex.set(0);
  return count;
}

int XpsDriverSettingNameExists(const XpsSheetState* s, LPCWSTR name) {
  const std::u16string section = Section(s);
  return name && !section.empty() && NumberNamed(s, section, name) ? 1 : 0;
}

int XpsAddDriverSettingEntry(XpsSheetState* s) {
  const std::u16string section = Section(s);
  if (section.empty()) return 0;
  bool used[kMaxDriverSettings + 1] = {};
  int numbers[kMaxDriverSettings];
  const int n = XpsReadDriverSettingEntries(s, numbers);
  for (int i = 0; i < n; ++i)
    if (numbers[i] >= 1 && numbers[i] <= kMaxDriverSettings) used[numbers[i]] = true;
  int number = kMaxDriverSettings;
  for (int k = 1; k <= kMaxDriverSettings; ++k)
    if (!used[k]) {
      number = k;
      break;
    }
  Write(section, Key(number), SettingName(s));
  Write(section, u"Entry", Read(section, u"Entry") + Decimal(number) + u",");
  WriteCount(section, ParseIntW(Read(section, u"numDefine").c_str()) + 1);
  return number;
}

void XpsRemoveDriverSettingEntry(XpsSheetState* s) {
  const OemDevmodePart* m = Part(s);
  const std::u16string section = Section(s);
  if (!m || section.empty() || m->settingIndex.get() == 0 || m->settingIndex.get() == 1) return;
  const int number = NumberNamed(s, section, SettingName(s));
  if (!number) return;
  int numbers[kMaxDriverSettings];
  const int n = XpsReadDriverSettingEntries(s, numbers);
  std::u16string entry;
  for (int i = 0; i < n; ++i)
    if (numbers[i] != number) entry += Decimal(numbers[i]) + u",";
  Write(section, u"Entry", entry);
  WriteCount(section, ParseIntW(Read(section, u"numDefine").c_str()) - 1);
}

std::u16string XpsGetDriverSettingFilePath(const XpsSheetState* s) {
  std::u16string section, base;
  if (!XpsGetDriverSettingSection(s, &section, &base)) return {};
  const int number = NumberNamed(s, section, SettingName(s));
  if (!number) return {};
  WCHAR local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local))) return {};
  const std::u16string folder = std::u16string(local) + u"\\ZepData\\Drv\\" + kXpsFamily;
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder + u"\\" + base.substr(0, 63) + u".B" + Decimal(number);
}

int XpsReadDriverSettingBytes(XpsSheetState* s, const BYTE* bytes, size_t size) {
  if (!s) return 0;
  if (!bytes || size != sizeof(XpsDriverSettingFile)) {
    TakeModelRecords(s);
    return 0;
  }
  const int count = ze::LoadLe<int16_t>(bytes);
  size_t at = 2;
  for (int block = 0; block < count && at + 4 <= size; ++block) {
    const int type = ze::LoadLe<int16_t>(bytes + at);
    const int length = ze::LoadLe<int16_t>(bytes + at + 2);
    // A block that claims to reach past the file ends the walk.
    if (length < 0 || at + 4 + static_cast<size_t>(length) > size) break;
    const BYTE* record = bytes + at + 4;
    if (type == 1 && length == sizeof(XpsModelCaps)) {
      auto caps = std::make_unique<XpsModelCaps>();
      std::memcpy(caps.get(), record, sizeof *caps);
      if (!NameIs(caps->modelName, s->modelName)) break;
      // The reference slots are the model's own, never the file's.
      std::memcpy(caps->meshDither, s->modelCaps.meshDither, sizeof caps->meshDither);
      std::memcpy(caps->lineDither, s->modelCaps.lineDither, sizeof caps->lineDither);
      s->savedCaps = *caps;
    } else if (type == 2 && length == sizeof(XpsModelDefaults)) {
      auto defaults = std::make_unique<XpsModelDefaults>();
      std::memcpy(defaults.get(), record, sizeof *defaults);
      if (!NameIs(defaults->modelName, s->modelName)) break;
      s->savedDefaults = *defaults;
    }
    at += 4 + static_cast<size_t>(length);
  }
  return 1;
}

int XpsLoadDriverSettingFile(XpsSheetState* s) {
  const std::u16string path = XpsGetDriverSettingFilePath(s);
  if (path.empty()) return 1;
  std::string native;
  std::vector<BYTE> bytes(sizeof(XpsDriverSettingFile) + 1);
  size_t got = 0;
  if (ze::files::ToNativePath(std::u16string_view(path), native)) {
    std::ifstream in(native, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    got = static_cast<size_t>(in.gcount());
  }
  return XpsReadDriverSettingBytes(s, got ? bytes.data() : nullptr, got);
}

void XpsWriteDriverSettingFile(const XpsSheetState* s) {
  const std::u16string path = XpsGetDriverSettingFilePath(s);
  std::string native;
  if (path.empty() || !ze::files::ToNativePath(std::u16string_view(path), native)) return;
  auto file = std::make_unique<XpsDriverSettingFile>();
  file->blockCount.set(2);
  file->capsType.set(1);
  file->capsSize.set(sizeof(XpsModelCaps));
  file->caps = s->savedCaps;
  file->defaultsType.set(2);
  file->defaultsSize.set(sizeof(XpsModelDefaults));
  file->defaults = s->savedDefaults;
  std::ofstream(native, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.get()), sizeof *file);
}
