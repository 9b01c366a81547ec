#include "driver/strata/ui/driver_settings.h"

#include <cstring>
#include <memory>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/page_defaults.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/module/process_modules.h"
#include "platform/files/profile.h"
#include "platform/system/process.h"
#include "platform/system/user.h"
#include "platform/system/version.h"

namespace {

constexpr UINT kStrModelDefaults = 9604;
constexpr UINT kStrCurrentSettings = 9606;

std::u16string Model(const StrataUiState* s) {
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return model;
}

std::u16string Number(int n) {
  const std::string d = std::to_string(n);
  return std::u16string(d.begin(), d.end());
}

std::u16string Read(const std::u16string& section, const std::u16string& key, DWORD chars) {
  std::u16string out(chars + 1, u'\0');
  const DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", out.data(), chars + 1, MachineIniPath());
  out.resize(n);
  return out;
}

void Write(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), MachineIniPath());
}

// Deleted and written again, so the key moves to the end of the section.
void Rewrite(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, MachineIniPath());
  Write(section, key, value);
}

int ReadCount(const std::u16string& section) {
  return static_cast<int>(GetPrivateProfileIntW(section.c_str(), u"numDefine", 0, MachineIniPath()));
}

std::u16string SettingName(const StrataUiState* s) {
  const BYTE* p = reinterpret_cast<const BYTE*>(s->working) + kSettingNameOffset;
  std::u16string name;
  for (size_t i = 0; i < 31; ++i) {
    const WCHAR c = static_cast<WCHAR>(ze::LoadLe<uint16_t>(p + 2 * i));
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

void SetSettingName(StrataUiState* s, std::u16string_view name) {
  BYTE* p = reinterpret_cast<BYTE*>(s->working) + kSettingNameOffset;
  std::memset(p, 0, 64);
  for (size_t i = 0; i < name.size() && i < 31; ++i) ze::StoreLe<uint16_t>(p + 2 * i, name[i]);
}

void SetWord(StrataUiState* s, size_t offset, int value) {
  ze::StoreLe<int16_t>(reinterpret_cast<BYTE*>(s->working) + offset, static_cast<int16_t>(value));
}
int Word(const StrataUiState* s, size_t offset) {
  return ze::LoadLe<int16_t>(reinterpret_cast<const BYTE*>(s->working) + offset);
}

// The number listed whose FILE value is `name`, 0 for none.
int FindNumber(const std::u16string& section, const std::u16string& name) {
  for (int n : StrataSettingEntryNumbers(section)) {
    if (Read(section, u"FILE" + Number(n), 128) == name) return n;
  }
  return 0;
}

std::u16string ProfileUser() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_READ, TRUE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token)) {
    WCHAR user[257] = {};
    DWORD size = 257;
    return GetUserNameW(user, &size) ? std::u16string(user) : std::u16string();
  }
  WCHAR profiles[512] = {}, profile[512] = {};
  DWORD a = 512, b = 512;
  const bool ok = GetProfilesDirectoryW(profiles, &a) && GetUserProfileDirectoryW(token, profile, &b);
  CloseHandle(token);
  const std::u16string root = profiles, path = profile;
  // A profile not below the profiles folder is named whole.
  if (!ok) return {};
  return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 ? path.substr(root.size() + 1) : path;
}

std::u16string SettingsFolder(const StrataUiState* s) {
  WCHAR folder[MAX_PATH] = {};
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExW(&v);
  if (v.dwMajorVersion >= 6) return GetUserSettingsFolder(folder, MAX_PATH) ? std::u16string(folder) : u"";
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token)) {
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
  }
  DWORD size = MAX_PATH;
  const BOOL ok = GetUserProfileDirectoryW(token, folder, &size);
  CloseHandle(token);
  if (!ok) return {};
  WCHAR name[MAX_PATH] = {};
  const std::u16string model = Model(s);
  if (!StrataReadDataFileItem(model.c_str(), u"50", name, MAX_PATH, FALSE) &&
      !StrataReadDataFileItem(u"General", u"50", name, MAX_PATH, FALSE)) {
    std::u16string(u"ZepData").copy(name, 7);
  }
  const std::u16string path = std::u16string(folder) + u"\\" + name;
  SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  return path;
}

bool SameModel(const BYTE* name, size_t units, const std::u16string& model) {
  std::u16string n;
  for (size_t i = 0; i < units; ++i) {
    const WCHAR c = static_cast<WCHAR>(ze::LoadLe<uint16_t>(name + 2 * i));
    if (!c) break;
    n.push_back(c);
  }
  if (n.size() != model.size()) return false;
  for (size_t i = 0; i < n.size(); ++i) {
    auto fold = [](WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; };
    if (fold(n[i]) != fold(model[i])) return false;
  }
  return true;
}

void UseModelRecords(StrataUiState* s) {
  const std::u16string model = Model(s);
  s->savedCaps = s->caps;
  if (const StrataModelDefaults* d = StrataFindModelDefaults(model.c_str())) s->savedDefaults = *d;
  s->hasSavedSetting = true;
}

int IndexOfBit(LONG value, LONG first) {
  for (int i = 0; i < 4; ++i) {
    if (value == (first << i)) return i;
  }
  return -1;
}

}  // namespace

std::u16string StrataBuildDriverSettingSection(const StrataUiState* s, std::u16string* base) {
  WCHAR file[MAX_PATH] = {};
  const std::u16string model = Model(s);
  StrataReadDataFileItem(model.c_str(), u"DefaultFile", file, MAX_PATH, FALSE);
  std::u16string b = file;
  b = b.substr(0, b.find(u'.'));
  if (base) *base = b;
  const std::u16string user = ProfileUser();
  return (user.empty() ? b : user + u", " + b) + u", Driver Setting File";
}

std::vector<int> StrataSettingEntryNumbers(const std::u16string& section) {
  std::vector<int> numbers;
  const std::u16string text = Read(section, u"Entry", 520);
  size_t at = 0;
  while (at < text.size() && numbers.size() < kMaxStrataSettings) {
    size_t comma = text.find(u',', at);
    const std::u16string token = text.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at);
    int n = 0;
    bool digits = !token.empty() && token.size() < 4;
    for (WCHAR c : token) {
      if (c < u'0' || c > u'9') digits = false;
      else n = n * 10 + (c - u'0');
    }
    if (digits && n >= 1 && n <= kMaxStrataSettings) numbers.push_back(n);
    if (comma == std::u16string::npos) break;
    at = comma + 1;
  }
  return numbers;
}

std::vector<std::u16string> StrataDriverSettingList(StrataUiState* s) {
  WCHAR defaults[64] = {}, current[64] = {};
  StrataLoadResString(s->modules.strings, kStrModelDefaults, defaults, 64);
  StrataLoadResString(s->modules.strings, kStrCurrentSettings, current, 64);
  const std::u16string section = StrataBuildDriverSettingSection(s, nullptr);
  if (Read(section, u"numDefine", 16).empty()) {
    Write(section, u"FILE1", defaults);
    Write(section, u"FILE2", current);
    Write(section, u"Entry", u"1,2,");
    Write(section, u"numDefine", u"2");
    SetWord(s, kSettingIndexOffset, 0);
  }
  std::vector<std::u16string> items{defaults, current};
  for (int n : StrataSettingEntryNumbers(section)) {
    if (n < 3) continue;
    const std::u16string name = Read(section, u"FILE" + Number(n), 128);
    if (!name.empty()) items.push_back(name);
  }
  const int count = ReadCount(section);
  SetWord(s, kSettingCountOffset, count);
  const int index = Word(s, kSettingIndexOffset);
  if (index < 0 || index >= count) SetWord(s, kSettingIndexOffset, 0);
  return items;
}

BOOL StrataDriverSettingNameExists(const StrataUiState* s, LPCWSTR name) {
  return name && FindNumber(StrataBuildDriverSettingSection(s, nullptr), name) != 0;
}

int StrataAddDriverSettingEntry(StrataUiState* s) {
  const std::u16string section = StrataBuildDriverSettingSection(s, nullptr);
  bool listed[kMaxStrataSettings + 1] = {};
  for (int n : StrataSettingEntryNumbers(section)) listed[n] = true;
  int n = 1;
  while (n < kMaxStrataSettings && listed[n]) ++n;
  Write(section, u"FILE" + Number(n), SettingName(s));
  Rewrite(section, u"Entry", Read(section, u"Entry", 520) + Number(n) + u",");
  Rewrite(section, u"numDefine", Number(ReadCount(section) + 1));
  return n;
}

BOOL StrataRemoveDriverSettingEntry(StrataUiState* s) {
  const std::u16string section = StrataBuildDriverSettingSection(s, nullptr);
  const int n = FindNumber(section, SettingName(s));
  if (!n) return FALSE;
  std::u16string entry;
  for (int m : StrataSettingEntryNumbers(section)) {
    if (m != n) entry += Number(m) + u",";
  }
  Rewrite(section, u"Entry", entry);
  Rewrite(section, u"numDefine", Number(ReadCount(section) - 1));
  return TRUE;
}

std::u16string StrataGetDriverSettingFilePath(const StrataUiState* s) {
  std::u16string base;
  const std::u16string section = StrataBuildDriverSettingSection(s, &base);
  const int n = FindNumber(section, SettingName(s));
  if (!n) return {};
  const std::u16string folder = SettingsFolder(s);
  if (folder.empty()) return {};
  return folder + u"\\" + base + u".B" + Number(n);
}

BOOL StrataLoadDriverSettingFile(StrataUiState* s) {
  const std::u16string path = StrataGetDriverSettingFilePath(s);
  if (path.empty()) return TRUE;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    UseModelRecords(s);
    return FALSE;
  }
  auto bytes = std::make_unique<StrataSettingFile>();
  DWORD got = 0;
  const BOOL read = ReadFile(file, bytes.get(), kStrataSettingFileSize, &got, nullptr);
  CloseHandle(file);
  // Each block must be the one its place holds: type 1 of 2112 bytes, then
  // type 2 of 2424; anything else is not a setting file of this family.
  const StrataSettingFile& f = *bytes;
  if (!read || got < kStrataSettingFileSize || f.count.get() != 2 || f.capsType.get() != 1 ||
      f.capsSize.get() != sizeof(StrataModelCaps) || f.defaultsType.get() != 2 ||
      f.defaultsSize.get() != sizeof(StrataModelDefaults)) {
    UseModelRecords(s);
    return FALSE;
  }
  const std::u16string model = Model(s);
  if (!SameModel(f.caps.modelName.b, 65, model)) return TRUE;
  s->savedCaps = f.caps;
  s->hasSavedSetting = true;
  if (!SameModel(f.defaults.modelName.b, 128, model)) return TRUE;
  s->savedDefaults = f.defaults;
  return TRUE;
}

BOOL StrataWriteDriverSettingFile(const StrataUiState* s) {
  const std::u16string path = StrataGetDriverSettingFilePath(s);
  if (path.empty()) return FALSE;
  auto f = std::make_unique<StrataSettingFile>();
  f->count.set(2);
  f->capsType.set(1);
  f->capsSize.set(sizeof(StrataModelCaps));
  f->caps = s->savedCaps;
  f->defaultsType.set(2);
  f->defaultsSize.set(sizeof(StrataModelDefaults));
  f->defaults = s->savedDefaults;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD put = 0;
  const BOOL ok = WriteFile(file, f.get(), kStrataSettingFileSize, &put, nullptr) && put == kStrataSettingFileSize;
  CloseHandle(file);
  return ok;
}

void StrataCaptureDriverSetting(StrataUiState* s) {
  UseModelRecords(s);
  const StrataDevmode& dm = *s->working;
  StrataModelCaps& c = s->savedCaps;
  StrataModelDefaults& d = s->savedDefaults;
  auto S = [&](WORD offset, LONG value, int width = 2) { SetStrataDefault(d, offset, value, width); };
  auto B = [](bool v) { return v ? 1L : 0L; };
  const LONG row = StrataFindPaperSizeIndex(&s->caps, dm.pub.dmPaperSize.get());
  c.papers.defaultIndex.set(static_cast<DWORD>(row == -2 ? dm.pub.dmPaperSize.get() : row));
  const SHORT bin = dm.pub.dmDefaultSource.get();
  if (bin < 512) {
    c.sources.defaultIndex.set(StrataFindPaperSourceIndex(&s->caps, bin));
  } else {
    c.sources.defaultIndex.set(-1);
    c.extraSources.defaultIndex.set(StrataFindExtraPaperSourceIndex(&s->caps, bin));
  }
  c.media.defaultIndex.set(StrataFindMediaTypeIndex(&s->caps, dm.mediaType.get()));
  c.flags.set(dm.fontSubstitution.get() ? c.flags.get() | 0x800 : c.flags.get() & ~0x800u);
  S(264, dm.customWidth.get());
  S(266, dm.customLength.get());
  S(2394, dm.dispType.get());
  S(256, static_cast<LONG>(dm.fitPageFlags.get()), 4);
  S(260, dm.fitPaperSize.get(), 4);
  S(268, dm.coverPrint.get());
  S(272, dm.coverSource.get());
  S(274, dm.coverPrintThick.get());
  S(276, dm.driverSettingInfo.get());
  S(278, dm.pub.dmOrientation.get());
  S(280, dm.portDirect.get());
  S(282, B(dm.landDirect.get() == 0));
  const WORD feed = dm.paperCheckFlags.get();
  S(284, B(feed & 0x2));
  S(300, B(feed & 0x1));
  S(2420, B(feed & 0x8));
  S(2382, B(feed & 0x4));
  S(286, dm.pub.dmCopies.get());
  S(288, dm.jobType.get());
  S(290, dm.collate.get());
  S(292, dm.jobTypeOption.get() & 0x1, 4);
  S(298, dm.autoTray.get());
  S(310, dm.field1094.get());
  S(312, dm.field1096.get());
  S(618, dm.mpfIsManual.get());
  S(316, dm.dwFinishingMode.get(), 4);
  S(320, dm.multipage.get(), 4);
  S(324, dm.dwPageBorder.get(), 4);
  S(336, dm.bookletSignature.get(), 4);
  const int portrait = IndexOfBit(dm.multiPort.get(), 1), landscape = IndexOfBit(dm.multiLand.get(), 1);
  if (portrait >= 0) S(328, portrait, 4);
  if (landscape >= 0) S(332, landscape, 4);
  S(344, B(dm.bookletFlags.get() & 0x2), 4);
  S(340, B(dm.bookletFlags.get() & 0x20), 4);
  S(348, dm.enlarge.get(), 4);
  S(356, static_cast<LONG>(dm.dwRegistColor.get()), 4);
  S(364, dm.overlapWidth.get(), 4);
  S(368, dm.cstmX.get(), 4);
  S(372, dm.cstmY.get(), 4);
  const DWORD poster = dm.posterFlags.get();
  S(352, B(poster & 0x4), 4);
  S(360, B(poster & 0x8), 4);
  S(376, B(poster & 0x2), 4);
  S(380, B(poster & 0x1), 4);
  S(384, static_cast<int16_t>(dm.scalePercent.get() & 0xFFFF));
  S(2422, dm.scaleCenter.get());
  S(2384, dm.ignoreApScale.get() == 0 ? B(dm.pub.dmFields.get() & DM_SCALE) : B(dm.scaleFieldLock.get() == 0));
  S(386, dm.bandAreaNup.get());
  S(388, dm.bandAreaBooklet.get());
  S(390, dm.bandWidthNup.get());
  S(392, dm.bandWidthBooklet.get());
  S(394, dm.outputBin.get());
  S(396, static_cast<LONG>(dm.finishingOption.get()), 4);
  S(400, dm.colorProcessMode.get());
  S(402, dm.pub.dmDuplex.get());
  if (dm.colorProcess.get() == 0) S(404, dm.colorMode.get() == 0 ? 2 : dm.colorMode.get() == 1 ? 1 : 0);
  else S(404, 0);
  S(406, dm.halftone.get());
  S(408, dm.colorAdjust.get());
  S(410, dm.colorAdjustOpt.get());
  S(412, dm.overPrint.get());
  if (dm.blackGeneration.get() == 0 && dm.blackFinishMode.get() == 3) S(414, 2);
  else if (dm.blackGeneration.get() == 1 && dm.blackFinishMode.get() == 0) S(414, 1);
  else if (dm.blackGeneration.get() == 1 && dm.blackFinishMode.get() == 1) S(414, 0);
  S(416, dm.apColor.get());
  S(418, dm.pub.dmPrintQuality.get());
  S(2400, dm.uiQuality.get());
  S(420, dm.imageThinOut.get());
  const WORD a = dm.detailFlags.get(), b = dm.colorFlags.get();
  S(422, B(a & 0x1));
  S(432, B(a & 0x80));
  S(434, B(a & 0x8));
  S(430, B(a & 0x8000));
  S(436, B(a & 0x10));
  S(2364, B(a & 0x20));
  S(424, B(b & 0x100));
  S(426, B(b & 0x20));
  S(428, B(b & 0x200));
  S(438, B(dm.pub.dmTTOption.get() == DMTT_DOWNLOAD));
  S(440, dm.watermarkFlags.get());
  BYTE* key = reinterpret_cast<BYTE*>(&d) + 442;
  std::memset(key, 0, 40);
  for (size_t i = 0; i < 19 && dm.watermarkName.at(i); ++i) ze::StoreLe<uint16_t>(key + 2 * i, dm.watermarkName.at(i));
  S(584, dm.envDocContents.get());
  S(586, dm.envChecks[0].get());
  S(600, dm.enableEnv.get());
  S(604, dm.overlayMode.get(), 4);
  S(608, dm.tonerSave.get());
  S(610, dm.colorDarkness.get());
  S(612, dm.colorContrast.get());
  S(614, dm.darkness.get());
  S(616, dm.contrast.get());
  S(2366, dm.dizaling.get());
  S(2368, dm.printMode.get());
  S(2370, dm.expand.get());
  S(2374, dm.hbrModeDefault.get());
  S(2376, dm.paperKind.get());
  S(2378, dm.userDefPaper.get());
  S(2380, dm.prDensity.get());
  S(2386, dm.colorDensity.get());
  S(2388, dm.superColor.get());
  S(2390, dm.blankPaperSkip.get());
  S(2416, dm.trueBlackTonerSave.get(), 4);
}

BOOL StrataDriverSettingHasPaperInfo(const StrataUiState* s) {
  const int index = Word(s, kSettingIndexOffset);
  if (index == 0) return TRUE;
  if (index == 1) return FALSE;
  return StrataDefault(s->savedDefaults, sdef::UDDriverSetting_Pinfof) != 0;
}

BOOL StrataChooseDriverSetting(StrataUiState* s, int index, LPCWSTR name) {
  SetWord(s, kSettingIndexOffset, index);
  SetSettingName(s, name ? name : u"");
  if (index == 1) return FALSE;
  if (index == 0) {
    StrataResetAllPagesToDefaults(s);
    return TRUE;
  }
  const BOOL loaded = StrataLoadDriverSettingFile(s);
  for (auto reset : {StrataResetSetupPageDefaults, StrataResetPaperFeedDefaults, StrataResetJobOptionDefaults,
                     StrataResetImagePageDefaults, StrataResetAdvancedDefaults, StrataResetWatermarkDefaults}) {
    reset(s, kStrataSavedSource);
  }
  if (s->caps.flags.get() & 0x2) StrataResetFontDefaults(s, kStrataSavedSource);
  s->working->overlayMode.set(static_cast<SHORT>(StrataDefault(s->savedDefaults, 604, 4) & 0xFFFF));
  return loaded;
}

BOOL StrataSaveDriverSettingNamed(StrataUiState* s, LPCWSTR name, BOOL withPaper) {
  if (Word(s, kSettingCountOffset) >= kMaxStrataSettings) return FALSE;
  SetSettingName(s, name ? name : u"");
  s->working->driverSettingInfo.set(withPaper ? 1 : 0);
  SetWord(s, kSettingCountOffset, Word(s, kSettingCountOffset) + 1);
  SetWord(s, kSettingIndexOffset, Word(s, kSettingCountOffset) - 1);
  StrataAddDriverSettingEntry(s);
  StrataCaptureDriverSetting(s);
  return StrataWriteDriverSettingFile(s);
}

BOOL StrataDeleteChosenDriverSetting(StrataUiState* s) {
  if (Word(s, kSettingIndexOffset) < 2) return FALSE;
  const BOOL removed = StrataRemoveDriverSettingEntry(s);
  SetWord(s, kSettingIndexOffset, 1);
  SetWord(s, kSettingCountOffset, Word(s, kSettingCountOffset) - 1);
  return removed;
}

BYTE StrataColorCheckByte(const BYTE* data, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += data[i];
  return static_cast<BYTE>(0x55 - sum);
}

int StrataDecodeColorRecord(const WCHAR* hex, BYTE* out) {
  auto digit = [](WCHAR c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  if (!hex || !hex[0]) return -1;
  size_t length = 0;
  while (hex[length]) ++length;
  if (length % 2) return -1;
  // The record holds 255 data bytes and the check byte; more is cut off.
  size_t n = 0;
  for (size_t i = 0; i < length; i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return -1;
    if (n < 255) out[n++] = static_cast<BYTE>(hi << 4 | lo);
  }
  out[n] = StrataColorCheckByte(out, n);
  return static_cast<int>(n);
}

BOOL StrataLoadColorMatchingIni(StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  WCHAR file[MAX_PATH] = {};
  const std::u16string model = Model(s);
  GetColorInfoFilePath(s->printer, model.c_str(), file, MAX_PATH);
  const std::u16string section = dm.field918.get() == 1 ? u"Gamma" : u"Color";
  const std::u16string id = Number(dm.field920.get());
  WCHAR value[1025] = {};
  GetPrivateProfileStringW(section.c_str(), (u"CCMNT" + id).c_str(), u"", value, 1025, file);
  const int first = StrataDecodeColorRecord(value, dm.userColorData1);
  if (first < 0) {
    dm.userColorData1Size.set(0);
    return FALSE;
  }
  dm.userColorData1Size.set(static_cast<SHORT>(first));
  GetPrivateProfileStringW(section.c_str(), (u"CCMNV" + id).c_str(), u"", value, 1025, file);
  const int second = StrataDecodeColorRecord(value, dm.userColorData2);
  dm.userColorData2Size.set(static_cast<SHORT>(second < 0 ? 0 : second));
  return second >= 0;
}

extern "C" int ReadNewLogoCapability(HANDLE printer, LPCWSTR model) {
  WCHAR cap[MAX_PATH] = {}, section[256] = {};
  if (!model || !FindDriverCapFile(printer, cap, MAX_PATH)) return 0;
  GetPrivateProfileStringW(u"Capability", model, u"", section, 256, cap);
  return section[0] ? static_cast<int>(GetPrivateProfileIntW(section, u"NewLogo", 0, cap)) : 0;
}
