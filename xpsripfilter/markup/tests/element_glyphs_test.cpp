// Glyph runs: the shapes the font cache hands over become components with
// glyph brushes or filled outlines, cut by the run's clips; the outline sink
// builds geometries from traced contours.

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/markup/tests/markup_fragment.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_surface.h"

namespace zepxps {
namespace {

using markuptest::ChildAs;
using markuptest::FragmentBuilder;
using zepvector::Vector_MultiPolygons;
using zepvector::Vector_PolygonComponent;
using zepvector::Vector_PolygonComposite;
using Points = PointList;

// A font cache that hands out fixed shapes and records what it was asked.
class FakeFontCache final : public GlyphShapeSource {
 public:
  XpsStatus PrepareGlyphOutlines(int run_index, bool text, const GlyphRunKey& key, std::vector<GlyphRunPart>* images,
                                 std::vector<GlyphRunPart>* outlines) override {
    asked_run = run_index;
    asked_text = text;
    key_matrix = key.matrix;
    if (prepare_failure) return XpsFail(prepare_failure);
    GlyphRunPart part;
    part.bold_offset = 3;
    part.position[0] = 7;
    (as_outlines ? outlines : images)->push_back(part);
    return XpsOk();
  }
  XpsStatus OutlineGlyphsIndividual(int, int, bool opaque, const std::vector<GlyphRunPart>&,
                                    std::vector<GlyphImageRecord>* records) override {
    asked_opaque = opaque;
    for (const GlyphImageRecord& r : images) records->push_back(r);
    return XpsOk();
  }
  XpsStatus OutlineGlyphRun(int, int, bool, const std::vector<GlyphRunPart>&,
                            std::vector<GlyphOutlineRecord>* records) override {
    // A 10 x 10 square at (20, 20).
    GlyphOutlineRecord r;
    r.geometry = XPS_PathGeometry::Create();
    auto f = XPS_PathFigure::Create();
    f->start = {20, 20};
    f->is_closed = 1;
    auto s = XPS_PolyLineSegment::Create();
    for (XpsPoint p : {XpsPoint{30, 20}, XpsPoint{30, 30}, XpsPoint{20, 30}}) EXPECT_TRUE(s->AppendPoint(p));
    f->segments.push_back(std::move(s));
    EXPECT_TRUE(AddFigure(r.geometry.get(), std::move(f)));
    records->push_back(std::move(r));
    return XpsOk();
  }

  bool BoldVariantIsBoldCff(int) override { return bold_cff; }

  bool as_outlines = false;
  bool bold_cff = false;
  uint32_t prepare_failure = 0;
  std::vector<GlyphImageRecord> images;
  int asked_run = -1;
  bool asked_text = false, asked_opaque = false;
  AffineMatrix key_matrix;
};

GlyphImageRecord Glyph(uint32_t a, uint32_t h, uint32_t c, int32_t x, int32_t y) {
  GlyphImageRecord r;
  r.bits = std::shared_ptr<const BYTE>(new BYTE[a / 8 * h + 1](), std::default_delete<const BYTE[]>());
  r.row_width = a;
  r.height = h;
  r.c = c;
  r.x = x;
  r.y = y;
  return r;
}

std::vector<zeprip::RIP_Brush*> g_fills;
void RecordFill(Vector_PolygonComponent*, BrushSlot slot, std::unique_ptr<zeprip::RIP_Brush> b) {
  if (slot == BrushSlot::kFill) g_fills.push_back(b.release());
}

struct Drawn {
  XpsStatus status;
  std::unique_ptr<Vector_PolygonComposite> target{Vector_PolygonComposite::Create()};
};

Drawn RenderPage(FragmentBuilder& fb, FakeFontCache& cache, const std::string& body) {
  fb.Manager().SetFontCache(&cache);
  auto built = fb.Build(body);
  EXPECT_TRUE(built.status.ok()) << std::hex << built.status.code;
  EXPECT_TRUE(SetPageClipRect(built.root.get(), 100, 100));
  Drawn r;
  r.status = RenderElementTree(built.root.get(), AffineMatrix(), r.target.get(), 0);
  return r;
}

const char* kRun = "FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"0\" OriginY=\"0\" UnicodeString=\"ab\" Fill=\"#000000\"";

TEST(GlyphsRender, ImageRecordsBecomeRectangles) {
  for (zeprip::RIP_Brush* b : g_fills) delete b;
  g_fills.clear();
  ComponentBrushSink previous = SetComponentBrushSink(RecordFill);
  FragmentBuilder fb;
  FakeFontCache cache;
  // Drawn widths: A when C equals A, else C + 1 (also for C beyond A).
  cache.images = {Glyph(10, 12, 10, 5, 6), Glyph(8, 4, 3, 40, 6), Glyph(3, 4, 8, 60, 6), Glyph(10, 10, 10, 500, 500)};
  Drawn r = RenderPage(fb, cache, "<Glyphs " + std::string(kRun) + "/>");
  SetComponentBrushSink(previous);
  ASSERT_TRUE(r.status.ok());
  EXPECT_EQ(cache.asked_run, 0);
  EXPECT_TRUE(cache.asked_text);
  EXPECT_TRUE(cache.asked_opaque);
  // The glyph beyond the 100 x 100 page is dropped.
  ASSERT_EQ(r.target->components.Size(), 3u);
  const double widths[] = {10, 4, 9};
  for (size_t i = 0; i < 3; ++i) {
    auto* c = static_cast<Vector_MultiPolygons*>(r.target->components[i]);
    EXPECT_EQ(c->fillRule, kFillNonZero);
    ASSERT_EQ(c->polygons.Size(), 1u);
    EXPECT_EQ(c->clipBounds.maxX - c->clipBounds.minX, widths[i]) << i;
  }
  ASSERT_EQ(g_fills.size(), 3u);
  auto* glyph_brush = dynamic_cast<zeprip::RIP_GlyphsBrush*>(g_fills[1]);
  ASSERT_TRUE(glyph_brush);
  ASSERT_TRUE(glyph_brush->mask);
  EXPECT_EQ(glyph_brush->mask->width, 8);
  EXPECT_EQ(glyph_brush->mask->height, 4);
  EXPECT_EQ(glyph_brush->mask->left, 40);
  EXPECT_EQ(glyph_brush->mask->top, 6);
  EXPECT_EQ(glyph_brush->mask->bits, cache.images[1].bits.get());
  EXPECT_TRUE(dynamic_cast<zeprip::RIP_SolidColorBrush*>(glyph_brush->inner.get()));
  for (zeprip::RIP_Brush* b : g_fills) delete b;
  g_fills.clear();
}

// The page road: a glyph's component paints its mask's set bits with the
// fill at the record's place, and nothing around them.
TEST(GlyphsRender, GlyphImagesPaintTheirMaskBits) {
  FragmentBuilder fb;
  FakeFontCache cache;
  // Rows of 16 bits: an L nine pixels wide, drawn width C + 1 = 9.
  const BYTE bits[] = {0b11000000, 0, 0b11000000, 0, 0b11111111, 0b10000000};
  GlyphImageRecord glyph = Glyph(16, 3, 8, 20, 30);
  std::copy(bits, bits + sizeof bits, const_cast<BYTE*>(glyph.bits.get()));
  cache.images = {glyph};
  Drawn r = RenderPage(fb, cache, "<Glyphs " + std::string(kRun) + "/>");
  ASSERT_TRUE(r.status.ok());
  ASSERT_EQ(r.target->components.Size(), 1u);
  ImageBuffer* raw = nullptr;
  ASSERT_EQ(r.target->components[0]->RenderToLayer(0, 0, false, &raw).code, 0u);
  struct Deleter {
    void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
  };
  std::unique_ptr<ImageBuffer, Deleter> layer(raw);
  ASSERT_TRUE(layer && layer->alphaPlane && layer->alphaPlane->data);
  const ImagePlane* a = layer->alphaPlane;
  auto bit = [&](long x, long y) {
    return x >= 0 && x < 16 && y >= 0 && y < 3 && ((bits[y * 2 + x / 8] >> (7 - x % 8)) & 1);
  };
  long painted = 0;
  for (INT y = 0; y < a->height; ++y)
    for (INT x = 0; x < a->width; ++x) {
      const long px = long(layer->originX) + x, py = long(layer->originY) + y;
      const BYTE alpha = a->data[y * a->width + x];
      EXPECT_EQ(alpha, bit(px - 20, py - 30) ? 255 : 0) << "at " << px << ", " << py;
      painted += alpha == 255;
    }
  EXPECT_EQ(painted, 2 + 2 + 9);
}

// A group with text flattened into one image gives the pixels of the same
// group rendered as a layer.
TEST(GlyphsRender, FlattenedRunMatchesTheGroupLayer) {
  const BYTE bits[] = {0b11000000, 0, 0b11000000, 0, 0b11111111, 0b10000000};
  // As the page builder does: figures reach the display-list surface.
  PdlSurface::InstallDrawCalls();
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "grey" : "colour");
    // The brushes read their colours through the builder's manager.
    FragmentBuilder fbs[2];
    FakeFontCache caches[2];
    auto draw = [&](int i) {
      FragmentBuilder& fb = fbs[i];
      FakeFontCache& cache = caches[i];
      GlyphImageRecord glyph = Glyph(16, 3, 8, 20, 30);
      std::copy(bits, bits + sizeof bits, const_cast<BYTE*>(glyph.bits.get()));
      cache.images = {glyph};
      return RenderPage(fb, cache, "<Canvas><Path Data=\"M 18,28 L 32,28 32,35 18,35 Z\" Fill=\"#0000FF\"/><Glyphs " +
                                       std::string(kRun) + "/></Canvas>");
    };
    struct Deleter {
      void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
    };
    Drawn flat = draw(0);
    ASSERT_TRUE(flat.status.ok());
    std::unique_ptr<ImageBuffer, Deleter> image(flat.target->RasterizeToImage(mono));
    ASSERT_TRUE(image);
    Drawn layered = draw(1);
    ImageBuffer* raw = nullptr;
    ASSERT_EQ(layered.target->RenderToLayer(0, 0, mono, &raw).code, 0u);
    std::unique_ptr<ImageBuffer, Deleter> layer(raw);
    ASSERT_TRUE(layer);
    ASSERT_EQ(ImageBuffer::Width(image.get()), ImageBuffer::Width(layer.get()));
    ASSERT_EQ(ImageBuffer::Height(image.get()), ImageBuffer::Height(layer.get()));
    const ImagePlane* got = image->alphaPlane;
    const ImagePlane* want = layer->alphaPlane;
    ASSERT_TRUE(got && want);
    for (INT y = 0; y < want->height; ++y)
      for (INT x = 0; x < want->width; ++x) {
        const size_t i = size_t(y) * want->width + x;
        EXPECT_EQ(got->data[i], want->data[i]) << x << "," << y;
        UINT g = 0, w = 0;
        std::memcpy(&g, image->colorPlane->data + i * image->colorPlane->bytesPerPixel, image->colorPlane->bytesPerPixel);
        std::memcpy(&w, layer->colorPlane->data + i * layer->colorPlane->bytesPerPixel, layer->colorPlane->bytesPerPixel);
        if (want->data[i] != 0) { EXPECT_EQ(g, w) << x << "," << y; }
      }
    // The black glyph's first pixel is painted over the blue square.
    auto word = [&](const ImageBuffer& b, long px, long py) {
      const size_t i = size_t(py - long(layer->originY)) * want->width + size_t(px - long(layer->originX));
      UINT v = 0;
      std::memcpy(&v, b.colorPlane->data + i * b.colorPlane->bytesPerPixel, b.colorPlane->bytesPerPixel);
      return v;
    };
    EXPECT_NE(word(*layer, 20, 30), word(*layer, 18, 28));
    EXPECT_NE(word(*image, 20, 30), word(*image, 18, 28));
  }
  zepvector::SetPdlSurfaceDrawCalls(nullptr);
}

TEST(GlyphsRender, ClipsAndFailures) {
  FragmentBuilder fb;
  FakeFontCache cache;
  cache.images = {Glyph(10, 10, 10, 25, 5), Glyph(10, 10, 10, 50, 50)};
  // A triangular clip: the glyph across its long side is cut by it, the
  // other lies beyond the clip's box and is dropped.
  Drawn r = RenderPage(fb, cache, "<Glyphs Clip=\"M 0,0 L 40,0 0,40 Z\" " + std::string(kRun) + "/>");
  ASSERT_TRUE(r.status.ok());
  ASSERT_EQ(r.target->components.Size(), 1u);
  EXPECT_EQ(r.target->components[0]->clips.Size(), 1u);
  // A rectangular clip holding the glyph entirely adds no clip polygon.
  r = RenderPage(fb, cache, "<Glyphs Clip=\"M 0,0 L 90,0 90,90 0,90 Z\" " + std::string(kRun) + "/>");
  ASSERT_EQ(r.target->components.Size(), 2u);
  EXPECT_EQ(r.target->components[0]->clips.Size(), 0u);
  // The cache's failure is the run's and stops its canvas.
  cache.prepare_failure = 0x80004005;
  r = RenderPage(fb, cache, "<Canvas><Glyphs " + std::string(kRun) + "/><Path Data=\"M 0,0 L 9,0 9,9 Z\" Fill=\"#000000\"/></Canvas>");
  EXPECT_EQ(r.status.code, 0x80004005u);
  EXPECT_EQ(r.target->components.Size(), 0u);
  // Zero size or opacity: nothing asked, nothing drawn.
  cache.prepare_failure = 0;
  cache.asked_run = -1;
  r = RenderPage(fb, cache, "<Glyphs Opacity=\"0\" " + std::string(kRun) + "/>");
  EXPECT_TRUE(r.status.ok());
  EXPECT_EQ(cache.asked_run, -1);
}

TEST(GlyphsRender, OutlinesAndTheBoldSimulation) {
  FragmentBuilder fb;
  FakeFontCache cache;
  cache.as_outlines = true;
  Drawn plain = RenderPage(fb, cache, "<Glyphs " + std::string(kRun) + "/>");
  ASSERT_EQ(plain.target->components.Size(), 1u);
  auto* c = plain.target->components[0];
  EXPECT_EQ(c->minX, 19);  // the square, with the runs' margin of 1
  EXPECT_EQ(c->maxX, 31);
  // Bold: the outline grows by the bold offset (3) before it is polygonised
  // and mapped to the device, which leaves exact bounds.
  Drawn bold = RenderPage(fb, cache, "<Glyphs StyleSimulations=\"BoldSimulation\" " + std::string(kRun) + "/>");
  ASSERT_EQ(bold.target->components.Size(), 1u);
  auto* b = bold.target->components[0];
  EXPECT_EQ(b->minX, 17);
  EXPECT_EQ(b->maxX, 33);
  // Too large for text with bold: keyed with the identity.
  Drawn large = RenderPage(fb, cache, "<Glyphs StyleSimulations=\"BoldSimulation\" RenderTransform=\"20,0,0,20,0,0\" " +
                                        std::string(kRun) + "/>");
  EXPECT_TRUE(large.status.ok());
  EXPECT_FALSE(cache.asked_text);
  EXPECT_TRUE(cache.key_matrix.IsIdentity());
  // A face whose bold variant is a bold CFF face: the bold simulation goes as
  // outlines at any size; without the simulation the face stays text.
  cache.bold_cff = true;
  Drawn cff = RenderPage(fb, cache, "<Glyphs StyleSimulations=\"BoldSimulation\" RenderTransform=\"2,0,0,2,0,0\" " +
                                      std::string(kRun) + "/>");
  EXPECT_TRUE(cff.status.ok());
  EXPECT_FALSE(cache.asked_text);
  EXPECT_TRUE(cache.key_matrix.IsIdentity());
  Drawn plain_cff = RenderPage(fb, cache, "<Glyphs RenderTransform=\"2,0,0,2,0,0\" " + std::string(kRun) + "/>");
  EXPECT_TRUE(plain_cff.status.ok());
  EXPECT_TRUE(cache.asked_text);
  EXPECT_EQ(cache.key_matrix.m11, 2);
}

TEST(GlyphOutlineSink, ContoursIntoGeometries) {
  // Two glyphs traced one by one: one geometry each, y flipped about the
  // origin, non-zero fill.
  XPS_GlyphsOutlineDataIndividual sink(true);
  for (double origin : {0.0, 100.0}) {
    ASSERT_TRUE(sink.BeginGlyph());
    ASSERT_TRUE(sink.BeginContour(1, 2, origin, 50));
    ASSERT_TRUE(sink.BeginLineRun());
    ASSERT_TRUE(sink.AddPoint(5, 2));
    ASSERT_TRUE(sink.BeginCurveRun());
    for (XpsPoint p : {XpsPoint{6, 3}, XpsPoint{6, 4}, XpsPoint{5, 5}}) ASSERT_TRUE(sink.AddPoint(p.x, p.y));
    ASSERT_TRUE(sink.EndContour());
    ASSERT_TRUE(sink.EndGlyph());
  }
  ASSERT_EQ(sink.Finished().size(), 2u);
  const XPS_PathGeometry& second = *sink.Finished()[1];
  EXPECT_EQ(second.fill_rule, kFillNonZero);
  ASSERT_EQ(second.figures.size(), 1u);
  const XPS_PathFigure& f = *second.figures[0];
  EXPECT_EQ(f.start, (XpsPoint{101, 48}));
  EXPECT_TRUE(f.is_closed);
  ASSERT_EQ(f.segments.size(), 2u);
  EXPECT_TRUE(f.segments[0]->IsPolyLine());
  EXPECT_EQ(f.segments[0]->points, (Points{{105, 48}}));
  EXPECT_TRUE(dynamic_cast<XPS_PolyBezierSegment*>(f.segments[1].get()));
  EXPECT_EQ(f.segments[1]->points, (Points{{106, 47}, {106, 46}, {105, 45}}));

  // A whole run: one geometry, the first part's position values; a failing
  // trace drops what was built and passes its status on.
  std::vector<GlyphRunPart> parts(2);
  parts[0].position[0] = 3;
  parts[0].position[1] = 4;
  auto trace = [](XPS_GlyphsOutlineData* s, const GlyphRunPart& part) {
    if (!s->BeginGlyph() || !s->BeginContour(0, 0, part.position[0], 0) || !s->BeginLineRun() ||
        !s->AddPoint(1, 1) || !s->EndContour())
      return XpsFail(kXpsCreateFailed);
    return XpsOk();
  };
  GlyphOutlineRecord record;
  ASSERT_TRUE(GetGlyphRunOutline(trace, parts, &record).ok());
  ASSERT_TRUE(record.geometry);
  EXPECT_EQ(record.geometry->figures.size(), 2u);
  EXPECT_EQ(record.values[0], 3);
  EXPECT_EQ(record.values[1], 4);
  auto failing = [](XPS_GlyphsOutlineData*, const GlyphRunPart&) { return XpsFail(0x80004005); };
  EXPECT_EQ(GetGlyphRunOutline(failing, parts, &record).code, 0x80004005u);
  EXPECT_FALSE(record.geometry);
  // Points without a run to hold them are refused, not dropped silently.
  XPS_GlyphsOutlineDataIndividual loose(false);
  EXPECT_FALSE(loose.AddPoint(1, 1));
}

}  // namespace
}  // namespace zepxps
