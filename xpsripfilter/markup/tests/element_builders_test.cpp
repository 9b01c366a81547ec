// The element builders: page fragments into element trees, and the codes
// of fragments that break the rules.

#include <string>

#include <gtest/gtest.h>

#include "xpsripfilter/markup/stackable_builders.h"
#include "xpsripfilter/markup/tests/markup_fragment.h"

namespace zepxps {
namespace {

using markuptest::ChildAs;
using markuptest::FragmentBuilder;
using Points = PointList;

// Copies one char per UTF-16 unit, so the result is exact only for ASCII. That covers its uses
// here: error positions, which echo element names and attribute text from the fragments, and the
// watermark namespace.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Two stops get a gradient past the check that refuses a single one. The second carries alpha 0x80
// in front of its colour, which the brush test reads back, so changing either colour or offset
// changes expectations further down.
const std::string kStops =
    "<GradientStop Color=\"#FF0000\" Offset=\"0\"/><GradientStop Color=\"#800000FF\" Offset=\"1\"/>";
// The leading space lets this be appended straight after another attribute or an element name. The
// 5 by 5 viewport over the 10 by 10 viewbox is a scale of 0.5, which the visual brush check relies
// on.
const std::string kTile = " Viewbox=\"0,0,10,10\" Viewport=\"0,0,5,5\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\"";

// Each row is one broken fragment with the code it must give and the place where it is reported.
// Many fragments also leave out required attributes: a bad or forbidden attribute is reported
// first, because missing parts are found only once the attributes have been read. So an ArcSegment
// holding nothing but Size="-1,1" fails on Size, not as incomplete. The attribute form and the
// property element form of one property count as the same thing, which makes Fill plus Path.Fill,
// or Figures plus PathFigure, a repeat.
TEST(ElementBuilders, FailureCodes) {
  struct Case {
    const char* what;
    // A std::string rather than a literal pointer, since some rows splice in kStops or kTile at
    // run time.
    std::string body;
    uint32_t code;
    // Either an element name or "Name=value" with the raw attribute text. Faults seen while
    // reading a single attribute take the second form; absent parts, wrong order and wrong
    // children name the element. A malformed stop colour, a one-token image source and Glyphs with
    // neither text nor indices are bad values that name the element too.
    const char* at;
  } cases[] = {
      {"Fill twice", "<Path Fill=\"#FF0000\"><Path.Fill><SolidColorBrush Color=\"#00FF00\"/></Path.Fill></Path>",
       kXpsRepeated, "Path.Fill"},
      {"Fill after Stroke",
       "<Path><Path.Stroke><SolidColorBrush Color=\"#00FF00\"/></Path.Stroke><Path.Fill><SolidColorBrush "
       "Color=\"#00FF00\"/></Path.Fill></Path>",
       kXpsOutOfOrder, "Path.Fill"},
      {"attribute twice", "<Path Opacity=\"1\" Opacity=\"1\"/>", kXpsRepeated, "Opacity=1"},
      {"canvas opacity out of range", "<Canvas Opacity=\"1.5\"/>", kXpsBadValue, "Opacity=1.5"},
      {"glyphs opacity out of range",
       "<Glyphs Opacity=\"1.5\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"1\" OriginX=\"0\" OriginY=\"0\" Indices=\"1\"/>",
       kXpsBadValue, "Opacity=1.5"},
      {"solid brush opacity", "<Path><Path.Fill><SolidColorBrush Opacity=\"1.5\" Color=\"#000000\"/></Path.Fill></Path>",
       kXpsBadValue, "Opacity=1.5"},
      {"radial opacity",
       "<Path><Path.Fill><RadialGradientBrush Opacity=\"1.5\"/></Path.Fill></Path>", kXpsBadValue, "Opacity=1.5"},
      {"image opacity", "<Path><Path.Fill><ImageBrush Opacity=\"1.5\"/></Path.Fill></Path>", kXpsBadValue,
       "Opacity=1.5"},
      {"edge mode", "<Canvas RenderOptions.EdgeMode=\"Unspecified\"/>", kXpsBadValue,
       "RenderOptions.EdgeMode=Unspecified"},
      {"glyphs without text",
       "<Glyphs FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"0\" OriginY=\"0\"/>", kXpsBadValue, "Glyphs"},
      {"glyphs without origin", "<Glyphs FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"0\" Indices=\"1\"/>",
       kXpsMissing, "Glyphs"},
      {"escape without close", "<Glyphs UnicodeString=\"{abc\"/>", kXpsBadValue, "UnicodeString={abc"},
      {"lone brace", "<Glyphs UnicodeString=\"{\"/>", kXpsBadValue, "UnicodeString={"},
      {"glyphs refuse namespace declarations", "<Glyphs xmlns:a=\"urn:a\"/>", kXpsAttributeNotAllowed,
       "xmlns:a=urn:a"},
      {"one gradient stop",
       "<Path><Path.Fill><LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"0,0\" EndPoint=\"1,1\">"
       "<LinearGradientBrush.GradientStops><GradientStop Color=\"#FF0000\" Offset=\"0\"/>"
       "</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>",
       kXpsMissing, "LinearGradientBrush.GradientStops"},
      {"bad stop colour",
       "<Path><Path.Fill><LinearGradientBrush><LinearGradientBrush.GradientStops><GradientStop Color=\"#12345\" "
       "Offset=\"0\"/></LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>",
       kXpsBadValue, "GradientStop"},
      {"gradient without end point",
       "<Path><Path.Fill><LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"0,0\"><LinearGradientBrush.GradientStops>" +
           kStops + "</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>",
       kXpsMissing, "LinearGradientBrush"},
      {"relative mapping", "<Path><Path.Fill><LinearGradientBrush MappingMode=\"RelativeToBoundingBox\"/></Path.Fill></Path>",
       kXpsBadValue, "MappingMode=RelativeToBoundingBox"},
      {"transform after the stops",
       "<Path><Path.Fill><LinearGradientBrush><LinearGradientBrush.GradientStops>" + kStops +
           "</LinearGradientBrush.GradientStops><LinearGradientBrush.Transform><MatrixTransform Matrix=\"1,0,0,1,0,0\"/>"
           "</LinearGradientBrush.Transform></LinearGradientBrush></Path.Fill></Path>",
       kXpsOutOfOrder, "LinearGradientBrush.Transform"},
      {"figures and a figure child",
       "<Path><Path.Data><PathGeometry Figures=\"M 0,0 L 1,1\"><PathFigure StartPoint=\"0,0\"><PolyLineSegment "
       "Points=\"1,1\"/></PathFigure></PathGeometry></Path.Data></Path>",
       kXpsRepeated, "PathFigure"},
      {"fill rule prefix in figures", "<Path><Path.Data><PathGeometry Figures=\"F1 M 0,0 L 1,1\"/></Path.Data></Path>",
       kXpsBadValue, "Figures=F1 M 0,0 L 1,1"},
      {"figure without segments",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"/></PathGeometry></Path.Data></Path>", kXpsMissing,
       "PathFigure"},
      {"figure without start",
       "<Path><Path.Data><PathGeometry><PathFigure><PolyLineSegment Points=\"1,1\"/></PathFigure></PathGeometry>"
       "</Path.Data></Path>",
       kXpsMissing, "PathFigure"},
      {"arc without size",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"><ArcSegment Point=\"1,1\" RotationAngle=\"0\" "
       "IsLargeArc=\"false\" SweepDirection=\"Clockwise\"/></PathFigure></PathGeometry></Path.Data></Path>",
       kXpsMissing, "ArcSegment"},
      {"negative arc radius",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"><ArcSegment Size=\"-1,1\"/></PathFigure>"
       "</PathGeometry></Path.Data></Path>",
       kXpsBadValue, "Size=-1,1"},
      {"segment without points",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"><PolyBezierSegment IsStroked=\"false\"/>"
       "</PathFigure></PathGeometry></Path.Data></Path>",
       kXpsMissing, "PolyBezierSegment"},
      {"geometry transform after a figure",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"><PolyLineSegment Points=\"1,1\"/></PathFigure>"
       "<PathGeometry.Transform><MatrixTransform Matrix=\"1,0,0,1,0,0\"/></PathGeometry.Transform></PathGeometry>"
       "</Path.Data></Path>",
       kXpsOutOfOrder, "PathGeometry.Transform"},
      {"two geometries", "<Path><Path.Data><PathGeometry/><PathGeometry/></Path.Data></Path>", kXpsRepeated,
       "PathGeometry"},
      {"empty property element", "<Path><Path.Fill></Path.Fill></Path>", kXpsMissing, "Path.Fill"},
      {"matrix without values", "<Path><Path.RenderTransform><MatrixTransform/></Path.RenderTransform></Path>",
       kXpsMissing, "MatrixTransform"},
      {"duplicate key",
       "<Canvas><Canvas.Resources><ResourceDictionary><SolidColorBrush x:Key=\"a\" Color=\"#000000\"/>"
       "<SolidColorBrush x:Key=\"a\" Color=\"#000000\"/></ResourceDictionary></Canvas.Resources></Canvas>",
       kXpsDuplicateKey, "SolidColorBrush"},
      {"dictionary key", "<Canvas><Canvas.Resources><ResourceDictionary x:Key=\"d\"/></Canvas.Resources></Canvas>",
       kXpsAttributeNotAllowed, "x:Key=d"},
      {"figure in a dictionary",
       "<Canvas><Canvas.Resources><ResourceDictionary><PathFigure x:Key=\"f\"/></ResourceDictionary>"
       "</Canvas.Resources></Canvas>",
       kXpsAttributeNotAllowed, "x:Key=f"},
      {"resources after content",
       "<Canvas><Path/><Canvas.Resources><ResourceDictionary/></Canvas.Resources></Canvas>", kXpsOutOfOrder,
       "Canvas.Resources"},
      {"resources after a transform",
       "<Canvas><Canvas.RenderTransform><MatrixTransform Matrix=\"1,0,0,1,0,0\"/></Canvas.RenderTransform>"
       "<Canvas.Resources><ResourceDictionary/></Canvas.Resources></Canvas>",
       kXpsOutOfOrder, "Canvas.Resources"},
      {"reference defined later",
       "<Canvas><Canvas.Resources><ResourceDictionary><Path x:Key=\"p\" Fill=\"{StaticResource b}\"/>"
       "<SolidColorBrush x:Key=\"b\" Color=\"#000000\"/></ResourceDictionary></Canvas.Resources></Canvas>",
       kXpsResourceNotFound, "Path"},
      {"image brush without viewport units",
       "<Path><Path.Fill><ImageBrush ImageSource=\"/i.png\" Viewbox=\"0,0,1,1\" Viewport=\"0,0,1,1\" "
       "ViewboxUnits=\"Absolute\"/></Path.Fill></Path>",
       kXpsMissing, "ImageBrush"},
      {"image source with one token",
       "<Path><Path.Fill><ImageBrush ImageSource=\"{ColorConvertedBitmap /i.png}\"" + kTile + "/></Path.Fill></Path>",
       kXpsBadValue, "ImageBrush"},
      {"negative viewbox", "<Path><Path.Fill><ImageBrush Viewbox=\"0,0,-1,1\"/></Path.Fill></Path>", kXpsBadValue,
       "Viewbox=0,0,-1,1"},
      {"visual brush transform after the visual",
       "<Path><Path.Fill><VisualBrush><VisualBrush.Visual><Canvas/></VisualBrush.Visual><VisualBrush.Transform>"
       "<MatrixTransform Matrix=\"1,0,0,1,0,0\"/></VisualBrush.Transform></VisualBrush></Path.Fill></Path>",
       kXpsOutOfOrder, "VisualBrush.Transform"},
      {"visual that is no page element",
       "<Path><Path.Fill><VisualBrush><VisualBrush.Visual><SolidColorBrush Color=\"#000000\"/></VisualBrush.Visual>"
       "</VisualBrush></Path.Fill></Path>",
       kXpsChildNotAllowed, "SolidColorBrush"},
      {"brush in a clip", "<Path><Path.Clip><SolidColorBrush Color=\"#000000\"/></Path.Clip></Path>",
       kXpsChildNotAllowed, "SolidColorBrush"},
      {"attribute on a property element", "<Path><Path.Fill Opacity=\"1\"/></Path>", kXpsAttributeNotAllowed,
       "Opacity=1"},
      {"child of a segment",
       "<Path><Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\"><PolyLineSegment Points=\"1,1\"><Canvas/>"
       "</PolyLineSegment></PathFigure></PathGeometry></Path.Data></Path>",
       kXpsChildNotAllowed, "Canvas"},
  };
  // Each row gets a fresh builder, so neither resource keys nor manager tables carry over from one
  // fragment to the next.
  for (const Case& c : cases) {
    // The expectations below sit on the same lines for every row, so without this label a failure
    // would not tell which fragment caused it.
    SCOPED_TRACE(c.what);
    FragmentBuilder fb;
    auto built = fb.Build(c.body);
    // The code is streamed in hex after the default message, which prints it in decimal.
    EXPECT_EQ(built.status.code, c.code) << std::hex << built.status.code;
    EXPECT_EQ(Narrow(built.at), c.at);
  }
}

// Covers the rules for the page element itself: required attributes, the two boxes, and the place
// of its resources. A bleed box must cover the whole page, so one starting at x=1 fails because
// the strip from 0 to 1 is left out. A content box must lie inside, edges included: on a page 816
// wide, 10 + 806 = 816 passes and 10 + 807 = 817 does not.
TEST(ElementBuilders, FixedPageRules) {
  struct Case {
    const char* what;
    std::string attributes;
    // Zero stands for success and also switches on the checks of the built page in the loop.
    uint32_t code;
  } cases[] = {
      {"plain", "Width=\"816\" Height=\"1056\" xml:lang=\"en\"", 0},
      {"without xml:lang", "Width=\"816\" Height=\"1056\"", kXpsMissing},
      {"without height", "Width=\"816\" xml:lang=\"en\"", kXpsMissing},
      {"bleed box covering the page", "Width=\"816\" Height=\"1056\" xml:lang=\"en\" BleedBox=\"0,0,816,1056\"", 0},
      {"bleed box moved right", "Width=\"816\" Height=\"1056\" xml:lang=\"en\" BleedBox=\"1,0,816,1056\"", kXpsBadValue},
      {"content box too wide", "Width=\"816\" Height=\"1056\" xml:lang=\"en\" ContentBox=\"10,10,807,100\"", kXpsBadValue},
      {"content box inside", "Width=\"816\" Height=\"1056\" xml:lang=\"en\" ContentBox=\"10,10,806,100\"", 0},
      {"key on the page", "Width=\"816\" Height=\"1056\" xml:lang=\"en\" x:Key=\"k\"", kXpsAttributeNotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FragmentBuilder fb;
    // BuildPage takes the FixedPage tag itself, whereas Build is handed only what stands inside a
    // page. Attributes of the page can therefore be tested only this way.
    auto built = fb.BuildPage("<FixedPage " + c.attributes + "></FixedPage>");
    EXPECT_EQ(built.status.code, c.code) << std::hex << built.status.code;
    if (c.code == 0) {
      EXPECT_EQ(built.width, 816);
      EXPECT_EQ(built.height, 1056);
      // ASSERT rather than EXPECT, since the next line dereferences the root. A failure here
      // leaves the whole test, so the remaining rows are not run.
      ASSERT_TRUE(built.root);
      EXPECT_TRUE(built.root->is_page_root);
    }
  }
  FragmentBuilder fb;
  // An empty FixedPage.Resources is accepted the first time, unlike an empty Path.Fill, which is
  // reported as missing its content. The error expected here comes from the second element alone.
  auto twice = fb.Build("<FixedPage.Resources/><FixedPage.Resources/>");
  EXPECT_EQ(twice.status.code, kXpsRepeated);
  // Same builder again, after a failed build: the repeat seen above must not leak into this
  // fragment. Any page content, even an empty Canvas, closes the place where resources may stand.
  auto late = fb.Build("<Canvas/><FixedPage.Resources/>");
  EXPECT_EQ(late.status.code, kXpsOutOfOrder);
}

// One path sets every stroke attribute to a value that can be told apart, and gives transform,
// clip, stroke and data as property elements, so a value stored in the wrong field shows up.
TEST(ElementBuilders, PathAttributesAndProperties) {
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Path Opacity=\"1.5\" StrokeDashArray=\"2 1\" StrokeDashOffset=\"7\" StrokeDashCap=\"Round\" "
      "StrokeStartLineCap=\"Square\" StrokeEndLineCap=\"Triangle\" StrokeLineJoin=\"Bevel\" StrokeMiterLimit=\"4\" "
      "StrokeThickness=\"2.5\" SnapsToDevicePixels=\"true\" xmlns:zepwm=\"" +
      Narrow(std::u16string(zepstackable::kWatermarkNamespace)) +
      "\"><Path.RenderTransform><MatrixTransform Matrix=\"1,2,3,4,5,6\"/></Path.RenderTransform>"
      "<Path.Clip><PathGeometry Figures=\"M 0,0 L 9,0 9,9 Z\"/></Path.Clip>"
      "<Path.Stroke><SolidColorBrush Color=\"#00FF00\"/><SolidColorBrush Color=\"#0000FF\"/></Path.Stroke>"
      "<Path.Data><PathGeometry Figures=\"M 0,0 L 1,1\"/></Path.Data></Path>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
  auto* p = ChildAs<XPS_Path>(*built.root, 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->opacity, 1.5);  // a path's opacity has no range test
  EXPECT_EQ(p->StrokeDashArray(), (std::vector<double>{2, 1}));
  // The offset is reduced by the length of the dash pattern: 2 + 1 = 3, and 7 modulo 3 leaves 1.
  // Code that reads the field sees the reduced value, not the 7 in the markup.
  EXPECT_EQ(p->stroke_dash_offset, 1);
  EXPECT_EQ(p->stroke_dash_cap, kCapRound);
  EXPECT_EQ(p->stroke_start_line_cap, kCapSquare);
  EXPECT_EQ(p->stroke_end_line_cap, kCapTriangle);
  EXPECT_EQ(p->stroke_line_join, kJoinBevel);
  EXPECT_EQ(p->stroke_miter_limit, 4);
  EXPECT_EQ(p->stroke_thickness, 2.5);
  // Set by the namespace declaration on the element alone; no attribute or child uses the prefix.
  EXPECT_TRUE(p->is_watermark);
  EXPECT_EQ(p->render_transform, AffineMatrix(1, 2, 3, 4, 5, 6));
  ASSERT_TRUE(p->clip);
  // Clip, data and brushes point back at the element that holds them. Whatever builds or replaces
  // one of these parts has to set that link as well.
  EXPECT_EQ(p->clip->parent, p);
  ASSERT_TRUE(p->data);
  EXPECT_EQ(p->data->parent, p);
  // A property element holding two brushes keeps the first.
  auto* stroke = dynamic_cast<XPS_SolidColorBrush*>(p->stroke.get());
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->parent, p);
  // The brush stores an index into the manager's colour table rather than the colour, so the
  // lookup goes through the table. Green, packed with alpha first, shows that the first of the two
  // brushes won, not the blue one.
  EXPECT_EQ(fb.Manager().Colors()[static_cast<size_t>(stroke->Rip()->colorIndex)].color,
            wdkw::MakePackedColor(0xFF, 0, 0xFF, 0));
  // A fill that was never given stays null; no default brush is put in its place.
  EXPECT_FALSE(p->fill);
  // Another watermark URI, Data after Stroke: fine.
  auto other = fb.Build("<Path xmlns:zepwm=\"urn:other\"><Path.Stroke><SolidColorBrush Color=\"#000000\"/></Path.Stroke>"
                        "<Path.Data><PathGeometry/></Path.Data></Path>");
  ASSERT_TRUE(other.status.ok());
  // The prefix is the same as in the first fragment and only the URI differs, so the URI decides,
  // not the prefix.
  EXPECT_FALSE(ChildAs<XPS_Path>(*other.root, 0)->is_watermark);
}

// Three paths bring in geometry by three routes: figure and segment elements, the abbreviated Data
// attribute, and the Figures attribute of a PathGeometry. All three must end in the same figure
// and segment objects.
TEST(ElementBuilders, GeometryFromMarkup) {
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Path Fill=\"#000000\"><Path.Data><PathGeometry FillRule=\"NonZero\" Transform=\"2,0,0,2,0,0\">"
      "<PathFigure StartPoint=\"1,2\" IsClosed=\"true\" IsFilled=\"false\">"
      "<PolyLineSegment Points=\"3,4 5,6\" IsStroked=\"false\"/>"
      "<PolyBezierSegment Points=\"1,1 2,2 3,3 4,4\"/>"
      "<PolyQuadraticBezierSegment Points=\"1,1 2,2 3,3\"/>"
      "<ArcSegment Point=\"9,9\" Size=\"4,5\" RotationAngle=\"30\" IsLargeArc=\"true\" SweepDirection=\"Counterclockwise\"/>"
      "</PathFigure></PathGeometry></Path.Data></Path>"
      "<Path Data=\"F1 M 0,0 L 10,0 Q 15,5 10,10 C 5,15 0,15 0,10 A 5,5 0 1 1 0,0 Z\"/>"
      "<Path><Path.Data><PathGeometry FillRule=\"NonZero\" Figures=\"M 0,0 H 5 V 5\"/></Path.Data></Path>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
  // Guards the indexes 0 to 2 used below.
  ASSERT_EQ(built.root->children.size(), 3u);
  auto* g = dynamic_cast<XPS_PathGeometry*>(ChildAs<XPS_Path>(*built.root, 0)->data.get());
  ASSERT_TRUE(g);
  EXPECT_EQ(g->fill_rule, kFillNonZero);
  EXPECT_EQ(g->transform, AffineMatrix(2, 0, 0, 2, 0, 0));
  ASSERT_EQ(g->figures.size(), 1u);
  const XPS_PathFigure& f = *g->figures[0];
  EXPECT_EQ(f.start, (XpsPoint{1, 2}));
  EXPECT_TRUE(f.is_closed);
  EXPECT_FALSE(f.is_filled);
  ASSERT_EQ(f.segments.size(), 4u);
  EXPECT_TRUE(dynamic_cast<XPS_PolyLineSegment*>(f.segments[0].get()));
  // IsStroked belongs to the single segment, while IsClosed and IsFilled above belong to the whole
  // figure.
  EXPECT_FALSE(f.segments[0]->is_stroked);
  EXPECT_EQ(f.segments[0]->points, (Points{{3, 4}, {5, 6}}));
  EXPECT_EQ(f.segments[1]->points.size(), 3u);  // the incomplete last curve is dropped
  // A quadratic curve takes two points, so of the three given the first two form one curve and the
  // third is left over. The cubic above takes three at a time and keeps three of four.
  EXPECT_EQ(f.segments[2]->points.size(), 2u);
  auto* arc = dynamic_cast<XPS_ArcSegment*>(f.segments[3].get());
  ASSERT_TRUE(arc);
  // An arc keeps only its end point in the shared point list. The radii go to size, and the start
  // is wherever the previous segment ended.
  EXPECT_EQ(arc->points, (Points{{9, 9}}));
  EXPECT_EQ(arc->size, (XpsPoint{4, 5}));
  EXPECT_EQ(arc->rotation_angle, 30);
  EXPECT_TRUE(arc->is_large_arc);
  EXPECT_EQ(arc->sweep_direction, kSweepCounterclockwise);

  auto* abbreviated = dynamic_cast<XPS_PathGeometry*>(ChildAs<XPS_Path>(*built.root, 1)->data.get());
  ASSERT_TRUE(abbreviated);
  // The fill rule comes from the F1 prefix in the Data string. That prefix is allowed only here:
  // in a Figures attribute it is refused as a bad value, and the rule has to come from FillRule.
  EXPECT_EQ(abbreviated->fill_rule, kFillNonZero);
  ASSERT_EQ(abbreviated->figures.size(), 1u);
  EXPECT_TRUE(abbreviated->figures[0]->is_closed);
  // L, Q, C and A each give one segment. M sets the figure's start and Z sets is_closed, so
  // neither is counted.
  EXPECT_EQ(abbreviated->figures[0]->segments.size(), 4u);
  // "Figures" keeps the fill rule given before it.
  auto* figures = dynamic_cast<XPS_PathGeometry*>(ChildAs<XPS_Path>(*built.root, 2)->data.get());
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->fill_rule, kFillNonZero);
  // H and V become a segment each; the two lines are not merged into one polyline.
  EXPECT_EQ(figures->figures[0]->segments.size(), 2u);
}

// The key b is defined twice, red on the page and green in the canvas, and used once inside the
// canvas and once after it. Keys g and m exist only on the page, so the canvas reaches them
// through the outer scope. The Source attribute neither fails the build nor hides the entries
// written inline.
TEST(ElementBuilders, ResourcesAndScopes) {
  FragmentBuilder fb;
  auto built = fb.Build(
      "<FixedPage.Resources><ResourceDictionary Source=\"/elsewhere.dict\">"
      "<SolidColorBrush x:Key=\"b\" Color=\"#FF0000\"/><PathGeometry x:Key=\"g\" Figures=\"M 0,0 L 5,5\"/>"
      "<MatrixTransform x:Key=\"m\" Matrix=\"1,0,0,1,3,4\"/></ResourceDictionary></FixedPage.Resources>"
      "<Canvas RenderTransform=\"{StaticResource m}\"><Canvas.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"b\" Color=\"#00FF00\"/></ResourceDictionary></Canvas.Resources>"
      "<Path Fill=\"{StaticResource b}\" Data=\"{StaticResource g}\"/></Canvas>"
      "<Path Fill=\"{StaticResource b}\" Data=\"{StaticResource g}\"/>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
  auto* canvas = ChildAs<XPS_Canvas>(*built.root, 0);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->render_transform, AffineMatrix(1, 0, 0, 1, 3, 4));
  // Reads the colour through device_brush, because a fill that came from a resource does not
  // report itself as a solid colour, as the last check of this test shows.
  auto colour = [&](const XPS_Path* p) {
    auto* rip = dynamic_cast<zeprip::RIP_SolidColorBrush*>(p->fill->device_brush.get());
    return fb.Manager().Colors()[static_cast<size_t>(rip->colorIndex)].color;
  };
  auto* inner = ChildAs<XPS_Path>(*canvas, 0);
  // Index 1, not 2: property elements such as FixedPage.Resources are not stored among the
  // children, so the canvas is child 0 and this path follows it.
  auto* outer = ChildAs<XPS_Path>(*built.root, 1);
  ASSERT_TRUE(inner && outer);
  // The canvas's own dictionary hides the page's inside the canvas only.
  EXPECT_EQ(colour(inner), wdkw::MakePackedColor(0xFF, 0, 0xFF, 0));
  EXPECT_EQ(colour(outer), wdkw::MakePackedColor(0xFF, 0xFF, 0, 0));
  // Each use is a clone of its own, parented to its user.
  EXPECT_NE(inner->data.get(), outer->data.get());
  EXPECT_EQ(inner->data->parent, inner);
  EXPECT_EQ(inner->fill->parent, inner);
  // The resource is a solid colour, yet the fill made from the reference answers no. Code that
  // takes a shortcut for solid colours must not expect it to apply to fills from a dictionary.
  EXPECT_FALSE(inner->fill->IsSolidColor());
}

// Two paths carry one brush of each tiled or gradient kind in their Fill and Stroke. Opacity
// handling differs by kind: 1.5 is dropped without error on a linear gradient, and 2 on a visual
// brush, while solid, radial and image brushes refuse such a value, as the failure table shows.
TEST(ElementBuilders, BrushesFromMarkup) {
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Path><Path.Fill><LinearGradientBrush Opacity=\"1.5\" MappingMode=\"Absolute\" StartPoint=\"1,2\" EndPoint=\"3,4\" "
      "SpreadMethod=\"Reflect\" ColorInterpolationMode=\"ScRgbLinearInterpolation\"><LinearGradientBrush.Transform>"
      "<MatrixTransform Matrix=\"2,0,0,2,0,0\"/></LinearGradientBrush.Transform><LinearGradientBrush.GradientStops>" +
      kStops + "</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill>"
      "<Path.Stroke><RadialGradientBrush Opacity=\"0.5\" MappingMode=\"Absolute\" Center=\"5,5\" GradientOrigin=\"4,4\" "
      "RadiusX=\"3\" RadiusY=\"2\"><RadialGradientBrush.GradientStops>" + kStops +
      "</RadialGradientBrush.GradientStops></RadialGradientBrush></Path.Stroke></Path>"
      "<Path><Path.Fill><ImageBrush ImageSource=\"{ColorConvertedBitmap /i.tif /p.icc}\" TileMode=\"FlipXY\"" + kTile +
      "/></Path.Fill><Path.Stroke><VisualBrush Opacity=\"2\"" + kTile +
      "><VisualBrush.Visual><Path Data=\"M 0,0 L 1,1\"/></VisualBrush.Visual></VisualBrush></Path.Stroke></Path>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
  auto* p = ChildAs<XPS_Path>(*built.root, 0);
  auto* linear = dynamic_cast<XPS_LinearGradientBrush*>(p->fill.get());
  ASSERT_TRUE(linear);
  const auto* l = linear->Rip();
  EXPECT_EQ(l->opacity, 1.0);  // out of range: accepted and ignored
  EXPECT_EQ(l->start_point, (XpsPoint{1, 2}));
  EXPECT_EQ(l->end_point, (XpsPoint{3, 4}));
  EXPECT_EQ(l->spread_method, zeprip::kSpreadReflect);
  // 1 stands for scRGB interpolation, and the same choice decides the kind under which the stops
  // are registered.
  EXPECT_EQ(l->interpolation_mode, 1);
  EXPECT_EQ(l->brush_transform, AffineMatrix(2, 0, 0, 2, 0, 0));
  ASSERT_TRUE(l->stops);
  ASSERT_EQ(l->stops->Stops().size(), 2u);
  EXPECT_EQ(l->stops->Stops()[1].offset, 1);
  EXPECT_EQ(l->stops->Stops()[1].alpha, 0x80);
  // One translucent stop is enough: the first stop has no alpha part in its colour.
  EXPECT_TRUE(l->stops->HasAlpha());
  // Stops of an scRGB-interpolated gradient register with usage 2, others 1.
  EXPECT_EQ(l->stops->Stops()[0].kind, 2);
  auto* radial = dynamic_cast<XPS_RadialGradientBrush*>(p->stroke.get());
  ASSERT_TRUE(radial);
  const auto* r = radial->Rip();
  EXPECT_EQ(r->opacity, 0.5);
  EXPECT_EQ(r->center, (XpsPoint{5, 5}));
  EXPECT_EQ(r->gradient_origin, (XpsPoint{4, 4}));
  EXPECT_EQ(r->radius_x, 3);
  EXPECT_EQ(r->radius_y, 2);
  // Built from the same kStops as the linear brush, but without ColorInterpolationMode, so the
  // difference in kind comes from the mode and not from the colours.
  EXPECT_EQ(r->stops->Stops()[0].kind, 1);

  auto* q = ChildAs<XPS_Path>(*built.root, 1);
  auto* image = dynamic_cast<XPS_ImageBrush*>(q->fill.get());
  ASSERT_TRUE(image);
  const auto* i = image->Rip();
  EXPECT_EQ(i->tile_mode, zeprip::kTileFlipXY);
  EXPECT_EQ(i->viewbox.size, (XpsPoint{10, 10}));
  EXPECT_EQ(i->viewport.size, (XpsPoint{5, 5}));
  ASSERT_TRUE(i->image);
  // The two tokens after ColorConvertedBitmap are split at the space into image and profile, and
  // the braces and keyword are dropped. With only one token the brush is refused.
  EXPECT_EQ(i->image->image_uri, u"/i.tif");
  EXPECT_EQ(i->image->profile_uri, u"/p.icc");
  ASSERT_EQ(fb.Manager().Images().size(), 1u);
  // The first image registered with a new manager, hence index 0.
  EXPECT_EQ(i->image->cache_index, 0);
  auto* visual = dynamic_cast<XPS_VisualBrush*>(q->stroke.get());
  ASSERT_TRUE(visual);
  EXPECT_EQ(visual->Rip()->opacity, 1.0);
  ASSERT_TRUE(visual->Rip()->visual);
  // The visual hangs under the brush, not directly under the path, so walking up from it passes
  // the brush first.
  EXPECT_EQ(visual->Rip()->visual->parent, visual);
  // The visual renders at the tile's scale: viewport over viewbox (0.5) at
  // the device scale, never below one tile pixel per unit.
  EXPECT_EQ(visual->GetEffectiveTransform(), AffineMatrix(1, 0, 0, 1, 0, 0));
}

// FontUri is split at the first #. The part before it is stored and the part after it gives the
// face index. Outer blanks are trimmed and 1.9 is cut to 1. Text that is no number, such as
// "b/font.ttf", a number too large for a double, such as 1e400, and a missing # all give face 0
// without an error.
TEST(ElementBuilders, GlyphsFromMarkup) {
  struct Case {
    const char* font_uri;
    const char16_t* stored_uri;
    int face;
  } cases[] = {
      {" /font.ttf#2 ", u"/font.ttf", 2},
      {"/font.ttf#1.9", u"/font.ttf", 1},
      {"/a#b/font.ttf", u"/a", 0},
      {"/font.ttf#1e400", u"/font.ttf", 0},
      {"/font.ttf", u"/font.ttf", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_uri);
    // Declared inside the loop so that the font table holds exactly one entry per row, which the
    // size check and the index 0 below need.
    FragmentBuilder fb;
    auto built = fb.Build(std::string("<Glyphs FontUri=\"") + c.font_uri +
                          "\" FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"2\" UnicodeString=\"{}{x\" "
                          "BidiLevel=\"3\" IsSideways=\"true\" StyleSimulations=\"BoldSimulation\" Fill=\"#000000\" "
                          "Indices=\"1;2\" Opacity=\"0.25\"/>");
    ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
    auto* g = ChildAs<XPS_Glyphs>(*built.root, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->font_uri, c.stored_uri);
    ASSERT_EQ(fb.Manager().Fonts().size(), 1u);
    EXPECT_EQ(fb.Manager().Fonts()[0].second, c.face);
    // A leading {} is an escape that lets text begin with a brace: "{}{x" is stored as "{x".
    // Without it, text that opens a brace and never closes it is an error.
    EXPECT_EQ(g->unicode_string, u"{x");
    EXPECT_EQ(g->indices, u"1;2");
    EXPECT_EQ(g->bidi_level, 3);
    EXPECT_TRUE(g->is_sideways);
    EXPECT_EQ(g->style_simulations, kStyleBold);
    EXPECT_EQ(g->opacity, 0.25);
    ASSERT_TRUE(g->fill);
    EXPECT_EQ(g->fill->parent, g);
    EXPECT_EQ(g->manager, &fb.Manager());
  }
  FragmentBuilder fb;
  // An empty UnicodeString still counts as given, so this passes without Indices. Leaving out both
  // attributes fails, so the check must ask for presence and not for length.
  auto empty = fb.Build("<Glyphs FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"2\" UnicodeString=\"\"/>");
  EXPECT_TRUE(empty.status.ok());
}

// The outer canvas gives its transform and clip as attributes, the inner one as property elements,
// so both spellings are checked at different depths of one tree.
TEST(ElementBuilders, NestedCanvasesWithTransformsClipsAndMasks) {
  FragmentBuilder fb;
  auto built = fb.Build(
      "<Canvas RenderTransform=\"1,0,0,1,10,0\" Clip=\"M 0,0 L 50,0 50,50 0,50 Z\" Opacity=\"0.5\">"
      "<Canvas.OpacityMask><SolidColorBrush Color=\"#80000000\"/></Canvas.OpacityMask>"
      "<Canvas><Canvas.RenderTransform><MatrixTransform Matrix=\"2,0,0,2,0,0\"/></Canvas.RenderTransform>"
      "<Canvas.Clip><PathGeometry Figures=\"M 0,0 L 10,0 0,10 Z\"/></Canvas.Clip>"
      "<Path Data=\"M 1,1 L 4,1 4,4 Z\" Fill=\"#000000\"/></Canvas></Canvas>");
  ASSERT_TRUE(built.status.ok()) << std::hex << built.status.code << " " << Narrow(built.at);
  auto* outer = ChildAs<XPS_Canvas>(*built.root, 0);
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->opacity, 0.5);
  ASSERT_TRUE(outer->clip);
  ASSERT_TRUE(outer->opacity_mask);
  EXPECT_EQ(outer->opacity_mask->parent, outer);
  auto* inner = ChildAs<XPS_Canvas>(*outer, 0);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->render_transform, AffineMatrix(2, 0, 0, 2, 0, 0));
  EXPECT_EQ(inner->clip->parent, inner);
  auto* path = ChildAs<XPS_Path>(*inner, 0);
  ASSERT_TRUE(path);
  // The inner scale applies before the outer shift: x = 1 becomes 2 and then 12. In the reverse
  // order it would be (1 + 10) * 2 = 22, and the matrix would hold an offset of 20 instead of 10.
  EXPECT_EQ(path->GetEffectiveTransform(), AffineMatrix(2, 0, 0, 2, 10, 0));
}

}  // namespace
}  // namespace zepxps
