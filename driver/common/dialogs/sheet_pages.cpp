/*
 * Builds property sheet pages and passes them to a host through its callback. The template page
 * and the support page each fill a PROPSHEETPAGEW and end in AddSheetPage, which creates the
 * handle and settles who owns it. The locale query stands on its own.
 */
#include "driver/common/dialogs/sheet_pages.h"

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"

namespace {

constexpr WORD kSupportTemplate = 800;
constexpr WORD kSupportIcon = 1102;
constexpr int kSupportIconSlot = 0;

}  // namespace

bool AddSheetPage(const SheetHost& host, PROPSHEETPAGEW& page) {
  HPROPSHEETPAGE h = CreatePropertySheetPageW(&page);
  if (!h) return false;
  // An accepted handle belongs to the host's sheet; only a refused one is destroyed here.
  if (!host.function(host.host, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(h), 0)) {
    DestroyPropertySheetPage(h);
    return false;
  }
  return true;
}

bool AddTemplateSheetPage(const SheetHost& host, const TemplatePage& t) {
  if (!t.dialogs || !FindResDialogTemplate(t.dialogs, t.templateId)) return false;
  const void* resource = FindResDialogResource(t.dialogs, t.templateId, FindResourceSlot(t.dialogs));
  if (!resource) return false;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  // PSP_DLGINDIRECT makes the sheet take the template from memory through pResource, not by name.
  page.dwFlags = PSP_DLGINDIRECT | t.flags | (t.callback ? PSP_USECALLBACK : 0);
  page.hInstance = t.instance;
  page.pResource = resource;
  page.pszTitle = t.title;
  page.pfnDlgProc = t.procedure;
  page.lParam = t.state;
  page.pfnCallback = t.callback;
  return AddSheetPage(host, page);
}

void AddSupportSheetPage(const SheetHost& host, HANDLE printer, LPCWSTR model, HMODULE* support, DLGPROC procedure,
                         LPARAM state) {
  WCHAR path[MAX_PATH] = {};
  GetSupportModulePath(printer, model, path, MAX_PATH);
  if (!path[0]) return;
  *support = LoadLibraryW(path);
  if (!*support) return;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USEHICON | PSP_HASHELP;
  page.hInstance = *support;
  page.pszTemplate = MAKEINTRESOURCEW(kSupportTemplate);
  // In the module's icon cache, which the sheet's end empties.
  page.hIcon = CachedIcon(kSupportIconSlot, *support, kSupportIcon);
  page.pfnDlgProc = procedure;
  page.lParam = state;
  // `*support` stays set whether or not the host took the page.
  AddSheetPage(host, page);
}

int LocaleMeasurementSystem() {
  // Room for one digit and its terminator; a failed call leaves the text empty, which counts as
  // metric.
  WCHAR text[4] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4);
  return text[0] == u'1' ? 1 : 0;
}
