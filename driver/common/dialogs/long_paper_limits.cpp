/*
 * Converts long paper lengths between metric units, thousandths of an inch and 600-dpi dots in
 * rounded integer arithmetic, and fills the dialogs' four limit texts from the model.
 */
#include "driver/common/dialogs/long_paper_limits.h"

#include <cstdlib>

#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "platform/ui/controls.h"

namespace long_paper_units {

namespace {
// Division truncates toward zero, so signed values are rounded as magnitudes and get their sign
// back here.
LONG Signed(LONG v, LONG magnitude) { return v < 0 ? -magnitude : magnitude; }
}  // namespace

LONG TenthMmToMilliInch(LONG v) { return (v * 10000 + 1270) / 2540; }
LONG MilliInchToTenthMm(LONG v) { return (v * 2540 + 5000) / 10000; }
LONG HundredthMmToMilliInch(LONG v) { return Signed(v, (std::labs(v) * 10000 + 12700) / 25400); }
LONG MilliInchToHundredthMm(LONG v) {
  // The inch minimum shows as the millimetre minimum, not one past it.
  return v == -52625 ? -133667 : Signed(v, (std::labs(v) * 25400 + 5000) / 10000);
}
LONG MilliInchToDots(LONG v) { return Signed(v, (std::labs(v) * 6000 + 5000) / 10000); }
LONG HundredthMmToDots(LONG v) { return Signed(v, (std::labs(v) * 6000 + 12700) / 25400); }
LONG TenthMmToDots(LONG v) { return (v * 6000 + 1270) / 2540; }
LONG DotsToTenthMm(LONG v) { return (v * 2540 + 3000) / 6000; }
LONG DotsToMilliInch(LONG v) { return (v * 10000 + 3000) / 6000; }
LONG StartDotsToHundredthMm(LONG v) {
  const LONG r = (v * 25400 + 3000) / 6000;
  // Truncation leaves negative values one short: -600 dots computes to -2539, and the correction
  // gives -2540, or -25.40 mm. The two exempt results would otherwise go one past the lowest start
  // positions: -31575 dots stays at -133667.
  return v < 0 && r != -138717 && r != -133667 ? r - 1 : r;
}
LONG CutDotsToHundredthMm(LONG v) { return (v * 25400 + 3000) / 6000; }

}  // namespace long_paper_units

void ShowLongPaperSizeLimits(HWND dialog, int base, bool inch, const ModelCaps* caps) {
  const SizeLimits* l = GetCustomSizeLimits(caps);
  if (!l) return;
  const LONG tenths[4] = {l->maxHeightMm.get(), kLongPaperMinLengthTenthMm, l->maxWidthMm.get(), l->minWidthMm.get()};
  for (int k = 0; k < 4; ++k) {
    WCHAR text[16] = {};
    if (inch) {
      const LONG v = k == 1 ? kLongPaperMinLengthMilliInch : long_paper_units::TenthMmToMilliInch(tenths[k]);
      FormatFixedPoint(text, static_cast<DWORD>(v), 3);
    } else {
      FormatFixedPoint(text, static_cast<DWORD>(tenths[k]), 1);
    }
    SetDlgItemTextW(dialog, base + k, text);
  }
}
