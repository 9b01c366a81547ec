/*
 * Stands up a zeroed StrataPdev with just enough filled in for drawing code to run, and gives
 * tests the means to predict and read the result. The Page constructor sets resolution and flags
 * first, since plane sizes and screens follow from them, and the destructor releases what was
 * built. Levels and Screened together predict the dots of a flat colour, which Bit then reads from
 * the planes.
 */
#pragma once
// A page of the device-surface model without a job: a device record with
// its page planes, screens, brush cache and the colour module stand-in
// (its colour conversion counted and made plain: ink = 255 - RGB with the
// grey part in black), for tests that draw through the kernels and entry
// points and read the planes back.

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/screens.h"
#include "platform/gdi/engine.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace ze::testing {

// One counter for every Page in the program. Nothing here resets it, so a test must zero it or
// compare before and after.
inline int g_colourCalls = 0;
// Reads three 16-bit words a pixel, using their high bytes, and writes four. Multiplying by 257
// spreads 0..255 over the full word, so 255 becomes 65535.
inline BOOL WINAPI CountingTranslate(HANDLE, const WORD* in, DWORD count, DWORD, WORD* out, DWORD) {
  ++g_colourCalls;
  for (DWORD i = 0; i < count; ++i) {
    const int c = 255 - (in[3 * i] >> 8), m = 255 - (in[3 * i + 1] >> 8), y = 255 - (in[3 * i + 2] >> 8);
    const int k = std::min({c, m, y});
    const int ink[4] = {c - k, m - k, y - k, k};
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<WORD>(ink[j] * 257);
  }
  return TRUE;
}

struct Page {
  std::unique_ptr<StrataPdev> p{new StrataPdev()};
  SURFOBJ so{};
  HMODULE colour = nullptr;
  LONG width, height;

  Page(bool colourJob, LONG w = 256, LONG h = 64, SHORT resolution = 600, WORD flags = 0) : width(w), height(h) {
    // Zeroing leaves every pointer null, so the destructor can tell unused members from filled
    // ones.
    std::memset(p.get(), 0, sizeof *p);
    p->signature = p->signature2 = kPdevTag;
    p->devmode.pub.dmOrientation.set(1);
    DmSet32(p->devmode, dmo::nupColumns, 1);
    DmSet32(p->devmode, dmo::nupRows, 1);
    DmSet16(p->devmode, dmo::colourMode, colourJob ? 1 : 8);
    DmSet16(p->devmode, dmo::monoBrightness, 128);
    DmSet16(p->devmode, dmo::monoContrast, 128);
    DmSet16(p->devmode, dmo::optionWord, 0x8);  // patterns at their own size
    p->resolution = resolution;
    p->resolutionFlags = flags;
    p->pageWidth = p->surfaceWidth = w;
    p->pageHeight = p->surfaceHeight = h;
    // Mirrors StrataPlaneFactor for the device-surface model.
    const LONG factor = (resolution == 600 && (flags & 1)) ? 2 : (resolution == 300 && (flags & 0x10)) ? 4 : 1;
    const LONG planeW = resolution == 300 && (flags & 0x10) ? 2 * w : w;
    p->planeWidthPixels = static_cast<DWORD>(planeW);
    const bool twoBit = flags & 0x2;
    p->bytesPerLine = static_cast<DWORD>(twoBit ? (planeW + 3) / 4 : (planeW + 7) / 8);
    // For factor 4 the line is already twice as wide, so only twice the lines are needed: 256 x 64
    // at 300 with flag 0x10 gives 64 bytes by 128 lines, 8192 in all.
    p->pagePlaneBytes = p->bytesPerLine * static_cast<DWORD>(h * (factor == 4 ? 2 : factor));
    // All four planes exist even for a mono page, so Noise and Snapshot work on any of them.
    for (int i = 0; i < 4; ++i) p->pagePlanes[i] = static_cast<BYTE*>(GlobalAlloc(GPTR, p->pagePlaneBytes));
    auto build = [&](ScreenSet* dst, const ScreenSet* src, int turn) {
      if (twoBit) BuildTwoBitScreenSet(p.get(), src, dst, kDefaultCurves, turn, 0, 0);
      else BuildScreenSet(dst, src, kDefaultCurves, turn, 0, 0);
    };
    // The screens are selected from the record itself, so its resolution, flags and devmode must
    // be set by now.
    build(&p->screenSets[kColourScreens], SelectColorScreens(p.get()), 0);
    build(&p->screenSets[kColourTurnedScreens], SelectColorScreens(p.get()), 1);
    build(&p->screenSets[kMonoScreens], SelectMonoScreens(p.get()), 0);
    build(&p->screenSets[kMonoTurnedScreens], SelectMonoScreens(p.get()), 1);
    p->brushCache = CreateBrushCache();
    p->ownBrushColor = 0xFFFFFFFF;
    p->divisionLimit = 0x80000;
    colour = LoadStrataModule(u"ZEHSCMSU.DLL");
    static const char* const kNames[] = {"CopyColorTransformMToH", "FreeColorTransform", "TranslateColors",
                                         "TranslateRGBBitmapBits", "TranslateRGBBitmapToBinary",
                                         "TranslateStretchRGBBitmapToBinary", "TranslateStretchRGBBitmapToGrayBinary"};
    // The position of a name is its index in colorEntries, so the order of the list matters. If
    // the module does not load, the entries stay null.
    for (int i = 0; colour && i < 7; ++i) p->colorEntries[i] = ze::ProcAddress<void*>(colour, kNames[i]);
    // Has to follow the loop, which would otherwise put the module's own function back.
    p->colorEntries[kTranslateColors] = reinterpret_cast<void*>(CountingTranslate);
    so.dhpdev = reinterpret_cast<DHPDEV>(p.get());
    so.dhsurf = reinterpret_cast<DHSURF>(p.get());
    so.iType = STYPE_DEVICE;
    so.sizlBitmap = {w, h};
  }
  // A Page can be neither copied nor moved, because it has a unique_ptr and its own destructor, so
  // the raw pointers in so stay valid for its lifetime.
  ~Page() {
    for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
    for (BYTE* plane : p->pagePlanes) GlobalFree(plane);
    FreeBrushCache(p->brushCache);
    KernelFree(p->ownBrush);
    KernelFree(p->scratchBuffer);
    if (colour) FreeLibrary(colour);
  }
  StrataPdev* operator->() { return p.get(); }
  // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1. Coordinates count plane pixels
  // and lines and are not range checked.
  bool Bit(int plane, LONG x, LONG y) const {
    return (p->pagePlanes[plane][static_cast<size_t>(y) * p->bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  // A two-bit pixel of a plane (of a snapshot when given).
  unsigned Pixel2(int plane, LONG x, LONG y, const std::vector<BYTE>* from = nullptr) const {
    const BYTE* rows = from ? from->data() : p->pagePlanes[plane];
    // Four pixels share a byte, the leftmost in the top bits: x = 5 is byte 1 shifted down by 4.
    return (rows[static_cast<size_t>(y) * p->bytesPerLine + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
  }
  void Set(int plane, LONG x, LONG y, bool v) {
    BYTE& b = p->pagePlanes[plane][static_cast<size_t>(y) * p->bytesPerLine + (x >> 3)];
    b = static_cast<BYTE>(v ? b | (0x80 >> (x & 7)) : b & ~(0x80 >> (x & 7)));
  }
  // A single generator runs through all planes, so they differ from each other, yet the same seed
  // repeats the same page.
  void Noise(unsigned seed) {
    std::mt19937 rng(seed);
    for (BYTE* plane : p->pagePlanes)
      for (DWORD i = 0; i < p->pagePlaneBytes; ++i) plane[i] = static_cast<BYTE>(rng());
  }
  // Returns a copy, which later drawing does not change.
  std::vector<BYTE> Snapshot(int plane) const {
    return std::vector<BYTE>(p->pagePlanes[plane], p->pagePlanes[plane] + p->pagePlaneBytes);
  }
  // The halftone tile bit of a screened level on this page's grid.
  bool Screened(int plane, BYTE level, LONG x, LONG y, bool mono = false) const {
    const ScreenPlane& sp = p->screenSets[mono ? kMonoScreens : kColourScreens].planes[plane];
    // Level 0 gives no dot at all, since no cell is below it. The tile starts at page pixel 0, 0.
    return sp.cells[(y % sp.height) * sp.rowBytes + (x % sp.width)] < level;
  }
};

// The stand-in's conversion of RGB (red in the low byte) to ink levels.
inline void Levels(ULONG rgb, BYTE out[4]) {
  // 0x4080C0 has red 0xC0, so c, m, y are 63, 127, 191 and k is 63, giving 0, 64, 128, 63: the
  // values of CountingTranslate before its scaling by 257.
  const int c = 255 - static_cast<int>(rgb & 0xFF), m = 255 - static_cast<int>((rgb >> 8) & 0xFF),
            y = 255 - static_cast<int>((rgb >> 16) & 0xFF);
  const int k = std::min({c, m, y});
  out[0] = static_cast<BYTE>(c - k), out[1] = static_cast<BYTE>(m - k), out[2] = static_cast<BYTE>(y - k);
  out[3] = static_cast<BYTE>(k);
}

}  // namespace ze::testing
