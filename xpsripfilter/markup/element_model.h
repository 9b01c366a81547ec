#pragma once
// The element objects that the markup parsers and builders fill, reduced to
// the values they carry. Placeholder for the element classes proper (canvas,
// path, glyphs, geometry, segments, brushes, resource dictionary), which add
// bounds, rendering and their device objects on the same names.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wdkw {
class XPSDrvPPM;
}

namespace zepxps {

struct XpsPoint {
  double x = 0, y = 0;
  bool operator==(const XpsPoint&) const = default;
};

struct AffineMatrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// A colour of a brush or gradient stop: alpha, the manager's colour index and
// the usage code (0 solid, 1 sRGB-interpolated stop, 2 scRGB-interpolated).
struct ColorRef {
  uint8_t alpha = 0;
  int32_t index = 0;
  int32_t usage = 0;
};

class XPS_Element {
 public:
  virtual ~XPS_Element() = default;
  virtual std::unique_ptr<XPS_Element> Clone() const = 0;
};

// Anything that can stand in a resource dictionary.
class XPS_Resourceable : public XPS_Element {
 public:
  std::u16string key;
};

template <class Derived, class Base>
class ElementClone : public Base {
 public:
  std::unique_ptr<XPS_Element> Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
};

// Canvas, Path and Glyphs: what may stand in a visual brush or a page.
class XPS_PageElement : public XPS_Resourceable {
 public:
  // The children of a canvas, or the parts of a path or glyph run, once the
  // element classes exist; here only counted.
  int children = 0;
};

class XPS_Canvas final : public ElementClone<XPS_Canvas, XPS_PageElement> {};
class XPS_Path final : public ElementClone<XPS_Path, XPS_PageElement> {};
class XPS_Glyphs final : public ElementClone<XPS_Glyphs, XPS_PageElement> {};

class XPS_FixedPage final : public ElementClone<XPS_FixedPage, XPS_Element> {
 public:
  double width = 0, height = 0;  // 1/96 inch
  int children = 0;
};

class XPS_MatrixTransform final : public ElementClone<XPS_MatrixTransform, XPS_Resourceable> {
 public:
  AffineMatrix matrix;
};

class XPS_Brush : public XPS_Resourceable {};

class XPS_SolidColorBrush final : public ElementClone<XPS_SolidColorBrush, XPS_Brush> {
 public:
  ColorRef color;
  wdkw::XPSDrvPPM* manager = nullptr;
};

// Gradient, image and visual brushes until their classes exist.
class XPS_OtherBrush final : public ElementClone<XPS_OtherBrush, XPS_Brush> {
 public:
  int element_id = 0;
};

// Gradient stops and stop collections until their classes exist.
class XPS_OtherElement final : public ElementClone<XPS_OtherElement, XPS_Element> {
 public:
  int element_id = 0;
};

// Segments: the points in order (three per cubic curve, two per quadratic
// curve); an arc has its end point and its own values.
class XPS_Segment : public XPS_Element {
 public:
  bool is_stroked = true;
  std::vector<XpsPoint> points;
  void AddPoint(const XpsPoint& p) { points.push_back(p); }
};

class XPS_PolyLineSegment final : public ElementClone<XPS_PolyLineSegment, XPS_Segment> {};
class XPS_PolyBezierSegment final : public ElementClone<XPS_PolyBezierSegment, XPS_Segment> {};
class XPS_PolyQuadraticBezierSegment final : public ElementClone<XPS_PolyQuadraticBezierSegment, XPS_Segment> {};

enum SweepDirection : int { kSweepClockwise = 0, kSweepCounterclockwise = 1 };

class XPS_ArcSegment final : public ElementClone<XPS_ArcSegment, XPS_Segment> {
 public:
  XpsPoint size;
  double rotation_angle = 0;
  bool is_large_arc = false;
  int sweep_direction = kSweepCounterclockwise;
};

// Figures and geometries live in the markup pool of the page.
class XPS_PathFigure final : public XPS_Element {
 public:
  XPS_PathFigure() = default;
  XPS_PathFigure(const XPS_PathFigure& other);
  std::unique_ptr<XPS_Element> Clone() const override;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

  bool is_closed = false;
  bool is_filled = true;
  XpsPoint start;
  std::vector<std::unique_ptr<XPS_Segment>> segments;
};

class XPS_Geometry : public XPS_Resourceable {};

enum FillRule : int { kFillEvenOdd = 0, kFillNonZero = 1 };

class XPS_PathGeometry final : public XPS_Geometry {
 public:
  XPS_PathGeometry() = default;
  XPS_PathGeometry(const XPS_PathGeometry& other);
  std::unique_ptr<XPS_Element> Clone() const override;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(size_t size);
  static void operator delete(void* p) noexcept;

  int fill_rule = kFillEvenOdd;
  std::unique_ptr<XPS_MatrixTransform> transform;
  std::vector<std::unique_ptr<XPS_PathFigure>> figures;
};

// Entries by key; a lookup searches outward through the enclosing
// dictionaries and hands back a copy.
class XPS_ResourceDictionary final : public XPS_Element {
 public:
  std::unique_ptr<XPS_Element> Clone() const override;
  // False when the key is present already.
  bool Add(std::unique_ptr<XPS_Resourceable> entry);
  std::unique_ptr<XPS_Element> FindResource(std::u16string_view key) const;

  const XPS_ResourceDictionary* outer = nullptr;
  std::map<std::u16string, std::unique_ptr<XPS_Resourceable>, std::less<>> entries;
};

}  // namespace zepxps
