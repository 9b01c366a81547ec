/*
 * Supplies what is particular to Strata to the shared device settings page, and lets the installer
 * set a printer's options and duplex default without a sheet. On WM_INITDIALOG the dialog
 * procedure packs the sheet's StrataUiState into a DeviceSettingsRequest. From then on the shared
 * procedure runs the page, calling back with that state as an untyped context. The installer
 * entries take a printer handle instead and pass the same option-decoding helpers and the duplex
 * step to shared routines. Both routes read the printer's "Installed" bits through
 * WordFromInstalled and TraysFromInstalled, so a change there reaches the page and the installer
 * alike.
 */
#include "driver/strata/ui/device_page.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/common/controls/strata_printer_picture.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/device_options.h"
#include "driver/core/module_state.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/about_box.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/font_dialog.h"
#include "driver/strata/ui/option_dialogs.h"
#include "driver/strata/ui/setup_page.h"
#include "platform/base/exceptions.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/spooler/printer_ansi.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr char16_t kNetModule[] = u"ZRNETEXT.DLL", kUsbModule[] = u"ZRUSBEXT.DLL", kUsbData[] = u"ZRUSBEXT.DAT";
constexpr DWORD kCapOperationPanel = 0x8000000;
constexpr UINT kNetModuleItem = 21;

const DialogItemText kTexts[] = {{2801, 10000}, {410, 7801},  {411, 7802},  {2749, 4000}, {2750, 4001}, {414, 7807},
                                 {415, 7804},   {416, 7805},  {417, 7803},  {430, 10001}, {650, 10003}, {432, 10002},
                                 {140, 9601},   {142, 9602},  {143, 9603},  {440, 11003}, {441, 11004}, {442, 7700},
                                 {0, 0}};
const ContextHelpId kHelp[] = {{410, 5300},  {412, 5301}, {411, 5301}, {413, 5301}, {2749, 5301}, {2750, 5301},
                               {414, 5302},  {415, 5303}, {416, 5304}, {417, 5305}, {430, 5308},  {431, 5308},
                               {432, 5307},  {650, 5046}, {420, 5306}, {442, 5311}, {60, 5010},   {440, 5313},
                               {441, 5314},  {0, 0}};
const int kLocked[] = {411, 412, 413, 414, 415, 416, 417, 420, 430, 431, 432, 440, 441, 60, 20, 21, 2749, 2750, 0};
// The network module writes its own product name as a key of the
// printer's section; it is no option.
const char16_t* const kSkippedKeys[] = {u"Installed", u"ZEPUser", u"ZRNetExtProduct", nullptr};

int g_trayRow = 0;  // the row chosen last in the process
// Family 1 gives 5 trays, families 0, 24 and 25 give 3, and 16 to 23 and 26 to 32 give 2. A family
// outside these leaves g_trayRow alone, so its answer is that of the call before, or 5 when there
// was none.
int StrataTrayRowMaximum(int family) {
  if (family == 1) g_trayRow = 0;
  else if (family == 0 || family == 24 || family == 25) g_trayRow = 1;
  else if ((family >= 16 && family <= 23) || (family >= 26 && family <= 32)) g_trayRow = 2;
  static constexpr int kMaximum[] = {5, 3, 2};
  return kMaximum[g_trayRow];
}
bool StrataHidesFinisher(int family) { return family == 0 || (family >= 16 && family <= 32); }

// "Installed" of the printer's report: storage by 0x80 alone; the duplex
// unit always counts as installed, the finisher by 0x40.
WORD WordFromInstalled(UINT installed, WORD start) {
  // Bits of the start word other than storage, finisher and duplex pass through unchanged. With
  // 0xC0 all three are set; with 0x40 storage is cleared even if the model's default had it.
  WORD w = static_cast<WORD>((installed & 0x80) ? start | kDeviceStorage : start & ~kDeviceStorage);
  w = static_cast<WORD>((installed & 0x40) ? w | kDeviceFinisher : w & ~kDeviceFinisher);
  return static_cast<WORD>(w | kDeviceDuplex);
}
// The bits count as a chain that ends at the first one missing, and the result includes the
// standard tray: 0x00 gives 1, 0x03 gives 3, 0x07 gives 4 and 0x0F gives 5. A gap hides what
// follows it, so 0x05 gives 2.
int TraysFromInstalled(UINT installed) {
  return !(installed & 0x1) ? 1 : !(installed & 0x2) ? 2 : !(installed & 0x4) ? 3 : (installed & 0x8) ? 5 : 4;
}
// The page's network read: the count only where the page's model lets the
// trays be set, the feeder from 0x10.
WORD PageFromInstalled(const DeviceSettingsRequest& r, UINT installed, WORD start, int* trays, bool* feeder) {
  // Without this flag the caller's tray count is left as it was, while the feeder and the option
  // word are still taken from the printer.
  if (r.capFlags & 0x4000000) *trays = TraysFromInstalled(installed);
  *feeder = (installed & 0x10) != 0;
  return WordFromInstalled(installed, start);
}
// The source word holds optional trays only, hence one less than the total: 0x07 means 4 trays and
// is stored as 3.
WORD InstallerFromInstalled(UINT installed, WORD start, WORD* source) {
  *source = static_cast<WORD>(TraysFromInstalled(installed) - 1);
  return WordFromInstalled(installed, start);
}

StrataUiState* StateOf(void* c) { return static_cast<StrataUiState*>(c); }

std::u16string ModelOf(const StrataDevmode& dm) {
  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  return model;
}

// The start of the word: the model's storage and finisher defaults and the
// duplex unit, nothing for a model without defaults.
WORD StartWord(LPCWSTR model) {
  const StrataModelDefaults* d = StrataFindModelDefaults(model);
  if (!d) return 0;
  return static_cast<WORD>((StrataDefault(*d, sdef::UDHdd) ? kDeviceStorage : 0) |
                           (StrataDefault(*d, sdef::UDFinisher) ? kDeviceFinisher : 0) | kDeviceDuplex);
}

// The model's data item wins when it can be read and is not empty; otherwise the built-in module
// name is used, so the result is never empty.
std::u16string ConfiguredNetModule(LPCWSTR model) {
  WCHAR item[MAX_PATH] = {};
  if (StrataReadDataItem(kNetModuleItem, nullptr, model, item, MAX_PATH) && item[0]) return item;
  return kNetModule;
}

int Picture(void* c, int, WORD) {
  const StrataUiState* s = StateOf(c);
  return StrataGetPrinterPictureId(s, s->working->sourceOption.get());
}
// The flag is the page's only message to the sheet's end: DrvDevicePropertySheets writes the
// options to the printer on destroy only while kUiApplied is set.
void Applied(HWND, void* c, bool applied) {
  StrataUiState* s = StateOf(c);
  if (applied) s->flags |= kUiApplied;
  else s->flags &= static_cast<WORD>(~kUiApplied);
}
void OpenAbout(HWND p, void* c) {
  StrataUiState* s = StateOf(c);
  ResDialogBox(s->modules.dialogs, 1800, p, AboutDlgProc, reinterpret_cast<LPARAM>(s));
}
bool OpenEnvironment(HWND p, void* c) {
  StrataUiState* s = StateOf(c);
  return ResDialogBox(s->modules.dialogs, 1700, p, StrataPcEnvironmentDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK;
}
bool OpenFonts(HWND p, void* c) {
  StrataUiState* s = StateOf(c);
  return ResDialogBox(s->modules.dialogs, 1600, p, FontDlgProc, reinterpret_cast<LPARAM>(s)) == 1;
}
void RefreshPapers(HWND p, void* c) {
  StrataUiState* s = StateOf(c);
  // The finisher marker of the sheet's own record follows the switch.
  StrataFillPaperSizeCombo(p, s);
  StrataFillOutputPaperCombo(p, s, 613);
  StrataUpdateLongEdgeFeedCheckbox(p, s);
}

// The page owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps the request in DWLP_USER), so that two sheets'
// pages live at once apart.
}  // namespace

// The values are positional and must follow the member order of DevicePageStyle. The three
// functions are the family's answers for the tray maximum, for hiding the finisher and for
// decoding the printer's report.
const DevicePageStyle kStrataDevicePage = {kTexts,  kHelp, 5312, kLocked, false, false, true, false, true, 416, 225, 5,
                                           StrataTrayRowMaximum, StrataHidesFinisher, PageFromInstalled,
                                           kSkippedKeys, false};

int StrataGetPrinterPictureId(const StrataUiState* s, WORD source) {
  // The tray count takes the values 0 to 7, so adding 8 for the feeder keeps the two apart: two
  // optional trays with the feeder give 10, without it 2.
  const int code = (source & kSourceTrayBits) + ((source & kSourceFeeder) ? 8 : 0);
  return ChooseStrataPrinterPicture(s->caps.modelId.get(), (s->caps.flags.get() & kCapOperationPanel) != 0, code)
      .bitmapId;
}

void StrataFillInstalledOptionList(HWND page, StrataUiState*, LPCWSTR printer, LPCWSTR dataFile) {
  // The list can only be filled while the page holds its request, that is between WM_INITDIALOG
  // and WM_DESTROY; at other times the call does nothing.
  if (const auto* r = reinterpret_cast<const DeviceSettingsRequest*>(GetWindowLongPtrW(page, GWLP_USERDATA)))
    FillInstalledOptionList(page, *r, printer, dataFile);
}

INT_PTR CALLBACK StrataDeviceSettingsPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* s = sheetPage ? reinterpret_cast<StrataUiState*>(sheetPage->lParam) : nullptr;
    std::unique_ptr<DeviceSettingsRequest> r;
    // Without a state or a working DEVMODE no request is built, and the shared procedure is
    // started with a null one.
    if (s && s->working) {
      r = std::make_unique<DeviceSettingsRequest>();
      r->style = &kStrataDevicePage;
      // The shared page does not know the StrataDevmode type; it reaches the settings as bytes at
      // these offsets from r->devmode. Moving a member is followed by offsetof, but the order of
      // the entries must stay that of the offsets structure.
      r->offsets = {offsetof(StrataDevmode, installedOptions), offsetof(StrataDevmode, sourceOption), 0,
                    offsetof(StrataDevmode, finishingOption),  offsetof(StrataDevmode, outputBin),
                    offsetof(StrataDevmode, jobType),          offsetof(StrataDevmode, dwFinishingMode),
                    offsetof(StrataDevmode, enableEnv)};
      // The page edits the sheet's working DEVMODE in place, not a copy, so the state has to
      // outlive the page.
      r->devmode = reinterpret_cast<BYTE*>(s->working);
      r->printer = s->printer;
      r->model = ModelOf(*s->working);
      r->strings = s->modules.strings;
      r->dialogs = s->modules.dialogs;
      r->font = SendMessageW(GetParent(page), WM_GETFONT, 0, 0);
      r->mayChange = s->mayChange;
      r->family = s->caps.modelId.get();
      r->finisherWord = &s->caps.finisherType;
      r->capFlags = s->caps.flags.get();
      r->helpFile = StrataHelpFilePath();
      r->netModules[0] = ConfiguredNetModule(r->model.c_str());
      r->netModules[1] = kNetModule;
      r->logoBitmap = ReadNewLogoCapability(s->printer, r->model.c_str()) == 1 ? 331 : 330;
      // Each callback below gets this pointer back as its void* and casts it with StateOf;
      // anything other than a StrataUiState here would break them all.
      r->context = s;
      r->pictureId = Picture;
      r->settings.fill = [](HWND p, void* c) { StrataFillDriverSettingCombo(p, StateOf(c)); };
      r->settings.selected = [](HWND p, void* c) { return StrataOnDriverSettingSelected(p, StateOf(c)); };
      r->settings.save = [](HWND p, void* c) { StrataSaveDriverSettingAs(p, StateOf(c)); };
      r->settings.remove = [](HWND p, void* c) { StrataDeleteDriverSetting(p, StateOf(c)); };
      r->markModified = [](HWND p, void* c) { StrataMarkDriverSettingModified(p, StateOf(c)); };
      r->refreshPapers = RefreshPapers;
      r->openAbout = OpenAbout;
      r->openEnvironment = OpenEnvironment;
      r->openFonts = OpenFonts;
      r->applied = Applied;
    }
    // Ownership moves from the unique_ptr to the window. The request is attached before the shared
    // procedure runs, so that code reading GWLP_USERDATA during initialisation, such as
    // StrataFillInstalledOptionList, already finds it.
    DeviceSettingsRequest* held = r.release();
    HoldWindowRequest(page, held);
    return DeviceSettingsDlgProc(page, message, wparam, reinterpret_cast<LPARAM>(held));
  }
  // The shared procedure handles WM_DESTROY first, while the request it works on still exists;
  // only afterwards is the request taken off the window.
  const INT_PTR result = DeviceSettingsDlgProc(page, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<DeviceSettingsRequest>(page, nullptr);
  return result;
}

int StrataApplyInstallDuplexDefault(HANDLE printer, LPCWSTR, int mode) {
  auto copyOf = [](const DEVMODEW* dm) {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm);
    return dm ? std::vector<BYTE>(b, b + ze::spooler::DevmodeSize(dm)) : std::vector<BYTE>();
  };
  // Three sources are tried in turn: the global default of level 8, the DEVMODE of level 2, and
  // last the driver's own default. Each is copied, because the block it lies in is freed when its
  // if statement ends.
  std::vector<BYTE> global;
  if (ze::GlobalBlock info(AllocPrinterInfo(printer, 8)); info)
    global = copyOf(static_cast<PRINTER_INFO_8W*>(info.get())->pDevMode);
  if (global.empty())
    if (ze::GlobalBlock info(AllocPrinterInfo(printer, 2)); info)
      global = copyOf(static_cast<PRINTER_INFO_2W*>(info.get())->pDevMode);
  if (global.empty()) {
    // With no buffers and mode 0 the call returns the number of bytes a full DEVMODE needs,
    // private part included; the second call fills that many.
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size > 0) {
      global.assign(static_cast<size_t>(size), 0);
      if (DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(global.data()), nullptr,
                              DM_OUT_BUFFER) < 0)
        global.clear();
    }
  }
  // Too few bytes for a public header means there is nothing to change. This counts as done, not
  // as an error.
  if (global.size() < sizeof(DEVMODEW)) return 0;
  // Any other mode leaves the duplex setting alone, yet the DEVMODE found is still stored as the
  // global default below.
  if (mode == 2) {
    reinterpret_cast<DEVMODEW*>(global.data())->dmDuplex.set(DMDUP_VERTICAL);
    // The model's own defaults too, found by the driver's (model) name:
    // the printer's name may be anything the user gave it.
    if (ze::GlobalBlock info(AllocPrinterInfo(printer, 2)); info)
      if (LPCWSTR model = static_cast<PRINTER_INFO_2W*>(info.get())->pDriverName; model && *model) {
        // The model's data may not have been loaded yet in an installer's process, so it is loaded
        // before its default is written.
        if (!StrataFindModelDefaults(model)) LoadStrataModelData(model, nullptr, FALSE);
        StrataWriteModelDefault(model, sdef::UDdmDuplex, DMDUP_VERTICAL);
      }
  }
  // Level 8 sets the default for all users of the printer. The structure only points into the
  // vector, which must therefore live until SetPrinterW returns.
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(global.data())};
  return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&eight), 0) ? 0 : 2;
}

void StrataUpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR model) {
  DeviceOptionUpdate u;
  u.printer = printer;
  u.model = model ? model : u"";
  // The installer starts from the model's defaults, and the printer's report then overrides
  // storage and finisher through InstallerFromInstalled.
  u.defaults.deviceOption = StartWord(model);
  u.readNetwork = true;
  u.allowUsb = true;
  u.usbForConnections = true;
  u.netModule = kNetModule;
  u.usbModule = kUsbModule;
  u.usbData = kUsbData;
  u.punch = false;
  u.writeOnlyWhenRead = true;
  u.fromInstalled = InstallerFromInstalled;
  // The limit is set only for a model whose capabilities are known; otherwise the request keeps
  // its own initial value.
  if (const StrataModelCaps* caps = StrataGetModelCaps(model)) u.maxTrays = StrataTrayRowMaximum(caps->modelId.get());
  u.installDuplex = StrataApplyInstallDuplexDefault;
  UpdateDeviceOptionsFromPrinter(u);
}

static int ConfigDeviceOptionExpBody(HANDLE printer, LPCWSTR model, LPVOID) {
  // StartWord yields 0 for a model whose defaults are not loaded, which would lose its storage,
  // finisher and duplex defaults, so the data is loaded first.
  if (model && !StrataFindModelDefaults(model)) LoadStrataModelData(model, nullptr, FALSE);
  StrataUpdateDeviceOptionsFromPrinter(printer, model);
  return 0;
}

extern "C" ZE_EXPORT int WINAPI ConfigDeviceOptionExp(HANDLE printer, LPCWSTR model, LPVOID unused2) {
  // No exception may cross into the calling installer; a failure gives the same 0 as a normal run.
  return ze::NoExceptionOut<int>(0, [&] { return ConfigDeviceOptionExpBody(printer, model, unused2); });
}

// The capability file names the USB option module (in this module's
// folder) and its data file (in the user's application-data folder).
static InstallDuplexFiles StrataUsbFiles(HANDLE printer, LPCWSTR model) {
  // Each name falls back by itself, so a capability file may name just one of the two.
  const std::u16string dll = ReadCapabilityValue(printer, model, u"USBExtDLL");
  const std::u16string dat = ReadCapabilityValue(printer, model, u"USBExtDAT");
  return {DriverModuleFile(dll.empty() ? kUsbModule : dll), AppDataFile(dat.empty() ? kUsbData : dat)};
}

static int NotifyDrvInstToPrinterBody(HANDLE printer, LPCWSTR model) {
  return NotifyInstallDuplex(printer, model, {true, false, StrataUsbFiles}, StrataApplyInstallDuplexDefault);
}

extern "C" ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR model) {
  return ze::NoExceptionOut<int>(0, [&] { return NotifyDrvInstToPrinterBody(printer, model); });
}
