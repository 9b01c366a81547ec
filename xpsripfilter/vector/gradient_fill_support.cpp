/*
 * Turns device corners into a pixel rectangle, finds the writer's planes, and looks up and stores
 * gradient pixels. A fill gets its rectangle first and then tries WriterPlanesOf: with planes it
 * stores by pixel index and may share rows among workers, without them it appends in sequence.
 */
#include "xpsripfilter/vector/gradient_fill_support.h"

#include <algorithm>
#include <cstring>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/records/band_workers.h"

namespace zeprip {

// Points are row vectors. With an `a` that doubles and a `b` that shifts x by 10, x = 3 gives 16;
// swapped, it would give 26.
AffineMatrix ThenMatrix(const AffineMatrix& a, const AffineMatrix& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
          a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

bool GradientPixelRect(double x0, double y0, double x1, double y1, GradientRect* r) {
  // Beyond this the pixel arithmetic would leave int.
  constexpr double kLimit = 1 << 30;
  // The negated test also turns away NaN, which fails any less-than comparison, before the casts
  // to int below.
  for (double v : {x0, y0, x1, y1})
    if (!(std::fabs(v) < kLimit)) return false;
  r->column = static_cast<int>(x0);
  r->row = static_cast<int>(y0);
  r->width = BrushPixelSpan(x0, x1);
  r->height = BrushPixelSpan(y0, y1);
  return true;
}

// A fill of 256 by 256 pixels is shared, one of 255 by 257 is not. Bands round up: 100 rows make
// 7, the last holding 4. Rows may run at the same time, so `row` must write only its own pixels.
bool FillRowsOnWorkers(const GradientRect& r, const std::function<void(int row)>& row) {
  constexpr long long kThreadedPixels = 1 << 16;
  constexpr int kBandRows = 16;
  if (r.width <= 0 || r.height <= 0 || static_cast<long long>(r.width) * r.height < kThreadedPixels) return false;
  const int workers = zepxps::PageOutputThreads();
  zepxps::RunBandsInOrder(
      (r.height + kBandRows - 1) / kBandRows, workers, 2 * workers,
      [&](int, int band) {
        const int end = std::min(r.height, (band + 1) * kBandRows);
        for (int i = band * kBandRows; i < end; ++i) row(i);
      },
      [](int) { return true; });
  return true;
}

bool WriterPlanesOf(XPS_OutputWriter* writer, const GradientRect& r, int form, WriterPlanes* planes) {
  auto* page = dynamic_cast<XPS_OutputWriterInDrv*>(writer);
  const ImageBuffer* image = page ? page->Planes() : nullptr;
  if (!image) return false;
  // The match must be exact because callers index pixels with the rectangle's width as the row
  // length.
  auto fits = [&](const ImagePlane* p) { return p && p->width == r.width && p->height == r.height && p->data; };
  *planes = {};
  if (fits(image->colorPlane)) (image->colorPlane->bytesPerPixel == 4 ? planes->color : planes->grey) = image->colorPlane->data;
  if (fits(image->alphaPlane)) planes->alpha = image->alphaPlane->data;
  const bool value = form == kTableColor ? planes->color != nullptr : form == kTableMono && planes->grey != nullptr;
  const bool ok = form == kTableAlpha ? planes->alpha != nullptr : value;
  // The fills go on to write every pixel of the rectangle, into these planes
  // or through the writer: the form's value plane and the alpha plane.
  if (ok) page->DefineForWholeFill(value, planes->alpha != nullptr);
  // On false, `planes` can still hold some pointers, which the caller must not use.
  return ok;
}

int WriterRows(XPS_OutputWriter* writer) {
  auto* page = dynamic_cast<XPS_OutputWriterInDrv*>(writer);
  return page && page->Planes() ? ImageBuffer::Height(page->Planes()) : 0;
}

void GradientPixel::Append(XPS_OutputWriter* writer) const {
  switch (form) {
    case kTableColor: writer->AppendColorPixel(value, alpha); break;
    case kTableMono: writer->AppendMonoPixel(static_cast<BYTE>(value), alpha); break;
    default: writer->AppendAlpha(alpha); break;
  }
}

// `start` counts pixels, not bytes: column 5 of row 2 in a plane 100 wide is 205, at byte 820 of
// the colour plane. Without planes it is ignored.
void GradientPixel::FillRow(XPS_OutputWriter* writer, const WriterPlanes* planes, size_t start, int width) const {
  if (!planes) {
    for (int j = 0; j < width; ++j) Append(writer);
    return;
  }
  const size_t n = static_cast<size_t>(width);
  if (form == kTableColor && planes->color) {
    BYTE* p = planes->color + 4 * start;
    for (size_t j = 0; j < n; ++j, p += 4) std::memcpy(p, &value, 4);
  }
  if (form == kTableMono && planes->grey) std::memset(planes->grey + start, static_cast<BYTE>(value), n);
  if (planes->alpha) std::memset(planes->alpha + start, alpha, n);
}

GradientPixel GradientLookup(GradientStopTable* table, int form, double offset, double opacity) {
  GradientPixel p{form, 0, 0};
  BYTE a = 0;
  switch (form) {
    case kTableColor: p.value = table->LookupColor(offset, &a); break;
    case kTableMono: p.value = table->LookupMono(offset, &a); break;
    default: a = table->LookupAlpha(offset); break;
  }
  // The cast drops the fraction: 255 at opacity 0.5 gives 127.
  p.alpha = static_cast<BYTE>(a * opacity);
  return p;
}

}  // namespace zeprip
