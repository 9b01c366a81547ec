// The document and device property sheets: the state of an open sheet,
// the DEVMODE copies it starts from, the resource modules and pages, and
// what is written back when the sheet ends.

#include "driver/pcl/ui/property_sheets.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "driver/common/dialogs/sheet_pages.h"
#include "driver/core/cap_ini.h"
#include "driver/core/data_items.h"
#include "driver/core/device_options.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/ui/message_box.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"

namespace {

constexpr WORD kSheetIcon = 13;  // this module's icon on the document sheet
constexpr int kTitleChars = 128;

// The help file of the sheets, kept until the module unloads.
std::mutex g_helpLock;
std::u16string g_helpFile;
std::mutex& HelpLock() { return g_helpLock; }
std::u16string& HelpFile() { return g_helpFile; }

// The printer's level-2 information, freed with the holder.
class PrinterInfo {
 public:
  // The block is null when the information cannot be read, so callers test get() before they use
  // it.
  explicit PrinterInfo(HANDLE printer) : block_(AllocPrinterInfo(printer, 2)) {}
  const PRINTER_INFO_2W* get() const { return static_cast<const PRINTER_INFO_2W*>(block_.get()); }

 private:
  ze::GlobalBlock block_;
};

std::u16string ModelOf(const DriverDevmode& dm) {
  WCHAR model[33];
  dm.modelName.copy(model, 33);
  return model;
}

// The state's capability copy: the working model's record with the
// DEVMODE's finisher bit.
void CopyCapabilities(UiState* s) {
  const std::u16string model = ModelOf(*s->working);
  // A copy rather than a pointer, because the finisher bit below belongs to this sheet and must
  // not change the record in the model table. An unknown model leaves s->caps as it was.
  if (const ModelCaps* caps = GetModelCaps(model.c_str())) s->caps = *caps;
  const WORD finisher = s->caps.finisherType.get();
  // The bit is set or cleared, never just added, so a finisher mark already in the record does not
  // survive when the DEVMODE has no finisher.
  s->caps.finisherType.set(static_cast<WORD>((s->working->installedOptions.get() & kOptFinisher)
                                                 ? finisher | kFinisherInstalled
                                                 : finisher & ~kFinisherInstalled));
}

// The list heads are members of the state. The pointers have to be set before the loaders run and
// are what FreeUiState clears by.
void InitLists(UiState* s) {
  s->watermarks = &s->watermarkHead;
  s->fontSubstitutions = &s->fontSubstitutionHead;
  s->overlays = &s->overlayHead;
}

}  // namespace

// Strings, dialogs and help file of the model (both sheets).
void ChooseResourceModules(UiState* s, LPCWSTR model) {
  // Picks the modules named by the model data and falls back to the general pair. Call it once
  // s->printer is set, since the help file may be looked up through it.
  const std::u16string folder = DriverModuleFolder();
  WCHAR strings[41] = {}, dialogs[41] = {}, help[41] = {}, path[MAX_PATH];
  auto item = [&](int number, LPWSTR out, LPCWSTR fallback) {
    // Filled again for each item, because ReadGeneralDataItem gets path as a writable buffer and
    // may change it.
    lstrcpynW(path, folder.c_str(), MAX_PATH);
    if (!ReadGeneralDataItem(number, model, out, 41, path, MAX_PATH) && fallback) lstrcpynW(out, fallback, 41);
  };
  item(kItemStringResDll, strings, u"ZEBJS%s.DLL");
  item(kItemDialogResDll, dialogs, u"ZEBJR%s.DLL");
  // No fallback name: an empty answer leads to GetDriverHelpFile below.
  item(kItemHelpFile, help, nullptr);
  s->strings = LoadResourceLibrary(strings);
  s->dialogs = LoadResourceLibrary(dialogs);
  // Strings and dialogs are replaced as a pair. When just one of them loads, it is released too,
  // so that the model's texts are not combined with the general templates.
  if (!s->strings || !s->dialogs) {
    if (s->strings) FreeResourceLibrary(s->strings);
    if (s->dialogs) FreeResourceLibrary(s->dialogs);
    s->strings = LoadResourceLibrary(u"ZEBJS%s.DLL");
    s->dialogs = LoadResourceLibrary(u"ZEBJR%s.DLL");
  }
  // The strings module stands in when no dialogs module loads. Both members then hold one handle,
  // which FreeUiState takes care to free only once.
  if (!s->dialogs) s->dialogs = s->strings;
  std::u16string chosen;
  if (help[0]) {
    WCHAR candidate[MAX_PATH];
    lstrcpynW(candidate, (folder + help).c_str(), MAX_PATH);
    // The model's help file counts only when its name resolves for the user's language; candidate
    // then holds the resolved name.
    if (ResolveLanguageFileName(candidate, MAX_PATH)) chosen = candidate;
  }
  if (chosen.empty()) chosen = GetDriverHelpFile(s->printer);
  std::lock_guard<std::mutex> lock(HelpLock());
  HelpFile() = chosen;
}

namespace {

// A new sheet's state with its printer and host, its default DEVMODE
// built into `into`; null when either fails.
UiState* NewState(const PROPSHEETUI_INFO* info, LPCWSTR headerName, const PRINTER_INFO_2W* printer, HANDLE handle,
                  DriverDevmode UiState::*into) {
  auto* s = new (std::nothrow) UiState;
  if (!s) return nullptr;
  s->module = DriverModule();
  // Keeps at most 63 characters and the terminating zero.
  CopyWideStringN(s->printerName, headerName ? headerName : printer->pPrinterName, 64);
  // Borrowed from the host: FreeUiState does not close it.
  s->printer = handle;
  s->host = info->hComPropSheet;
  s->hostFunction = info->pfnComPropSheet;
  // `into` selects the copy that receives the defaults: defaultDm for the document sheet, which
  // goes on to merge over it, and startDm for the device sheet.
  if (!BuildDefaultDevmodeForPrinter(&(s->*into), s->printerName, s->printer)) {
    FreeUiState(s);
    return nullptr;
  }
  return s;
}

// A page from the dialogs module's template in the user's language; false
// when the module lacks it.
bool AddTemplatePage(UiState* s, WORD templateId, UINT titleId, DLGPROC procedure, DWORD flags,
                     LPFNPSPCALLBACKW callback) {
  WCHAR title[kTitleChars] = {};
  LoadResString(s->strings, titleId, title, kTitleChars);
  return AddTemplateSheetPage({s->host, s->hostFunction}, {s->dialogs, s->module, templateId, title, procedure, flags,
                                                           callback, reinterpret_cast<LPARAM>(s)});
}

// The support page, from this module's folder only.
void AddSupportPage(UiState* s, LPCWSTR model) {
  AddSupportSheetPage({s->host, s->hostFunction}, s->printer, model, &s->support, SupportPageDlgProc,
                      reinterpret_cast<LPARAM>(s));
}

// Has to run before the first page is added, because a dialog whose template names an unregistered
// control class cannot be created.
void StartPages(UiState* s) {
  RegisterPreviewControlClasses(s->module, s->dialogs);
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

// The answer 1 lets the page be created. Nothing is written on release, since the device sheet
// stores its options at DESTROY.
UINT CALLBACK NoRelease(HWND, UINT, PROPSHEETPAGEW*) { return 1; }

bool EndsWithDll(LPCWSTR file) {
  const std::u16string f = file ? file : u"";
  // A null name counts as empty, and a bare ".DLL" without a name before it does not match.
  return f.size() > 4 && ze::EqualsNoCase(f.substr(f.size() - 4), u".DLL");
}

// The result is true in each case; whether there is a font table shows in s->fontDirectory, which
// stays null for a model without resident fonts or a data file that is no DLL.
bool LoadFontDirectory(UiState* s, const PRINTER_INFO_2W* printer, LPCWSTR model) {
  if (!(s->caps.flags.get() & kCapResidentFont)) return true;
  bool dll = false;
  if (const ze::GlobalBlock driver{GetPrinterDriverAlloc(s->printer, 2)})
    dll = EndsWithDll(static_cast<const DRIVER_INFO_2W*>(driver.get())->pDataFile);
  if (dll) s->fontDirectory = LoadUiFontDirectory(printer->pPrinterName, FindModelEntry(model));
  return true;
}

// Builds the starting DEVMODE in layers, each over the one before: the driver's defaults, the
// printer's DEVMODE, the caller's input and the installed options. The pages edit workCopy, so
// startDm still holds what the sheet opened with. A failure after NewState frees the state here;
// once UserData is set, DESTROY does.
LONG DocumentInit(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* printer,
                  const DataStamp& stamp) {
  LPCWSTR model = printer->pDriverName;
  // An input of doubtful size is refused before any state exists, so there is nothing to free.
  if ((h->fMode & DM_IN_BUFFER) && h->pdmIn && !CheckedDevmodeSize(h->pdmIn)) return -1;
  // A printer without a DEVMODE is not stale, so the caller's input is still merged in that case.
  const bool stale = printer->pDevMode && !HasCurrentStamp(printer->pDevMode, stamp);
  UiState* s = NewState(info, h->pszPrinterName, printer, h->hPrinter, &UiState::defaultDm);
  if (!s) return -1;
  s->input = h->pdmIn;
  s->output = h->pdmOut;
  s->outputBytes = h->cbOut;
  s->mode = h->fMode;
  // Stamped before the copy, so that startDm and later workCopy start out with the current stamp
  // as well.
  WriteStamp(s->defaultDm, stamp);
  s->startDm = s->defaultDm;
  // A stale printer DEVMODE rules out both merges, the caller's input included, and the sheet then
  // opens with the defaults.
  if (!stale) {
    if (printer->pDevMode) {
      MergeDevmode(&s->startDm, printer->pDevMode);
      KeepPaper82LongSide(s->startDm);
    }
    if ((s->mode & DM_IN_BUFFER) && s->input) {
      MergeDevmode(&s->startDm, s->input);
      KeepPaper82LongSide(s->startDm);
    }
  }
  if (DriverSystemVersion().dwMajorVersion >= 6) UpdateDeviceOptionsFromPrinter(s->printer, model, FALSE, FALSE);
  // Comes after the merges, so that neither DEVMODE can overwrite the installed options, and after
  // the update above, which refreshes them.
  ApplyDeviceOptions(s->printer, s->startDm.bytes());
  if (const ModelDefaults* d = GetModelDefaults(model)) {
    s->fontAliasOff = d->UDbDisableFontAlias.get();
    s->patternSize = d->UDPatternSize.get();
  }
  InitLists(s);
  // StateOf and ApplyUiStateToDevmode refuse a state without this mark.
  s->valid = 1;

  ChooseResourceModules(s, model);
  LoadUserLongPaperList();
  s->mayChange = (s->mode & DM_NOPERMISSION) ? 0 : 1;
  s->workCopy = s->startDm;
  // Set before CopyCapabilities, which reads the model name and the finisher option through this
  // pointer.
  s->working = &s->workCopy;
  CopyCapabilities(s);
  s->measurement = LocaleMeasurementSystem();
  if (s->strings) {
    LoadAllPaperNames(s->strings);
    LoadPaperSourceNames(s->strings);
    LoadExtraSourceNames(s->strings);
  }
  LoadFontDirectory(s, printer, model);
  // Saved across the list loaders and put back after them, so that a change they make to the flags
  // does not reach the pages.
  const DWORD capFlags = s->caps.flags.get();
  // Without a printer-font table there is nothing to substitute: the sheet
  // opens with an empty list.
  if (!LoadWatermarkList(s) || !LoadOverlayDefinitions(s) || (s->fontDirectory && !LoadFontSubstitutions(s))) {
    FreeUiState(s);
    return -1;
  }
  s->caps.flags.set(capFlags);

  StartPages(s);
  // Only this page carries the release callback, so closing the sheet writes the settings back
  // once by that path and not once per page.
  AddTemplatePage(s, 100, 2014, SetupDlgProc, PSP_USETITLE | PSP_HASHELP, DocumentPageReleaseCallback);
  AddTemplatePage(s, 200, 2015, JobOptionDlgProc, PSP_USETITLE | PSP_HASHELP, nullptr);
  AddTemplatePage(s, 302, 2004, ImageDlgProc, PSP_USETITLE | PSP_HASHELP, nullptr);
  AddSupportPage(s, model);
  // The host hands this value back on each later call; from here on DESTROY is responsible for
  // freeing the state.
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return 1;
}

// Null before a successful INIT and after DESTROY, which sets UserData to 0.
UiState* StateOf(const PROPSHEETUI_INFO* info) {
  auto* s = reinterpret_cast<UiState*>(info->UserData);
  return s && s->valid ? s : nullptr;
}

}  // namespace

// A DEVMODE that ends before the stamp does is not current. The length is tested before the copy,
// so nothing beyond the block is read.
bool HasCurrentStamp(const DEVMODEW* dm, const DataStamp& stamp) {
  constexpr DWORD kStampEnd = offsetof(DriverDevmode, stamp) + sizeof(DataStamp);
  if (!dm || ze::spooler::DevmodeSize(dm) < kStampEnd) return false;
  DataStamp theirs;
  std::memcpy(&theirs, reinterpret_cast<const BYTE*>(dm) + offsetof(DriverDevmode, stamp), sizeof theirs);
  return SameStamp(theirs, stamp);
}

// Paper 82 is kept with its longer side as the width: 1000 by 1480 becomes 1480 by 1000. Equal
// sides or an already wide paper stay as they are. It is applied after each merge, as either
// DEVMODE can bring the sides the other way round.
void KeepPaper82LongSide(DriverDevmode& d) {
  DEVMODEW& p = d.pub;
  if (p.dmPaperSize.get() == 82 && p.dmPaperWidth.get() < p.dmPaperLength.get()) {
    const SHORT w = p.dmPaperWidth.get();
    p.dmPaperWidth.set(p.dmPaperLength.get());
    p.dmPaperLength.set(w);
  }
}

bool CarriesOwnHeader(const DEVMODEW* out, DWORD outBytes, const DriverDevmode& d) {
  // The byte count comes first, because the fields compared below lie in the caller's memory and
  // may only be read when it is large enough.
  if (!out || outBytes < kDriverDevmodeSize) return false;
  const auto* o = reinterpret_cast<const DriverDevmode*>(out);
  return o->pub.dmSpecVersion.get() == DM_SPECVERSION && o->pub.dmDriverVersion.get() == kDriverDevmodeVersion &&
         o->pub.dmSize.get() == sizeof(DEVMODEW) && o->pub.dmDriverExtra.get() == kDriverExtra && SameModel(*o, d);
}

// Answers one call of the host for each Reason, 1 for done and -1 for refused. The printer
// information and model data are fetched on every call; what lasts between calls is the state in
// info->UserData.
LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam) {
  auto* h = info ? reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!h) return -1;
  PrinterInfo printer(h->hPrinter);
  if (!printer.get()) return -1;
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  LoadModelData(printer.get()->pDriverName, &stamp, FALSE);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      // Settings are never built from model data that does not read.
      if (const ModelDataFault* fault = ModelDataFaultOf(printer.get()->pDriverName)) {
        MessageBoxW(nullptr, fault->Text().c_str(), h->pszPrinterName ? h->pszPrinterName : printer.get()->pPrinterName,
                    MB_OK | MB_ICONERROR);
        SetLastError(fault->error);
        return -1;
      }
      return DocumentInit(info, h, printer.get(), stamp);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      if (!header) return -1;
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = h->pszPrinterName ? h->pszPrinterName : printer.get()->pPrinterName;
      header->hInst = DriverModule();
      header->IconID = kSheetIcon;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
      UiState* s = StateOf(info);
      if (!s) return -1;
      // The host learns the outcome before the state is freed, as the function and handle used
      // here are members of it.
      s->hostFunction(s->host, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(s->host),
                      (s->flags & kUiSettingsChanged) ? CPSUI_OK : CPSUI_CANCEL);
      FreeUiState(s);
      info->UserData = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(lparam);
      UiState* s = StateOf(info);
      if (!r || !s) return -1;
      // The release callback of the first page makes the same call, so the output may be written
      // more than once from one state.
      if (r->Result == CPSUI_OK) ApplyUiStateToDevmode(s, FALSE);
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    default: return -1;
  }
}

// Differs from the document sheet in having no output DEVMODE: what lasts are the installed
// options, written at DESTROY. Missing printer information answers 0 here, not -1.
LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam) {
  auto* h = info ? reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!h) return -1;
  PrinterInfo printer(h->hPrinter);
  if (!printer.get()) return 0;
  LPCWSTR model = printer.get()->pDriverName;
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  LoadModelData(model, &stamp, FALSE);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      UiState* s = NewState(info, h->pszPrinterName, printer.get(), h->hPrinter, &UiState::startDm);
      if (!s) return -1;
      // The sheet starts from the defaults with the installed options applied; the printer's own
      // DEVMODE is not merged.
      ApplyDeviceOptions(s->printer, s->startDm.bytes());
      InitLists(s);
      s->valid = 1;
      s->workCopy = s->startDm;
      s->working = &s->workCopy;
      CopyCapabilities(s);
      ChooseResourceModules(s, model);
      // The sheet is refused only when a font table was loaded but its substitutions were not;
      // without a table it opens with an empty list.
      if ((s->caps.flags.get() & kCapResidentFont) &&
          (!LoadFontDirectory(s, printer.get(), model) || (s->fontDirectory && !LoadFontSubstitutions(s)))) {
        FreeUiState(s);
        return -1;
      }
      s->mayChange = (h->Flags & DPS_NOPERMISSION) ? 0 : 1;
      // Set from the start, so that at DESTROY kUiSettingsChanged alone decides whether the
      // options are written.
      s->flags |= kUiOptionsChanged;
      StartPages(s);
      AddTemplatePage(s, 400, 2013, DeviceSettingsPageDlgProc, PSP_USETITLE, NoRelease);
      info->UserData = reinterpret_cast<ULONG_PTR>(s);
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      if (!header) return -1;
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = h->pszPrinterName ? h->pszPrinterName : printer.get()->pPrinterName;
      // The icon id is one of the common property sheet interface's own, so no module is named.
      header->hInst = nullptr;
      header->IconID = IDI_CPSUI_PRINTER;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
      UiState* s = StateOf(info);
      if (!s) return -1;
      // Read before FreeUiState, because both the options and the answer to the host depend on it.
      const bool changed = (s->flags & kUiSettingsChanged) != 0;
      if (changed && (s->flags & kUiOptionsChanged)) WriteDeviceOptions(s->printer, s->working->bytes());
      s->hostFunction(s->host, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(s->host), changed ? CPSUI_OK : CPSUI_CANCEL);
      FreeUiState(s);
      info->UserData = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(lparam);
      if (!r) return -1;
      // Only passes the result on; storing waits for DESTROY.
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    default: return -1;
  }
}

// Writes the sheet's settings to the caller's DEVMODE and, when something was changed, to the
// printer. Returns -1 for a state that was never completed and 1 otherwise.
LONG ApplyUiStateToDevmode(UiState* s, BOOL save) {
  if (!s || !s->valid || !s->working) return -1;
  // With save the current settings become the new starting point, which an unchanged prompt falls
  // back to below.
  if (save && s->working != &s->startDm) s->startDm = *s->working;
  const bool changed = (s->flags & kUiSettingsChanged) != 0;
  // A prompt that ended without a change answers with the settings the sheet opened with. The
  // pointer stays on startDm afterwards.
  if ((s->mode & DM_IN_PROMPT) && !changed) s->working = &s->startDm;
  // Runs even when nothing was changed, because a caller that asked for output expects a filled
  // DEVMODE.
  if ((s->mode & (DM_UPDATE | DM_COPY)) && s->output) {
    // Whole only into this driver's own DEVMODE of the same model, which
    // the caller's size and header both say is ours to fill.
    if ((s->mode & DM_IN_BUFFER) && CarriesOwnHeader(s->output, s->outputBytes, s->startDm))
      std::memcpy(s->output, s->working, sizeof(DriverDevmode));
    else
      ConvertDevmodeMerge(s->working, s->input, s->output, s->outputBytes);
  }
  // What follows goes beyond the caller's buffer, so it needs a real change.
  if (!changed) return 1;
  if (s->flags & kUiOptionsChanged) {
    WriteDeviceOptions(s->printer, s->working->bytes());
    // Level 7 with DSPRINT_UPDATE asks the spooler to bring the printer's published directory
    // entry up to date with the new options.
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(s->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
  }
  ApplyIcmDefaults(s->working, nullptr, &s->caps);
  if (s->hostFunction) s->hostFunction(s->host, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(s->host), CPSUI_OK);
  return 1;
}

UINT CALLBACK DocumentPageReleaseCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  // lParam is the UiState that AddTemplatePage passed along with the page. The state must still be
  // alive when the page is released, so it is not to be freed before the pages are gone.
  if (message == PSPCB_RELEASE && page) ApplyUiStateToDevmode(reinterpret_cast<UiState*>(page->lParam), FALSE);
  return 1;
}

// Also takes a half-built state from a failed INIT: each member is tested before it is released.
// The printer handle is left open, as it belongs to the host.
void FreeUiState(UiState* s) {
  if (!s) return;
  if (s->fontDirectory) FreeUiFontDirectory(s->fontDirectory);
  if ((s->caps.flags.get() & kCapResidentFont) && s->fontSubstitutions) HandleListClear(s->fontSubstitutions);
  DestroyCachedIcons();
  // The dialogs handle can be the strings handle itself; the comparison keeps it from being freed
  // twice.
  if (s->dialogs && s->dialogs != s->strings) FreeResourceLibrary(s->dialogs);
  if (s->strings) FreeResourceLibrary(s->strings);
  if (s->support) FreeLibrary(s->support);
  // The heads live inside the state, so the lists have to be cleared before it is deleted.
  if (s->overlays) HandleListClear(s->overlays);
  if (s->watermarks) HandleListClear(s->watermarks);
  delete s;
}

void UpdateLongEdgeFeedCheckbox(HWND dialog, UiState* s) {
  constexpr int kLongEdge = 642;
  const DriverDevmode& dm = *s->working;
  const SHORT source = dm.pub.dmDefaultSource.get();
  // When the page is fitted to another paper, the paper that is actually fed counts. With source 4
  // on an A3 printer, paper size 8 and fit paper 9 show the box, while paper size 8 alone hides
  // it.
  const WORD paper = static_cast<WORD>((dm.fitFlags.get() & 0x1) ? dm.fitPaperId.get() : dm.pub.dmPaperSize.get());
  const bool shown = (s->caps.flags.get() & kCapA3Printer) && (source == 4 || source == 257) &&
                     (paper == 1 || paper == 9 || paper == 13);
  HWND box = GetDlgItem(dialog, kLongEdge);
  ShowWindow(box, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(box, shown ? TRUE : FALSE);
  // The mark follows the DEVMODE even while the box is hidden, so it is right when a change of
  // source or paper shows it.
  CheckDlgButton(dialog, kLongEdge, (dm.paperFeed.get() & 0x2) ? BST_CHECKED : BST_UNCHECKED);
}

void GetPrinterNameWideAndAnsi(UiState* s, LPWSTR wide, DWORD wideChars, LPSTR ansi, DWORD ansiBytes) {
  // Both outputs are emptied first, so that each early return leaves empty strings and not old
  // text.
  if (wide && wideChars) wide[0] = 0;
  if (ansi && ansiBytes) ansi[0] = 0;
  PrinterInfo printer(s ? s->printer : nullptr);
  if (!printer.get() || !printer.get()->pPrinterName) return;
  if (wide && wideChars) CopyWideStringN(wide, printer.get()->pPrinterName, static_cast<int>(wideChars));
  // A long name is cut in the wide output, but here it is all or nothing: the conversion fails
  // when the buffer is too small and may leave an unterminated part, which is then emptied.
  if (ansi && ansiBytes &&
      !WideCharToMultiByte(CP_ACP, 0, printer.get()->pPrinterName, -1, ansi, static_cast<int>(ansiBytes), nullptr,
                           nullptr))
    ansi[0] = 0;
}

// Copies at most n - 1 characters and ends them with a zero: n = 4 turns "PAPER" into "PAP". An n
// of 0 or less leaves out untouched, and a null pointer on either side answers null.
LPWSTR CopyWideStringN(LPWSTR out, LPCWSTR text, int n) {
  if (!text || !out) return nullptr;
  if (n <= 0) return out;
  int i = 0;
  for (; i < n - 1 && text[i]; ++i) out[i] = text[i];
  out[i] = 0;
  return out;
}

LPCWSTR SheetHelpFile() {
  std::lock_guard<std::mutex> lock(HelpLock());
  return HelpFile().c_str();
}
