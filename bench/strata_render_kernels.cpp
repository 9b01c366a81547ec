// The Strata device-surface kernels on a 600 dpi A4 colour page (four
// one-bit planes of 4960 x 7016): a halftoned solid fill of the whole page
// against memset of the same plane bytes, and a direct SRCCOPY of a 24-bpp
// A4 image (converted and screened by the colour module stand-in straight
// into the planes) against memcpy of the same plane bytes, in one run.
// Prints each time, each ratio and the goal: the fill at no less than a
// quarter of memset's speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/screens.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

constexpr LONG kWidth = 4960, kHeight = 7016;

// Runs f the given number of times and returns the fastest in seconds, since other load on the
// machine can only add time.
template <typename F>
double Best(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
  }
  return best;
}

}  // namespace

int main() {
  std::unique_ptr<StrataPdev> p(new StrataPdev());
  // Clears the whole record, so it must come before the fields are set; what is not set below
  // stays zero or null.
  std::memset(p.get(), 0, sizeof *p);
  p->signature = p->signature2 = kPdevTag;
  DmSet32(p->devmode, dmo::nupColumns, 1);
  DmSet32(p->devmode, dmo::nupRows, 1);
  DmSet16(p->devmode, dmo::colourMode, 1);
  p->resolution = 600;
  p->pageWidth = p->surfaceWidth = kWidth;
  p->pageHeight = p->surfaceHeight = kHeight;
  p->planeWidthPixels = kWidth;
  // Exact without rounding because 4960 is a multiple of 8: 620 bytes a line, 620 * 7016 = 4349920
  // bytes a plane.
  p->bytesPerLine = kWidth / 8;
  p->pagePlaneBytes = p->bytesPerLine * kHeight;
  for (BYTE*& plane : p->pagePlanes) plane = static_cast<BYTE*>(GlobalAlloc(GPTR, p->pagePlaneBytes));
  BuildScreenSet(&p->screenSets[kColourScreens], SelectColorScreens(p.get()), kDefaultCurves, 0, 0, 0);
  p->brushCache = CreateBrushCache();
  // No 24-bit colour equals this value, so the fill's 0x3366CC cannot match it.
  p->ownBrushColor = 0xFFFFFFFF;
  HMODULE colour = LoadStrataModule(u"ZEHSCMSU.DLL");
  if (!colour) {
    std::fprintf(stderr, "strata_render_kernels: the colour module stand-in is missing\n");
    return 1;
  }
  // A name's position is its slot in colorEntries, so the order must agree with the indexes used
  // to call through that table.
  static const char* const kNames[] = {"CopyColorTransformMToH", "FreeColorTransform", "TranslateColors",
                                       "TranslateRGBBitmapBits", "TranslateRGBBitmapToBinary",
                                       "TranslateStretchRGBBitmapToBinary", "TranslateStretchRGBBitmapToGrayBinary"};
  for (int i = 0; i < 7; ++i) p->colorEntries[i] = reinterpret_cast<void*>(GetProcAddress(colour, kNames[i]));
  SURFOBJ so{};
  // Both handles lead to the same record, whose planes are the surface's pixels; the SURFOBJ
  // itself carries no bits.
  so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
  so.dhsurf = reinterpret_cast<DHSURF>(p.get());
  so.iType = STYPE_DEVICE;
  so.sizlBitmap = {kWidth, kHeight};
  const size_t planeBytes = 4 * size_t{p->pagePlaneBytes};

  RECTL page{0, 0, kWidth, kHeight};
  BRUSHOBJ brush{0x3366CC, nullptr, 0};
  bool ok = true;
  // After a refusal the && skips the remaining runs, which would leave a meaningless tiny time;
  // the check of ok further down returns before such a time is printed.
  const double fill = Best(5, [&] { ok = ok && DispatchBrushFill(&so, nullptr, nullptr, &page, nullptr, &brush, nullptr, 0x8484); });
  const double set = Best(5, [&] {
    for (BYTE* plane : p->pagePlanes) std::memset(plane, 0x5A, p->pagePlaneBytes);
  });

  // A 24-bpp A4 image, top-down and packed.
  const LONG pitch = (3 * kWidth + 3) & ~3;
  // A row is 3 * 4960 = 14880 bytes, already a multiple of 4, so the rows have no padding.
  std::vector<BYTE> image(static_cast<size_t>(pitch) * kHeight);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      BYTE* px = image.data() + static_cast<size_t>(y) * pitch + 3 * x;
      // The divisors keep each ramp within a byte over the whole page: the largest values are 247,
      // 250 and 249.
      px[0] = static_cast<BYTE>(x / 20), px[1] = static_cast<BYTE>(y / 28), px[2] = static_cast<BYTE>((x + y) / 48);
    }
  SURFOBJ src{};
  src.sizlBitmap = {kWidth, kHeight};
  src.iBitmapFormat = BMF_24BPP;
  src.iType = STYPE_BITMAP;
  src.lDelta = pitch;
  src.pvBits = src.pvScan0 = image.data();
  src.cjBits = static_cast<ULONG>(image.size());
  src.fjBitmap = BMF_TOPDOWN;
  RECTL from{0, 0, kWidth, kHeight};
  // Source and target rectangles have the same size, so the stretch call scales nothing.
  const double copy = Best(3, [&] {
    ok = ok && DispatchStretchBlt(&so, &src, nullptr, nullptr, &page, &from, &page, nullptr, nullptr, 0x0404, 0, 2);
  });
  // The vector zero-fills its memory here, before the clock, so memcpy is not charged for first
  // touching those pages.
  std::vector<BYTE> planesCopy(planeBytes);
  const double mem = Best(5, [&] {
    size_t at = 0;
    for (BYTE* plane : p->pagePlanes) std::memcpy(planesCopy.data() + at, plane, p->pagePlaneBytes), at += p->pagePlaneBytes;
  });
  if (!ok) {
    std::fprintf(stderr, "strata_render_kernels: a kernel refused the page\n");
    return 1;
  }
  std::printf("plane bytes %zu (four planes of %ld x %ld)\n", planeBytes, static_cast<long>(kWidth), static_cast<long>(kHeight));
  // Speed is the inverse of time, so the ratio is memset's time over the fill's: 1 ms against 4 ms
  // gives 0.25, just at the goal.
  std::printf("halftoned fill   %8.2f ms   memset %8.2f ms   fill speed / memset speed %.3f (goal >= 0.25)\n",
              fill * 1e3, set * 1e3, set / fill);
  std::printf("direct SRCCOPY   %8.2f ms   memcpy %8.2f ms   copy speed / memcpy speed %.4f\n", copy * 1e3, mem * 1e3,
              mem / copy);
  for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
  for (BYTE* plane : p->pagePlanes) GlobalFree(plane);
  FreeBrushCache(p->brushCache);
  KernelFree(p->ownBrush);
  FreeLibrary(colour);
  // The exit code is 0 when the fill meets its goal, 2 when it is too slow and 1 for the failures
  // above. The copy's ratio is only printed.
  return set / fill >= 0.25 ? 0 : 2;
}
