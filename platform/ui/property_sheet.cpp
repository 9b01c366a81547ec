#include "platform/ui/property_sheet.h"

#include <memory>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/module/resource.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

struct Page final : ze::KernelObject {
  PROPSHEETPAGEW description{};
  std::u16string title;
  std::u16string template_name;
};

struct Host final : ze::KernelObject {
  std::vector<HPROPSHEETPAGE> pages;
  LONG_PTR result = -1;
};

std::shared_ptr<Page> PageOf(HPROPSHEETPAGE h) { return ze::FindHandleAs<Page>(static_cast<HANDLE>(h)); }

LONG_PTR CALLBACK HostService(HANDLE sheet, UINT function, LPARAM lparam1, LPARAM lparam2) {
  auto host = ze::FindHandleAs<Host>(sheet);
  if (!host) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lparam1);
      if (!PageOf(page)) return 0;
      host->pages.push_back(page);
      return static_cast<LONG_PTR>(host->pages.size());
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lparam1);
      HPROPSHEETPAGE page = description ? CreatePropertySheetPageW(description) : nullptr;
      if (!page) return 0;
      host->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_GET_PAGECOUNT: return static_cast<LONG_PTR>(host->pages.size());
    case CPSFUNC_SET_RESULT: host->result = lparam2; return 1;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

INT_PTR CALLBACK FrameProcedure(HWND frame, UINT message, WPARAM, LPARAM) {
  if (message == PSM_CHANGED) {
    SetWindowLongPtrW(frame, DWLP_USER, 1);
    return TRUE;
  }
  return FALSE;
}

// The page's answer (its DWLP_MSGRESULT): for PSN_KILLACTIVE, non-zero when
// it refuses to be left; for PSN_APPLY, a PSNRET_ code. A page that handles
// the notification without setting an answer answers 0, not the answer it
// left for an earlier message.
LRESULT Notify(HWND page, HWND frame, UINT code) {
  NMHDR header{frame, 0, code};
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

}  // namespace

HWND OpenSheet::PageWith(int id) const {
  for (const SheetPage& p : pages)
    if (auto w = WindowOf(p.window))
      for (HWND c : w->children)
        if (GetDlgCtrlID(c) == id) return p.window;
  return nullptr;
}

bool ActivatePage(OpenSheet& sheet, size_t index) {
  if (index >= sheet.pages.size()) return false;
  // The page in front is left first, and stays in front when it refuses.
  if (index != sheet.active && sheet.active < sheet.pages.size() &&
      Notify(sheet.pages[sheet.active].window, sheet.frame, PSN_KILLACTIVE) != 0)
    return false;
  sheet.active = index;
  HWND page = sheet.pages[index].window;
  SendMessageW(page, WM_CHILDACTIVATE, 0, 0);
  Notify(page, sheet.frame, PSN_SETACTIVE);
  return true;
}

bool PressOk(OpenSheet& sheet) {
  if (sheet.active >= sheet.pages.size()) return false;
  // The page in front checks its fields first; refusing, it keeps the sheet
  // open in front and no page applies anything.
  if (Notify(sheet.pages[sheet.active].window, sheet.frame, PSN_KILLACTIVE) != 0) return false;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    const LRESULT answer = Notify(sheet.pages[i].window, sheet.frame, PSN_APPLY);
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (answer != PSNRET_NOERROR) {
      if (i != sheet.active) ActivatePage(sheet, i);
      return false;
    }
  }
  return true;
}

SheetOutcome RunPropertySheetUI(PFNPROPSHEETUI entry, LPARAM lparam, const std::function<bool(OpenSheet&)>& script) {
  SheetOutcome out{};
  out.result = -1;
  auto host = std::make_shared<Host>();
  HANDLE sheet = ze::AddHandle(host);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.hComPropSheet = sheet;
  info.pfnComPropSheet = HostService;
  info.lParamInit = lparam;
  auto call = [&](WORD reason, LPARAM arg) {
    info.Reason = reason;
    return entry(&info, arg);
  };
  out.init = call(PROPSHEETUI_REASON_INIT, lparam);
  if (out.init <= 0) {
    for (HPROPSHEETPAGE p : host->pages) DestroyPropertySheetPage(p);
    ze::RemoveHandle(sheet);
    return out;
  }

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  out.answers.push_back(call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)));
  OpenSheet open{};
  open.title = header.pTitle ? header.pTitle : u"";
  open.header_flags = header.Flags;
  open.icon = header.IconID;
  open.frame = CreateChild(nullptr, u"#32770", open.title, 0, 0);
  auto frame = WindowOf(open.frame);
  frame->procedure = FrameProcedure;

  // The pages in the order they were added; a page whose callback refuses
  // it or whose template is missing is left out.
  std::vector<std::shared_ptr<Page>> made;
  for (HPROPSHEETPAGE h : host->pages) {
    auto page = PageOf(h);
    if (!page) continue;
    PROPSHEETPAGEW& d = page->description;
    if ((d.dwFlags & PSP_USECALLBACK) && d.pfnCallback && !d.pfnCallback(nullptr, PSPCB_CREATE, &d)) continue;
    HWND window = (d.dwFlags & PSP_DLGINDIRECT)
                      ? CreateDialogIndirectParamW(d.hInstance, d.pResource, open.frame, d.pfnDlgProc,
                                                   reinterpret_cast<LPARAM>(&d))
                      : CreateDialogParamW(d.hInstance, d.pszTemplate, open.frame, d.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&d));
    if (!window) continue;
    open.pages.push_back({window, page->title, d});
    out.titles.push_back(page->title);
  }
  out.pages = open.pages.size();
  out.title = open.title;
  out.header_flags = open.header_flags;
  out.icon = open.icon;
  out.shown = !open.pages.empty();
  if (out.shown) {
    ActivatePage(open, 0);  // told it is visible, then activated
    out.accepted = script(open);
    open.changed = frame->words[DWLP_USER / 8] != 0;
    // OK leaves the page in front (the others were left when the user
    // turned away from them). Refused, the sheet stays open; the script has
    // nothing more to do there, so the user closes it with Cancel.
    if (out.accepted && !PressOk(open)) {
      out.accepted = false;
      out.ok_refused = true;
    }
    if (!out.accepted)
      for (const SheetPage& p : open.pages) Notify(p.window, open.frame, PSN_RESET);
    out.active = open.active;
  }

  SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, sheet, out.accepted ? CPSUI_OK : CPSUI_CANCEL};
  out.answers.push_back(call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)));
  for (const SheetPage& p : open.pages) DestroyWindow(p.window);
  DestroyWindow(open.frame);
  for (HPROPSHEETPAGE h : host->pages) {
    if (auto page = PageOf(h); page && (page->description.dwFlags & PSP_USECALLBACK) && page->description.pfnCallback)
      page->description.pfnCallback(nullptr, PSPCB_RELEASE, &page->description);
    DestroyPropertySheetPage(h);
  }
  out.answers.push_back(call(PROPSHEETUI_REASON_DESTROY, out.accepted ? 1 : 0));
  out.result = host->result;
  out.info_result = info.Result;
  ze::RemoveHandle(sheet);
  return out;
}

}  // namespace ze::ui

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* description) {
  if (!description || description->dwSize < sizeof(PROPSHEETPAGEW) || !description->pfnDlgProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_shared<ze::ui::Page>();
  page->description = *description;
  PROPSHEETPAGEW& d = page->description;
  if ((d.dwFlags & PSP_USETITLE) && d.pszTitle && !IS_INTRESOURCE(d.pszTitle)) {
    page->title = d.pszTitle;
    d.pszTitle = page->title.c_str();
  }
  if (!(d.dwFlags & PSP_DLGINDIRECT) && d.pszTemplate && !IS_INTRESOURCE(d.pszTemplate)) {
    page->template_name = d.pszTemplate;
    d.pszTemplate = page->template_name.c_str();
  }
  return static_cast<HPROPSHEETPAGE>(ze::AddHandle(page));
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  return ze::ui::PageOf(page) && ze::RemoveHandle(static_cast<HANDLE>(page)) ? TRUE : FALSE;
}
