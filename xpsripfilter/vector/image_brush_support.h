#pragma once
// Small arithmetic shared by the image brush's per-pixel path and its fast
// path.

#include "platform/base/types.h"
#include "xpsripfilter/records/vector_types.h"

namespace zeprip {

// a applied first, then b.
inline AffineMatrix ComposeImageMatrix(const AffineMatrix& a, const AffineMatrix& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// alpha x opacity, truncated; opacities outside [0, 1] (and NaN) are held
// to the range.
inline BYTE ScaleAlpha(BYTE alpha, double opacity) {
  if (!(opacity > 0.0)) return 0;
  if (opacity >= 1.0) return alpha;
  return static_cast<BYTE>(alpha * opacity);
}

}  // namespace zeprip
