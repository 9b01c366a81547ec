/*
 * Realizes a GDI brush as one block: a header, the pattern rows, the colour table, dither rows and
 * mask rows, found by offsets from the block's start. PclRealizeBrush checks the pattern, sizes
 * all parts in 64 bits, takes a brush id from the device record and then fills the block. Pattern
 * and mask are enlarged by the same factor, first across each row and then by repeating rows.
 * Without a device record there is no enlargement, no dither part, and the id is 0.
 */
#include "driver/pcl/gdi/brushes.h"

#include <cstring>
#include <numeric>

namespace {

// Realizations larger than this are left to the engine.
constexpr ULONGLONG kMaxRealization = 0x10000000;

// 16 and 32 bpp are stored as 24 because their pixels pass through the translation; 0 makes the
// realization fail.
ULONG StoredBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP: return 24;
    default: return 0;
  }
}

// Rows end on 4-byte boundaries: 10 pixels of 24 bits take 32 bytes.
ULONGLONG Stride(ULONGLONG pixels, ULONG bits) { return (pixels * bits + 31) / 32 * 4; }

const BYTE* Row(const SURFOBJ* s, LONG y) {
  return static_cast<const BYTE*>(s->pvScan0) + static_cast<ptrdiff_t>(y) * s->lDelta;
}

// Source bit k (k = 0 the least significant) repeated `factor` times at
// k x factor .., most significant byte first; at most `room` bytes (the
// widened padding bits of a row's last byte may not fit its stride).
void WidenBits(const BYTE* in, size_t bytes, LONG factor, BYTE* out, size_t room) {
  BYTE* end = out + room;
  for (size_t i = 0; i < bytes; ++i) {
    ULONG wide = 0;
    // With factor 2, 0x80 becomes C0 00. Eight bits times the largest factor, 4, just fill the 32
    // bits of `wide`.
    for (int k = 0; k < 8; ++k)
      if (in[i] >> k & 1) wide |= ((1u << factor) - 1) << (k * factor);
    for (LONG j = 0; j < factor && out < end; ++j) *out++ = static_cast<BYTE>(wide >> (8 * (factor - 1 - j)));
  }
}

// Each stored row copied factor - 1 times below itself.
void RepeatRows(BYTE* rows, LONG sourceRows, ULONG stride, LONG factor) {
  // Works from the last row up, because the copies land on rows further down that must already
  // have been moved: with 3 rows and factor 2, row 2 goes to 5 and 4 before row 1 goes to 3 and 2.
  for (LONG y = sourceRows - 1; y >= 0; --y)
    for (LONG j = factor - 1; j >= 0; --j)
      std::memmove(rows + (static_cast<size_t>(y) * factor + j) * stride, rows + static_cast<size_t>(y) * stride,
                   stride);
}

void EnlargePattern(const SURFOBJ* pat, XLATEOBJ* xlate, LONG factor, ULONG stride, BYTE* out) {
  const LONG w = pat->sizlBitmap.cx, h = pat->sizlBitmap.cy;
  // Under exactly this translation a top-down 24-bit pattern has the first and third byte of each
  // pixel exchanged.
  const bool reverse24 = (pat->fjBitmap & BMF_TOPDOWN) && xlate && xlate->iUniq == 1 && xlate->flXlate == 1;
  for (LONG y = 0; y < h; ++y) {
    const BYTE* in = Row(pat, y);
    BYTE* o = out + static_cast<size_t>(y) * stride;
    switch (pat->iBitmapFormat) {
      case BMF_1BPP: WidenBits(in, (w + 7) / 8, factor, o, stride); break;
      case BMF_4BPP:
        for (LONG i = 0; i < (w + 1) / 2; ++i) {
          const BYTE hi = in[i] >> 4, lo = in[i] & 15;
          // Counts output half-bytes, high half first: 0x12 with factor 3 becomes 11 12 22.
          for (LONG n = 0; n < 2 * factor; ++n) {
            const BYTE nib = n < factor ? hi : lo;
            const size_t at = static_cast<size_t>(i) * factor + n / 2;
            // With an odd width the last byte holds a padding half, whose copies must not run into
            // the next row.
            if (at >= stride) break;
            o[at] = static_cast<BYTE>(n % 2 ? (o[at] & 0xF0) | nib : nib << 4);
          }
        }
        break;
      case BMF_8BPP:
        for (LONG i = 0; i < w; ++i) std::memset(o + static_cast<size_t>(i) * factor, in[i], factor);
        break;
      case BMF_24BPP:
        for (LONG i = 0; i < w; ++i) {
          const BYTE* px = in + 3 * i;
          for (LONG j = 0; j < factor; ++j, o += 3) {
            o[0] = reverse24 ? px[2] : px[0];
            o[1] = px[1];
            o[2] = reverse24 ? px[0] : px[2];
          }
        }
        break;
      default:  // 16 and 32 bpp through the translation
        for (LONG i = 0; i < w; ++i) {
          ULONG v;
          if (pat->iBitmapFormat == BMF_16BPP) {
            USHORT u;
            std::memcpy(&u, in + 2 * i, 2);
            v = u;
          } else {
            std::memcpy(&v, in + 4 * i, 4);
          }
          const ULONG c = XLATEOBJ_iXlate(xlate, v);
          for (LONG j = 0; j < factor; ++j, o += 3) o[0] = BYTE(c), o[1] = BYTE(c >> 8), o[2] = BYTE(c >> 16);
        }
    }
  }
  // The rows were written one after another at the top of the buffer; this spreads them to their
  // final places.
  RepeatRows(out, h, stride, factor);
}

}  // namespace

// Hatch styles and jobs with the watermark flag keep their size, and a setting outside 2..4 counts
// as 1. WidenBits relies on the upper limit of 4.
LONG BrushEnlargement(const PclPdev* p, ULONG style) {
  if (!p || style < HS_DDI_MAX || (p->devmode.jobInfoWatermarkFlags.get() & 1)) return 1;
  const SHORT f = p->devmode.patternSize.get();
  return f >= 2 && f <= 4 ? f : 1;
}

// The smallest whole number of bytes that holds whole repeats of the matrix: width 6 gives 3
// bytes, four repeats in 24 pixels.
ULONG DitherRowBytes(ULONG width) { return width ? width * (8 / std::gcd(width, 8u)) / 8 : 0; }

ULONG PclRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                      ULONG style) {
  if (!brush || !pattern) return 0;
  PclPdev* p = PdevOfDevice(target);
  const ULONG bits = StoredBits(pattern->iBitmapFormat);
  const LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
  if (!bits || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || !pattern->pvScan0) return 0;
  // An unusable mask is dropped and the brush is realized without it.
  if (mask && (!mask->pvScan0 || mask->iBitmapFormat != BMF_1BPP || mask->sizlBitmap.cx <= 0 ||
               mask->sizlBitmap.cy <= 0 || mask->sizlBitmap.cx > 0xFFFF || mask->sizlBitmap.cy > 0xFFFF))
    mask = nullptr;
  const LONG factor = BrushEnlargement(p, style);

  const ULONGLONG stride = Stride(static_cast<ULONGLONG>(w) * factor, bits);
  const ULONGLONG patternBytes = stride * h * factor;
  const ULONG colours = xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate ? xlate->cEntries : 0;
  const ULONG ditherStride = p ? DitherRowBytes(p->matrixWidth) : 0;
  const ULONGLONG ditherBytes = p && p->matrix ? static_cast<ULONGLONG>(ditherStride) * p->matrixHeight : 0;
  const ULONGLONG maskStride = mask ? Stride(static_cast<ULONGLONG>(mask->sizlBitmap.cx) * factor, 1) : 0;
  const ULONGLONG maskBytes = mask ? maskStride * mask->sizlBitmap.cy * factor : 0;
  const ULONGLONG header = offsetof(PclRealizedBrush, bits);
  const ULONGLONG total = header + patternBytes + 4ull * colours + ditherBytes + maskBytes;
  // The limit is checked before the sizes are cut to 32 bits, so the casts and offsets below lose
  // nothing.
  if (colours > 0x10000 || total > kMaxRealization) return 0;

  LONG id = 0;
  if (p) {
    // Ids start at 256. A counter outside its range, including one still at 0, restarts there and
    // forgets the downloaded brush, since ids may now repeat.
    if (static_cast<ULONG>(p->brushCounter) >= 0x80000000u || p->brushCounter < 256) {
      p->brushCounter = 256;
      p->downloadedBrush = 0;
      p->brushIdsWrapped = true;
    }
    id = p->brushCounter++;
  }
  auto* r = static_cast<PclRealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(total)));
  if (!r) return 0;
  r->owner = brush;
  r->target = target;
  r->pattern = pattern;
  r->mask = mask;
  r->style = style;
  r->brushId = id;
  r->patternStride = static_cast<ULONG>(stride);
  r->width = w * factor;
  r->height = h * factor;
  r->format = bits == 24 ? BMF_24BPP : pattern->iBitmapFormat;
  // The stored rows run top-down whatever the source's direction, because Row follows the sign of
  // lDelta.
  r->bitmapFlags = pattern->fjBitmap | BMF_TOPDOWN;
  r->maskStride = static_cast<ULONG>(maskStride);
  r->colourCount = colours;
  r->colourTable = static_cast<ULONG>(header + patternBytes);
  r->ditherRows = static_cast<ULONG>(r->colourTable + 4ull * colours);
  r->maskRows = static_cast<ULONG>(r->ditherRows + ditherBytes);
  r->maskHeight = mask ? mask->sizlBitmap.cy * factor : 0;
  r->ditherStride = ditherStride;
  BYTE* base = reinterpret_cast<BYTE*>(r);

  EnlargePattern(pattern, xlate, factor, r->patternStride, r->bits);
  if (colours) std::memcpy(base + r->colourTable, xlate->pulXlate, 4ull * colours);
  if (ditherBytes) {
    const ULONG c = style;
    // The style is read as a colour with red in the low byte. The weights add up to 256, so white
    // gives 255 and pure red 76.
    const ULONG lum = ((c >> 8 & 0xFF) * 151 + (c >> 16 & 0xFF) * 28 + (c & 0xFF) * 77) >> 8;
    BYTE* o = base + r->ditherRows;
    // A dot is set where the luminance is below the matrix value, so darker colours get more dots;
    // x runs over whole repeats of the matrix.
    for (ULONG y = 0; y < p->matrixHeight; ++y)
      for (ULONG x = 0; x < ditherStride * 8; ++x)
        if (lum < p->matrix[y * p->matrixWidth + x % p->matrixWidth]) o[y * ditherStride + x / 8] |= 0x80 >> (x % 8);
  }
  // The mask grows by the same factor as the pattern, so the two stay aligned.
  if (mask) {
    BYTE* o = base + r->maskRows;
    for (LONG y = 0; y < mask->sizlBitmap.cy; ++y)
      WidenBits(Row(mask, y), (mask->sizlBitmap.cx + 7) / 8, factor, o + static_cast<size_t>(y) * r->maskStride,
                r->maskStride);
    RepeatRows(o, mask->sizlBitmap.cy, r->maskStride, factor);
  }
  brush->pvRbrush = r;
  return 1;
}
