// Value types shared by the vector renderer: points, the affine matrix, the
// bounds record, the renderer's result pair, the point tolerance and the
// matrix inverse.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

struct VectorPoint {
    double x;
    double y;
};

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct AffineMatrix {
    double m11;
    double m12;
    double m21;
    double m22;
    double dx;
    double dy;

    static constexpr AffineMatrix Identity() { return {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}; }

    VectorPoint Map(const VectorPoint& p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
};

// Field order maxX, maxY, minX, minY; the empty box is inverted.
struct BoundsRect {
    double maxX;
    double maxY;
    double minX;
    double minY;

    static constexpr BoundsRect Empty() { return {-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX}; }

    void Merge(const BoundsRect& other)
    {
        if (other.maxX > maxX) maxX = other.maxX;
        if (other.maxY > maxY) maxY = other.maxY;
        if (other.minX < minX) minX = other.minX;
        if (other.minY < minY) minY = other.minY;
    }
    void Include(double x, double y)
    {
        if (x > maxX) maxX = x;
        if (y > maxY) maxY = y;
        if (x < minX) minX = x;
        if (y < minY) minY = y;
    }
};

// Code 0 is success; otherwise an HRESULT passed on or one of the renderer's
// own 0xA001xxxx codes.
struct ResultPair {
    uint32_t code;
    uint32_t detail;
};

inline constexpr uint32_t kResultBrushImageFailed = 0xA0011025;

// 2^-23: two points closer than this in both coordinates are the same point.
inline constexpr double kEqualityTolerance = 1.1920928955078125e-7;

inline bool PointsEqual(const VectorPoint& a, const VectorPoint& b)
{
    return std::fabs(a.x - b.x) < kEqualityTolerance && std::fabs(a.y - b.y) < kEqualityTolerance;
}

// The straight edge between two consecutive stored points of a run. The
// corner flag is 1 when `to` is a real vertex of the path, 0 inside a
// flattened curve. An edge whose ends are one point marks a zero-length piece.
struct VectorEdge {
    VectorPoint* from;
    VectorPoint* to;
    uint8_t corner;
};

namespace zepvector {

// All zeros when the determinant is exactly 0.
inline AffineMatrix InvertMatrix(const AffineMatrix& m)
{
    const double det = m.m11 * m.m22 - m.m12 * m.m21;
    if (det == 0.0) return {0, 0, 0, 0, 0, 0};
    return {m.m22 / det,
            -m.m12 / det,
            -m.m21 / det,
            m.m11 / det,
            (m.dy * m.m21 - m.dx * m.m22) / det,
            (m.dx * m.m12 - m.dy * m.m11) / det};
}

}  // namespace zepvector
