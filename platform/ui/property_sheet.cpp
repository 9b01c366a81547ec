#include "platform/ui/property_sheet.h"

#include <algorithm>
#include <memory>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/module/resource.h"
#include "platform/ui/window_object.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/paint.h"
#include "platform/ui/tab_control.h"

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

OpenSheet* SheetOf(HWND frame) { return reinterpret_cast<OpenSheet*>(GetWindowLongPtrW(frame, GWLP_USERDATA)); }

INT_PTR CALLBACK FrameProcedure(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == PSM_CHANGED) {
    SetWindowLongPtrW(frame, DWLP_USER, 1);
    EnableWindow(GetDlgItem(frame, ZE_SHEET_APPLY), TRUE);
    return TRUE;
  }
  OpenSheet* sheet = SheetOf(frame);
  if (!sheet) return FALSE;
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    const int id = LOWORD(wparam);
    if (id == IDOK || id == IDCANCEL) sheet->pressed = id;
    return TRUE;
  }
  if (message == WM_NOTIFY && lparam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->idFrom == ZE_SHEET_TABS && header->code == TCN_SELCHANGE) {
      const LRESULT chosen = SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0);
      // A page that refuses to be left keeps its tab in front.
      if (chosen < 0 || !ActivatePage(*sheet, static_cast<size_t>(chosen)))
        SendMessageW(header->hwndFrom, TCM_SETCURSEL, sheet->active, 0);
      return TRUE;
    }
  }
  return FALSE;
}

// The frame around the pages, in the system font's dialog units: the tabs
// with the page titles, every page as large as the largest and in the
// tabs' display area, and OK, Cancel, Apply and Help in a row below.
void LayOutFrame(OpenSheet& sheet, bool apply, bool help) {
  const BaseUnits u = DialogUnitsOf(nullptr);
  const auto dx = [&](int v) { return (v * u.x + 2) / 4; };
  const auto dy = [&](int v) { return (v * u.y + 4) / 8; };
  const WPARAM font = WindowOf(sheet.frame)->font;
  HWND tabs = CreateChild(sheet.frame, WC_TABCONTROLW, u"", ZE_SHEET_TABS, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  SendMessageW(tabs, WM_SETFONT, font, FALSE);
  int pw = 0, ph = 0;
  for (const SheetPage& p : sheet.pages) {
    RECT r{};
    GetClientRect(p.window, &r);
    pw = std::max<int>(pw, r.right), ph = std::max<int>(ph, r.bottom);
    // Without a title of its own (PSP_USETITLE) a page's tab shows its
    // template's caption.
    std::u16string title = p.title;
    if (title.empty())
      if (auto w = WindowOf(p.window)) title = w->text;
    TCITEMW item{TCIF_TEXT, 0, 0, title.data(), 0, 0, 0};
    SendMessageW(tabs, TCM_INSERTITEMW, 0x7FFF, reinterpret_cast<LPARAM>(&item));
  }
  RECT strip{};
  TabRect(tabs, 0, &strip);
  const int mx = dx(7), my = dy(7), strip_bottom = sheet.pages.empty() ? 0 : strip.bottom;
  const int tw = pw + 8, th = strip_bottom + ph + 6;
  MoveWindow(tabs, mx, my, tw, th, FALSE);
  for (const SheetPage& p : sheet.pages) {
    MoveWindow(p.window, mx + 4, my + strip_bottom + 3, pw, ph, FALSE);
    ShowWindow(p.window, SW_HIDE);
  }
  struct Button {
    int id;
    const char16_t* text;
    DWORD style;
  };
  std::vector<Button> buttons = {{IDOK, u"OK", BS_DEFPUSHBUTTON}, {IDCANCEL, u"Cancel", BS_PUSHBUTTON}};
  if (apply) buttons.push_back({ZE_SHEET_APPLY, u"&Apply", BS_PUSHBUTTON | WS_DISABLED});
  if (help) buttons.push_back({ZE_SHEET_HELP, u"Help", BS_PUSHBUTTON});
  const int bw = dx(50), bh = dy(14), gap = dx(4), top = my + th + dy(7);
  int x = mx + tw - static_cast<int>(buttons.size()) * bw - (static_cast<int>(buttons.size()) - 1) * gap;
  for (const Button& b : buttons) {
    HWND h = CreateChild(sheet.frame, u"Button", b.text, static_cast<DWORD>(b.id),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style);
    MoveWindow(h, x, top, bw, bh, FALSE);
    SendMessageW(h, WM_SETFONT, font, FALSE);
    x += bw + gap;
  }
  MoveWindow(sheet.frame, 0, 0, mx + tw + mx, top + bh + my, FALSE);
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
  if (sheet.active < sheet.pages.size() && sheet.active != index) ShowWindow(sheet.pages[sheet.active].window, SW_HIDE);
  sheet.active = index;
  HWND page = sheet.pages[index].window;
  ShowWindow(page, SW_SHOW);
  SendDlgItemMessageW(sheet.frame, ZE_SHEET_TABS, TCM_SETCURSEL, index, 0);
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
  // With PSUIHDRF_PROPTITLE the title names the printer's properties.
  const std::u16string caption = (header.Flags & PSUIHDRF_PROPTITLE) ? open.title + u" Properties" : open.title;
  open.frame = CreateChild(nullptr, u"#32770", caption, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  auto frame = WindowOf(open.frame);
  frame->ex_style = WS_EX_CONTEXTHELP;
  frame->procedure = FrameProcedure;
  frame->user_data = reinterpret_cast<LONG_PTR>(&open);
  // The frame owns the sheet's font, as a dialog does its own; pages that
  // take their parent's font find it while they are made.
  frame->dialog_font = CreateSystemDialogFont();
  frame->font = reinterpret_cast<WPARAM>(frame->dialog_font);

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
    // The tab's title: the page's own, else its template's caption.
    const auto w = WindowOf(window);
    out.titles.push_back(page->title.empty() && w ? w->text : page->title);
  }
  bool help = false;
  for (const SheetPage& p : open.pages) help = help || (p.description.dwFlags & PSP_HASHELP);
  LayOutFrame(open, !(open.header_flags & PSUIHDRF_NOAPPLYNOW), help);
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
  frame->user_data = 0;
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
