/*
 * Paints linear and radial gradients pixel by pixel, turning each pixel position into a parameter
 * t and looking that up in the brush's stop table. Prepare must succeed first, since the linear
 * kernel reads the inverse matrix and the radial one the forward matrix. A kernel then syncs the
 * table, ensures it for the output form, folds t by the spread method and sends the result through
 * PixelOut. The uniform queries cover the cases where geometry, matrices or opacity leave no
 * gradient to draw.
 */
#include "xpsripfilter/pdl/emb_gradient_brushes.h"

#include <cmath>

#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/records/vector_types.h"

namespace zeprip_emb {

namespace {

// The uniform value of a gradient whose geometry or matrices leave one
// colour: transparent for a singular device matrix or opacity 0; else the
// colour at t = 1 (pad) or the byte-wise mean of the 257 entries.
bool GradientUniform(const RIP_Brush& brush, bool invertible, bool proper, EmbGradientStopTable* table, UINT spread,
                     UINT interpolation, INT form, UINT* word, BYTE* alpha)
{
  *word = 0;
  *alpha = 0;
  // Word and alpha are already zero, so this answers transparent without touching the table.
  if (EmbDeterminant(brush.deviceMatrix) == 0.0 || brush.opacity == 0.0) return true;
  // Past this test the gradient is degenerate: its brush matrix is singular, or its line or
  // ellipse has collapsed.
  if (invertible && proper) return false;
  if (spread > kEmbRepeat) return false;
  if (table == nullptr) return true;
  // The lookups below depend on the table matching this spread and interpolation.
  table->Sync(spread, interpolation);
  // Reads entry i in the requested form. Mono ink goes into the low byte of the word, so the
  // averaging below works for both forms.
  const auto at = [&](int i, UINT* w, BYTE* a) {
    const double t = i / 256.0;
    if (form == kEmbFormColor) {
      table->LookupIndex(i, w, a);
    } else if (form == kEmbFormMono) {
      BYTE ink;
      table->LookupMono(t, &ink, a);
      *w = ink;
    } else {
      *w = 0;
      *a = table->LookupAlpha(t);
    }
  };
  if (spread == kEmbPad) {
    at(256, word, alpha);
    return true;
  }
  // The largest sum, 257 x 255 = 65535, fits easily. A byte sum of 32896 gives 32896 / 257 = 128;
  // the division truncates.
  unsigned sums[4] = {}, alphaSum = 0;
  for (int i = 0; i <= 256; ++i) {
    UINT w;
    BYTE a;
    at(i, &w, &a);
    for (int b = 0; b < 4; ++b) sums[b] += (w >> (8 * b)) & 0xFF;
    alphaSum += a;
  }
  // Each mean is at most 255, so the shifted bytes cannot run into each other.
  for (int b = 0; b < 4; ++b) *word |= (sums[b] / 257) << (8 * b);
  *alpha = static_cast<BYTE>(alphaSum / 257);
  return true;
}

// Forward takes brush space to tile pixels and inverse goes back, so its two factors are in
// reverse order. Both determinants are tested before anything is inverted, and on false the
// outputs keep their old values.
bool PrepareMatrices(const RIP_Brush& brush, const AffineMatrix& device, AffineMatrix* forward, AffineMatrix* inverse)
{
  if (EmbDeterminant(brush.brushMatrix) == 0.0 || EmbDeterminant(device) == 0.0) return false;
  *forward = EmbFollowedBy(brush.brushMatrix, device);
  *inverse = EmbFollowedBy(zepvector::InvertMatrix(device), zepvector::InvertMatrix(brush.brushMatrix));
  return true;
}

// Where a pixel of the given form lands: its table position, or (colour form
// only) one of the two ends.
struct Position {
  // For the two ends w is not read; PixelOut picks the value from the end alone.
  enum End { kInside, kBefore, kAfter } end;
  double w;
};

// One pixel out through the writer by the table's form; the colour form keeps
// the last entry fetched, for runs of one index.
template <int Form>
class PixelOut {
 public:
  PixelOut(EmbGradientStopTable& table, const RIP_Brush& brush, XPS_OutputWriter* writer)
      : table_(table), brush_(brush), writer_(writer)
  {
  }
  bool Put(const Position& p)
  {
    if constexpr (Form == kEmbFormColor) {
      UINT word;
      BYTE alpha;
      if (p.end == Position::kInside) {
        // Position 0.5 gives index 128 and 1.0 gives 256, the last of the 257 entries. A position
        // outside 0 to 1 must therefore arrive as an end, not as kInside.
        const int index = static_cast<int>(p.w * 256);
        if (index != lastIndex_) {
          table_.LookupIndex(index, &lastWord_, &lastAlpha_);
          // The cached alpha already includes the opacity, so a run of one index needs neither a
          // lookup nor a multiplication.
          lastAlpha_ = Fade(lastAlpha_);
          lastIndex_ = index;
        }
        word = lastWord_;
        alpha = lastAlpha_;
      } else {
        const GradientColorValue& v = p.end == Position::kBefore ? table_.before : table_.after;
        word = v.word;
        alpha = Fade(v.alpha);
      }
      return writer_->AppendColorPixel(word, alpha);
    } else {
      // These lookups take a position instead of an index, so the ends are passed as values
      // outside 0 to 1.
      const double w = p.end == Position::kInside ? p.w : p.end == Position::kBefore ? -1.0 : 2.0;
      if constexpr (Form == kEmbFormMono) {
        BYTE ink, alpha;
        table_.LookupMono(w, &ink, &alpha);
        return writer_->AppendMonoPixel(ink, Fade(alpha));
      } else {
        return writer_->AppendAlpha(Fade(table_.LookupAlpha(w)));
      }
    }
  }

 private:
  BYTE Fade(BYTE a) const { return static_cast<BYTE>(a * brush_.opacity); }
  EmbGradientStopTable& table_;
  const RIP_Brush& brush_;
  XPS_OutputWriter* writer_;
  // No valid index is -1, so the first inside pixel always fetches its entry.
  int lastIndex_ = -1;
  UINT lastWord_ = 0;
  BYTE lastAlpha_ = 0;
};

// Also holds for negative whole numbers: the remainder of -2 is a zero and that of -1 is -1.
bool IsEven(double n) { return std::fmod(n, 2.0) == 0.0; }

}  // namespace

// ---- linear -------------------------------------------------------------------

bool RIP_LinearGradientBrush::Prepare(const AffineMatrix& device)
{
  return PrepareMatrices(*this, device, &forward, &inverse);
}

// Decided from matrices, opacity and geometry alone, without consulting the table or the spread
// method.
bool RIP_LinearGradientBrush::IsUniform()
{
  return EmbDeterminant(deviceMatrix) == 0.0 || opacity == 0.0 || !BrushMatrixInvertible() ||
         (startX == endX && startY == endY);
}

bool RIP_LinearGradientBrush::UniformColor(UINT* color, BYTE* alpha)
{
  return GradientUniform(*this, BrushMatrixInvertible(), startX != endX || startY != endY, table.get(), spreadMethod,
                         interpolationMode, kEmbFormColor, color, alpha);
}

// The ink comes back in the low byte of the word.
bool RIP_LinearGradientBrush::UniformMono(BYTE* ink, BYTE* alpha)
{
  UINT word;
  const bool uniform = GradientUniform(*this, BrushMatrixInvertible(), startX != endX || startY != endY, table.get(),
                                       spreadMethod, interpolationMode, kEmbFormMono, &word, alpha);
  *ink = static_cast<BYTE>(word);
  return uniform;
}

bool RIP_LinearGradientBrush::UniformAlpha(BYTE* alpha)
{
  UINT word;
  return GradientUniform(*this, BrushMatrixInvertible(), startX != endX || startY != endY, table.get(), spreadMethod,
                         interpolationMode, kEmbFormAlpha, &word, alpha);
}

void RIP_LinearGradientBrush::PrepareLine()
{
  const double dx = endX - startX, dy = endY - startY;
  length = std::sqrt(dx * dx + dy * dy);
  // A line of no length gets a zero axis and factor instead of a division by zero, which makes t
  // zero everywhere.
  axisX = length != 0.0 ? dx / length : 0.0;
  axisY = length != 0.0 ? dy / length : 0.0;
  inverseLength = length != 0.0 ? 1.0 / length : 0.0;
  if (table) table->Sync(spreadMethod, interpolationMode);
}

// Since t is linear in the pixel position, it is computed fully once and then advanced by constant
// steps. With identity matrices, a zero origin and a line from (0, 0) to (100, 0), the column step
// is 0.01 and pixel 25 has t = 0.25.
template <int Form>
void RIP_LinearGradientBrush::Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  PrepareLine();
  if (!table) return;
  const EmbPixelRect r = EmbPixels(x0, y0, x1, y1, false);
  table->Ensure(Form);
  // Maps a tile pixel into brush space and projects it on the axis, giving 0 at the start point
  // and 1 at the end point.
  const auto along = [&](double x, double y) {
    const VectorPoint p = inverse.Map({x - originX, y - originY});
    return ((p.x - startX) * axisX + (p.y - startY) * axisY) * inverseLength;
  };
  const double first = along(r.x, r.y);
  // The steps use only the linear part of the inverse, because a translation does not change
  // differences.
  const double column = (inverse.m11 * axisX + inverse.m12 * axisY) * inverseLength;
  const double row = (inverse.m21 * axisX + inverse.m22 * axisY) * inverseLength;
  PixelOut<Form> out(*table, *this, writer);
  for (long long i = 0; i < r.height; ++i) {
    // Each row starts afresh from first, so rounding errors from adding column do not carry into
    // the next row.
    double t = first + static_cast<double>(i) * row;
    for (long long j = 0; j < r.width; ++j, t += column) {
      double s = t;
      if constexpr (Form != kEmbFormColor) {
        if (spreadMethod == kEmbPad) s = s > 1.0 ? 2.0 : s < 0.0 ? -1.0 : s;
      }
      double w = s;
      // Every other period runs backwards: 1.25 gives 0.75, -0.25 gives 0.25 and -1.25 gives 0.75.
      if (spreadMethod == kEmbReflect) {
        const double n = std::trunc(s);
        if (s >= 0.0) {
          w = IsEven(n) ? s - n : 1.0 - (s - n);
        } else {
          w = IsEven(n) ? n - s : s - n + 1.0;
        }
      } else if (spreadMethod == kEmbRepeat) {
        // The fraction of a negative s is negative and is moved up by one: -0.25 becomes 0.75.
        // Exactly 1.0 becomes 0.
        w = s - std::trunc(s);
        if (w < 0.0) w += 1.0;
      }
      // Reflect and repeat have already brought w into 0 to 1, so for finite values the ends arise
      // only when s was not folded.
      const Position p = w >= 0.0 && w <= 1.0 ? Position{Position::kInside, w}
                         : w < 0.0            ? Position{Position::kBefore, w}
                                              : Position{Position::kAfter, w};
      // A refusal by the writer ends the whole fill, not just this row.
      if (!out.Put(p)) return;
    }
  }
}

void RIP_LinearGradientBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormColor>(x0, y0, x1, y1, writer);
}
void RIP_LinearGradientBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormMono>(x0, y0, x1, y1, writer);
}
void RIP_LinearGradientBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormAlpha>(x0, y0, x1, y1, writer);
}

// ---- radial -------------------------------------------------------------------

bool RIP_RadialGradientBrush::Prepare(const AffineMatrix& device)
{
  return PrepareMatrices(*this, device, &forward, &inverse);
}

bool RIP_RadialGradientBrush::IsUniform()
{
  // A zero radius collapses the ellipse, as equal end points do a line.
  return EmbDeterminant(deviceMatrix) == 0.0 || opacity == 0.0 || !BrushMatrixInvertible() || radiusX == 0.0 ||
         radiusY == 0.0;
}

bool RIP_RadialGradientBrush::UniformColor(UINT* color, BYTE* alpha)
{
  return GradientUniform(*this, BrushMatrixInvertible(), radiusX != 0.0 && radiusY != 0.0, table.get(), spreadMethod,
                         interpolationMode, kEmbFormColor, color, alpha);
}

bool RIP_RadialGradientBrush::UniformMono(BYTE* ink, BYTE* alpha)
{
  UINT word;
  const bool uniform = GradientUniform(*this, BrushMatrixInvertible(), radiusX != 0.0 && radiusY != 0.0, table.get(),
                                       spreadMethod, interpolationMode, kEmbFormMono, &word, alpha);
  *ink = static_cast<BYTE>(word);
  return uniform;
}

bool RIP_RadialGradientBrush::UniformAlpha(BYTE* alpha)
{
  UINT word;
  return GradientUniform(*this, BrushMatrixInvertible(), radiusX != 0.0 && radiusY != 0.0, table.get(), spreadMethod,
                         interpolationMode, kEmbFormAlpha, &word, alpha);
}

void RIP_RadialGradientBrush::PrepareFocus()
{
  focusDx = centreX - gradientOriginX;
  focusDy = centreY - gradientOriginY;
  ry2 = radiusY * radiusY;
  dxRy2 = focusDx * ry2;
  rx2 = radiusX * radiusX;
  dyRx2 = focusDy * rx2;
  // For nonzero radii this is negative with the gradient origin inside the ellipse, zero on it and
  // positive outside.
  focusC = focusDx * focusDx * ry2 + focusDy * focusDy * rx2 - rx2 * ry2;
  if (table) table->Sync(spreadMethod, interpolationMode);
}

// For each pixel, a ray from the gradient origin through it is cut with the ellipse, and t is the
// pixel's distance divided by that of the cut. This makes t 0 at the origin and 1 on the ellipse.
template <int Form>
void RIP_RadialGradientBrush::Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  PrepareFocus();
  if (!table) return;
  const EmbPixelRect r = EmbPixels(x0, y0, x1, y1, false);
  // The ellipse mapped into tile pixels as a quadric Q(X, Y), negative inside.
  const double a = forward.m11, b = forward.m12, c = forward.m21, d = forward.m22, e = forward.dx, f = forward.dy;
  const double det = a * d - b * c;
  // Scaling by the determinant and the radii keeps divisions out of the coefficients. T and E are
  // the constant parts of the inverse mapping, relative to the centre.
  const double U = radiusX * det, V = radiusY * det;
  const double T = f * c - e * d - det * centreX, E = e * b - f * a - det * centreY;
  const double U2 = U * U, V2 = V * V;
  // qxy, qx and qy are half coefficients, which is why they are doubled wherever Q is evaluated.
  const double qxx = d * d * V2 + b * b * U2, qyy = c * c * V2 + a * a * U2, qxy = -(d * c * V2 + b * a * U2);
  const double qx = T * d * V2 - E * b * U2, qy = E * a * U2 - T * c * V2;
  const double q0 = V2 * T * T + U2 * E * E - U2 * V2;
  const VectorPoint o = forward.Map({gradientOriginX, gradientOriginY});
  const double terms[6] = {qxx * o.x * o.x, 2 * qxy * o.x * o.y, qyy * o.y * o.y, 2 * qx * o.x, 2 * qy * o.y, q0};
  double c0 = 0.0, positive = 0.0, negative = 0.0;
  for (double term : terms) {
    c0 += term;
    (term > 0 ? positive : negative) += term;
  }
  // A sum lost to cancellation still puts the origin inside.
  if (c0 == 0.0 && positive + negative != 0.0) c0 = 0x1p-23;
  const double ex = gradientOriginX - centreX, ey = gradientOriginY - centreY;
  const bool onEllipse = ex * ex / (radiusX * radiusX) + ey * ey / (radiusY * radiusY) == 1.0;
  // Half the slope of Q at the origin, the same for all pixels and so computed once.
  const double zx = qxx * o.x + qxy * o.y + qx, zy = qxy * o.x + qyy * o.y + qy;
  table->Ensure(Form);
  PixelOut<Form> out(*table, *this, writer);
  for (long long i = 0; i < r.height; ++i) {
    const double y = r.y + static_cast<double>(i);
    for (long long j = 0; j < r.width; ++j) {
      const double x = r.x + static_cast<double>(j);
      const double dx = x - o.x, dy = y - o.y;
      const double L = std::sqrt(dx * dx + dy * dy);
      bool hit = true;
      double t = 0.0;
      // The pixel at the origin itself has no direction; it keeps hit true and t zero.
      if (L != 0.0) {
        const double cs = dx / L, sn = dy / L;
        // Along the ray Q is A s^2 + 2 Z s + c0. For a centred circle of radius 100 under identity
        // matrices, A = 1e4, Z = 0 and c0 = -1e8, so s = 1e6 / 1e4 = 100 and a pixel 50 away gets
        // t = 0.5.
        const double A = qxx * cs * cs + 2 * qxy * cs * sn + qyy * sn * sn;
        const double Z = cs * zx + sn * zy;
        const double disc = Z * Z - A * c0;
        // The line through origin and pixel misses the ellipse, which takes an origin outside it.
        if (disc < 0.0) {
          hit = false;
        } else {
          // The larger root is the far crossing. If even that is negative, the ellipse lies behind
          // the ray; if it is zero, t stays zero and onEllipse decides below.
          const double s = (std::sqrt(disc) - Z) / A;
          if (s < 0.0) {
            hit = false;
          } else if (s != 0.0) {
            t = L / s;
          }
        }
      }
      // A miss under reflect keeps this default, the first position of the table.
      Position p{Position::kInside, 0.0};
      if (spreadMethod == kEmbReflect) {
        if (hit) {
          const double n = std::trunc(t);
          p.w = IsEven(n) ? t - n : 1.0 - (t - n);
        }
      } else if (spreadMethod == kEmbRepeat) {
        if (!hit) {
          p.w = 1.0;
        } else if (t > 1.0) {
          // Whole periods are dropped: 2.25 gives 0.25. Exactly 1.0 falls to the next branch and
          // stays 1.0, unlike in the linear kernel.
          p.w = t - std::trunc(t);
        } else if (t > 0.0) {
          p.w = t;
        } else {
          // A zero t can mean the origin pixel or a ray leaving an origin on the ellipse, so an
          // origin on the edge takes the last position.
          p.w = onEllipse ? 1.0 : 0.0;
        }
      } else if (hit && t > 0.0 && t <= 1.0) {
        p.w = t;
      } else if (!hit || t != 0.0 || onEllipse) {
        // Misses, t above 1 and a zero t with the origin on the ellipse take the colour after the
        // last stop. The remaining case, a zero t elsewhere, stays at position 0.
        p.end = Position::kAfter;
      }
      if (!out.Put(p)) return;
    }
  }
}

void RIP_RadialGradientBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormColor>(x0, y0, x1, y1, writer);
}
void RIP_RadialGradientBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormMono>(x0, y0, x1, y1, writer);
}
void RIP_RadialGradientBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormAlpha>(x0, y0, x1, y1, writer);
}

}  // namespace zeprip_emb
