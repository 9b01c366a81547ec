/*
 * Shows a static text as a web link and opens its address. ShowLinkText creates the font and
 * cursor that the paint and cursor handlers share, so it runs first for the page to get the link
 * look. DeleteLinkFont drops the font, and a later ShowLinkText builds it again.
 */
#include "driver/common/dialogs/link_text.h"

#include "driver/common/dialogs/support_page.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/cursor.h"

namespace {

HFONT g_font = nullptr;
HCURSOR g_hand = nullptr;

}  // namespace

void ShowLinkText(HWND page, int linkId, const std::u16string& name, const std::u16string& address) {
  if (!g_hand) g_hand = LoadCursorW(nullptr, IDC_HAND);
  if (!g_hand) g_hand = LoadCursorW(nullptr, IDC_ARROW);
  HWND link = GetDlgItem(page, linkId);
  if (!link) return;
  if (!g_font) {
    LOGFONTW base{};
    // The link takes its height and width from the page's font. With no page font both stay 0 and
    // the system picks a default size.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0))) GetObjectW(font, sizeof base, &base);
    g_font = CreateFontW(base.lfHeight, base.lfWidth, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                         u"Verdana");
  }
  const bool shown = !name.empty() && !address.empty();
  if (shown) SetWindowTextW(link, name.c_str());
  ShowWindow(link, shown ? SW_SHOW : SW_HIDE);
  EnableWindow(link, shown ? TRUE : FALSE);
}

HBRUSH PaintLinkText(HDC dc) {
  if (g_font) SelectObject(dc, reinterpret_cast<HGDIOBJ>(g_font));
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  // A null brush leaves the page background showing behind the text.
  return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

bool SetLinkCursor(HWND page, const std::u16string& address) {
  if (address.empty()) return false;
  SetCursor(g_hand ? g_hand : LoadCursorW(nullptr, IDC_HAND));
  SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
  return true;
}

bool OpenLinkAddress(HWND page, const std::u16string& address) {
  if (!IsSupportAddress(address)) return false;
  // ShellExecuteW reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(page, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

void DeleteLinkFont() {
  if (g_font) DeleteObject(reinterpret_cast<HGDIOBJ>(g_font));
  g_font = nullptr;
}
