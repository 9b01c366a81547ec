/*
 * Sets up a printer when the spooler reports that it was added or its driver upgraded. Both
 * entries open the printer with full access and run InstallTimeSetup, which prepares the machine
 * INI, loads the model data and writes the first printer data; only the install path goes on to
 * the ZEPOPT.DAT options. The value PrinterData marks a printer as done, so an upgrade does not
 * reset what was stored. The exported event entries run their bodies inside NoExceptionOut with
 * FALSE as the fallback. The last printer given the print processor is shared by the process and
 * guarded by the module lock.
 */
#include "driver/pcl/ui/printer_events.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/pcl/ui/font_substitutions.h"
#include "driver/core/module_state.h"
#include "platform/base/exceptions.h"
#include "platform/base/last_error.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/print_processors.h"
#include "platform/strings/wide.h"
#include "platform/system/atoms.h"
#include "platform/system/file_modes.h"

namespace {

constexpr char16_t kPrintProcessor[] = u"ZRLAPP3";
constexpr UINT kStrDefaultFont = 3300;

// The printer handled last by SetupPrintProcessor (under the module lock).
std::u16string last_processor_printer;

// The first call only asks for the size, the second fills the buffer. The strings of the structure
// lie in the same block, so they are valid only while the returned pointer is held. Null when
// either call yields nothing.
std::unique_ptr<BYTE[]> PrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  auto buffer = std::make_unique<BYTE[]>(needed);
  if (!GetPrinterW(printer, 2, buffer.get(), needed, &needed)) return nullptr;
  return buffer;
}

const PRINTER_INFO_2W* Info(const std::unique_ptr<BYTE[]>& b) {
  return reinterpret_cast<const PRINTER_INFO_2W*>(b.get());
}

bool IsLocal(const PRINTER_INFO_2W* info) { return !info->pServerName || !*info->pServerName; }

// Four bytes are enough to find out: a longer value answers ERROR_MORE_DATA, which proves its
// existence just as well.
bool PrinterDataExists(HANDLE printer, LPCWSTR name) {
  DWORD type = 0, needed = 0;
  BYTE probe[4];
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, probe, sizeof probe, &needed);
  return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

bool WriteDword(HANDLE printer, LPCWSTR name, DWORD value) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value),
                         sizeof value) == ERROR_SUCCESS;
}

// Writes the value and its machine INI mirror; whether the printer data
// took it.
bool WriteOption(HANDLE printer, LPCWSTR name, DWORD value) {
  bool written = WriteDword(printer, name, value);
  WriteInstalledOptionMirror(printer, name, value);
  return written;
}

std::u16string ZepoptPath() {
  WCHAR windows[MAX_PATH];
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  // When the buffer is too small the function returns the length it needs, so n of MAX_PATH or
  // more means that nothing usable was written.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(windows, n) + u"\\ZEPOPT.DAT";
}

bool EndsWithNoCase(std::u16string_view s, std::u16string_view end) {
  return s.size() >= end.size() && ze::EqualsNoCase(s.substr(s.size() - end.size()), end);
}

// Creates the machine INI as an empty UTF-16 file when missing, so that the
// profile functions keep it in UTF-16.
void PrepareMachineIni() {
  LPCWSTR ini = MachineIniPath();
  if (!ini || !*ini) return;
  std::u16string folder(ini);
  // Leaves the folder by cutting at the last backslash. The path must contain one, because its
  // position becomes the new length.
  folder.resize(folder.rfind(u'\\'));
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // CREATE_NEW: an existing INI is never touched.
  HANDLE f = CreateFileW(ini, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    static const BYTE kBom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(f, kBom, sizeof kBom, &written, nullptr);
    CloseHandle(f);
  }
  // With all names null the call makes the system drop its cached copy of the INI, so that later
  // profile calls see the file as it is on disk.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini);
}

void WriteDefaultFont(HANDLE printer) {
  HMODULE strings = LoadResourceLibrary(u"ZEBJS%s.DLL");
  if (!strings) return;
  WCHAR font[256] = {};
  int n = LoadResString(strings, kStrDefaultFont, font, 256);
  FreeResourceLibrary(strings);
  if (n <= 0) return;
  // Stored without its terminating zero.
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultFont"), REG_SZ, reinterpret_cast<BYTE*>(font),
                  static_cast<DWORD>(n * sizeof(WCHAR)));
}

// The file name part of a path.
std::u16string BareName(const std::u16string& path) {
  size_t at = path.find_last_of(u"\\/");
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

// Removes the cache file that belongs to a model data file. Errors go to ec and are ignored, so a
// cache that does not exist is no failure.
void DeleteCacheOf(const std::u16string& dataFile) {
  if (dataFile.empty()) return;
  WCHAR cache[MAX_PATH] = {};
  GetCacheFilePath(cache, dataFile.c_str());
  std::string native;
  std::error_code ec;
  if (*cache && ze::files::ToNativePath(std::u16string_view(cache), native)) std::filesystem::remove(native, ec);
}

}  // namespace

void ForgetPrintProcessorPrinterForTests() {
  ModuleLockHold hold;
  last_processor_printer.clear();
}

BOOL GrantEveryoneReadWrite(LPCWSTR file) { return SetFileReadableByAllW(file); }

BOOL SeedFontSubstitutions(LPCWSTR printer, LPCWSTR model) {
  const ModelEntry* entry = FindModelEntry(model);
  WCHAR data[MAX_PATH] = {};
  if (!entry || !GetDriverDataFilePath(printer, data, MAX_PATH) || !EndsWithNoCase(data, u".DLL")) return FALSE;
  // The loaders expect a sheet state, so a scratch one gets just the capabilities and the font
  // directory. It does not go through FreeUiState, which is why the list and the directory are
  // released by hand below.
  auto scratch = std::make_unique<UiState>();
  scratch->caps = entry->caps;
  scratch->fontDirectory = LoadUiFontDirectory(printer, entry);
  const BOOL loaded = LoadFontSubstitutions(scratch.get());
  if (loaded) SaveFontSubstitutions(scratch.get());
  if (scratch->fontSubstitutions) HandleListClear(scratch->fontSubstitutions);
  FreeUiFontDirectory(scratch->fontDirectory);
  return loaded;
}

void SetupPrintProcessor(HANDLE printer) {
  auto buffer = PrinterInfo2(printer);
  if (!buffer || !IsLocal(Info(buffer)) || !Info(buffer)->pPrinterName) return;
  {
    ModuleLockHold hold;
    // Only one name is remembered, compared without regard to case. Handling A twice in a row sets
    // the processor once, while A, B, A sets it three times.
    if (ze::EqualsNoCase(last_processor_printer, Info(buffer)->pPrinterName)) return;
    last_processor_printer = Info(buffer)->pPrinterName;
  }
  PRINTER_INFO_2W set{};
  set.pPrintProcessor = const_cast<LPWSTR>(kPrintProcessor);
  SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&set), 0);
}

// The tests run from cheap to costly: the spooler is asked about the installed processors only for
// a local printer that uses another one. The printer is opened here because the caller supplies
// only its information, not a handle.
void RestorePrintProcessor(const PRINTER_INFO_2W* info) {
  if (!info || !IsLocal(info) || !info->pPrinterName) return;
  if (info->pPrintProcessor && ze::EqualsNoCase(info->pPrintProcessor, kPrintProcessor)) return;
  if (!ze::spooler::IsPrintProcessorInstalled(kPrintProcessor)) return;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(info->pPrinterName, &printer, &access)) return;
  PRINTER_INFO_2W set{};
  set.pPrintProcessor = const_cast<LPWSTR>(kPrintProcessor);
  SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&set), 0);
  ClosePrinter(printer);
}

int InstallTimeSetup(HANDLE printer, BOOL upgrade) {
  // Comes first so that the INI exists by the time access to it is granted below.
  PrepareMachineIni();
  auto buffer = PrinterInfo2(printer);
  if (!buffer || !Info(buffer)->pDriverName) return 0;
  LPCWSTR driver = Info(buffer)->pDriverName;
  LoadModelData(driver, nullptr, TRUE);
  const ModelCaps* caps = GetModelCaps(driver);
  if (!caps) return 0;
  // An upgrade skips the seeding, so this routine leaves existing substitutions alone. A failure
  // returns before PrinterData is written, and a later run starts over.
  if (!upgrade && (caps->flags.get() & kCapResidentFont)) {
    ModuleLockHold hold;
    if (!SeedFontSubstitutions(Info(buffer)->pPrinterName, driver)) return 0;
  }
  GrantEveryoneReadWrite(MachineIniPath());
  WCHAR colour[MAX_PATH] = {};
  GetColorInfoFilePath(printer, driver, colour, MAX_PATH);
  if (EndsWithNoCase(colour, u".CCM")) GrantEveryoneReadWrite(colour);
  // The steps above run on every call, those below only for a printer without the marker.
  // Returning here keeps the stored memory size, raster setting and default font.
  if (PrinterDataExists(printer, u"PrinterData")) return 0;
  WriteDword(printer, u"PrinterData", 1);
  WriteDword(printer, u"FreeMem", caps->defaultAvailableMemory.get());
  WriteDword(printer, u"DirectRaster", (caps->flags.get() & kCapDirectRaster) ? 2 : 0);
  WriteDefaultFont(printer);
  SetupPrintProcessor(printer);
  GlobalAddAtomW(kPrintProcessor);
  return 1;
}

// Translates the section of this printer into the DeviceOption, SourceOption and PunchUnit values.
void ApplyInstalledOptionsFile(HANDLE printer, const PRINTER_INFO_2W* info) {
  std::u16string file = ZepoptPath();
  if (file.empty() || !info || !info->pPrinterName) return;
  LPCWSTR section = info->pPrinterName;
  // The default of -1 tells a missing key from a stored 0: a missing Installed leaves the options
  // as they are, while 0 switches them off.
  const INT installed = GetPrivateProfileIntW(section, u"Installed", -1, file.c_str());
  const INT duplexDefault = GetPrivateProfileIntW(section, u"DrvInst_DuplexPrinting", 0, file.c_str());
  const INT punch = GetPrivateProfileIntW(section, u"PunchType", -1, file.c_str());
  if (installed != -1) {
    DWORD bits = static_cast<DWORD>(installed);
    if (const ModelDefaults* d = info->pDriverName ? GetModelDefaults(info->pDriverName) : nullptr) {
      // What the model hides from the user is what the model says.
      if (d->UDHideHDD.get()) bits = d->UDHdd.get() ? bits | 0x80 : bits & ~0x180u;
      if (d->UDHideDuplex.get()) bits = d->UDDuplex.get() ? bits | 0x20 : bits & ~0x20u;
      if (d->UDHideFinisher.get()) bits = d->UDFinisher.get() ? bits | 0x40 : bits & ~0x40u;
    }
    // The installer's bits are renumbered: 0x80 or 0x100 gives 2, 0x20 gives 8 and 0x40 gives 1.
    // An Installed of 0xA3 therefore stores 2 + 8 = 10, and the loop below finds two trays.
    DWORD device = ((bits & 0x180) ? 2 : 0) + ((bits & 0x20) ? 8 : 0) + ((bits & 0x40) ? 1 : 0);
    if (WriteOption(printer, u"DeviceOption", device)) {
      // Counts the set bits from bit 0 up to the first gap, at most four: binary 1011 gives 2.
      DWORD trays = 0;
      while (trays < 4 && (bits & (1u << trays))) ++trays;
      WriteOption(printer, u"SourceOption", trays);
    }
    if (duplexDefault == 2) ApplyInstallDuplexDefault(printer, nullptr, 2);
  }
  if (punch != -1) {
    DWORD unit = 0;
    // The same punch type maps differently by country: type 3 stores 0 in Japan and 8 elsewhere.
    // Types outside 1 to 4 store 0.
    if (IsJapanCountry()) {
      unit = punch == 2 ? 1 : 0;
    } else {
      static const DWORD kUnits[] = {0, 6, 1, 8, 16};
      unit = punch >= 1 && punch <= 4 ? kUnits[punch] : 0;
    }
    WriteOption(printer, u"PunchUnit", unit);
  }
}

extern "C" ZE_EXPORT BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO*) { return TRUE; }

static BOOL DrvPrinterEventBody(LPWSTR printerName, INT event, DWORD, LONG_PTR) {
  if (event != PRINTER_EVENT_INITIALIZE) return TRUE;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // A printer that cannot be opened still answers TRUE, so the event is not reported as failed.
  if (!OpenPrinterW(printerName, &printer, &access)) return TRUE;
  InstallTimeSetup(printer, FALSE);
  // Read afresh after the set-up. The options are applied whatever InstallTimeSetup returned, so
  // also to a printer that was set up before.
  if (auto buffer = PrinterInfo2(printer)) {
    if (Info(buffer)->pDriverName) GetModelCaps(Info(buffer)->pDriverName);
    ApplyInstalledOptionsFile(printer, Info(buffer));
  }
  ClosePrinter(printer);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD unused2, LONG_PTR unused3) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvPrinterEventBody(printerName, event, unused2, unused3); });
}

static BOOL DrvUpgradePrinterBody(DWORD level, LPBYTE info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
  if (level != 1 || !upgrade) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(upgrade->pPrinterName, &printer, &access)) return TRUE;
  // Taken before the model table is freed, and held as a copy that outlives it.
  std::u16string modelDefaultFile;
  if (auto buffer = PrinterInfo2(printer); buffer && Info(buffer)->pDriverName)
    modelDefaultFile = BareName(GetModelFiles(Info(buffer)->pDriverName).defaultFile);
  {
    ModuleLockHold hold;
    // The table in memory and the cache files both go before InstallTimeSetup loads the model
    // data, so that it does not start from what the replaced driver left.
    FreeModelTable();
  }
  WCHAR common[MAX_PATH] = {};
  if (ReadDriverDataString(u"Common", u"InitDataFile1", common, MAX_PATH, FALSE)) DeleteCacheOf(common);
  DeleteCacheOf(modelDefaultFile);
  InstallTimeSetup(printer, TRUE);
  ClosePrinter(printer);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvUpgradePrinterBody(level, info); });
}
