#pragma once
// The bit-block entry points: the engine draws on the band bitmap in the
// banding model; in the device-surface model the kernels draw, clip
// rectangle by clip rectangle, and what they refuse goes to the engine.
// Large stretches are drawn in pieces within the division limit and the
// scratch buffer.

#include <deque>
#include <vector>

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// The device of a drawing entry's surface (its dhpdev); null for another.
inline StrataPdev* PdevOf(const SURFOBJ* s) {
  auto* p = s ? reinterpret_cast<StrataPdev*>(s->dhpdev) : nullptr;
  return ValidPdev(p) ? p : nullptr;
}
// The band bitmap, locked, for the engine's drawing in the banding model.
// The band holds a GDI bitmap's bytes, B, G, R, which the colour module
// reads, while the colours GDI hands the device (its palette is PAL_RGB)
// keep red in the low byte: what a device-surface call brings is turned
// into the band's order here before the engine writes it.
struct Band {
  SURFOBJ* so = nullptr;
  explicit Band(StrataPdev* p) : so(p && p->bandSurface ? EngLockSurface(p->bandSurface) : nullptr) {}
  ~Band();
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  // The brush in the band's order (a copy, valid while the band is held):
  // a solid colour turned, a pattern under a translation into the band's
  // order; none as it is. Null when the copy cannot be made.
  BRUSHOBJ* Ink(BRUSHOBJ* brush);
  // The translation of `source`'s pixels into the band's order: a
  // device-colour source (no translation, or a trivial one) has its bytes
  // reversed; a translation into the device's colours gives the same colours
  // blue-low. Null with *ok false when it cannot be built.
  XLATEOBJ* Source(const SURFOBJ* source, XLATEOBJ* xlate, bool* ok);

 private:
  struct Table {
    XLATEOBJ obj;
    std::vector<ULONG> entries;
  };
  std::deque<BRUSHOBJ> solids_;
  std::deque<Table> tables_;
  std::vector<XLATEOBJ*> xlates_;
  std::vector<BRUSHOBJ*> patterns_;
};

BOOL StrataBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                  POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL StrataCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                    POINTL* sourcePoint);
BOOL StrataStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode);
BOOL StrataStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                         COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                         POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

BOOL DeviceStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4, bool withRop);
BOOL NeedsSourceTranslation(const SURFOBJ* source, XLATEOBJ* xlate);
// Orders a's edges, cuts it to b (taken in edge order); a is non-empty.
BOOL NormalizeAndClip(RECTL* a, const RECTL& b);
// The piece grid of a stretch: pieces across and down (for tests).
struct StretchGrid {
  LONG across, down;
  bool engine;
};
StretchGrid StretchGridOf(StrataPdev* pdev, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, const RECTL& dest,
                          const RECTL& sourceRect, DWORD rop4, bool withRop);
// A piece's edges on one axis: edge i of k along the destination (or the
// source, whichever is longer), the other mapped, all within the caller's.
void PieceEdges(LONG s0, LONG s1, LONG d0, LONG d1, LONG k, LONG i, LONG* s, LONG* d);
