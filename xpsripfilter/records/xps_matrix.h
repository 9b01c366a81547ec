#pragma once
// The point and matrix values of the element tree, which its brushes keep as
// they stand: the matrix is the identity by default, unlike the renderer's
// plain AffineMatrix record.

#include "xpsripfilter/records/vector_types.h"

namespace zepxps {

struct XpsPoint {
  double x = 0, y = 0;
  bool operator==(const XpsPoint&) const = default;
  operator VectorPoint() const { return {x, y}; }
  static XpsPoint From(const VectorPoint& p) { return {p.x, p.y}; }
};

// m11, m12, m21, m22, dx, dy; x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
// The identity by default; usable wherever the vector renderer takes a matrix.
struct AffineMatrix : ::AffineMatrix {
  constexpr AffineMatrix() : ::AffineMatrix{1, 0, 0, 1, 0, 0} {}
  constexpr AffineMatrix(double a, double b, double c, double d, double e, double f) : ::AffineMatrix{a, b, c, d, e, f} {}
  constexpr AffineMatrix(const ::AffineMatrix& m) : ::AffineMatrix(m) {}
  XpsPoint Apply(const XpsPoint& p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
  bool operator==(const AffineMatrix& o) const {
    return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx && dy == o.dy;
  }
  bool IsIdentity() const { return *this == AffineMatrix(); }
};

}  // namespace zepxps
