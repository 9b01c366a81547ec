/*
 * Keeps a printer's installed options (trays, duplex, storage, finisher, punch unit) in step
 * between the device, the stored printer data and the property page.
 * UpdateDeviceOptionsFromPrinter asks the device through a network or USB module and stores the
 * result; the page procedure edits the same options as words in the caller's devmode, at offsets
 * the request supplies. Activate fills the controls from the devmode, and each toggle writes the
 * devmode first and then redraws from it. The last tray row, the network module and the edit guard
 * are process-wide, so pages share them.
 */
#include "driver/common/dialogs/device_settings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_texts.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_ansi.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/list_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

#ifndef WM_CHILDACTIVATE
#define WM_CHILDACTIVATE 0x0022u
#endif

namespace {

constexpr DWORD kCapNoUsbAtStart = 0x4000000, kCapCodePrint = 0x8000000;
constexpr DWORD kHelpDevice = 6130;
constexpr int kCapValueChars = 520;

using IsValidPortFn = BOOL (*)(const char*);
using CapabilityFn = BOOL (*)(const char*);
using ReadFlagFn = int (*)(const char*, void*, void*, void*, DWORD);
using ReadWindowFn = int (*)(const char*, HWND, void*, void*);
using DataFileFn = BOOL (*)(const char*, char*, DWORD);
using ReadUsbFn = BOOL (*)(const char*);

// The printer's ANSI information (level 2), or empty.
std::vector<BYTE> PrinterInfoA(HANDLE printer) {
  // The first call just reports the size needed. The strings of the structure lie in the same
  // buffer, so the vector must stay alive as long as a pointer from InfoOf is used.
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> b(needed, 0);
  if (!GetPrinterA(printer, 2, b.data(), needed, &needed)) return {};
  return b;
}
const PRINTER_INFO_2A* InfoOf(const std::vector<BYTE>& b) {
  return b.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2A*>(b.data());
}

template <class C>
bool IsUsbPort(const C* port) {
  // The length test comes first so that short names are not read past their end. Setting bit 0x20
  // makes ASCII capitals small: "USB001" and "usb001" both match, "LPT1:" does not.
  return port && std::char_traits<C>::length(port) >= 3 && (port[0] | 0x20) == 'u' && (port[1] | 0x20) == 's' &&
         (port[2] | 0x20) == 'b';
}

std::u16string SystemFolder() {
  WCHAR b[MAX_PATH] = {};
  GetSystemDirectoryW(b, MAX_PATH);
  return b;
}
std::u16string WindowsFolder() {
  WCHAR b[MAX_PATH] = {};
  GetWindowsDirectoryW(b, MAX_PATH);
  return b;
}
std::u16string AppDataFolder() {
  WCHAR b[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, b))) return {};
  return b;
}

// A file named by the capability file joined to its folder; empty for a
// name that would leave it.
std::u16string InFolder(const std::u16string& folder, const std::u16string& name) {
  return !folder.empty() && ze::files::IsSafeFileName(name) ? folder + u"\\" + name : std::u16string();
}

// These four helpers reach devmode fields by byte offset. They work bytewise or through memcpy
// because an offset need not be aligned for its type.
WORD Get16(const BYTE* d, size_t at) { return static_cast<WORD>(d[at] | (d[at + 1] << 8)); }
void Set16(BYTE* d, size_t at, WORD v) {
  d[at] = static_cast<BYTE>(v);
  d[at + 1] = static_cast<BYTE>(v >> 8);
}
DWORD Get32(const BYTE* d, size_t at) {
  DWORD v;
  std::memcpy(&v, d + at, 4);
  return v;
}
void Set32(BYTE* d, size_t at, DWORD v) { std::memcpy(d + at, &v, 4); }

// The option's stored value: printer data, else the INI mirror; -1 when
// neither holds it.
LONG StoredOption(HANDLE printer, const std::u16string& printerName, LPCWSTR name) {
  DWORD v = 0;
  // The value comes back signed, so a stored DWORD with its top bit set looks the same as a
  // missing one to callers that test for a negative result.
  if (ReadPrinterDataDword(printer, name, &v)) return static_cast<LONG>(v);
  if (printerName.empty()) return -1;
  const std::u16string section = printerName + u", Device Option";
  return static_cast<LONG>(GetPrivateProfileIntW(section.c_str(), name, -1, MachineIniPath()));
}

}  // namespace

// Turns the device's "Installed" bits into the option word. Trays count up to the first clear bit
// from bit 0: 0x23 has bits 0 and 1 but not 2, so three trays and a source option of 2, and its
// 0x20 sets duplex. Bit 0x8 matters only when the three below are set. `sourceOption` receives the
// bare optional-tray count without other bits.
WORD DeviceOptionsFromInstalled(UINT installed, WORD start, const DeviceOptionDefaults& d, WORD* sourceOption) {
  const int trays = !(installed & 0x1) ? 1 : !(installed & 0x2) ? 2 : !(installed & 0x4) ? 3 : (installed & 0x8) ? 5 : 4;
  if (sourceOption) *sourceOption = static_cast<WORD>(trays - 1);
  WORD w = start;
  auto take = [&](bool hidden, WORD bit, bool present) {
    // An option the model hides keeps its bit from `start`, whatever the device reports.
    if (hidden) return;
    w = static_cast<WORD>(present ? w | bit : w & ~bit);
  };
  take(d.hideStorage, kDeviceStorage, (installed & 0x180) != 0);
  take(d.hideDuplex, kDeviceDuplex, (installed & 0x20) != 0);
  take(d.hideFinisher, kDeviceFinisher, (installed & 0x40) != 0);
  return w;
}

// The results are the values that the entries of FillPunchUnitCombo carry. For Japan, type 2 alone
// gives a unit; an unknown type gives 0, no unit.
BYTE PunchUnitFromType(int type, bool japan) {
  if (japan) return type == 2 ? 1 : 0;
  switch (type) {
    case 1: return 6;
    case 2: return 1;
    case 3: return 8;
    case 4: return 16;
    default: return 0;
  }
}

std::u16string ReadCapabilityValue(HANDLE printer, LPCWSTR model, LPCWSTR key) {
  WCHAR cap[MAX_PATH] = {};
  if (!model || !FindDriverCapFile(printer, cap, MAX_PATH)) return {};
  WCHAR section[512] = {};
  // The lookup has two steps: [Capability] names the section for the model, and the key is read
  // from that section. Several models can thus share one section. A failure at either step gives
  // an empty string.
  GetPrivateProfileStringW(u"Capability", model, u"", section, 512, cap);
  if (!section[0]) return {};
  WCHAR value[kCapValueChars + 1] = {};
  GetPrivateProfileStringW(section, key, u"", value, kCapValueChars + 1, cap);
  return value;
}

// Works in three stages: ask the device through its module, fall back to the stored values, then
// write the outcome back. The module is chosen by the port, and its answer arrives as a data file
// with a section named after the printer.
void UpdateDeviceOptionsFromPrinter(const DeviceOptionUpdate& u) {
  const DeviceOptionDefaults& d = u.defaults;
  WORD device = d.deviceOption;
  const LPCWSTR model = u.model.c_str();
  auto named = [&](const std::u16string& fixed, LPCWSTR key) {
    // A name fixed by the caller wins; the capability file is read just when there is none.
    return !fixed.empty() ? fixed : ReadCapabilityValue(u.printer, model, key);
  };
  const std::u16string usbModule = named(u.usbModule, u"UsbExtDll");
  const std::u16string usbData = named(u.usbData, u"UsbExtDat");
  const std::u16string netModule = named(u.netModule, u"NetExtDll");
  // `info` and `name` below point into this buffer, so it has to last for the whole function.
  const std::vector<BYTE> infoBytes = PrinterInfoA(u.printer);
  const PRINTER_INFO_2A* info = InfoOf(infoBytes);
  const std::u16string printerName = info ? ze::CodePageToUtf16(CP_ACP, info->pPrinterName) : std::u16string();

  bool read = false;
  WORD source = d.sourceOption;
  BYTE punch = d.punchUnit;
  std::u16string dataFile;
  ze::LoadedModule module;
  if (info && info->pPrinterName) {
    const char* name = info->pPrinterName;
    if (!IsUsbPort(info->pPortName)) {
      module = ze::LoadedModule(InFolder(SystemFolder(), netModule).c_str());
      auto valid = module.Export<IsValidPortFn>("IsValidPort");
      auto capable = module.Export<CapabilityFn>("GetNetextCapability");
      auto flagRead = module.Export<ReadFlagFn>("ReadPrinterOptionFlag32");
      auto fileName = module.Export<DataFileFn>("GetDataFileName");
      // The order matters: each export is tested before its call, and the device is read only
      // after the module has accepted the port and reported the capability. The file name is asked
      // for last, once the read has returned 1.
      if (valid && valid(name) && capable && capable(name) && u.readNetwork && flagRead &&
          flagRead(name, nullptr, nullptr, nullptr, 0xA00000) == 1 && fileName) {
        char file[MAX_PATH] = {};
        if (fileName(name, file, MAX_PATH) && file[0]) dataFile = ze::CodePageToUtf16(CP_ACP, file);
      }
    } else if ((u.usbForConnections || !(info->Attributes & PRINTER_ATTRIBUTE_NETWORK)) && u.allowUsb) {
      // A USB port of a connection belongs to another machine's printer;
      // a module that can reach it says so.
      module = ze::LoadedModule(InFolder(DriverModuleFolder(), usbModule).c_str());
      auto first = module.Export<ReadUsbFn>("ReadPrinterOptionUSB");
      auto second = module.Export<ReadUsbFn>("ReadPrinterOptionUSB2");
      // The data file's name as the ANSI side passes it, inside the user's folder.
      const std::u16string file =
          InFolder(AppDataFolder(), ze::CodePageToUtf16(CP_ACP, ze::Utf16ToCodePage(CP_ACP, usbData.c_str()).c_str()));
      // Both reads must succeed before the data file is believed; otherwise its content could be
      // left over from an earlier read.
      if (first && first(name) && !file.empty() && second && second(name)) dataFile = file;
    }
    if (!dataFile.empty()) {
      const std::u16string section = ze::CodePageToUtf16(CP_ACP, name);
      const UINT installed = GetPrivateProfileIntW(section.c_str(), u"Installed", 0, dataFile.c_str());
      // A family can bring its own decoding; `source` then starts from the default. The limit that
      // follows changes just the tray bits: with maxTrays 3, a count of 4 optional trays becomes
      // 2, which is three with the standard tray.
      device = u.fromInstalled ? u.fromInstalled(installed, device, &source)
                               : DeviceOptionsFromInstalled(installed, device, d, &source);
      // The printer's answer is outside input: the count stays in the
      // model's range.
      if (u.maxTrays > 0 && (source & kSourceTrayBits) + 1 > u.maxTrays)
        source = static_cast<WORD>((source & ~kSourceTrayBits) | (u.maxTrays - 1));
      punch = PunchUnitFromType(static_cast<int>(GetPrivateProfileIntW(section.c_str(), u"PunchType", 0, dataFile.c_str())), false);
      read = true;
    }
  }
  // With writeOnlyWhenRead set, a failed read leaves the stored values untouched: both this
  // fallback and the writes below are skipped.
  if (!read && !u.writeOnlyWhenRead) {
    // Nothing stored at all keeps the model's defaults rather than -1
    // masked into "everything installed".
    const LONG storedDevice = StoredOption(u.printer, printerName, u"DeviceOption");
    const LONG storedSource = StoredOption(u.printer, printerName, u"SourceOption");
    const LONG storedPunch = StoredOption(u.printer, printerName, u"PunchUnit");
    device = storedDevice < 0 ? d.deviceOption : static_cast<WORD>(storedDevice & kDeviceOptionMask);
    source = storedSource < 0 ? d.sourceOption : static_cast<WORD>(storedSource);
    punch = storedPunch < 0 ? d.punchUnit : static_cast<BYTE>(storedPunch);
  }
  if (read || !u.writeOnlyWhenRead) {
    WritePrinterDataDword(u.printer, u"SourceOption", source);
    WritePrinterDataDword(u.printer, u"DeviceOption", device);
    if (u.punch) WritePrinterDataDword(u.printer, u"PunchUnit", punch);
    // The INI mirror gets the same values as the printer data because StoredOption falls back to
    // it when the printer data cannot be read.
    WriteInstalledOptionMirror(u.printer, u"SourceOption", source);
    WriteInstalledOptionMirror(u.printer, u"DeviceOption", device);
    if (u.punch) WriteInstalledOptionMirror(u.printer, u"PunchUnit", punch);
  }
  // This runs whether or not the device answered, and reports just the value 2; a missing file or
  // key reads as 0 and is not passed on.
  if (info && info->pPrinterName && u.installDuplex) {
    const std::u16string zepopt = WindowsFolder() + u"\\zepopt.dat";
    if (GetPrivateProfileIntW(printerName.c_str(), u"DrvInst_DuplexPrinting", 0, zepopt.c_str()) == 2)
      u.installDuplex(u.printer, printerName.c_str(), 2);
  }
}

// Passes the recorded duplex answer to the callback and returns what it returns. A 0 can also mean
// that it was not called: no callback, no file source, no printer information, or a USB module
// that did not load.
int NotifyInstallDuplex(HANDLE printer, LPCWSTR model, const InstallDuplexSource& source,
                        int (*installDuplex)(HANDLE, LPCWSTR, int)) {
  if (!installDuplex || !source.files) return 0;
  std::u16string printerName;
  bool usb = false;
  if (source.wideNames) {
    const ze::GlobalBlock block(AllocPrinterInfo(printer, 2));
    const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
    if (!info) return 0;
    printerName = info->pPrinterName ? info->pPrinterName : u"";
    usb = IsUsbPort(info->pPortName);
  } else {
    // The name is copied into `printerName` because this buffer ends with the block.
    const std::vector<BYTE> infoBytes = PrinterInfoA(printer);
    const PRINTER_INFO_2A* info = InfoOf(infoBytes);
    if (!info) return 0;
    printerName = ze::CodePageToUtf16(CP_ACP, info->pPrinterName);
    usb = IsUsbPort(info->pPortName);
  }
  int value = 0;
  // When the source goes through the USB module, a printer on another port skips the files and is
  // reported with value 0.
  if (!source.throughUsbModule || usb) {
    const InstallDuplexFiles files = source.files(printer, model);
    ze::LoadedModule module;
    if (source.throughUsbModule) {
      module = ze::LoadedModule(files.module.c_str());
      // Nothing is called in the module; being able to load it is the condition for reading the
      // data file.
      if (!module) return 0;
    }
    if (!files.data.empty())
      value = static_cast<int>(GetPrivateProfileIntW(printerName.c_str(), u"DrvInst_DuplexPrinting", 0, files.data.c_str()));
  }
  return installDuplex(printer, printerName.c_str(), value);
}

// The plain case: ANSI names, no module to load, and the data file named by "UsbExtDat" in the
// user's folder. Printers on any port are therefore looked up, not just USB ones.
int NotifyInstallDuplexDefault(HANDLE printer, LPCWSTR model, int (*installDuplex)(HANDLE, LPCWSTR, int)) {
  const InstallDuplexSource pcl{false, false, [](HANDLE p, LPCWSTR m) {
                                  return InstallDuplexFiles{{}, AppDataFile(ReadCapabilityValue(p, m, u"UsbExtDat"))};
                                }};
  return NotifyInstallDuplex(printer, model, pcl, installDuplex);
}

std::u16string AppDataFile(const std::u16string& name) { return InFolder(AppDataFolder(), name); }
std::u16string DriverModuleFile(const std::u16string& name) { return InFolder(DriverModuleFolder(), name); }

// ---- the tray-count rules ------------------------------------------------

namespace {
int g_trayRow = 0;  // the row chosen last in the process
}  // namespace

// Returns the largest tray count of a family. A family not listed keeps the row of the previous
// call: 30 gives 2 after family 0, but 5 after family 1 or when nothing was asked before.
int TrayRowMaximum(int family) {
  switch (family) {
    case 1: case 2: case 4: case 5: case 8: g_trayRow = 0; break;
    case 0: case 3: case 6: case 7: g_trayRow = 1; break;
    default: break;
  }
  return g_trayRow == 0 ? 5 : 2;
}

// Moves a tray count the finisher does not permit to one further on. Bits 8 to 14 of the finisher
// word stand for 1 to 7 trays: 0x1400 permits 3 and 5. If no bit is set there is no restriction
// and n is returned, raised to 1 if needed.
int AdjustTrayCountForFinisher(int n, int previous, int family, int maximum, WORD finisherWord) {
  constexpr int kMinimum = 1;
  if (n <= 0) n = 1;
  const WORD allowed = static_cast<WORD>((finisherWord >> 8) & 0x7F);
  auto allows = [&](int count) { return count >= 1 && count <= 7 && (allowed & (1u << (count - 1))); };
  if (!allowed || allows(n)) return n;
  if (family == 5) {
    // The direction is worked out from the previous count. A jump between the two ends is a wrap
    // from StepTrayCount, so 1 to the maximum means down and the maximum to 1 means up. With 3 and
    // 5 permitted, 3 to 4 goes on to 5, and 5 to 4 goes on to 3.
    bool up = n >= previous;
    if (previous == kMinimum && n == maximum) up = false;
    if (previous == maximum && n == kMinimum) up = true;
    if (up) return n == maximum ? kMinimum : n + 1;
    return n == kMinimum ? maximum : n - 1;
  }
  // Other families go to an end instead of the neighbour: the lowest permitted count when stepping
  // up or leaving the maximum, else the highest. If none lies within `maximum`, n stays as it was.
  if (n >= previous || previous == maximum) {
    for (int c = 1; c <= maximum; ++c)
      if (allows(c)) return c;
  } else {
    for (int c = maximum; c >= 1; --c)
      if (allows(c)) return c;
  }
  return n;
}

// Steps the count by one and wraps at both ends: with an upper limit of 5, up from 5 gives 1 and
// down from 1 gives 5. Scroll codes that are no step return -1, which the caller must not store.
int StepTrayCount(int value, int code, int position, int upper) {
  constexpr int kMinimum = 1;
  bool up;
  switch (code) {
    case SB_LINEUP: case SB_PAGEUP: up = true; break;
    case SB_LINEDOWN: case SB_PAGEDOWN: up = false; break;
    // InitControls gives the up-down control the range -1 to 0, so a position of 0 means the up
    // arrow and -1 the down arrow.
    case SB_THUMBPOSITION: up = position == 0; break;
    default: return -1;
  }
  if (up) return value >= upper ? kMinimum : value + 1;
  return value <= kMinimum ? upper : value - 1;
}

// ---- the page ------------------------------------------------------------

namespace {

HMODULE g_netModule = nullptr;  // loaded on activation, kept for button 432
bool g_settingEdit = false;     // the page writes the tray edit itself

DeviceSettingsRequest* RequestOf(HWND page) {
  return reinterpret_cast<DeviceSettingsRequest*>(GetWindowLongPtrW(page, DWLP_USER));
}
void Enable(HWND p, int id, bool on) { EnableWindow(GetDlgItem(p, id), on ? TRUE : FALSE); }
void Show(HWND p, int id, bool on) { ShowWindow(GetDlgItem(p, id), on ? SW_SHOW : SW_HIDE); }
void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }
void Check(HWND p, int id, bool on) { CheckDlgButton(p, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The devmode is the page's single store of the options; helpers read it afresh, so a handler has
// to write a change before it redraws anything.
WORD Options(const DeviceSettingsRequest& r) { return Get16(r.devmode, r.offsets.deviceOption); }
void SetOptions(DeviceSettingsRequest& r, WORD v) { Set16(r.devmode, r.offsets.deviceOption, v); }
WORD Source(const DeviceSettingsRequest& r) { return Get16(r.devmode, r.offsets.sourceOption); }
// The trays shown: the optional trays (the word's count bits where the
// word also carries switches) and the standard tray.
int StoredTrays(const DeviceSettingsRequest& r) {
  // The word holds optional trays, and the standard one is added here: a stored 2 is shown as 3.
  // StoreTrays takes it off again.
  return (r.style->trayBits ? (Source(r) & kSourceTrayBits) : Source(r)) + 1;
}
void StoreTrays(DeviceSettingsRequest& r, int trays) {
  const WORD count = static_cast<WORD>(trays - 1);
  Set16(r.devmode, r.offsets.sourceOption,
        r.style->trayBits ? static_cast<WORD>((Source(r) & ~kSourceTrayBits) | (count & kSourceTrayBits)) : count);
}
int RowMaximum(const DeviceSettingsRequest& r) { return r.style->trayRowMaximum(r.family); }
// A tray count given for the model takes precedence over the family's row maximum.
int TrayUpper(const DeviceSettingsRequest& r) { return r.defaults.trayCount > 0 ? r.defaults.trayCount : RowMaximum(r); }
void ShowTrayCount(HWND page, int trays) {
  // SetDlgItemInt sends EN_CHANGE before it returns. The flag makes Command ignore it, so showing
  // a count does not run TrayCountChanged.
  g_settingEdit = true;
  SetDlgItemInt(page, kDeviceTrayEdit, static_cast<UINT>(trays), FALSE);
  g_settingEdit = false;
}

void ShowPicture(HWND page, DeviceSettingsRequest& r, int trays) {
  SendDlgItemMessageW(page, kDevicePicture, 1027, 0, 1);
  // The picture depends on the option word in the devmode, so the options must be stored before
  // this is called. Without a callback the id is 0.
  const int id = r.pictureId ? r.pictureId(r.context, trays, Options(r)) : 0;
  SendDlgItemMessageW(page, kDevicePicture, 1025, reinterpret_cast<WPARAM>(r.dialogs), id);
}

// Rebuilds the punch choices from what the finisher word offers. Without a finisher the combo is
// hidden and its content left alone.
void FillPunchUnitCombo(HWND page, DeviceSettingsRequest& r) {
  if (!r.style->punch) return;
  const bool finisher = (Options(r) & kDeviceFinisher) != 0;
  Show(page, 422, finisher);
  Show(page, kDevicePunchCombo, finisher);
  if (!finisher) return;
  const WORD offered = r.finisherWord ? r.finisherWord->get() : 0;
  struct Entry {
    UINT text;
    BYTE value;
    WORD bits;
  };
  // An entry is offered when any of its bits is set, so either 0x2 or 0x4 brings in the unit with
  // value 6. The first entry has no bits and is always there, for no unit.
  static constexpr Entry kEntries[] = {{7811, 0, 0}, {7812, 1, 0x1}, {7813, 6, 0x6}, {7814, 8, 0x8}, {7815, 16, 0x10}};
  SendDlgItemMessageW(page, kDevicePunchCombo, CB_RESETCONTENT, 0, 0);
  const BYTE punch = r.devmode[r.offsets.punchUnit];
  int chosen = 0;
  for (const Entry& e : kEntries) {
    if (e.bits && !(offered & e.bits)) continue;
    WCHAR text[128] = {};
    LoadResString(r.strings, e.text, text, 128);
    const auto at = SendDlgItemMessageW(page, kDevicePunchCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Skipped entries shift the positions, so the unit's value travels as item data; PunchChosen
    // reads it from there.
    SendDlgItemMessageW(page, kDevicePunchCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), e.value);
    if (e.value == punch) chosen = static_cast<int>(at);
  }
  SendDlgItemMessageW(page, kDevicePunchCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  // The selection is still the first entry when the stored unit is 0 or is not offered. The high
  // word of the finishing flags, at offset +2 in little-endian order, is then cleared.
  if (chosen == 0 && (Get32(r.devmode, r.offsets.finishingFlags) & 0xFFFF0000u))
    Set16(r.devmode, r.offsets.finishingFlags + 2, 0);
}

void ShowLogo(HWND page, const DeviceSettingsRequest& r) {
  SendDlgItemMessageW(page, 60, 1027, 0, 1);
  SendDlgItemMessageW(page, 60, 1025, reinterpret_cast<WPARAM>(r.dialogs), r.logoBitmap);
}

// kCapTrayOptions is the same bit as kCapNoUsbAtStart: InitTrayBitControls takes it as the tray
// options, the query at start as a bar on USB.
constexpr DWORD kCapTrayOptions = 0x4000000, kCapDuplexUnit = 0x20;
constexpr int kFamilyWithoutTrays = 30;

// The page whose source-option word carries the optional-tray count and
// the further-feeder bit.
void InitTrayBitControls(HWND page, DeviceSettingsRequest& r) {
  const WORD w = Options(r), source = Source(r);
  Check(page, kDeviceFirstTrayBox, (source & kSourceTrayBits) >= 1);
  Check(page, kDeviceFeederBox, source & kSourceFeeder);
  const bool trays = (r.capFlags & kCapTrayOptions) != 0;
  for (int id : {411, kDeviceTrayEdit, kDeviceTrayUpDown, kDeviceFirstTrayBox}) Enable(page, id, trays);
  if (r.family == kFamilyWithoutTrays)
    for (int id : {411, kDeviceTrayEdit, kDeviceTrayUpDown, 410}) Show(page, id, false);
  Check(page, kDeviceDuplexBox, w & kDeviceDuplex);
  Enable(page, kDeviceDuplexBox, (r.capFlags & kCapDuplexUnit) != 0);
  Check(page, kDeviceStorageBox, w & kDeviceStorage);
  Check(page, r.style->jobOnlyBox, w & kDeviceCardAuth);
  // The job-only box can be used just while storage is installed; ToggleStorage applies the same
  // rule.
  Enable(page, r.style->jobOnlyBox, (w & kDeviceStorage) != 0);
  Check(page, kDeviceFinisherBox, w & kDeviceFinisher);
  const bool environment = Get16(r.devmode, r.offsets.environmentCheck) != 0;
  Show(page, kDeviceEnvironment, environment);
  Enable(page, kDeviceEnvironment, environment);
  ShowPicture(page, r, StoredTrays(r));
  ShowLogo(page, r);
}

// Sets the controls from the devmode and is safe to repeat, as it runs on each activation, after a
// network read and through RefreshControls. `keepCombo` leaves out the refill of the settings
// combo.
void InitControls(HWND page, DeviceSettingsRequest& r, bool keepCombo) {
  if (!keepCombo && r.settings.fill) r.settings.fill(page, r.context);
  HWND list = GetDlgItem(page, kDeviceOptionList);
  WCHAR heading[64] = {};
  LVCOLUMNW probe{};
  probe.mask = LVCF_TEXT;
  probe.pszText = heading;
  probe.cchTextMax = 64;
  // The columns are added once; a first column with a heading shows that they are there. The
  // widths leave room for a scroll bar: a client 320 wide gives w = 300, split into 120 and 180.
  if (list && !(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&probe)) && heading[0])) {
    RECT rc{};
    GetClientRect(list, &rc);
    constexpr int kScrollBar = 16;
    const int w = rc.right - rc.left - kScrollBar - 4;
    const UINT titles[2] = {10004, 10005};
    const int widths[2] = {4 * w / 10, w - 4 * w / 10};
    for (int c = 0; c < 2; ++c) {
      WCHAR t[64] = {};
      LoadResString(r.strings, titles[c], t, 64);
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      col.pszText = t;
      col.cx = widths[c];
      col.iSubItem = c;
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
  }
  ShowTrayCount(page, StoredTrays(r));
  // One digit is enough for the tray counts, which end at 7 in the finisher's mask.
  SendDlgItemMessageW(page, kDeviceTrayEdit, EM_LIMITTEXT, 1, 0);
  // The low word is the upper end, 0, and the high word the lower end, -1. The control holds no
  // count; its position just tells StepTrayCount the direction.
  SendDlgItemMessageW(page, kDeviceTrayUpDown, UDM_SETRANGE, 0, MAKELONG(0, -1));
  const WORD w = Options(r);
  if (r.style->trayBits) {
    InitTrayBitControls(page, r);
    return;
  }
  Check(page, kDeviceDuplexBox, w & kDeviceDuplex);
  Show(page, kDeviceDuplexBox, !r.defaults.hideDuplex);
  for (int id : {411, kDeviceTrayEdit, kDeviceTrayUpDown}) Show(page, id, r.defaults.trayCount != 1);
  Check(page, kDeviceStorageBox, w & kDeviceStorage);
  Show(page, kDeviceStorageBox, !r.defaults.hideStorage);
  Check(page, kDeviceFinisherBox, w & kDeviceFinisher);
  Show(page, kDeviceFinisherBox, !r.defaults.hideFinisher && !r.style->hidesFinisher(r.family));
  // Control 410 goes away when storage, duplex and the tray choice are all hidden; the finisher
  // does not count here.
  Show(page, 410, !(r.defaults.hideStorage && r.defaults.hideDuplex && r.defaults.trayCount == 1));
  Check(page, kDeviceCardAuthBox, w & kDeviceCardAuth);
  Enable(page, kDeviceCardAuthBox, (w & kDeviceStorage) != 0);
  FillPunchUnitCombo(page, r);
  for (int id : {445, 446}) Show(page, id, false), Enable(page, id, false);
  const bool environment = Get16(r.devmode, r.offsets.environmentCheck) != 0;
  Show(page, kDeviceEnvironment, environment);
  Enable(page, kDeviceEnvironment, environment);
  ShowPicture(page, r, StoredTrays(r));
  ShowLogo(page, r);
}

// The page's printer as the option modules name it: each page asks for its
// own, never for the printer of the page shown last.
std::string AnsiNameOf(HANDLE printer) {
  const std::vector<BYTE> infoBytes = PrinterInfoA(printer);
  const PRINTER_INFO_2A* info = InfoOf(infoBytes);
  return info && info->pPrinterName ? info->pPrinterName : "";
}

// Refreshes the page each time it comes to the front, then decides on the network controls. They
// are shown when a module is loaded, but enabled only when that module accepts this printer.
void Activate(HWND page, DeviceSettingsRequest& r) {
  InitControls(page, r, false);
  bool shown = false;
  const std::u16string extension = ReadCapabilityValue(r.printer, r.model.c_str(), u"NetworkExtension");
  if (r.style->alwaysTryNetwork || (!extension.empty() && ParseIntW(extension.c_str()) != 0)) {
    const std::string printer = AnsiNameOf(r.printer);
    std::vector<std::u16string> names;
    if (r.style->alwaysTryNetwork) names.assign(std::begin(r.netModules), std::end(r.netModules));
    else names.push_back(ReadCapabilityValue(r.printer, r.model.c_str(), u"NetExtDll"));
    for (const std::u16string& net : names) {
      const std::u16string path = InFolder(SystemFolder(), net);
      // The first name that loads wins and later ones are passed over. The handle is kept, so the
      // next activation does not load it again.
      if (!g_netModule && !path.empty()) g_netModule = LoadLibraryW(path.c_str());
    }
    if (g_netModule) {
      shown = true;
      auto valid = ze::ProcAddress<IsValidPortFn>(g_netModule, "IsValidPort");
      auto capable = ze::ProcAddress<CapabilityFn>(g_netModule, "GetNetextCapability");
      const bool on = valid && valid(printer.c_str()) && capable && capable(printer.c_str());
      for (int id : {430, kDeviceOptionList, kDeviceNetworkRead}) Enable(page, id, on);
    }
  }
  for (int id : {430, kDeviceOptionList, kDeviceNetworkRead}) Show(page, id, shown);
  // The lock comes last because the steps above enable controls again according to the options.
  if (!r.mayChange)
    for (const int* id = r.style->locked; *id; ++id) Enable(page, *id, false);
}

void TrayCountChanged(HWND page, DeviceSettingsRequest& r) {
  BOOL ok = FALSE;
  int n = static_cast<int>(GetDlgItemInt(page, kDeviceTrayEdit, &ok, FALSE));
  // An edit that is empty while the user types reads as 0 and counts as one tray.
  if (n == 0) n = 1;
  // The old count has to be read before StoreTrays overwrites it: it gives the direction for the
  // finisher rule and tells whether anything changed.
  const int previous = StoredTrays(r);
  const WORD finisher = r.finisherWord ? r.finisherWord->get() : 0;
  if (r.style->trayBits) n = std::min(n, RowMaximum(r));
  if (Options(r) & kDeviceFinisher) {
    const int family = r.style->finisherFamily >= 0 ? r.style->finisherFamily : r.family;
    const int adjusted = AdjustTrayCountForFinisher(n, previous, family, RowMaximum(r), finisher);
    if (adjusted != n) {
      n = adjusted;
      // The corrected count is written under the guard, so this handler is not entered a second
      // time.
      ShowTrayCount(page, n);
    }
  }
  if (n != previous) Changed(page);
  StoreTrays(r, n);
  ShowPicture(page, r, n);
  if (r.style->trayBits) Check(page, kDeviceFirstTrayBox, n >= 2);
}

// The first optional tray's switch: on raises no optional tray to one,
// off leaves none. The feeder switch toggles its bit alone.
void ToggleTrayBit(HWND page, DeviceSettingsRequest& r, int id) {
  WORD source = Source(r);
  if (id == kDeviceFeederBox) {
    source ^= kSourceFeeder;
    Check(page, kDeviceFeederBox, source & kSourceFeeder);
  } else {
    // Any optional tray counts as on: with three trays shown the bits hold 2, so a click sets them
    // to 0 and the edit shows 1.
    const bool on = (source & kSourceTrayBits) == 0;
    source = static_cast<WORD>((source & ~kSourceTrayBits) | (on ? 1 : 0));
    Check(page, kDeviceFirstTrayBox, on);
  }
  Set16(r.devmode, r.offsets.sourceOption, source);
  ShowTrayCount(page, StoredTrays(r));
  ShowPicture(page, r, StoredTrays(r));
  Changed(page);
}

void ToggleDuplex(HWND page, DeviceSettingsRequest& r) {
  const WORD w = static_cast<WORD>(Options(r) ^ kDeviceDuplex);
  SetOptions(r, w);
  Check(page, kDeviceDuplexBox, w & kDeviceDuplex);
  // These are the offsets of dmFields and dmDuplex in DEVMODEW, and 0x1000 is DM_DUPLEX.
  constexpr size_t kFields = 72, kDuplex = 94;
  constexpr DWORD kDmDuplexField = 0x1000;
  if (!(w & kDeviceDuplex)) {
    // Removing the unit also sets dmDuplex to 1 (simplex) and drops layout type 1. Adding it
    // leaves both as they are and just marks the field as valid again.
    Set16(r.devmode, kDuplex, 1);
    if (Get32(r.devmode, r.offsets.layoutType) == 1) Set32(r.devmode, r.offsets.layoutType, 0);
  }
  const DWORD fields = Get32(r.devmode, kFields);
  Set32(r.devmode, kFields, (w & kDeviceDuplex) ? fields | kDmDuplexField : fields & ~kDmDuplexField);
  Changed(page);
}

void ToggleStorage(HWND page, DeviceSettingsRequest& r) {
  const WORD w = static_cast<WORD>(Options(r) ^ kDeviceStorage);
  SetOptions(r, w);
  Check(page, kDeviceStorageBox, w & kDeviceStorage);
  const bool on = (w & kDeviceStorage) != 0;
  Enable(page, r.style->jobOnlyBox, on);
  // Without storage no job type can stay selected. It is cleared before the read below, so the
  // combo and the button see the new value.
  if (!on) Set16(r.devmode, r.offsets.jobType, 0);
  const WORD jobType = Get16(r.devmode, r.offsets.jobType);
  SendDlgItemMessageW(page, 2557, CB_SETCURSEL, on ? jobType : 0, 0);
  for (int id : {416, 2557, 2556}) Enable(page, id, on);
  Enable(page, r.style->jobTypeButton, on && jobType != 0);
  Changed(page);
}

void ToggleFinisher(HWND page, DeviceSettingsRequest& r) {
  const WORD w = static_cast<WORD>(Options(r) ^ kDeviceFinisher);
  SetOptions(r, w);
  Check(page, kDeviceFinisherBox, w & kDeviceFinisher);
  // Written without the guard on purpose of effect: EN_CHANGE runs TrayCountChanged, which now
  // finds the finisher bit set and moves the count to one the finisher permits. SetOptions must
  // therefore come first.
  if (w & kDeviceFinisher) SetDlgItemInt(page, kDeviceTrayEdit, static_cast<UINT>(StoredTrays(r)), FALSE);
  BOOL ok = FALSE;
  // The count is read back from the edit because the handler may just have changed it.
  ShowPicture(page, r, static_cast<int>(GetDlgItemInt(page, kDeviceTrayEdit, &ok, FALSE)));
  FillPunchUnitCombo(page, r);
  const WORD bin = Get16(r.devmode, r.offsets.outputBin);
  if (w & kDeviceFinisher) {
    // Output bin 1 becomes 17 when a finisher is added, and 17 or 18 goes back to 1 when it is
    // removed; other bins stay.
    if (bin == 1) Set16(r.devmode, r.offsets.outputBin, 17);
    // Bit 0x8000 follows the finisher box. It lies above the tray-count bits 8 to 14, so
    // AdjustTrayCountForFinisher is not affected.
    if (r.finisherWord) r.finisherWord->set(static_cast<WORD>(r.finisherWord->get() | 0x8000));
  } else {
    if (bin == 17 || bin == 18) Set16(r.devmode, r.offsets.outputBin, 1);
    if (r.finisherWord) r.finisherWord->set(static_cast<WORD>(r.finisherWord->get() & 0x7FFF));
    // No finishing may remain without a finisher: the flags go, and with them the three bytes
    // after the punch unit. The unit's own byte is kept.
    Set32(r.devmode, r.offsets.finishingFlags, 0);
    if (r.style->punch)
      for (size_t i = 1; i <= 3; ++i) r.devmode[r.offsets.punchUnit + i] = 0;
  }
  if (r.refreshPapers) r.refreshPapers(page, r.context);
  Changed(page);
}

void PunchChosen(HWND page, DeviceSettingsRequest& r) {
  const auto at = SendDlgItemMessageW(page, kDevicePunchCombo, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const BYTE value = static_cast<BYTE>(SendDlgItemMessageW(page, kDevicePunchCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  // Choosing no unit clears the punch part of the finishing flags even if the stored unit was
  // already 0; the page is marked as changed only when the unit differs.
  if (value == 0) {
    Set16(r.devmode, r.offsets.finishingFlags + 2, 0);
    r.devmode[r.offsets.punchUnit + 3] = 0;
  }
  if (value != r.devmode[r.offsets.punchUnit]) {
    r.devmode[r.offsets.punchUnit] = value;
    if (r.markModified) r.markModified(page, r.context);
    Changed(page);
  }
}

void ToggleCardAuth(HWND page, DeviceSettingsRequest& r) {
  const WORD w = static_cast<WORD>(Options(r) ^ kDeviceCardAuth);
  SetOptions(r, w);
  Check(page, r.style->jobOnlyBox, w & kDeviceCardAuth);
  if (w & kDeviceCardAuth) {
    Enable(page, 447, true);
    Enable(page, 237, true);
  } else {
    Enable(page, 447, false);
    // With card authentication off, 447 is disabled and cannot stay selected, so the choice goes
    // back to 446 or 448 by the encrypted-only bit.
    const int radio = (w & kDeviceEncryptedOnly) ? 446 : 448;
    for (int id : {446, 447, 448}) Check(page, id, id == radio);
  }
  Changed(page);
}

// Reads the options from the device at the user's request and puts them straight into the devmode.
// Until the module has read them and named its data file, nothing is changed.
void NetworkRead(HWND page, DeviceSettingsRequest& r) {
  if (!g_netModule) return;
  auto read = ze::ProcAddress<ReadWindowFn>(g_netModule, "ReadPrinterOption32");
  auto fileName = ze::ProcAddress<DataFileFn>(g_netModule, "GetDataFileName");
  const std::string printerAnsi = AnsiNameOf(r.printer);
  if (!read || !fileName || read(printerAnsi.c_str(), page, nullptr, nullptr) != 1) return;
  char file[MAX_PATH] = {};
  if (!fileName(printerAnsi.c_str(), file, MAX_PATH) || !file[0]) return;
  const std::u16string dataFile = ze::CodePageToUtf16(CP_ACP, file),
                       printer = ze::CodePageToUtf16(CP_ACP, printerAnsi.c_str());
  FillInstalledOptionList(page, r, printer.c_str(), dataFile.c_str());
  WORD source = 0;
  const UINT installed = GetPrivateProfileIntW(printer.c_str(), u"Installed", 0, dataFile.c_str());
  if (r.style->fromInstalled) {
    int trays = StoredTrays(r);
    bool feeder = false;
    SetOptions(r, r.style->fromInstalled(r, installed, Options(r), &trays, &feeder));
    // The printer's answer is outside input: the count stays in the row.
    StoreTrays(r, std::clamp(trays, 1, RowMaximum(r)));
    // The feeder bit is set after the count because StoreTrays carries the old bit over.
    const WORD word = Source(r);
    Set16(r.devmode, r.offsets.sourceOption, static_cast<WORD>(feeder ? word | kSourceFeeder : word & ~kSourceFeeder));
  } else {
    SetOptions(r, DeviceOptionsFromInstalled(installed, Options(r), r.defaults, &source));
    Set16(r.devmode, r.offsets.sourceOption, source);
  }
  if (r.style->punch)
    r.devmode[r.offsets.punchUnit] =
        PunchUnitFromType(static_cast<int>(GetPrivateProfileIntW(printer.c_str(), u"PunchType", 0, dataFile.c_str())), r.japan);
  // The option word, trays and punch unit were replaced together, so the controls are filled again
  // from the devmode.
  InitControls(page, r, false);
  Changed(page);
}

void RefreshControls(HWND page, void* r, bool keepCombo) {
  InitControls(page, *static_cast<DeviceSettingsRequest*>(r), keepCombo);
}

INT_PTR Command(HWND page, DeviceSettingsRequest& r, int id, int code) {
  // The shared setting commands are tried first, except for id 21, and take the page's whole
  // refresh as a callback.
  if (id != 21 && AnswerSettingCommand(page, r.settings, r.context, id, code, RefreshControls, &r) != SettingCommand::kNotOurs)
    return TRUE;
  // The id comes from the style and cannot be a case label, so it is tested ahead of the switch.
  if (id == r.style->jobOnlyBox) {
    ToggleCardAuth(page, r);
    return TRUE;
  }
  switch (id) {
    case kDeviceTrayEdit:
      if (code == EN_CHANGE && !g_settingEdit) TrayCountChanged(page, r);
      return TRUE;
    case kDeviceDuplexBox: ToggleDuplex(page, r); return TRUE;
    case kDeviceStorageBox: ToggleStorage(page, r); return TRUE;
    case kDeviceFinisherBox: ToggleFinisher(page, r); return TRUE;
    case kDevicePunchCombo:
      if (code == CBN_SELCHANGE) PunchChosen(page, r);
      return TRUE;
    case kDeviceFirstTrayBox:
    case kDeviceFeederBox:
      if (!r.style->trayBits) return FALSE;
      ToggleTrayBit(page, r, id);
      return TRUE;
    case kDeviceNetworkRead: NetworkRead(page, r); return TRUE;
    case kDeviceEnvironment:
      if (r.openEnvironment && r.openEnvironment(page, r.context)) Changed(page);
      return TRUE;
    case 442:
      if (r.openAbout) r.openAbout(page, r.context);
      return TRUE;
    case 441:
      if (r.openFonts && r.openFonts(page, r.context)) Changed(page);
      return TRUE;
    case 443:
      if (r.style->codePrint && r.openCodePrint && r.openCodePrint(page, r.context)) Changed(page);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void FillInstalledOptionList(HWND page, const DeviceSettingsRequest& r, LPCWSTR printer, LPCWSTR dataFile) {
  HWND list = GetDlgItem(page, kDeviceOptionList);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  WCHAR keys[2048] = {};
  // A null key returns the section's key names, each ended by a null and the list by another. With
  // no keys the list view stays empty.
  if (!GetPrivateProfileStringW(printer, nullptr, u"", keys, 2048, dataFile)) return;
  const std::u16string utility =
      r.style->skipUtilityKey ? ReadCapabilityValue(r.printer, r.model.c_str(), u"NetExtUty") : std::u16string();
  // Rows are counted apart from keys, since one key can fill several rows.
  int row = 0;
  auto insert = [&](const std::u16string& name, const std::u16string& value) {
    std::u16string n = name, v = value;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = n.data();
    item.lParam = row;
    const auto at = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = v.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    ++row;
  };
  for (const WCHAR* k = keys; *k; k += std::char_traits<char16_t>::length(k) + 1) {
    const std::u16string key = k;
    bool skipped = !utility.empty() && ze::EqualsNoCase(key, utility);
    for (const char16_t* const* k2 = r.style->skippedKeys; *k2 && !skipped; ++k2) skipped = ze::EqualsNoCase(key, *k2);
    if (skipped) continue;
    WCHAR value[512] = {};
    GetPrivateProfileStringW(printer, k, u"", value, 512, dataFile);
    // An empty value ends the listing: the keys after it are not shown.
    if (!value[0]) break;
    std::u16string rest = value;
    bool first = true;
    for (size_t at = 0;;) {
      const size_t comma = rest.find(u',', at);
      // A value is split at its commas, and the key appears on the first row alone: "Trays" with
      // "A,B" gives "Trays" beside A, then a blank name beside B.
      insert(first ? key : u" ", rest.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at));
      first = false;
      if (comma == std::u16string::npos) break;
      at = comma + 1;
    }
  }
}

namespace {
const ContextHelpId kPclDeviceHelp[] = {{410, 5330}, {411, 5340}, {412, 5340}, {413, 5340}, {414, 5350}, {415, 5360}, {417, 5370}, {422, 5380}, {421, 5380}, {423, 5386}, {445, 5385}, {446, 5385}, {447, 5385}, {448, 5385}, {430, 5390}, {431, 5390}, {432, 5400}, {420, 5410}, {442, 5420}, {60, 5010}, {440, 5430}, {443, 7190}, {0, 0}};
const DialogItemText kPclDeviceTexts[] = {
    {2801, 10000}, {410, 7801},  {411, 7802},  {414, 7807},  {415, 7804},  {417, 7803},  {422, 7810},
    {423, 7822},   {445, 7816},  {446, 7817},  {447, 7818},  {448, 7819},  {430, 10001}, {432, 10002},
    {140, 9601},   {142, 9602},  {143, 9603},  {443, 11007}, {444, 11008}, {440, 11003}, {442, 7700},
    {0, 0}};
// The controls that Activate disables when the user may not change settings; the 0 ends the list.
const int kPclLocked[] = {411, 412, 413, 414, 415, 423, 417, 420, 430, 431, 432, 443, 440, 444, 60, 20, 21, 421, 446,
                          447, 448, 0};
// The first two keys are decoded into options elsewhere and would mean little as rows. The null
// ends the list.
const char16_t* const kPclSkippedKeys[] = {u"Installed", u"PunchType", u"JobLimitationMode", u"ZEPUser", nullptr};
// Of the families from 0 up, 1, 4 and 5 show the finisher box.
bool PclHidesFinisher(int family) { return family == 0 || family == 2 || family == 3 || family >= 6; }
}  // namespace

// The values are positional, so their order must match the fields of DevicePageStyle.
const DevicePageStyle kPclDevicePage = {kPclDeviceTexts, kPclDeviceHelp, kHelpDevice, kPclLocked, true, true, false,
                                        true, false, 423, 236, -1, TrayRowMaximum, PclHidesFinisher, nullptr,
                                        kPclSkippedKeys, true};

// Prepares the page once in WM_INITDIALOG and leaves the controls' values to Activate, which runs
// on either form of activation. Commands and scrolling are refused unless the user may change
// settings.
INT_PTR CALLBACK DeviceSettingsDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  DeviceSettingsRequest* r = RequestOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<DeviceSettingsRequest*>(lparam);
      SetWindowLongPtrW(page, DWLP_USER, lparam);
      if (!r) return FALSE;
      // The device is asked from system version 6 on, before anything is shown. applyStored
      // follows so that the caller can take over what was just stored.
      if (r->style->queryAtStart && DriverSystemVersion().dwMajorVersion >= 6) {
        DeviceOptionUpdate u;
        u.printer = r->printer;
        u.model = r->model;
        u.defaults = r->defaults;
        u.readNetwork = true;
        u.allowUsb = !(r->capFlags & kCapNoUsbAtStart);
        u.installDuplex = r->installDuplex;
        UpdateDeviceOptionsFromPrinter(u);
        if (r->applyStored) r->applyStored(r->context);
      }
      if (r->font) SendMessageW(page, WM_SETFONT, r->font, 0);
      SetDialogItemTexts(page, r->style->texts, r->strings);
      if (r->style->codePrint) {
        const bool codePrint = (r->capFlags & kCapCodePrint) && r->japan;
        Show(page, 443, codePrint);
        Enable(page, 443, codePrint);
      }
      // The result is not needed; the call sets the process-wide row that a later family outside
      // the table falls back to.
      r->style->trayRowMaximum(r->family);
      if (r->style->hidesFinisher(r->family))
        Show(page, kDeviceFinisherBox, false), Enable(page, kDeviceFinisherBox, false);
      return FALSE;
    }
    case WM_CHILDACTIVATE:
      if (r) Activate(page, *r);
      return FALSE;
    case WM_COMMAND: return r && r->mayChange ? Command(page, *r, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_VSCROLL: {
      if (!r || !r->mayChange) return FALSE;
      BOOL ok = FALSE;
      const int v = static_cast<int>(GetDlgItemInt(page, kDeviceTrayEdit, &ok, FALSE));
      // The position is signed, so that -1 for the down arrow does not arrive as 65535.
      const int next = StepTrayCount(v, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)), TrayUpper(*r));
      // Written without the guard, so EN_CHANGE reaches TrayCountChanged, which applies the
      // finisher rule and stores the count.
      if (next > 0) SetDlgItemInt(page, kDeviceTrayEdit, static_cast<UINT>(next), FALSE);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!r || !n) return FALSE;
      switch (n->code) {
        case PSN_SETACTIVE: Activate(page, *r); return TRUE;  // the host's form of the activation
        case PSN_APPLY:
          if (r->applied) r->applied(page, r->context, true);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_RESET:
          if (r->applied) r->applied(page, r->context, false);
          return TRUE;
        // FALSE as the message result lets the page lose the activation.
        case PSN_KILLACTIVE: SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE); return TRUE;
        case PSN_HELP:
          if (!r->helpFile.empty()) HtmlHelpW(page, r->helpFile.c_str(), HH_HELP_CONTEXT, r->style->helpTopic);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Control 60 gives no popup for a context menu, but F1 on it still looks up its topic.
      return r && AnswerContextHelp(message, wparam, lparam, r->style->help, r->helpFile.c_str(), 60);
    default: return FALSE;
  }
}
