// Stand-ins of the maker's option modules of the XPS plug-in and the PCL
// driver: the network option module (ZRNETEXT; ZRNETNV is the same without
// IsValidPort) and the USB option module (ZRUSBEXT, ZE_USB_OPTIONS). What a
// printer "reports" comes from ZRNETOPT.INI in the Windows folder, one
// section per printer:
//   Port=1        the module serves the printer's port (IsValidPort)
//   Capable=1     the printer can report its options (GetNetextCapability)
//   Usb=1         the USB module reaches the printer (both USB entries)
//   Installed=N   the options the printer reports; without it the network
//                 read answers 0
//   UsbDataFile=NAME   the USB module's data file in the user's
//                 application-data folder, written by ReadPrinterOptionUSB2
//   any other key the printer's further report (PunchType, option names
//                 with their values), copied in order into the data file by
//                 ReadPrinterOptionFlag32, ReadPrinterOption32 and the USB read
// Each call of ReadPrinterOptionItemFlagDirect32 adds one to DirectCalls of
// the printer's section, each of ReadPrinterOptionFlag32 to FlagCalls, so
// that a test can tell whether it was made.

#include <string>

#include "platform/base/types.h"
#include "platform/files/folders.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

std::u16string ConfigFile() {
  WCHAR windows[260] = {};
  GetWindowsDirectoryW(windows, 260);
  return std::u16string(windows) + u"\\ZRNETOPT.INI";
}

std::u16string Section(const char* printer) { return printer ? ze::Utf8ToUtf16(printer) : std::u16string(); }

int Read(const char* printer, LPCWSTR key, int fallback = 0) {
  const std::u16string s = Section(printer);
  if (s.empty()) return fallback;
  return static_cast<int>(GetPrivateProfileIntW(s.c_str(), key, fallback, ConfigFile().c_str()));
}

[[maybe_unused]] void Count(const char* printer, LPCWSTR key) {
  const std::u16string calls = ze::Utf8ToUtf16(std::to_string(Read(printer, key) + 1));
  WritePrivateProfileStringW(Section(printer).c_str(), key, calls.c_str(), ConfigFile().c_str());
}

bool ControlKey(const std::u16string& k) {
  for (const char16_t* c : {u"Port", u"Capable", u"Usb", u"DirectCalls", u"FlagCalls", u"UsbDataFile"})
    if (ze::EqualsNoCase(k, c)) return true;
  return false;
}

// The printer's report into the section of `file`; false when it reports
// no Installed value.
[[maybe_unused]] bool WriteReport(const char* printer, const std::u16string& file) {
  const std::u16string s = Section(printer);
  if (s.empty() || Read(printer, u"Installed", -1) < 0 || file.empty()) return false;
  const std::u16string config = ConfigFile();
  WCHAR keys[4096] = {};
  GetPrivateProfileStringW(s.c_str(), nullptr, u"", keys, 4096, config.c_str());
  bool ok = true;
  for (const WCHAR* k = keys; *k; k += std::char_traits<char16_t>::length(k) + 1) {
    if (ControlKey(k)) continue;
    WCHAR value[512] = {};
    GetPrivateProfileStringW(s.c_str(), k, u"", value, 512, config.c_str());
    ok &= WritePrivateProfileStringW(s.c_str(), k, value, file.c_str()) != FALSE;
  }
  return ok;
}

}  // namespace

#if defined(ZE_USB_OPTIONS)

extern "C" ZE_EXPORT BOOL ReadPrinterOptionUSB(const char* printer) { return Read(printer, u"Usb") != 0; }
// Also writes the report into the data file the printer's section names.
extern "C" ZE_EXPORT BOOL ReadPrinterOptionUSB2(const char* printer) {
  if (Read(printer, u"Usb") == 0) return FALSE;
  WCHAR name[260] = {}, appData[260] = {};
  GetPrivateProfileStringW(Section(printer).c_str(), u"UsbDataFile", u"", name, 260, ConfigFile().c_str());
  if (name[0] && SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData)))
    WriteReport(printer, std::u16string(appData) + u"\\" + name);
  return TRUE;
}

#else

#if !defined(ZE_NO_VALID_PORT)
extern "C" ZE_EXPORT BOOL IsValidPort(const char* printer) { return Read(printer, u"Port") != 0; }
#endif

extern "C" ZE_EXPORT BOOL GetNetextCapability(const char* printer) { return Read(printer, u"Capable") != 0; }

// Writes the reported options into the printer's section of `dataFile`; 1
// then, 0 when the printer reports none.
extern "C" ZE_EXPORT int ReadPrinterOptionItemFlagDirect32(const char* printer, DWORD, DWORD, DWORD, DWORD,
                                                           const char*, DWORD, const char* dataFile, DWORD, DWORD) {
  const std::u16string s = Section(printer);
  if (s.empty()) return 0;
  Count(printer, u"DirectCalls");
  const int installed = Read(printer, u"Installed", -1);
  if (installed < 0 || !dataFile || !*dataFile) return 0;
  const std::u16string file = ze::Utf8ToUtf16(dataFile);
  const std::u16string value = ze::Utf8ToUtf16(std::to_string(installed));
  return WritePrivateProfileStringW(s.c_str(), u"Installed", value.c_str(), file.c_str()) ? 1 : 0;
}

// The device page's read: the same answer, through the module's own data file.
extern "C" ZE_EXPORT BOOL GetDataFileName(const char* printer, char* out, DWORD size) {
  if (!out || size == 0) return FALSE;
  WCHAR windows[260] = {};
  GetWindowsDirectoryW(windows, 260);
  const std::string path = ze::Utf16ToUtf8(std::u16string(windows) + u"\\ZRNETDAT.INI");
  if (path.size() + 1 > size || !printer) return FALSE;
  path.copy(out, path.size());
  out[path.size()] = 0;
  return TRUE;
}
// The whole report into the module's data file: 1, or 0 when the printer
// reports none. The second reads without a window (flags 0xA00000).
extern "C" ZE_EXPORT int ReadPrinterOption32(const char* printer, void*, void*, void*) {
  char file[260];
  if (!GetDataFileName(printer, file, sizeof file)) return 0;
  return WriteReport(printer, ze::Utf8ToUtf16(file)) ? 1 : 0;
}
extern "C" ZE_EXPORT int ReadPrinterOptionFlag32(const char* printer, void*, void*, void*, DWORD) {
  if (!printer) return 0;
  Count(printer, u"FlagCalls");
  return ReadPrinterOption32(printer, nullptr, nullptr, nullptr);
}

#endif
