/*
 * Builds a property sheet page for each table row whose template exists and hands it to the host's
 * sheet. The state pointer travels in the page's lParam, where XpsInitPage picks it up, so it must
 * outlive the pages.
 */
#include <string>

#include "driver/core/language.h"
#include "platform/module/resource.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"

namespace {

struct PageRow {
  WORD templateId;
  UINT title;
  DLGPROC procedure;
};
// The document sheet's setup-side pages, in the sheet's order.
const PageRow kPages[] = {{100, 2014, XpsSetupPageProc}, {200, 2015, XpsJobOptionPageProc}, {301, 2004, XpsImagePageProc}};

}  // namespace

int XpsAddSetupSidePages(XpsSheetState* s) {
  if (!s || !s->comPropSheetFn || !s->dialogModule) return 0;
  int added = 0;
  for (const PageRow& row : kPages) {
    // A dialog module without this template simply gets a sheet without the page; the rows after
    // it are still tried.
    if (!FindResDialogTemplate(s->dialogModule, row.templateId)) continue;
    std::u16string title = XpsString(s, row.title);
    title.resize(std::min<size_t>(title.size(), 128));
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE | PSP_HASHELP;
    page.hInstance = s->dialogModule;
    page.pszTemplate = MAKEINTRESOURCEW(row.templateId);
    page.pszTitle = title.c_str();
    page.pfnDlgProc = row.procedure;
    page.lParam = reinterpret_cast<LPARAM>(s);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    if (!handle) continue;
    // A positive result means the host has taken the page over. Otherwise the handle still belongs
    // to this function and must be destroyed here, or it would leak.
    if (s->comPropSheetFn(s->comPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0) > 0)
      ++added;
    else
      DestroyPropertySheetPage(handle);
  }
  return added;
}
