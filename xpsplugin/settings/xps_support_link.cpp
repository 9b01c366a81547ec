#include "xpsplugin/settings/xps_support_link.h"

#include "platform/gdi/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// The sheet shows one page at a time; every page's link shares these.
HFONT g_linkFont = nullptr;
HCURSOR g_hand = nullptr;

constexpr DWORD kUrlChars = 260;

}  // namespace

HFONT CreateLinkFont(HWND control) {
  LOGFONTW parent{};
  if (const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(control), WM_GETFONT, 0, 0)))
    GetObjectW(font, sizeof parent, &parent);
  return CreateFontW(parent.lfHeight, parent.lfWidth, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                     0, u"Verdana");
}

BOOL SetUpSupportLink(HWND dialog, HANDLE printer, LPCWSTR model) {
  g_hand = LoadCursorW(nullptr, IDC_HAND);
  if (!g_hand) g_hand = LoadCursorW(nullptr, IDC_ARROW);
  HWND link = GetDlgItem(dialog, kSupportLinkItem);
  if (!g_linkFont && link) g_linkFont = CreateLinkFont(link);
  WCHAR name[kUrlChars] = {}, url[kUrlChars] = {};
  const bool shown = XpsReadCapabilityString(printer, model, u"TabLinkName", name, kUrlChars) > 0 &&
                     XpsReadCapabilityString(printer, model, u"TabURL", url, kUrlChars) > 0;
  if (shown) SetDlgItemTextW(dialog, kSupportLinkItem, name);
  ShowWindow(link, shown ? SW_SHOW : SW_HIDE);
  return EnableWindow(link, shown ? TRUE : FALSE);
}

HBRUSH PaintSupportLink(HDC dc) {
  if (g_linkFont) SelectObject(dc, reinterpret_cast<HGDIOBJ>(g_linkFont));
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

INT_PTR SetSupportLinkCursor(HWND dialog) {
  const auto* s = reinterpret_cast<const XpsSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!s || !s->psParam) return 0;
  WCHAR url[kUrlChars] = {};
  if (XpsReadCapabilityString(s->psParam->hPrinter, s->modelName, u"TabURL", url, kUrlChars) == 0) return 0;
  SetCursor(g_hand ? g_hand : LoadCursorW(nullptr, IDC_HAND));
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
  return 1;
}

INT_PTR OpenSupportLink(HWND window, HANDLE printer, LPCWSTR model) {
  WCHAR url[kUrlChars] = {};
  if (XpsReadCapabilityString(printer, model, u"TabURL", url, kUrlChars) == 0) return 0;
  return reinterpret_cast<INT_PTR>(ShellExecuteW(window, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL));
}
