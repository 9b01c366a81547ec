/*
 * Turns a GDI brush and a pair of ROP codes into HP-GL/2 fill state, then draws rectangles with
 * it. FillWithBrush sets the merge control, has SelectBrushFill choose a brush pattern, a grey
 * dither or a solid fill, and only then runs the caller's fill. Patterns of both kinds go out
 * through WriteUserPattern, after their id has been selected. What the printer holds is mirrored
 * in the pdev's cache and downloaded fields, so code that changes a pen or pattern has to keep
 * them in step. Fills end by testing kStatusWriteFailed, which stands in for a check of each
 * single write.
 */
#include "driver/pcl/gdi/vector_fills.h"

#include <cstring>
#include <numeric>
#include <vector>

#include "driver/common/gdi/clip_rects.h"
#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_road.h"

namespace {

// Patterns above this many bytes of bits are not built.
constexpr ULONGLONG kMaxPatternBytes = 64ull << 20;

bool Colour(PclPdev* p) { return p->devmode.colorOutput.get() == 1; }
bool IsHatch(const PclRealizedBrush* b) { return b && b->style < HS_DDI_MAX; }

// A pixel's colour value: indices through the colour table, 24-bit pixels
// as byte0 << 16 | byte1 << 8 | byte2.
ULONG PixelValue(const PclRealizedBrush* b, LONG x, LONG y) {
  const BYTE* row = b->bits + static_cast<size_t>(y) * b->patternStride;
  ULONG v;
  switch (b->format) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
    case BMF_1BPP: v = row[x / 8] >> (7 - x % 8) & 1; break;
    case BMF_4BPP: v = row[x / 2] >> (x % 2 ? 0 : 4) & 0xF; break;
    case BMF_8BPP: v = row[x]; break;
    default: return static_cast<ULONG>(row[3 * x]) << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
  }
  // An index beyond the table is returned unchanged, so a brush without a colour table yields its
  // raw indices.
  return v < b->colourCount ? BrushColours(b)[v] & 0xFFFFFF : v;
}

// The first two distinct colours, larger first; -1 second for one colour.
void TwoColours(const PclRealizedBrush* b, LONG out[2]) {
  out[0] = static_cast<LONG>(PixelValue(b, 0, 0));
  out[1] = -1;
  // The scan stops at the first pixel that differs, so further colours are not seen. Pixel values
  // never exceed 0xFFFFFF, which keeps -1 free to mean "no second colour".
  for (LONG y = 0; y < b->height; ++y)
    for (LONG x = 0; x < b->width; ++x) {
      const LONG v = static_cast<LONG>(PixelValue(b, x, y));
      if (v == out[0]) continue;
      out[1] = v;
      if (out[1] > out[0]) std::swap(out[0], out[1]);
      return;
    }
}

// The test c >= 0 rejects the -1 of a one-colour brush, so such a brush never counts as grey in
// BrushGreyRoad.
bool Neutral(LONG c) { return c >= 0 && (c & 0xFF) == (c >> 8 & 0xFF) && (c & 0xFF) == (c >> 16 & 0xFF); }

// Both first colours neutral greys, in colour mode with neutral greys asked
// for.
bool BrushGreyRoad(PclPdev* p, const PclRealizedBrush* b) {
  if (p->raster || !Colour(p) || !(p->devmode.detailBits.get() & 0x2) || !p->matrix || !p->matrixWidth) return false;
  LONG two[2];
  TwoColours(b, two);
  return Neutral(two[0]) && Neutral(two[1]);
}

// Tiles the mask over the brush: y wraps at the mask's height, x at its stride in bits. Without a
// mask every pixel reads as set.
bool MaskBit(const PclRealizedBrush* b, LONG x, LONG y) {
  if (!b->maskHeight || !b->maskStride) return true;
  const BYTE* row = BrushAt(b, b->maskRows) + static_cast<size_t>(y % b->maskHeight) * b->maskStride;
  const LONG bits = static_cast<LONG>(b->maskStride * 8);
  x %= bits;
  return row[x / 8] >> (7 - x % 8) & 1;
}

// The count covers the 12-byte header as well as the bits, so exactly bytes + 12 bytes have to
// follow at once: 32 bytes of pattern are announced as 44.
BOOL WritePatternCommand(PclPdev* p, DWORD bytes) {
  SwitchToPcl(p);
  char v[16];
  FormatText(v, sizeof v, "%u", static_cast<unsigned>(bytes + 12));
  return PclEmitEscape(p, "\x1B*c", 'W', v, TRUE);
}

// Bit 0 is the top bit of byte 0. The index y * width + x used by the callers matches packed rows
// only while the width is a multiple of 8.
bool SetBit(std::vector<BYTE>& bits, ULONGLONG at) {
  bits[at / 8] |= static_cast<BYTE>(0x80 >> (at % 8));
  return true;
}

// The page transform of a rectangle's extent, with the per-mille scale.
LONG Scaled(const PclPdev* p, LONG v) {
  if (!(p->devmode.detailBits.get() & kDetailDriverScaling) || p->scale == 1000) return v;
  const LONG s = static_cast<LONG>(static_cast<LONGLONG>(v) * p->scale / 1000);
  // A nonzero extent keeps its sign and at least one unit: at scale 500, 7 becomes 3, while 1
  // would truncate to 0 and is put back to 1.
  return s ? s : (v > 0 ? 1 : v < 0 ? -1 : 0);
}

BOOL RelativeRect(PclPdev* p, const RECTL& r, LONG w, LONG h, BOOL transparent) {
  if (transparent) WriteHpgl(p, "TR");
  MovePenUp(p, r.left, r.top);
  SetRotation(p, p->vec.pageAngle);
  BOOL ok = WriteRelativeRect(p, w, h);
  SetRotation(p, p->vec.pageAngle);
  // TR0 is written even when the rectangle failed, or the transparency mode would carry over to
  // later fills.
  if (transparent) ok = WriteHpgl(p, "TR0") && ok;
  return ok && !(p->status & kStatusWriteFailed);
}

}  // namespace

// Only the low byte counts. 0xFF stands at both ends of the table and is found as 0, never as 16.
LONG Rop3Index(ULONG rop3) {
  for (LONG i = 0; i < 17; ++i)
    if (kRop3Table[i] == (rop3 & 0xFF)) return i;
  return 13;
}

// The weights add up to 256, so white gives 255 and pure red 255 * 77 >> 8 = 76. The result stays
// below kBrushPatternId, which lets it serve as the id of a grey pattern.
ULONG Luminance(ULONG c) { return ((c >> 8 & 0xFF) * 151 + (c >> 16 & 0xFF) * 28 + (c & 0xFF) * 77) >> 8; }

// The top byte is dropped, so 0xFFFFFFFF would be judged as white; the callers here pass 0x7F7F7F
// in its place.
bool GreyRoad(PclPdev* p, ULONG colour) {
  const ULONG c = colour & 0xFFFFFF;
  return GetEffectiveColorMode(p, nullptr, nullptr, &c, 1) == 0;
}

PclRealizedBrush* PatternOf(BRUSHOBJ* brush) {
  if (!brush || brush->iSolidColor != 0xFFFFFFFF) return nullptr;
  // pvRbrush is null until the brush has been realized; BRUSHOBJ_pvGetRbrush then makes GDI
  // realize it and can return null.
  auto* r = static_cast<PclRealizedBrush*>(brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush));
  return r && r->width > 0 && r->height > 0 ? r : nullptr;
}

// Off the grey road a colour is just a pen pair. On it the pens become white and black, and the
// colour is drawn as a one-bit dither whose pattern id is its luminance. 0xFFFFFFFF, a brush
// without a solid colour, is taken as mid-grey.
BOOL SelectFillColor(PclPdev* p, ULONG colour, BOOL selectForeground) {
  if (!p->matrix || !p->matrixWidth || !p->matrixHeight || !GreyRoad(p, colour == 0xFFFFFFFF ? 0x7F7F7F : colour))
    return SetPenPair(p, colour, selectForeground);
  SetPenColor(p, 0xFFFFFF, 0);
  SetPenColor(p, 0x000000, 1);
  const LONG lum = static_cast<LONG>(Luminance(colour == 0xFFFFFFFF ? 0x7F7F7F : colour));
  if (lum == p->cache.patternId && !p->refresh) return TRUE;
  p->cache.pattern = kUnsent;
  // Rows have to be whole bytes, so the matrix is repeated across: a 12-wide matrix gives 24
  // pixels, 3 bytes a row.
  const LONG w = static_cast<LONG>(LeastCommonMultiple(8, p->matrixWidth)), h = static_cast<LONG>(p->matrixHeight);
  std::vector<BYTE> bits(static_cast<size_t>(w) * h / 8);
  // A bit is set where the luminance is below the threshold: for 127, a threshold of 200 sets it
  // and one of 100 does not, so darker greys set more bits.
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      if (static_cast<ULONG>(lum) < p->matrix[y * p->matrixWidth + x % p->matrixWidth])
        SetBit(bits, static_cast<ULONGLONG>(y) * w + x);
  // A PCL pattern download attaches to the id current at that moment, so the id goes first.
  SetPatternId(p, lum);
  return WriteUserPattern(p, nullptr, bits.data(), w, h, static_cast<DWORD>(bits.size()), 0);
}

BOOL WriteUserPattern(PclPdev* p, const PclRealizedBrush* brush, const BYTE* bits, LONG width, LONG height,
                      DWORD bytes, BYTE continuation) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return FALSE;
  std::vector<BYTE> halved;
  if (IsHatch(brush) && p->resolution != 300 && (width > 8 || height > 8) && width % 8 == 0) {
    halved.assign(bits, bits + bytes);
    // The second halving happens only at 1200 dpi: a 32x32 hatch becomes 16x16 at 600 dpi and 8x8
    // at 1200. Asking for a width divisible by 16 keeps the halved rows whole bytes.
    for (int pass = 0; pass < 2 && (width > 8 || height > 8) && width % 16 == 0 && height % 2 == 0; ++pass) {
      if (pass == 1 && p->resolution != 1200) break;
      DWORD rowBytes = 0;
      const DWORD rows = DownsampleRow2x2(static_cast<DWORD>(width), halved.data(), 0, static_cast<DWORD>(height),
                                          &rowBytes);
      width /= 2, height = static_cast<LONG>(rows);
      bytes = rowBytes * rows;
      halved.resize(bytes);
    }
    bits = halved.data();
  }
  // A null brush means a grey dither, which is built for the device's own dots.
  const WORD res = static_cast<WORD>(brush ? 300 : p->resolution);
  // Sizes and resolutions go high byte first: 600 is sent as 0x02, 0x58.
  const BYTE header[12] = {static_cast<BYTE>(brush && !BrushGreyRoad(p, brush) ? 21 : 20), continuation, 1, 0,
                           static_cast<BYTE>(height >> 8), static_cast<BYTE>(height), static_cast<BYTE>(width >> 8),
                           static_cast<BYTE>(width), static_cast<BYTE>(res >> 8), static_cast<BYTE>(res),
                           static_cast<BYTE>(res >> 8), static_cast<BYTE>(res)};
  WritePatternCommand(p, bytes);
  DWORD written;
  PclWriteSpool(p, header, sizeof header, &written);
  const BOOL ok = bytes ? PclWriteSpool(p, bits, bytes, &written) : TRUE;
  // The pattern behind an id may have changed, so the cached fill type is dropped and the next
  // SetFillType is sent even for the same id.
  p->cache.fillType[0] = kUnsent;
  return ok && !(p->status & kStatusWriteFailed);
}

// Sets the two pens and sends the bits only if the printer does not hold this brush yet. The pens
// come before that check because a fill in between may have changed them while the pattern stayed.
BOOL DownloadBrushPattern(PclPdev* p, const PclRealizedBrush* b, BOOL transparent, BOOL useMask) {
  (void)transparent;
  const bool maskColours = useMask && b->format == BMF_1BPP && b->maskHeight && b->colourCount >= 2;
  LONG two[2];
  if (maskColours) {
    const LONG e0 = static_cast<LONG>(BrushColours(b)[0] & 0xFFFFFF), e1 = static_cast<LONG>(BrushColours(b)[1] & 0xFFFFFF);
    two[0] = std::max(e0, e1), two[1] = std::min(e0, e1);
  } else {
    TwoColours(b, two);
  }
  const bool grey = BrushGreyRoad(p, b);
  // Under merge control 0xA0 the pens keep their colours as they are: the
  // dark-colour substitution is off for them.
  const WORD substitution = p->devmode.tonerSave.get();
  if (p->cache.mergeRop == 0xA0) p->devmode.tonerSave.set(0);
  if (grey) {
    SetPenColor(p, 0xFFFFFF, 0);
    SetPenColor(p, 0x000000, 1);
  } else if (maskColours) {
    const LONG e1 = static_cast<LONG>(BrushColours(b)[1] & 0xFFFFFF);
    // Entry 1 keeps its colour and entry 0 becomes white, which TR mode leaves transparent. Set
    // bits mark the smaller value, so entry 1 belongs in pen 0 when it is the larger of the two
    // and in pen 1 when it is the smaller.
    const bool e1Larger = e1 >= two[0];
    SetPenColor(p, e1Larger ? e1 : 0xFFFFFF, 0);
    SetPenColor(p, e1Larger ? 0xFFFFFF : e1, 1);
  } else {
    SetPenColor(p, static_cast<DWORD>(two[0]), 0);
    // A one-colour brush puts its colour in both pens and so prints solid whatever its bits.
    SetPenColor(p, static_cast<DWORD>(two[1] < 0 ? two[0] : two[1]), 1);
  }
  p->devmode.tonerSave.set(substitution);
  // A hatch is recognised by its style and both colours, other brushes by a nonzero id.
  const bool held = (b->style < HS_DDI_MAX && b->style == p->downloadedStyle && two[0] == p->downloadedColours[0] &&
                     two[1] == p->downloadedColours[1]) ||
                    (b->brushId && b->brushId == p->downloadedBrush);
  if (held && !p->refresh && !p->brushIdsWrapped) return TRUE;
  p->brushIdsWrapped = false;
  p->downloadedBrush = b->brushId;
  p->downloadedStyle = b->style;
  p->downloadedColours[0] = two[0], p->downloadedColours[1] = two[1];
  p->cache.pattern = kUnsent;

  ULONGLONG w, h;
  if (!grey || two[0] == 0 || two[0] == 255) {
    w = LeastCommonMultiple(8, static_cast<DWORD>(b->width));
    h = static_cast<ULONGLONG>(b->height);
  } else {
    // The tile has to repeat both the brush and the matrix without a seam: an 8x8 brush with a
    // 12x12 matrix gives 24x24.
    w = LeastCommonMultiple(p->matrixWidth, static_cast<DWORD>(b->width));
    h = LeastCommonMultiple(p->matrixHeight, static_cast<DWORD>(b->height));
    w = LeastCommonMultiple(8, static_cast<DWORD>(w));  // rows are whole bytes
  }
  if (w > 0xFFFF || h > 0xFFFF || w * h / 8 > kMaxPatternBytes) return FALSE;
  std::vector<BYTE> bits(static_cast<size_t>(w * h / 8));
  const bool equalEntries = maskColours && two[0] == two[1];
  const bool single = two[1] < 0;
  for (ULONGLONG y = 0; y < h; ++y)
    for (ULONGLONG x = 0; x < w; ++x) {
      const LONG bx = static_cast<LONG>(x % b->width), by = static_cast<LONG>(y % b->height);
      const LONG v = static_cast<LONG>(PixelValue(b, bx, by));
      bool on;
      if (grey)
        on = Luminance(static_cast<ULONG>(v)) <
             p->matrix[(y % p->matrixHeight) * p->matrixWidth + x % p->matrixWidth];
      else
        on = v < two[0] || (equalEntries && v == two[0]);
      if (useMask && single && !MaskBit(b, bx, by)) on = true;
      if (on) SetBit(bits, y * w + x);
    }
  SetPatternId(p, kBrushPatternId);
  const DWORD total = static_cast<DWORD>(bits.size());
  BOOL ok = TRUE;
  // 70000 bytes go as 32755, 32755 and 4490, the later blocks marked as continuations. With its
  // header a full block counts 32767 bytes.
  for (DWORD at = 0; ok && (at < total || at == 0); at += kPatternBlock) {
    ok = WriteUserPattern(p, b, bits.data() + at, static_cast<LONG>(w), static_cast<LONG>(h),
                          std::min(kPatternBlock, total - at), at ? 1 : 0);
    if (!total) break;
  }
  return ok;
}

BOOL SelectBrushFill(PclPdev* p, BRUSHOBJ* brush) {
  if (PclRealizedBrush* b = PatternOf(brush)) {
    if (!DownloadBrushPattern(p, b, FALSE, FALSE)) return FALSE;
    return SetFillType(p, 22, kBrushPatternId, 0);
  }
  const ULONG colour = brush ? brush->iSolidColor : 0;
  if (!SelectFillColor(p, colour, FALSE)) return FALSE;
  // Repeats the choice made in SelectFillColor, so the fill type names the luminance id selected
  // there.
  if (p->matrix && p->matrixWidth && GreyRoad(p, colour == 0xFFFFFFFF ? 0x7F7F7F : colour))
    return SetFillType(p, 22, static_cast<LONG>(Luminance(colour == 0xFFFFFFFF ? 0x7F7F7F : colour)), 0);
  return SetFillType(p, 1, 0, 0);
}

BOOL FillWithBrush(PclPdev* p, BRUSHOBJ* brush, LONG fg, LONG bg, const std::function<BOOL()>& fill) {
  if (fg == bg) {
    SetMergeControl(p, fg);
  } else if (bg == 0xAA && (fg == 0xA0 || fg == 0xF0 || fg == 0xFA)) {
    // A background of 0xAA leaves the destination as it is. A brush without a mask falls through
    // to the ordinary fill below with this merge control in force.
    SetMergeControl(p, fg);
    PclRealizedBrush* b = PatternOf(brush);
    if (b && b->maskHeight) {
      if (!DownloadBrushPattern(p, b, TRUE, TRUE) || !SetFillType(p, 22, kBrushPatternId, 0)) return FALSE;
      WriteHpgl(p, "TR");
      const BOOL ok = fill();
      WriteHpgl(p, "TR0");
      return ok && !(p->status & kStatusWriteFailed);
    }
  } else {
    return FALSE;
  }
  if (!SelectBrushFill(p, brush)) return FALSE;
  return fill() && !(p->status & kStatusWriteFailed);
}

BOOL FillRectScaled(SURFOBJ* target, const RECTL* r, BOOL transparent) {
  PclPdev* p = PdevOfSurface(target);
  if (!p) return FALSE;
  return RelativeRect(p, *r, Scaled(p, r->right - r->left), Scaled(p, r->top - r->bottom), transparent);
}

BOOL FillRectSized(SURFOBJ* target, const RECTL* r, LONG height, LONG width) {
  PclPdev* p = PdevOfSurface(target);
  return p ? RelativeRect(p, *r, width, height, FALSE) : FALSE;
}

BOOL FillRectCorners(SURFOBJ* target, const RECTL* r) {
  PclPdev* p = PdevOfSurface(target);
  if (!p) return FALSE;
  MovePenUp(p, r->left, r->top);
  // Mapping both corners gives rectangles that share an edge the same plotter coordinate for it.
  // The plotter's y runs against the device's, hence the reversed signs for dy below.
  const POINTL a = PlotterPoint(p, r->left, r->top), b = PlotterPoint(p, r->right, r->bottom);
  LONG dx = b.x - a.x, dy = b.y - a.y;
  // A rectangle with extent never vanishes in the mapping.
  if (!dx && r->right != r->left) dx = r->right > r->left ? 1 : -1;
  if (!dy && r->bottom != r->top) dy = r->bottom > r->top ? -1 : 1;
  return WriteRelativeRect(p, dx, dy) && !(p->status & kStatusWriteFailed);
}

BOOL FillClipRegionRects(SURFOBJ* target, const RECTL* dest, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
                         const LONG rop[2]) {
  (void)origin;
  PclPdev* p = PdevOfSurface(target);
  if (!p || (p->status & kStatusWriteFailed) || !clip) return FALSE;
  // The size is judged as 24-bit data: 104x104 takes 32448 bytes and passes, 105x105 takes 33075
  // and is refused.
  if (PclRealizedBrush* b = PatternOf(brush); b && 3ull * b->width * b->height > kPatternBlock) return FALSE;
  // rop holds table indices from 0 to 16, not ROP codes.
  const LONG fg = kRop3Table[rop[0]], bg = kRop3Table[rop[1]];
  // FillWithBrush would refuse such a pair too, but only after the window and palette had been
  // sent.
  if (fg != bg && !(bg == 0xAA && (fg == 0xA0 || fg == 0xF0 || fg == 0xFA))) return FALSE;
  SetInputWindow(p, *dest);
  SelectPalette(p, 5);
  // dest may be mirrored; the intersection below needs its edges in order.
  const RECTL d{std::min(dest->left, dest->right), std::min(dest->top, dest->bottom),
                std::max(dest->left, dest->right), std::max(dest->top, dest->bottom)};
  return FillWithBrush(p, brush, fg, bg, [&]() -> BOOL {
    SetRotation(p, p->vec.pageAngle);
    ForEachClipRect(clip, [&](const RECTL& rect) -> BOOL {
      RECTL piece;
      // A rectangle outside dest returns TRUE so that the walk goes on to the next one.
      if (!IntersectRectAdjustOrigin(&rect, &d, &piece, nullptr, nullptr)) return TRUE;
      MovePenUp(p, piece.left, piece.top);
      return WriteRelativeRect(p, piece.right - piece.left, piece.top - piece.bottom);
    });
    SetRotation(p, p->vec.pageAngle);
    return !(p->status & kStatusWriteFailed);
  });
}
