/*
 * Turns a dialog's font into base units and uses these to scale template coordinates to pixels.
 * DialogUnitsOf looks for units stored on the window or a parent, and otherwise falls back to the
 * system dialog font, which is measured once per process. MapDialogRect and GetDialogBaseUnits
 * both go through it.
 */
#include "platform/ui/dialog_units.h"

#include <vector>

#include "platform/ui/window_object.h"

namespace ze::ui {

HFONT CreateTemplateFont(const std::u16string& face, int point_size, int weight, bool italic, BYTE charset) {
  // Adding half the divisor rounds to nearest: 8 points give (768 + 36) / 72 = 11 pixels, where
  // plain division would give 10.
  const int em = (point_size * 96 + 36) / 72;  // MulDiv rounds
  return CreateFontW(-em, 0, 0, 0, weight ? weight : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
}

BaseUnits MeasureBaseUnits(HFONT font) {
  BaseUnits units{6, 13};
  if (!font) return units;
  HDC screen = GetDC(nullptr);
  HGDIOBJ was = SelectObject(screen, reinterpret_cast<HGDIOBJ>(font));
  static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  // A first call without a buffer asks for the size; 0 means no outline metrics, and the 6 x 13
  // default stands.
  const UINT size = GetOutlineTextMetricsW(screen, 0, nullptr);
  if (size && GetTextExtentPoint32W(screen, kLetters, 52, &extent) && extent.cx > 0) {
    std::vector<BYTE> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(screen, size, otm) && otm->otmTextMetrics.tmHeight > 0) {
      // Average width of 52 letters, rounded: an extent of 300 gives 300 / 26 = 11, then (11 + 1)
      // / 2 = 6.
      units.x = (extent.cx / 26 + 1) / 2;
      units.y = otm->otmTextMetrics.tmHeight;
    }
  }
  // The font must leave the DC before the caller can delete it.
  if (was) SelectObject(screen, was);
  ReleaseDC(nullptr, screen);
  return units;
}

HFONT CreateSystemDialogFont() { return CreateTemplateFont(u"MS Shell Dlg", 8, FW_NORMAL, false, DEFAULT_CHARSET); }

BaseUnits DialogUnitsOf(HWND window) {
  for (HWND h = window; h; h = GetParent(h)) {
    auto w = WindowOf(h);
    if (!w) break;
    if (w->base_x > 0 && w->base_y > 0) return {w->base_x, w->base_y};
  }
  // Initialised on first use only, so the font is created and measured a single time.
  static const BaseUnits system = [] {
    HFONT font = CreateSystemDialogFont();
    const BaseUnits units = MeasureBaseUnits(font);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    return units;
  }();
  return system;
}

}  // namespace ze::ui

LONG GetDialogBaseUnits() {
  const ze::ui::BaseUnits u = ze::ui::DialogUnitsOf(nullptr);
  return MAKELONG(u.x, u.y);
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!rect || !ze::ui::WindowOf(dialog)) return FALSE;
  const ze::ui::BaseUnits u = ze::ui::DialogUnitsOf(dialog);
  // Integer division drops the fraction: at 6 x 13, a left of 7 becomes 42 / 4 = 10.
  rect->left = rect->left * u.x / 4;
  rect->right = rect->right * u.x / 4;
  rect->top = rect->top * u.y / 8;
  rect->bottom = rect->bottom * u.y / 8;
  return TRUE;
}
