#pragma once
// The render kernels of the device-surface model: raster operations as the
// kernels' one-byte RopCodes, the page planes they write, the dispatch to
// the kernel family of the job (colour or black-only, one bit a pixel) and
// the fill, pattern-blit and stretch kernels. Every kernel called without a
// destination rectangle only answers whether it would draw the operation.

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// RopCode: bit 7 the operand is the pattern (else the source); bit 3 a
// constant or the destination; bit 6 the operand inverted; bits 4-5 copy,
// AND, OR or XNOR with the destination; bit 0 the result inverted. Ink
// sense: 1 is colorant.
extern const BYTE* const kRop3ToRopCode;  // 256 entries
inline BYTE Rop3ToRopCode(ULONG rop3) { return kRop3ToRopCode[rop3 & 0xFF]; }
// The pair of a ROP4: the foreground code (where a mask is 1) high, the
// background low.
inline WORD RopPairOf(ULONG rop4) {
  return static_cast<WORD>(Rop3ToRopCode(rop4 & 0xFF) << 8 | Rop3ToRopCode((rop4 >> 8) & 0xFF));
}
constexpr bool ReadsDest(BYTE code) { return (code & 0x33) != 0; }
// The rule bytewise: x the operand's ink bits, d the destination's.
inline BYTE RopByte(BYTE code, BYTE x, BYTE d) {
  BYTE r;
  if (code & 0x08) {
    r = (code & 0x33) ? d : code == 0x0C ? 0 : 0xFF;
  } else {
    if (code & 0x40) x = static_cast<BYTE>(~x);
    switch (code & 0x30) {
      case 0x00: r = x; break;
      case 0x10: r = x & d; break;
      case 0x20: r = x | d; break;
      default: r = static_cast<BYTE>(~(x ^ d)); break;
    }
  }
  return (code & 1) ? static_cast<BYTE>(~r) : r;
}

// The write masks of a span [left, right) of one-bit pixels (two-bit:
// four pixels a byte, both bits of each); an empty `first` (n = 1) means
// nothing to draw, last 0 leaves the byte holding pixel `right`.
struct SpanMasks {
  LONG bytes;
  BYTE first, last;
};
SpanMasks SpanMasksOf(LONG left, LONG right, bool twoBit = false);
// The plane byte of pixel x and the pixel's bit offset in it.
inline LONG PixelByte(LONG x, bool twoBit) { return twoBit ? x >> 2 : x >> 3; }
inline int PixelBit(LONG x, bool twoBit) { return twoBit ? 2 * (x & 3) : (x & 7); }
bool TwoBitPlanes(const StrataPdev* pdev);

// The device of a drawing surface (its dhpdev, or a device surface's
// dhsurf); null for anything else.
StrataPdev* KernelPdev(SURFOBJ* surface);

// The page planes of the device's family.
struct PagePlanes {
  BYTE* planes[4];
  LONG firstPlane;    // 0 colour, 3 black-only
  DWORD bytesPerLine;
  LONG width, lines;  // pixels a line, lines a plane
};
PagePlanes PagePlanesOf(const StrataPdev* pdev);
// A surface rectangle mapped into the planes and cut to them; FALSE when
// nothing of it lies on them.
BOOL MapToPlanes(StrataPdev* pdev, const RECTL& surface, RECTL* plane, bool shifted = false);
// The page's turn (the turn kinds of the turning routines).
enum PageTurn { kNoTurn, kQuarterA, kQuarterB, kHalfTurn };
PageTurn PageTurnOf(const StrataPdev* pdev);
bool Fine600(const StrataPdev* pdev);
bool Fine300(const StrataPdev* pdev);
// The pattern set the colour kernels read (1: the second).
int PatternSetOf(const StrataPdev* pdev);
// The colour module's conversion of a 24-bpp top-down source into a plane
// set (the colour or gray entry by `colour`).
DWORD ConvertToPlanes(StrataPdev* pdev, bool colour, HANDLE transform, const BYTE* bits,
                      const StrataBitmapHeader* info, const RECTL& src, const RECTL& dst, StrataPlaneSet* set,
                      const RECTL& clip, ScreenSet* screens);

// A mask as the kernels read it: rows, pitch, the row bit of the piece's
// first pixel, and whether each mask row serves two plane lines (fine
// modes). `owned` is a fetched copy the caller frees.
struct MaskRows {
  const BYTE* rows = nullptr;
  LONG pitch = 0, count = 0;
  LONG bit0 = 0;      // row bit of plane pixel `left`
  LONG firstRow = 0;  // row of the piece's first line
  LONG parity = 0;    // first line odd, when each row serves two
  bool twice = false;
  bool twoBit = false;  // rows of doubled bits against two-bit planes
  BYTE* owned = nullptr;
};
// The mask for the mapped piece `r` with the mask origin of its top-left;
// false without memory.
bool FetchKernelMask(StrataPdev* pdev, SURFOBJ* mask, const POINTL* origin, const RECTL& r, MaskRows* m);
// n mask bytes aligned to the plane bytes from the byte of pixel `left`, of
// piece line `line`.
void AlignedMask(const MaskRows& m, LONG line, LONG left, LONG n, BYTE* out);

// Per-blit tile of a pattern brush.
struct BrushTileCache {
  StrataBrush* brush;
  SURFOBJ* pattern;
  SURFOBJ* mask;
  SURFOBJ* widePattern;
  SURFOBJ* wideMask;
  StrataBitmapHeader* bitmapInfo;  // followed by room for 256 colours
  DWORD bitsPerPixel;
};

BOOL DispatchBrushFill(SURFOBJ* surface, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                       BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair);
BOOL DispatchPatternBlt(SURFOBJ* surface, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush,
                        const POINTL* brushOrigin, WORD pair, BrushTileCache* cache);
BOOL DispatchStretchBlt(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                        const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush,
                        WORD pair, DWORD reserved, DWORD mode);

BOOL BrushFillCmyk1(SURFOBJ* surface, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair);
BOOL BrushFillMono1(SURFOBJ* surface, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair);
BOOL PatternBltCmyk1(SURFOBJ* surface, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin,
                     WORD pair, BrushTileCache* cache);
BOOL PatternBltMono1(SURFOBJ* surface, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin,
                     WORD pair, BrushTileCache* cache);
BOOL StretchBltCmyk1(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush, WORD pair,
                     DWORD reserved, DWORD mode);
BOOL StretchBltMono1(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush, WORD pair,
                     DWORD reserved, DWORD mode);

BOOL BrushFillCmyk2(SURFOBJ* surface, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair);
BOOL BrushFillMono2(SURFOBJ* surface, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair);
BOOL PatternBltCmyk2(SURFOBJ* surface, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin,
                     WORD pair, BrushTileCache* cache);
BOOL PatternBltMono2(SURFOBJ* surface, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin,
                     WORD pair, BrushTileCache* cache);
BOOL StretchBltCmyk2(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush, WORD pair,
                     DWORD reserved, DWORD mode);
BOOL StretchBltMono2(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush, WORD pair,
                     DWORD reserved, DWORD mode);

BOOL PrepareBrushTile(StrataPdev* pdev, const RECTL* rect, BRUSHOBJ* brush, WORD pair, const POINTL* brushOrigin,
                      BrushTileCache* cache);
void FreeBrushTile(StrataPdev* pdev, BrushTileCache* cache);
// dst[i] |= src[i] for n bytes; n.
size_t OrBytes(BYTE* dst, const BYTE* src, size_t n);
// The surface's row pitch differs from the packed DIB pitch of its width.
BOOL IsUnpackedSurface(const SURFOBJ* surface, const void* unused = nullptr);
