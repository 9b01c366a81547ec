// Stand-ins of the maker's option modules for the XPS plug-in: the network
// option module (ZRNETEXT; ZRNETNV is the same without IsValidPort) and the
// USB option module (ZRUSBEXT, ZE_USB_OPTIONS). What a printer "reports"
// comes from ZRNETOPT.INI in the Windows folder, one section per printer:
//   Port=1        the module serves the printer's port (IsValidPort)
//   Capable=1     the printer can report its options (GetNetextCapability)
//   Usb=1         the USB module reaches the printer (both USB entries)
//   Installed=N   the options the printer reports; without it the network
//                 read answers 0
// Each call of ReadPrinterOptionItemFlagDirect32 adds one to DirectCalls of
// the printer's section, so a test can tell whether it was made.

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

}  // namespace

#if defined(ZE_USB_OPTIONS)

extern "C" ZE_EXPORT BOOL ReadPrinterOptionUSB(const char* printer) { return Read(printer, u"Usb") != 0; }
extern "C" ZE_EXPORT BOOL ReadPrinterOptionUSB2(const char* printer) { return Read(printer, u"Usb") != 0; }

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
  const std::u16string config = ConfigFile();
  const std::u16string calls = ze::Utf8ToUtf16(std::to_string(Read(printer, u"DirectCalls") + 1));
  WritePrivateProfileStringW(s.c_str(), u"DirectCalls", calls.c_str(), config.c_str());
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
extern "C" ZE_EXPORT int ReadPrinterOption32(const char* printer, void*, DWORD, DWORD) {
  char file[260];
  if (!GetDataFileName(printer, file, sizeof file)) return 0;
  return ReadPrinterOptionItemFlagDirect32(printer, 0, 0, 0, 0xA00000, "ItemList", 0, file, 0, 0);
}

#endif
