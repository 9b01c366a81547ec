// Figures and pieces for the vector tests: builds fill components the way
// the path geometry does, and measures pieces.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_stroke_shapes.h"

namespace vectortest {

using zepvector::Vector_MultiPolygons;
using zepvector::Vector_PolygonInternal;
using zepvector::Vector_Segment;

struct ComponentDeleter {
    void operator()(Vector_MultiPolygons* c) const { delete c; }
};
using ComponentPtr = std::unique_ptr<Vector_MultiPolygons, ComponentDeleter>;

// One point of a figure: where it is, whether the segment that ends there is
// stroked, and its corner flag (0 inside a flattened curve).
struct FigurePoint {
    double x, y;
    bool stroked = true;
    uint8_t corner = 1;
};

// Groups consecutive segments of equal IsStroked into runs and closes the
// figure as the path geometry does: the closing edge joins the last run when
// that run's IsStroked equals IsClosed, else it gets a run of its own.
inline Vector_PolygonInternal* BuildFigure(const std::vector<FigurePoint>& points, bool closed, bool filled = true)
{
    Vector_PolygonInternal* figure = Vector_PolygonInternal::Create(closed, filled);
    Vector_Segment* run = nullptr;
    VectorPoint current{points[0].x, points[0].y};
    for (size_t i = 1; i < points.size(); ++i) {
        const FigurePoint& p = points[i];
        if (run == nullptr || run->IsStroked() != p.stroked) {
            if (run != nullptr) Vector_PolygonInternal::AddSegment(run, figure);
            run = Vector_Segment::CreateAt(p.stroked, current);
        }
        Vector_Segment::AddPoint({p.x, p.y}, run, p.corner);
        current = {p.x, p.y};
    }
    if (run == nullptr) run = Vector_Segment::CreateAt(closed, current);
    const VectorPoint start{points[0].x, points[0].y};
    if (!PointsEqual(current, start)) {
        if (run->IsStroked() != closed) {
            Vector_PolygonInternal::AddSegment(run, figure);
            run = Vector_Segment::CreateAt(closed, current);
        }
        Vector_Segment::AddPoint(start, run, 1);
    }
    Vector_PolygonInternal::AddSegment(run, figure);
    return figure;
}

inline ComponentPtr FillOf(std::initializer_list<Vector_PolygonInternal*> figures)
{
    ComponentPtr fill(Vector_MultiPolygons::Create(zepvector::kFillRuleEvenOdd));
    for (Vector_PolygonInternal* f : figures) Vector_MultiPolygons::AddPolygon(f, fill.get());
    return fill;
}

// Twice the signed area of a closed point list.
inline double SignedArea2(const VectorPoint* p, uint32_t n)
{
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const VectorPoint& a = p[i];
        const VectorPoint& b = p[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

inline const zepvector::Vector_PolygonStroke* Piece(const Vector_MultiPolygons& c, size_t i)
{
    return dynamic_cast<const zepvector::Vector_PolygonStroke*>(c.polygons[i]);
}

template <class T>
size_t CountOf(const Vector_MultiPolygons& c, bool withPointsOnly = false)
{
    size_t n = 0;
    for (zepvector::Vector_Polygon* p : c.polygons) {
        auto* piece = dynamic_cast<const T*>(p);
        if (piece != nullptr && (!withPointsOnly || piece->pointCount != 0)) ++n;
    }
    return n;
}

}  // namespace vectortest
