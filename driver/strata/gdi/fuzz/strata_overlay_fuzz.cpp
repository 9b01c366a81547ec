// libFuzzer target: an overlay DIB of any content, as escape 11050 stores
// it, merged into small planes at any offsets, resolution, back side and
// right limit: the check takes only DIBs that fit their bytes, the half turn
// and the merge stay inside the DIB and the planes (the colour module is a
// stand-in here that inks every pixel it is given, within its plane set).
//
// Input: 12 bytes of set-up (x 2, y 2, right limit 2, flags 1, unused 5),
// then the DIB.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/overlay.h"
#include "driver/strata/gdi/pdev.h"

namespace {

DWORD WINAPI InkEverything(HANDLE, const BYTE*, const StrataBitmapHeader*, const RECTL*, const RECTL* dst,
                           StrataPlaneSet* set, const RECTL*, const ScreenSet*, DWORD) {
  for (DWORD i = 0; i < 4; ++i) {
    if (!set->planes[i]) continue;
    for (LONG y = std::max<LONG>(dst->top, 0); y < dst->bottom && y < static_cast<LONG>(set->height); ++y)
      for (LONG x = std::max<LONG>(dst->left, 0); x < dst->right && x < static_cast<LONG>(set->width); ++x)
        set->planes[i][static_cast<size_t>(y) * set->rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  }
  return 0x1E;
}

int16_t I16(const uint8_t* d) { return static_cast<int16_t>(d[0] | d[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const uint8_t flags = data[6];
  // The escape's copy is the module's own memory: an exact-size block.
  std::vector<BYTE> dib(data + 12, data + size);
  OverlayDib d;
  const bool ok = CheckOverlayDib(dib.data(), dib.size(), &d);
  if (ok) {
    if (d.width <= 0 || d.height <= 0 || d.bits + d.rowBytes * static_cast<size_t>(d.height) > dib.data() + dib.size())
      abort();  // accepted rows past the bytes
    const std::vector<BYTE> turned = TurnDib180(d);
    if (turned.size() != d.rowBytes * static_cast<size_t>(d.height)) abort();
    // Large pictures only slow the run; their bounds are the check's.
    if (uint64_t{static_cast<uint32_t>(d.width)} * static_cast<uint32_t>(d.height) > (1u << 20)) return 0;
  }
  auto p = std::make_unique<StrataPdev>();
  std::memset(p.get(), 0, sizeof *p);
  p->signature = p->signature2 = kPdevTag;
  p->resolution = 600;
  p->resolutionFlags = flags & 0x1;
  const bool twoBitLines = flags & 0x2;
  if (flags & 0x4) p->devmode.pub.dmYResolution.set(300);
  if (flags & 0x8) p->duplexSide = 0x20000, p->devmode.pub.dmDuplex.set(2);
  DmSet16(p->devmode, dmo::colourMode, flags & 0x10 ? 1 : 8);
  p->colorEntries[kTranslateStretchRGBBitmapToBinary] = reinterpret_cast<void*>(InkEverything);
  p->colorEntries[kTranslateStretchRGBBitmapToGrayBinary] = reinterpret_cast<void*>(InkEverything);
  const LONG width = 96, lines = 40 * (p->resolutionFlags ? 2 : 1);
  p->bytesPerLine = width / 8;
  p->printableWidth = width, p->printableLength = 40;
  p->overlayX = I16(data), p->overlayY = I16(data + 2);
  p->overlayDib = StoredBlock{dib.data(), static_cast<DWORD>(dib.size())};
  // The planes with a guard line after them (two lines a row for the two-bit layout).
  const size_t planeBytes = static_cast<size_t>(p->bytesPerLine) * lines * (twoBitLines ? 2 : 1);
  std::vector<BYTE> planes(4 * (planeBytes + p->bytesPerLine), 0);
  OverlayTarget t{};
  for (int i = 0; i < 4; ++i) t.planes[i] = planes.data() + i * (planeBytes + p->bytesPerLine);
  t.rowStride = p->bytesPerLine * (twoBitLines ? 2 : 1);
  t.bothBitLines = twoBitLines;
  const LONG right = std::clamp<LONG>(I16(data + 4), -8, width);
  const BOOL merged = MergeOverlayPage(p.get(), {0, 0, right, 40}, t);
  if (merged != (ok ? TRUE : FALSE)) abort();  // merges exactly the DIBs the check takes
  // A band of 16 lines in the middle, into its own buffer.
  std::vector<BYTE> band(4 * (static_cast<size_t>(t.rowStride) * 16 * (p->resolutionFlags ? 2 : 1) + p->bytesPerLine), 0);
  OverlayTarget b = t;
  const size_t bandPlane = band.size() / 4;
  for (int i = 0; i < 4; ++i) b.planes[i] = band.data() + i * bandPlane;
  MergeOverlayBand(p.get(), 12, 28, right, b);
  for (int i = 0; i < 4; ++i) {
    const BYTE* guard = t.planes[i] + planeBytes;
    for (DWORD k = 0; k < p->bytesPerLine; ++k)
      if (guard[k]) abort();  // ink past the plane's last line
    const BYTE* bandGuard = b.planes[i] + bandPlane - p->bytesPerLine;
    for (DWORD k = 0; k < p->bytesPerLine; ++k)
      if (bandGuard[k]) abort();
  }
  p->overlayDib = {};
  return 0;
}
