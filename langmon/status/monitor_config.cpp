// Where the monitor's settings come from: the driver's capability file, the
// maker's registry key, the printer's driver data and the port itself.

#include <cstdio>
#include <cstring>
#include <vector>

#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/files/find.h"
#include "platform/files/profile.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/system/time.h"

namespace {

constexpr char16_t kNone[] = u"NONE";
constexpr char kZepdataKey[] = "Software\\Zepdata\\";
constexpr DWORD kTextSize = 260;

bool IsNone(const std::u16string& s) { return ze::EqualsNoCase(s, kNone); }

std::u16string ProfileText(const std::u16string& section, const char16_t* key, const std::u16string& file) {
  WCHAR buffer[kTextSize];
  GetPrivateProfileStringW(section.c_str(), key, kNone, buffer, kTextSize, file.c_str());
  return buffer;
}

std::u16string PrinterDataKey(const StatusLmPort* port) {
  return u"System\\CurrentControlSet\\Control\\Print\\Printers\\" + port->widePrinter + u"\\PrinterDriverData";
}

// The folder of the printer's driver file (up to its last backslash).
bool GetDriverDirectory(StatusLmPort* port, std::u16string& folder) {
  if (!port->printer && !OpenPrinterForStatus(port)) return false;
  DWORD needed = 0;
  GetPrinterDriverW(port->printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(port->printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
  if (!info->pDriverPath) return false;
  std::u16string path = info->pDriverPath;
  size_t cut = path.find_last_of(u'\\');
  folder = cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
  return !folder.empty();
}

// One value through the spooler's monitor registry functions.
BOOL QueryMonitorRegistryValue(PMONITORINIT init, HANDLE root, const std::u16string& key, const char16_t* value,
                               BYTE* data, DWORD& size) {
  if (!init || !init->pMonitorReg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PMONITORREG reg = init->pMonitorReg;
  HANDLE k = nullptr;
  LONG e = reg->fpOpenKey(root, key.c_str(), KEY_READ, &k, init->hSpooler);
  if (e == ERROR_SUCCESS) {
    DWORD type = 0;
    e = reg->fpQueryValue(k, value, &type, data, &size, init->hSpooler);
    reg->fpCloseKey(k, init->hSpooler);
  }
  SetLastError(static_cast<DWORD>(e));
  return e == ERROR_SUCCESS && size != 0;
}

BOOL ReadMonitorRegistryDword(StatusLmPort* port, const char16_t* value, DWORD& out) {
  std::u16string driver;
  if (!GetPrinterDriverName(port, driver)) return FALSE;
  DWORD v = 0, size = sizeof v;
  if (!QueryMonitorRegistryValue(port->monitor->init, HKEY_LOCAL_MACHINE, ze::Utf8ToUtf16(kZepdataKey) + driver, value,
                                 reinterpret_cast<BYTE*>(&v), size) ||
      size != sizeof v)
    return FALSE;
  out = v;
  return TRUE;
}

}  // namespace

DWORD ReadSnmpEnterprise(StatusLmPort* port) {
  DWORD v = 0, size = sizeof v;
  if (QueryMonitorRegistryValue(port->monitor->init, HKEY_LOCAL_MACHINE, u"Software\\Zepdata", u"SnmpEnterprise",
                                reinterpret_cast<BYTE*>(&v), size) &&
      size == sizeof v && v != 0)
    return v;
  return kDefaultSnmpEnterprise;
}

std::string ReadStatusProgramGroup(StatusLmPort* port) {
  char16_t text[260] = {};
  DWORD size = sizeof text - sizeof(char16_t);
  if (!QueryMonitorRegistryValue(port->monitor->init, HKEY_LOCAL_MACHINE, u"Software\\Zepdata", u"StatusProgramGroup",
                                 reinterpret_cast<BYTE*>(text), size))
    return kDefaultStatusProgramGroup;
  std::u16string name(text, size / sizeof(char16_t));
  while (!name.empty() && name.back() == 0) name.pop_back();
  return ze::Utf16ToUtf8(name);
}

BOOL GetDriverDirectoryA(StatusLmPort* port, std::string& folder) {
  std::u16string wide;
  if (!GetDriverDirectory(port, wide)) return FALSE;
  folder = ze::Utf16ToCodePage(CP_ACP, wide);  // the ANSI path LoadLibraryA takes
  return TRUE;
}

BOOL ReadCapabilityFile(StatusLmPort* port, const std::u16string& driver_name) {
  FreeCapabilityValues(port);
  std::u16string folder;
  if (!GetDriverDirectory(port, folder)) return FALSE;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + u"\\ze*.cap").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  BOOL named = FALSE;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string file = folder + u"\\" + found.cFileName;
    std::u16string section = ProfileText(u"Capability", driver_name.c_str(), file);
    if (IsNone(section)) continue;
    auto text = [&](const char16_t* key, std::string& out) {
      std::u16string v = ProfileText(section, key, file);
      out = IsNone(v) ? std::string() : ze::Utf16ToUtf8(v);
    };
    text(u"StatusMonitorPath", port->statusMonitorPath);
    text(u"PrinterCode", port->printerCode);
    text(u"StatusMonitorSupportCode", port->supportCode);
    port->adjustDcs = GetPrivateProfileIntW(section.c_str(), u"AdjustDCS", 0, file.c_str());
    port->usbBufferClear = GetPrivateProfileIntW(section.c_str(), u"USBBufferClear", 0, file.c_str());
    port->statusRequest = GetPrivateProfileIntW(section.c_str(), u"StatusRequest", 0, file.c_str());
    named = TRUE;
  } while (!named && FindNextFileW(find, &found));
  FindClose(find);
  return named;
}

void FreeCapabilityValues(StatusLmPort* port) {
  port->statusMonitorPath.clear();
  port->printerCode.clear();
  port->supportCode.clear();
  port->adjustDcs = port->usbBufferClear = port->statusRequest = 0;
}

void ClassifyPort(const std::string& name, DWORD& kind, DWORD& subKind) {
  static const struct {
    const char* prefix;
    DWORD kind, subKind;
  } kPrefixes[] = {{"LPT", kKindLpt, 1},
                   {"USB", kKindUsb, kSubKindUsb},
                   {"ZR1USB", kKindUsb, kSubKindZr1Usb},
                   {"\\\\", kKindShare, kKindShare}};
  for (const auto& p : kPrefixes) {
    if (name.compare(0, std::strlen(p.prefix), p.prefix) == 0) {
      kind = p.kind;
      subKind = p.subKind;
      return;
    }
  }
  size_t dots = 0;
  for (char c : name) dots += c == '.';
  kind = dots == 3 ? kKindNetwork : 0;
  subKind = dots == 3 ? kSubKindDottedIp : 0;
}

std::string TrimPortName(const std::string& text) {
  if (text.empty()) return text;
  std::string s = text.substr(0, text.find(','));
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

BOOL OpenPrinterForStatus(StatusLmPort* port) {
  std::u16string name = port->widePrinter;
  constexpr DWORD kGenericAll = 0x10000000u;
  PRINTER_DEFAULTSW full = {nullptr, nullptr, kGenericAll};
  if (OpenPrinterW(name.data(), &port->printer, &full)) {
    port->printerAccess = 2;
    return TRUE;
  }
  if (OpenPrinterW(name.data(), &port->printer, nullptr)) {
    port->printerAccess = 1;
    return TRUE;
  }
  port->printer = nullptr;
  port->printerAccess = 0;
  return FALSE;
}

void ClosePrinterForStatus(StatusLmPort* port) {
  if (port->printer) ClosePrinter(port->printer);
  port->printer = nullptr;
  port->printerAccess = 0;
}

BOOL GetPrinterDriverName(StatusLmPort* port, std::u16string& name) {
  DWORD needed = 0;
  if (port->printer) GetPrinterW(port->printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(port->printer, 2, buffer.data(), needed, &needed)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  name = info->pDriverName ? info->pDriverName : u"";
  if (name.size() > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

void ReadStatusIntervalValues(StatusLmPort* port) {
  DWORD local = 500, network = 5000;
  ReadMonitorRegistryDword(port, u"Local Status Read Interval Time", local);
  ReadMonitorRegistryDword(port, u"Network Status Read Interval Time", network);
  port->localInterval = local < 300 ? 500 : local;
  port->networkInterval = network < 1000 ? 5000 : network;
}

BOOL ReadPrinterDriverData(StatusLmPort* port, const char16_t* valueName, BYTE* data, DWORD& size) {
  if (port->widePrinter.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  return QueryMonitorRegistryValue(port->monitor->init, HKEY_LOCAL_MACHINE, PrinterDataKey(port), valueName, data, size);
}

BOOL WritePrinterDriverData(StatusLmPort* port, const char16_t* valueName, const BYTE* data, DWORD size) {
  return WriteRegistryValueOnThread(port, HKEY_LOCAL_MACHINE, ze::Utf16ToUtf8(PrinterDataKey(port)), 0, KEY_ALL_ACCESS,
                                    valueName, data, size);
}

void ReadBusyTimeOut(StatusLmPort* port) {
  port->busyTimeout = 0;
  if (port->kind == kKindLpt && port->lower.pfnGetPrinterDataFromPort) {
    COMMTIMEOUTS t{};
    DWORD returned = 0;
    if (port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_SERIAL_GET_TIMEOUTS, nullptr, nullptr, 0,
                                              reinterpret_cast<LPWSTR>(&t), sizeof t, &returned))
      port->busyTimeout = t.WriteTotalTimeoutConstant;
  }
  if (port->busyTimeout == 0 && port->printer) {
    DWORD needed = 0;
    GetPrinterW(port->printer, 5, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterW(port->printer, 5, buffer.data(), needed, &needed))
      port->busyTimeout = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())->TransmissionRetryTimeout;
  }
  if (port->busyTimeout == 0) {
    DWORD v = 0, size = sizeof v;
    if (ReadPrinterDriverData(port, u"BusyTimeOut", reinterpret_cast<BYTE*>(&v), size) && size == sizeof v)
      port->busyTimeout = v;
    if (port->busyTimeout == 0) port->busyTimeout = 90000;
  }
}

BOOL SetPortTimeouts(StatusLmPort* port) {
  if (port->kind == kKindLpt && port->lower.pfnGetPrinterDataFromPort) {
    COMMTIMEOUTS t{};
    DWORD returned = 0;
    if (!port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_SERIAL_GET_TIMEOUTS, nullptr, nullptr, 0,
                                               reinterpret_cast<LPWSTR>(&t), sizeof t, &returned)) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    t.ReadIntervalTimeout = 200;
    t.ReadTotalTimeoutConstant = 250;
    t.WriteTotalTimeoutConstant = 3000;
    return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_SERIAL_SET_TIMEOUTS, nullptr,
                                                 reinterpret_cast<LPWSTR>(&t), sizeof t, nullptr, 0, &returned);
  }
  if (port->lower.pfnSetPortTimeOuts) {
    COMMTIMEOUTS t = {500, 0, 500, 0, 5000};
    return port->lower.pfnSetPortTimeOuts(port->lowerPort, &t, 0);
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

DWORD ReadContinuousJobInterval(StatusLmPort* port) {
  DWORD v = 0, size = sizeof v;
  return ReadPrinterDriverData(port, u"ContinuousJobInterval", reinterpret_cast<BYTE*>(&v), size) && size == 4 ? v : 8000;
}

DWORD ReadWarningDispConfirmTime(StatusLmPort* port) {
  DWORD v = 0, size = sizeof v;
  return ReadPrinterDriverData(port, u"WarningDispConfirmTime", reinterpret_cast<BYTE*>(&v), size) && size == 4 ? v
                                                                                                            : 20000;
}

DWORD ReadWarningAnswerTime(StatusLmPort* port) {
  DWORD v = 0, size = sizeof v;
  return ReadPrinterDriverData(port, u"WarningAnswerWaitTime", reinterpret_cast<BYTE*>(&v), size) && size == 4
             ? v
             : port->warningDispConfirmTime;
}

BOOL StoreAdjustDcsValue(StatusLmPort* port, std::string_view value) {
  std::string key = kZepdataKey + port->portName;
  HANDLE root = IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 6, 0, 0) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  if (!WriteRegistryValueOnThread(port, root, key, 0, KEY_ALL_ACCESS, u"ZepXferAdjustDCS",
                                  reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size())))
    return FALSE;
  DWORD seconds = static_cast<DWORD>(ze::sync::UnixTimeMs() / 1000);
  BYTE date[4] = {static_cast<BYTE>(seconds), static_cast<BYTE>(seconds >> 8), static_cast<BYTE>(seconds >> 16),
                  static_cast<BYTE>(seconds >> 24)};
  return WriteRegistryValueOnThread(port, root, key, 0, KEY_ALL_ACCESS, u"Date", date, sizeof date);
}

BOOL IsOsAtLeast(const StatusLmPort* port, DWORD platform, DWORD major, DWORD minor, DWORD service_pack) {
  const OSVERSIONINFOA& v = port->version;
  if (v.dwPlatformId != platform) return FALSE;
  if (platform != VER_PLATFORM_WIN32_NT)
    return v.dwMajorVersion > major || (v.dwMajorVersion == major && v.dwMinorVersion >= minor);
  if (v.dwMajorVersion != major) return v.dwMajorVersion > major;
  if (v.dwMinorVersion != minor) return v.dwMinorVersion > minor;
  int pack = 0;
  if (v.szCSDVersion[0]) std::sscanf(v.szCSDVersion, "Service Pack %d", &pack);
  return static_cast<DWORD>(pack) >= service_pack;
}

// yyyymmdd: written digit by digit without padding, 1 November and 11 January
// of one year would be one number; only this monitor reads the mark.
DWORD DayNumber(WORD year, WORD month, WORD day) { return year * 10000u + month * 100u + day; }

namespace {

std::u16string DayKey(const StatusLmPort* port) { return u"Software\\Zepdata\\" + port->widePort; }

BOOL ReadValueDay(StatusLmPort* port, DWORD& day) {
  DWORD size = sizeof day;
  return QueryMonitorRegistryValue(port->monitor->init, HKEY_CURRENT_USER, DayKey(port), u"ValueDay",
                                   reinterpret_cast<BYTE*>(&day), size) &&
         size == sizeof day;
}

BOOL WriteValueDay(StatusLmPort* port, DWORD day) {
  PMONITORINIT init = port->monitor->init;
  if (!init || !init->pMonitorReg) return FALSE;
  PMONITORREG reg = init->pMonitorReg;
  HANDLE k = nullptr;
  if (reg->fpCreateKey(HKEY_CURRENT_USER, u"Software\\Zepdata", 0, KEY_ALL_ACCESS, nullptr, &k, nullptr,
                       init->hSpooler) != ERROR_SUCCESS)
    return FALSE;
  reg->fpCloseKey(k, init->hSpooler);
  if (reg->fpCreateKey(HKEY_CURRENT_USER, DayKey(port).c_str(), REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr, init->hSpooler) != ERROR_SUCCESS)
    return FALSE;
  LONG e = reg->fpSetValue(k, u"ValueDay", REG_DWORD, reinterpret_cast<const BYTE*>(&day), sizeof day, init->hSpooler);
  reg->fpCloseKey(k, init->hSpooler);
  return e == ERROR_SUCCESS;
}

}  // namespace

DWORD CheckNewWarningDay(StatusLmPort* port) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  DWORD today = DayNumber(now.wYear, now.wMonth, now.wDay);
  DWORD stored = 0;
  if (!ReadValueDay(port, stored)) stored = 0;
  if (stored == today) return 0;
  WriteValueDay(port, today);
  Set(port, kDayMark);
  return 1;
}

BOOL DeleteValueDay(StatusLmPort* port) {
  PMONITORINIT init = port->monitor->init;
  if (!init || !init->pMonitorReg) return FALSE;
  HANDLE k = nullptr;
  if (init->pMonitorReg->fpOpenKey(HKEY_CURRENT_USER, DayKey(port).c_str(), KEY_SET_VALUE, &k, init->hSpooler) !=
      ERROR_SUCCESS)
    return FALSE;
  LONG e = init->pMonitorReg->fpDeleteValue(k, u"ValueDay", init->hSpooler);
  init->pMonitorReg->fpCloseKey(k, init->hSpooler);
  return e == ERROR_SUCCESS;
}
