#pragma once
// The watermark edit dialog (template 1000): text, font, size, angle,
// colour, offsets, base position, trim and information items of one
// definition, each change shown at once in the preview (item 912).

#include <string>

#include "driver/common/dialogs/watermark_fields.h"
#include "driver/common/dialogs/watermark_store.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

struct WatermarkEditRequest {
  WatermarkListEntry* entry = nullptr;  // edited in place; read back on OK
  HMODULE strings = nullptr;            // title 10400, positions 10100-10107, items 1707-1714
  WPARAM font = 0;
  bool mayChange = true;
  LPCWSTR helpFile = nullptr;   // button 50 and each control's popup
  std::u16string iniFile;       // the custom colours' file
  std::u16string colorSection;  // "Custom Colors"
  // The module's edit-notification filters (refusals beep and restore).
  void (*numericEdit)(HWND dialog, int code, int id, LONG defaultValue, LONG minimum, LONG maximum, LPWSTR saved,
                      BOOL signedField) = nullptr;
  void (*textEdit)(HWND dialog, int code, int id, LPCWSTR defaultText, WCHAR lowest, WCHAR highest, int maxLength,
                   LPWSTR saved, int savedSize, int kind) = nullptr;
  // The paper side of the preview (its size, margins, placement offsets and
  // picture module), sent once the entry's own values are; null: none.
  void* context = nullptr;
  void (*paper)(HWND dialog, void* context) = nullptr;
};

// Preview messages of item 912.
constexpr UINT kPreviewOffsets = 0x1108, kPreviewFont = 0x1109, kPreviewAngle = 0x110A, kPreviewSize = 0x110B,
               kPreviewColor = 0x110D, kPreviewText = 0x110F, kPreviewPosition = 0x1123, kPreviewTrim = 0x1127;

// The number fields of template 1000, alike in every module: size, angle,
// X and Y offset, each an edit with its bar (a trackbar, or a scroll bar in
// its place), its spin and its range.
struct WatermarkNumberField {
  int edit, bar, spin;
  LONG low, high;
};
extern const WatermarkNumberField kWatermarkNumberFields[4];
// A field's bar set to its range and position.
void SetWatermarkBar(HWND dialog, int id, LONG low, LONG high, LONG pos);
// WM_HSCROLL or WM_VSCROLL from a field's bar or spin: the spin steps and
// wraps at the ends, the bar's position is clamped; the value goes into
// the field's edit, whose change notice stores it. False when `control`
// belongs to no field.
bool ScrollWatermarkField(HWND dialog, WPARAM wparam, HWND control);

// Ends with IDOK (fields read back into the entry) or IDCANCEL.
INT_PTR CALLBACK WatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
