#include "driver/common/dialogs/long_paper_limits.h"

#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "platform/ui/controls.h"

void ShowLongPaperSizeLimits(HWND dialog, int base, bool inch, const ModelCaps* caps) {
  const SizeLimits* l = GetCustomSizeLimits(caps);
  if (!l) return;
  const LONG tenths[4] = {l->maxHeightMm.get(), kLongPaperMinLengthTenthMm, l->maxWidthMm.get(), l->minWidthMm.get()};
  for (int k = 0; k < 4; ++k) {
    WCHAR text[16] = {};
    if (inch) {
      const LONG v = k == 1 ? kLongPaperMinLengthMilliInch : (tenths[k] * 10000 + 1270) / 2540;
      FormatFixedPoint(text, static_cast<DWORD>(v), 3);
    } else {
      FormatFixedPoint(text, static_cast<DWORD>(tenths[k]), 1);
    }
    SetDlgItemTextW(dialog, base + k, text);
  }
}
