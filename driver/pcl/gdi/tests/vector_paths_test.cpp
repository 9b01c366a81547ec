// GDI paths on vector pages as HP-GL/2, read back through the strict job
// reader: encoded polylines and Bezier lists, polygons filled and edged,
// ellipses as scaled circles, line attributes, the complex-clip stroke and
// the clip region's polygon.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_fills.h"
#include "driver/pcl/gdi/vector_paths.h"
#include "platform/gdi/engine_objects.h"

namespace ze::testing {
namespace {

using Lines = std::vector<std::string>;

// The mixes of the tests (GDI's binary raster operations).
constexpr MIX R2_COPYPEN = 13, R2_NOT = 6;

POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }

class PathTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ResetEmitterCaches(pdev_);
    pdev_->printableWidth = 4800;
    pdev_->printableHeight = 6600;
    SetDmWord(pdev_, 404, 0);
    device_.iType = STYPE_DEVICE;
    device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device_.sizlBitmap = {4800, 6600};
    black_ = ze::gdi::MakeSolidBrush(0x000000);
    red_ = ze::gdi::MakeSolidBrush(0x0000FF);
    path_ = ze::gdi::CreatePath();
  }
  void TearDown() override {
    ze::gdi::DeleteBrush(black_);
    ze::gdi::DeleteBrush(red_);
    EngDeletePath(path_);
    for (CLIPOBJ* c : clips_) EngDeleteClip(c);
    ModelPdevTest::TearDown();
  }
  void Polyline(std::vector<POINTFIX> points, bool close = false) {
    ze::gdi::MovePath(path_, points.front());
    ze::gdi::LinePath(path_, points.data() + 1, static_cast<ULONG>(points.size() - 1));
    if (close) ze::gdi::ClosePathFigure(path_);
  }
  CLIPOBJ* Region(std::vector<RECTL> rects) {
    clips_.push_back(ze::gdi::MakeClipRegion(rects.data(), static_cast<ULONG>(rects.size())));
    return clips_.back();
  }
  // The HP-GL/2 of the job so far; PE as "PE" and its decoded pairs.
  Lines Hpgl() {
    SwitchToPcl(pdev_);
    const ParsedJob job = ReadJob(Job());
    EXPECT_TRUE(job.ok()) << job.error;
    return HpglInstructions(job);
  }
  static Lines From(const Lines& all, const std::string& first) {
    auto at = std::find(all.begin(), all.end(), first);
    return Lines(at, all.end());
  }
  static size_t Count(const Lines& all, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }

  SURFOBJ device_{};
  BRUSHOBJ* black_ = nullptr;
  BRUSHOBJ* red_ = nullptr;
  PATHOBJ* path_ = nullptr;
  std::vector<CLIPOBJ*> clips_;
  LINEATTRS cosmetic_{0, JOIN_ROUND, ENDCAP_ROUND, {.l = 1}, 10.0f, 0, nullptr, {.l = 0}};
};

// The published definition: 2|v| + sign, six bits a character from the low
// end, 63 + digit for all but the last, 191 + digit for the last.
TEST(EncodedPolyline, ValuesInBase64) {
  struct Case {
    LONG value;
    std::vector<BYTE> bytes;
  } cases[] = {{0, {191}}, {-1, {194}}, {1, {193}}, {100, {71, 194}}, {31, {253}}, {32, {63 + 0, 192}}};
  for (const Case& c : cases) {
    BYTE out[8];
    const int n = EncodePeValue(c.value, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + n), c.bytes) << c.value;
  }
  // Large deltas never overflow and decode back.
  for (LONG v : {INT_MIN, INT_MAX, -1234567, 98765}) {
    BYTE out[16];
    int n = EncodePeValue(v, out);
    n += EncodePeValue(-(v / 2), out + n);
    std::string error;
    const auto pairs = DecodeEncodedPolyline(std::string(out, out + n), &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].x, v);
    EXPECT_EQ(pairs[0].y, -(v / 2));
  }
}

// Line points round up, curve points truncate: 0x31 is pixel 4 on a line
// and 3 on a curve. Plotter y counts up from the printable bottom.
TEST_F(PathTest, StrokeOfLinesAndCurves) {
  ze::gdi::MovePath(path_, {0x31, 0x31});
  const POINTFIX line[] = {{0x31 + 160, 0x31}};
  ze::gdi::LinePath(path_, line, 1);
  const POINTFIX curve[] = {{0x31 + 320, 0x31}, {0x31 + 320, 0x31 + 160}, {0x31 + 160, 0x31 + 320}};
  ze::gdi::BezierPath(path_, curve, 3);
  const POINTFIX back[] = {{0x31, 0x31 + 320}};
  ze::gdi::LinePath(path_, back, 1);
  ASSERT_TRUE(PclStrokePath(&device_, path_, nullptr, nullptr, black_, nullptr, &cosmetic_, R2_COPYPEN));
  const Lines out = From(Hpgl(), "PU4,6596");
  const Lines expected = {"PU4,6596", "PE 10,0", "BZ23,6597,23,6587,13,6577", "PE -9,-1"};
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + 4), expected);
}

// A thin rectangle outline is four one-pixel fills, not a polyline; a wide
// pen or a styled line keeps the polyline.
TEST_F(PathTest, ThinRectangleOutlineAsFourFills) {
  Polyline({Fix(100, 100), Fix(200, 100), Fix(200, 150), Fix(100, 150)}, true);
  ASSERT_TRUE(PclStrokePath(&device_, path_, nullptr, nullptr, black_, nullptr, &cosmetic_, R2_COPYPEN));
  LINEATTRS wide{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {.e = 8.0f}, 10.0f, 0, nullptr, {.l = 0}};
  ASSERT_TRUE(PclStrokePath(&device_, path_, nullptr, nullptr, black_, nullptr, &wide, R2_COPYPEN));
  const Lines out = Hpgl();
  // Each edge reaches down the page from its top-left corner (plot y runs
  // up: "PE 100,0 0,-50" below goes right, then down).
  const Lines rr = {"RR101,-1", "RR101,-1", "RR1,-51", "RR1,-51"};
  Lines got;
  for (const std::string& s : out)
    if (s.rfind("RR", 0) == 0) got.push_back(s);
  EXPECT_EQ(got, rr);
  EXPECT_EQ(Count(out, "FT"), 1u);
  // The wide pen's rectangle: one closed polyline, the first point again.
  const Lines tail = From(out, "LA1,1,2,1,3,10");
  ASSERT_FALSE(tail.empty());
  EXPECT_EQ(Count(tail, "PE 100,0 0,-50 -100,0 0,50"), 1u);
}

// Under a complex clip the polyline goes out once, out and back as a
// polygon of no area, and is edged once in each clip rectangle's window.
TEST_F(PathTest, ComplexClipStrokeEdgedPerRectangle) {
  Polyline({Fix(0, 0), Fix(300, 0), Fix(300, 300)});
  CLIPOBJ* clip = Region({{0, 0, 100, 100}, {200, 200, 400, 400}});
  ASSERT_EQ(clip->iDComplexity, static_cast<BYTE>(DC_COMPLEX));
  ASSERT_TRUE(PclStrokePath(&device_, path_, clip, nullptr, black_, nullptr, &cosmetic_, R2_COPYPEN));
  const Lines out = From(Hpgl(), "PU0,6600");
  const Lines expected = {"PU0,6600", "PM0", "PE 300,0 0,-300 0,300 -300,0", "PM2", "IW0,6500,100,6600",
                          "EP",       "IW200,6200,400,6400", "EP"};
  EXPECT_EQ(out, expected);
  // A geometric pen under the same clip is the engine's.
  LINEATTRS wide{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {.e = 4.0f}, 10.0f, 0, nullptr, {.l = 0}};
  EXPECT_FALSE(PclStrokePath(&device_, path_, clip, nullptr, black_, nullptr, &wide, R2_COPYPEN));
}

// An ellipse is the unit circle in a user square 0..2 between scaling
// points at its bounds; the page's scaling comes back afterwards.
TEST_F(PathTest, EllipseAsScaledCircle) {
  ze::gdi::EllipsePath(path_, RECTFX{Fix(600, 600).x, Fix(600, 600).y, Fix(1200, 900).x, Fix(1200, 900).y});
  ASSERT_TRUE(path_->fl & PO_ELLIPSE);
  ASSERT_TRUE(PclFillPath(&device_, path_, nullptr, red_, nullptr, R2_COPYPEN | R2_COPYPEN << 8, FP_ALTERNATEMODE));
  const Lines out = From(Hpgl(), "IP1016,9652,2032,10160");
  const Lines expected = {"IP1016,9652,2032,10160", "SC0,2,0,2", "PU1,1", "PM0", "CI1", "PM2",
                          "IP0,0,1016,1016", "SC0,600,0,600"};
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + 8), expected);
  EXPECT_EQ(out.back(), "FP0");
}

// Line attributes: cosmetic widths in millimetres of device pixels (at
// least 13/256 mm with the minimum-width flag), geometric ends, joins and
// miter limits, styles as user line types.
TEST_F(PathTest, LineAttributes) {
  Polyline({Fix(10, 10), Fix(500, 10)});
  struct Case {
    const char* name;
    LINEATTRS line;
    bool minimum;
    Lines expected;
  };
  static FLOAT_LONG dashes[] = {{.l = 1}, {.l = 2}};
  const Case cases[] = {
      {"cosmetic width 0", {0, 0, 0, {.l = 0}, 0, 0, nullptr, {.l = 0}}, false, {"PW0.039", "LT"}},
      {"minimum width", {0, 0, 0, {.l = 1}, 0, 0, nullptr, {.l = 0}}, true, {"PW0.051", "LT"}},
      {"alternate", {LA_ALTERNATE, 0, 0, {.l = 1}, 0, 0, nullptr, {.l = 0}}, false, {"PW0.039", "UL1,1,1", "LT1,1,1"}},
      {"styled", {LA_STYLED, 0, 0, {.l = 1}, 0, 2, dashes, {.l = 0}}, false, {"PW0.039", "UL1,24,48", "LT1,3,1"}},
      {"geometric butt miter", {LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {.e = 12.0f}, 0.5f, 0, nullptr, {.l = 0}},
       false, {"LA1,1,2,1,3,1", "PW0.508", "LT"}},
      {"geometric square bevel", {LA_GEOMETRIC, JOIN_BEVEL, ENDCAP_SQUARE, {.e = 6.0f}, 4.0f, 0, nullptr, {.l = 0}},
       false, {"LA1,2,2,5,3,4", "PW0.254", "LT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEmitterCaches(pdev_);
    pdev_->penWidthKind = 0;
    for (LONG& v : pdev_->vec.hpgl.lineCache) v = kUnsent;
    BYTE& flags = DmBytes(pdev_)[1060];
    flags = static_cast<BYTE>(c.minimum ? flags | 0x08 : flags & ~0x08);
    LINEATTRS line = c.line;
    if (!jobId_) {
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"test"), nullptr, nullptr};
      jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    }
    ASSERT_TRUE(PclStrokePath(&device_, path_, nullptr, nullptr, black_, nullptr, &line, R2_COPYPEN));
    Lines got;
    for (const std::string& s : Hpgl())
      if (s.rfind("PW", 0) == 0 || s.rfind("LA", 0) == 0 || s.rfind("UL", 0) == 0 || s.rfind("LT", 0) == 0)
        got.push_back(s);
    EXPECT_EQ(got, c.expected);
    if ((c.line.fl & LA_GEOMETRIC) && c.line.eMiterLimit < 1) {
      EXPECT_EQ(line.eMiterLimit, 1.0f);  // written back
    }
  }
}

// What the printer cannot draw as asked is refused before any output, so
// the engine breaks it down.
TEST_F(PathTest, RefusalsWriteNothing) {
  Polyline({Fix(10, 10), Fix(500, 10)});
  BRUSHOBJ* hatch = ze::gdi::MakeHatchBrush(HS_CROSS, 0, 0xFFFFFF);
  static FLOAT_LONG dash[] = {{.e = 3.0f}};
  LINEATTRS styledWide{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {.e = 4.0f}, 10.0f, 1, dash, {.l = 0}};
  LINEATTRS wideCosmetic = cosmetic_;
  wideCosmetic.elWidth.l = 3;
  XFORMOBJ* turn = ze::gdi::MakeXform({0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(PclStrokePath(&device_, path_, nullptr, nullptr, hatch, nullptr, &cosmetic_, R2_COPYPEN));
  EXPECT_FALSE(PclStrokePath(&device_, path_, nullptr, nullptr, black_, nullptr, &styledWide, R2_COPYPEN));
  EXPECT_FALSE(PclStrokePath(&device_, path_, nullptr, turn, black_, nullptr, &wideCosmetic, R2_COPYPEN));
  EXPECT_FALSE(PclFillPath(&device_, path_, nullptr, black_, nullptr, R2_COPYPEN | R2_NOT << 8, FP_ALTERNATEMODE));
  EXPECT_FALSE(PclStrokeAndFillPath(&device_, path_, Region({{0, 0, 10, 10}, {20, 20, 30, 30}}), nullptr, black_,
                                    &cosmetic_, red_, nullptr, R2_COPYPEN | R2_COPYPEN << 8, FP_ALTERNATEMODE));
  pdev_->status |= kStatusWriteFailed;
  EXPECT_FALSE(PclFillPath(&device_, path_, nullptr, black_, nullptr, R2_COPYPEN | R2_COPYPEN << 8, 0));
  pdev_->status &= ~kStatusWriteFailed;
  ze::gdi::DeleteXform(turn);
  ze::gdi::DeleteBrush(hatch);
  EXPECT_TRUE(Hpgl().empty());
}

// A filled and edged path of two figures: one polygon of two subpolygons,
// filled by the winding rule, edged in the stroke's colour.
TEST_F(PathTest, StrokeAndFillOfTwoFigures) {
  Polyline({Fix(0, 0), Fix(100, 0), Fix(100, 100)}, true);
  Polyline({Fix(200, 200), Fix(300, 200), Fix(300, 300)}, true);
  ASSERT_TRUE(PclStrokeAndFillPath(&device_, path_, nullptr, nullptr, black_, &cosmetic_, red_, nullptr,
                                   R2_COPYPEN | R2_COPYPEN << 8, FP_WINDINGMODE));
  const Lines out = From(Hpgl(), "PU0,6600");
  const Lines polygon = {"PU0,6600",    "PM0", "PE 100,0 0,-100 -100,100", "PM1", "PU200,6400",
                         "PE 100,0 0,-100 -100,100", "PM2"};
  ASSERT_GE(out.size(), polygon.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + 7), polygon);
  const Lines rest(out.begin() + 7, out.end());
  auto at = [&](const std::string& s) { return std::find(rest.begin(), rest.end(), s) - rest.begin(); };
  EXPECT_LT(at("PC1,255,0,0"), at("FP1"));
  EXPECT_LT(at("FP1"), at("PC1,0,0,0"));
  EXPECT_LT(at("PC1,0,0,0"), at("EP"));
  EXPECT_EQ(rest.back(), "EP");
}

// A brush fill under a complex clip is the clip region's polygon: a figure
// wholly away from the destination leaves nothing; narrow fills stay
// rectangles.
TEST_F(PathTest, ClipRegionAsPolygon) {
  CLIPOBJ* clip = Region({{100, 100, 300, 200}, {2000, 3000, 2100, 3100}});
  RECTL dest{100, 100, 300, 300};
  ASSERT_TRUE(PclBitBlt(&device_, nullptr, nullptr, clip, nullptr, &dest, nullptr, nullptr, red_, nullptr, 0xF0F0));
  RECTL narrow{150, 150, 160, 300};
  ASSERT_TRUE(PclBitBlt(&device_, nullptr, nullptr, clip, nullptr, &narrow, nullptr, nullptr, red_, nullptr, 0xF0F0));
  const Lines out = Hpgl();
  const Lines polygon = From(out, "PM0");
  ASSERT_FALSE(polygon.empty());
  EXPECT_EQ(Count(out, "FP0"), 1u);
  EXPECT_EQ(Count(out, "PM1"), 0u);
  EXPECT_EQ(Count(out, "PU2000"), 0u);
  EXPECT_EQ(Count(From(out, "FP0"), "RR"), 1u);  // the narrow one as its clip's rectangle
}

}  // namespace
}  // namespace ze::testing
