/*
 * Adds a page to the document sheet when the capability file gives both an address and a resource
 * module name, and answers the page's button by passing the address to the shell. AddSupportPage
 * sends the sheet state along as the page's lParam and the dialog procedure keeps it in DWLP_USER,
 * so the state must outlive the page. The module stays in UiState for later sheets, while the
 * address is read afresh at each click.
 */
#include "psplugin/ui/support_page.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/shell_execute.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr WORD kSupportTemplate = 800;
constexpr WORD kSupportIcon = 1102;
constexpr int kOpenSupportButton = 1002;

bool IsWebAddress(const std::u16string& url) {
  auto starts = [&](std::u16string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = url[i] >= u'A' && url[i] <= u'Z' ? url[i] + 32 : url[i];
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts(u"http://") || starts(u"https://");
}

// With `opened` true the handle is the caller's to close. If the printer can't be opened by name,
// the sheet's own handle comes back with `opened` false and must be left open; without init data
// the result is null.
HANDLE PrinterOf(const PsUiSheetState& state, bool& opened) {
  opened = false;
  if (!state.init) return nullptr;
  HANDLE printer = nullptr;
  if (state.init->pPrinterName && OpenPrinterW(state.init->pPrinterName, &printer, nullptr)) {
    opened = true;
    return printer;
  }
  return state.init->hPrinter;
}

}  // namespace

HPROPSHEETPAGE AddSupportPage(PsUiSheetState& state) {
  bool opened = false;
  HANDLE printer = PrinterOf(state, opened);
  const std::u16string capability = UiState().capabilityFilePath;
  const std::u16string url = ReadCapabilityString(printer, capability, u"AskZepURL");
  const std::u16string resource = ReadCapabilityString(printer, capability, u"AskZepRES");
  if (opened) ClosePrinter(printer);
  // The name is read from a file and joined to a folder path below, so it is checked before
  // anything is loaded.
  if (url.empty() || resource.empty() || !ze::files::IsSafeFileName(resource) || !state.sheetFunction) return nullptr;
  if (!UiState().supportResourceModule) {
    // The plug-in INI's folder: its path cut after the last backslash
    // before the first dot.
    const std::u16string& ini = UiState().pluginIniPath;
    const size_t slash = ini.find_last_of(u'\\', ini.find(u'.'));
    if (slash == std::u16string::npos) return nullptr;
    UiState().supportResourceModule = LoadLibraryW((ini.substr(0, slash + 1) + resource).c_str());
  }
  HMODULE module = UiState().supportResourceModule;
  if (!module) return nullptr;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USEHICON;
  page.hInstance = module;
  page.pszTemplate = MAKEINTRESOURCEW(kSupportTemplate);
  page.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kSupportIcon));
  page.pfnDlgProc = PsSupportPageProc;
  page.lParam = reinterpret_cast<LPARAM>(&state);
  return reinterpret_cast<HPROPSHEETPAGE>(
      state.sheetFunction(state.sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0));
}

INT_PTR CALLBACK PsSupportPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      // The lParam here is the page description, not the sheet state, so the state is taken out of
      // it for the later WM_COMMAND.
      SetWindowLongPtrW(page, DWLP_USER, description ? description->lParam : 0);
      UiState().uiStateFlags |= kUiPageInitialised;
      return TRUE;
    }
    case WM_COMMAND: {
      if (LOWORD(wparam) != kOpenSupportButton) return FALSE;
      const auto* state = reinterpret_cast<const PsUiSheetState*>(GetWindowLongPtrW(page, DWLP_USER));
      if (!state) return TRUE;
      bool opened = false;
      HANDLE printer = PrinterOf(*state, opened);
      const std::u16string url = ReadCapabilityString(printer, UiState().capabilityFilePath, u"AskZepURL");
      if (opened) ClosePrinter(printer);
      if (IsWebAddress(url)) ShellExecuteW(page, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    default: return FALSE;
  }
}
