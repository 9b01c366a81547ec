/*
 * Makes, applies and frees the state behind the plug-in's document and device property sheets.
 * Each entry point checks the information block, builds the state and adds its pages at INIT, and
 * leaves the state in UserData, where the later reasons find it; DESTROY releases it. The pages
 * call ApplySheetChanges through a pointer in the state. While a document sheet is open its
 * DEVMODE holds the model's paper ids; form numbers are put back only while the core driver and
 * the host look at it.
 */
#include "xpsplugin/sheet/xps_sheet.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "xpsplugin/controls/xps_control_classes.h"
#include "xpsplugin/devmode/xps_devmode_model.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_installed_options.h"
#include "xpsplugin/settings/xps_loader_service.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

constexpr WCHAR kHeaderTitle[] = u"OEM UI Page";

OEMUIPSPARAM* ParamOf(const PROPSHEETUI_INFO* info) { return reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit); }

// Runs for every reason, not just INIT. The parameter block behind lParamInit is required too,
// since building the state reads it at once.
bool GoodInfo(const PROPSHEETUI_INFO* info) {
  if (info && info->Version == PROPSHEETUI_INFO_VERSION && info->lParamInit) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Clears the caller's handle as well, so a second call on the same field does nothing.
void FreeModule(HMODULE& m) {
  if (m) FreeLibrary(m);
  m = nullptr;
}

// The form map entry of a form number, or of a paper id.
const XpsFormPaperEntry* EntryByForm(const XpsSheetState* s, SHORT form) {
  // Ids are compared as SHORT because dmPaperSize is signed: a form number of 40000 is -25536 on
  // both sides. Without a map the loop doesn't run and the answer is null.
  for (DWORD i = 0; s->formMap && i < s->formMapCount; ++i)
    if (static_cast<SHORT>(s->formMap[i].formId.get()) == form) return &s->formMap[i];
  return nullptr;
}
// The reverse lookup. If two forms carry the same paper id, the first entry in the list is
// returned.
const XpsFormPaperEntry* EntryByPaper(const XpsSheetState* s, SHORT paper) {
  for (DWORD i = 0; s->formMap && i < s->formMapCount; ++i)
    if (static_cast<SHORT>(s->formMap[i].paperId.get()) == paper) return &s->formMap[i];
  return nullptr;
}

// The core driver's own part made to match the public part the pages
// edited: each feature's current option (the core reads it from the
// DEVMODE it is editing) applied to that DEVMODE, whose public part heads
// the core's and the plug-in's parts, conflicts resolved by the core.
void ApplyCoreOptions(IPrintCoreHelper* core, DEVMODEW* pub) {
  // More features than any core has means a list that cannot be trusted.
  constexpr DWORD kMostFeatures = 1024;
  LPCSTR* features = nullptr;
  DWORD count = 0;
  if (FAILED(core->EnumFeatures(&features, &count)) || !features || count == 0 || count > kMostFeatures) return;
  // Called from a page's apply: without memory the core keeps what it has.
  std::vector<PRINT_FEATURE_OPTION> pairs;
  try {
    pairs.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  // A feature the core gives no current option for is left out, so the others can still be
  // applied.
  for (DWORD i = 0; i < count; ++i) {
    LPCSTR option = nullptr;
    if (features[i] && SUCCEEDED(core->GetOption(nullptr, 0, features[i], &option)) && option)
      pairs.push_back({features[i], option});
  }
  if (pairs.empty()) return;
  // The length of the whole DEVMODE, private parts included: a dmSize of 220 with 3000 extra bytes
  // gives 3220.
  const DWORD size = static_cast<DWORD>(pub->dmSize.get()) + pub->dmDriverExtra.get();
  DWORD written = 0, result = 0;
  core->SetOptions(pub, size, TRUE, pairs.data(), static_cast<DWORD>(pairs.size()), &written, &result);
}

// The answers both sheets give to every reason after INIT.
HRESULT AnswerAfterInit(PROPSHEETUI_INFO* info, LPARAM lparam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_DESTROY:
      // UserData is set only at the end of a successful INIT, so a sheet found here has registered
      // its control classes exactly once.
      if (auto* s = reinterpret_cast<XpsSheetState*>(info->UserData)) {
        // Sharing is set on the device sheet: the loader service follows it.
        if ((s->sheetFlags & kSheetDevice) && s->psParam) RegisterXpsDcsLoaderServiceWhenShared(s->psParam->hPrinter);
        // Must come before FreeSheetState, which frees the dialog module passed here and the state
        // itself.
        XpsUnregisterPreviewControlClasses(DriverModule(), s->dialogModule);
      }
      FreeSheetState(reinterpret_cast<XpsSheetState*>(info->UserData));
      // Cleared so that a repeated DESTROY finds no sheet.
      info->UserData = 0;
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam)) header->pTitle = kHeaderTitle;
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(lparam);
      info->Result = r ? static_cast<ULONG_PTR>(r->Result) : 0;
      break;
    }
    default: info->Result = 0; break;
  }
  return S_OK;
}

}  // namespace

// Returns the part of the state both sheets need, or null without a parameter block or memory. The
// caller owns the result and must release it with FreeSheetState.
XpsSheetState* GetSheetState(PROPSHEETUI_INFO* info, BOOL device) {
  if (!info || !info->lParamInit) return nullptr;
  OEMUIPSPARAM* param = ParamOf(info);
  HANDLE heap = param->hOEMHeap ? param->hOEMHeap : GetProcessHeap();
  // The zero fill matters: null modules and empty lists let FreeSheetState run on a state that is
  // only partly built.
  auto* s = static_cast<XpsSheetState*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(XpsSheetState)));
  if (!s) return nullptr;
  s->comPropSheet = info->hComPropSheet;
  s->comPropSheetFn = info->pfnComPropSheet;
  s->psParam = param;
  s->applyChanges = ApplySheetChanges;
  s->loadWatermarkList = XpsLoadWatermarkList;
  if (device) s->sheetFlags |= kSheetDevice;

  const std::u16string driver = xpsdm::DriverName(param->hPrinter);
  // Copies at most 31 characters into the 32-character field; the zero-filled last one ends the
  // string.
  std::copy_n(driver.begin(), std::min<size_t>(driver.size(), 31), s->modelName);
  s->stringModule = XpsLoadStringLibrary(s->modelName);
  s->dialogModule = XpsLoadDialogLibrary(s->modelName);

  const XpsModelCaps* caps = XpsGetModelCaps(s->modelName);
  // A miss means the model data may not be loaded yet, so it is loaded and looked up once more. If
  // that fails too, the capabilities stay zero.
  if (!caps) {
    XpsLoadModelData(s->modelName, nullptr, FALSE);
    caps = XpsGetModelCaps(s->modelName);
  }
  // Copied, because the finisher bit below belongs to this printer and must not reach the entry
  // shared by the model.
  if (caps) s->modelCaps = *caps;

  // The device sheet refreshes the printer's stored options first, so the read that follows picks
  // up the new values.
  if (device) XpsUpdateDeviceOptionsFromPrinter(param->hPrinter, s->modelName, TRUE, TRUE);
  XpsReadDeviceOptions(param->hPrinter, &s->deviceOptions, s->modelName);
  const WORD finisher = s->modelCaps.finisherType.get();
  // Bit 0 of the device option decides. With finisher type 0x0003, an option of 0x9 gives 0x8003
  // and an option of 0x8 gives 0x0003.
  s->modelCaps.finisherType.set((s->deviceOptions.deviceOption & 0x1) ? (finisher | kFinisherInstalled)
                                                                        : (finisher & ~kFinisherInstalled));
  WCHAR measure[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 8);
  s->measureSystem = static_cast<DWORD>(ParseIntW(measure));
  if (s->stringModule) {
    LoadAllPaperNames(s->stringModule);
    XpsLoadPaperSourceNames(s->stringModule);
  }
  XpsGetHelpFilePath(s->modelName, s->helpFile, 260);
  return s;
}

void FreeSheetState(XpsSheetState* s) {
  if (!s) return;
  if (s->watermarkList.count > 0) HandleListClear(&s->watermarkList);
  if (s->overlayList.count > 0) HandleListClear(&s->overlayList);
  FreeModule(s->netOptionModule);
  FreeModule(s->stringModule);
  FreeModule(s->dialogModule);
  FreeModule(s->supportModule);
  // The state keeps the list as a pointer, so its global handle is looked up before freeing.
  if (s->formMap) GlobalFree(GlobalHandle(s->formMap));
  // Must choose the same heap as GetSheetState did, so psParam has to be valid until the state is
  // gone.
  HANDLE heap = s->psParam && s->psParam->hOEMHeap ? s->psParam->hOEMHeap : GetProcessHeap();
  HeapFree(heap, 0, s);
}

// Answers -1 without a state and 1 otherwise, also when nothing was applied because the sheet
// wasn't confirmed.
LONG ApplySheetChanges(XpsSheetState* s) {
  if (!s) return -1;
  if (!(s->sheetFlags & kSheetConfirmed)) return 1;
  OEMUIPSPARAM* param = s->psParam;
  if (s->sheetFlags & kSheetDevice) {
    if (!s->canEdit) return 1;  // a read-only sheet changes nothing in the printer
    XpsWriteDeviceOptions(param->hPrinter, &s->deviceOptions);
    // A printer published in the directory is brought up to date.
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(param->hPrinter, 7, reinterpret_cast<LPBYTE>(&publish), 0);
    return 1;
  }
  auto* part = static_cast<OemDevmodePart*>(param->pOEMDM);
  DEVMODEW* pub = param->pPublicDM;
  if (!part || !pub) return 1;
  // Colour matching records apply only with colour mode 1 and colour process 0. Adjust 1 then
  // takes them from the file and 3 from the INI; with any other combination, such as adjust 2,
  // both lengths become 0 so that earlier records don't count.
  const bool records = part->colorMode.get() == 1 && part->colorProcess.get() == 0;
  if (records && part->colorAdjust.get() == 1) {
    LoadColorMatchingRecordsFromFile(part);
  } else if (records && part->colorAdjust.get() == 3) {
    LoadColorMatchingRecordsFromIni(param->hPrinter, part);
  } else {
    part->ccmRecord1Length.set(0);
    part->ccmRecord2Length.set(0);
  }
  XpsUpdateCollateField(pub, part, nullptr);
  ApplyModelIcmSettings(pub, part, &s->modelCaps);
  // Taken after the collate and ICM steps, because both can change dmFields.
  part->savedFields.set(pub->dmFields.get());
  // The core driver works in form numbers, the pages in paper ids.
  const SHORT paper = pub->dmPaperSize.get();
  // Comes before the core and the host are called: a user paper's 356 becomes its form number 300.
  // An id without an entry stays as it is.
  if (const XpsFormPaperEntry* e = EntryByPaper(s, paper)) pub->dmPaperSize.set(static_cast<SHORT>(e->formId.get()));
  if (s->coreHelper) ApplyCoreOptions(s->coreHelper, pub);
  if (s->comPropSheetFn) s->comPropSheetFn(s->comPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  // Looks up the field as it stands now instead of the earlier value, so a size changed during the
  // calls above is kept.
  if (const XpsFormPaperEntry* e = EntryByForm(s, pub->dmPaperSize.get()))
    pub->dmPaperSize.set(static_cast<SHORT>(e->paperId.get()));
  return 1;
}

// At INIT the form map comes first, as both the paper id conversion and the published user paper
// table are made from it.
HRESULT OemDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam, IPrintCoreHelper* helper) {
  if (!GoodInfo(info)) return E_FAIL;
  if (info->Reason != PROPSHEETUI_REASON_INIT) return AnswerAfterInit(info, lparam);
  XpsSheetState* s = GetSheetState(info, FALSE);
  if (!s) return E_FAIL;
  s->coreHelper = helper;
  s->canEdit = (s->psParam->dwFlags & DM_NOPERMISSION) ? 0 : 1;
  DWORD count = 0;
  s->formMap = static_cast<XpsFormPaperEntry*>(MakeFormPaperList(s->psParam->hPrinter, &s->modelCaps, &count));
  s->formMapCount = s->formMap ? count : 0;
  if (DEVMODEW* pub = s->psParam->pPublicDM)
    if (const XpsFormPaperEntry* e = EntryByForm(s, pub->dmPaperSize.get()))
      pub->dmPaperSize.set(static_cast<SHORT>(e->paperId.get()));
  if (s->formMap) PublishUserPaperTable(s->formMap, s->formMapCount);
  // Without memory for the watermark list the sheet is not shown.
  if (XpsLoadWatermarkList(s) != 0) {
    FreeSheetState(s);
    return E_FAIL;
  }
  // Registered after the last step that can fail, so the error path has nothing to unregister, and
  // before the pages are added.
  XpsRegisterPreviewControlClasses(DriverModule(), s->dialogModule);
  XpsLoadOverlayDefinitions(s);
  XpsAddSetupSidePages(s);
  XpsAddSupportPage(s);
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return S_OK;
}

// Builds no form map, watermark list or overlay list, and leaves the DEVMODE's paper size alone.
HRESULT OemDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam, IPrintCoreHelper* helper) {
  if (!GoodInfo(info)) return E_FAIL;
  if (info->Reason != PROPSHEETUI_REASON_INIT) return AnswerAfterInit(info, lparam);
  XpsSheetState* s = GetSheetState(info, TRUE);
  if (!s) return E_FAIL;
  s->coreHelper = helper;
  s->netOptionModule = XpsLoadNetOptionModule(s->modelName);
  s->canEdit = (s->psParam->dwFlags & DPS_NOPERMISSION) ? 0 : 1;
  XpsRegisterPreviewControlClasses(DriverModule(), s->dialogModule);
  XpsAddDeviceSettingsPage(s);
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return S_OK;
}
