#include "xpsplugin/settings/xps_support_link.h"

#include <string>

#include "driver/common/dialogs/link_text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

constexpr DWORD kUrlChars = 260;

std::u16string Key(HANDLE printer, LPCWSTR model, LPCWSTR key) {
  WCHAR text[kUrlChars] = {};
  return XpsReadCapabilityString(printer, model, key, text, kUrlChars) > 0 ? std::u16string(text) : std::u16string();
}

}  // namespace

// The font and the hand cursor are the shared link text's, kept for the
// process: the sheet shows one page at a time and every page's link shares them.
BOOL SetUpSupportLink(HWND dialog, HANDLE printer, LPCWSTR model) {
  ShowLinkText(dialog, kSupportLinkItem, Key(printer, model, u"TabLinkName"), Key(printer, model, u"TabURL"));
  return IsWindowEnabled(GetDlgItem(dialog, kSupportLinkItem));
}

HBRUSH PaintSupportLink(HDC dc) { return PaintLinkText(dc); }

INT_PTR SetSupportLinkCursor(HWND dialog) {
  const auto* s = reinterpret_cast<const XpsSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!s || !s->psParam) return 0;
  return SetLinkCursor(dialog, Key(s->psParam->hPrinter, s->modelName, u"TabURL")) ? 1 : 0;
}

INT_PTR OpenSupportLink(HWND window, HANDLE printer, LPCWSTR model) {
  WCHAR url[kUrlChars] = {};
  if (XpsReadCapabilityString(printer, model, u"TabURL", url, kUrlChars) == 0) return 0;
  return reinterpret_cast<INT_PTR>(ShellExecuteW(window, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL));
}
