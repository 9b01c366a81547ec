/*
 * Builds the point runs, figure polygons and polygon components of a path, keeps their bounding
 * boxes and frees what they own. Points enter through Vector_Segment::AddPoint, which copies each
 * one into the pool and links it to the point before with an edge; runs then go into a polygon and
 * polygons into a component. Each step up merges the box of the added object as it stands at that
 * moment, so the lower level has to be filled first. The TransformAndBounds methods go down the
 * same levels, map the points in place and rebuild the boxes on the way back.
 */
#include "xpsripfilter/vector/vector_polygon.h"

#include <new>

#include "xpsripfilter/vector/vector_surface.h"

namespace zepvector {

VectorPoint* AllocPointArray(uint64_t n)
{
    const uint64_t bytes = n * sizeof(VectorPoint);
    // The product can wrap for a huge n, so the count is tested by division as well; a wrapped
    // byte size never reaches the pool.
    if (n > UINT32_MAX / sizeof(VectorPoint) || bytes > UINT32_MAX) return nullptr;
    auto* points = static_cast<VectorPoint*>(VectorPoolAlloc(kVectorPoolPoints, static_cast<size_t>(bytes)));
    if (points != nullptr) std::memset(points, 0, static_cast<size_t>(bytes));
    return points;
}

void FreePointArray(VectorPoint* points) { VectorPoolFree(kVectorPoolPoints, points); }

namespace {

VectorPoint* NewPoint(const VectorPoint& p)
{
    auto* point = static_cast<VectorPoint*>(VectorPoolAlloc(kVectorPoolPoints, sizeof(VectorPoint)));
    if (point != nullptr) *point = p;
    return point;
}

}  // namespace

// ---- Vector_Segment --------------------------------------------------------

Vector_Segment* Vector_Segment::Create(bool isStroked) { return new Vector_Segment(isStroked); }

Vector_Segment* Vector_Segment::CreateAt(bool isStroked, const VectorPoint& start)
{
    Vector_Segment* run = Create(isStroked);
    // AddPoint returns true in every case, so its result says nothing here. When the pool has no
    // point left, the run comes back empty rather than null.
    if (run != nullptr) AddPoint(start, run, 0);
    return run;
}

bool Vector_Segment::AddPoint(const VectorPoint& point, Vector_Segment* run, uint8_t corner)
{
    VectorPoint* copy = NewPoint(point);
    if (copy == nullptr) return true;
    // A copy that the run refuses still belongs to this function and goes back to the pool.
    if (!run->Offer(copy, corner)) VectorPoolFree(kVectorPoolPoints, copy);
    return true;
}

bool Vector_Segment::AddTransformedPoint(const AffineMatrix& matrix, const VectorPoint& point, Vector_Segment* run,
                                         uint8_t corner)
{
    return AddPoint(matrix.Map(point), run, corner);
}

// Stores p with an edge from the last point, unless p repeats that point. Three equal points A, A,
// A leave one point and one zero-length edge: the second raises repeatCount_ to 2, adds the edge
// and is refused, and the third is refused with nothing added. A different point sets the count
// back to 1.
bool Vector_Segment::Offer(VectorPoint* p, uint8_t corner)
{
    if (points_.Empty()) {
        if (!points_.PushBack(p)) return false;
        // The box starts with a margin of 1 and grows only when a point falls outside it. A start
        // at x = 10 gives 9 to 11; then 10.5 changes nothing and 12 moves maxX_ to 13. The box is
        // loose, not the exact extent.
        minX_ = p->x - 1.0;
        minY_ = p->y - 1.0;
        maxX_ = p->x + 1.0;
        maxY_ = p->y + 1.0;
        repeatCount_ = 1;
        return true;
    }
    VectorPoint* last = points_.Back();
    if (PointsEqual(*p, *last)) {
        ++repeatCount_;
    } else {
        repeatCount_ = 1;
        if (p->x > maxX_) maxX_ = p->x + 1.0;
        if (p->x < minX_) minX_ = p->x - 1.0;
        if (p->y > maxY_) maxY_ = p->y + 1.0;
        if (p->y < minY_) minY_ = p->y - 1.0;
    }
    if (repeatCount_ >= 3) return false;
    auto* edge = static_cast<VectorEdge*>(VectorPoolAlloc(kVectorPoolEdges, sizeof(VectorEdge)));
    if (edge == nullptr) return false;
    // Both ends of this edge name the stored point, because the caller frees p once it is refused.
    if (repeatCount_ == 2) {
        // The first repetition records a zero-length piece of the path.
        *edge = {last, last, corner};
        if (!edges_.PushBack(edge)) VectorPoolFree(kVectorPoolEdges, edge);
        return false;
    }
    // The edge was allocated first, so a failure at this step leaves neither a point nor an edge
    // behind.
    if (!points_.PushBack(p)) {
        VectorPoolFree(kVectorPoolEdges, edge);
        return false;
    }
    *edge = {last, p, corner};
    // The run owns p from here on, so the answer stays true even when the edge cannot be stored;
    // freeing p in the caller would leave points_ with a dangling pointer.
    if (!edges_.PushBack(edge)) VectorPoolFree(kVectorPoolEdges, edge);
    return true;
}

Vector_Segment::~Vector_Segment()
{
    // Edges merely refer to points, so each point is freed once, through points_.
    for (VectorEdge* edge : edges_) VectorPoolFree(kVectorPoolEdges, edge);
    for (VectorPoint* point : points_) VectorPoolFree(kVectorPoolPoints, point);
    edges_.Free();
    points_.Free();
}

void Vector_Segment::TransformAndBounds(const AffineMatrix& matrix, BoundsRect* out)
{
    BoundsRect box = BoundsRect::Empty();
    // Edges hold pointers to these same points and follow the mapping without being touched. The
    // box built here has no margin and replaces the loose one.
    for (VectorPoint* point : points_) {
        *point = matrix.Map(*point);
        box.Include(point->x, point->y);
    }
    *out = box;
    minX_ = box.minX;
    minY_ = box.minY;
    maxX_ = box.maxX;
    maxY_ = box.maxY;
}

// ---- Vector_PolygonInternal ------------------------------------------------

Vector_PolygonInternal* Vector_PolygonInternal::Create(bool isClosed, bool isFilled)
{
    return new Vector_PolygonInternal(isClosed, isFilled);
}

Vector_PolygonInternal::Vector_PolygonInternal(bool isClosed, bool isFilled) : isClosed_(isClosed ? 1 : 0)
{
    filled = isFilled ? 1 : 0;
}

// Takes the run over in every case: one that cannot be stored is deleted and true is still
// returned, so the caller must not use the pointer on the strength of the result. Points added to
// the run afterwards do not widen the polygon's bounds until TransformAndBounds runs.
bool Vector_PolygonInternal::AddSegment(Vector_Segment* run, Vector_PolygonInternal* polygon)
{
    BoundsRect& b = polygon->bounds;
    if (run->MinX() < b.minX) b.minX = run->MinX();
    if (run->MinY() < b.minY) b.minY = run->MinY();
    if (run->MaxX() > b.maxX) b.maxX = run->MaxX();
    if (run->MaxY() > b.maxY) b.maxY = run->MaxY();
    PoolPtrVector<Vector_Segment>& list = run->IsStroked() ? polygon->stroked_ : polygon->unstroked_;
    if (!list.PushBack(run)) {
        // The polygon owns its runs through these two lists only.
        delete run;
        return true;
    }
    if (!polygon->all_.PushBack(run)) {
        // Undoes the first insertion; otherwise the destructor would delete this run a second
        // time.
        list.PopBack();
        delete run;
    }
    return true;
}

Vector_PolygonInternal::~Vector_PolygonInternal()
{
    // Every run in all_ is also in one of these two lists, so all_ gives up its array without
    // deleting anything.
    for (Vector_Segment* run : stroked_) delete run;
    for (Vector_Segment* run : unstroked_) delete run;
    stroked_.Free();
    unstroked_.Free();
    all_.Free();
}

bool Vector_PolygonInternal::AddToSurface(PdlSurface* surface, bool)
{
    if (all_.Empty() || all_[0]->Points().Empty()) return false;
    const PdlSurfaceDrawCalls& calls = SurfaceDrawCalls();
    const VectorPoint* start = all_[0]->Points()[0];
    calls.beginFigure(surface, start->x, start->y);
    // All runs join into one figure in the order they were added, stroked or not. The first lineTo
    // goes to the start point itself.
    for (Vector_Segment* run : all_)
        for (VectorPoint* point : run->Points()) calls.lineTo(surface, point->x, point->y);
    return true;
}

void Vector_PolygonInternal::TransformAndBounds(BoundsRect* out, const AffineMatrix& matrix)
{
    BoundsRect box = BoundsRect::Empty();
    // Each run sits in exactly one of the two lists, so its points are mapped once.
    for (const PoolPtrVector<Vector_Segment>* list : {&stroked_, &unstroked_}) {
        for (Vector_Segment* run : *list) {
            BoundsRect runBox;
            run->TransformAndBounds(matrix, &runBox);
            box.Merge(runBox);
        }
    }
    *out = box;
    bounds = box;
}

namespace {

// Takes the corners in path order. For (0,0), (4,0), (4,2), (0,2) the opposite sides match as
// (4,0) and (0,2), and the first side is horizontal with the next one vertical, so the answer is
// true. A rectangle without width or height passes too.
bool ParallelogramIsAxisRectangle(const VectorPoint& a, const VectorPoint& b, const VectorPoint& c,
                                  const VectorPoint& d)
{
    auto same = [](double u, double v) { return std::fabs(u - v) < kEqualityTolerance; };
    const bool parallelogram = same(b.x - a.x, c.x - d.x) && same(b.y - a.y, c.y - d.y) &&
                               same(c.x - b.x, d.x - a.x) && same(c.y - b.y, d.y - a.y);
    if (!parallelogram) return false;
    return (same(b.x, a.x) && same(c.y, b.y)) || (same(b.y, a.y) && same(c.x, b.x));
}

}  // namespace

bool Vector_PolygonInternal::IsAxisRectangle() const
{
    const VectorPoint* c[4];
    const size_t runs = all_.Size();
    if (runs == 1) {
        const PoolPtrVector<VectorPoint>& p = all_[0]->Points();
        // Four points are enough, whether or not the figure is marked closed; a fifth has to
        // return to the start.
        if (p.Size() == 4 || (p.Size() == 5 && PointsEqual(*p[4], *p[0]))) {
            for (int i = 0; i < 4; ++i) c[i] = p[i];
        } else {
            return false;
        }
    } else if (runs == 2) {
        const PoolPtrVector<VectorPoint>& p = all_[0]->Points();
        const PoolPtrVector<VectorPoint>& q = all_[1]->Points();
        const size_t n = p.Size(), m = q.Size();
        bool ok = false;
        // A change of the stroke flag splits the outline in two. Each accepted split must lead
        // back to p[0], and where the second run has more than one point it must begin where the
        // first ended. With three points each, p = (0,0), (4,0), (4,2) and q = (4,2), (0,2), (0,0)
        // give the corners p[0], p[1], p[2], q[1].
        if (n == 5 && m == 1) {
            ok = PointsEqual(*p[4], *p[0]) && PointsEqual(*q[0], *p[0]);
        } else if (n == 4 && m == 2) {
            ok = PointsEqual(*q[1], *p[0]) && PointsEqual(*q[0], *p[3]);
        } else if (n == 4 && m == 1) {
            ok = PointsEqual(*q[0], *p[0]);
        } else if (n == 3 && m == 3) {
            if (PointsEqual(*q[2], *p[0]) && PointsEqual(*q[0], *p[2])) {
                c[0] = p[0];
                c[1] = p[1];
                c[2] = p[2];
                c[3] = q[1];
                return ParallelogramIsAxisRectangle(*c[0], *c[1], *c[2], *c[3]);
            }
            return false;
        }
        if (!ok) return false;
        for (int i = 0; i < 4; ++i) c[i] = p[i];
    } else {
        return false;
    }
    return ParallelogramIsAxisRectangle(*c[0], *c[1], *c[2], *c[3]);
}

// ---- components ------------------------------------------------------------

Vector_PolygonComponent::~Vector_PolygonComponent()
{
    delete auxiliary;
    DeleteComponentBrush(opacityMask);
    for (Vector_PolygonComponent* clip : clips) delete clip;
    clips.Free();
}

bool Vector_PolygonComponent::WriteGeometryMarkup(const char*, int, std::ostream&) { return true; }

bool Vector_MultiPolygons::AddPolygon(Vector_Polygon* polygon, Vector_MultiPolygons* component)
{
    if (polygon == nullptr) return false;
    if (!component->polygons.PushBack(polygon)) {
        delete polygon;
        return false;
    }
    // The box is merged only once the polygon is stored, so a failed call leaves the component's
    // bounds as they were.
    const BoundsRect& b = polygon->bounds;
    if (b.minX < component->minX) component->minX = b.minX;
    if (b.minY < component->minY) component->minY = b.minY;
    if (b.maxX > component->maxX) component->maxX = b.maxX;
    if (b.maxY > component->maxY) component->maxY = b.maxY;
    component->thin |= polygon->IsThin() ? 1 : 0;
    return true;
}

Vector_MultiPolygons::~Vector_MultiPolygons()
{
    DeleteComponentBrush(brush);
    for (Vector_Polygon* polygon : polygons) delete polygon;
    polygons.Free();
}

void Vector_MultiPolygons::TransformAndBounds(const AffineMatrix& matrix)
{
    BoundsRect box = BoundsRect::Empty();
    for (Vector_Polygon* polygon : polygons) {
        BoundsRect polygonBox;
        polygon->TransformAndBounds(&polygonBox, matrix);
        box.Merge(polygonBox);
    }
    // An inverted box marks a component without polygons: any real box merged with it by minimum
    // and maximum replaces it.
    if (polygons.Empty()) {
        minX = minY = DBL_MAX;
        maxX = maxY = -DBL_MAX;
        return;
    }
    minX = box.minX;
    minY = box.minY;
    maxX = box.maxX;
    maxY = box.maxY;
}

}  // namespace zepvector
