/*
 * Paints an inner brush through a one-bit glyph mask into a writer. The three fill methods differ
 * only in the channel they hand to the shared routine, which clips the mask to the rectangle,
 * renders the inner brush over that overlap alone and then walks the whole rectangle row by row.
 * Set mask bits take the inner brush's pixel, and the other positions are written as clear pixels.
 * A colour fill into the driver's own writer goes straight into its memory; other fills append
 * pixel by pixel.
 */
#include "xpsripfilter/vector/glyphs_brush.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/vector/image_writer_reader.h"

namespace zeprip {

namespace {

// Half away from zero, held to the int range.
int RoundHalfAway(double v)
{
  // Differs from the rounding in BrushPixelSpan for negative values: -2.5 gives -3 here and -2
  // there.
  double r = v < 0 ? v - 0.5 : v + 0.5;
  // The negated test also catches NaN, which becomes 0. Both limits are checked before the cast,
  // since casting a double outside the int range is undefined.
  if (!(r > -2147483648.0)) return r != r ? 0 : INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(r);
}

struct ImageDeleter {
  void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
};

}  // namespace

bool RIP_GlyphsBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  return MaskedFill(x0, y0, x1, y1, writer, Channel::kColor);
}

bool RIP_GlyphsBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  return MaskedFill(x0, y0, x1, y1, writer, Channel::kMono);
}

bool RIP_GlyphsBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  return MaskedFill(x0, y0, x1, y1, writer, Channel::kAlpha);
}

// Returns false only for a null writer. A mask that misses the rectangle still produces clear
// pixels, and a writer that fills up early counts as success.
bool RIP_GlyphsBrush::MaskedFill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer,
                                 Channel channel)
{
  if (!writer) return false;
  const int X0 = RoundHalfAway(x0), Y0 = RoundHalfAway(y0), X1 = RoundHalfAway(x1), Y1 = RoundHalfAway(y1);
  const GlyphMaskRecord m = mask ? *mask : GlyphMaskRecord{};
  // Only whole bytes of a row hold mask bits.
  const int64_t maskRight = int64_t(m.left) + (m.width > 0 ? m.width / 8 * 8 : 0), maskBottom = int64_t(m.top) + m.height;
  // Overlap of mask and rectangle, right and bottom exclusive, in 64 bits so that adding width to
  // left cannot overflow. A mask 20 wide at left 100 has 16 usable columns and ends at 116; with
  // X0 = 90 and X1 = 110 the overlap runs from 100 to 110.
  const int64_t left = std::max<int64_t>(m.left, X0), top = std::max<int64_t>(m.top, Y0);
  const int64_t right = std::min<int64_t>(X1, maskRight), bottom = std::min<int64_t>(Y1, maskBottom);
  const bool overlap = m.bits != nullptr && left < right && top < bottom;

  std::unique_ptr<ImageBuffer, ImageDeleter> image;
  if (overlap && inner) {
    // These are whole numbers, so the inner brush's own rounding leaves them alone and a filled
    // image measures exactly the overlap.
    const double l = double(left), t = double(top), r = double(right), b = double(bottom);
    switch (channel) {
    case Channel::kColor: image.reset(RenderBrushImageColor(inner.get(), l, t, r, b)); break;
    case Channel::kMono: image.reset(RenderBrushImageMono(inner.get(), l, t, r, b)); break;
    case Channel::kAlpha: image.reset(RenderBrushImageAlpha(inner.get(), l, t, r, b)); break;
    }
  }
  const ImagePlane* values = image ? image->colorPlane : nullptr;
  const ImagePlane* alphas = image ? image->alphaPlane : nullptr;
  const int64_t imageWidth = right - left, imageHeight = bottom - top;
  auto planeHolds = [&](const ImagePlane* p) {
    return p && p->data && ((p->width == 1 && p->height == 1) || (p->width >= imageWidth && p->height >= imageHeight));
  };
  // A plane that is missing or smaller than the overlap is dropped, which keeps the indexing below
  // in bounds. Set mask bits then paint value 0, or alpha 255, in its place.
  if (!planeHolds(values)) values = nullptr;
  if (!planeHolds(alphas)) alphas = nullptr;

  auto alphaAt = [&](int64_t x, int64_t y) -> BYTE {
    if (!alphas) return 255;
    // Planes start at the overlap's corner, not the rectangle's, and are stepped by their own
    // width: in a plane 8 wide, the pixel 2 right and 1 down is at index 10.
    const int64_t i = alphas->width == 1 && alphas->height == 1 ? 0 : (y - top) * alphas->width + (x - left);
    return alphas->data[i];
  };
  auto valueAt = [&](int64_t x, int64_t y) -> UINT {
    UINT value = 0;
    if (values) {
      const int64_t i = values->width == 1 && values->height == 1 ? 0 : (y - top) * values->width + (x - left);
      // Copied bytewise, so the plane's data need not be aligned for a UINT.
      if (values->bytesPerPixel == 4)
        std::memcpy(&value, values->data + 4 * i, 4);
      else
        value = values->data[i];
    }
    return value;
  };
  auto paint = [&](int64_t x, int64_t y) {
    const BYTE alpha = alphaAt(x, y);
    const UINT value = valueAt(x, y);
    switch (channel) {
    case Channel::kColor: return writer->AppendColorPixel(value, alpha);
    case Channel::kMono: return writer->AppendMonoPixel(BYTE(value), alpha);
    case Channel::kAlpha: return writer->AppendAlpha(alpha);
    }
    return false;
  };
  auto blank = [&]() {
    switch (channel) {
    case Channel::kColor: return writer->AppendColorPixel(0, 0);
    case Channel::kMono: return writer->AppendMonoPixel(0, 0);
    case Channel::kAlpha: return writer->AppendAlpha(0);
    }
    return false;
  };

  // Every row is as wide as the rounded rectangle, so that the rows stay
  // aligned with the writer's.
  const size_t rowBytes = m.width > 0 ? size_t(m.width) / 8 : 0;
  // The exact type is compared because a derived writer could override the append methods, which
  // the direct path would bypass.
  auto* own = channel == Channel::kColor && typeid(*writer) == typeid(XPS_OutputWriterInDrv)
                  ? static_cast<XPS_OutputWriterInDrv*>(writer)
                  : nullptr;
  // An empty or reversed rectangle must not get in: the width below is unsigned, and a negative
  // difference would wrap to a huge number.
  if (own && X0 < X1) {
    // Our own colour buffer: each row written in place, as the appends would:
    // clear pixels, then those of set mask bits.
    const unsigned long long width = static_cast<unsigned long long>(int64_t(X1) - X0);
    const auto single = [](const ImagePlane* p) { return !p || (p->width == 1 && p->height == 1); };
    // A dropped plane counts as single too, since its value is the same for every pixel. Such
    // values are read once here instead of once per pixel.
    const bool oneValue = single(values), oneAlpha = single(alphas);
    const UINT value0 = oneValue ? valueAt(left, top) : 0;
    const BYTE alpha0 = oneAlpha ? alphaAt(left, top) : 0;
    for (int64_t y = Y0; y < Y1; ++y) {
      BYTE* v = nullptr;
      BYTE* a = nullptr;
      // May grant fewer pixels than asked for, so everything below is bounded by got, not width.
      // The alpha pointer can stay null.
      const unsigned long long got = own->NextColourPixels(width, &v, &a);
      if (got == 0) return true;  // the writer is full
      std::memset(v, 0, 4 * got);
      if (a) std::memset(a, 0, got);
      if (overlap && y >= top && y < bottom) {
        const BYTE* row = m.bits + size_t(y - m.top) * rowBytes;
        // Stops at the granted pixels as well as at the overlap: with X0 = 90, got = 15 and right
        // = 110, the loop ends at 105.
        const int64_t end = std::min<int64_t>(right, X0 + int64_t(got));
        for (int64_t x = std::max<int64_t>(left, X0); x < end; ++x) {
          const int64_t bit = x - m.left;
          const BYTE byte = row[bit / 8];
          if (byte == 0) {
            // Moves to the byte's last bit, and the loop's increment then enters the next byte. At
            // bit 10, x advances by 5 to bit 15, then to 16.
            x += 7 - bit % 8;  // the rest of a clear byte
            continue;
          }
          // The leftmost pixel is the top bit: bit 10 lies in byte 1 and is shifted down by 5.
          if (!((byte >> (7 - bit % 8)) & 1)) continue;
          // The row memory begins at X0, so the index counts from there and not from the overlap's
          // left edge.
          const size_t i = size_t(x - X0);
          const UINT value = oneValue ? value0 : valueAt(x, y);
          std::memcpy(v + 4 * i, &value, 4);
          if (a) a[i] = oneAlpha ? alpha0 : alphaAt(x, y);
        }
      }
      if (got < width) return true;  // the writer is full
    }
    return true;
  }
  // The general path makes one append for every position, clear ones included, in row order.
  for (int64_t y = Y0; y < Y1; ++y) {
    const bool maskRow = overlap && y >= top && y < bottom;
    const BYTE* row = maskRow ? m.bits + size_t(y - m.top) * rowBytes : nullptr;
    for (int64_t x = X0; x < X1; ++x) {
      bool set = false;
      if (maskRow && x >= left && x < right) {
        const int64_t bit = x - m.left;
        set = (row[bit / 8] >> (7 - bit % 8)) & 1;
      }
      // Either append returning false ends the whole fill, not just the row.
      if (set ? !paint(x, y) : !blank()) return true;  // the writer is full
    }
  }
  return true;
}

}  // namespace zeprip
