#pragma once
// What the linear and radial gradient fills share: the pixel rectangle, the
// looked-up pixel in its three forms, the row block writes and the heap
// colour image of RenderColorImage.

#include <cmath>
#include <cstddef>
#include <functional>
#include <new>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/page/gradient_stop_table.h"
#include "xpsripfilter/records/vector_types.h"

namespace zeprip {

// a first, then b.
AffineMatrix ThenMatrix(const AffineMatrix& a, const AffineMatrix& b);

// The pixels of a device rectangle: first column and row truncated, sizes as
// differences of edges rounded half up.
struct GradientRect {
  int column = 0, row = 0, width = 0, height = 0;
};
// False for corners that are not finite or lie too far out to count in
// pixels.
bool GradientPixelRect(double x0, double y0, double x1, double y1, GradientRect* r);

// A fill large enough to share, whose pixels each stand alone: row(i) for
// every row of the rectangle, in bands on the page-output workers. False,
// having done nothing, for a smaller fill, which the caller runs in order.
bool FillRowsOnWorkers(const GradientRect& r, const std::function<void(int row)>& row);

// The planes of a page writer made for exactly the rectangle; false unless
// it has the plane that `form` paints (colour, grey or alpha). When true the
// caller writes every pixel of the rectangle, into the planes or through the
// writer; the writer's planes that the form does not paint read 0.
struct WriterPlanes {
  BYTE* color = nullptr;
  BYTE* grey = nullptr;
  BYTE* alpha = nullptr;
};
bool WriterPlanesOf(XPS_OutputWriter* writer, const GradientRect& r, int form, WriterPlanes* planes);
// The rows of a page writer's buffer; 0 for any other writer or none.
int WriterRows(XPS_OutputWriter* writer);

// One looked-up pixel: a device word (colour), an ink byte (mono) or only
// an alpha, with the alpha already times the opacity.
struct GradientPixel {
  int form;
  UINT value;
  BYTE alpha;

  void Append(XPS_OutputWriter* writer) const;
  // `width` copies from pixel `start`: into the planes when there are any,
  // else through the writer.
  void FillRow(XPS_OutputWriter* writer, const WriterPlanes* planes, size_t start, int width) const;
};

GradientPixel GradientLookup(GradientStopTable* table, int form, double offset, double opacity);

// fill(pixel) with `pixel` the lookup of one form (offset to pixel), a
// function of its own for each form so that a fill's loop has it fixed.
template <class Fill>
bool WithFormLookup(int form, GradientStopTable* table, double opacity, Fill fill) {
  switch (form) {
    case kTableColor: return fill([=](double o) { return GradientLookup(table, kTableColor, o, opacity); });
    case kTableMono: return fill([=](double o) { return GradientLookup(table, kTableMono, o, opacity); });
    default: return fill([=](double o) { return GradientLookup(table, kTableAlpha, o, opacity); });
  }
}

// The offset ColorAt reads: pad clamps to 0..1; reflect and repeat bring t
// into 0..1 by whole steps, reflect mirroring after an odd count of them.
inline double ColorAtOffset(int spread, double t) {
  if (!std::isfinite(t)) return std::isnan(t) || t > 0 ? kGradientHighClamp : kGradientLowClamp;
  if (spread == kGradientPad) return t <= 0 ? 0.0 : t >= 1 ? 1.0 : t;
  double steps = 0;
  if (t > 1) {
    steps = std::ceil(t) - 1;
    t -= steps;
  } else if (t < 0) {
    steps = std::ceil(-t);
    t += steps;
  }
  if (spread == kGradientReflect && std::fmod(steps, 2.0) != 0) t = 1 - t;
  return t;
}

// A colour image of the rectangle over two heap blocks, pixel (column, row)
// from `pixel`; null when memory is short. A zero size still gives one pixel.
template <class Pixel>
ImageBuffer* NewGradientColorImage(const GradientRect& r, Pixel pixel) {
  const int w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  BYTE* colour = new (std::nothrow) BYTE[4 * n];
  BYTE* alpha = new (std::nothrow) BYTE[n];
  ImageBuffer* image = nullptr;
  if (colour && alpha) {
    size_t k = 0;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j, ++k) {
        const GradientPixel p = pixel(r.column + j, r.row + i);
        for (int b = 0; b < 4; ++b) colour[4 * k + b] = static_cast<BYTE>(p.value >> (8 * b));
        alpha[k] = p.alpha;
      }
    try {
      image = ImageBuffer::CreateColor(colour, alpha, w, h);
    } catch (const std::bad_alloc&) {
      image = nullptr;
    }
  }
  if (!image) {
    delete[] colour;
    delete[] alpha;
  }
  return image;
}

}  // namespace zeprip
