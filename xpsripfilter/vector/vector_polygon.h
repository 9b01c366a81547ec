// The polygon model: runs of points of one IsStroked flag, the polygon of one
// path figure, and the component that holds a path's fill or stroke polygons
// with fill rule, brush, opacity, clips and bounds. Every object comes from
// its own engine pool and lives for one page.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "xpsripfilter/vector/vector_pool.h"
#include "xpsripfilter/records/vector_types.h"

class PdlSurface;
struct ImageBuffer;
namespace zeprip {
class RIP_Brush;
}
namespace zepxps {
class RasterRowMark;
}

namespace zepvector {

// n zeroed points from pool 0; null when pool 0 cannot serve them or their
// byte size does not fit in 32 bits.
VectorPoint* AllocPointArray(uint64_t n);
void FreePointArray(VectorPoint* points);

// Consecutive points of one figure sharing one IsStroked flag. The run owns
// its points and edges.
class Vector_Segment {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolRuns)

    static Vector_Segment* Create(bool isStroked);
    // A run holding a copy of the start point.
    static Vector_Segment* CreateAt(bool isStroked, const VectorPoint& start);
    // Copies the point and offers it to the run; true.
    static bool AddPoint(const VectorPoint& point, Vector_Segment* run, uint8_t corner);
    static bool AddTransformedPoint(const AffineMatrix& matrix, const VectorPoint& point, Vector_Segment* run,
                                    uint8_t corner);

    explicit Vector_Segment(bool isStroked) : isStroked_(isStroked ? 1 : 0) {}
    virtual ~Vector_Segment();
    Vector_Segment(const Vector_Segment&) = delete;
    Vector_Segment& operator=(const Vector_Segment&) = delete;

    // Maps the points in place; out = exact box of the mapped points.
    virtual void TransformAndBounds(const AffineMatrix& matrix, BoundsRect* out);
    virtual bool IsStroked() const { return isStroked_ != 0; }

    const PoolPtrVector<VectorEdge>& Edges() const { return edges_; }
    const PoolPtrVector<VectorPoint>& Points() const { return points_; }
    double MinX() const { return minX_; }
    double MinY() const { return minY_; }
    double MaxX() const { return maxX_; }
    double MaxY() const { return maxY_; }

private:
    // True when the point was stored (the run then owns it).
    bool Offer(VectorPoint* point, uint8_t corner);

    uint8_t isStroked_;
    PoolPtrVector<VectorEdge> edges_;
    PoolPtrVector<VectorPoint> points_;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    uint32_t repeatCount_ = 0;
};

class Vector_Polygon {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolFigurePolygons)

    Vector_Polygon() = default;
    virtual ~Vector_Polygon() = default;
    Vector_Polygon(const Vector_Polygon&) = delete;
    Vector_Polygon& operator=(const Vector_Polygon&) = delete;

    virtual bool IsThin() const { return false; }
    virtual bool HasGeometry() const { return true; }
    virtual bool AddToSurface(PdlSurface* surface, bool ownGeometry) = 0;
    virtual void TransformAndBounds(BoundsRect* out, const AffineMatrix& matrix) = 0;
    virtual bool IsAxisRectangle() const = 0;
    virtual bool DumpMarkup(int indent, std::ostream& stream) = 0;

    BoundsRect bounds = BoundsRect::Empty();
    uint8_t filled = 0;
};

// The polygon of one path figure; owns its runs.
class Vector_PolygonInternal : public Vector_Polygon {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolFigurePolygons)

    static Vector_PolygonInternal* Create(bool isClosed, bool isFilled);
    // Files the run under stroked or unstroked and under all runs; true.
    static bool AddSegment(Vector_Segment* run, Vector_PolygonInternal* polygon);

    Vector_PolygonInternal(bool isClosed, bool isFilled);
    ~Vector_PolygonInternal() override;

    bool AddToSurface(PdlSurface* surface, bool ownGeometry) override;
    void TransformAndBounds(BoundsRect* out, const AffineMatrix& matrix) override;
    bool IsAxisRectangle() const override;
    bool DumpMarkup(int indent, std::ostream& stream) override;

    bool IsClosed() const { return isClosed_ != 0; }
    const PoolPtrVector<Vector_Segment>& StrokedRuns() const { return stroked_; }
    const PoolPtrVector<Vector_Segment>& UnstrokedRuns() const { return unstroked_; }
    const PoolPtrVector<Vector_Segment>& AllRuns() const { return all_; }

private:
    PoolPtrVector<Vector_Segment> stroked_;
    PoolPtrVector<Vector_Segment> unstroked_;
    PoolPtrVector<Vector_Segment> all_;
    uint8_t isClosed_;
};

class Vector_PolygonComponent {
public:
    Vector_PolygonComponent() = default;
    virtual ~Vector_PolygonComponent();
    Vector_PolygonComponent(const Vector_PolygonComponent&) = delete;
    Vector_PolygonComponent& operator=(const Vector_PolygonComponent&) = delete;

    virtual ImageBuffer* RasterizeToImage(bool mono) = 0;
    virtual bool FillIntoSurface(PdlSurface* surface, bool mono) = 0;
    // The page composite's children onto the page raster; with a mark, the
    // rows no child still to draw can touch are declared final as it goes.
    virtual ResultPair RenderOntoPage(double originX, double originY, ImageBuffer* page, bool mono,
                                      zepxps::RasterRowMark* finished = nullptr) = 0;
    virtual ResultPair RenderToLayer(double originX, double originY, bool mono, ImageBuffer** layer) = 0;
    // The layer composed onto the page; a component may paint the page
    // straight where that leaves the same pixels.
    virtual ResultPair DrawOntoPage(double originX, double originY, bool mono, ImageBuffer& page);
    // The layer composed onto a group's layer; a component may paint the
    // group layer straight where that leaves the same pixels.
    virtual ResultPair DrawOntoLayer(double originX, double originY, bool mono, ImageBuffer& group);
    virtual bool DumpMarkup(int indent, std::ostream& stream) = 0;
    virtual bool WriteGeometryMarkup(const char* elementName, int indent, std::ostream& stream);
    virtual bool AddToSurface(PdlSurface* surface, bool mono) = 0;

    Vector_PolygonComponent* auxiliary = nullptr;  // owned
    PoolPtrVector<Vector_PolygonComponent> clips;  // owned
    double opacity = 1.0;
    zeprip::RIP_Brush* opacityMask = nullptr;  // owned
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;

    // A layer onto the page by its kind: OR mark, opaque, all-or-nothing or
    // graded alpha (a graded layer without alpha leaves the page alone).
    static void ComposeByKind(ImageBuffer& page, const ImageBuffer& layer);
    // A layer onto a group layer by its kind (an OR mark has no effect
    // there).
    static void ComposeOntoGroupByKind(ImageBuffer& group, const ImageBuffer& layer);

private:
    // The layer rendered and composed onto target by compose.
    ResultPair DrawThrough(double originX, double originY, bool mono, ImageBuffer& target,
                           void (*compose)(ImageBuffer&, const ImageBuffer&));
};

enum FillRule : int32_t {
    kFillRuleEvenOdd = 0,
    kFillRuleNonZero = 1,
};

class Vector_MultiPolygons : public Vector_PolygonComponent {
public:
    ZE_VECTOR_POOL_OBJECT(kVectorPoolComponents)

    static Vector_MultiPolygons* Create(int32_t fillRule) { return new Vector_MultiPolygons(fillRule); }
    // Merges the polygon's bounds and thinness and takes it over; a polygon
    // that cannot be stored is deleted and false returned.
    static bool AddPolygon(Vector_Polygon* polygon, Vector_MultiPolygons* component);

    // The stroke outline of a fill component's figures (the stroke builder).
    static Vector_MultiPolygons* CreateStroke(const Vector_MultiPolygons* fill, const AffineMatrix& matrix,
                                              const double* dashes, uint32_t dashCount, int32_t dashCap,
                                              int32_t startCap, int32_t endCap, int32_t lineJoin, bool thin,
                                              double dashOffset, double miterLimit, double thickness);

    // True when the one clip is one axis-aligned rectangle whose bounds equal
    // or contain the rectangle (the clip then changes nothing).
    static bool ClipCoversRect(const PoolPtrVector<Vector_PolygonComponent>& clips, const BoundsRect& rect);

    explicit Vector_MultiPolygons(int32_t fillRule) : fillRule(fillRule) {}
    ~Vector_MultiPolygons() override;

    ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
    bool FillIntoSurface(PdlSurface*, bool) override { return true; }
    ResultPair RenderOntoPage(double, double, ImageBuffer*, bool, zepxps::RasterRowMark* = nullptr) override
    {
        return {0, 0};
    }
    ResultPair RenderToLayer(double originX, double originY, bool mono, ImageBuffer** layer) override;
    // A one-colour brush paints the page without a page-sized layer.
    ResultPair DrawOntoPage(double originX, double originY, bool mono, ImageBuffer& page) override;
    // A large fill paints the group layer a band at a time.
    ResultPair DrawOntoLayer(double originX, double originY, bool mono, ImageBuffer& group) override;
    bool DumpMarkup(int indent, std::ostream& stream) override;
    bool WriteGeometryMarkup(const char* elementName, int indent, std::ostream& stream) override;
    bool AddToSurface(PdlSurface* surface, bool mono) override;
    // Maps every polygon in place and recomputes the bounds; the clip bounds stay.
    virtual void TransformAndBounds(const AffineMatrix& matrix);

    PoolPtrVector<Vector_Polygon> polygons;
    BoundsRect clipBounds = BoundsRect::Empty();
    zeprip::RIP_Brush* brush = nullptr;  // owned
    int32_t fillRule;
    uint8_t watermark = 0;
    uint8_t thin = 0;
    uint8_t separatePolygons = 0;

private:
    // With a page, what it can paint straight goes onto the page and no
    // layer is made; with a group layer, what it can paint in bands goes
    // onto that.
    ResultPair Render(double originX, double originY, bool mono, ImageBuffer* page, ImageBuffer* group,
                      ImageBuffer** layer);
};

// Brushes are deleted through this so that the polygon model needs only the
// brush's name.
void DeleteComponentBrush(zeprip::RIP_Brush* brush);

}  // namespace zepvector
