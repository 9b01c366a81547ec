// The printer-level entries of ZEHS_UI: a printer was installed or its
// cache refreshed, the driver upgraded, a job's attributes asked, a job may
// print. Initialisation writes, once per printer, the printer data through
// which the graphics module finds its run-time modules and default font,
// and copies the installed options the installer left in ZEPOPT.DAT.

#include <cstring>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/dcs_service.h"
#include "driver/strata/ui/printer_events.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/print_processors.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"

namespace {

constexpr UINT kStrDefaultFont = 3300;

bool PrinterDataExists(HANDLE printer, LPCWSTR name) {
  DWORD type = 0, needed = 0;
  BYTE probe[4];
  const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, probe, sizeof probe, &needed);
  return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

bool WriteDword(HANDLE printer, LPCWSTR name, DWORD value) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value),
                         sizeof value) == ERROR_SUCCESS;
}

// REG_SZ as the readers expect it: the characters without a terminating NUL.
void WriteText(HANDLE printer, LPCWSTR name, const std::u16string& text) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_SZ,
                  reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.data())),
                  static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

std::u16string ItemOr(int item, LPCWSTR model, const char16_t* fallback) {
  WCHAR name[40] = {};
  if (StrataReadDataItem(item, DriverModule(), model, name, 40) && name[0]) return name;
  return fallback;
}

// `SuperColor` of the model's section of the capability file (the section
// that [Capability] names for the model).
bool HasSuperColor(HANDLE printer, LPCWSTR model) {
  WCHAR file[MAX_PATH] = {}, section[512] = {};
  if (!FindDriverCapFile(printer, file, MAX_PATH) || !file[0]) return false;
  GetPrivateProfileStringW(u"Capability", model, u"", section, 512, file);
  return section[0] && GetPrivateProfileIntW(section, u"SuperColor", 0, file) != 0;
}

struct ModuleValue {
  LPCWSTR value;
  int item;
  const char16_t* fallback;
  bool superColor;
};
constexpr ModuleValue kModuleValues[] = {
    {u"ColorModule2", 33, u"ZEHSCMSK.DLL", false},    {u"ColorModule3", 32, u"ZEHSCMSU.DLL", false},
    {u"SuperColor2", 48, u"ZEHSCSCK.DLL", true},      {u"SuperColor3", 47, u"ZEHSCSCU.DLL", true},
    {u"CompressModule2", 37, u"ZEHSSQMK.DLL", false}, {u"CompressModule3", 38, u"ZEHSSQMU.DLL", false},
};

std::u16string ZepoptPath() {
  WCHAR windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(windows, n) + u"\\ZEPOPT.DAT";
}

// The printer's section of the installer's options file into its data and
// the machine INI mirror.
void ApplyInstalledOptions(HANDLE printer, LPCWSTR name) {
  const std::u16string file = ZepoptPath();
  if (file.empty() || !name) return;
  const UINT installed = static_cast<UINT>(GetPrivateProfileIntW(name, u"Installed", 0, file.c_str()));
  if (installed == 0) return;
  const DWORD device = 8 | ((installed >> 6) & 3);
  const bool stored = WriteDword(printer, u"DeviceOption", device);
  WriteInstalledOptionMirror(printer, u"DeviceOption", device);
  if (!stored) return;
  DWORD trays = !(installed & 1) ? 0 : !(installed & 2) ? 1 : !(installed & 4) ? 2 : (installed & 8) ? 4 : 3;
  WriteDword(printer, u"SourceOption", trays);
  WriteInstalledOptionMirror(printer, u"SourceOption", trays);
}

}  // namespace

extern "C" ZE_EXPORT int WINAPI InitStrataPrinterData(HANDLE printer) {
  LPCWSTR ini = MachineIniPath();
  if (ini && *ini) {
    std::u16string folder(ini);
    folder.resize(folder.rfind(u'\\'));
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  }
  std::u16string driver;
  if (ze::GlobalBlock info(AllocPrinterInfo(printer, 2)); info)
    if (const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get()); p->pDriverName) driver = p->pDriverName;
  if (driver.empty()) return 0;
  LoadStrataModelData(driver.c_str(), nullptr, FALSE);
  const StrataModelCaps* caps = StrataGetModelCaps(driver.c_str());
  // The INI and the colour-matching file keep the owner's modes: every
  // user's jobs read them, so no other user may write them.
  if (ini && *ini) WritePrivateProfileStringW(u"Dummy", nullptr, nullptr, ini);
  if (PrinterDataExists(printer, u"PrinterData")) return 0;
  WriteDword(printer, u"PrinterData", 1);
  WriteDword(printer, u"FreeMem", caps ? caps->defaultAvailableMemory.get() : 0);
  WriteDword(printer, u"DirectRaster", caps && (caps->flags.get() & kCapDirectRaster) ? 2 : 0);
  StrataResourceModules modules = LoadStrataResourceModules(driver.c_str(), false);
  if (modules.strings) {
    WCHAR font[64] = {};
    const int n = StrataLoadResString(modules.strings, kStrDefaultFont, font, 64);
    if (n > 0) WriteText(printer, u"DefaultFont", std::u16string(font, static_cast<size_t>(n)));
  }
  FreeStrataResourceModules(modules);
  const bool superColor = HasSuperColor(printer, driver.c_str());
  for (const ModuleValue& v : kModuleValues)
    if (!v.superColor || superColor) WriteText(printer, v.value, ItemOr(v.item, driver.c_str(), v.fallback));
  return 1;
}

// The loader service for a shared printer's driver.
void RegisterLoaderWhenShared(HANDLE printer) {
  ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return;
  const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (p->Attributes & PRINTER_ATTRIBUTE_SHARED) RegisterDcsLoaderService(p);
}

static BOOL DrvPrinterEventBody(LPWSTR printerName, INT event, DWORD, LONG_PTR) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (event == PRINTER_EVENT_ATTRIBUTES_CHANGED) {
    if (!OpenPrinterW(printerName, &printer, &all) || !printer) return TRUE;
    RegisterLoaderWhenShared(printer);
    ClosePrinter(printer);
    return TRUE;
  }
  if (event == PRINTER_EVENT_INITIALIZE) {
    if (!OpenPrinterW(printerName, &printer, &all)) return TRUE;
  } else if (event == PRINTER_EVENT_CACHE_REFRESH) {
    // Only systems before version 6 refresh their client caches here.
    if (DriverSystemVersion().dwMajorVersion >= 6) return TRUE;
    if (!OpenPrinterW(printerName, &printer, nullptr)) return TRUE;
  } else {
    return TRUE;
  }
  if (!printer) return TRUE;
  RegisterLoaderWhenShared(printer);
  InitStrataPrinterData(printer);
  if (ze::GlobalBlock info(AllocPrinterInfo(printer, 2)); info)
    ApplyInstalledOptions(printer, static_cast<const PRINTER_INFO_2W*>(info.get())->pPrinterName);
  ClosePrinter(printer);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD unused2, LONG_PTR unused3) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvPrinterEventBody(printerName, event, unused2, unused3); });
}

static BOOL DrvUpgradePrinterBody(DWORD level, LPBYTE data) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(data);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (level != 1 || !info || !OpenPrinterW(info->pPrinterName, &printer, &all) || !printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FreeStrataModelTable();
  InitStrataPrinterData(printer);
  ClosePrinter(printer);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE data) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvUpgradePrinterBody(level, data); });
}

static BOOL DrvQueryJobAttributesBody(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE out) {
  if (!printer || !devmode || !out || level < 1 || level > 3) return FALSE;
  ze::GlobalBlock block(AllocPrinterInfo(printer, 2));
  if (!block) return FALSE;
  const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
  const DataStamp stamp = CurrentStrataStamp(info->pDriverName);
  StrataDevmode dm;
  const BOOL built = BuildStrataDefaultForPrinter(&dm, info->pPrinterName, printer, stamp);
  block.reset();
  if (!built) return FALSE;
  MergeStrataDevmode(&dm, devmode, ze::spooler::DevmodeSize(devmode));
  auto* a = reinterpret_cast<ATTRIBUTE_INFO_3*>(out);
  const DWORD nup = static_cast<DWORD>(dm.pagesPerSheet.get());
  a->dwJobNumberOfPagesPerSide = nup;
  a->dwDrvNumberOfPagesPerSide = nup;
  a->dwNupBorderFlags = 0;
  a->dwJobPageOrderFlags = 0;
  a->dwDrvPageOrderFlags = 0;
  a->dwJobNumberOfCopies = static_cast<DWORD>(dm.pub.dmCopies.get());
  a->dwDrvNumberOfCopies = 999;
  if (level >= 2) a->dwColorOptimization = 0;
  if (level == 3) {
    a->dmPrintQuality = dm.pub.dmPrintQuality.get();
    a->dmYResolution = dm.pub.dmYResolution.get();
  }
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE out) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvQueryJobAttributesBody(printer, devmode, level, out); });
}

extern "C" ZE_EXPORT BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO*) { return TRUE; }

extern "C" ZE_EXPORT void WINAPI SelectStrataPrintProcessor(const PRINTER_INFO_2W* info) {
  if (!info || !info->pPrinterName || (info->pServerName && *info->pServerName)) return;
  const std::u16string wanted = ItemOr(42, info->pDriverName, u"ZEHSPP3");
  if (info->pPrintProcessor && ze::EqualsNoCase(std::u16string_view(info->pPrintProcessor), wanted)) return;
  DWORD needed = 0, count = 0;
  EnumPrintProcessorsW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> list(needed ? needed : 1);
  if (!needed || !EnumPrintProcessorsW(nullptr, nullptr, 1, list.data(), needed, &needed, &count)) return;
  const auto* processors = reinterpret_cast<const PRINTPROCESSOR_INFO_1W*>(list.data());
  bool installed = false;
  for (DWORD i = 0; i < count && !installed; ++i)
    installed = processors[i].pName && ze::EqualsNoCase(std::u16string_view(processors[i].pName), wanted);
  if (!installed) return;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(info->pPrinterName, &printer, &all) || !printer) return;
  PRINTER_INFO_2W next = *info;
  next.pPrintProcessor = const_cast<LPWSTR>(wanted.c_str());
  next.pDevMode = nullptr;
  SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&next), 0);
  ClosePrinter(printer);
}
