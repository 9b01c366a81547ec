/*
 * Turns a brush into an image of a device rectangle, in colour, mono or alpha, whole or as a band
 * of rows. The brush is prepared first and then asked whether it paints one value everywhere. If
 * it does, the whole image is a single pixel whatever the rectangle, and a band is refused.
 * Otherwise the brush fills a writer of the rounded size, and the image is detached from that
 * writer. Null tells the caller that the brush refused or memory ran out.
 */
#include "xpsripfilter/vector/brush_base.h"

#include <algorithm>
#include <climits>
#include <new>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"

namespace zeprip {
namespace {

// Held within +-2^52 (NaN as 0) so that the conversion is always defined.
long long RoundHalfUp(double v) {
  constexpr double kLimit = 4503599627370496.0;
  // Written as a negation so that NaN, which fails every ordered comparison, is caught here too.
  if (!(v > -kLimit)) v = v != v ? 0.0 : -kLimit;
  if (v > kLimit) v = kLimit;
  const long long t = static_cast<long long>(v);
  // A negative value never leaves a positive remainder, so it is only truncated: 2.5 gives 3, but
  // -2.7 gives -2.
  return v - static_cast<double>(t) >= 0.5 ? t + 1 : t;
}

// Transparency wins when the brush reports both properties; a brush that reports neither is tagged
// 0, opaque.
void SetAlphaKind(RIP_Brush* brush, ImageBuffer* image) {
  image->alphaKind = brush->HasTransparency() ? 2 : brush->HasBinaryAlpha() ? 1 : 0;
}

// One pixel over two fresh heap cells of `size` value bytes and one alpha.
ImageBuffer* SinglePixel(UINT value, int size, BYTE alpha) {
  // Four bytes even for a grey pixel, because all four bytes of the value are stored below, lowest
  // first.
  BYTE* v = new (std::nothrow) BYTE[4];
  BYTE* a = new (std::nothrow) BYTE[1];
  ImageBuffer* image = nullptr;
  if (v && a) {
    v[0] = static_cast<BYTE>(value), v[1] = static_cast<BYTE>(value >> 8), v[2] = static_cast<BYTE>(value >> 16),
    v[3] = static_cast<BYTE>(value >> 24);
    a[0] = alpha;
    image = size == 4 ? ImageBuffer::CreateColor(v, a, 1, 1) : ImageBuffer::CreateGray(v, a, 1, 1);
  }
  // No image took the cells, so they are freed here; delete[] accepts null, which covers either
  // allocation failing.
  if (!image) {
    delete[] v;
    delete[] a;
  }
  return image;
}

// Fills a writer of w x h and detaches its image.
template <class Fill>
ImageBuffer* FilledWriter(int w, int h, INT kind, Fill fill) {
  XPS_OutputWriterInDrv* writer = new (std::nothrow) XPS_OutputWriterInDrv(w, h, kind);
  if (!writer) return nullptr;
  ImageBuffer* image = nullptr;
  // The image is detached only after a successful fill, so a brush that fails halfway gives null,
  // not a partly painted image.
  if (writer->Planes() && fill(writer)) {
    ImageBuffer* none = nullptr;
    image = writer->SwapImage(&none);
  }
  delete writer;
  return image;
}

// A writer of the rectangle's size.
template <class Fill>
ImageBuffer* Filled(double x0, double y0, double x1, double y1, INT kind, Fill fill) {
  // 10.2 to 10.4 rounds to a span of 0 and is raised to one pixel; a reversed rectangle is treated
  // likewise.
  int w = BrushPixelSpan(x0, x1), h = BrushPixelSpan(y0, y1);
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  return FilledWriter(w, h, kind, fill);
}

}  // namespace

// Each edge is rounded on its own, so rectangles that share an edge meet without gap or overlap: 0
// to 2.5 spans 3 and 2.5 to 5 spans 2, together 5. Reversed corners give a negative span.
int BrushPixelSpan(double lo, double hi) {
  const long long span = RoundHalfUp(hi) - RoundHalfUp(lo);
  return static_cast<int>(std::clamp<long long>(span, INT_MIN, INT_MAX));
}

bool RIP_Brush::DumpPlaceholder(int, int indent, std::ostream& out) {
  // A negative indent counts as 0; cast straight to size_t it would ask for a huge string.
  out << std::string(2 * static_cast<size_t>(indent > 0 ? indent : 0), ' ') << "<SolidColorBrush Color=\"#888888\"/>\n";
  out.flush();
  return true;
}

bool RIP_Brush::DumpMarkup(double, double, double, double, const std::u16string&, int indent, std::ostream& out) {
  return DumpPlaceholder(0, indent, out);
}

ImageBuffer* RenderBrushImageColor(RIP_Brush* brush, double x0, double y0, double x1, double y1) {
  if (!brush || !brush->Prepare(&brush->deviceMatrix)) return nullptr;
  UINT color = 0;
  BYTE alpha = 0;
  ImageBuffer* image =
      brush->UniformColor(&color, &alpha)
          ? SinglePixel(color, 4, alpha)
          : Filled(x0, y0, x1, y1, 1, [&](XPS_OutputWriter* w) { return brush->FillColor(x0, y0, x1, y1, w); });
  if (image) SetAlphaKind(brush, image);
  return image;
}

ImageBuffer* RenderBrushImageMono(RIP_Brush* brush, double x0, double y0, double x1, double y1) {
  if (!brush || !brush->Prepare(&brush->deviceMatrix)) return nullptr;
  BYTE grey = 0, alpha = 0;
  ImageBuffer* image =
      brush->UniformMono(&grey, &alpha)
          ? SinglePixel(grey, 1, alpha)
          : Filled(x0, y0, x1, y1, 3, [&](XPS_OutputWriter* w) { return brush->FillMono(x0, y0, x1, y1, w); });
  if (image) SetAlphaKind(brush, image);
  return image;
}

// Unlike the colour and mono versions, this one does not set the image's alpha kind.
ImageBuffer* RenderBrushImageAlpha(RIP_Brush* brush, double x0, double y0, double x1, double y1) {
  if (!brush || !brush->Prepare(&brush->deviceMatrix)) return nullptr;
  BYTE alpha = 0;
  if (brush->UniformAlpha(&alpha)) {
    BYTE* a = new (std::nothrow) BYTE[1];
    if (!a) return nullptr;
    a[0] = alpha;
    ImageBuffer* image = ImageBuffer::CreateSinglePixel(a);
    if (!image) delete[] a;
    return image;
  }
  return Filled(x0, y0, x1, y1, 4, [&](XPS_OutputWriter* w) { return brush->FillAlpha(x0, y0, x1, y1, w); });
}

// Leaves the brush prepared, which RenderBrushRows relies on, as it does not call Prepare itself.
bool BrushPaintsRowBands(RIP_Brush* brush, bool mono) {
  if (!brush || !brush->PaintsRowBands() || !brush->Prepare(&brush->deviceMatrix)) return false;
  UINT color = 0;
  BYTE grey = 0, alpha = 0;
  return mono ? !brush->UniformMono(&grey, &alpha) : !brush->UniformColor(&color, &alpha);
}

ImageBuffer* RenderBrushRows(RIP_Brush* brush, bool mono, double x0, double y0, double x1, double y1, int first,
                             int count) {
  const int w = BrushPixelSpan(x0, x1), h = BrushPixelSpan(y0, y1);
  // An empty span gives null here and is not raised to one pixel. With h = 10 and first = 8, a
  // count of 3 exceeds the 2 rows left and is refused.
  if (w <= 0 || first < 0 || count <= 0 || count > h - first || !BrushPaintsRowBands(brush, mono)) return nullptr;
  // The writer is only count rows high, but the brush still gets the full rectangle, so that the
  // band's pixels match those of a whole fill.
  ImageBuffer* image =
      mono ? FilledWriter(w, count, 3, [&](XPS_OutputWriter* wr) { return brush->FillMonoRows(x0, y0, x1, y1, first, wr); })
           : FilledWriter(w, count, 1, [&](XPS_OutputWriter* wr) { return brush->FillColorRows(x0, y0, x1, y1, first, wr); });
  if (image) SetAlphaKind(brush, image);
  return image;
}

}  // namespace zeprip
