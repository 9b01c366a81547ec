#pragma once
// Geometry of the element tree: segments (poly-line, cubic and quadratic
// Bézier, elliptical arc), path figures, the path geometry and the resource
// dictionary. Segments and figures turn themselves into runs and polygons of
// the vector renderer, report bounds, cut themselves to a clip rectangle and
// offset their outline for the bold simulation of glyphs.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xpsripfilter/markup/element_base.h"

namespace zepvector {
class Vector_Segment;
class Vector_PolygonInternal;
class Vector_MultiPolygons;
}  // namespace zepvector

namespace zepxps {

class XPS_Segment;
class XPS_PathFigure;
using SegmentList = std::vector<std::unique_ptr<XPS_Segment>, MarkupPoolAllocator<std::unique_ptr<XPS_Segment>>>;
using PointList = std::vector<XpsPoint, MarkupPoolAllocator<XpsPoint>>;
using FigureList = std::vector<std::unique_ptr<XPS_PathFigure>, MarkupPoolAllocator<std::unique_ptr<XPS_PathFigure>>>;

// Edge kinds of a clip rectangle: which side of the edge line is kept.
enum ClipEdge : int { kEdgeMinY = 0, kEdgeMaxY = 1, kEdgeMinX = 2, kEdgeMaxX = 3 };
// 2^-23: a coordinate this close to an edge lies on it.
inline constexpr double kEdgeTolerance = 1.1920928955078125e-07;
enum EdgeSide : int { kOnEdge = 0, kOutside = 1, kInside = 2 };
int ClassifyAgainstEdge(int edge, double value, const XpsPoint& p);
XpsPoint EdgeCrossingPoint(int edge, double value, const XpsPoint& a, const XpsPoint& b);

// What one segment's ClipToEdge hands to the figure being cut.
struct EdgeClipState {
  XpsPoint first;          // start of the first retained part
  bool started = false;    // the new figure has a start point already
  bool wrote_first = false;
};

class XPS_Segment : public XPS_Element {
 public:
  ~XPS_Segment() override = default;

  // False, with the array unchanged, when it cannot grow.
  [[nodiscard]] bool AppendPoint(const XpsPoint& p);
  // Room for `more` points at once, the array still growing geometrically;
  // false when it cannot grow.
  [[nodiscard]] bool ReservePoints(size_t more);

  // Appends what lies on the kept side of the edge to `target`; false when
  // memory ran short (target then holds what was cut so far).
  virtual bool ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current,
                          const AffineMatrix& device, SegmentList* target) const;
  virtual bool NormalizePointCount() { return true; }
  virtual bool IsPolyLine() const { return false; }
  // The segment moved sideways by d as a new stroke-less poly-line; null
  // when nothing of at least two points results.
  virtual std::unique_ptr<XPS_Segment> Offset(const XpsPoint&, const AffineMatrix&, double) { return nullptr; }
  virtual XpsPoint EndDirection(const XpsPoint&) const { return {}; }
  virtual XpsPoint StartDirection(const XpsPoint&) const { return {}; }
  virtual BoundsRecord GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const = 0;
  virtual double EstimateSteps(const XpsPoint&, const AffineMatrix&) const { return 15; }
  // Flattens into the run: points through `transform`, flatness judged under
  // `device`. False when memory ran short.
  virtual bool AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                            zepvector::Vector_Segment* run) const = 0;
  virtual bool AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                                   zepvector::Vector_Segment* run) const = 0;
  virtual bool Prepare() { return true; }
  virtual XpsPoint GetLastPoint() const { return points.empty() ? XpsPoint{} : points.back(); }
  // Whether the segment's bounds are those of its points and the current
  // point (an arc's are not).
  virtual bool BoundedByPoints() const { return true; }

  uint32_t step_count = 15;
  PointList points;
  uint8_t is_stroked = 1;

 protected:
  XPS_Segment() = default;
  XPS_Segment(const XPS_Segment&) = default;
};

class XPS_PolyLineSegment final : public XPS_Segment {
 public:
  ZE_MARKUP_POOL_OBJECT
  static std::unique_ptr<XPS_PolyLineSegment> Create() {
    return std::unique_ptr<XPS_PolyLineSegment>(new (std::nothrow) XPS_PolyLineSegment());
  }
  XPS_PolyLineSegment() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool IsPolyLine() const override { return true; }
  std::unique_ptr<XPS_Segment> Offset(const XpsPoint& current, const AffineMatrix& matrix, double d) override;
  XpsPoint EndDirection(const XpsPoint& current) const override;
  XpsPoint StartDirection(const XpsPoint& current) const override;
  BoundsRecord GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const override;
  bool AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                    zepvector::Vector_Segment* run) const override;
  bool AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                           zepvector::Vector_Segment* run) const override;
};

class XPS_PolyBezierSegment final : public XPS_Segment {
 public:
  static std::unique_ptr<XPS_PolyBezierSegment> New() {
    return std::unique_ptr<XPS_PolyBezierSegment>(new (std::nothrow) XPS_PolyBezierSegment());
  }
  XPS_PolyBezierSegment() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current, const AffineMatrix& device,
                  SegmentList* target) const override;
  bool NormalizePointCount() override;
  std::unique_ptr<XPS_Segment> Offset(const XpsPoint& current, const AffineMatrix& matrix, double d) override;
  XpsPoint EndDirection(const XpsPoint& current) const override;
  XpsPoint StartDirection(const XpsPoint& current) const override;
  BoundsRecord GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const override;
  double EstimateSteps(const XpsPoint& current, const AffineMatrix& matrix) const override;
  bool AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                    zepvector::Vector_Segment* run) const override;
  bool AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                           zepvector::Vector_Segment* run) const override;
};

class XPS_PolyQuadraticBezierSegment final : public XPS_Segment {
 public:
  XPS_PolyQuadraticBezierSegment() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current, const AffineMatrix& device,
                  SegmentList* target) const override;
  bool NormalizePointCount() override;
  BoundsRecord GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const override;
  double EstimateSteps(const XpsPoint& current, const AffineMatrix& matrix) const override;
  bool AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                    zepvector::Vector_Segment* run) const override;
  bool AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                           zepvector::Vector_Segment* run) const override;
};

enum SweepDirection : int { kSweepClockwise = 0, kSweepCounterclockwise = 1 };

class XPS_ArcSegment final : public XPS_Segment {
 public:
  static std::unique_ptr<XPS_ArcSegment> New() {
    return std::unique_ptr<XPS_ArcSegment>(new (std::nothrow) XPS_ArcSegment());
  }
  XPS_ArcSegment() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current, const AffineMatrix& device,
                  SegmentList* target) const override;
  BoundsRecord GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const override;
  double EstimateSteps(const XpsPoint& current, const AffineMatrix& matrix) const override;
  bool AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                    zepvector::Vector_Segment* run) const override;
  bool AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                           zepvector::Vector_Segment* run) const override;
  bool BoundedByPoints() const override { return false; }

  uint8_t is_large_arc = 0;
  int32_t sweep_direction = kSweepClockwise;
  double rotation_angle = 0;
  XpsPoint size;  // radius x, radius y
};

class XPS_PathFigure final : public XPS_Element {
 public:
  ZE_MARKUP_POOL_OBJECT
  static std::unique_ptr<XPS_PathFigure> Create() {
    return std::unique_ptr<XPS_PathFigure>(new (std::nothrow) XPS_PathFigure());
  }
  XPS_PathFigure() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;

  uint8_t is_closed = 0;
  uint8_t is_filled = 1;
  XpsPoint start;
  SegmentList segments;
};

// The figure as a polygon: points through `transform`, flatness under
// `device`. Null when memory ran short.
zepvector::Vector_PolygonInternal* CreateFigurePolygon(const XPS_PathFigure& figure, const AffineMatrix& device,
                                                       const AffineMatrix& transform);
BoundsRecord GetFigureBounds(const XPS_PathFigure& figure, const AffineMatrix& matrix);
bool IsRectangleFigure(const XPS_PathFigure& figure, const AffineMatrix& matrix);
// The figure cut to the rectangle (null out when nothing is left); false when
// memory ran short.
bool ClipFigureToRectangle(const XPS_PathFigure& figure, const BoundsRecord& rectangle, const AffineMatrix& matrix,
                           std::unique_ptr<XPS_PathFigure>* out);
// Replaces the figure's segments by its outline moved sideways by d.
bool OffsetFigure(XPS_PathFigure* figure, const AffineMatrix& matrix, double d);

enum FillRule : int { kFillEvenOdd = 0, kFillNonZero = 1 };

class XPS_Geometry : public XPS_GraphicsObject {
 public:
  virtual zepvector::Vector_MultiPolygons* CreatePolygons(const AffineMatrix& device) = 0;
  virtual bool PrepareTransform(const AffineMatrix&) { return true; }
  virtual void GetBounds(BoundsRecord* result, const AffineMatrix& matrix, double thickness, double miter) const = 0;
  virtual bool IsRectangle(const AffineMatrix& matrix) const = 0;
  virtual bool ClipToRectangle(const BoundsRecord& rectangle, const AffineMatrix& matrix) = 0;
  virtual bool HasStrokedSegments() const = 0;
  virtual bool HasFilledFigures() const = 0;
  virtual bool OffsetFigures(const AffineMatrix& matrix, double d) = 0;

  int32_t fill_rule = kFillEvenOdd;
  AffineMatrix transform;
};

inline bool SetGeometryTransform(XPS_Geometry* geometry, const AffineMatrix& m) {
  geometry->transform = m;
  return true;
}

// Grows device bounds for a stroke of the thickness under the matrix (the
// miter limit multiplies the half width when it is not 0).
void ExpandBoundsForStroke(BoundsRecord* bounds, const AffineMatrix& matrix, double thickness, double miter);

class XPS_PathGeometry final : public XPS_Geometry {
 public:
  ZE_MARKUP_POOL_OBJECT
  static std::unique_ptr<XPS_PathGeometry> Create() {
    return std::unique_ptr<XPS_PathGeometry>(new (std::nothrow) XPS_PathGeometry());
  }
  XPS_PathGeometry() = default;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  zepvector::Vector_MultiPolygons* CreatePolygons(const AffineMatrix& device) override;
  void GetBounds(BoundsRecord* result, const AffineMatrix& matrix, double thickness, double miter) const override;
  bool IsRectangle(const AffineMatrix& matrix) const override;
  bool ClipToRectangle(const BoundsRecord& rectangle, const AffineMatrix& matrix) override;
  bool HasStrokedSegments() const override;
  bool HasFilledFigures() const override;
  bool OffsetFigures(const AffineMatrix& matrix, double d) override;

  FigureList figures;
};

bool AddFigure(XPS_PathGeometry* geometry, std::unique_ptr<XPS_PathFigure> figure);

// Resources by key (ordinal, case-sensitive); a lookup searches outward
// through the enclosing dictionaries and hands back a clone.
class XPS_ResourceDictionary final : public XPS_Element {
 public:
  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  // False, keeping the first, when the key is present already.
  bool AddResource(std::unique_ptr<XPS_Resourceable> entry);
  std::unique_ptr<XPS_Element> FindResource(std::u16string_view key) const;

  const XPS_ResourceDictionary* outer = nullptr;
  std::map<std::u16string, std::unique_ptr<XPS_Resourceable>, std::less<>> entries;
};

}  // namespace zepxps
