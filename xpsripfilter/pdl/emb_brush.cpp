/*
 * Paints one pixel rectangle of a pattern tile into an output writer as colour, mono or alpha, and
 * holds the rounding and matrix helpers the brushes share. The three public painters hand their
 * own callbacks to one template, which prepares the brush and asks whether a single value covers
 * everything. If so, that value is repeated for each pixel; otherwise the brush is prepared again
 * and its own fill does the work. A given image source is in the brush only while it is being
 * prepared, queried or filled.
 */
#include "xpsripfilter/pdl/emb_brush.h"

#include <cmath>

#include "xpsripfilter/pdl/output_writers.h"

namespace zeprip_emb {

double EmbRound(double v)
{
  const double t = std::trunc(v);
  return v - t >= 0.5 ? t + 1.0 : t;
}

AffineMatrix EmbFollowedBy(const AffineMatrix& a, const AffineMatrix& b)
{
  // Points are row vectors here, so a's translation is carried through b before b's own is added.
  return {a.m11 * b.m11 + a.m12 * b.m21,         a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,         a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx,    a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

EmbPixelRect EmbPixels(double x0, double y0, double x1, double y1, bool roundOrigin)
{
  EmbPixelRect r;
  r.x = roundOrigin ? EmbRound(x0) : std::trunc(x0);
  r.y = roundOrigin ? EmbRound(y0) : std::trunc(y0);
  // The size comes from the rounded edges under either origin rule, so the counts of rectangles
  // sharing an edge add up. From 2.6 to 5.5 is 3 pixels, starting at 2 when truncated or 3 when
  // rounded.
  const double w = EmbRound(x1) - EmbRound(x0), h = EmbRound(y1) - EmbRound(y0);
  // Beyond any page; also keeps NaN out of the counts.
  r.width = w > 0 && w < 1e9 ? static_cast<long long>(w) : 0;
  r.height = h > 0 && h < 1e9 ? static_cast<long long>(h) : 0;
  return r;
}

void RepeatColorPixel(unsigned long long w, unsigned long long h, UINT color, BYTE alpha, XPS_OutputWriter* writer)
{
  // A zero side makes n zero and nothing is written.
  for (unsigned long long n = w * h; n > 0; --n) {
    if (!writer->AppendColorPixel(color, alpha)) return;
  }
}

void RepeatMonoPixel(unsigned long long w, unsigned long long h, BYTE ink, BYTE alpha, XPS_OutputWriter* writer)
{
  for (unsigned long long n = w * h; n > 0; --n) {
    if (!writer->AppendMonoPixel(ink, alpha)) return;
  }
}

void RepeatAlphaPixel(unsigned long long w, unsigned long long h, BYTE alpha, XPS_OutputWriter* writer)
{
  for (unsigned long long n = w * h; n > 0; --n) {
    if (!writer->AppendAlpha(alpha)) return;
  }
}

namespace {

// Installs an image source for one call and puts the brush's own back.
class SourceSwap {
 public:
  SourceSwap(RIP_Brush* brush, XPS_ImageReader* source) : brush_(brush), given_(source != nullptr)
  {
    // A null source leaves the brush's own reader in use.
    if (given_) {
      saved_ = brush->ImageSource();
      brush->SetImageSource(source);
    }
  }
  ~SourceSwap()
  {
    if (given_) brush_->SetImageSource(saved_);
  }
  SourceSwap(const SourceSwap&) = delete;
  SourceSwap& operator=(const SourceSwap&) = delete;

 private:
  RIP_Brush* brush_;
  bool given_;
  XPS_ImageReader* saved_ = nullptr;
};

// The three painters differ only in the uniform query, the repeat helper and
// the fill operation.
template <class Uniform, class Repeat, class Fill>
void FillEmbTile(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1, Uniform uniform,
                 Repeat repeat, Fill fill)
{
  // Compared before subtracting, because an unsigned difference would wrap for a reversed
  // rectangle.
  const unsigned long long w = x1 > x0 ? x1 - x0 : 0, h = y1 > y0 ? y1 - y0 : 0;
  bool isUniform;
  {
    // The block ends the swap before any repeated pixels are written.
    SourceSwap swap(brush, source);
    brush->Prepare(brush->deviceMatrix);
    isUniform = uniform();
  }
  if (isUniform) {
    repeat(w, h);
    return;
  }
  if (w == 0 || h == 0) return;
  // The first swap is over, so the source goes in again and the matrices are prepared with it in
  // place.
  SourceSwap swap(brush, source);
  brush->Prepare(brush->deviceMatrix);
  fill(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1));
}

}  // namespace

void FillEmbTileColor(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                      XPS_OutputWriter* writer)
{
  UINT color = 0;
  BYTE alpha = 0;
  // The value is captured by reference: the uniform query fills it in before the repeat callback
  // reads it.
  FillEmbTile(
      brush, source, x0, y0, x1, y1, [&] { return brush->UniformColor(&color, &alpha); },
      [&](unsigned long long w, unsigned long long h) { RepeatColorPixel(w, h, color, alpha, writer); },
      [&](double a, double b, double c, double d) { brush->FillColor(a, b, c, d, writer); });
}

void FillEmbTileMono(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                     XPS_OutputWriter* writer)
{
  BYTE ink = 0, alpha = 0;
  FillEmbTile(
      brush, source, x0, y0, x1, y1, [&] { return brush->UniformMono(&ink, &alpha); },
      [&](unsigned long long w, unsigned long long h) { RepeatMonoPixel(w, h, ink, alpha, writer); },
      [&](double a, double b, double c, double d) { brush->FillMono(a, b, c, d, writer); });
}

void FillEmbTileAlpha(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                      XPS_OutputWriter* writer)
{
  BYTE alpha = 0;
  FillEmbTile(
      brush, source, x0, y0, x1, y1, [&] { return brush->UniformAlpha(&alpha); },
      [&](unsigned long long w, unsigned long long h) { RepeatAlphaPixel(w, h, alpha, writer); },
      [&](double a, double b, double c, double d) { brush->FillAlpha(a, b, c, d, writer); });
}

}  // namespace zeprip_emb
