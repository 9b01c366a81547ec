/*
 * Works out which trays and device options a printer has and stores the result in its printer
 * data. XpsUpdateDeviceOptionsFromPrinter picks an option module by port type, lets it write a
 * data file, and decodes that file with XpsOptionsFromInstalled; without a file it falls back on
 * the values already stored. Both paths end in the same writes to the printer data and the INI. An
 * install-time setting may then lead on to ApplyDrvInstDuplex, which rewrites the default DEVMODE.
 */
#include "xpsplugin/settings/xps_installed_options.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr WORD kUDdmDuplex = 402;  // DUPLEX/UDdmDuplex of the defaults block

using IsValidPortFn = BOOL (*)(const char*);
using CapabilityFn = BOOL (*)(const char*);
using ReadDirectFn = int (*)(const char*, DWORD, DWORD, DWORD, DWORD, const char*, DWORD, const char*, DWORD, DWORD);
using ReadUsbFn = BOOL (*)(const char*);

// Owns the level 2 block for as long as the object lives, so pointers read through `->` end with
// it. `->` needs a non-null `h`, while Name and UsbPort accept a null one and answer with an empty
// name and false.
struct PrinterInfo {
  ze::GlobalBlock h;
  explicit PrinterInfo(HANDLE printer) : h(AllocPrinterInfo(printer, 2)) {}
  const PRINTER_INFO_2W* operator->() const { return static_cast<const PRINTER_INFO_2W*>(h.get()); }
  std::u16string Name() const { return h && (*this)->pPrinterName ? (*this)->pPrinterName : u""; }
  bool UsbPort() const {
    const std::u16string port = h && (*this)->pPortName ? (*this)->pPortName : u"";
    // Only the first three letters count, in any case: "USB001" and "usb002" both match, and a
    // shorter port name does not.
    return port.size() >= 3 && ze::EqualsNoCase(std::u16string_view(port).substr(0, 3), u"USB");
  }
};

HMODULE LoadBeside(void (*path)(HANDLE, LPCWSTR, LPWSTR), HANDLE printer, LPCWSTR model) {
  WCHAR file[MAX_PATH] = {};
  path(printer, model, file);
  // A path function that leaves the buffer empty means there is no module to load.
  return file[0] ? LoadLibraryW(file) : nullptr;
}

std::u16string WindowsFile(LPCWSTR name) {
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  return std::u16string(windows) + u"\\" + name;
}

std::u16string Decimal(DWORD v) { return ze::Utf8ToUtf16(std::to_string(v)); }

}  // namespace

// With `start` 0 and duplex taken from `installed`, 0xA3 gives two trays (0x01 and 0x02 set, 0x04
// clear) and device options 0x0A: 0x80 sets 0x02, 0x20 sets 0x08, and the clear 0x40 leaves 0x01
// off.
XpsReportedOptions XpsOptionsFromInstalled(UINT installed, WORD start, BOOL duplexFromInstalled) {
  WORD trays = 0;
  // Counting stops at the first clear bit: 0x0F gives 4 trays, but 0x05 gives only 1.
  for (UINT bit = 0x01; bit <= 0x08 && (installed & bit); bit <<= 1) ++trays;
  WORD device = start;
  device = (installed & 0x80) ? (device | 0x02) : (device & ~0x02);
  // When `installed` does not decide duplex, bit 0x08 keeps the value it had in `start`.
  if (duplexFromInstalled) device = (installed & 0x20) ? (device | 0x08) : (device & ~0x08);
  device = (installed & 0x40) ? (device | 0x01) : (device & ~0x01);
  return {trays, device};
}

void XpsUpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR driverName, BOOL askNetwork, BOOL allowUsb) {
  if (!driverName) return;
  PrinterInfo info(printer);
  if (!info.h) return;
  const std::u16string name = info.Name();
  const std::string nameAnsi = ze::Utf16ToUtf8(name);
  const XpsModelDefaults* d = XpsGetModelDefaults(driverName);
  const XpsModelEntry* entry = XpsFindModelEntry(driverName);
  // The model's defaults supply the starting bits; a driver name without defaults starts from 0.
  WORD start = 0;
  if (d)
    start = static_cast<WORD>((XpsDefault(*d, xdef::UDHdd) ? 0x02 : 0) | (XpsDefault(*d, xdef::UDFinisher) ? 0x01 : 0) |
                              (XpsDefault(*d, xdef::UDDuplex) ? 0x08 : 0));

  ze::LoadedModule module;
  std::string dataFile;
  char path[MAX_PATH] = {};
  if (!info.UsbPort()) {
    module.reset(LoadBeside(XpsGetIpModulePath, printer, driverName));
    auto valid = module.Export<IsValidPortFn>("IsValidPort");
    auto capable = module.Export<CapabilityFn>("GetNetextCapability");
    auto direct = module.Export<ReadDirectFn>("ReadPrinterOptionItemFlagDirect32");
    // The order matters, since each call runs only if the one before it succeeded. The port and
    // capability checks run even when `askNetwork` is false; only the read itself is held back. A
    // result other than 1 leaves `dataFile` empty, which selects the stored values further down.
    if (valid && valid(nameAnsi.c_str()) && capable && capable(nameAnsi.c_str()) && askNetwork && direct) {
      XpsGetNetExtDataPath(printer, driverName, path);
      if (path[0] && direct(nameAnsi.c_str(), 0, 0, 0, 0xA00000, "ItemList", 0, path, 0, 0) == 1) dataFile = path;
    }
  } else if (!(info->Attributes & PRINTER_ATTRIBUTE_NETWORK) && allowUsb) {
    module.reset(LoadBeside(XpsGetUsbExtModulePath, printer, driverName));
    auto first = module.Export<ReadUsbFn>("ReadPrinterOptionUSB");
    auto second = module.Export<ReadUsbFn>("ReadPrinterOptionUSB2");
    if (first && second && first(nameAnsi.c_str()) && second(nameAnsi.c_str())) {
      XpsGetUsbExtDataPath(printer, driverName, path);
      dataFile = path;
    }
  }

  DWORD source = 0, device = 0;
  if (!dataFile.empty()) {
    const std::u16string file = ze::Utf8ToUtf16(dataFile);
    // A missing key counts as 0, so an option is present when either the file or the model's own
    // setting has its bit.
    const UINT installed = GetPrivateProfileIntW(name.c_str(), u"Installed", 0, file.c_str()) |
                           static_cast<UINT>(XpsReadCapabilityInt(printer, driverName, u"InstalledOptions"));
    // Only a model with the duplex option flag lets the reported bits decide duplex. Otherwise, or
    // without a model entry, the default in `start` stands.
    const BOOL duplexDecides = entry && (entry->caps.flags.get() & kCapDuplexOption);
    const XpsReportedOptions o = XpsOptionsFromInstalled(installed, start, duplexDecides);
    source = o.sourceOption;
    device = o.deviceOption;
  } else {
    // A value that cannot be read becomes 0, and unknown device bits are masked off. Both are
    // written back below, so the stored data ends up normalised.
    if (!ReadPrinterDataDword(printer, u"SourceOption", &source)) source = 0;
    if (ReadPrinterDataDword(printer, u"DeviceOption", &device))
      device &= kXpsDeviceOptionBits;
    else
      device = 0;
  }
  WritePrinterDataDword(printer, u"SourceOption", source);
  WritePrinterDataDword(printer, u"DeviceOption", device);
  if (LPCWSTR ini = XpsIniPath(); ini && *ini) {
    const std::u16string section = name + u", Device Option";
    WritePrivateProfileStringW(section.c_str(), u"SourceOption", Decimal(source).c_str(), ini);
    WritePrivateProfileStringW(section.c_str(), u"DeviceOption", Decimal(device).c_str(), ini);
  }
  const std::u16string options = WindowsFile(u"zepopt.dat");
  // A missing entry reads as 0, so the printer's default DEVMODE is touched only when the entry is
  // exactly 2.
  if (GetPrivateProfileIntW(name.c_str(), u"DrvInst_DuplexPrinting", 0, options.c_str()) == 2)
    ApplyDrvInstDuplex(printer, name.c_str(), 2);
}

int ApplyDrvInstDuplex(HANDLE printer, LPCWSTR printerName, int value) {
  // The copy takes in the driver's private data after the public part. It is needed because the
  // printer information block is freed at the end of the scope it is read in. A null or
  // unmeasurable DEVMODE gives an empty vector, which sends the search on to the next source.
  auto copyOf = [](const DEVMODEW* dm) {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm);
    const DWORD size = dm ? ze::spooler::DevmodeSize(dm) : 0;
    return size ? std::vector<BYTE>(b, b + size) : std::vector<BYTE>();
  };
  std::vector<BYTE> dm;
  if (const ze::GlobalBlock info{AllocPrinterInfo(printer, 8)})
    dm = copyOf(static_cast<PRINTER_INFO_8W*>(info.get())->pDevMode);
  std::u16string driver;
  if (const ze::GlobalBlock info{AllocPrinterInfo(printer, 2)}) {
    const auto* p = static_cast<PRINTER_INFO_2W*>(info.get());
    if (dm.empty()) dm = copyOf(p->pDevMode);
    if (p->pDriverName) driver = p->pDriverName;
  }
  if (dm.empty()) {
    // With mode 0 the call returns the size needed, or a negative number on failure. The buffer is
    // kept only if the DEVMODE written into it measures exactly that size.
    const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(printerName), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
      dm.assign(static_cast<size_t>(size), 0);
      if (DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(printerName), reinterpret_cast<DEVMODEW*>(dm.data()),
                              nullptr, DM_OUT_BUFFER) < 0 ||
          ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(dm.data())) != dm.size())
        dm.clear();
    }
  }
  // With no DEVMODE from any of the three sources nothing is stored and the result is 0; 2 is
  // returned only when SetPrinterW fails.
  if (dm.size() < sizeof(DEVMODEW)) return 0;
  if (value == 2) {
    reinterpret_cast<DEVMODEW*>(dm.data())->dmDuplex.set(DMDUP_VERTICAL);
    // The model's default: its entry is the table's and stays as loaded;
    // the cache the next load takes carries the new default.
    if (const XpsModelEntry* e = XpsFindModelEntry(driver.c_str())) {
      auto copy = std::make_unique<XpsModelEntry>(*e);
      SetXpsDefault(copy->defaults, kUDdmDuplex, 2);
      XpsSaveModelDefaultFile(*copy);
    }
  }
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(dm.data())};
  return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&eight), 0) ? 0 : 2;
}
