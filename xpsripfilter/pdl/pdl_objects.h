// The figure engine's object model: paths with their geometry, clip
// geometries, brushes and rules; geometries made of figures, figures made of
// line and arc segments. Every object is a PDL block; containers own what
// they hold and "take" operations clear the container's pointer first.
#pragma once

#include "xpsripfilter/pdl/pdl_alloc.h"
#include "xpsripfilter/pdl/pdl_transform.h"

class Segment : public PDLClonableData {
public:
    enum Kind : INT { kLine = 1, kArc = 2 };
    ~Segment() override;
    Segment* Clone() const override = 0;
    virtual bool CloneInto(Segment** out) const = 0;
    // Stores the segment's point array and reports its end point (Part of
    // the flattening stage); a segment that already has points reports none.
    virtual bool Flatten(double startX, double startY, double* endX, double* endY, double scaleX,
                         double scaleY) = 0;

    double endX = 0, endY = 0;
    BYTE stroked = 1;
    INT kind = kLine;
    BYTE absolute = 1;
    UINT count = 0;  // doubles in points
    double* points = nullptr;

protected:
    // Copies end point, flags, kind and the point array; false when the
    // array cannot be allocated.
    bool CopyFrom(const Segment& source);
};

class Line : public Segment {
public:
    Line() { kind = kLine; }
    Line* Clone() const override;
    bool CloneInto(Segment** out) const override;
    bool Flatten(double startX, double startY, double* endX, double* endY, double scaleX, double scaleY) override;
};

class Arc : public Segment {
public:
    Arc() { kind = kArc; }
    Arc* Clone() const override;
    bool CloneInto(Segment** out) const override;
    bool Flatten(double startX, double startY, double* endX, double* endY, double scaleX, double scaleY) override;

    double radiusX = 0, radiusY = 0, rotation = 0;
    BYTE largeArc = 0;
    UINT sweep = 1;  // 1 counter-clockwise, 2 clockwise
};

// List wrappers: one owned object each, so that objects can sit in a PdlList.
template <class T>
class ListWrapper : public PDLClonableData {
public:
    explicit ListWrapper(T* object) : object(object) {}
    ~ListWrapper() override
    {
        if (object != nullptr) PDLCloneableObject::Delete(object);
    }
    ListWrapper* Clone() const override;
    T* object;
};

class Figure : public PDLClonableData {
public:
    ~Figure() override = default;
    Figure* Clone() const override;
    // 1, or -1 when the wrapper cannot be had (the segment stays the caller's).
    int AddSegment(Segment* segment);
    Segment* TakeFirstSegment();
    bool Flatten(double scaleX, double scaleY);

    BYTE filled = 1;
    BYTE closed = 0;
    double startX = 0, startY = 0;
    PdlList segments;
    INT segmentCount = 0;
    INT flattenedCount = 0;
};

using SegmentObject = ListWrapper<Segment>;
using FigureObject = ListWrapper<Figure>;

class Geometry : public PDLClonableData {
public:
    enum FillRule : INT { kNonZero = 1, kEvenOdd = 2 };
    ~Geometry() override;
    Geometry* Clone() const override;
    int AddFigure(Figure* figure);
    Figure* TakeFigure();
    Figure* CloneFirstFigure() const;
    Transform* TakeTransform();
    Transform* CopyTransform() const;
    void DropTransform();
    bool Flatten(double scaleX, double scaleY);

    UINT coordResX = 600, coordResY = 600, deviceResX = 600, deviceResY = 600;
    INT fillRule = kEvenOdd;
    PdlList* figures = nullptr;  // created with the first figure
    INT figureCount = 0;
    INT segmentCount = 0;
    INT flattenedCount = 0;
    Transform* transform = nullptr;
};

using GeometryObject = ListWrapper<Geometry>;

class Brush : public PDLClonableData {
public:
    enum Kind : INT { kSolidColor = 1, kPattern = 6 };
    ~Brush() override;
    Brush* Clone() const override = 0;
    virtual bool CloneInto(Brush** out) const = 0;
    virtual bool IsPaintable() const = 0;

    INT kind = kSolidColor;
    INT one = 1;
    double opacity = 1.0;
    INT patternResX = 0, patternResY = 0;
    Transform* transform = nullptr;

protected:
    // Copies the brush fields and clones its transform; false when the clone fails.
    bool CopyBrush(const Brush& source);
};

class SolidColorBrush : public Brush {
public:
    SolidColorBrush() { kind = kSolidColor; }
    ~SolidColorBrush() override;
    SolidColorBrush* Clone() const override;
    bool CloneInto(Brush** out) const override;
    bool IsPaintable() const override { return opacity < -1e-7 || opacity > 1e-7; }

    ColorInfo* color = nullptr;
};

class PatternBrush : public Brush {
public:
    PatternBrush() { kind = kPattern; }
    ~PatternBrush() override;
    PatternBrush* Clone() const override { return nullptr; }
    bool CloneInto(Brush** out) const override
    {
        *out = nullptr;
        return false;
    }
    bool IsPaintable() const override { return colorPlane != nullptr; }

    BYTE* colorPlane = nullptr;  // PdlAlloc blocks
    BYTE* alphaPlane = nullptr;
    INT width = 0, height = 0, tileWidth = 0, tileHeight = 0, x = 0, y = 0;
    BYTE colorFlag = 0;  // non-zero: 4 bytes per pixel
    BYTE extra1 = 0, extra2 = 0;
};

class Path : public PDLClonableData {
public:
    ~Path() override;
    Path* Clone() const override;
    int AddClipGeometry(Geometry* geometry);
    Geometry* CloneClipGeometry(INT index) const;
    PDLCloneableObject* CopyStroke() const;
    Transform* CopyTransform() const;
    void DropTransform();

    UINT coordResX = 600, coordResY = 600, deviceResX = 600, deviceResY = 600;
    double opacity = 1.0;
    Brush* opacityMask = nullptr;
    Geometry* geometry = nullptr;
    PdlList* clips = nullptr;
    INT clipCount = 0;
    PDLCloneableObject* stroke = nullptr;  // the stroke stage's object
    Brush* fill = nullptr;
    Transform* transform = nullptr;
    RenderingRule* rule = nullptr;
};

class VisualGraphic : public PDLUnClonableData {
public:
    ~VisualGraphic() override;
    INT x = 0, y = 0;
    double opacity = 1.0;
    PDLUnClonableData* owned = nullptr;
    INT width = 0, height = 0;
    void* rasterNode = nullptr;  // the rendered sub-page's raster, not owned
};

// Builds a geometry figure by figure (the stroke outline). States: 1 idle,
// 2 geometry open, 3 figure open; an operation in the wrong state returns 0.
class GeometryCreator {
public:
    ~GeometryCreator();
    INT Begin(UINT deviceResX, UINT deviceResY);
    INT StartFigure(double x, double y);
    INT LineTo(double x, double y);
    INT ArcTo(BYTE largeArc, double x, double y, double radiusX, double radiusY, double rotation);
    INT EndFigure();
    INT AbortFigure();
    // The open geometry (the creator goes back to idle) or null.
    Geometry* TakeGeometry();
    // StartFigure, LineTo for each further point, EndFigure; the open figure
    // is destroyed on a failure.
    INT WritePolygon(const double* xy, INT points);

    INT state = 1;
    Geometry* geometry = nullptr;
    Figure* figure = nullptr;
};
