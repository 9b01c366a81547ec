// DrvDevicePropertySheets: the printer's own sheet (the installed options),
// written to the printer when it closes applied.

#include <cstring>
#include <new>

#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/dcs_service.h"
#include "driver/strata/ui/device_page.h"
#include "driver/strata/ui/preview_controls.h"
#include "driver/strata/ui/sheet_state.h"
#include "platform/base/exceptions.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"

namespace {

constexpr ULONG_PTR kDeviceSheetIcon = 64082;

// The sheet calls this when it creates the page, and a zero answer there would keep the page from
// being created.
UINT CALLBACK KeepPage(HWND, UINT, PROPSHEETPAGEW*) { return 1; }

LONG DeviceInit(PROPSHEETUI_INFO* info, DEVICEPROPERTYHEADER* h, const PRINTER_INFO_2W* printer,
                const DataStamp& stamp) {
  // The braces zero the whole state, and a failed allocation gives null here instead of an
  // exception.
  auto* s = new (std::nothrow) StrataUiState{};
  if (!s) return -1;
  LPCWSTR name = h->pszPrinterName ? h->pszPrinterName : printer->pPrinterName;
  s->host = info->hComPropSheet;
  s->hostFunction = info->pfnComPropSheet;
  lstrcpynW(s->printerName, name ? name : u"", 64);
  s->printer = h->hPrinter;
  if (!BuildStrataDefaultForPrinter(&s->mergedDm, name, s->printer, stamp)) {
    delete s;
    return -1;
  }
  // The installed options go in before the copies are made, so defaultDm and workCopy both start
  // from what the printer really has.
  StrataApplyDeviceOptions(s->printer, &s->mergedDm);
  s->defaultDm = s->mergedDm;
  s->initialised = true;
  s->workCopy = s->mergedDm;
  // The page edits workCopy through this pointer, while mergedDm and defaultDm keep the starting
  // values.
  s->working = &s->workCopy;
  WCHAR model[32] = {};
  s->mergedDm.modelName.copy(model, 32);
  if (const StrataModelCaps* caps = StrataGetModelCaps(model)) s->caps = *caps;
  s->modules = LoadStrataResourceModules(model, true);
  // Both handles may now be the same module; FreeStrataResourceModules checks for that, so it is
  // not freed twice.
  if (!s->modules.dialogs) s->modules.dialogs = s->modules.strings;
  StrataRegisterPreviewControls(s);
  StrataResolveHelpFile(s->printer, model);
  s->mayChange = !(h->Flags & DPS_NOPERMISSION);
  s->flags |= kUiDeviceSheet;
  if (s->hostFunction)
    AddStrataTemplatePage(s, 400, 2013, StrataDeviceSettingsPageDlgProc, PSP_USETITLE, KeepPage);
  // The state is published only when complete. An earlier failure has already deleted it, and
  // PROPSHEETUI_REASON_DESTROY must not find it.
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return 1;
}

}  // namespace

static LONG DrvDevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam) {
  auto* h = info ? reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!h) return -1;
  const ze::GlobalBlock block(AllocPrinterInfo(h->hPrinter, 2));
  // An unreadable printer gives 0, while a missing header or a reason not handled gives -1.
  if (!block) return 0;
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(block.get());
  const DataStamp stamp = CurrentStrataStamp(printer->pDriverName);
  LONG result = -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: result = DeviceInit(info, h, printer, stamp); break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam)) {
        header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        header->pTitle = h->pszPrinterName;
        header->hInst = DriverModule();
        header->IconID = kDeviceSheetIcon;
        result = 1;
      }
      break;
    case PROPSHEETUI_REASON_DESTROY: {
      auto* s = reinterpret_cast<StrataUiState*>(info->UserData);
      // Nothing is written or freed when initialisation never finished, and the result stays -1.
      if (!s || !s->initialised) break;
      const bool applied = s->flags & kUiApplied;
      // The options are written while the state still lives, since both the printer handle and the
      // working DEVMODE come from it. The host is then told 1 for applied or 0 for not.
      if (applied) StrataWriteDeviceOptions(s->printer, s->working);
      if (s->hostFunction) s->hostFunction(s->host, CPSFUNC_SET_RESULT, 0, applied ? 1 : 0);
      // The loader service for a shared printer (this system is never the
      // old platform whose service manager needs the watcher thread).
      if (printer->Attributes & PRINTER_ATTRIBUTE_SHARED) RegisterDcsLoaderService(printer);
      // This has to follow every use of s above. Clearing UserData afterwards makes a repeated
      // destroy stop at the null check.
      StrataFreeUiState(s);
      info->UserData = 0;
      result = 1;
      break;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      if (auto* r = reinterpret_cast<SETRESULT_INFO*>(lparam)) {
        // The value a page or child sheet reports is passed on as this sheet's own result.
        info->Result = static_cast<ULONG_PTR>(r->Result);
        result = 1;
      }
      break;
    default: break;
  }
  return result;
}

extern "C" ZE_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  // An exception becomes -1, the same failure the body reports.
  return ze::NoExceptionOut<LONG>(-1, [&] { return DrvDevicePropertySheetsBody(info, lparam); });
}
