#pragma once
// Dialog units: a dialog's template gives every place in units of its
// font, a quarter of the font's average character width across and an
// eighth of its height down (the base units, measured on the display at
// 96 dpi as Windows measures them: the extent of the 52 Latin letters and
// the cell height). A template without a font uses the system's dialog
// font, MS Shell Dlg at 8 points.

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

// The system dialog font's base units: width in the low word, height in
// the high word.
LONG GetDialogBaseUnits();
// The rectangle, in the dialog's units, turned into its pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);

namespace ze::ui {

struct BaseUnits {
  int x = 0, y = 0;
};

// The font a template names, at 96 dpi (a negative height: the em in
// pixels). The caller owns it.
HFONT CreateTemplateFont(const std::u16string& face, int point_size, int weight, bool italic, BYTE charset);
// The base units of the font; 6 x 13 (those of the 8-point system font)
// when it cannot be measured, so that places stay where a dialog expects them.
BaseUnits MeasureBaseUnits(HFONT font);
// The dialog's units, or those of the system font for a window that is not
// a dialog of a template.
BaseUnits DialogUnitsOf(HWND window);
// A new system dialog font (MS Shell Dlg, 8 points) the caller owns.
HFONT CreateSystemDialogFont();

}  // namespace ze::ui
