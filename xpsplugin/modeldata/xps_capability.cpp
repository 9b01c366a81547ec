#include "xpsplugin/modeldata/xps_capability.h"

#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr DWORD kPath = MAX_PATH;

std::u16string Value(HANDLE printer, LPCWSTR model, LPCWSTR key, DWORD size) {
  WCHAR buffer[kPath + 1] = {};
  XpsReadCapabilityString(printer, model, key, buffer, size);
  return buffer;
}

// The module's folder and a bare name; empty for anything else.
bool BesideModule(const std::u16string& name, LPWSTR out) {
  out[0] = 0;
  if (name.empty() || !ze::files::IsSafeFileName(name)) return false;
  XpsModuleRelativePath(name.c_str(), out, kPath);
  return out[0] != 0;
}

void CopyAnsi(const std::string& text, LPSTR out) {
  out[0] = 0;
  if (text.size() < kPath) std::memcpy(out, text.c_str(), text.size() + 1);
}

std::u16string DataName(HANDLE printer, LPCWSTR model, LPCWSTR key, LPCWSTR fallback) {
  const std::u16string v = Value(printer, model, key, kPath);
  return !v.empty() && ze::files::IsSafeFileName(v) ? v : std::u16string(fallback);
}

}  // namespace

BOOL XpsFindCapabilityFile(HANDLE printer, LPWSTR out) { return FindDriverCapFile(printer, out, kPath); }

DWORD XpsReadCapabilityString(HANDLE printer, LPCWSTR model, LPCWSTR key, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  WCHAR file[kPath] = {}, section[128] = {};
  if (!model || !key || !XpsFindCapabilityFile(printer, file)) return 0;
  if (!GetPrivateProfileStringW(u"Capability", model, u"", section, 128, file)) return 0;
  return GetPrivateProfileStringW(section, key, u"", out, size, file);
}

LONG XpsReadCapabilityInt(HANDLE printer, LPCWSTR model, LPCWSTR key) {
  WCHAR file[kPath] = {}, section[128] = {};
  if (!model || !key || !XpsFindCapabilityFile(printer, file)) return 0;
  GetPrivateProfileStringW(u"Capability", model, u"", section, 128, file);
  return static_cast<LONG>(GetPrivateProfileIntW(section, key, 0, file));
}

void XpsGetColorInfoFilePath(HANDLE p, LPCWSTR m, LPWSTR out) { BesideModule(Value(p, m, u"CCMInfoFile", kPath), out); }
void XpsGetJobInfoWmkPath(HANDLE p, LPCWSTR m, LPWSTR out) { BesideModule(Value(p, m, u"JobInfoWMK", kPath), out); }

BOOL XpsGetTabUrl(HANDLE printer, LPCWSTR model, LPWSTR out) {
  return XpsReadCapabilityString(printer, model, u"TabURL", out, kPath) ? TRUE : FALSE;
}
BOOL XpsGetSupportUrl(HANDLE printer, LPCWSTR model, LPWSTR out) {
  return XpsReadCapabilityString(printer, model, u"AskZepURL", out, kPath + 1) ? TRUE : FALSE;
}
BOOL XpsGetSupportResourcePath(HANDLE p, LPCWSTR m, LPWSTR out) {
  return BesideModule(Value(p, m, u"AskZepRES", kPath), out);
}
BOOL XpsGetJobInfoModulePath(HANDLE p, LPCWSTR m, LPWSTR out) {
  return BesideModule(Value(p, m, u"JobInfoDll", kPath), out);
}
BOOL XpsGetWcsPluginPath(HANDLE p, LPCWSTR m, LPWSTR out) {
  return BesideModule(Value(p, m, u"WcsPluginDll", kPath), out);
}

void XpsGetIpModulePath(HANDLE p, LPCWSTR m, LPWSTR out) {
  BesideModule(DataName(p, m, u"GetIPDll", u"ZRHCWNXT.DLL"), out);
}
void XpsGetUsbExtModulePath(HANDLE p, LPCWSTR m, LPWSTR out) {
  BesideModule(DataName(p, m, u"USBExtDLL", u"ZRUSBEXT.DLL"), out);
}

void XpsGetNetExtDataPath(HANDLE printer, LPCWSTR model, LPSTR out) {
  if (!out) return;
  out[0] = 0;
  const std::u16string name = DataName(printer, model, u"NetExtDAT", u"ZRNEDEF.DAT");
  WCHAR appData[kPath] = {}, folderName[kPath] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return;
  if (!XpsReadModuleDataItem(50, model, folderName, kPath)) std::memcpy(folderName, u"ZepData", sizeof u"ZepData");
  const std::u16string folder = std::u16string(appData) + u"\\" + folderName;
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);  // an existing folder stays as it is
  CopyAnsi(ze::Utf16ToCodePage(CP_ACP, (folder + u"\\" + name).c_str()), out);
}

void XpsGetUsbExtDataPath(HANDLE printer, LPCWSTR model, LPSTR out) {
  if (!out) return;
  out[0] = 0;
  const std::u16string name = DataName(printer, model, u"USBExtDAT", u"ZRUSBEXT.DAT");
  WCHAR appData[kPath] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return;
  CopyAnsi(ze::Utf16ToCodePage(CP_ACP, (std::u16string(appData) + u"\\" + name).c_str()), out);
}
