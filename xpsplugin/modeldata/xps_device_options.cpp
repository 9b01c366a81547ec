#include "xpsplugin/modeldata/xps_device_options.h"

#include <string>

#include "driver/common/job/version_text.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/strata/modeldata/strata_items.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

namespace {

std::u16string Key(LPCWSTR prefix, LONG n) { return prefix + ze::Utf8ToUtf16(std::to_string(n)); }

std::u16string InfoFile(HANDLE printer, LPCWSTR model) {
  WCHAR path[MAX_PATH] = {};
  XpsGetColorInfoFilePath(printer, model, path);
  return path;
}

LONG SettingId(const std::u16string& file, LPCWSTR section, int position) {
  if (file.empty() || position < 0) return -1;
  return static_cast<LONG>(GetPrivateProfileIntW(section, Key(u"SettingI", position).c_str(), -1, file.c_str()));
}

BOOL ReadSetting(HANDLE printer, LPCWSTR model, LPCWSTR section, int position, LPWSTR name, LONG* ids) {
  if (name) name[0] = 0;
  const std::u16string file = InfoFile(printer, model);
  const LONG id = SettingId(file, section, position);
  if (id == -1) return FALSE;
  if (ids) ids[position] = id;
  if (name) GetPrivateProfileStringW(section, Key(u"SettingName", id).c_str(), u"", name, 64, file.c_str());
  return TRUE;
}

BOOL ReadData(HANDLE printer, LPCWSTR model, LPCWSTR section, int position, LPWSTR nt, LPWSTR nv) {
  if (nt) nt[0] = 0;
  if (nv) nv[0] = 0;
  const std::u16string file = InfoFile(printer, model);
  const LONG id = SettingId(file, section, position);
  if (id == -1) return FALSE;
  if (nt) GetPrivateProfileStringW(section, Key(u"CCMNT", id).c_str(), u"", nt, 512, file.c_str());
  if (nv) GetPrivateProfileStringW(section, Key(u"CCMNV", id).c_str(), u"", nv, 512, file.c_str());
  return TRUE;
}

LONG Count(HANDLE printer, LPCWSTR model, LPCWSTR section) {
  const std::u16string file = InfoFile(printer, model);
  return file.empty() ? 0 : static_cast<LONG>(GetPrivateProfileIntW(section, u"SettingNum", 0, file.c_str()));
}

}  // namespace

WORD XpsReadDeviceOptions(HANDLE printer, XpsDeviceOptions* o, LPCWSTR model) {
  if (!o) return 0;
  DWORD device = 0, source = 0, contents = 0, warning = 0, button = 0;
  const bool hasDevice = ReadInstalledOption(printer, u"DeviceOption", &device);
  const bool hasSource = ReadInstalledOption(printer, u"SourceOption", &source);
  const bool hasContents = ReadPrinterDataDword(printer, u"EnvDocContents", &contents);
  const bool hasWarning = ReadPrinterDataDword(printer, u"EnvWarningDisplay", &warning);
  const bool hasButton = ReadPrinterDataDword(printer, u"EnvButtonEnable", &button);
  if (hasDevice) o->deviceOption = static_cast<WORD>(device & kXpsDeviceOptionBits);
  if (hasSource) o->sourceOption = static_cast<WORD>(source);
  if (hasContents) o->envDocContents = static_cast<WORD>(contents);
  if (hasWarning) o->envWarningDisplay = static_cast<WORD>(warning);
  if (hasButton) o->envButtonEnable = static_cast<WORD>(button);
  const XpsModelDefaults* d = XpsGetModelDefaults(model);
  if (!d) return 0;
  if (!hasDevice)
    o->deviceOption =
        static_cast<WORD>((XpsDefault(*d, xdef::UDHdd) ? 0x2 : 0) | (XpsDefault(*d, xdef::UDJobSpool) ? 0x20 : 0) |
                          (XpsDefault(*d, xdef::UDFinisher) ? 0x1 : 0) | (XpsDefault(*d, xdef::UDDuplex) ? 0x8 : 0));
  if (!hasSource) o->sourceOption = static_cast<WORD>(XpsDefault(*d, xdef::UDSouceOption));
  if (!hasContents) o->envDocContents = 0;
  if (!hasWarning) o->envWarningDisplay = static_cast<WORD>(XpsDefault(*d, xdef::UDEnvWarningDlg));
  if (!hasButton) o->envButtonEnable = static_cast<WORD>(XpsDefault(*d, xdef::UDEnableEnv));
  for (int i = 0; i < 6; ++i)
    o->thresholds[i] = static_cast<WORD>(XpsDefault(*d, static_cast<WORD>(xdef::UDFreeHdd_General32 + 2 * i)));
  return o->thresholds[5];
}

void XpsWriteDeviceOptions(HANDLE printer, const XpsDeviceOptions* o) {
  if (!o) return;
  WritePrinterDataDword(printer, u"DeviceOption", o->deviceOption);
  WritePrinterDataDword(printer, u"SourceOption", o->sourceOption);
  WritePrinterDataDword(printer, u"EnvDocContents", o->envDocContents);
  WritePrinterDataDword(printer, u"EnvWarningDisplay", o->envWarningDisplay);
  WritePrinterDataDword(printer, u"EnvButtonEnable", o->envButtonEnable);
  WriteInstalledOptionMirror(printer, u"SourceOption", o->sourceOption);
  WriteInstalledOptionMirror(printer, u"DeviceOption", o->deviceOption);
}

BOOL XpsFindVersionFile(HANDLE printer, LPWSTR out, DWORD size) { return FindVersionFile(printer, out, size); }

int XpsReadDriverVersionText(LPCWSTR versionFile, LPWSTR out) {
  return ReadDriverVersionText(versionFile, out, 256, FALSE);
}

void XpsReadColorMatchingChoice(LPCWSTR model, int choice, LONG* nt, LONG* nv) {
  ReadColorMatchingPair(model, choice, nt, nv);
}

LONG XpsGetColorSettingCount(HANDLE p, LPCWSTR m) { return Count(p, m, u"Color"); }
LONG XpsGetGammaSettingCount(HANDLE p, LPCWSTR m) { return Count(p, m, u"Gamma"); }
BOOL XpsReadColorSetting(HANDLE p, LPCWSTR m, int position, LPWSTR name, LPVOID, LONG* ids) {
  return ReadSetting(p, m, u"Color", position, name, ids);
}
BOOL XpsReadGammaSetting(HANDLE p, LPCWSTR m, int position, LPWSTR name, LPVOID, LONG* ids) {
  return ReadSetting(p, m, u"Gamma", position, name, ids);
}
BOOL XpsReadColorSettingData(HANDLE p, LPCWSTR m, int position, LPWSTR nt, LPVOID, LPWSTR nv) {
  return ReadData(p, m, u"Color", position, nt, nv);
}
BOOL XpsReadGammaSettingData(HANDLE p, LPCWSTR m, int position, LPWSTR nt, LPVOID, LPWSTR nv) {
  return ReadData(p, m, u"Gamma", position, nt, nv);
}

void XpsClearColorInfoUpdateFlag(HANDLE printer, LPCWSTR model) {
  const std::u16string file = InfoFile(printer, model);
  if (!file.empty()) WritePrivateProfileStringW(u"Config", u"Update", u"0", file.c_str());
}
