// The support page (template 800 of the model's support module), on the
// shared page: the module's picture in its frame, its logo, and the button
// that opens the model's support address.

#include <algorithm>
#include <string>

#include "driver/common/dialogs/support_page.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/language.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"

namespace {

// The page owns its request on its window (GWLP_USERDATA: the shared page
// keeps it in DWLP_USER) from WM_INITDIALOG to WM_DESTROY, so that two
// sheets' pages apply each to its own sheet.
// The address as the capability file holds it, cut at 260 characters.
std::u16string Address(void* context) {
  auto* s = static_cast<XpsSheetState*>(context);
  WCHAR url[261] = {};
  if (!s || !XpsGetSupportUrl(s->psParam->hPrinter, s->modelName, url)) return {};
  url[260] = 0;
  return url;
}

void Applied(void* context, bool applied) {
  auto* s = static_cast<XpsSheetState*>(context);
  if (!s) return;
  if (!applied) {
    s->sheetFlags &= ~kSheetConfirmed;
    return;
  }
  s->sheetFlags |= kSheetConfirmed;
  if (s->applyChanges) s->applyChanges(s);
}

}  // namespace

INT_PTR CALLBACK XpsSupportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* s = description ? reinterpret_cast<XpsSheetState*>(description->lParam) : nullptr;
    HoldWindowRequest<SupportPageRequest>(page, nullptr);
    if (!s) return SupportPictureDlgProc(page, message, wParam, 0);
    auto* r = new SupportPageRequest{};
    HoldWindowRequest(page, r);
    r->support = s->supportModule;
    r->mayChange = s->canEdit != 0;
    r->helpFile = s->helpFile;
    r->context = s;
    r->address = Address;
    r->applied = Applied;
    return SupportPictureDlgProc(page, message, wParam, reinterpret_cast<LPARAM>(r));
  }
  const INT_PTR result = SupportPictureDlgProc(page, message, wParam, lParam);
  if (message == WM_DESTROY) HoldWindowRequest<SupportPageRequest>(page, nullptr);
  return result;
}

int XpsAddSupportPage(XpsSheetState* s) {
  if (!s || !s->comPropSheetFn || !s->psParam) return 0;
  WCHAR url[261] = {}, module[260] = {};
  if (!XpsGetSupportUrl(s->psParam->hPrinter, s->modelName, url) || !url[0]) return 0;
  if (!XpsGetSupportResourcePath(s->psParam->hPrinter, s->modelName, module) || !module[0]) return 0;
  if (!s->supportModule) s->supportModule = LoadLibraryW(module);
  if (!s->supportModule || !FindResDialogTemplate(s->supportModule, 800)) return 0;
  return XpsAddSheetPage(s, s->supportModule, 800, u"", XpsSupportPageProc);
}

int XpsAddSheetPage(XpsSheetState* s, HMODULE module, WORD templateId, std::u16string title, DLGPROC procedure) {
  if (!s || !s->comPropSheetFn) return 0;
  title.resize(std::min<size_t>(title.size(), 128));
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof p;
  p.dwFlags = (title.empty() ? 0 : PSP_USETITLE) | PSP_HASHELP;
  p.hInstance = module;
  p.pszTemplate = MAKEINTRESOURCEW(templateId);
  p.pszTitle = title.c_str();
  p.pfnDlgProc = procedure;
  p.lParam = reinterpret_cast<LPARAM>(s);
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&p);
  if (!handle) return 0;
  if (s->comPropSheetFn(s->comPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0) > 0) return 1;
  DestroyPropertySheetPage(handle);
  return 0;
}
