/*
 * Reads values from the model's section of the printer's capability file and turns two of them
 * into a web link on a dialog page. A page first calls ShowTabLink to fill the link controls, then
 * offers its messages to AnswerTabLink and handles the declined ones itself. The address is read
 * from the file again for each click or cursor change, so no copy of it is kept between messages.
 */
#include "driver/pcl/ui/tab_link.h"

#include "driver/common/dialogs/link_text.h"
#include "driver/core/cap_ini.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"

#ifndef WM_SETCURSOR
#define WM_SETCURSOR 0x0020u
#endif
#ifndef WM_CTLCOLORSTATIC
#define WM_CTLCOLORSTATIC 0x0138u
#endif

namespace {

constexpr int kLinkPicture = 60, kLinkText = 70;
constexpr UINT kSetBitmap = 1025, kSetOption = 1027;

}  // namespace

// Two lookups: [Capability] maps the model name to a section name, then `key` is read from that
// section. A null state, a missing working DEVMODE or an unlisted model gives an empty text, and a
// value past 520 characters is cut.
std::u16string CapabilityText(UiState* s, LPCWSTR key) {
  WCHAR cap[MAX_PATH] = {}, model[32] = {}, section[256] = {}, value[521] = {};
  if (!s || !s->working || !FindDriverCapFile(s->printer, cap, MAX_PATH)) return {};
  ModelNameOf(*s->working, model);
  GetPrivateProfileStringW(u"Capability", model, u"", section, 256, cap);
  if (!section[0]) return {};
  GetPrivateProfileStringW(section, key, u"", value, 521, cap);
  return value;
}

void ShowTabLink(HWND page, UiState* s) {
  ShowLinkText(page, kLinkText, CapabilityText(s, u"TabLinkName"), CapabilityText(s, u"TabURL"));
  if (HWND picture = GetDlgItem(page, kLinkPicture)) {
    ShowWindow(picture, SW_SHOW);
    SendMessageW(picture, kSetOption, 1, 0);
    SendMessageW(picture, kSetBitmap, reinterpret_cast<WPARAM>(s->dialogs), 330);
  }
}

// Writes *result only on the paths that return true.
bool AnswerTabLink(HWND page, UiState* s, UINT message, WPARAM wparam, LPARAM lparam, INT_PTR* result) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id != kLinkPicture && id != kLinkText) return false;
      if (id == kLinkText && !IsWindowEnabled(GetDlgItem(page, kLinkText))) return false;
      const std::u16string url = CapabilityText(s, u"TabURL");
      // The address is the capability file's: only a web address reaches
      // the shell.
      OpenLinkAddress(page, url);
      *result = TRUE;
      return true;
    }
    case WM_SETCURSOR: {
      const HWND over = reinterpret_cast<HWND>(wparam);
      if (over != GetDlgItem(page, kLinkPicture) && over != GetDlgItem(page, kLinkText)) return false;
      if (!SetLinkCursor(page, CapabilityText(s, u"TabURL"))) return false;
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      if (reinterpret_cast<HWND>(lparam) != GetDlgItem(page, kLinkText)) return false;
      *result = reinterpret_cast<INT_PTR>(PaintLinkText(reinterpret_cast<HDC>(wparam)));
      return true;
    }
    default: return false;
  }
}

void DeleteTabLinkFont() { DeleteLinkFont(); }
