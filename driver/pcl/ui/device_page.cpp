/*
 * Runs the device settings page by packing everything the shared dialog procedure needs into one
 * request: the working DEVMODE's bytes, the printer, the model's defaults and a set of callbacks.
 * Each callback gets the UiState back as an untyped context pointer, so the shared code needs no
 * knowledge of that type. The request is built at WM_INITDIALOG, held by the page's window and let
 * go after WM_DESTROY has been handled. The same defaults builder and duplex callback serve the
 * installer entries, which work on the stored options with no page open.
 */
#include "driver/pcl/ui/device_page.h"

#include <memory>

#include "driver/common/dialogs/device_settings.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/about_box.h"
#include "driver/pcl/ui/code_print_dialogs.h"
#include "driver/pcl/ui/dialog_steps.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/pc_environment.h"
#include "driver/pcl/ui/printer_picture_regions.h"
#include "driver/pcl/ui/property_sheets.h"
#include "platform/base/exceptions.h"
#include "platform/ui/property_sheet.h"

namespace {

UiState* StateOf(void* c) { return static_cast<UiState*>(c); }

// Without loaded model data the result is a default-constructed DeviceOptionDefaults, so a caller
// that needs the model's own values must have the data loaded first, as ConfigDeviceOptionExpBody
// does.
DeviceOptionDefaults PclDeviceDefaults(LPCWSTR model) {
  DeviceOptionDefaults d;
  const ModelDefaults* m = GetModelDefaults(model);
  if (!m) return d;
  // UDCriptJobOnly counts for the values 1 and 2 alone, while the other fields count when nonzero.
  // With UDHdd 1, UDDuplex 1 and the rest 0 the word is kDeviceStorage | kDeviceDuplex.
  d.deviceOption = static_cast<WORD>((m->UDHdd.get() ? kDeviceStorage : 0) | (m->UDFinisher.get() ? kDeviceFinisher : 0) |
                                     (m->UDDuplex.get() ? kDeviceDuplex : 0) |
                                     (m->UDCriptJobOnly.get() == 1 || m->UDCriptJobOnly.get() == 2 ? kDeviceEncryptedOnly : 0));
  d.sourceOption = static_cast<WORD>(m->UDSouceOption.get());
  d.punchUnit = static_cast<BYTE>(m->UDfPunchUnit.get());
  d.hideDuplex = m->UDHideDuplex.get() != 0;
  d.hideStorage = m->UDHideHDD.get() != 0;
  d.hideFinisher = m->UDHideFinisher.get() != 0;
  d.trayCount = m->UDTrayNum.get();
  return d;
}

int InstallDuplex(HANDLE printer, LPCWSTR name, int mode) { return ApplyInstallDuplexDefault(printer, name, mode); }
void ApplyStored(void* c) { ApplyDeviceOptions(StateOf(c)->printer, StateOf(c)->working->bytes()); }
int Picture(void* c, int trays, WORD word) { return GetPrinterPictureId(StateOf(c), trays, word); }
void MarkModified(HWND p, void* c) { MarkDriverSettingModified(p, StateOf(c)); }
bool OpenEnvironment(HWND p, void* c) {
  UiState* s = StateOf(c);
  return ResDialogBox(s->dialogs, 1700, p, PcEnvironmentDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK;
}
void OpenAbout(HWND p, void* c) {
  UiState* s = StateOf(c);
  ResDialogBox(s->dialogs, 1800, p, AboutDlgProc, reinterpret_cast<LPARAM>(s));
}
bool OpenCodePrint(HWND p, void* c) {
  UiState* s = StateOf(c);
  return ResDialogBox(s->dialogs, 3500, p, CodePrintDeviceDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK;
}
// A refused change clears just the changed bit and leaves the state's other flags; an applied one
// sets the bit first and then writes the state into the DEVMODE.
void Applied(HWND, void* c, bool applied) {
  UiState* s = StateOf(c);
  if (!applied) {
    s->flags &= static_cast<WORD>(~kUiSettingsChanged);
    return;
  }
  s->flags |= kUiSettingsChanged;
  ApplyUiStateToDevmode(s, TRUE);
}

std::u16string ModelOf(const UiState* s) {
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return model;
}

// The page owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps the request in DWLP_USER), so that two sheets'
// pages live at once apart.
}  // namespace

// A null model travels on as empty text in the request, while the defaults lookup still gets the
// null pointer itself.
void UpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR model, BOOL readNetwork, BOOL allowUsb) {
  DeviceOptionUpdate u;
  u.printer = printer;
  u.model = model ? model : u"";
  u.defaults = PclDeviceDefaults(model);
  u.readNetwork = readNetwork != FALSE;
  u.allowUsb = allowUsb != FALSE;
  u.installDuplex = InstallDuplex;
  UpdateDeviceOptionsFromPrinter(u);
}

static int ConfigDeviceOptionExpBody(HANDLE printer, LPCWSTR model) {
  // Loading is skipped when the model already has defaults. Without it PclDeviceDefaults would
  // hand the update its empty defaults.
  if (model && !GetModelDefaults(model)) LoadModelData(model, nullptr, FALSE);
  UpdateDeviceOptionsFromPrinter(printer, model, FALSE, TRUE);
  return 0;
}

extern "C" ZE_EXPORT int WINAPI ConfigDeviceOptionExp(HANDLE printer, LPCWSTR model) {
  return ze::NoExceptionOut<int>(0, [&] { return ConfigDeviceOptionExpBody(printer, model); });
}

static int NotifyDrvInstToPrinterBody(HANDLE printer, LPCWSTR model) {
  return NotifyInstallDuplexDefault(printer, model, InstallDuplex);
}

extern "C" ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR model) {
  return ze::NoExceptionOut<int>(0, [&] { return NotifyDrvInstToPrinterBody(printer, model); });
}

INT_PTR CALLBACK DeviceSettingsPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* s = sheetPage ? reinterpret_cast<UiState*>(sheetPage->lParam) : nullptr;
    std::unique_ptr<DeviceSettingsRequest> r;
    // With no state the request stays null, and the shared procedure then gets WM_INITDIALOG with
    // a null parameter.
    if (s && s->working) {
      // The dialogs of the device sheet take the sheet's font, as those of
      // the document pages do.
      if (!s->dialogFont) s->dialogFont = static_cast<WPARAM>(SendMessageW(GetParent(page), WM_GETFONT, 0, 0));
      r = std::make_unique<DeviceSettingsRequest>();
      r->devmode = s->working->bytes();
      r->printer = s->printer;
      r->model = ModelOf(s);
      r->strings = s->strings;
      r->dialogs = s->dialogs;
      r->font = s->dialogFont;
      r->mayChange = s->mayChange != 0;
      // Looked up by the request's own model text, so r->model must be set before this line.
      r->defaults = PclDeviceDefaults(r->model.c_str());
      r->family = s->caps.modelId.get();
      // A pointer into the state's caps, not a copy: the UiState has to outlive the page.
      r->finisherWord = &s->caps.finisherType;
      r->capFlags = s->caps.flags.get();
      r->japan = IsJapanCountry() != FALSE;
      r->helpFile = GetDriverHelpFile(s->printer);
      r->context = s;
      r->applyStored = ApplyStored;
      r->installDuplex = InstallDuplex;
      r->pictureId = Picture;
      r->settings = PclDriverSettingSteps();
      // The common step set brings a reset of all pages; this page hands the shared procedure no
      // such step.
      r->settings.resetAll = nullptr;
      r->markModified = MarkModified;
      r->openEnvironment = OpenEnvironment;
      r->openAbout = OpenAbout;
      r->openCodePrint = OpenCodePrint;
      r->applied = Applied;
    }
    // Ownership passes from the unique_ptr to the window before the message is forwarded, so the
    // request is already attached while the shared procedure initialises the page.
    DeviceSettingsRequest* held = r.release();
    HoldWindowRequest(page, held);
    return DeviceSettingsDlgProc(page, message, wparam, reinterpret_cast<LPARAM>(held));
  }
  // The printer picture realizes its palette.
  if (message == WM_NCPAINT || message == WM_QUERYNEWPALETTE) return ForwardPaletteMessage(page, message, 420);
  // On WM_DESTROY the shared procedure runs first because it may still use the request; replacing
  // the request before this call would leave it a dead pointer.
  const INT_PTR result = DeviceSettingsDlgProc(page, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<DeviceSettingsRequest>(page, nullptr);
  return result;
}
