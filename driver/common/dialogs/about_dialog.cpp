/*
 * Fills the about box from an AboutRequest passed as the dialog's creation parameter.
 * WM_INITDIALOG keeps that pointer in DWLP_USER, sets title, font and fixed texts, and leaves the
 * version, model, data-file versions, notice and logo to InitAboutDlg. Later messages read the
 * pointer back, so the request must outlive the dialog.
 */
#include "driver/common/dialogs/about_dialog.h"

#include <algorithm>
#include <vector>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/job/version_text.h"
#include "driver/core/language.h"
#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "platform/ui/paint.h"

namespace {

constexpr int kLogo = 1810, kModel = 1811, kVersion = 1812, kNotice = 1813, kDataVersions = 1814;
constexpr UINT kSetBitmap = 1025;
constexpr UINT kDoubleClick = 0x0203;  // WM_LBUTTONDBLCLK
constexpr UINT kNcPaint = 0x0085;      // WM_NCPAINT


// Without a version file, or without the key in it, the zero-filled buffer stays an empty string
// and nothing visible is drawn.
void ShowInternalVersion(HWND d, const AboutRequest* r) {
  std::vector<WCHAR> text(512, 0);
  if (!r->versionFile.empty())
    GetPrivateProfileStringW(u"Version", u"InternalVer", u"", text.data(), 511, r->versionFile.c_str());
  RECT client{};
  GetClientRect(d, &client);
  const RECT notice = DialogItemRect(d, kNotice);
  RECT place{client.left + 10, notice.top + 20, client.right - 10, notice.top + 40};
  HDC dc = GetWindowDC(d);
  HGDIOBJ old = r->font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(r->font)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  // Drawn, not kept: the next repaint removes it.
  DrawTextW(dc, text.data(), -1, &place, DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  if (old) SelectObject(dc, old);
  ReleaseDC(d, dc);
}

}  // namespace

std::u16string DataFileVersion(const std::u16string& file) {
  if (file.empty()) return {};
  WCHAR text[256] = {};
  GetPrivateProfileStringW(u"VERSION", u"Ver", u"", text, 256, file.c_str());
  return text;
}

BOOL InitAboutDlg(HWND d, const AboutRequest* r) {
  WCHAR version[256] = {};
  if (!r->versionText.empty()) lstrcpynW(version, r->versionText.c_str(), 256);
  else if (!r->versionFile.empty()) ReadDriverVersionText(r->versionFile.c_str(), version, 256, FALSE);
  SetDlgItemTextW(d, kVersion, version);
  WCHAR format[256] = {};
  LoadResString(r->strings, 2001, format, 256);
  // If string 2001 is missing, the model name is shown by itself instead of being formatted into
  // it.
  SetDlgItemTextW(d, kModel, format[0] ? ze::FormatW(format, r->model.c_str()).c_str() : r->model.c_str());
  // The separator stays even when a file has no version, so two missing versions show as " - ".
  const std::u16string files = DataFileVersion(r->defaultFile) + u" - " + DataFileVersion(r->commonFile);
  SetDlgItemTextW(d, kDataVersions, files.c_str());
  SetDlgItemTextW(d, kNotice, r->notice.c_str());
  if (r->logo) SendDlgItemMessageW(d, kLogo, kSetBitmap, reinterpret_cast<WPARAM>(r->dialogs), r->logoBitmap);
  else if (HWND logo = GetDlgItem(d, kLogo)) ShowWindow(logo, SW_HIDE);
  return TRUE;
}

INT_PTR CALLBACK DriverAboutDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto* r = reinterpret_cast<const AboutRequest*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      r = reinterpret_cast<const AboutRequest*>(lparam);
      SetWindowLongPtrW(d, DWLP_USER, lparam);
      if (!r) return TRUE;
      SetDialogTitle(d, 2007, r->strings);
      SetFontOnDialog(d, r->font);
      SetDialogTexts(d, {{2731, 2800}, {IDOK, 2210}}, r->strings);
      return InitAboutDlg(d, r);
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    case kDoubleClick: {
      // Masking first ignores the other flags in wparam, such as the left button's own, so that
      // just the two modifier keys decide.
      if (!r || (wparam & (MK_CONTROL | MK_SHIFT)) != (MK_CONTROL | MK_SHIFT)) return FALSE;
      // The coordinates are signed 16-bit values; without the cast a negative one would turn into
      // a large positive number.
      const int x = static_cast<SHORT>(LOWORD(lparam)), y = static_cast<SHORT>(HIWORD(lparam));
      const RECT v = DialogItemRect(d, kVersion);
      if (x > v.left && x < v.right && y > v.top && y < v.bottom) ShowInternalVersion(d, r);
      return TRUE;
    }
    case kNcPaint:
      // Pending painting is finished before the logo is asked to realize its palette.
      UpdateWindow(d);
      SendDlgItemMessageW(d, kLogo, WM_QUERYNEWPALETTE, 0, 0);
      return FALSE;
    case WM_QUERYNEWPALETTE:
      // A dialog's answer goes through DWLP_MSGRESULT; its return only says it was handled.
      SetWindowLongPtrW(d, DWLP_MSGRESULT, SendDlgItemMessageW(d, kLogo, WM_QUERYNEWPALETTE, 0, 0));
      return TRUE;
    default: return FALSE;
  }
}
