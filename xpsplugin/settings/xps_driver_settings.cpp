#include "xpsplugin/settings/xps_driver_settings.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/system/user.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "driver/core/lookups.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/settings/xps_page_defaults.h"
#include "xpsplugin/settings/xps_sheet_state.h"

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

int XpsDriverSettingNameExists(const XpsSheetState* s, LPCWSTR name, bool anyCase) {
  const std::u16string section = Section(s);
  if (!name || section.empty()) return 0;
  int numbers[kMaxDriverSettings];
  const int n = XpsReadDriverSettingEntries(s, numbers);
  for (int i = 0; i < n; ++i) {
    if (numbers[i] < 1 || numbers[i] > kMaxDriverSettings) continue;
    const std::u16string entry = Read(section, Key(numbers[i]));
    if (anyCase ? ze::EqualsNoCase(std::u16string_view(entry), std::u16string_view(name)) : entry == name) return 1;
  }
  return 0;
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
  const std::u16string folder = std::u16string(local) + u"\\ZepData\\Drv\\" + XpsFamily().family;
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return folder + u"\\" + base.substr(0, 63) + u".B" + Decimal(number);
}

int XpsReadDriverSettingBytes(XpsSheetState* s, const BYTE* bytes, size_t size) {
  if (!s) return 0;
  if (!bytes || size != XpsDriverSettingFileBytes()) {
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
    if (type == 1 && static_cast<size_t>(length) == XpsCapsFileBytes()) {
      auto caps = std::make_unique<XpsModelCaps>();
      if (XpsNarrowFamily()) {
        auto narrow = std::make_unique<XpsNarrowModelCaps>();
        std::memcpy(narrow.get(), record, sizeof *narrow);
        XpsWidenCaps(*narrow, *caps);
      } else {
        std::memcpy(caps.get(), record, sizeof *caps);
      }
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
  std::vector<BYTE> bytes(XpsDriverSettingFileBytes() + 1);
  size_t got = 0;
  if (ze::files::ToNativePath(std::u16string_view(path), native)) {
    std::ifstream in(native, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    got = static_cast<size_t>(in.gcount());
  }
  return XpsReadDriverSettingBytes(s, got ? bytes.data() : nullptr, got);
}

namespace {

// The two blocks around a capability record already in place.
template <class File>
void WriteSettingFile(std::ofstream& out, File& file, const XpsModelDefaults& defaults) {
  file.blockCount.set(2);
  file.capsType.set(1);
  file.capsSize.set(sizeof file.caps);
  file.defaultsType.set(2);
  file.defaultsSize.set(sizeof(XpsModelDefaults));
  file.defaults = defaults;
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
}

}  // namespace

void XpsWriteDriverSettingFile(const XpsSheetState* s) {
  const std::u16string path = XpsGetDriverSettingFilePath(s);
  std::string native;
  if (path.empty() || !ze::files::ToNativePath(std::u16string_view(path), native)) return;
  std::ofstream out(native, std::ios::binary | std::ios::trunc);
  if (XpsNarrowFamily()) {
    auto file = std::make_unique<XpsNarrowDriverSettingFile>();
    XpsNarrowCaps(s->savedCaps, file->caps);
    WriteSettingFile(out, *file, s->savedDefaults);
  } else {
    auto file = std::make_unique<XpsDriverSettingFile>();
    file->caps = s->savedCaps;
    WriteSettingFile(out, *file, s->savedDefaults);
  }
}

size_t XpsDriverSettingFileBytes() {
  return XpsNarrowFamily() ? sizeof(XpsNarrowDriverSettingFile) : sizeof(XpsDriverSettingFile);
}

namespace {

// A defaults-block field by its key (width from the key table).
void SetKeyed(XpsModelDefaults& d, std::u16string_view key, LONG value) {
  size_t n = 0;
  const XpsDefaultKey* keys = XpsDefaultKeys(&n);
  for (size_t i = 0; i < n; ++i)
    if (key == keys[i].key) {
      SetXpsDefault(d, keys[i].offset, value, keys[i].width);
      return;
    }
}

LONG Nibble(WORD v) {
  switch (v & 0xF) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
  }
}

}  // namespace

void XpsCaptureCurrentSettings(XpsSheetState* s) {
  const OemDevmodePart* mp = Part(s);
  const DEVMODEW* dp = s && s->psParam ? s->psParam->pPublicDM : nullptr;
  if (!mp || !dp) return;
  TakeModelRecords(s);
  const OemDevmodePart& m = *mp;
  const DEVMODEW& d = *dp;
  XpsModelCaps& c = s->savedCaps;
  XpsModelDefaults& u = s->savedDefaults;
  auto bit = [](DWORD v, DWORD b) -> LONG { return (v & b) ? 1 : 0; };

  const LONG paper = XpsFindPaperSizeIndex(&c, d.dmPaperSize.get());
  c.papers.defaultIndex.set(paper == -2 ? d.dmPaperSize.get() : paper);
  const SHORT source = d.dmDefaultSource.get();
  if (source >= 512) {
    c.sources.defaultIndex.set(-1);
    c.extraSources.defaultIndex.set(FindExtraPaperSourceIndex(reinterpret_cast<const ModelCaps*>(&c), source));
  } else {
    c.sources.defaultIndex.set(FindPaperSourceIndex(reinterpret_cast<const ModelCaps*>(&c), source));
  }
  c.media.defaultIndex.set(XpsFindMediaTypeIndex(&c, m.mediaType.get()));
  c.flags.set(m.fontSubstitution.get() ? (c.flags.get() | kCapFontSubstitution) : (c.flags.get() & ~kCapFontSubstitution));

  SetXpsDefault(u, 264, m.customWidth.get());
  SetXpsDefault(u, 266, m.customLength.get());
  SetKeyed(u, u"UDDispType", m.dispType.get());
  SetKeyed(u, u"UDfitpage", static_cast<LONG>(m.fitPageFlags.get()));
  SetXpsDefault(u, 260, m.fitPaperSize.get(), 4);
  SetKeyed(u, u"UDCoverPrint", m.coverPrint.get());
  SetXpsDefault(u, 272, m.coverSource.get());
  SetKeyed(u, u"UDCoverPrintThick", m.coverPrintThick.get());
  SetKeyed(u, u"UDDriverSetting_Pinfof", m.driverSettingInfo.get());
  SetKeyed(u, u"UDOrientation", d.dmOrientation.get());
  SetKeyed(u, u"UDPortDirect", m.portDirect.get());
  SetKeyed(u, u"UDLandDirect", m.landscapeNormal.get() == 0 ? 1 : 0);
  SetKeyed(u, u"UDLongEdge", bit(m.paperCheckFlags.get(), 0x2));
  SetKeyed(u, u"UDCopies", d.dmCopies.get());
  SetKeyed(u, u"UDwJobType", m.jobType.get());
  SetKeyed(u, u"UDfCollate", m.collate.get());
  SetKeyed(u, u"UDdwJobTypeOption", bit(m.jobTypeOption.get(), 0x1));
  SetKeyed(u, u"UDautotray", m.autoTray.get());
  SetKeyed(u, u"UDsizechk", bit(m.paperCheckFlags.get(), 0x1));
  SetKeyed(u, u"UDMPTsizechk", bit(m.paperCheckFlags.get(), 0x8));
  SetKeyed(u, u"UDIntraySize", bit(m.paperCheckFlags.get(), 0x4));
  SetXpsDefault(u, 312, m.reserved794.get());
  SetXpsDefault(u, 314, m.altSource.get());
  SetKeyed(u, u"UDdwFinishingMode", m.dwFinishingMode.get());
  SetKeyed(u, u"UDmultipage", m.multipage.get());
  SetKeyed(u, u"UDmultiPort", Nibble(m.multiPort.get()));
  SetKeyed(u, u"UDmultiLand", Nibble(m.multiLand.get()));
  SetKeyed(u, u"UDdwPageBorder", m.dwPageBorder.get());
  SetKeyed(u, u"UDdwSignature", m.bookletSignature.get());
  SetKeyed(u, u"UDRightToLeft", bit(m.bookletFlags.get(), 0x2));
  SetKeyed(u, u"UD2UP", bit(m.bookletFlags.get(), 0x20));
  SetKeyed(u, u"UDEnlarge", m.enlarge.get());
  SetKeyed(u, u"UDRegistMarks", bit(m.posterFlags.get(), 0x4));
  SetKeyed(u, u"UDdwRegistColor", static_cast<LONG>(m.dwRegistColor.get()));
  SetKeyed(u, u"UDOverlap", bit(m.posterFlags.get(), 0x8));
  SetKeyed(u, u"UDOverlapWidth", m.overlapWidth.get());
  SetKeyed(u, u"UDCstmX", m.cstmX.get());
  SetKeyed(u, u"UDCstmY", m.cstmY.get());
  SetKeyed(u, u"UDDirectionPort", bit(m.posterFlags.get(), 0x2));
  SetKeyed(u, u"UDDirectionAuto", bit(m.posterFlags.get(), 0x1));
  SetKeyed(u, u"UDdmScale", m.scalePercent.get());
  SetKeyed(u, u"UDScaleField", bit(d.dmFields.get(), DM_SCALE));
  SetKeyed(u, u"UDBandArea_Nup", m.bandAreaNup.get());
  SetKeyed(u, u"UDBandArea_BookLet", m.bandAreaBooklet.get());
  SetKeyed(u, u"UDBandWidth_Nup", m.bandWidthNup.get());
  SetKeyed(u, u"UDBandWidth_BookLet", m.bandWidthBooklet.get());
  SetKeyed(u, u"UDOutputBin", m.outputBin.get());
  SetXpsDefault(u, 396, static_cast<LONG>(m.finishingOption.get()), 4);
  SetKeyed(u, u"UDColorProcessMode", m.colorProcessMode.get());
  SetKeyed(u, u"UDdmDuplex", d.dmDuplex.get());
  SetKeyed(u, u"UDcolormode", m.colorProcess.get() ? 0 : m.colorMode.get() == 1 ? 1 : m.colorMode.get() == 0 ? 2 : 0);
  SetKeyed(u, u"UDhalftone", m.halftone.get());
  SetKeyed(u, u"UDcoloradjust", m.colorAdjust.get());
  SetKeyed(u, u"UDcoloradjustOpt", m.colorAdjustOpt.get());
  SetKeyed(u, u"UDfOverPrint", m.overPrint.get());
  const SHORT gen = m.blackGeneration.get(), mode = m.blackFinishMode.get();
  if (gen == 0 && mode == 3)
    SetKeyed(u, u"UDBlackFinish", 2);
  else if (gen == 1 && mode == 0)
    SetKeyed(u, u"UDBlackFinish", 1);
  else if (gen == 1 && mode == 1)
    SetKeyed(u, u"UDBlackFinish", 0);
  SetKeyed(u, u"UDfColor", m.apColor.get());
  SetKeyed(u, u"UDPrintQuality", m.qualityIndex.get());
  SetKeyed(u, u"UDImageThinOut", m.imageThinOut.get());
  const WORD detail = m.detailFlags.get(), colour = m.colorFlags.get();
  SetKeyed(u, u"UDfDriverExpand", bit(detail, 0x1));
  SetKeyed(u, u"UDAdjLine", bit(detail, 0x8));
  SetKeyed(u, u"UDAP_Collate", bit(detail, 0x10));
  SetKeyed(u, u"UDMaintenanceCycle", bit(detail, 0x20));
  SetKeyed(u, u"UDTIFF", bit(detail, 0x80));
  SetKeyed(u, u"UDSpoolEMF", bit(detail, 0x8000));
  SetKeyed(u, u"UDRop_MultiColor", bit(colour, 0x100));
  SetKeyed(u, u"UDAlMatte", bit(colour, 0x20));
  SetKeyed(u, u"UDGraphicsBlackCMYK", bit(colour, 0x200));
  SetKeyed(u, u"UDOUTorBIT", d.dmTTOption.get() == 2 ? 1 : 0);
  SetXpsDefault(u, 440, m.watermarkFlags.get());
  WCHAR watermark[20] = {};
  m.watermarkName.copy(watermark, 20);
  BYTE* name = reinterpret_cast<BYTE*>(&u) + 442;
  std::memset(name, 0, 40);
  for (size_t i = 0; i < 19 && watermark[i]; ++i) ze::StoreLe<uint16_t>(name + 2 * i, watermark[i]);
  SetKeyed(u, u"UDDocContents", m.envDocContents.get());
  SetKeyed(u, u"UDEnvWarningDlg", m.envWarningDisplay.get());
  SetKeyed(u, u"UDEnableEnv", m.envButtonEnable.get());
  SetXpsDefault(u, 604, m.overlayMode.get(), 4);
  SetKeyed(u, u"UDTonerSave", m.tonerSave.get());
  SetXpsDefault(u, 610, m.colorBrightness.get());
  SetXpsDefault(u, 612, m.colorSaturation.get());
  SetXpsDefault(u, 614, m.grayBrightness.get());
  SetXpsDefault(u, 616, m.grayContrast.get());
  SetKeyed(u, u"UDMPFisManual", m.mpfIsManual.get());
  SetKeyed(u, u"UDUiQuality", m.uiQuality.get());
  SetKeyed(u, u"UDDizaling", m.dizaling.get());
  SetKeyed(u, u"UDPrintMode", m.printMode.get());
  SetKeyed(u, u"UDfPaperKind", m.paperKind.get());
  SetKeyed(u, u"UDfUserDefPaper", m.userDefPaper.get());
  SetKeyed(u, u"UDPrDensity", m.prDensity.get());
  SetKeyed(u, u"UDColorDensity", m.colorDensity.get());
  SetKeyed(u, u"UDSuperColor", m.superColor.get());
  SetKeyed(u, u"UDBlankPaper_Skip", m.blankPaperSkip.get());
  SetKeyed(u, u"UDManualDuplex", m.manualDuplex.get());
}

int XpsDriverSettingHasPaperInfo(const XpsSheetState* s) {
  const OemDevmodePart* m = Part(s);
  if (!m) return 0;
  if (m->settingIndex.get() == 0) return 1;
  if (m->settingIndex.get() == 1) return 0;
  return XpsDefault(s->savedDefaults, 276) != 0 ? 1 : 0;
}

namespace {

constexpr int kNameEdit = 2111, kPaperSwitch = 2112;

// The name dialog's working values, on its window (GWLP_USERDATA: DWLP_USER
// holds the sheet) from WM_INITDIALOG to WM_DESTROY: another sheet's dialog
// opened over it leaves it the name and switch its OK stores.
struct NameDialog {
  int check = 0;
  std::u16string name;
};
NameDialog& NameOf(HWND dialog) { return *reinterpret_cast<NameDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

void Warn(HWND owner, const XpsSheetState* s, UINT text, UINT caption = 0) {
  const std::u16string t = Str(s, text), c = caption ? Str(s, caption) : std::u16string();
  MessageBoxW(owner, t.c_str(), caption ? c.c_str() : nullptr, MB_ICONWARNING);
}

void PageChanged(HWND page) {
  if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

std::u16string ComboText(HWND page, int index) {
  WCHAR text[64] = {};
  const LRESULT n = SendDlgItemMessageW(page, kCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0 || n >= 64) return {};
  SendDlgItemMessageW(page, kCombo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

INT_PTR CALLBACK XpsDriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<XpsSheetState*>(message == WM_INITDIALOG ? lParam : GetWindowLongPtrW(dialog, DWLP_USER));
  OemDevmodePart* m = Part(s);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      if (!m) return TRUE;
      HoldWindowRequest(dialog, new NameDialog);
      SetWindowTextW(dialog, Str(s, 10304).c_str());
      SetDlgItemTextW(dialog, 2110, Str(s, 9605).c_str());
      SetDlgItemTextW(dialog, kPaperSwitch, Str(s, 9600).c_str());
      SetDlgItemTextW(dialog, IDOK, Str(s, 2210).c_str());
      SetDlgItemTextW(dialog, IDCANCEL, Str(s, 2211).c_str());
      NameOf(dialog).check = m->driverSettingInfo.get() ? 1 : 0;
      CheckDlgButton(dialog, kPaperSwitch, NameOf(dialog).check ? BST_CHECKED : BST_UNCHECKED);
      SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, 31, 0);
      return TRUE;
    case WM_COMMAND: {
      if (!m) return FALSE;
      NameDialog& n = NameOf(dialog);
      const WORD id = LOWORD(wParam);
      if (id == kNameEdit && HIWORD(wParam) == EN_CHANGE) {
        WCHAR text[48] = {};
        GetDlgItemTextW(dialog, kNameEdit, text, 48);
        n.name = text;
        return TRUE;
      }
      if (id == kPaperSwitch) {
        n.check = !n.check;
        CheckDlgButton(dialog, kPaperSwitch, n.check ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
      }
      if (id == IDOK) {
        // A name is refused when a setting has it in any case, when it is
        // too long for the field, or empty; the dialog stays open.
        UINT problem = 0;
        if (XpsDriverSettingNameExists(s, n.name.c_str(), true) & 0xFFFF)
          problem = 10302;
        else if (n.name.size() >= 32)
          problem = 10300;
        else if (n.name.empty())
          problem = 10303;
        if (problem) {
          Warn(dialog, s, problem);
          return TRUE;
        }
        m->settingName.set(n.name.c_str(), 31);
        m->driverSettingInfo.set(static_cast<SHORT>(n.check));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: HoldWindowRequest<NameDialog>(dialog, nullptr); return FALSE;
    default: return FALSE;
  }
}

void XpsSaveDriverSettingAs(HWND page, XpsSheetState* s) {
  OemDevmodePart* m = Part(s);
  if (!m) return;
  if (m->settingCount.get() >= kMaxDriverSettings) {
    Warn(page, s, 10301);
    return;
  }
  if (ResDialogBox(s->dialogModule, 2100, page, XpsDriverSettingNameDlgProc, reinterpret_cast<LPARAM>(s)) != IDOK)
    return;
  WCHAR name[32] = {};
  m->settingName.copy(name, 32);
  const LRESULT at = SendDlgItemMessageW(page, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (at >= 0) {
    SendDlgItemMessageW(page, kCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    m->settingIndex.set(static_cast<SHORT>(at));
  }
  m->settingCount.set(static_cast<WORD>(m->settingCount.get() + 1));
  XpsAddDriverSettingEntry(s);
  XpsCaptureCurrentSettings(s);
  XpsWriteDriverSettingFile(s);
  SetFocus(GetDlgItem(page, kCombo));
  PageChanged(page);
}

void XpsDeleteDriverSetting(HWND page, XpsSheetState* s) {
  OemDevmodePart* m = Part(s);
  if (!m) return;
  const std::u16string question = Str(s, 4119);
  if (!question.empty() &&
      MessageBoxW(page, question.c_str(), Str(s, 3801).c_str(), MB_ICONWARNING | MB_YESNO) != IDYES)
    return;
  const LRESULT selected = SendDlgItemMessageW(page, kCombo, CB_GETCURSEL, 0, 0);
  if (selected < 2) return;
  m->settingIndex.set(static_cast<SHORT>(selected));
  m->settingName.set(ComboText(page, static_cast<int>(selected)).c_str(), 31);
  XpsRemoveDriverSettingEntry(s);
  if (SendDlgItemMessageW(page, kCombo, CB_DELETESTRING, static_cast<WPARAM>(selected), 0) >= 0)
    XpsSelectCurrentSettingEntry(page, s);
  m->settingCount.set(static_cast<WORD>(m->settingCount.get() - 1));
  PageChanged(page);
}

void XpsSelectCurrentSettingEntry(HWND page, XpsSheetState* s) {
  OemDevmodePart* m = Part(s);
  if (!m) return;
  SendDlgItemMessageW(page, kCombo, CB_SETCURSEL, 1, 0);
  m->settingIndex.set(1);
  m->settingName.set(ComboText(page, 1).c_str(), 31);
}

namespace {

LONG Keyed(const XpsModelDefaults& d, std::u16string_view key) {
  size_t n = 0;
  const XpsDefaultKey* keys = XpsDefaultKeys(&n);
  for (size_t i = 0; i < n; ++i)
    if (key == keys[i].key) return XpsDefault(d, keys[i].offset, keys[i].width);
  return 0;
}

}  // namespace

int IsXpsDriverSettingChanged(const XpsSheetState* s) {
  const OemDevmodePart* mp = Part(s);
  const DEVMODEW* dp = s && s->psParam ? s->psParam->pPublicDM : nullptr;
  if (!mp || !dp) return 0;
  const OemDevmodePart& m = *mp;
  const DEVMODEW& d = *dp;
  const SHORT index = m.settingIndex.get();
  if (index == 1) return 1;
  const XpsModelEntry* entry = XpsFindModelEntry(s->modelName);
  if (index == 0 && !entry) return 1;
  const XpsModelCaps& c = index == 0 ? entry->caps : s->savedCaps;
  const XpsModelDefaults& u = index == 0 ? entry->defaults : s->savedDefaults;
  auto k = [&](std::u16string_view key) { return Keyed(u, key); };
  auto at = [&](WORD offset, int width = 2) { return XpsDefault(u, offset, width); };
  auto bit = [](DWORD v, DWORD b) -> LONG { return (v & b) ? 1 : 0; };
  const bool duplexUnit = m.installedOptions.get() & 0x8;
  const WORD detail = m.detailFlags.get(), colour = m.colorFlags.get();

  const LONG finishing = k(u"UDdwFinishingMode");
  // The print mode as a DEVMODE holds it: the model's own only with resident fonts.
  const LONG savedMode = k(u"UDPrintMode");
  const LONG printMode = (c.flags.get() & kCapResidentFont) && (savedMode == 0 || savedMode == 1) ? savedMode : 1;
  // Each compared pair: the reference's value and the current one.
  const LONG pairs[][2] = {
      {k(u"UDCopies"), d.dmCopies.get()},
      {k(u"UDwJobType"), m.jobType.get()},
      {k(u"UDfCollate"), m.collate.get()},
      {k(u"UDdwJobTypeOption"), bit(m.jobTypeOption.get(), 1)},
      // A saved booklet on a device without a duplex unit stands for no layout.
      {(finishing == 1 && !duplexUnit) ? 0 : finishing, m.dwFinishingMode.get()},
      {k(u"UDmultipage"), m.multipage.get()},
      {k(u"UDmultiPort"), Nibble(m.multiPort.get())},
      {k(u"UDmultiLand"), Nibble(m.multiLand.get())},
      {k(u"UDdwPageBorder"), m.dwPageBorder.get()},
      {k(u"UDdwSignature"), m.bookletSignature.get()},
      {k(u"UDRightToLeft"), bit(m.bookletFlags.get(), 0x2)},
      {k(u"UD2UP"), bit(m.bookletFlags.get(), 0x20)},
      {k(u"UDEnlarge"), m.enlarge.get()},
      {k(u"UDRegistMarks"), bit(m.posterFlags.get(), 0x4)},
      {k(u"UDdwRegistColor"), static_cast<LONG>(m.dwRegistColor.get())},
      {k(u"UDOverlap"), bit(m.posterFlags.get(), 0x8)},
      {k(u"UDOverlapWidth"), m.overlapWidth.get()},
      {k(u"UDCstmX"), m.cstmX.get()},
      {k(u"UDCstmY"), m.cstmY.get()},
      {k(u"UDDirectionPort"), bit(m.posterFlags.get(), 0x2)},
      {k(u"UDDirectionAuto"), bit(m.posterFlags.get(), 0x1)},
      {k(u"UDdmScale"), m.scalePercent.get()},
      {k(u"UDBandArea_Nup"), m.bandAreaNup.get()},
      {k(u"UDBandArea_BookLet"), m.bandAreaBooklet.get()},
      {k(u"UDBandWidth_Nup"), m.bandWidthNup.get()},
      {k(u"UDBandWidth_BookLet"), m.bandWidthBooklet.get()},
      {k(u"UDColorProcessMode"), m.colorProcessMode.get()},
      {duplexUnit ? k(u"UDdmDuplex") : 1, d.dmDuplex.get()},
      {k(u"UDhalftone"), m.halftone.get()},
      {k(u"UDcoloradjust"), m.colorAdjust.get()},
      {k(u"UDcoloradjustOpt"), m.colorAdjustOpt.get()},
      {k(u"UDfOverPrint"), m.overPrint.get()},
      {k(u"UDfColor"), m.apColor.get()},
      {k(u"UDPrintQuality"), m.qualityIndex.get()},
      {k(u"UDImageThinOut"), m.imageThinOut.get()},
      {k(u"UDfDriverExpand"), bit(detail, 0x1)},
      {k(u"UDAdjLine"), bit(detail, 0x8)},
      {k(u"UDAP_Collate"), bit(detail, 0x10)},
      {k(u"UDMaintenanceCycle"), bit(detail, 0x20)},
      {k(u"UDTIFF"), bit(detail, 0x80)},
      {k(u"UDSpoolEMF"), bit(detail, 0x8000)},
      {k(u"UDRop_MultiColor"), bit(colour, 0x100)},
      {k(u"UDAlMatte"), bit(colour, 0x20)},
      {k(u"UDGraphicsBlackCMYK"), bit(colour, 0x200)},
      {at(440), m.watermarkFlags.get()},
      {at(604, 4), m.overlayMode.get()},
      {k(u"UDTonerSave"), m.tonerSave.get()},
      {at(610), m.colorBrightness.get()},
      {at(612), m.colorSaturation.get()},
      {at(614), m.grayBrightness.get()},
      {at(616), m.grayContrast.get()},
      {k(u"UDUiQuality"), m.uiQuality.get()},
      {k(u"UDDizaling"), static_cast<LONG>(m.dizaling.get())},
      {printMode, m.printMode.get()},
      {k(u"UDfPaperKind"), m.paperKind.get()},
      {k(u"UDfUserDefPaper"), m.userDefPaper.get()},
      {k(u"UDPrDensity"), m.prDensity.get()},
      {k(u"UDBlankPaper_Skip"), m.blankPaperSkip.get()},
  };
  bool settings = false;
  for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i)
    if (pairs[i][0] != pairs[i][1]) settings = true;
  if (settings) return 1;
  WCHAR watermark[20] = {};
  m.watermarkName.copy(watermark, 20);
  const BYTE* saved = reinterpret_cast<const BYTE*>(&u) + 442;
  for (size_t i = 0; i < 20; ++i) {
    const WCHAR w = i < 19 ? watermark[i] : 0;
    if (ze::LoadLe<uint16_t>(saved + 2 * i) != w) return 1;
    if (!w) break;
  }

  // Black finish and colour: what the reference's values make of the part.
  const LONG black = k(u"UDBlackFinish");
  const SHORT mode = black == 1 ? 0 : black == 2 ? 3 : 1, generation = black == 1 ? 1 : black == 2 ? 0 : 1;
  const WORD nibble = black == 1 ? 2 : black == 2 ? 4 : 1;
  if (m.blackFinishMode.get() != mode || m.blackGeneration.get() != generation) return 1;
  // The black-finish nibble is kept only on models with the MKK flag.
  if ((c.flags.get() & kCapMKK) && (colour & 0xF) != nibble) return 1;
  const LONG colourMode = k(u"UDcolormode");
  if (c.flags.get() & kCapMonochrome) {
    if (m.colorMode.get() != 0 || m.colorProcess.get() != 0) return 1;
  } else {
    if (m.colorMode.get() != (colourMode == 2 ? 0 : 1)) return 1;
    if (m.colorProcess.get() != ((colourMode == 1 || colourMode == 2) ? 0 : 3)) return 1;
  }
  if (index != 0 && at(276) == 0) return 0;

  // Paper settings.
  const LONG position = c.papers.defaultIndex.get();
  const LONG paper = position < 357 ? XpsGetPaperSizeId(&c, position) : position;
  if (paper != d.dmPaperSize.get()) return 1;
  if ((paper == 256 || paper == 263 || paper == 264) &&
      (at(264) != d.dmPaperWidth.get() || at(266) != d.dmPaperLength.get()))
    return 1;
  if (k(u"UDDispType") != m.dispType.get()) return 1;
  const LONG sourceIndex = c.sources.defaultIndex.get();
  const LONG source = sourceIndex == -1 ? XpsGetExtraPaperSourceId(&c, c.extraSources.defaultIndex.get())
                                        : XpsGetPaperSourceId(&c, sourceIndex);
  if (source != d.dmDefaultSource.get()) return 1;
  const MediaRow* media = XpsGetMediaRow(&c, c.media.defaultIndex.get());
  if (media && media->mediaId.get() != m.mediaType.get()) return 1;
  const bool a3 = c.flags.get() & kCapA3Printer;
  return (k(u"UDfitpage") != static_cast<LONG>(m.fitPageFlags.get()) || at(260, 4) != m.fitPaperSize.get() ||
          k(u"UDCoverPrint") != m.coverPrint.get() || k(u"UDCoverPrintThick") != m.coverPrintThick.get() ||
          k(u"UDOrientation") != d.dmOrientation.get() || k(u"UDPortDirect") != m.portDirect.get() ||
          k(u"UDLandDirect") != (m.landscapeNormal.get() == 0 ? 1 : 0) ||
          (a3 && k(u"UDLongEdge") != bit(m.paperCheckFlags.get(), 0x2)) || k(u"UDautotray") != m.autoTray.get() ||
          k(u"UDsizechk") != bit(m.paperCheckFlags.get(), 0x1) ||
          k(u"UDMPTsizechk") != bit(m.paperCheckFlags.get(), 0x8) ||
          k(u"UDIntraySize") != bit(m.paperCheckFlags.get(), 0x4) || at(312) != m.reserved794.get() ||
          at(314) != m.altSource.get() || k(u"UDOutputBin") != m.outputBin.get() ||
          at(396, 4) != static_cast<LONG>(m.finishingOption.get()) || k(u"UDMPFisManual") != m.mpfIsManual.get() ||
          k(u"UDManualDuplex") != m.manualDuplex.get())
             ? 1
             : 0;
}

int XpsOnDriverSettingSelected(HWND page, XpsSheetState* s) {
  OemDevmodePart* m = Part(s);
  if (!m) return 0;
  const SHORT before = m->settingIndex.get();
  const LRESULT selected = SendDlgItemMessageW(page, kCombo, CB_GETCURSEL, 0, 0);
  if (selected < 0) return 0;
  m->settingIndex.set(static_cast<SHORT>(selected));
  m->settingName.set(ComboText(page, static_cast<int>(selected)).c_str(), 31);
  int result = 0;
  if (selected == 0) {
    XpsResetAllPagesToDefaults(s);
    result = 1;
  } else if (selected >= 2) {
    result = XpsLoadDriverSettingFile(s);
    XpsResetSetupPageDefaults(s, 1);
    XpsResetPaperFeedDefaults(s, 1);
    XpsResetJobOptionDefaults(s, 1);
    XpsResetImagePageDefaults(s, 1);
    XpsResetAdvancedDefaults(s, 1);
    XpsResetWatermarkDefaults(s, 1);
    m->overlayMode.set(static_cast<SHORT>(XpsDefault(s->savedDefaults, 604)));
  }
  if (m->settingIndex.get() != before) PageChanged(page);
  return result;
}

