// The convex pieces of a stroke outline: straight bodies, caps, joins and
// axis rectangles. Every piece lists its points with positive signed area so
// that overlapping pieces add up under the outline's NonZero rule.
#pragma once

#include <cstdint>

#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

enum LineCap : int32_t {
    kCapFlat = 0,
    kCapRound = 1,
    kCapSquare = 2,
    kCapTriangle = 3,
};

enum LineJoin : int32_t {
    kJoinMiter = 0,
    kJoinBevel = 1,
    kJoinRound = 2,
};

class Vector_PolygonStroke : public Vector_Polygon {
public:
    Vector_PolygonStroke() { filled = 1; }
    ~Vector_PolygonStroke() override;

    bool HasGeometry() const override { return pointCount != 0; }
    bool AddToSurface(PdlSurface* surface, bool ownGeometry) override;
    void TransformAndBounds(BoundsRect* out, const AffineMatrix& matrix) override;
    bool IsAxisRectangle() const override { return false; }
    bool DumpMarkup(int, std::ostream&) override { return true; }

    VectorPoint* points = nullptr;  // owned, pool 0
    uint32_t pointCount = 0;

protected:
    // False, leaving the piece without points, when pool 0 has no room.
    bool AllocatePoints(uint32_t n);
    // Stores the point and grows the bounds with a margin of 1.
    void SetStrokePoint(uint32_t index, double x, double y);
    void SetStrokePoint(uint32_t index, const VectorPoint& p) { SetStrokePoint(index, p.x, p.y); }
    // Takes over an arc point array and fills its last three places.
    void AdoptArc(VectorPoint* arc, uint32_t count, const BoundsRect& arcBounds, const VectorPoint& p,
                  const VectorPoint& q, const VectorPoint& r);
};

class Vector_PolygonStrokeBody : public Vector_PolygonStroke {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolStrokeBodies)

    static Vector_PolygonStrokeBody* Create(const VectorPoint& p, const VectorPoint& q, bool thin, double thickness);

    bool IsThin() const override { return thin != 0; }
    bool AddToSurface(PdlSurface* surface, bool ownGeometry) override;

    uint8_t thin = 0;
};

class Vector_PolygonCap : public Vector_PolygonStroke {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolCapsAndRectangles)

    // The cap at end point a of a line towards b, on the side away from b.
    static Vector_PolygonCap* Create(const VectorPoint& a, const VectorPoint& b, const AffineMatrix& estimate,
                                     int32_t kind, double thickness);
};

// The builder's argument order.
inline Vector_PolygonCap* CreateCapAt(int32_t kind, const AffineMatrix& estimate, const VectorPoint& a,
                                      const VectorPoint& b, double thickness)
{
    return Vector_PolygonCap::Create(a, b, estimate, kind, thickness);
}

class Vector_PolygonJoin : public Vector_PolygonStroke {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolJoins)

    // The join at b between a -> b and b -> c.
    static Vector_PolygonJoin* Create(const VectorPoint& a, const VectorPoint& b, const VectorPoint& c,
                                      const AffineMatrix& estimate, int32_t kind, double thickness,
                                      double miterLimit);

private:
    void SetMiter(const VectorPoint& f, const VectorPoint& m, const VectorPoint& i, const VectorPoint& b,
                  double thickness, double miterLimit);
};

class Vector_PolygonRectangle : public Vector_PolygonStroke {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolCapsAndRectangles)

    static Vector_PolygonRectangle* Create(const VectorPoint& corner, double width, double height);

    bool IsAxisRectangle() const override { return true; }

    double width = 0, height = 0, cornerX = 0, cornerY = 0;
};

}  // namespace zepvector
