/*
 * Draws a GDI bitmap as PCL raster images. The blit and stretch entry points at the end all go
 * through ImageBlit, which sets merge control, palette, pens and pattern once and then hands the
 * clipped pieces to WriteRasterImage. There a piece is cut to the poster tile and to the bitmap,
 * split into strips, converted row by row and passed to EncodeColorRow. The steps share state in
 * the PclPdev: imageUnion must be set before the pieces are written, because ProcessedSource reads
 * it, and eightBitImage is up only during a blit. Spool failures collect in status and are read at
 * the end.
 */
#include "driver/pcl/gdi/vector_images.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "driver/common/gdi/clip_rects.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_fills.h"
#include "platform/memory/memory.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// 24-bit pixels with their first and third bytes exchanged.
void ReverseTriplesPlain(const BYTE* from, BYTE* out, LONG pixels) {
  // The two rows must not be the same memory: out[0] is written before from[0] is read.
  for (LONG i = 0; i < pixels; ++i, from += 3, out += 3) out[0] = from[2], out[1] = from[1], out[2] = from[0];
}

#if defined(__x86_64__)
// Five pixels a step through one byte shuffle; the sixteenth byte written is
// the next step's first.
__attribute__((target("ssse3"))) void ReverseTriplesShuffled(const BYTE* from, BYTE* out, LONG pixels) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  LONG i = 0;
  // A step moves on by 15 bytes but loads and stores 16, so at least six pixels must remain or it
  // would run past both rows. Of 12 pixels, the steps at 0 and 5 convert ten and the plain loop
  // takes the last two.
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
  }
  ReverseTriplesPlain(from + 3 * i, out + 3 * i, pixels - i);
}
#endif

void ReverseTriples(const BYTE* from, BYTE* out, LONG pixels) {
#if defined(__x86_64__)
  // The processor is asked once, on the first call, and the answer is kept.
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return ReverseTriplesShuffled(from, out, pixels);
#endif
  ReverseTriplesPlain(from, out, pixels);
}

bool Grey(const PclPdev* p) { return p->devmode.colorOutput.get() != 1; }

// Bits per pixel. Zero stands both for a null surface and for a format that is not drawn here, so
// callers need a single test to refuse a source.
LONG Depth(const SURFOBJ* s) {
  switch (s ? s->iBitmapFormat : 0) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// A destination may arrive with its edges swapped; ordered edges keep the widths and heights taken
// from it from going negative.
RECTL Normalised(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Page pixels in tenths of a decipoint, scaled with the page.
LONG Decipoints(const PclPdev* p, LONGLONG pixels) {
  // The scale is in thousandths: 1000 leaves the size as it is, 500 halves it.
  if (p->devmode.detailBits.get() & kDetailDriverScaling) pixels = pixels * p->scale / 1000;
  // An inch has 7200 of these units, so 300 pixels at 600 dpi give 300 * 7200 / 600 = 3600. A zero
  // resolution counts as 1 to avoid the division by zero, and the clamp comes before the cast so
  // that a huge value cannot wrap.
  return static_cast<LONG>(std::clamp<LONGLONG>(pixels * 7200 / std::max<LONG>(p->resolution, 1), 0, 0x7FFFFFFF));
}

// How 24-bit pixels reach the printer's R, G, B bytes.
enum class Road24 { kCopy, kReverse, kTranslate };
// Classifies a translation with one probe whose three bytes all differ. If 0x123456 comes back
// unchanged the bytes can be copied, if it comes back as 0x563412 the outer two are exchanged, and
// any other answer means asking for the pixels' colours one value at a time.
Road24 RoadOf(XLATEOBJ* x) {
  if (!x || (x->flXlate & XO_TRIVIAL)) return Road24::kCopy;
  const ULONG v = XLATEOBJ_iXlate(x, 0x123456);
  return v == 0x123456 ? Road24::kCopy : v == 0x563412 ? Road24::kReverse : Road24::kTranslate;
}

// Direct-colour pixels as device colours (0x00BBGGRR). The last
// translation is remembered: neighbouring pixels are often equal.
class DirectColours {
 public:
  DirectColours(LONG depth, XLATEOBJ* xlate, Road24 road) : depth_(depth), xlate_(xlate), road_(road) {}

  // Takes the start of a source row and an absolute column in it. Depths other than 24 and 16 are
  // read as 32 bits, so the caller must have sent indexed sources elsewhere.
  ULONG operator()(const BYTE* row, LONG x) {
    if (depth_ == 24) {
      const BYTE* px = row + 3 * static_cast<size_t>(x);
      // The exchange is done while the value is put together, which spares a translation call for
      // each pixel.
      if (road_ == Road24::kReverse) return px[2] | px[1] << 8 | static_cast<ULONG>(px[0]) << 16;
      const ULONG raw = px[0] | px[1] << 8 | static_cast<ULONG>(px[2]) << 16;
      return road_ == Road24::kCopy ? raw : translate(raw);
    }
    ULONG raw;
    if (depth_ == 16) {
      raw = row[2 * x] | row[2 * x + 1] << 8;
    } else {
      // Copied rather than read through a ULONG pointer, as nothing here guarantees the alignment
      // of a row.
      std::memcpy(&raw, row + 4 * static_cast<size_t>(x), 4);
    }
    return translate(raw);
  }

 private:
  ULONG translate(ULONG raw) {
    // known_ is needed because raw_ starts at 0, which is also a valid pixel; without it a leading
    // zero pixel would get the initial colour_ and never be translated.
    if (!known_ || raw != raw_) raw_ = raw, colour_ = XLATEOBJ_iXlate(xlate_, raw), known_ = true;
    return colour_;
  }

  const LONG depth_;
  XLATEOBJ* const xlate_;
  const Road24 road_;
  bool known_ = false;
  ULONG raw_ = 0, colour_ = 0;
};

// Luminance with weights 30, 59 and 11 for the low, middle and high byte. Pure red, 0x0000FF,
// gives 255 * 30 / 100 = 76 and white stays 255.
BYTE GreyLevel(ULONG c) {
  const ULONG g = ((c & 0xFF) * 30 + (c >> 8 & 0xFF) * 59 + (c >> 16 & 0xFF) * 11) / 100;
  return static_cast<BYTE>(g <= 1 ? 2 : g);  // the printer's 0 and 1 are no ink
}

// Pens and PCL pattern for the merge with the brush.
void SelectImageBrush(PclPdev* p, BRUSHOBJ* brush, LONG depth) {
  // The first case that fits wins: a realized pattern is downloaded, a solid colour on the grey
  // road becomes a fill colour, and the rest is a plain pen pair with pattern 0.
  if (PclRealizedBrush* pattern = PatternOf(brush)) {
    DownloadBrushPattern(p, pattern, FALSE, FALSE);
    SetCurrentPattern(p, 4);
    return;
  }
  // A missing brush counts as white.
  const ULONG colour = brush ? brush->iSolidColor : 0xFFFFFF;
  if (brush && p->matrix && p->matrixWidth && GreyRoad(p, colour)) {
    SelectFillColor(p, colour, FALSE);
    SetCurrentPattern(p, 4);
    return;
  }
  // Grey direct-colour images without a brush keep the pens as they are, the same exception
  // ImageBlitBody makes for blits that take no brush.
  if (!brush && Grey(p) && depth >= 16) return;
  SetPenPair(p, colour & 0xFFFFFF, TRUE);
  SetCurrentPattern(p, 0);
}

// The palette of the source depth, its entries from the translation.
void SelectImagePalette(PclPdev* p, LONG depth) {
  // Grey output matters only above 8 bits here; indexed sources get an index palette either way
  // and LoadIndexColours supplies their colours.
  if (depth == 1) SelectPalette(p, 2);
  else if (depth <= 8) SelectPalette(p, 4);
  else if (Grey(p)) LoadGreyPalette(p);
  else SelectPalette(p, 1);
}

// Fills the palette that is current, so SelectImagePalette has to come first. Without a
// translation a 1-bit source gets black and white, and other depths repeat the index in all three
// channels: index 5 becomes 0x050505.
void LoadIndexColours(PclPdev* p, XLATEOBJ* xlate, LONG depth) {
  if (depth > 8) return;
  // A table longer than the depth's indices (or the palette's 256) has
  // nothing to say about pixels the source cannot hold.
  const ULONG indices = 1u << depth;
  const ULONG n = xlate && (xlate->flXlate & XO_TABLE) ? std::min(xlate->cEntries, indices) : indices;
  for (ULONG i = 0; i < n; ++i) {
    const ULONG c = xlate ? XLATEOBJ_iXlate(xlate, i) : (depth == 1 ? (i ? 0xFFFFFF : 0) : i * 0x010101);
    SetPaletteEntry(p, c & 0xFFFFFF, i, TRUE);
  }
  // Raised after the entries have been sent; ImageBlit lowers it when the blit returns.
  p->eightBitImage = depth == 8;
}

// Compares the first two table entries. The colour is stored even when they differ, so it means
// something only when the result is true.
bool OneColour(XLATEOBJ* xlate, ULONG* colour) {
  if (!xlate || !(xlate->flXlate & XO_TABLE) || xlate->cEntries < 2) return false;
  const ULONG a = XLATEOBJ_iXlate(xlate, 0), b = XLATEOBJ_iXlate(xlate, 1);
  *colour = a;
  return a == b;
}

// Asked twice for a blit: by ImageBlitBody to measure imageUnion and by WriteRasterImage to use
// it. Both have to see the same source and settings, or the module would work on a union left from
// an earlier blit.
bool Processing(const PclPdev* p, const SURFOBJ* source) {
  const LONG depth = Depth(source);
  return !Grey(p) && p->devmode.superColor.get() && p->imageProcess && (depth == 24 || depth == 32) &&
         source->iType != STYPE_DEVICE;
}

// Written byte by byte, so the fields are little-endian and need no alignment. A negative height
// travels as its bit pattern and GetLe32 turns it back.
void PutLe32(BYTE* b, size_t at, ULONG v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
LONG GetLe32(const BYTE* b, size_t at) {
  // The top byte is widened before the shift, since a value of 128 or more shifted by 24 does not
  // fit a signed int.
  return static_cast<LONG>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<ULONG>(b[at + 3]) << 24);
}

// imageCache points into imageWork, so the two must be dropped together; a zero imageUniq also
// keeps the cache test in ProcessedSource from matching.
void DropProcessed(PclPdev* p) {
  ze::FreeGlobalBlock(p->imageWork);
  p->imageWorkSize = 0;
  p->imageUniq = 0;
  p->imageCache = {};
}

// The source through the image module over the union of the blit's
// pieces, kept for the next blit of the same source; false (the source
// used as it is) when the module fails or answers with a header that
// describes more than the buffer it was given.
bool ProcessedSource(PclPdev* p, SURFOBJ* source, XLATEOBJ* xlate, SURFOBJ* out, POINTL* shift) {
  // The union is in source pixels and its corner becomes the origin of the processed image. With a
  // union starting at column 100, a piece at column 120 is read from column 20, which is what the
  // caller subtracts shift for.
  const RECTL u = p->imageUnion;
  if (u.right <= u.left || u.bottom <= u.top) return false;
  // A source without a uniqueness number, or one marked BMF_DONTCACHE, never takes this shortcut.
  if (source->iUniq && source->iUniq == p->imageUniq && !(source->fjBitmap & BMF_DONTCACHE) && p->imageWork) {
    *out = p->imageCache;
    *shift = {u.left, u.top};
    return true;
  }
  // Dropped before the new run, so a failure below leaves no earlier image in the cache.
  DropProcessed(p);
  const LONG depth = Depth(source), w = source->sizlBitmap.cx, h = source->sizlBitmap.cy;
  // Rows are rounded up to four bytes: five 24-bit pixels are 15 bytes and take 16.
  const LONGLONG packed = (static_cast<LONGLONG>(w) * depth / 8 + 3) / 4 * 4;
  const bool topDown = source->lDelta > 0;
  // The module reads rows padded to 32 bits, the first row in memory first.
  std::vector<BYTE> copy;
  const BYTE* bits = static_cast<const BYTE*>(source->pvScan0);
  const LONG stride = std::abs(source->lDelta);
  // Stepping by the signed lDelta from pvScan0 visits the rows from the top down, whatever their
  // order in memory, so the copy of a bottom-up bitmap comes out top-down.
  if (stride % 4 || !topDown) {
    copy.resize(static_cast<size_t>(packed * h));
    for (LONG y = 0; y < h; ++y)
      std::memcpy(copy.data() + static_cast<size_t>(packed) * y,
                  static_cast<const BYTE*>(source->pvScan0) + static_cast<ptrdiff_t>(y) * source->lDelta,
                  static_cast<size_t>(w) * depth / 8);
    bits = copy.data();
  }
  BYTE header[kImageHeaderSize] = {};
  // The fields lie as in a BITMAPINFOHEADER: its size at 0, width at 4, height at 8, planes at 12,
  // bit count at 14, compression at 16, image size at 20, and the colour masks behind it at 40.
  PutLe32(header, 0, 40);
  PutLe32(header, 4, static_cast<ULONG>(w));
  PutLe32(header, 8, static_cast<ULONG>(-h));  // the rows as handed over: top-down
  header[12] = 1;
  header[14] = static_cast<BYTE>(depth);
  if (depth == 24) {
    PutLe32(header, 16, RoadOf(xlate) == Road24::kReverse ? 0x10000 : 0);
  } else {
    ULONG masks[3];
    // Value 3 is BI_BITFIELDS, which announces the three masks that follow the header. Unless the
    // translation yields all three, the field stays 0.
    if (xlate && XLATEOBJ_cGetPalette(xlate, XO_SRCBITFIELDS, 3, masks) == 3) {
      PutLe32(header, 16, 3);
      for (int i = 0; i < 3; ++i) PutLe32(header, 40 + 4 * i, masks[i]);
    }
  }
  PutLe32(header, 20, static_cast<ULONG>(packed * h));
  const RECTL rect = u;  // rows counted from the first row handed over
  // Room for the union at the depth of the source: 101 pixels of 24 bits are 303 bytes, so 304 a
  // row.
  const LONGLONG outStride = (static_cast<LONGLONG>(depth / 8) * (u.right - u.left) + 3) / 4 * 4;
  const LONGLONG size = outStride * (u.bottom - u.top);
  // The product is kept in 64 bits up to this test, so it sees the true size before any cast
  // shortens it.
  if (size <= 0 || size > 0x7FFFFFFF) return false;
  ze::GlobalBlock block(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
  if (!block) return false;
  BYTE* buffer = static_cast<BYTE*>(block.get());
  BYTE outHeader[kImageHeaderSize] = {};
  if (!p->imageProcess(header, bits, &rect, outHeader, buffer)) return false;
  const LONG ow = GetLe32(outHeader, 4), oh = GetLe32(outHeader, 8), obits = outHeader[14];
  // Widened before the sign is changed, because the most negative LONG has no positive
  // counterpart.
  const LONGLONG rows = oh < 0 ? -static_cast<LONGLONG>(oh) : oh;
  const LONGLONG rowBytes = (static_cast<LONGLONG>(ow) * obits / 8 + 3) / 4 * 4;
  if ((obits != 24 && obits != 32) || ow <= 0 || rows <= 0 || rowBytes * rows > size) return false;
  SURFOBJ so{};
  so.sizlBitmap = {ow, static_cast<LONG>(rows)};
  so.iBitmapFormat = obits == 24 ? BMF_24BPP : BMF_32BPP;
  so.iType = STYPE_BITMAP;
  so.pvBits = buffer;
  so.cjBits = static_cast<ULONG>(rowBytes * rows);
  // A negative height in the answer means top-down rows. Otherwise the top row is the last in
  // memory and the step is negative; either way row y is found at pvScan0 + y * lDelta, as
  // WriteRasterImage expects.
  so.lDelta = static_cast<LONG>(oh < 0 ? rowBytes : -rowBytes);
  so.pvScan0 = oh < 0 ? buffer : buffer + (rows - 1) * rowBytes;
  so.fjBitmap = oh < 0 ? BMF_TOPDOWN : 0;
  so.iUniq = source->iUniq;
  // Ownership passes to the PclPdev only now that the header has been accepted. The cached surface
  // points into this buffer and lives as long as it does.
  p->imageWork = static_cast<BYTE*>(block.release());
  p->imageWorkSize = static_cast<DWORD>(size);
  p->imageUniq = source->iUniq;
  p->imageCache = so;
  *out = so;
  *shift = {u.left, u.top};
  return true;
}

// Sets the printer up for the whole blit, then writes the pieces. A given stretch is the one piece
// drawn and the clip is not looked at; otherwise the clip yields the pieces. withBrush is separate
// from brush because a brush blit may still come with a null brush.
BOOL ImageBlitBody(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, bool withBrush, LONG rop3,
               bool merge, const ImagePiece* stretch) {
  const LONG depth = Depth(source);
  if (!depth || !dest) return FALSE;
  if (merge) SetMergeControl(p, rop3);
  // No clip window is passed, since the clip is applied by cutting the image into pieces.
  SetInputWindowClip(p, nullptr);
  const RECTL d = Normalised(*dest);
  const POINTL sp = sourcePoint ? *sourcePoint : POINTL{0, 0};
  ULONG colour;
  // Both indices print alike, so the bits need not be sent. The fill paints with 0xF0, the raster
  // operation that takes the pattern alone, and both palette entries get the colour.
  if (depth == 1 && !withBrush && OneColour(xlate, &colour)) {
    SetMergeControl(p, 0xF0);
    SelectPalette(p, 2);
    SetPaletteEntry(p, colour & 0xFFFFFF, 0, TRUE);
    SetPaletteEntry(p, colour & 0xFFFFFF, 1, TRUE);
    if (stretch) return FillRectScaled(target, &stretch->dest, FALSE);
    return ForEachBlitPiece(clip, d, sp, [&](const ImagePiece& piece) { return FillRectScaled(target, &piece.dest, FALSE); });
  }
  p->eightBitImage = false;
  // Palette first, then pens, then entries: SetPaletteEntry is given an index but no palette, so
  // it depends on the one selected here.
  SelectImagePalette(p, depth);
  if (withBrush) SelectImageBrush(p, brush, depth);
  else if (!(Grey(p) && depth >= 16)) SetPenPair(p, 0xFFFFFF, TRUE), SetCurrentPattern(p, 0);
  LoadIndexColours(p, xlate, depth);
  if (Processing(p, source)) {
    // Starts inside out, so that the first piece replaces all four edges.
    RECTL u{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    auto add = [&](const ImagePiece& piece) {
      u.left = std::min(u.left, piece.source.x), u.top = std::min(u.top, piece.source.y);
      u.right = std::max(u.right, piece.source.x + piece.sourceSize.cx);
      u.bottom = std::max(u.bottom, piece.source.y + piece.sourceSize.cy);
      return TRUE;
    };
    // This walk only measures. Doing it before the writing walk lets one run of the module cover
    // all the pieces of a clipped blit.
    if (stretch) add(*stretch);
    else ForEachBlitPiece(clip, d, sp, add);
    const RECTL bitmap{0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy};
    // An empty union makes ProcessedSource return false, and the source is then printed
    // unprocessed.
    if (!IntersectRectAdjustOrigin(&u, &bitmap, &p->imageUnion, nullptr, nullptr)) p->imageUnion = {};
  }
  if (stretch) return WriteRasterImage(target, source, mask, xlate, *stretch, maskPoint, kImageStretch);
  return ForEachBlitPiece(clip, d, sp, [&](const ImagePiece& piece) {
    return WriteRasterImage(target, source, mask, xlate, piece, maskPoint, kImageCopy);
  });
}

// The 8-bit image's palette holds only while its blit runs.
BOOL ImageBlit(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, bool withBrush, LONG rop3,
               bool merge, const ImagePiece* stretch) {
  // The body returns from several places; clearing the flag out here covers each of them.
  const BOOL ok = ImageBlitBody(p, target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, withBrush,
                                rop3, merge, stretch);
  p->eightBitImage = false;
  return ok;
}

}  // namespace

BOOL ForEachBlitPiece(CLIPOBJ* clip, const RECTL& dest, POINTL source,
                      const std::function<BOOL(const ImagePiece&)>& piece) {
  auto draw = [&](const RECTL& r) {
    // The source corner moves with the clipped corner: for a destination starting at 100 and a
    // piece starting at 130, the source starts 30 pixels further right.
    POINTL s{source.x + (r.left - dest.left), source.y + (r.top - dest.top)};
    return piece(ImagePiece{r, s, {r.right - r.left, r.bottom - r.top}});
  };
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return draw(dest);
  RECTL r;
  // An empty intersection is success, not failure: there is just nothing to draw.
  if (clip->iDComplexity == DC_RECT)
    return IntersectRectAdjustOrigin(&dest, &clip->rclBounds, &r, nullptr, nullptr) ? draw(r) : TRUE;
  return ForEachClipRect(clip, [&](const RECTL& rect) -> BOOL {
    RECTL within;
    // Each rectangle is held to the clip's bounds and then to the destination. A miss returns
    // TRUE, because FALSE would end the walk before the remaining rectangles.
    if (!IntersectRectAdjustOrigin(&rect, &clip->rclBounds, &within, nullptr, nullptr) ||
        !IntersectRectAdjustOrigin(&within, &dest, &r, nullptr, nullptr))
      return TRUE;
    return draw(r);
  });
}

// With a destination 6000 wide at 50 percent, 3000 columns are wanted; a piece of 4000 columns
// then keeps 3000 * 100 / 4000 = 75 percent. Pieces of at most kImageStripPixels pixels, and those
// already no wider than wanted, are not thinned.
LONG ReductionShare(LONG destWidth, LONG percent, LONG pieceWidth, LONGLONG piecePixels) {
  if (piecePixels <= kImageStripPixels || percent <= 0 || percent >= 100 || pieceWidth <= 0) return 0;
  const LONGLONG kept = static_cast<LONGLONG>(destWidth) * percent / 100;
  if (kept >= pieceWidth) return 0;
  return static_cast<LONG>(kept * 100 / pieceWidth);
}

// Turns the share into a regular pattern, so the real proportion is rounded: a share of 60 gives a
// run of 2 and keeps two of three. Index 0 is kept at any share, so a run that is not empty never
// vanishes.
bool ReductionKeeps(LONG share, LONG i) {
  if (share <= 0 || share >= 100) return true;
  const LONG dropped = 100 - share;
  if (dropped < share) {
    // Share 75 drops 25: the run is (75 + 12) / 25 = 3, so indices 0, 1 and 2 stay and 3 goes.
    const LONG run = (share + dropped / 2) / dropped;  // kept before each dropped one
    return i % (run + 1) != run;
  }
  // Share 25 drops 75: the gap is (75 + 12) / 25 = 3, so indices 0, 4 and 8 stay.
  const LONG gap = (dropped + share / 2) / share;  // dropped after each kept one
  return i % (gap + 1) == 0;
}

namespace {

// A poster sheet shows its tile of the page: the part of a picture outside
// the tile is left off (the printer would otherwise start it at the
// sheet's edge). FALSE when nothing of it is on the tile.
bool ClipToPosterTile(const PclPdev* p, ImagePiece* piece) {
  if (p->devmode.layoutMode.get() != 2) return true;
  // The origin is the negated page position of the sheet: with originX at -2000 and a tile width
  // of 1000, the sheet shows page columns 2000 to 3000.
  const RECTL tile{-p->originX, -p->originY, -p->originX + p->posterTileWidth, -p->originY + p->posterTileHeight};
  RECTL& d = piece->dest;
  const LONG w = d.right - d.left, h = d.bottom - d.top;
  if (w <= 0 || h <= 0) return false;
  const LONG left = std::max(d.left, tile.left), right = std::min(d.right, tile.right);
  const LONG top = std::max(d.top, tile.top), bottom = std::min(d.bottom, tile.bottom);
  if (left >= right || top >= bottom) return false;
  // The source part in proportion (a copy keeps one pixel to one pixel).
  const LONGLONG sw = piece->sourceSize.cx, sh = piece->sourceSize.cy;
  // A picture 200 wide made from 100 source columns and cut 50 pixels in starts at source column
  // 50 * 100 / 200 = 25.
  const LONG sx0 = static_cast<LONG>((left - d.left) * sw / w), sx1 = static_cast<LONG>((right - d.left) * sw / w);
  const LONG sy0 = static_cast<LONG>((top - d.top) * sh / h), sy1 = static_cast<LONG>((bottom - d.top) * sh / h);
  piece->source.x += sx0, piece->source.y += sy0;
  // In a strong enlargement the visible part can be less than one source pixel; without the
  // minimum of 1 the piece would count as empty and not print.
  piece->sourceSize = {std::max<LONG>(1, sx1 - sx0), std::max<LONG>(1, sy1 - sy0)};
  d = {left, top, right, bottom};
  return true;
}

}  // namespace

// The order matters: the tile cut uses the coordinates of the original source, the processed image
// may then replace that source, and the rectangle is finally held to the bitmap that is really
// read. A piece with nothing left to print returns TRUE.
BOOL WriteRasterImage(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const ImagePiece& whole,
                      POINTL* maskPoint, LONG mode) {
  (void)mask, (void)maskPoint;
  PclPdev* p = PdevOfSurface(target);
  if (!p || !Depth(source) || !source->pvScan0) return FALSE;
  ImagePiece piece = whole;
  if (!ClipToPosterTile(p, &piece)) return TRUE;
  SURFOBJ processed;
  POINTL shift{0, 0};
  if (Processing(p, source) && ProcessedSource(p, source, xlate, &processed, &shift)) source = &processed;
  const LONG depth = Depth(source);
  // The source piece, inside the bitmap.
  LONG sx = piece.source.x - shift.x, sy = piece.source.y - shift.y, sw = piece.sourceSize.cx,
       sh = piece.sourceSize.cy;
  // The size shrinks before the start is reset: a start of -5 with width 20 becomes 0 with width
  // 15.
  if (sx < 0) sw += sx, sx = 0;
  if (sy < 0) sh += sy, sy = 0;
  sw = std::min<LONG>(sw, source->sizlBitmap.cx - sx);
  sh = std::min<LONG>(sh, source->sizlBitmap.cy - sy);
  if (sw <= 0 || sh <= 0) return TRUE;

  // In a copy both widths given to ReductionShare are blitWidth, so the share comes out at about
  // the imageThinning percentage itself.
  const LONG pieceWidth = mode == kImageStretch ? sw : p->blitWidth;
  LONG share = ReductionShare(p->blitWidth, p->devmode.imageThinning.get(), pieceWidth, static_cast<LONGLONG>(sw) * sh);
  // Counts with the same test the loops below use, so the announced rows match the rows sent.
  auto keptOf = [&](LONG n) {
    LONG k = 0;
    for (LONG i = 0; i < n; ++i) k += ReductionKeeps(share, i);
    return k;
  };
  if (share && (keptOf(std::min(sw, kImageStripPixels)) == 0 || keptOf(sh) == 0)) share = 0;
  const LONG rows = keptOf(sh);
  if (rows > 0xFFFF) return FALSE;  // ESC*r#T and the row counts are 16-bit

  const bool grey = Grey(p) && depth >= 16, dark = depth >= 16 && DarkSubstitutionOn(p);
  const Road24 road = RoadOf(xlate);
  // A row can move as a block only when no single pixel needs attention: no grey, no thinning, no
  // colour translation, no dark substitution.
  const bool fast24 = depth == 24 && !grey && !share && road != Road24::kTranslate && !dark;
  const LONG destW = piece.dest.right - piece.dest.left, destH = piece.dest.bottom - piece.dest.top;
  // Rounded up: 25000 columns make strips of 10000, 10000 and 5000.
  const LONG strips = (sw + kImageStripPixels - 1) / kImageStripPixels;
  DirectColours direct(depth, xlate, road);
  std::vector<LONG> columns;  // the source columns a strip keeps
  LONG cursorX = piece.dest.left;
  for (LONG s = 0; s < strips; ++s) {
    const LONG x0 = sx + s * kImageStripPixels, width = std::min(kImageStripPixels, sx + sw - x0);
    LONG stripDest = width;
    if (mode == kImageCopy) {
      const LONG h = Decipoints(p, destH), w = Decipoints(p, width);
      // A strip that rounds to no size is skipped, but the cursor still moves on so that the
      // strips after it keep their place.
      if (!h || !w) {
        cursorX += width;
        continue;
      }
      SetDestinationSize(p, h, w);
    } else if (strips > 1) {
      // Strips share the destination in proportion: 10000 of 25000 columns on 5000 device pixels
      // get 2000.
      stripDest = static_cast<LONG>(static_cast<LONGLONG>(width) * destW / sw);
      SetDestinationSize(p, Decipoints(p, static_cast<LONGLONG>(destH)), Decipoints(p, stripDest));
    }
    // Absolute source columns. The thinning pattern starts again at each strip.
    columns.clear();
    for (LONG i = 0; i < width; ++i)
      if (ReductionKeeps(share, i)) columns.push_back(x0 + i);
    const LONG pixels = static_cast<LONG>(columns.size());
    // One-bit rows stay packed, so 13 pixels take 2 bytes. Indices and grey levels take a byte
    // each, which also means 4-bit sources are unpacked, and colour takes three.
    const DWORD rowBytes = depth == 1 ? (static_cast<DWORD>(pixels) + 7) / 8
                           : depth <= 8 || grey ? static_cast<DWORD>(pixels)
                                                : 3 * static_cast<DWORD>(pixels);
    if (p->scratchSize < rowBytes && !PclAllocAdaptiveBlock(p, rowBytes)) return FALSE;
    // The buffers take turns as the current row and the one before it, which EncodeColorRow also
    // receives. They are made anew for each strip, so the first row of each image is paired with
    // zeros.
    std::vector<BYTE> buffers[2] = {std::vector<BYTE>(rowBytes), std::vector<BYTE>(rowBytes)};
    SetCursorPage(p, cursorX, piece.dest.top);
    StartRasterImage(p, rows, pixels, 3, grey ? 8 : static_cast<DWORD>(depth));
    LONG k = 0;
    for (LONG y = 0; y < sh; ++y) {
      if (!ReductionKeeps(share, y)) continue;
      const BYTE* in = static_cast<const BYTE*>(source->pvScan0) + static_cast<ptrdiff_t>(sy + y) * source->lDelta;
      BYTE* out = buffers[k % 2].data();
      if (fast24) {
        // Whole rows of 24-bit pixels: copied, or their bytes reversed.
        const BYTE* from = in + 3 * static_cast<size_t>(x0);
        if (road == Road24::kCopy) {
          std::memcpy(out, from, rowBytes);
        } else {
          ReverseTriples(from, out, width);
        }
      } else if (depth == 1) {
        // Whole bytes can be copied only if no column is dropped and the strip begins on a byte
        // boundary.
        if (!share && x0 % 8 == 0) {
          std::memcpy(out, in + x0 / 8, rowBytes);
          // Clears the bits beyond the last pixel: with width 13 five bits count, and the low byte
          // of 0xFF00 >> 5 is 0xF8.
          if (width % 8) out[rowBytes - 1] &= static_cast<BYTE>(0xFF00 >> (width % 8));
        } else {
          // The loop only sets bits, and the buffer still holds an older row.
          std::memset(out, 0, rowBytes);
          for (LONG o = 0; o < pixels; ++o) {
            const LONG x = columns[o];
            if (in[x / 8] & (0x80 >> (x % 8))) out[o / 8] |= static_cast<BYTE>(0x80 >> (o % 8));
          }
        }
      } else if (depth == 4) {
        for (LONG o = 0; o < pixels; ++o) {
          const LONG x = columns[o];
          // The left pixel of a pair is in the high half of its byte.
          out[o] = static_cast<BYTE>(x % 2 ? in[x / 2] & 0xF : in[x / 2] >> 4);
        }
      } else if (depth == 8) {
        if (!share) {
          std::memcpy(out, in + x0, rowBytes);
        } else {
          for (LONG o = 0; o < pixels; ++o) out[o] = in[columns[o]];
        }
      } else {
        for (LONG o = 0; o < pixels; ++o) {
          ULONG c = direct(in, columns[o]) & 0xFFFFFF;
          // Substituted before the grey level is taken, so grey output follows the new colour too.
          if (dark) c = SubstituteDarkColour(p, c);
          if (grey) {
            out[o] = GreyLevel(c);
          } else {
            out[3 * o] = static_cast<BYTE>(c), out[3 * o + 1] = static_cast<BYTE>(c >> 8);
            out[3 * o + 2] = static_cast<BYTE>(c >> 16);
          }
        }
      }
      if (!EncodeColorRow(out, rowBytes, buffers[(k + 1) % 2].data(), p, grey ? 8 : static_cast<DWORD>(depth))) {
        // The image is closed on failure as well, so the raster start is not left without its end.
        EndRasterImage(p);
        return FALSE;
      }
      // Counts rows sent, not rows read. Picking buffers by y would reuse the same one when
      // thinning keeps rows 0, 4 and 8.
      ++k;
    }
    EndRasterImage(p);
    cursorX += stripDest;
  }
  return !(p->status & kStatusWriteFailed);
}

// Only the low byte of rop3 goes on as the merge operation.
BOOL VectorBlitSource(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                      POINTL* sourcePoint, ULONG rop3) {
  PclPdev* p = PdevOfSurface(target);
  if (!p || !Depth(source)) return FALSE;
  return ImageBlit(p, target, source, nullptr, clip, xlate, dest, sourcePoint, nullptr, nullptr, false,
                   static_cast<LONG>(rop3 & 0xFF), !p->enginePass, nullptr);
}

// The low byte of a ROP4 is its foreground ROP3, and that byte becomes the merge control.
BOOL VectorBlitSourceBrush(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                           RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4) {
  PclPdev* p = PdevOfSurface(target);
  if (!p || !Depth(source)) return FALSE;
  return ImageBlit(p, target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, true,
                   static_cast<BYTE>(rop4), true, nullptr);
}

// The corner copies satisfy ImageBlit's pointer parameters; what is drawn comes from the piece
// itself, passed as the stretch.
BOOL VectorStretchSource(SURFOBJ* target, SURFOBJ* source, XLATEOBJ* xlate, const ImagePiece& piece, ULONG rop3) {
  PclPdev* p = PdevOfSurface(target);
  if (!p || !Depth(source)) return FALSE;
  RECTL d = piece.dest;
  POINTL sp = piece.source;
  return ImageBlit(p, target, source, nullptr, nullptr, xlate, &d, &sp, nullptr, nullptr, false,
                   static_cast<LONG>(rop3 & 0xFF), true, &piece);
}

BOOL VectorBlitBrushROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const ImagePiece& piece,
                        BRUSHOBJ* brush, ROP4 rop4) {
  PclPdev* p = PdevOfSurface(target);
  if (!p || !Depth(source)) return FALSE;
  RECTL d = piece.dest;
  POINTL sp = piece.source;
  return ImageBlit(p, target, source, mask, nullptr, xlate, &d, &sp, nullptr, brush, true, static_cast<BYTE>(rop4),
                   true, &piece);
}
