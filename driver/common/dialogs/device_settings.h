#pragma once
// The installed options of a printer: what the printer itself reports
// through the maker's network or USB option module, the stored copies
// (printer data "DeviceOption", "SourceOption", "PunchUnit" and the
// machine INI's "<printer>, Device Option" mirror), and the device settings
// page (template 400) that shows and edits them. Each module hands its
// DEVMODE offsets, its model's defaults and the steps that are its own.

#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_texts.h"
#include "driver/common/dialogs/setting_steps.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// Device option word bits.
constexpr WORD kDeviceFinisher = 0x01, kDeviceStorage = 0x02, kDeviceEncryptedOnly = 0x04, kDeviceDuplex = 0x08,
               kDeviceCardAuth = 0x20, kDeviceOptionMask = 0x2F;

struct DeviceOptionOffsets {
  size_t deviceOption;    // 16-bit word
  size_t sourceOption;    // 16-bit: optional trays, 0-4
  size_t punchUnit;       // 8-bit; the finishing, staple and punch-hole bytes follow it
  size_t finishingFlags;  // 32-bit; its upper half the punch part
  size_t outputBin;       // 16-bit
  size_t jobType;         // 16-bit
  size_t layoutType;      // 32-bit: 1 booklet
  size_t environmentCheck;  // 16-bit: nonzero shows the PC environment button
};
constexpr DeviceOptionOffsets kPclDeviceOptionOffsets{930, 934, 1750, 1068, 928, 926, 220, 1182};

// The model's defaults of the options.
struct DeviceOptionDefaults {
  WORD deviceOption = 0;  // from the storage, finisher, duplex and encrypted-jobs defaults
  WORD sourceOption = 0;
  BYTE punchUnit = 0;
  bool hideDuplex = false, hideStorage = false, hideFinisher = false;
  int trayCount = 0;  // above 0: the model's tray count bounds the edit
};

// The device option word (and source option) from a report's "Installed"
// mask: the tray count stops at the first missing tray (5 with tray 4);
// storage 0x80 or 0x100, duplex 0x20, finisher 0x40, each unless its
// control is hidden, when the bit of `start` stays.
WORD DeviceOptionsFromInstalled(UINT installed, WORD start, const DeviceOptionDefaults& d, WORD* sourceOption);
// "PunchType" as a punch unit: 1 gives 6, 2 gives 1, 3 gives 8, 4 gives 16;
// in Japan 2 gives 1 and everything else 0.
BYTE PunchUnitFromType(int type, bool japan);

// The printer's report and the stored options. `readNetwork` lets the
// network module read without a window, `allowUsb` the USB module be asked.
// What was read, else the stored values (else the model's defaults), is
// written back; a "DrvInst_DuplexPrinting" of 2 in the Windows folder's
// zepopt.dat then asks `installDuplex` (mode 2) for duplex by default.
struct DeviceOptionUpdate {
  HANDLE printer = nullptr;
  std::u16string model;
  DeviceOptionDefaults defaults;
  bool readNetwork = false, allowUsb = false;
  int (*installDuplex)(HANDLE printer, LPCWSTR printerName, int mode) = nullptr;
  // A module that names its option modules itself (else the capability
  // file's "NetExtDll", "UsbExtDll", "UsbExtDat").
  std::u16string netModule, usbModule, usbData;
  bool usbForConnections = false;  // a USB port of a connection is asked too
  bool punch = true;               // "PunchUnit" kept and written
  bool writeOnlyWhenRead = false;  // nothing written when the printer did not answer
  // The module's reading of "Installed" (null: DeviceOptionsFromInstalled);
  // the tray count it gives is bounded by `maxTrays` (0: not bounded).
  WORD (*fromInstalled)(UINT installed, WORD start, WORD* sourceOption) = nullptr;
  int maxTrays = 0;
};
void UpdateDeviceOptionsFromPrinter(const DeviceOptionUpdate& u);
// The installer's entry (`NotifyDrvInstToPrinter`): the data file's
// "DrvInst_DuplexPrinting" for the printer, handed to `installDuplex` with
// the printer's name; 0, and nothing applied, when the printer's
// information cannot be had. Each module says where its files are and how
// it reads.
struct InstallDuplexFiles {
  std::u16string module, data;  // full paths; empty: none to be had
};
struct InstallDuplexSource {
  // Only a USB port reads, with the USB option module loaded meanwhile (0,
  // nothing applied, when it does not load); other ports apply 0. Else every
  // port reads and no module is loaded.
  bool throughUsbModule = false;
  // The printer's name from its wide information (else the ANSI one in the
  // system code page).
  bool wideNames = false;
  InstallDuplexFiles (*files)(HANDLE printer, LPCWSTR model) = nullptr;
};
int NotifyInstallDuplex(HANDLE printer, LPCWSTR model, const InstallDuplexSource& source,
                        int (*installDuplex)(HANDLE, LPCWSTR, int));

// The PCL module's: the capability file's "UsbExtDat" in the user's
// application-data folder, on every port.
int NotifyInstallDuplexDefault(HANDLE printer, LPCWSTR model, int (*installDuplex)(HANDLE, LPCWSTR, int));
// The file named `name` in the user's application-data folder, the module
// `name` in this module's folder; empty for a name that would leave them.
std::u16string AppDataFile(const std::u16string& name);
std::u16string DriverModuleFile(const std::u16string& name);

// The model section's value of the printer's capability file (520
// characters at most); empty when missing.
std::u16string ReadCapabilityValue(HANDLE printer, LPCWSTR model, LPCWSTR key);

// The tray-count rules of the page. Rows by picture family: 1, 2, 4, 5, 8
// allow 1-5 trays, 0, 3, 6, 7 allow 1-2; another family keeps the last row.
int TrayRowMaximum(int family);
// The count typed (n, 0 counting as 1) moved to one the finisher allows
// (finisher word bits 8-14: bit 8 + n - 1 for n trays); `previous` is the
// count stored before.
int AdjustTrayCountForFinisher(int n, int previous, int family, int maximum, WORD finisherWord);
// The up-down's step (SB_LINEUP, SB_PAGEUP up; SB_LINEDOWN, SB_PAGEDOWN
// down; SB_THUMBPOSITION up at position 0), wrapping at 1 and `upper`;
// -1 for another code.
int StepTrayCount(int value, int code, int position, int upper);

struct DeviceSettingsRequest;

// How a module's page differs; kPclDevicePage is the PCL module's.
struct DevicePageStyle {
  const DialogItemText* texts;  // ended by a 0 control
  const ContextHelpId* help;    // ended by a 0 control
  DWORD helpTopic;              // PSN_HELP
  const int* locked;            // disabled without permission, ended by 0
  bool queryAtStart;            // WM_INITDIALOG asks the printer (systems 6 and up)
  bool codePrint;               // button 443 for code-print models in Japan
  bool alwaysTryNetwork;        // no "NetworkExtension" switch; the request's module names
  bool punch;                   // the punch unit combo and the finishing bytes after it
  bool trayBits;                // the source-option word's count bits and switches 2749/2750
  int jobOnlyBox;               // the storage unit's own switch (bit 0x20)
  int jobTypeButton;            // enabled with a job type while storage is on
  int finisherFamily;           // the family whose finisher rule moves the tray count; -1 the page's own
  int (*trayRowMaximum)(int family);
  bool (*hidesFinisher)(int family);
  // The network read's "Installed" on the page of `r`: the new word; *trays
  // the count, left as stored when the module keeps it. Null:
  // DeviceOptionsFromInstalled.
  WORD (*fromInstalled)(const DeviceSettingsRequest& r, UINT installed, WORD start, int* trays, bool* feeder);
  const char16_t* const* skippedKeys;  // never listed, ended by null
  bool skipUtilityKey;                 // the capability's "NetExtUty" key too
};
extern const DevicePageStyle kPclDevicePage;

struct DeviceSettingsRequest {
  const DevicePageStyle* style = &kPclDevicePage;
  DeviceOptionOffsets offsets = kPclDeviceOptionOffsets;
  BYTE* devmode = nullptr;  // the working DEVMODE
  HANDLE printer = nullptr;
  std::u16string model;
  HMODULE strings = nullptr, dialogs = nullptr;
  WPARAM font = 0;
  bool mayChange = true;
  DeviceOptionDefaults defaults;
  int family = 0;                  // the printer picture family
  ze::Le16* finisherWord = nullptr;  // the model's; bit 15 the sheet's finisher marker
  DWORD capFlags = 0;              // 0x4000000 no USB query at start, 0x8000000 a code-print model
  bool japan = false;
  std::u16string helpFile;
  std::u16string netModules[2];  // the network module names tried in order (style alwaysTryNetwork)
  UINT logoBitmap = 330;         // item 60
  void* context = nullptr;
  // The module's own steps; null: nothing.
  void (*applyStored)(void* context) = nullptr;  // the stored options into the DEVMODE
  int (*installDuplex)(HANDLE printer, LPCWSTR printerName, int mode) = nullptr;
  int (*pictureId)(void* context, int trays, WORD deviceOption) = nullptr;
  DriverSettingSteps settings;  // combo 141, buttons 142, 143 (21 is not on this page)
  void (*markModified)(HWND page, void* context) = nullptr;
  void (*refreshPapers)(HWND page, void* context) = nullptr;  // combos 112, 613, long-edge feed
  bool (*openEnvironment)(HWND page, void* context) = nullptr;  // 1700; true on OK
  void (*openAbout)(HWND page, void* context) = nullptr;        // 1800
  bool (*openFonts)(HWND page, void* context) = nullptr;        // 1600; true on OK
  bool (*openCodePrint)(HWND page, void* context) = nullptr;    // 3500; true on OK
  void (*applied)(HWND page, void* context, bool applied) = nullptr;  // PSN_APPLY, PSN_RESET
};

constexpr int kDeviceFirstTrayBox = 2749, kDeviceFeederBox = 2750;
constexpr WORD kSourceTrayBits = 0x7, kSourceFeeder = 0x100;
constexpr int kDeviceTrayEdit = 412, kDeviceTrayUpDown = 413, kDeviceDuplexBox = 414, kDeviceStorageBox = 415,
              kDeviceFinisherBox = 417, kDevicePicture = 420, kDevicePunchCombo = 421, kDeviceCardAuthBox = 423,
              kDeviceOptionList = 431, kDeviceNetworkRead = 432, kDeviceEnvironment = 440;

// The parameter of WM_INITDIALOG is the request (not a PROPSHEETPAGE: the
// module's page procedure hands it on).
INT_PTR CALLBACK DeviceSettingsDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The rows of list 431 from the option data file's section of the printer.
void FillInstalledOptionList(HWND page, const DeviceSettingsRequest& r, LPCWSTR printer, LPCWSTR dataFile);
