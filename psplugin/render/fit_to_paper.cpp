/*
 * Rewrites the device metrics so that the document page, scaled by one ratio in both directions,
 * fits the printed paper inside the margins. Paper sizes are in tenths of a millimetre. The
 * smaller of the two side ratios wins, and resolution, page size and offset follow from it.
 */
#include "psplugin/render/fit_to_paper.h"

namespace {

// Two margins of 13/72 inch, in millimetres and in tenths of one.
constexpr double kMarginsMm = 2 * 13.0 / 72.0 * 25.4;
constexpr double kMarginsTenths = kMarginsMm * 10.0;
constexpr short kCustomPaper = 32767;

}  // namespace

void ApplyFitToPaper(PsOemDevmode& dm, const DEVMODEW& public_dm, GDIINFO& info) {
  const ULONG W = dm.documentPaperWidth.get();
  const ULONG L = dm.documentPaperLength.get();
  // A negative public size becomes a huge ULONG here and falls to the 0x7FFF limit below.
  const ULONG w = static_cast<ULONG>(public_dm.dmPaperWidth.get());
  const ULONG l = static_cast<ULONG>(public_dm.dmPaperLength.get());
  if (W == 0 || L == 0 || w == 0 || l == 0 || public_dm.dmPaperSize.get() == kCustomPaper) return;
  // A paper no larger than its margins would give a negative or endless
  // ratio, and with it a nonsense resolution.
  for (ULONG side : {W, L, w, l})
    if (side / 10.0 <= kMarginsMm || side > 0x7FFF) return;

  double scale = 1.0;
  if (dm.fitToPaper.get() != 0) {
    // A4 on A5 at 600 dpi, portrait: rw is 138.8 / 200.8 = 0.691 and rl is 0.698, so rw wins; r
    // becomes 414, cy 4840, cx 3422 and m 74.
    const double rw = (w / 10.0 - kMarginsMm) / (W / 10.0 - kMarginsMm);
    const double rl = (l / 10.0 - kMarginsMm) / (L / 10.0 - kMarginsMm);
    const bool portrait = public_dm.dmOrientation.get() == 1;
    // Kept because the offset m needs the old resolution after the field is overwritten.
    const ULONG old_log_x = info.ulLogPixelsX;
    ULONG r, cx, cy;
    if (rw >= rl) {
      scale = rl;
      r = static_cast<ULONG>(old_log_x * scale);
      const ULONG n = r * W / 254;
      cx = portrait ? n : n * L / W;
      cy = portrait ? n * L / W : n;
    } else {
      scale = rw;
      r = static_cast<ULONG>(info.ulLogPixelsY * scale);
      const ULONG n = r * L / 254;
      cy = portrait ? n : n * W / L;
      cx = portrait ? n * W / L : n;
    }
    info.szlPhysSize.cx = static_cast<LONG>(cx);
    info.szlPhysSize.cy = static_cast<LONG>(cy);
    info.ulLogPixelsX = info.ulLogPixelsY = r;
    const ULONG width_mm = static_cast<ULONG>(W - kMarginsTenths) / 10;
    const ULONG length_mm = static_cast<ULONG>(L - kMarginsTenths) / 10;
    info.ulHorzSize = portrait ? width_mm : length_mm;
    info.ulVertSize = portrait ? length_mm : width_mm;
    const ULONG m = static_cast<ULONG>(((13 * old_log_x) / 72) * scale);
    info.ptlPhysOffset.x = info.ptlPhysOffset.y = static_cast<LONG>(m);
    info.ulHorzRes = cx - 2 * m;
    info.ulVertRes = cy - 2 * m;
  }
  // Thousandths, cut off: 0.6913 is stored as 691, and 1000 means no scaling.
  dm.fitScale.set(static_cast<DWORD>(scale * 1000));
}
