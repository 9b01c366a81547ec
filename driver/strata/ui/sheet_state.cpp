// The document sheet's state: built at INIT from the printer's default, the
// printer's stored default and the caller's input; its result written back
// at SET_RESULT, on the pages' apply and when the first page is released.

#include <cstring>
#include <new>
#include <string>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/sheet_pages.h"
#include "driver/core/cap_ini.h"
#include "driver/core/data_items.h"
#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/device_page.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/font_dialog.h"
#include "driver/strata/ui/image_page.h"
#include "driver/strata/ui/job_option_page.h"
#include "driver/strata/ui/option_dialogs.h"
#include "driver/strata/ui/preview_controls.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/watermark_dialogs.h"
#include "driver/strata/ui/sheet_state.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"

namespace {

constexpr int kTitleChars = 128;
constexpr WORD kSheetIcon = 13;

// The page's lParam carries the sheet state, so the state must still be alive when the page is
// released. Passing FALSE writes the result out without first taking the working copy over into
// mergedDm. The return of 1 also matters for the create message, where zero would keep the page
// from being made.
UINT CALLBACK FirstPageRelease(HWND, UINT message, PROPSHEETPAGEW* page) {
  if (message == PSPCB_RELEASE && page) StrataApplyUiStateToDevmode(reinterpret_cast<StrataUiState*>(page->lParam), FALSE);
  return 1;
}

// The support page of the module the capability file names, when it loads.
void AddSupportPage(StrataUiState* s, LPCWSTR model) {
  AddSupportSheetPage({s->host, s->hostFunction}, s->printer, model, &s->support, StrataSupportPageDlgProc,
                      reinterpret_cast<LPARAM>(s));
}

// The merged DEVMODE: a stale printer default brings nothing but the
// installed options; else the printer's default, then the caller's input
// over a default of its own. The options are first asked of the printer
// itself where the system lets the sheet do so.
void MergeStart(StrataUiState* s, const PRINTER_INFO_2W* printer, const DataStamp& stamp, LPCWSTR name) {
  if (DriverSystemVersion().dwMajorVersion >= 6) StrataUpdateDeviceOptionsFromPrinter(s->printer, printer->pDriverName);
  // A printer without a default DEVMODE does not count as stale, so the caller's input is still
  // considered for it. A stale one returns early and the input is not looked at.
  const bool stale = printer->pDevMode && !HasCurrentStrataStamp(printer->pDevMode, stamp);
  if (stale) {
    StrataApplyDeviceOptions(s->printer, &s->mergedDm);
    return;
  }
  if (printer->pDevMode) MergeStrataDevmode(&s->mergedDm, printer->pDevMode, kStrataDevmodeSize);
  if ((s->mode & DM_IN_BUFFER) && s->input) {
    StrataDevmode input;
    if (BuildStrataDefaultForPrinter(&input, name, s->printer, stamp)) {
      CopyStrataDevmodeParts(&input, s->input);
      // Runs after the caller's parts are copied in, so the installed options come from the
      // printer rather than from the caller's buffer, and before the merge that carries them into
      // mergedDm.
      StrataApplyDeviceOptions(s->printer, &input);
      MergeStrataDevmode(&s->mergedDm, &input, sizeof input);
    }
  } else {
    StrataApplyDeviceOptions(s->printer, &s->mergedDm);
  }
}

// Stops at the first list that fails. What was loaded by then stays in the state, and the caller
// releases it by freeing the state.
bool LoadSheetLists(StrataUiState* s) {
  if (!StrataLoadSheetFonts(s)) return false;
  if (StrataLoadWatermarkList(s, StrataWatermarkTable(s), &s->watermarks) != 0) return false;
  // Points into the state itself, so the state must stay at its address and not be copied. It is
  // set before the overlay definitions are loaded.
  s->overlays = &s->overlayHead;
  return LoadStrataOverlayDefinitions(s) == 0;
}

LONG DocumentInit(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* printer,
                  const DataStamp& stamp) {
  auto* s = new (std::nothrow) StrataUiState{};
  if (!s) return -1;
  LPCWSTR name = h->pszPrinterName ? h->pszPrinterName : printer->pPrinterName;
  s->mode = h->fMode;
  s->input = h->pdmIn;
  s->output = h->pdmOut;
  s->outputBytes = h->cbOut;
  // The 64 includes the terminator: a longer printer name is cut to 63 characters.
  lstrcpynW(s->printerName, name ? name : u"", 64);
  s->printer = h->hPrinter;
  s->host = info->hComPropSheet;
  s->hostFunction = info->pfnComPropSheet;
  // Nothing but the state itself has been acquired yet, so a plain delete is enough here. Once the
  // resource modules are loaded, a failure has to go through StrataFreeUiState.
  if (!BuildStrataDefaultForPrinter(&s->defaultDm, name, s->printer, stamp)) {
    delete s;
    return -1;
  }
  s->mergedDm = s->defaultDm;
  MergeStart(s, printer, stamp, name);
  s->initialised = true;

  WCHAR model[32] = {};
  s->mergedDm.modelName.copy(model, 32);
  s->modules = LoadStrataResourceModules(model, true);
  if (!s->modules.dialogs) s->modules.dialogs = s->modules.strings;
  StrataRegisterPreviewControls(s);
  StrataResolveHelpFile(s->printer, model);
  RefreshUserPaperList();
  s->mayChange = !(s->mode & DM_NOPERMISSION);
  // The pages edit workCopy through `working`, while mergedDm keeps the starting settings. That
  // split lets a cancelled prompt return them unchanged.
  s->workCopy = s->mergedDm;
  s->working = &s->workCopy;
  if (const StrataModelCaps* caps = StrataGetModelCaps(model)) s->caps = *caps;
  // The top bit of finisherType is rebuilt from bit 0 of the installed options, whatever the
  // capabilities held. With 0x0003 and the bit set the result is 0x8003; with 0x8003 and the bit
  // clear it is 0x0003.
  const WORD finisher = s->caps.finisherType.get() & 0x7FFF;
  s->caps.finisherType.set((s->working->installedOptions.get() & 1) ? finisher | 0x8000 : finisher);
  s->measurement = LocaleMeasurementSystem();
  if (s->modules.strings) {
    StrataLoadAllPaperNames(s->modules.strings);
    LoadStrataSourceNames(s->modules.strings);
    LoadExtraPaperSourceNames(s->modules.strings);
  }
  // The lists the dialogs show: a sheet that cannot hold them all does not
  // open with some missing.
  const DWORD capFlags = s->caps.flags.get();
  if (!LoadSheetLists(s)) {
    StrataFreeUiState(s);
    return -1;
  }
  s->caps.flags.set(capFlags);

  if (s->hostFunction) {
    // Of the pages added here, this one alone gets the release callback, so closing the sheet
    // writes the result once and not once per page.
    AddStrataTemplatePage(s, 100, 2014, SetupDlgProc, PSP_USETITLE | PSP_HASHELP, FirstPageRelease);
    AddStrataTemplatePage(s, 200, 2015, JobOptionDlgProc, PSP_USETITLE | PSP_HASHELP, nullptr);
    AddStrataTemplatePage(s, 301, 2004, ImageDlgProc, PSP_USETITLE | PSP_HASHELP, nullptr);
    AddSupportPage(s, model);
  }
  // Set only after every step that can fail, so a failed INIT leaves no pointer to a freed state
  // behind.
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return 1;
}

// Gives null before a successful INIT and after DESTROY has cleared UserData; callers answer -1
// then.
StrataUiState* StateOf(const PROPSHEETUI_INFO* info) {
  auto* s = reinterpret_cast<StrataUiState*>(info->UserData);
  return s && s->initialised ? s : nullptr;
}

}  // namespace

bool AddStrataTemplatePage(StrataUiState* s, WORD templateId, UINT titleId, DLGPROC procedure, DWORD flags,
                           LPFNPSPCALLBACKW callback) {
  HMODULE dialogs = s->modules.dialogs;
  if (!dialogs) return false;
  WCHAR title[kTitleChars] = {};
  StrataLoadResString(s->modules.strings, titleId, title, kTitleChars);
  // The page is made in the dialogs module.
  return AddTemplateSheetPage({s->host, s->hostFunction}, {dialogs, dialogs, templateId, title, procedure, flags,
                                                           callback, reinterpret_cast<LPARAM>(s)});
}

// The state arrives as the page's lParam at WM_INITDIALOG and is kept in DWLP_USER. Notifications
// that come before that find zero there and are left unhandled.
INT_PTR CALLBACK StrataPlaceholderPageProc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* sheet = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    SetWindowLongPtrW(page, DWLP_USER, sheet ? sheet->lParam : 0);
    return TRUE;
  }
  if (message != WM_NOTIFY || !lparam) return FALSE;
  auto* s = reinterpret_cast<StrataUiState*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!s) return FALSE;
  switch (reinterpret_cast<const NMHDR*>(lparam)->code) {
    case PSN_APPLY:
      // Must be set before the apply call, which reads it: without the flag that call returns
      // before the colour and result steps.
      s->flags |= kUiApplied;
      // The device sheet writes its options when it closes.
      if (!(s->flags & kUiDeviceSheet)) StrataApplyUiStateToDevmode(s, TRUE);
      // A dialog procedure hands its notification result over in DWLP_MSGRESULT; the TRUE returned
      // only says the message was handled.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    case PSN_RESET: s->flags &= ~kUiApplied; return TRUE;
    default: return FALSE;
  }
}

// With `save`, the working settings also become the ones a later cancel returns. For example, an
// apply with TRUE copies working to mergedDm; if a reset then clears kUiApplied, a following call
// with FALSE under DM_PROMPT writes out those last applied settings, not later edits. Gives -1
// without an initialised state, else 1.
LONG StrataApplyUiStateToDevmode(StrataUiState* s, BOOL save) {
  if (!s || !s->initialised) return -1;
  if (save) s->mergedDm = *s->working;
  const bool applied = s->flags & kUiApplied;
  // A prompt the user left without applying hands back what it was given.
  const StrataDevmode& result = ((s->mode & DM_PROMPT) && !applied) ? s->mergedDm : *s->working;
  if ((s->mode & (DM_OUT_BUFFER | DM_UPDATE)) && s->output)
    CopyStrataDevmodeOut(result, s->input, s->output, s->outputBytes);
  if (!applied) return 1;
  // The device sheet stores printer options rather than a document result, so it ends here and
  // skips the colour steps. The level 7 call asks the spooler to update the printer's published
  // entry in the directory service.
  if (s->flags & kUiDeviceSheet) {
    StrataWriteDeviceOptions(s->printer, s->working);
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(s->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
    return 1;
  }
  // The colour-matching records load only for colour with matching by the
  // driver, from the colour setting file (adjustment 1) or the colour
  // information file (3); every other setting carries none.
  const SHORT adjust = s->working->colorAdjust.get();
  // Both conditions are needed: adjustment 3 with a nonzero colorProcess still ends in the last
  // branch, which sets both record sizes to zero.
  const bool matching = s->working->colorMode.get() && s->working->colorProcess.get() == 0;
  if (matching && adjust == 1) {
    StrataLoadColorMatchingFile(s);
  } else if (matching && adjust == 3) {
    StrataLoadColorMatchingIni(s);
  } else {
    s->working->userColorData1Size.set(0);
    s->working->userColorData2Size.set(0);
  }
  ApplyStrataIcmSettings(s->working, &s->caps);
  if (s->hostFunction) s->hostFunction(s->host, CPSFUNC_SET_RESULT, 0, 1);
  return 1;
}

StrataUiState::~StrataUiState() {
  if (fonts) FreeUiFontDirectory(fonts);
  HandleListClear(&fontSubstitutions);
  HandleListClear(&overlayHead);
  HandleListClear(&watermarks);
}

// Accepts null. The state is deleted last because its module handles are read first; its
// destructor then clears the lists. The printer handle and the input and output buffers came from
// the caller and are not released here.
void StrataFreeUiState(StrataUiState* s) {
  if (!s) return;
  DestroyCachedIcons();
  FreeStrataResourceModules(s->modules);
  if (s->support) FreeLibrary(s->support);
  delete s;
}

LONG DocumentSheetReason(PROPSHEETUI_INFO* info, LPARAM lparam, DOCUMENTPROPERTYHEADER* h,
                         const PRINTER_INFO_2W* printer, const DataStamp& stamp) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: return DocumentInit(info, h, printer, stamp);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      if (!header) return -1;
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = h->pszPrinterName;
      header->hInst = DriverModule();
      header->IconID = kSheetIcon;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
      StrataUiState* s = StateOf(info);
      if (!s) return -1;
      // The applied flag is read for the host before the state is freed. UserData is cleared
      // afterwards, so a later reason finds no state instead of a dangling pointer.
      if (s->hostFunction) s->hostFunction(s->host, CPSFUNC_SET_RESULT, 0, s->flags & kUiApplied);
      StrataFreeUiState(s);
      info->UserData = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      StrataUiState* s = StateOf(info);
      auto* result = reinterpret_cast<SETRESULT_INFO*>(lparam);
      if (!s || !result) return -1;
      // Only a result of 1 writes the settings out, and without saving them to mergedDm. Any other
      // value is just passed on in info->Result.
      if (result->Result == 1) StrataApplyUiStateToDevmode(s, FALSE);
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    default: return -1;
  }
}
