// The element tree: matrices and bounds, the render context, figures,
// geometries, resources, brushes, and how canvases and paths render into
// vector components.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/markup/element_glyphs.h"
#include "xpsripfilter/markup/path_data_parser.h"
#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/markup/tests/markup_fragment.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {
namespace {

using markuptest::ChildAs;
using markuptest::FragmentBuilder;
using zepvector::Vector_MultiPolygons;
using zepvector::Vector_PolygonComponent;
using zepvector::Vector_PolygonComposite;
using zepvector::Vector_PolygonInternal;
using Points = PointList;

// ---- helpers ----

std::unique_ptr<XPS_PathFigure> Figure(XpsPoint start, Points points, bool closed = false) {
  // The list goes into one poly-line segment and leaves out the start, so a triangle takes two
  // points. An empty list still gives one segment, with no points in it.
  auto f = XPS_PathFigure::Create();
  f->start = start;
  f->is_closed = closed;
  auto s = XPS_PolyLineSegment::Create();
  for (const XpsPoint& p : points) EXPECT_TRUE(s->AppendPoint(p));
  f->segments.push_back(std::move(s));
  return f;
}

// The figure's ownership passes into the geometry. The geometry gets one figure here; a test that
// needs a second one calls AddFigure again, as PathGeometry does.
std::unique_ptr<XPS_PathGeometry> Geometry(std::unique_ptr<XPS_PathFigure> f) {
  auto g = XPS_PathGeometry::Create();
  EXPECT_TRUE(AddFigure(g.get(), std::move(f)));
  return g;
}

// Copies the coordinates out of the run, so the result compares with a literal list and stays
// usable after the polygon that holds the run is deleted.
Points RunPoints(const zepvector::Vector_Segment& run) {
  Points out;
  for (VectorPoint* p : run.Points()) out.push_back({p->x, p->y});
  return out;
}

// Device brushes handed to components, by component and slot.
struct SinkRecord {
  // The map owns the brushes. The component pointer serves as a key and is not followed, and a
  // second brush for the same component and slot replaces the first.
  std::map<std::pair<const Vector_PolygonComponent*, BrushSlot>, std::unique_ptr<zeprip::RIP_Brush>> brushes;
};
// The sink callback captures nothing, so it reaches the current record through this global. That
// allows one BrushSinkScope at a time: the destructor sets the pointer to null, not back to an
// earlier record.
SinkRecord* g_sink = nullptr;

// Collects the device brushes of whatever renders while it lives. Create it before rendering; a
// brush handed over earlier goes to the previous sink and Of does not find it.
class BrushSinkScope {
 public:
  BrushSinkScope() {
    // The record is in place before the sink is installed, so the callback has no moment in which
    // it could follow a null pointer.
    g_sink = &record;
    previous_ = SetComponentBrushSink([](Vector_PolygonComponent* c, BrushSlot slot, std::unique_ptr<zeprip::RIP_Brush> b) {
      g_sink->brushes[{c, slot}] = std::move(b);
    });
  }
  ~BrushSinkScope() {
    // The reverse of the constructor: the previous sink returns first, and the global is cleared
    // once the callback can no longer run.
    SetComponentBrushSink(previous_);
    g_sink = nullptr;
  }
  // Null means that no brush was handed over for this component and slot. A pointer that is
  // returned stays owned by the record, so it ends with the scope.
  zeprip::RIP_Brush* Of(const Vector_PolygonComponent* c, BrushSlot slot) {
    auto it = record.brushes.find({c, slot});
    return it == record.brushes.end() ? nullptr : it->second.get();
  }
  SinkRecord record;

 private:
  ComponentBrushSink previous_;
};

// The result of one render with the composite it drew into. At gives pointers that the target
// owns, so they are good while this object lives; assigning a new result to it frees the old
// components.
struct Rendered {
  XpsStatus status;
  std::unique_ptr<Vector_PolygonComposite> target{Vector_PolygonComposite::Create()};
  size_t Count() const { return target->components.Size(); }
  Vector_PolygonComponent* At(size_t i) const { return target->components[i]; }
};

Rendered RenderRoot(XPS_Canvas* root) {
  Rendered r;
  // The identity as outer matrix makes device coordinates equal to page coordinates. The boxes
  // expected by the tests therefore differ from the path data by the elements' own transforms
  // alone.
  r.status = RenderElementTree(root, AffineMatrix(), r.target.get(), 0);
  return r;
}

// ---- values ----

TEST(ElementTree, MatricesAndBounds) {
  const AffineMatrix translate(1, 0, 0, 1, 10, 0), scale(2, 0, 0, 2, 0, 0);
  // The first argument applies first: (1,1) moves to (11,1) and then scales to (22,2). In the
  // other order it scales to (2,2) and then moves to (12,2).
  EXPECT_EQ(MultiplyMatrix(translate, scale).Apply({1, 1}), (XpsPoint{22, 2}));
  EXPECT_EQ(MultiplyMatrix(scale, translate).Apply({1, 1}), (XpsPoint{12, 2}));
  const AffineMatrix rotate(0, 1, -1, 0, 0, 0);
  // A rotation about the origin followed by a translation keeps the four rotation terms and takes
  // the translation as its offset.
  EXPECT_EQ(MultiplyMatrix(rotate, translate), AffineMatrix(0, 1, -1, 0, 10, 0));

  // A BoundsRecord lists its maxima first: maxX, maxY, minX, minY. Here x 0..10 meets 5..20 and y
  // 0..10 meets -5..5, which leaves x 5..10 and y 0..5.
  BoundsRecord a{10, 10, 0, 0};
  EXPECT_TRUE(IntersectBounds(&a, {20, 5, 5, -5}));
  EXPECT_TRUE(SameBounds(a, {10, 5, 5, 0}));
  BoundsRecord touching{10, 10, 0, 0};
  // The boxes share just the edge x = 10. An intersection without width counts as empty: the call
  // returns false and sets the record to zeros.
  EXPECT_FALSE(IntersectBounds(&touching, {20, 10, 10, 0}));
  EXPECT_TRUE(SameBounds(touching, {0, 0, 0, 0}));
}

// A context folds its rectangular clips into one rectangle and lists other clips as geometries.
// GetClipCount adds one for the rectangle, and GetClip gives null past the end.
TEST(ElementTree, RenderContextClips) {
  // Two rectangles: one clip rectangle, their intersection.
  auto outer = Geometry(Figure({0, 0}, {{50, 0}, {50, 50}, {0, 50}}));
  auto inner = Geometry(Figure({20, 20}, {{80, 20}, {80, 80}, {20, 80}}));
  RenderContext c;
  // The context refers to the caller's geometry rather than to a copy, as the pointer comparison
  // on GetClip(0) below shows. The geometry has to outlive the contexts that use it.
  c.AddClipGeometry(outer.get());
  RenderContext child;
  child.CopyFrom(c);
  // Both clips are axis-parallel, so 0..50 and 20..80 fold into 20..50 on each axis and still
  // count as one clip.
  child.AddClipGeometry(inner.get());
  EXPECT_TRUE(child.has_clip_rectangle);
  EXPECT_TRUE(SameBounds(child.GetClipRectangle(), {50, 50, 20, 20}));
  EXPECT_TRUE(SameBounds(child.GetClipBounds(), {50, 50, 20, 20}));
  EXPECT_EQ(child.GetClipCount(), 1u);
  EXPECT_FALSE(c.clip_geometries.size());  // nothing reaches the parent
  EXPECT_TRUE(SameBounds(c.GetClipRectangle(), {50, 50, 0, 0}));
  // Disjoint rectangles: all zeros.
  auto far = Geometry(Figure({60, 60}, {{90, 60}, {90, 90}, {60, 90}}));
  RenderContext disjoint;
  disjoint.CopyFrom(c);
  // The parent's 0..50 and this clip's 60..90 do not meet. A context whose clip is empty reports
  // zero bounds, so callers have to expect the zero record.
  disjoint.AddClipGeometry(far.get());
  EXPECT_TRUE(SameBounds(disjoint.GetClipRectangle(), {0, 0, 0, 0}));
  EXPECT_TRUE(SameBounds(disjoint.GetClipBounds(), {0, 0, 0, 0}));
  // A triangle is a clip geometry; the rectangle comes last as a geometry
  // with four corners from its minimum corner.
  auto triangle = Geometry(Figure({0, 0}, {{40, 0}, {0, 40}}));
  child.AddClipGeometry(triangle.get());
  ASSERT_EQ(child.GetClipCount(), 2u);
  EXPECT_EQ(child.GetClip(0), triangle.get());
  auto* rect = dynamic_cast<XPS_PathGeometry*>(child.GetClip(1));
  ASSERT_TRUE(rect);
  ASSERT_EQ(rect->figures.size(), 1u);
  EXPECT_EQ(rect->figures[0]->start, (XpsPoint{20, 20}));
  // The other three corners follow in one segment, without a repeat of the start.
  // IsRectangleFigure accepts this three-point form.
  EXPECT_EQ(rect->figures[0]->segments[0]->points, (Points{{50, 20}, {50, 50}, {20, 50}}));
  EXPECT_EQ(child.GetClip(2), nullptr);
  // The arguments put the minima first, unlike a BoundsRecord. The lower limits rise from 20 to
  // 30, while the upper ones stay at 50 because 100 lies beyond them. The triangle in the list
  // plays no part in the rectangle.
  child.IntersectClipRectangle(30, 30, 100, 100);
  EXPECT_TRUE(SameBounds(child.GetClipRectangle(), {50, 50, 30, 30}));
}

// ---- figures ----

TEST(ElementTree, RectangleFigures) {
  // rotate45 turns by 45 degrees, so sides that were parallel to the axes are diagonal once the
  // matrix is applied. The check looks at the figure after the transform, not before.
  const AffineMatrix identity, rotate45(std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(0.5), 0, 0);
  // Each figure starts at (0,0). Sides have to alternate between horizontal and vertical, so a
  // step to (5,0) and on to (10,0) is refused. Opposite sides have to match, so coming back to x =
  // 1 instead of 0 is refused as well. A lone horizontal line passes as a rectangle without
  // height.
  struct Case {
    const char* what;
    Points points;
    AffineMatrix m;
    bool rectangle;
  } cases[] = {
      {"three corners", {{10, 0}, {10, 5}, {0, 5}}, identity, true},
      {"four corners back home", {{10, 0}, {10, 5}, {0, 5}, {0, 0}}, identity, true},
      {"rotated", {{10, 0}, {10, 5}, {0, 5}}, rotate45, false},
      {"one horizontal line", {{10, 0}}, identity, true},
      {"two horizontal steps", {{5, 0}, {10, 0}, {10, 5}}, identity, false},
      {"unequal sides", {{10, 0}, {10, 5}, {1, 5}}, identity, false},
      {"diagonal", {{10, 0}, {5, 5}}, identity, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary figure lives until the end of the whole statement, so the reference passed to
    // the check stays valid during the call.
    EXPECT_EQ(IsRectangleFigure(*Figure({0, 0}, c.points), c.m), c.rectangle);
  }
  // A figure without any segments counts as a rectangle too, so a caller can't take a true answer
  // as proof that there are corners to read.
  EXPECT_TRUE(IsRectangleFigure(*XPS_PathFigure::Create(), identity));
  // A cubic is never a rectangle, even along a rectangle's sides.
  auto f = XPS_PathFigure::Create();
  auto cubic = XPS_PolyBezierSegment::New();
  // Three points make one cubic: two control points and the end point. They are the same three
  // that pass as a rectangle in a poly-line, so the refusal comes from the kind of segment.
  for (XpsPoint p : {XpsPoint{10, 0}, XpsPoint{10, 5}, XpsPoint{0, 5}}) EXPECT_TRUE(cubic->AppendPoint(p));
  f->segments.push_back(std::move(cubic));
  EXPECT_FALSE(IsRectangleFigure(*f, identity));
}

TEST(ElementTree, FigurePolygonsCloseForFilling) {
  const AffineMatrix identity, shift(1, 0, 0, 1, 100, 0);
  // Closed, last point not the start: the closing point joins the stroked run.
  auto closed = Figure({0, 0}, {{10, 0}, {10, 10}}, true);
  // The result is a raw pointer that the caller deletes. AllRuns lists the runs in drawing order,
  // while StrokedRuns and UnstrokedRuns sort the same runs by whether the pen follows them.
  Vector_PolygonInternal* p = CreateFigurePolygon(*closed, identity, shift);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->AllRuns().Size(), 1u);
  EXPECT_EQ(p->StrokedRuns().Size(), 1u);
  EXPECT_EQ(RunPoints(*p->AllRuns()[0]), (Points{{100, 0}, {110, 0}, {110, 10}, {100, 0}}));
  delete p;
  // Open: the closing edge is a run of its own, not stroked.
  auto open = Figure({0, 0}, {{10, 0}, {10, 10}}, false);
  p = CreateFigurePolygon(*open, identity, identity);
  ASSERT_EQ(p->AllRuns().Size(), 2u);
  EXPECT_EQ(p->StrokedRuns().Size(), 1u);
  EXPECT_EQ(p->UnstrokedRuns().Size(), 1u);
  // The closing run begins with the last point drawn, (10,10), and ends at the start. Filling thus
  // sees a closed outline, while the stroke leaves the edge from (10,10) to (0,0) open.
  EXPECT_EQ(RunPoints(*p->UnstrokedRuns()[0]), (Points{{10, 10}, {0, 0}}));
  delete p;
  // Segments of changing IsStroked make one run each.
  auto mixed = Figure({0, 0}, {{10, 0}});
  auto hidden = XPS_PolyLineSegment::Create();
  // A change of is_stroked ends the run. The next one repeats the joint (10,0) as its first point,
  // and because the closing edge of an open figure is unstroked as well, (0,0) joins this run
  // instead of starting a third.
  hidden->is_stroked = 0;
  EXPECT_TRUE(hidden->AppendPoint({10, 10}));
  mixed->segments.push_back(std::move(hidden));
  p = CreateFigurePolygon(*mixed, identity, identity);
  ASSERT_EQ(p->AllRuns().Size(), 2u);
  EXPECT_EQ(RunPoints(*p->AllRuns()[1]), (Points{{10, 0}, {10, 10}, {0, 0}}));
  delete p;
}

// The returned bool tells whether the clipping worked, not whether something is left. A figure
// that is clipped away gives true with a null output, so a caller has to test both.
TEST(ElementTree, FigureClipToRectangle) {
  const AffineMatrix identity;
  std::unique_ptr<XPS_PathFigure> out;
  auto outside = Figure({200, 200}, {{210, 200}, {210, 210}, {200, 210}}, true);
  // The figure covers 200..210 and the rectangle 0..100, so nothing is left and the output is
  // null.
  ASSERT_TRUE(ClipFigureToRectangle(*outside, {100, 100, 0, 0}, identity, &out));
  EXPECT_FALSE(out);
  auto inside = Figure({10, 10}, {{20, 10}, {20, 20}, {10, 20}}, true);
  ASSERT_TRUE(ClipFigureToRectangle(*inside, {100, 100, 0, 0}, identity, &out));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->start, (XpsPoint{10, 10}));
  EXPECT_TRUE(out->is_closed);
  // The points of all output segments are joined into one list, so the check does not depend on
  // how many segments the clipper splits the outline into.
  Points all;
  for (const auto& s : out->segments) all.insert(all.end(), s->points.begin(), s->points.end());
  EXPECT_EQ(all, (Points{{20, 10}, {20, 20}, {10, 20}}));
  // A square across the right edge x = 15: cut there.
  ASSERT_TRUE(ClipFigureToRectangle(*inside, {15, 100, 0, 0}, identity, &out));
  ASSERT_TRUE(out);
  // The box alone is compared, since it shows the cut without fixing where the new outline starts
  // or in which order its points come: x 10..20 becomes 10..15, and y stays 10..20.
  BoundsRecord b = GetFigureBounds(*out, identity);
  EXPECT_TRUE(SameBounds(b, {15, 20, 10, 10}));
  // Starting outside: the start moves onto the edge.
  auto straddle = Figure({-10, 10}, {{20, 10}, {20, 20}, {-10, 20}}, true);
  ASSERT_TRUE(ClipFigureToRectangle(*straddle, {100, 100, 0, 0}, identity, &out));
  ASSERT_TRUE(out);
  // The figure spans x -10..20 and the rectangle begins at 0, so the box keeps x 0..20 and y
  // 10..20.
  EXPECT_TRUE(SameBounds(GetFigureBounds(*out, identity), {20, 20, 0, 10}));
  EXPECT_EQ(out->start.x, 0);
}

TEST(ElementTree, FigureOffset) {
  const AffineMatrix identity;
  // Open poly-line: the offset outline ends with a stroke-less closing line.
  auto open = Figure({0, 0}, {{10, 0}});
  // OffsetFigure changes the figure in place. A positive distance moves a line that runs towards
  // +x to larger y, so y = 0 becomes y = 1.
  ASSERT_TRUE(OffsetFigure(open.get(), identity, 1));
  ASSERT_EQ(open->segments.size(), 2u);
  EXPECT_EQ(open->segments[0]->points, (Points{{0, 1}, {10, 1}}));
  // An offset outline has to enclose an area even when the source is open, so the closing line is
  // added. Being unstroked, it serves filling and gets no pen line.
  EXPECT_FALSE(open->segments[1]->is_stroked);
  // The closing line from (10,0) back to (0,0) moved to its left.
  EXPECT_EQ(open->segments[1]->points, (Points{{10, -1}, {0, -1}}));
  // A closed square that returns to its start, offset inward where the last
  // and first sides meet with a corner: the start is that corner point,
  // taken once and not moved again.
  auto square = Figure({0, 0}, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  // With -1 the first side moves to y = -1 and the last side, which runs down x = 0 to the start,
  // moves to x = -1. The two meet in (-1,-1), which is the new start.
  ASSERT_TRUE(OffsetFigure(square.get(), identity, -1));
  EXPECT_EQ(square->start, (XpsPoint{-1, -1}));
  auto square2 = Figure({0, 0}, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  ASSERT_TRUE(OffsetFigure(square2.get(), identity, 1));
  // With +1 the first side moves to y = 1, and the start (0,0) follows it straight to (0,1)
  // without taking in the last side's shift along x.
  EXPECT_EQ(square2->start, (XpsPoint{0, 1}));  // no corner: the start moves along the first side's normal
}

// ---- geometry and resources ----

TEST(ElementTree, PathGeometry) {
  const AffineMatrix identity;
  auto g = Geometry(Figure({0, 0}, {{10, 0}, {10, 5}}));
  BoundsRecord b;
  // The last two arguments are the stroke width and the miter factor. With a width of 0 the box is
  // that of the bare outline.
  g->GetBounds(&b, identity, 0, 0);
  EXPECT_TRUE(SameBounds(b, {10, 5, 0, 0}));
  // A width of 2 adds half of it, 1, on each side. A miter factor of 0 adds nothing further.
  g->GetBounds(&b, identity, 2, 0);
  EXPECT_TRUE(SameBounds(b, {11, 6, -1, -1}));
  g->GetBounds(&b, identity, 2, 3);  // the miter factor multiplies the half width
  EXPECT_TRUE(SameBounds(b, {13, 8, -3, -3}));
  // The geometry's transform applies before the matrix; the stroke growth
  // uses the matrix alone.
  g->transform = AffineMatrix(1, 0, 0, 1, 5, 5);
  // The figure's 0..10 by 0..5 moves to 5..15 by 5..10 and scales to 10..30 by 10..20. Half of the
  // stroke width 1, scaled by 2, adds 1 on each side, which gives 9..31 by 9..21.
  g->GetBounds(&b, AffineMatrix(2, 0, 0, 2, 0, 0), 1, 0);
  EXPECT_TRUE(SameBounds(b, {31, 21, 9, 9}));
  g->transform = identity;
  EXPECT_TRUE(g->HasFilledFigures());
  EXPECT_TRUE(g->HasStrokedSegments());
  g->figures[0]->is_filled = 0;
  g->figures[0]->segments[0]->is_stroked = 0;
  EXPECT_FALSE(g->HasFilledFigures());
  EXPECT_FALSE(g->HasStrokedSegments());
  // Closing the figure adds an edge from the last point to the start. That edge is stroked even
  // though the only segment is not, so a check of the segments alone would miss it.
  g->figures[0]->is_closed = 1;
  EXPECT_TRUE(g->HasStrokedSegments());
  // Clipped to a rectangle it misses: no figures left, no polygons.
  ASSERT_TRUE(g->ClipToRectangle({100, 100, 50, 50}, identity));
  EXPECT_TRUE(g->figures.empty());
  Vector_MultiPolygons* polygons = g->CreatePolygons(identity);
  // A geometry without figures still gives an object, with an empty list. Null is therefore not
  // the sign for nothing to draw, and the caller deletes the object in either case.
  ASSERT_TRUE(polygons);
  EXPECT_TRUE(polygons->polygons.Empty());
  delete polygons;
  // Polygons: one per figure, with the fill rule.
  auto two = Geometry(Figure({0, 0}, {{10, 0}, {10, 10}}, true));
  EXPECT_TRUE(AddFigure(two.get(), Figure({20, 20}, {{30, 20}, {30, 30}}, true)));
  two->fill_rule = kFillNonZero;
  polygons = two->CreatePolygons(identity);
  EXPECT_EQ(polygons->polygons.Size(), 2u);
  EXPECT_EQ(polygons->fillRule, kFillNonZero);
  EXPECT_EQ(polygons->maxX, 31);  // runs keep their box grown by 1
  delete polygons;
}

TEST(ElementTree, ResourceDictionary) {
  XPS_ResourceDictionary outer, inner;
  // The link to the enclosing scope is a plain pointer. The outer dictionary is declared first, so
  // it is destroyed last and the link holds for the whole life of the inner one.
  inner.outer = &outer;
  // The dx value marks each entry, so a lookup shows which of several equal or similar keys it
  // found.
  auto make = [](const char16_t* key, double dx) {
    auto t = XPS_MatrixTransform::Create();
    t->key = key;
    t->matrix.dx = dx;
    return t;
  };
  EXPECT_TRUE(outer.AddResource(make(u"Brush", 1)));
  // Keys compare with case, so this is a second entry and not a duplicate of the first.
  EXPECT_TRUE(outer.AddResource(make(u"brush", 2)));
  EXPECT_FALSE(outer.AddResource(make(u"Brush", 3)));  // the first stays
  EXPECT_TRUE(inner.AddResource(make(u"Brush", 4)));
  // The cast needs no check, because make puts nothing but matrix transforms into these
  // dictionaries. It also takes the pointer by reference, so a temporary result of FindResource
  // works.
  auto dx = [](const std::unique_ptr<XPS_Element>& e) { return static_cast<XPS_MatrixTransform*>(e.get())->matrix.dx; };
  EXPECT_EQ(dx(outer.FindResource(u"Brush")), 1);
  EXPECT_EQ(dx(outer.FindResource(u"brush")), 2);
  EXPECT_EQ(dx(inner.FindResource(u"Brush")), 4);  // hidden inside the inner scope only
  // The inner dictionary has no such key in lower case, so the search goes on to the outer one.
  // With no match in either, the lookup gives null.
  EXPECT_EQ(dx(inner.FindResource(u"brush")), 2);
  EXPECT_EQ(inner.FindResource(u"nope"), nullptr);
  // Every lookup is a clone of its own.
  auto a = outer.FindResource(u"Brush"), b = outer.FindResource(u"Brush");
  EXPECT_NE(a.get(), b.get());
  // Changing and then destroying one result leaves both the other result and the stored entry at
  // dx = 1.
  static_cast<XPS_MatrixTransform*>(a.get())->matrix.dx = 99;
  a.reset();
  EXPECT_EQ(dx(b), 1);
  EXPECT_EQ(dx(outer.FindResource(u"Brush")), 1);
}

// ---- brushes ----

TEST(ElementTree, BrushTransparencyAndSetters) {
  XPS_SolidColorBrush solid;
  // Transparency can come from the colour's alpha or from the brush's opacity, and either one is
  // enough. 0xFE is the nearest alpha below opaque, so no tolerance is applied.
  solid.Rip()->alpha = 0xFF;
  EXPECT_FALSE(solid.HasTransparency());
  solid.Rip()->alpha = 0xFE;
  EXPECT_TRUE(solid.HasTransparency());
  solid.Rip()->alpha = 0xFF;
  solid.Rip()->opacity = 0.99;
  EXPECT_TRUE(solid.HasTransparency());
  // Being a solid colour says nothing about being opaque: this brush still has an opacity of 0.99.
  // Code that needs an opaque solid brush has to ask both questions.
  EXPECT_TRUE(solid.IsSolidColor());
  auto clone = solid.Clone(0);
  auto* plain = dynamic_cast<XPS_Brush*>(clone.get());
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->IsSolidColor());  // a copy never merges as a solid colour
  EXPECT_NE(plain->device_brush.get(), solid.device_brush.get());
  // The copy has a device brush of its own but carries over the values that were set on the
  // source.
  EXPECT_EQ(plain->device_brush->opacity, 0.99);

  XPS_LinearGradientBrush linear;
  EXPECT_TRUE(linear.SetSpreadMethod(2));
  // A refused value leaves the earlier one in place: the spread method still reads 2 afterwards.
  EXPECT_FALSE(linear.SetSpreadMethod(3));
  EXPECT_EQ(linear.Rip()->spread_method, 2);
  EXPECT_TRUE(linear.SetColorInterpolationMode(1));
  XPS_GradientStops stops;
  stops.table->AddStop({255, 0, 1, 0.0});
  stops.table->AddStop({255, 0, 1, 1.0});
  stops.table->Build(0);
  ASSERT_TRUE(stops.table->Built());
  // The brush takes over the table, so the stops object is left with none. The table also takes on
  // the brush's spread method 2 and interpolation mode 1, which is why both are set before this
  // call.
  EXPECT_TRUE(linear.SetGradientStops(&stops));
  EXPECT_FALSE(stops.table);
  EXPECT_FALSE(linear.Rip()->stops->Built());  // built for other values: rebuilt on use
  EXPECT_EQ(linear.Rip()->stops->SpreadMethod(), 2);
  EXPECT_EQ(linear.Rip()->stops->InterpolationMode(), 1);
  XPS_ImageBrush image;
  EXPECT_TRUE(image.SetTileMode(4));
  EXPECT_FALSE(image.SetTileMode(5));
  EXPECT_EQ(image.Rip()->tile_mode, 4);
}

// ---- rendering ----

const char* kSquare = "Data=\"M 10,10 L 30,10 30,30 10,30 Z\"";

TEST(ElementTree, PathFillAndStrokeComponents) {
  // Fill and stroke overlap along the inner half of the stroke. An opaque path can draw them as
  // two components, but a translucent one needs both in one composite, or the fill would show
  // through the stroke where they overlap.
  struct Case {
    const char* what;
    std::string attributes;
    size_t components;
    bool group;  // one composite holding fill, then stroke
  } cases[] = {
      {"opaque: fill, then stroke", "Fill=\"#FF0000\" Stroke=\"#0000FF\"", 2, false},
      {"half opacity: one group", "Fill=\"#FF0000\" Stroke=\"#0000FF\" Opacity=\"0.5\"", 1, true},
      {"no stroke thickness", "Fill=\"#FF0000\" Stroke=\"#0000FF\" StrokeThickness=\"0\"", 1, false},
      {"fill only", "Fill=\"#FF0000\"", 1, false},
      {"stroke only", "Stroke=\"#FF0000\"", 1, false},
      {"zero opacity", "Fill=\"#FF0000\" Opacity=\"0\"", 0, false},
      {"singular transform", "Fill=\"#FF0000\" RenderTransform=\"0,0,0,0,0,0\"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the render result, so the composites are destroyed first and the recorded
    // brushes last.
    BrushSinkScope sink;
    FragmentBuilder fb;
    auto built = fb.Build("<Path " + std::string(kSquare) + " " + c.attributes + "/>");
    ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code;
    Rendered r = RenderRoot(built.root.get());
    // Drawing nothing is not an error: the cases with zero opacity and with a singular transform
    // report success and no components.
    ASSERT_TRUE(r.status.ok());
    ASSERT_EQ(r.Count(), c.components);
    if (c.group) {
      auto* g = dynamic_cast<Vector_PolygonComposite*>(r.At(0));
      ASSERT_TRUE(g);
      // The 0.5 sits on the group and the fill inside keeps an opacity of 1.0, so it is applied
      // once to the finished picture and not a second time to the parts.
      EXPECT_EQ(g->opacity, 0.5);
      ASSERT_EQ(g->components.Size(), 2u);
      auto* fill = static_cast<Vector_MultiPolygons*>(g->components[0]);
      auto* stroke = static_cast<Vector_MultiPolygons*>(g->components[1]);
      EXPECT_EQ(fill->fillRule, kFillEvenOdd);
      // The stroke is drawn as a filled outline whose parts can overlap. The non-zero rule keeps
      // such overlaps painted, where even-odd would leave holes. The fill keeps the even-odd rule
      // of the path data.
      EXPECT_EQ(stroke->fillRule, kFillNonZero);
      EXPECT_EQ(fill->opacity, 1.0);
    } else if (c.components == 2) {
      auto* fill = dynamic_cast<Vector_MultiPolygons*>(r.At(0));
      ASSERT_TRUE(fill);
      // In device space, within the page: the square itself.
      EXPECT_EQ(fill->minX, 10);
      EXPECT_EQ(fill->maxX, 30);
      auto* fill_brush = dynamic_cast<zeprip::RIP_SolidColorBrush*>(sink.Of(fill, BrushSlot::kFill));
      ASSERT_TRUE(fill_brush);
      // The device brush holds an index into the manager's colour table and not a colour, so the
      // check has to go through that table.
      EXPECT_EQ(fb.Manager().Colors()[static_cast<size_t>(fill_brush->colorIndex)].color,
                wdkw::MakePackedColor(0xFF, 0xFF, 0, 0));
      // A stroke has already become an outline to be filled, so its brush arrives in the fill slot
      // of its own component.
      EXPECT_TRUE(sink.Of(r.At(1), BrushSlot::kFill));
      EXPECT_GT(r.At(1)->maxX, 30);  // the outline reaches past the square
    }
  }
}

TEST(ElementTree, PathOpacityMaskAndDeviceTransform) {
  // An opacity mask needs a group for the same reason as opacity does: it must act once on fill
  // and stroke together. The canvas has no opacity of its own, so the single component is the
  // path's group.
  BrushSinkScope sink;
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Canvas RenderTransform=\"2,0,0,2,5,0\"><Canvas.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"m\" Color=\"#80000000\"/></ResourceDictionary></Canvas.Resources>"
      "<Path " + std::string(kSquare) + " Fill=\"#FF0000\" Stroke=\"#00FF00\" OpacityMask=\"{StaticResource m}\"/>"
      "</Canvas>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code;
  Rendered r = RenderRoot(built.root.get());
  ASSERT_TRUE(r.status.ok());
  ASSERT_EQ(r.Count(), 1u);
  auto* group = dynamic_cast<Vector_PolygonComposite*>(r.At(0));
  ASSERT_TRUE(group);
  zeprip::RIP_Brush* mask = sink.Of(group, BrushSlot::kOpacityMask);
  ASSERT_TRUE(mask);
  // The mask paints in the path's device space: the canvas's transform.
  EXPECT_EQ(AffineMatrix(mask->deviceMatrix), AffineMatrix(2, 0, 0, 2, 5, 0));
  // The left edge 10 becomes 10 * 2 + 5 = 25 and the right edge 30 becomes 30 * 2 + 5 = 65.
  EXPECT_EQ(group->components[0]->minX, 25);
  EXPECT_EQ(group->components[0]->maxX, 65);
  EXPECT_LT(group->minX, 25);  // the group's box holds the stroke outline too
}

TEST(ElementTree, ComponentsHoldTheirBrushes) {
  // Without a sink, the fill and stroke brushes land in the leaves and the
  // mask in the group; each is the path's own painting brush.
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Canvas><Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"m\" Color=\"#80000000\"/>"
      "</ResourceDictionary></Canvas.Resources><Path " + std::string(kSquare) +
      " Fill=\"#FF0000\" Stroke=\"#00FF00\" OpacityMask=\"{StaticResource m}\"/></Canvas>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code;
  Rendered r = RenderRoot(built.root.get());
  ASSERT_TRUE(r.status.ok());
  ASSERT_EQ(r.Count(), 1u);
  auto* group = dynamic_cast<Vector_PolygonComposite*>(r.At(0));
  ASSERT_TRUE(group);
  EXPECT_TRUE(dynamic_cast<zeprip::RIP_SolidColorBrush*>(group->opacityMask));
  ASSERT_EQ(group->components.Size(), 2u);
  // Component 0 is the fill and component 1 the stroke, in painting order. Both leaves keep their
  // brush in the same member, so it is the order that tells which colour to expect.
  for (size_t i = 0; i < 2; ++i) {
    auto* leaf = dynamic_cast<Vector_MultiPolygons*>(group->components[i]);
    ASSERT_TRUE(leaf);
    auto* solid = dynamic_cast<zeprip::RIP_SolidColorBrush*>(leaf->brush);
    ASSERT_TRUE(solid);
    EXPECT_EQ(fb.Manager().Colors()[static_cast<size_t>(solid->colorIndex)].color,
              i == 0 ? wdkw::MakePackedColor(0xFF, 0xFF, 0, 0) : wdkw::MakePackedColor(0xFF, 0, 0xFF, 0));
  }
}

TEST(ElementTree, CanvasGroupsAndClips) {
  // The first path gives one component and the second gives two, its fill and its stroke, which
  // makes three. The second path's stroke also keeps the two from being merged.
  const std::string children = "<Path " + std::string(kSquare) + " Fill=\"#FF0000\"/><Path Data=\"M 50,50 L 60,50 60,60 Z\" Fill=\"#00FF00\" Stroke=\"#000000\"/>";
  struct Case {
    const char* what;
    std::string canvas;
    size_t components;
    double group_opacity;  // 0: no group
  } cases[] = {
      {"plain", "<Canvas>", 3, 0},
      {"half opacity", "<Canvas Opacity=\"0.5\">", 1, 0.5},
      {"zero opacity", "<Canvas Opacity=\"0\">", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FragmentBuilder fb;
    auto built = fb.Build(c.canvas + children + "</Canvas>");
    ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code;
    Rendered r = RenderRoot(built.root.get());
    ASSERT_TRUE(r.status.ok());
    ASSERT_EQ(r.Count(), c.components);
    if (c.group_opacity != 0) {
      auto* g = dynamic_cast<Vector_PolygonComposite*>(r.At(0));
      ASSERT_TRUE(g);
      EXPECT_EQ(g->opacity, c.group_opacity);
      // The group takes the three components straight in. The paths are opaque and so add no
      // groups of their own.
      EXPECT_EQ(g->components.Size(), 3u);
    }
  }
  FragmentBuilder fb;
  auto empty = fb.Build("<Canvas Opacity=\"0.5\"/>");
  EXPECT_EQ(RenderRoot(empty.root.get()).Count(), 0u);  // no children: not even a group

  // A triangular canvas clip reaches each child that it cuts as a clip
  // polygon (the square lies inside it, the triangle's corner does not); a
  // clip rectangle that holds a path entirely is dropped for it.
  auto clipped = fb.Build("<Canvas Clip=\"M 0,0 L 100,0 0,100 Z\">" + children + "</Canvas>");
  Rendered r = RenderRoot(clipped.root.get());
  ASSERT_EQ(r.Count(), 3u);
  // The slanted side of the clip is the line x + y = 100. The square's far corner (30,30) lies
  // inside it, while the corner (60,60) of the other path lies outside, so both that path's fill
  // and its stroke carry the clip.
  EXPECT_EQ(r.At(0)->clips.Size(), 0u);
  EXPECT_EQ(r.At(1)->clips.Size(), 1u);
  EXPECT_EQ(r.At(2)->clips.Size(), 1u);
  auto boxed = fb.Build("<Canvas Clip=\"M 0,0 L 100,0 100,100 0,100 Z\">" + children + "</Canvas>");
  r = RenderRoot(boxed.root.get());
  ASSERT_EQ(r.Count(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.At(i)->clips.Size(), 0u) << i;
  // A clip that misses a path: it draws nothing.
  auto missed = fb.Build("<Canvas Clip=\"M 70,70 L 90,70 90,90 70,90 Z\">" + children + "</Canvas>");
  // The clip starts at 70 on both axes and the paths end at 60, so even the stroke outline does
  // not reach it.
  EXPECT_EQ(RenderRoot(missed.root.get()).Count(), 0u);

  // Clips that cut every child, under a canvas transform: each child draws
  // as it would alone in the canvas, the last as the first.
  struct Drawn {
    double min_x, min_y, max_x, max_y;
    size_t clips;
    bool operator==(const Drawn&) const = default;
  };
  // Draws the given paths in one canvas and returns the box and the number of clips for each
  // component. The clip is given in the canvas's own coordinates, so it scales and moves together
  // with the paths.
  auto draw = [&](const std::string& clip, const std::string& paths) {
    auto built = fb.Build("<Canvas RenderTransform=\"2,0,0,2,10,0\" Clip=\"" + clip + "\">" + paths + "</Canvas>");
    EXPECT_TRUE(built.status.ok()) << std::hex << built.status.code;
    Rendered r = RenderRoot(built.root.get());
    EXPECT_TRUE(r.status.ok());
    // The values are copied because the components belong to r and are gone when the lambda
    // returns.
    std::vector<Drawn> out;
    for (size_t i = 0; i < r.Count(); ++i)
      out.push_back({r.At(i)->minX, r.At(i)->minY, r.At(i)->maxX, r.At(i)->maxY, r.At(i)->clips.Size()});
    return out;
  };
  // Stroked, so that the paths are not merged.
  const std::string paths[] = {
      "<Path Data=\"M 10,10 L 30,10 30,30 10,30 Z\" Fill=\"#FF0000\" Stroke=\"#000000\"/>",
      "<Path Data=\"M 20,5 L 40,5 40,25 20,25 Z\" Fill=\"#00FF00\" Stroke=\"#000000\"/>",
      "<Path Data=\"M 10,40 L 70,40 70,45 10,45 Z\" Fill=\"#0000FF\" Stroke=\"#000000\"/>",
  };
  // One clip is a rectangle and the other a triangle, since a render context keeps the two kinds
  // apart. The first path's corner (30,30) lies right on the triangle's side x + y = 60, so there
  // it is the stroke outline that crosses.
  for (const char* clip : {"M 20,20 L 55,20 55,55 20,55 Z", "M 0,0 L 60,0 0,60 Z"}) {
    SCOPED_TRACE(clip);
    std::vector<Drawn> alone;
    for (const std::string& p : paths) {
      const std::vector<Drawn> one = draw(clip, p);
      // Without this check a path that draws nothing would add nothing to either list, and the
      // comparison below would pass without testing it.
      EXPECT_FALSE(one.empty());
      alone.insert(alone.end(), one.begin(), one.end());
    }
    // If drawing one child changed the clip state seen by the next, the second or third path would
    // differ here from its result alone.
    EXPECT_EQ(draw(clip, paths[0] + paths[1] + paths[2]), alone);
  }
}

TEST(ElementTree, PathMerging) {
  FragmentBuilder fb;
  // Two touching opaque solid fills without stroke merge on a canvas
  // (mode 0); a stroke on either prevents it.
  auto merged = fb.Build("<Canvas><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/>"
                         "<Path Data=\"M 10,0 L 20,0 20,10 Z\" Fill=\"#00FF00\"/></Canvas>");
  ASSERT_TRUE(merged.status.ok());
  // Build puts the markup under a page root, so the canvas is the root's child 0.
  auto* canvas = ChildAs<XPS_Canvas>(*merged.root, 0);
  ASSERT_TRUE(canvas);
  ASSERT_EQ(canvas->children.size(), 1u);
  auto* group = ChildAs<XPS_Path>(*canvas, 0);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->MergedChildren().size(), 2u);
  // The group is a path without data of its own; it replaces the two originals in the canvas and
  // holds them as merged children.
  EXPECT_FALSE(group->data);
  Rendered r = RenderRoot(merged.root.get());
  ASSERT_EQ(r.Count(), 1u);
  auto* composite = dynamic_cast<Vector_PolygonComposite*>(r.At(0));
  ASSERT_TRUE(composite);
  EXPECT_EQ(composite->merged_group, 1);
  // Merging shares the composite and not the outlines: each path still draws a component of its
  // own, so the two can keep different colours.
  EXPECT_EQ(composite->components.Size(), 2u);

  auto stroked = fb.Build("<Canvas><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/>"
                          "<Path Data=\"M 10,0 L 20,0 20,10 Z\" Fill=\"#00FF00\" Stroke=\"#000000\"/></Canvas>");
  EXPECT_EQ(ChildAs<XPS_Canvas>(*stroked.root, 0)->children.size(), 2u);
  auto apart = fb.Build("<Canvas><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/>"
                        "<Path Data=\"M 50,0 L 60,0 60,10 Z\" Fill=\"#00FF00\"/></Canvas>");
  // The first box ends at x = 10 and the second starts at x = 50. Boxes that do not touch stay two
  // children.
  EXPECT_EQ(ChildAs<XPS_Canvas>(*apart.root, 0)->children.size(), 2u);
  auto translucent = fb.Build("<Canvas><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/>"
                              "<Path Data=\"M 10,0 L 20,0 20,10 Z\" Fill=\"#8000FF00\"/></Canvas>");
  // The alpha of 0x80 makes the second fill translucent, and that is enough to keep the two paths
  // apart.
  EXPECT_EQ(ChildAs<XPS_Canvas>(*translucent.root, 0)->children.size(), 2u);
}

// Keys, render transforms, dash arrays and merged groups live beside the
// element: copies get their own, and what was set reads back bit for bit.
TEST(ElementTree, ValuesBesideTheElement) {
  ElementTransform t;
  EXPECT_EQ(t, AffineMatrix());
  // -0.0 compares equal to 0.0, so == can't tell whether this matrix was stored or taken for the
  // identity. The sign bit can, which is why the test reads it.
  t = AffineMatrix(1, -0.0, 0, 1, 0, 0);  // equal to the identity, yet kept
  EXPECT_TRUE(std::signbit(t.get().m12));
  ElementTransform u = t;
  u = AffineMatrix(2, 0, 0, 2, 0, 0);
  // Setting the copy must not reach the source, so the odd zero is still there.
  EXPECT_TRUE(std::signbit(t.get().m12));
  EXPECT_EQ(u, AffineMatrix(2, 0, 0, 2, 0, 0));

  ResourceKey key;
  EXPECT_TRUE(key.empty());
  // An empty key still gives a valid reference to an empty string, so callers need no null check
  // before reading it.
  EXPECT_EQ(static_cast<const std::u16string&>(key), u"");
  key = u"a key longer than the short-string room";
  ResourceKey copy = key;
  copy = u"b";
  EXPECT_EQ(key.view(), u"a key longer than the short-string room");
  ResourceKey moved = std::move(copy);
  // A key is empty after it has been moved from. The standard strings promise no particular value
  // in that state, so this is a rule that ResourceKey itself has to keep.
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.view(), u"b");

  FragmentBuilder fb;
  auto built = fb.Build("<Canvas><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/>"
                        "<Path Data=\"M 10,0 L 20,0 20,10 Z\" Fill=\"#00FF00\"/>"
                        "<Path Data=\"M 0,0 L 5,5\" Stroke=\"#000000\" StrokeDashArray=\"2 1\" "
                        "RenderTransform=\"1,0,0,1,3,4\"/></Canvas>");
  ASSERT_TRUE(built.status.ok());
  auto* canvas = ChildAs<XPS_Canvas>(*built.root, 0);
  ASSERT_TRUE(canvas);
  // The first two paths merge into one child. The third has a stroke and stays apart, so the
  // canvas holds two children and not three.
  ASSERT_EQ(canvas->children.size(), 2u);
  auto* group = ChildAs<XPS_Path>(*canvas, 0);
  auto* dashed = ChildAs<XPS_Path>(*canvas, 1);
  ASSERT_TRUE(group && dashed);
  auto group_copy = group->Clone(0);
  auto dashed_copy = dashed->Clone(0);
  ASSERT_TRUE(group_copy && dashed_copy);
  auto* g = static_cast<XPS_Path*>(group_copy.get());
  auto* d = static_cast<XPS_Path*>(dashed_copy.get());
  EXPECT_EQ(g->MergedChildren().size(), 2u);
  // The copy of a merged group clones the paths inside it, so the two groups share no child.
  EXPECT_NE(g->MergedChildren()[0].get(), group->MergedChildren()[0].get());
  EXPECT_TRUE(g->StrokeDashArray().empty());
  EXPECT_EQ(d->StrokeDashArray(), (std::vector<double>{2, 1}));
  EXPECT_EQ(d->render_transform, AffineMatrix(1, 0, 0, 1, 3, 4));
  EXPECT_TRUE(d->MergedChildren().empty());
  // The source is cleared after the copy was made. The copy still reads back the dashes 2 and 1
  // and its own transform, which would fail if the two shared their storage.
  dashed->SetStrokeDashArray({});
  dashed->render_transform = AffineMatrix();
  EXPECT_EQ(d->StrokeDashArray(), (std::vector<double>{2, 1}));
  EXPECT_EQ(d->render_transform, AffineMatrix(1, 0, 0, 1, 3, 4));
}

TEST(ElementTree, DashOffsetNormalised) {
  XPS_Path p;
  p.SetStrokeDashArray({2, 1});
  struct Case {
    // The pattern 2, 1 repeats every 3 units: 7 becomes 7 - 2 * 3 = 1, and -1 becomes -1 + 3 = 2.
    // An offset of exactly 3 stays 3 and does not become 0. The value 1e300 rules out stepping by
    // the length in a loop, which would not come to an end.
    double offset, stored;
  } cases[] = {{7, 1}, {-1, 2}, {3, 3}, {0, 0}, {1e300, std::fmod(1e300, 3.0)}};
  for (const Case& c : cases) {
    p.SetStrokeDashOffset(c.offset);
    EXPECT_EQ(p.stroke_dash_offset, c.stored) << c.offset;
  }
  p.SetStrokeDashArray({0, 0});
  // Dashes that add up to 0 have no length to reduce by, so the offset is kept as given. It must
  // not be used as a divisor.
  p.SetStrokeDashOffset(-5);
  EXPECT_EQ(p.stroke_dash_offset, -5);
  // A new array normalises the stored offset.
  p.SetStrokeDashArray({4, 4});
  // The stored -5 now has a repeat length of 4 + 4 = 8, and -5 + 8 = 3.
  EXPECT_EQ(p.stroke_dash_offset, 3);
}

TEST(ElementTree, PageRootEffectiveTransforms) {
  FragmentBuilder fb;
  auto built = fb.Build("<Canvas RenderTransform=\"2,0,0,2,0,0\"><Canvas RenderTransform=\"1,0,0,1,10,0\">"
                        "<Path Data=\"M 0,0 L 1,1\" Fill=\"#000000\" RenderTransform=\"1,0,0,1,0,5\"/></Canvas></Canvas>");
  ASSERT_TRUE(built.status.ok());
  auto* outer = ChildAs<XPS_Canvas>(*built.root, 0);
  auto* inner = ChildAs<XPS_Canvas>(*outer, 0);
  auto* path = ChildAs<XPS_Path>(*inner, 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->parent, inner);
  EXPECT_EQ(inner->parent, outer);
  EXPECT_EQ(outer->parent, built.root.get());
  // Path, then inner, then outer canvas (the page root has the identity).
  EXPECT_EQ(path->GetEffectiveTransform(), AffineMatrix(2, 0, 0, 2, 20, 10));
  // Asking the path for its transform goes through its parents and leaves the result cached in the
  // inner canvas.
  EXPECT_TRUE(inner->effective_cache);
  EXPECT_TRUE(built.root->is_page_root);
  // The page size becomes an ordinary clip geometry on the root, a rectangle from (0,0) to
  // (80,60), so it takes the same way as a clip from markup.
  ASSERT_TRUE(SetPageClipRect(built.root.get(), 80, 60));
  auto* clip = dynamic_cast<XPS_PathGeometry*>(built.root->clip.get());
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->IsRectangle(AffineMatrix()));
  BoundsRecord b;
  clip->GetBounds(&b, AffineMatrix(), 0, 0);
  EXPECT_TRUE(SameBounds(b, {80, 60, 0, 0}));
}

TEST(ElementTree, GlyphRuns) {
  FragmentBuilder fb;
  auto built = fb.Build("<Glyphs FontUri=\"/font.odttf#2\" FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"2\" "
                        "UnicodeString=\"Hi\" Fill=\"#000000\"/>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code;
  auto* g = ChildAs<XPS_Glyphs>(*built.root, 0);
  ASSERT_TRUE(g);
  ASSERT_EQ(fb.Manager().GlyphRuns().size(), 1u);
  // The manager lists the run by its address, and run_index is the place in that list. The run
  // therefore has to take itself out when it is destroyed.
  EXPECT_EQ(fb.Manager().GlyphRuns()[0], g);
  EXPECT_EQ(g->run_index, 0);
  // The part after # in the font address is split off as a number and is not kept in the name.
  EXPECT_EQ(fb.Manager().Fonts()[0], (std::pair<std::u16string, int>{u"/font.odttf", 2}));
  {
    // A clone registers itself as a second run. When it goes, its entry becomes null instead of
    // being removed, which keeps the indexes of the other runs valid.
    auto copy = g->Clone(0);
    EXPECT_EQ(fb.Manager().GlyphRuns().size(), 2u);
  }
  EXPECT_EQ(fb.Manager().GlyphRuns()[1], nullptr);  // the copy left its entry
  // 12 pixels per em under a scale of 10 is text; under 13 it is not.
  EXPECT_TRUE(CanDrawAsText(AffineMatrix(10, 0, 0, 10, 0, 0), 0, 0, nullptr, 12));
  EXPECT_FALSE(CanDrawAsText(AffineMatrix(13, 0, 0, 13, 0, 0), 0, 0, nullptr, 12));
  // A bold-simulated run too large for text is keyed without its transform.
  g->style_simulations = kStyleBold;
  g->render_transform = AffineMatrix(20, 0, 0, 20, 0, 0);
  // Starts as true so that the false below has to come from CreateGlyphRun. The scale of 20 makes
  // 12 * 20 = 240, well above the size that passes as text.
  bool text = true;
  auto key = CreateGlyphRun(g, &text);
  EXPECT_FALSE(text);
  EXPECT_TRUE(key->matrix.IsIdentity());
  // Without the bold simulation the same large run keeps its transform in the key, so the
  // simulation decides this and not the size alone.
  g->style_simulations = kStyleNone;
  key = CreateGlyphRun(g, &text);
  EXPECT_EQ(key->matrix, AffineMatrix(20, 0, 0, 20, 0, 0));
  // The package has no /font.odttf: the run fails the page, naming it.
  Rendered r = RenderRoot(built.root.get());
  EXPECT_TRUE(r.status.failed());
  EXPECT_EQ(fb.Manager().FailedPart(), u"/font.odttf");
}

TEST(ElementTree, LargeOpaqueStrokes) {
  // One stroke polygon per figure: more than 5000 of them, opaque and solid,
  // may paint directly.
  auto figures = [](int n) {
    std::string d;
    // Each figure is a vertical line half a unit long, 90 to a row and one unit apart, so
    // neighbouring lines stay separate. Figure 91, for example, starts at (1,1).
    for (int i = 0; i < n; ++i) d += "M " + std::to_string(i % 90) + "," + std::to_string(i / 90) + " l 0,0.5 ";
    return d;
  };
  struct Case {
    const char* what;
    int figures;
    const char* extra;
    // The expected value of separatePolygons. It takes more than 5000 polygons, so exactly 5000
    // gives 0, and any translucency in the brush or the path gives 0 at any count.
    uint8_t large;
  } cases[] = {
      {"5001", 5001, "", 1},
      {"exactly 5000", 5000, "", 0},
      {"translucent stroke brush", 5001, "", 0},
      {"path opacity", 5001, " Opacity=\"0.75\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FragmentBuilder fb;
    // The brush colour is chosen by the name of the case, so the two strings have to stay equal
    // when a case is renamed.
    const std::string colour = std::string(c.what) == "translucent stroke brush" ? "#80000000" : "#000000";
    auto built = fb.Build("<Path Data=\"" + figures(c.figures) + "\" Stroke=\"" + colour + "\"" + c.extra + "/>");
    ASSERT_TRUE(built.status.ok());
    Rendered r = RenderRoot(built.root.get());
    // There is no fill to overlap with, so even the case with a path opacity of 0.75 needs no
    // group and gives one plain stroke component.
    ASSERT_EQ(r.Count(), 1u);
    auto* stroke = static_cast<Vector_MultiPolygons*>(r.At(0));
    EXPECT_EQ(stroke->polygons.Size(), static_cast<size_t>(c.figures));
    EXPECT_EQ(stroke->separatePolygons, c.large);
  }
}

TEST(ElementTree, PageRootMergesByCoverage) {
  FragmentBuilder fb;
  // On the page root (mode 1) paths merge while the group's box stays
  // mostly covered: overlapping neighbours join, a far one does not.
  auto built = fb.Build("<Path Data=\"M 0,0 L 10,0 10,10 0,10 Z\" Fill=\"#FF0000\"/>"
                        "<Path Data=\"M 5,0 L 15,0 15,10 5,10 Z\" Fill=\"#00FF00\"/>"
                        "<Path Data=\"M 60,60 L 70,60 70,70 60,70 Z\" Fill=\"#0000FF\"/>");
  ASSERT_TRUE(built.status.ok());
  // The first two squares fill their common box of 15 by 10 completely. With the third the box
  // would grow to 70 by 70 = 4900, of which the squares cover 250, so it stays a child of its own.
  ASSERT_EQ(built.root->children.size(), 2u);
  auto* group = ChildAs<XPS_Path>(*built.root, 0);
  EXPECT_EQ(group->MergedChildren().size(), 2u);
  ASSERT_TRUE(group->MergedBounds());
  EXPECT_TRUE(SameBounds(*group->MergedBounds(), {15, 10, 0, 0}));
}

// The engine pools that are not yet made cannot be made.
class NewPoolsFail {
 public:
  NewPoolsFail() {
    // Starts from a copy of the default functions, so whatever is not replaced below goes on
    // working.
    system_ = MemPoolDefaultSystem();
    system_.heapCreate = [](DWORD, SIZE_T, SIZE_T) -> HANDLE { return nullptr; };
    system_.virtualAlloc = [](LPVOID, SIZE_T, DWORD, DWORD) -> LPVOID { return nullptr; };
    // Waiting costs no time here, so the test does not slow down if the pool code pauses after a
    // failure.
    system_.sleep = [](DWORD) {};
    // The pool code keeps a pointer to this member, so the destructor has to withdraw it before
    // the member's storage ends.
    SetMemPoolSystem(&system_);
  }
  ~NewPoolsFail() { SetMemPoolSystem(nullptr); }

 private:
  MemPoolSystem system_;
};

TEST(ElementTree, PoolExhaustionIsReported) {
  // Pools left by earlier tests would go on serving requests and hide the failure, so they go
  // first. No object from a pool may be alive at this point.
  DestroyAllMemPools();
  {
    // The markup pool cannot be made: every element fails, the page's
    // first one reports it.
    NewPoolsFail fail;
    std::unique_ptr<XPS_PathGeometry> g;
    EXPECT_EQ(ParsePathData(u"M 0,0 L 1,1", &g).code, kXpsCreateFailed);
    FragmentBuilder fb;
    auto data = fb.Build("<Path Data=\"M 0,0 L 1,1\"/>");
    EXPECT_EQ(data.status.code, kXpsCreateFailed);
    // The failure is reported at the page element, which is made before the path, and not at the
    // path that the markup names.
    EXPECT_EQ(data.at, u"FixedPage");
    auto element = fb.Build("<Path><Path.Data><PathGeometry/></Path.Data></Path>");
    EXPECT_EQ(element.status.code, kXpsCreateFailed);
    EXPECT_EQ(element.at, u"FixedPage");
  }
  // The objects of the block above are already destroyed, and the normal pool functions are back.
  // The next part can build its tree from new pools.
  DestroyAllMemPools();
  {
    // The tree is built; the vector pools cannot be made when it renders.
    FragmentBuilder fb;
    auto built = fb.Build("<Canvas Opacity=\"0.5\"><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\" "
                          "Stroke=\"#000000\"/></Canvas>");
    ASSERT_TRUE(built.status.ok());
    // Made while the pools can still be created, so that the failure seen below comes from the
    // rendering itself and not from the setup.
    std::unique_ptr<Vector_PolygonComposite> target(Vector_PolygonComposite::Create());
    // Lives outside the inner block, so it is checked after the normal pool functions have been
    // restored.
    XpsStatus s;
    {
      NewPoolsFail fail;
      s = RenderElementTree(built.root.get(), AffineMatrix(), target.get(), 0);
    }
    EXPECT_EQ(s.code, kXpsCreateFailed);
  }
  DestroyAllMemPools();
}

// Glyph-run text lives in the markup pool, which bumps by the exact size:
// text of any length leaves the next element aligned.
TEST(ElementTree, ElementsAfterPooledTextStayAligned) {
  // Short strings keep their text inside the object; 8 characters are past that room in common
  // libraries, so the text goes to the pool. Each step adds two bytes per string, so the pool
  // position varies between the rounds.
  for (size_t length = 8; length <= 13; ++length) {
    // A new run in each round keeps its texts alive while the two elements are made, so the
    // elements are placed after text of this length.
    XPS_Glyphs glyphs;
    glyphs.font_uri.assign(length, u'f');
    glyphs.unicode_string.assign(length + 1, u'u');
    auto geometry = XPS_PathGeometry::Create();
    ASSERT_TRUE(geometry);
    // The remainder is 0 exactly when the address is a multiple of the alignment that the type
    // needs.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(geometry.get()) % alignof(XPS_PathGeometry), 0u) << length;
    auto figure = XPS_PathFigure::Create();
    ASSERT_TRUE(figure);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(figure.get()) % alignof(XPS_PathFigure), 0u) << length;
  }
}

// A page's tree is dropped with the markup pool only when nothing in it owns
// anything outside the pool; any such object anywhere below keeps the walk.
TEST(ElementTree, OnlyTreesOfPoolObjectsDropWithThePool) {
  const std::string grad =
      "<Path Data=\"M 0,0 L 1,1\"><Path.Fill><LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"0,0\" "
      "EndPoint=\"1,1\"><LinearGradientBrush.GradientStops><GradientStop Color=\"#FF0000\" Offset=\"0\"/>"
      "<GradientStop Color=\"#0000FF\" Offset=\"1\"/></LinearGradientBrush.GradientStops></LinearGradientBrush>"
      "</Path.Fill></Path>";
  const std::string image =
      "<Path Data=\"M 0,0 L 1,1\"><Path.Fill><ImageBrush ImageSource=\"/a.png\" Viewbox=\"0,0,1,1\" "
      "Viewport=\"0,0,1,1\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\"/></Path.Fill></Path>";
  const std::string solid = "<Path Data=\"M 0,0 L 5,0 5,5 Z\" Fill=\"#FF0000\" Stroke=\"sc#1,0,0.5\"/>";
  // The answer does not depend on depth or on what else is there: one gradient, image brush or
  // dash array turns it to false, even two canvases down or beside paths that would pass. Merged
  // paths, resources and long glyph text keep it true.
  const struct {
    const char* what;
    std::string body;
    bool drops;
  } cases[] = {
      {"empty page", "", true},
      {"solid fill and stroke, arcs, beziers", solid + "<Path Data=\"M 0,0 C 1,1 2,2 3,3 A 1,1 0 0 1 5,5\" Fill=\"#000000\"/>",
       true},
      {"nested canvases, clips and transforms",
       "<Canvas RenderTransform=\"1,0,0,1,2,2\" Clip=\"M 0,0 L 9,0 9,9 Z\"><Canvas Opacity=\"0.5\">" + solid +
           "</Canvas></Canvas>",
       true},
      {"resource brush and geometry",
       "<Canvas><Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"b\" Color=\"#FF336699\"/>"
       "<PathGeometry x:Key=\"longerThanAnyShortKey\" Figures=\"M 0,0 L 1,1\"/></ResourceDictionary>"
       "</Canvas.Resources><Path Fill=\"{StaticResource b}\" Data=\"{StaticResource longerThanAnyShortKey}\"/>"
       "</Canvas>",
       true},
      {"merged paths", "<Path Data=\"M 0,0 L 5,0 5,5 Z\" Fill=\"#FF0000\"/><Path Data=\"M 1,1 L 5,1 5,5 Z\" Fill=\"#FF0000\"/>",
       true},
      {"glyph runs with long text",
       "<Glyphs Fill=\"#000000\" FontUri=\"/fonts/a-font-with-a-long-name.ttf\" FontRenderingEmSize=\"12\" OriginX=\"1\" "
       "OriginY=\"9\" UnicodeString=\"more characters than any short string holds\"/>",
       true},
      {"a gradient brush", solid + grad, false},
      {"a gradient brush deep down", "<Canvas><Canvas>" + grad + "</Canvas></Canvas>" + solid, false},
      {"an image brush", "<Canvas>" + image + "</Canvas>", false},
      {"a dash array", "<Path Data=\"M 0,0 L 5,5\" Stroke=\"#000000\" StrokeDashArray=\"1 2\"/>", false},
      {"a gradient opacity mask on a canvas",
       "<Canvas><Canvas.OpacityMask><LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"0,0\" EndPoint=\"1,1\">"
       "<LinearGradientBrush.GradientStops><GradientStop Color=\"#FF0000\" Offset=\"0\"/><GradientStop "
       "Color=\"#0000FF\" Offset=\"1\"/></LinearGradientBrush.GradientStops></LinearGradientBrush>"
       "</Canvas.OpacityMask>" + solid + "</Canvas>",
       false},
  };
  for (const auto& c : cases) {
    FragmentBuilder fb;
    markuptest::Built built = fb.Build(c.body);
    ASSERT_TRUE(built.status.ok()) << c.what << ": " << std::hex << built.status.code;
    EXPECT_EQ(built.root->DropsWithPool(), c.drops) << c.what;
    // A copy answers the same.
    std::unique_ptr<XPS_Element> copy = built.root->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<XPS_PageElement*>(copy.get())->DropsWithPool(), c.drops) << c.what;
  }
  // The trees of the loop are destroyed at the end of each round, so no pool object is left when
  // the pools go.
  DestroyAllMemPools();
}

// What a page's content can draw, as the page root notes it: only content
// whose rendering stops at its bounds gives a box; anything that renders
// whatever its bounds leaves the page's content unknown.
TEST(ElementTree, ContentExtentsOfPageContent) {
  using K = ContentExtent::Kind;
  const std::string path = "<Path Data=\"M 10,10 L 20,10 20,30 Z\" Fill=\"#FF0000\"/>";
  // Zero opacity and an empty canvas give nothing to draw, so even a glyph run can end in
  // kNothing. A clip, a translucent canvas or a visible glyph run gives kUnknown. In the last case
  // 1e308 + 1e308 exceeds the range of a double, so there is no finite box to note.
  const struct {
    const char* what;
    std::string body;
    K kind;
  } cases[] = {
      {"nothing", "", K::kNothing},
      {"a path", path, K::kBox},
      {"a path in a canvas", "<Canvas RenderTransform=\"0,1,-1,0,5,5\">" + path + "</Canvas>", K::kBox},
      {"an invisible glyph run", "<Glyphs Opacity=\"0\" Fill=\"#FF000000\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" "
                                 "OriginX=\"1\" OriginY=\"9\" UnicodeString=\"x\"/>", K::kNothing},
      {"an empty canvas", "<Canvas Opacity=\"0.5\"/>", K::kNothing},
      {"a glyph run", "<Glyphs Fill=\"#FF000000\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"9\" "
                      "UnicodeString=\"x\"/>", K::kUnknown},
      {"a clipped path", "<Path Clip=\"M 0,0 L 5,0 5,5 Z\" Data=\"M 0,0 L 9,9\" Stroke=\"#FF000000\"/>", K::kUnknown},
      {"a canvas with a clip", "<Canvas Clip=\"M 0,0 L 5,0 5,5 Z\">" + path + "</Canvas>", K::kUnknown},
      {"a group", "<Canvas Opacity=\"0.5\">" + path + "</Canvas>", K::kUnknown},
      {"merged paths", path + "<Path Data=\"M 12,12 L 20,12 20,30 Z\" Fill=\"#FF0000\"/>", K::kUnknown},
      {"a path of one point", "<Path Data=\"M 10,10\" Fill=\"#FF0000\"/>", K::kUnknown},
      {"a path beyond the finite", "<Path Data=\"M 1e308,0 l 1e308,0 0,5\" Fill=\"#FF0000\"/>", K::kUnknown},
  };
  for (const auto& c : cases) {
    FragmentBuilder fb;
    markuptest::Built built = fb.Build(c.body);
    ASSERT_TRUE(built.status.ok()) << c.what << ": " << std::hex << built.status.code;
    EXPECT_EQ(built.root->content.kind, c.kind) << c.what;
  }
  // The rotated canvas's path (10,10)-(20,30) lies at (-25,15)-(-5,25).
  FragmentBuilder fb;
  markuptest::Built built = fb.Build("<Canvas RenderTransform=\"0,1,-1,0,5,5\">" + path + "</Canvas>");
  ASSERT_TRUE(built.status.ok());
  // The matrix sends (x, y) to (5 - y, x + 5). So (10,10) goes to (-5,15) and (20,30) goes to
  // (-25,25), and what was the largest y now gives the smallest x.
  const BoundsRecord b = built.root->content.box;
  EXPECT_NEAR(b.minX, -25, 1e-9);
  EXPECT_NEAR(b.maxX, -5, 1e-9);
  EXPECT_NEAR(b.minY, 15, 1e-9);
  EXPECT_NEAR(b.maxY, 25, 1e-9);
  const AffineMatrix identity;
  // This clip starts at x = -4.9, just right of the box's edge at -5, so the content can be
  // skipped. Moved to -5.1 it overlaps by 0.1, and the content has to be drawn.
  EXPECT_TRUE(ContentOutsideClip(*built.root, identity, {100, 100, -4.9, 0}));
  EXPECT_FALSE(ContentOutsideClip(*built.root, identity, {100, 100, -5.1, 0}));
  // The box does not touch the point (0,0), and still the answer is false. Clip bounds without any
  // area do not count as a reason to skip content, so it goes on to be rendered.
  EXPECT_FALSE(ContentOutsideClip(*built.root, identity, {0, 0, 0, 0})) << "empty clip bounds";
  DestroyAllMemPools();
}

}  // namespace
}  // namespace zepxps
