// Curve and arc geometry under the vector renderer: bounds arithmetic,
// matrix inversion, the end-point and centre forms of elliptical arcs, arc
// flattening into runs, the point arrays of round caps and joins, segment
// intersection and roots of cubics in the unit interval. Angles in degrees.
#pragma once

#include <cstdint>

#include "xpsripfilter/records/vector_types.h"

namespace zepvector {

class Vector_Segment;

struct ArcEndpointParams {
    double startX, startY;
    double endX, endY;
    double radiusX, radiusY;
    uint8_t isLargeArc;
    int32_t sweepDirection;  // 0 clockwise, 1 counter-clockwise
    double rotation;
};

// A clockwise arc sweeps >= 0, a counter-clockwise arc <= 0.
struct ArcCenterParams {
    double centerX, centerY;
    double radiusX, radiusY;
    double startAngle;
    double sweepAngle;
    double rotation;
};

// A straight segment between two points held elsewhere.
struct SegmentRef {
    const VectorPoint* p0;
    const VectorPoint* p1;
};

// The most chords an arc is ever cut into. The square-root rule reaches it
// only for radii of some 300 000 device pixels, far beyond any page; it bounds
// the points of one arc or round piece (16 KiB) for absurd radii and widths.
inline constexpr uint32_t kMaxArcChords = 1024;

double ClampedAcos(double x);
double SignedAngleDegrees(const VectorPoint& u, const VectorPoint& v);

bool TransformBounds(const AffineMatrix& m, BoundsRect* b);
BoundsRect TransformedPointsBounds(const AffineMatrix& m, const VectorPoint& start, const VectorPoint* points,
                                   size_t count);
// 0 disjoint, 1 equal, 2 a inside b, 3 b inside a, 4 partial overlap.
int CompareBounds(const BoundsRect& a, const BoundsRect& b);

ArcCenterParams ArcEndpointToCenter(const ArcEndpointParams& arc);
ArcEndpointParams ArcCenterToEndpoints(const ArcCenterParams& arc);
// Bounds of the whole ellipse, padded by 0.5.
BoundsRect ArcBounds(const ArcEndpointParams& arc);

// The start point is the figure's current point and already in the run.
void FlattenArcToSegment(const VectorPoint& start, const VectorPoint& end, bool isLargeArc, int32_t sweepDirection,
                         const AffineMatrix& estimate, const AffineMatrix& pointMatrix, Vector_Segment* run,
                         double rotation, double radiusX, double radiusY);
void FlattenArcToSegmentN(const VectorPoint& start, const VectorPoint& end, bool isLargeArc, int32_t sweepDirection,
                          uint32_t chords, const AffineMatrix& pointMatrix, Vector_Segment* run, double rotation,
                          double radiusX, double radiusY);
void EmitArcPoints(Vector_Segment* run, const VectorPoint& center, int32_t sweepDirection, double startAngle,
                   double endAngle, double rotation, const AffineMatrix& estimate, double radiusX, double radiusY,
                   const AffineMatrix& pointMatrix);
void EmitArcPointsN(Vector_Segment* run, const VectorPoint& center, int32_t sweepDirection, double startAngle,
                    double endAngle, double rotation, uint32_t chords, double radiusX, double radiusY,
                    const AffineMatrix& pointMatrix);
// Length of the arc flattened with 5 chords.
double ArcSegmentLength(bool isStroked, const VectorPoint& start, const VectorPoint& end, bool isLargeArc,
                        int32_t sweepDirection, const AffineMatrix& pointMatrix, double rotation, double radiusX,
                        double radiusY);

// The arc from b to a of the given radii as a new point array of count
// points (the last three left for the caller), its box merged into bounds;
// null when a equals b or a radius is 0.
VectorPoint* RoundArcPoints(const VectorPoint& a, const VectorPoint& b, const AffineMatrix& estimate, double radiusX,
                            double radiusY, uint32_t* count, BoundsRect* bounds);
VectorPoint* ArcPointArray(double radiusX, double radiusY, const AffineMatrix& estimate, const VectorPoint& center,
                           double startAngle, double endAngle, uint32_t* count, BoundsRect* bounds);

// 0 left, 1 right, 2 before p0, 3 beyond p1, 4 at p0, 5 at p1, 6 between.
int PointSideOfSegment(const VectorPoint& p, const VectorPoint& p0, const VectorPoint& p1);
// 0 parallel, 1 collinear, 2 crossing at parameter t along a.
int IntersectSegmentLines(const SegmentRef& a, const SegmentRef& b, double* t);
// Kind 0 parallel, 1 collinear, 3 crossing inside both, 4 crossing outside.
int SegmentIntersectionPoint(const SegmentRef& a, const SegmentRef& b, VectorPoint* point);

// Roots strictly inside (0, 1), ascending.
int SolveCubicInUnitInterval(double a, double b, double c, double d, double roots[3]);
int SolveQuadraticInUnitInterval(double a, double b, double c, double roots[2]);

}  // namespace zepvector
