// Fixed-page markup through the SAX reader into the page builder: nesting,
// key and name rules, recorded failures and the page raster.

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/frame/page_builder.h"
#include "xpsripfilter/memory/mempool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The display-list allocator's failure hook (its header does not mix with
// the frame's).
void SetPdlAllocFailure(int skip, int count);

namespace zepxps {
namespace {

class StringStream final : public ISequentialStream {
 public:
  explicit StringStream(std::string data) : data_(std::move(data)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = IsEqualIID(riid, ISequentialStream::iid) || IsEqualIID(riid, IUnknown::iid) ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    const size_t n = std::min<size_t>(count, data_.size() - at_);
    std::copy_n(data_.data() + at_, n, static_cast<char*>(buffer));
    at_ += n;
    *read = static_cast<ULONG>(n);
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  std::string data_;
  size_t at_ = 0;
};

class NullWriteStream final : public IPrintWriteStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void*, ULONG size, ULONG* written) override {
    *written = size;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
};

struct Outcome {
  HRESULT hr;
  uint32_t code;
  std::string text;
  bool rendered;
  LONG bytes_per_pixel;
  double clip_width;
  std::vector<BYTE> raster;
};

Outcome ParsePage(const std::string& body, LONG printable_width = 200, BOOL color = TRUE) {
  const std::string markup = "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
                             "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" xml:lang=\"en-US\" " +
                             body;
  PageRenderParams render;
  render.x_resolution = render.y_resolution = 96;
  render.x_margin = render.y_margin = 16;
  render.printable_width = printable_width;
  render.printable_height = 100;
  render.color = color;
  PageColorParams colors;
  colors.color = color;  // the page set-up fills both
  NullWriteStream write;
  auto* handler = new CFixedPageSaxHandler(&write, nullptr, render, colors, 0, 1, u"", 0);
  StringStream stream(markup);
  Outcome o;
  o.hr = ParsePageMarkup(&stream, handler);
  PageBuilder& b = handler->Builder();
  o.code = b.FailureCode();
  o.text = std::string(b.FailureText().begin(), b.FailureText().end());
  o.rendered = b.Rendered();
  o.bytes_per_pixel = b.GetBytesPerPixel();
  o.clip_width = b.ClipWidth();
  if (o.rendered) {
    EXPECT_EQ(b.GetRasterWidth(), printable_width);
    EXPECT_EQ(b.GetRasterHeight(), 100);
    EXPECT_NE(b.GetRasterData(), nullptr);
    const BYTE* data = b.GetRasterData();
    o.raster.assign(data, data + size_t(b.GetRasterWidth()) * size_t(b.GetRasterHeight()) * size_t(o.bytes_per_pixel));
  }
  handler->Release();
  return o;
}

TEST(PageBuilder, PagesThatBuild) {
  const char* pages[] = {
      "Width=\"100\" Height=\"100\"><Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#FF0000\"/></FixedPage>",
      "Width=\"100\" Height=\"100\"><FixedPage.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"red\" Color=\"#FF0000\"/><MatrixTransform x:Key=\"m\" Matrix=\"1,0,0,1,5,5\"/>"
      "<PathGeometry x:Key=\"g\" Figures=\"M 0,0 L 1,1\"/><Canvas x:Key=\"c\"/>"
      "</ResourceDictionary></FixedPage.Resources>"
      "<Canvas RenderTransform=\"{StaticResource m}\" Name=\"n1\"><Path Fill=\"{StaticResource red}\" "
      "Data=\"{StaticResource g}\" StrokeDashArray=\"1 2\" Stroke=\"sc#1,0.5,0.5\"/></Canvas>"
      "<Path><Path.Fill><VisualBrush Visual=\"{StaticResource c}\" Viewbox=\"0,0,1,1\" Viewport=\"0,0,1,1\" "
      "ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\"/></Path.Fill><Path.Data><PathGeometry FillRule=\"NonZero\">"
      "<PathFigure StartPoint=\"0,0\" IsClosed=\"true\"><PolyLineSegment Points=\"1,1 2,2\"/>"
      "<ArcSegment Point=\"3,3\" Size=\"1,1\" RotationAngle=\"0\" IsLargeArc=\"false\" SweepDirection=\"Clockwise\"/>"
      "</PathFigure></PathGeometry></Path.Data></Path></FixedPage>",
      "Width=\"100\" Height=\"100\"><Path Data=\"M 0,0 L 1,1\"><Path.Fill><LinearGradientBrush MappingMode=\"Absolute\" "
      "StartPoint=\"0,0\" EndPoint=\"1,1\"><LinearGradientBrush.GradientStops><GradientStop Color=\"#FF0000\" "
      "Offset=\"0\"/><GradientStop Color=\"#0000FF\" Offset=\"1\"/></LinearGradientBrush.GradientStops>"
      "</LinearGradientBrush></Path.Fill></Path></FixedPage>",
  };
  for (const char* p : pages) {
    Outcome o = ParsePage(p);
    EXPECT_EQ(o.hr, S_OK) << p;
    EXPECT_EQ(o.code, 0u) << std::hex << o.code << " " << o.text;
    EXPECT_TRUE(o.rendered);
    EXPECT_EQ(o.bytes_per_pixel, 4);
  }
}

// A rendered page's tree of pool objects goes with the markup pool's blocks
// instead of its destructors: once the kept blocks are given back, nothing
// it held may be left behind (the leak check runs in the sanitizer build).
TEST(PageBuilder, TreesDroppedWithTheMarkupPoolLeakNothing) {
  const std::string solid = "<Path Data=\"M 0,0 L 90,0 90,90 Z\" Fill=\"#FF0000\" Stroke=\"sc#1,0,0.5\"/>";
  const std::string pages[] = {
      "Width=\"100\" Height=\"100\"><FixedPage.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"aResourceKeyLongerThanAShortString\" Color=\"#FF336699\"/></ResourceDictionary>"
      "</FixedPage.Resources><Canvas RenderTransform=\"1,0,0,1,3,3\" Clip=\"M 0,0 L 50,0 50,50 Z\">" + solid +
          "<Path Data=\"M 0,0 C 10,10 20,20 30,30 A 5,5 0 0 1 40,40 Z\" Stroke=\"{StaticResource "
          "aResourceKeyLongerThanAShortString}\"/></Canvas>"
          "<Path Data=\"M 0,0 L 5,0 5,5 Z\" Fill=\"#FF0000\"/><Path Data=\"M 1,1 L 6,1 6,6 Z\" Fill=\"#FF0000\"/>"
          "<Glyphs Opacity=\"0\" Fill=\"#FF000000\" FontUri=\"/fonts/a-font-with-a-long-name.ttf\" "
          "FontRenderingEmSize=\"12\" OriginX=\"1\" OriginY=\"9\" UnicodeString=\"more text than a short string holds\"/>"
          "</FixedPage>",
      // Torn down object by object: what the pool does not hold goes back too.
      "Width=\"100\" Height=\"100\">" + solid +
          "<Path Data=\"M 0,0 L 50,50\" Stroke=\"#FF000000\" StrokeDashArray=\"1 2\"/></FixedPage>",
  };
  for (const std::string& p : pages) {
    Outcome o = ParsePage(p);
    EXPECT_EQ(o.code, 0u) << std::hex << o.code << " " << o.text;
    EXPECT_TRUE(o.rendered);
    ReleaseKeptMemPoolBlocks();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << p;
#endif
  }
}

TEST(PageBuilder, BadPagesRecordTheirCodes) {
  struct Case {
    const char* what;
    std::string body;
    uint32_t code;
    const char* text;
  } cases[] = {
      {"unknown element", "Width=\"1\" Height=\"1\"><Foo/></FixedPage>", kXpsUnknownElement, "Foo"},
      {"lower-case element", "Width=\"1\" Height=\"1\"><path/></FixedPage>", kXpsUnknownElement, "path"},
      {"unknown attribute", "Width=\"1\" Height=\"1\"><Path Dta=\"M 0,0\"/></FixedPage>", kXpsAttributeNotAllowed,
       "Dta=M 0,0"},
      {"key outside a dictionary", "Width=\"1\" Height=\"1\"><Canvas x:Key=\"k\"/></FixedPage>", kXpsKeyOutside,
       "Canvas"},
      {"dictionary entry without key",
       "Width=\"1\" Height=\"1\"><FixedPage.Resources><ResourceDictionary><Canvas/></ResourceDictionary>"
       "</FixedPage.Resources></FixedPage>",
       kXpsKeyMissing, "Canvas"},
      {"named dictionary entry",
       "Width=\"1\" Height=\"1\"><FixedPage.Resources><ResourceDictionary><Canvas x:Key=\"c\" Name=\"n\"/>"
       "</ResourceDictionary></FixedPage.Resources></FixedPage>",
       kXpsNameInDictionary, "Canvas"},
      {"named element deeper in a dictionary",
       "Width=\"1\" Height=\"1\"><FixedPage.Resources><ResourceDictionary><Canvas x:Key=\"c\"><Path Name=\"p\"/>"
       "</Canvas></ResourceDictionary></FixedPage.Resources></FixedPage>",
       kXpsNameInDictionary, "Path"},
      {"bad key", "Width=\"1\" Height=\"1\"><FixedPage.Resources><ResourceDictionary><Canvas x:Key=\"1c\"/>"
                  "</ResourceDictionary></FixedPage.Resources></FixedPage>",
       kXpsBadValue, "x:Key=1c"},
      {"duplicate key",
       "Width=\"1\" Height=\"1\"><FixedPage.Resources><ResourceDictionary><Canvas x:Key=\"c\"/><Path x:Key=\"c\"/>"
       "</ResourceDictionary></FixedPage.Resources></FixedPage>",
       kXpsDuplicateKey, "Path"},
      {"missing resource", "Width=\"1\" Height=\"1\"><Path Fill=\"{StaticResource nope}\"/></FixedPage>",
       kXpsResourceNotFound, "Path"},
      {"bad path data", "Width=\"1\" Height=\"1\"><Path Data=\"M 0,0 L 1e400,0\"/></FixedPage>", kXpsBadValue,
       "Data=M 0,0 L 1e400,0"},
      {"bad colour", "Width=\"1\" Height=\"1\"><Path Fill=\"#12345\"/></FixedPage>", kXpsBadValue, "Path"},
      {"nan width", "Width=\"nan\" Height=\"1\"></FixedPage>", kXpsBadValue, "Width=nan"},
      {"nested FixedPage", "Width=\"1\" Height=\"1\"><FixedPage Width=\"1\" Height=\"1\"></FixedPage></FixedPage>",
       kXpsMismatchedEnd, "FixedPage"},
      {"attribute not on this element", "Width=\"1\" Height=\"1\"><Canvas Data=\"M 0,0\"/></FixedPage>",
       kXpsAttributeNotAllowed, "Data=M 0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = ParsePage(c.body);
    EXPECT_EQ(o.hr, S_OK);
    EXPECT_EQ(o.code, c.code) << std::hex << o.code;
    EXPECT_EQ(o.text, c.text);
    EXPECT_FALSE(o.rendered);
  }
}

TEST(PageBuilder, MismatchedEndTagsAndPrefixedRoots) {
  // A prefixed end tag of the root is no "FixedPage": nothing renders.
  PageRenderParams render;
  render.x_resolution = render.y_resolution = 96;
  render.printable_width = render.printable_height = 10;
  PageColorParams colors;
  NullWriteStream write;
  auto* handler = new CFixedPageSaxHandler(&write, nullptr, render, colors, 0, 1, u"", 0);
  StringStream stream("<p:FixedPage xmlns:p=\"urn:x\" Width=\"1\" Height=\"1\"></p:FixedPage>");
  EXPECT_EQ(ParsePageMarkup(&stream, handler), S_OK);
  EXPECT_EQ(handler->Builder().FailureCode(), kXpsUnknownElement);
  EXPECT_FALSE(handler->Builder().Rendered());
  handler->Release();

  // The element stack alone: an end tag that does not match the open element.
  PageBuilder builder(nullptr, render, colors, 0, 1, u"", 0);
  builder.OnStartElement(u"FixedPage");
  builder.OnStartElement(u"Canvas");
  builder.OnEndElement(u"Path");
  EXPECT_EQ(builder.FailureCode(), kXpsMismatchedEnd);
  EXPECT_EQ(builder.FailureText(), u"Path");
  builder.OnEndElement(u"Canvas");  // frozen: later events are ignored
  builder.RenderFixedPage();
  EXPECT_EQ(builder.FailureText(), u"Path");
  EXPECT_FALSE(builder.Rendered());
}

TEST(PageBuilder, MalformedMarkupEndsWithTheReadersCode) {
  const char* bodies[] = {
      "Width=\"1\" Height=\"1\"><Canvas></Path></FixedPage>",
      "Width=\"1\" Height=\"1\"><Canvas>",
      "Width=\"1\" Height=\"1\"><Path Data=\"M 0,0",
  };
  for (const char* b : bodies) {
    Outcome o = ParsePage(b);
    EXPECT_EQ(o.hr, ZE_XML_E_PARSE) << b;
    EXPECT_FALSE(o.rendered);
  }
}

// Runs `work` on a thread whose 1 MiB stack is painted first; answers the
// most of it the work ever used.
size_t StackUsedOnAOneMebibyteThread(const std::function<void()>& work) {
  constexpr size_t kStack = size_t{1} << 20;
  void* stack = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  EXPECT_NE(stack, MAP_FAILED);
  if (stack == MAP_FAILED) return kStack;
  std::memset(stack, 0xA5, kStack);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStack);
  pthread_t thread;
  auto run = [](void* w) -> void* {
    (*static_cast<const std::function<void()>*>(w))();
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  const auto* bytes = static_cast<const unsigned char*>(stack);
  size_t untouched = 0;
  while (untouched < kStack && bytes[untouched] == 0xA5) ++untouched;
  munmap(stack, kStack);
  return kStack - untouched;
}

// The markup reader refuses elements nested past its limit, and the limit
// keeps the element stack, the render road (canvases, groups, clips) and the
// tree's teardown within a small share of a pipeline thread's 1 MiB stack:
// at the limit every page renders, one past it the page fails with the
// reader's nesting error.
TEST(PageBuilder, NestingAtTheReadersLimitRendersOnAOneMebibyteStack) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's red zones more than double every frame.
  constexpr size_t kSmallShare = size_t{1} << 19;
#else
  constexpr size_t kSmallShare = size_t{1} << 18;  // a quarter
#endif
  struct Case {
    const char* name;
    const char* canvas;
    int below;  // levels the deepest element stands below the innermost canvas
  } cases[] = {
      {"canvases", "<Canvas>", 1},
      {"opacity groups", "<Canvas Opacity=\"0.9\">", 1},
      {"clipped, transformed canvases", "<Canvas Clip=\"M 0,0 L 50,0 50,50 Z\" RenderTransform=\"1,0,0,1,0.1,0\">", 1},
      {"masked groups", "<Canvas><Canvas.OpacityMask><SolidColorBrush Color=\"#80000000\"/></Canvas.OpacityMask>", 2},
  };
  for (const Case& c : cases) {
    // The FixedPage, the canvases and what stands inside the innermost one:
    // the deepest element stands at `depth`.
    for (const int depth : {kSaxMaxElementDepth, kSaxMaxElementDepth + 1}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(depth));
      const int canvases = depth - 1 - c.below;
      std::string body = "Width=\"100\" Height=\"100\">";
      for (int i = 0; i < canvases; ++i) body += c.canvas;
      body += "<Path Fill=\"#FF000000\" Data=\"M 0,0 L 2,0 2,2 0,2 Z\"/>";
      for (int i = 0; i < canvases; ++i) body += "</Canvas>";
      body += "</FixedPage>";
      Outcome o;
      const size_t used = StackUsedOnAOneMebibyteThread([&] { o = ParsePage(body); });
      if (depth <= kSaxMaxElementDepth) {
        EXPECT_EQ(o.hr, S_OK);
        EXPECT_EQ(o.code, 0u) << std::hex << o.code << " " << o.text;
        EXPECT_TRUE(o.rendered);
      } else {
        EXPECT_EQ(o.hr, ZE_XML_E_TOO_DEEP);
        EXPECT_FALSE(o.rendered);
      }
      EXPECT_LT(used, kSmallShare);
    }
  }
}

// Nested groups hold their layers at once, siblings one after the other:
// the group layers of a page live within eight colour rasters of its
// printable area (200 x 100 here: 640 000 bytes; each group layer here
// takes 20 000), and past that the page fails with E_OUTOFMEMORY.
TEST(PageBuilder, GroupLayersLiveWithinThePageBudget) {
  auto nested = [](int levels) {
    std::string body = "Width=\"100\" Height=\"100\">";
    for (int i = 0; i < levels; ++i) body += "<Canvas Opacity=\"0.99\">";
    body += "<Path Fill=\"#FF000000\" Data=\"M 0,0 L 100,0 100,100 0,100 Z\"/>";
    for (int i = 0; i < levels; ++i) body += "</Canvas>";
    return body + "</FixedPage>";
  };
  auto siblings = [](int count) {
    std::string body = "Width=\"100\" Height=\"100\">";
    for (int i = 0; i < count; ++i)
      body += "<Canvas Opacity=\"0.99\"><Path Fill=\"#FF000000\" Data=\"M 0,0 L 100,0 100,100 0,100 Z\"/></Canvas>";
    return body + "</FixedPage>";
  };
  struct Case {
    const char* name;
    std::string page;
    bool fits;
  } cases[] = {
      {"8 nested groups", nested(8), true},
      {"40 nested groups", nested(40), false},
      {"40 groups side by side", siblings(40), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = ParsePage(c.page);
    EXPECT_EQ(o.hr, S_OK);
    EXPECT_EQ(o.rendered, c.fits);
    EXPECT_EQ(o.code, c.fits ? 0u : static_cast<uint32_t>(E_OUTOFMEMORY)) << std::hex << o.code;
  }
}

TEST(PageBuilder, ColourModeAndClipToPrintableArea) {
  // Only grey colours: a grey raster; a colour page: four bytes per pixel.
  Outcome grey = ParsePage("Width=\"100\" Height=\"100\"><Path Data=\"M 0,0 L 1,1\" Fill=\"#FF808080\"/></FixedPage>");
  EXPECT_EQ(grey.bytes_per_pixel, 1);
  Outcome colour = ParsePage("Width=\"100\" Height=\"100\"><Path Data=\"M 0,0 L 1,1\" Fill=\"#FF0000\"/></FixedPage>");
  EXPECT_EQ(colour.bytes_per_pixel, 4);
  Outcome grey_setting =
      ParsePage("Width=\"100\" Height=\"100\"><Path Data=\"M 0,0 L 1,1\" Fill=\"#FF0000\"/></FixedPage>", 200, FALSE);
  EXPECT_EQ(grey_setting.bytes_per_pixel, 1);
  // Wider than the printable width: margin + printable width, in 1/96 inch.
  Outcome wide = ParsePage("Width=\"500\" Height=\"100\"></FixedPage>", 200);
  EXPECT_EQ(wide.clip_width, 216);
  Outcome narrow = ParsePage("Width=\"150\" Height=\"100\"></FixedPage>", 200);
  EXPECT_EQ(narrow.clip_width, 150);
}

TEST(PageBuilder, PathsPrintInInkOnThePrintableArea) {
  // Printable area from (16, 16) at 96 dpi: the square (20, 20)-(40, 30)
  // covers raster pixels x 4..23, y 4..13.
  const std::string page = "Width=\"100\" Height=\"100\"><Path Data=\"M 20,20 L 40,20 40,30 20,30 Z\" Fill=\"#FF0000\"/>"
                           "<Path Data=\"M 20,60 L 40,60 30,80 Z\" Fill=\"#FF000000\"/></FixedPage>";
  Outcome colour = ParsePage(page);
  ASSERT_TRUE(colour.rendered);
  ASSERT_EQ(colour.raster.size(), size_t{200} * 100 * 4);
  auto ink = [&](const Outcome& o, int x, int y, int k) { return o.raster[(size_t(y) * 200 + x) * o.bytes_per_pixel + k]; };
  // Red: magenta and yellow, no cyan and no black; white is no ink.
  EXPECT_EQ(ink(colour, 4, 4, 0), 0);
  EXPECT_GT(ink(colour, 4, 4, 1), 200);
  EXPECT_GT(ink(colour, 23, 13, 2), 200);
  EXPECT_EQ(ink(colour, 23, 13, 3), 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ink(colour, 3, 4, k), 0);
    EXPECT_EQ(ink(colour, 24, 13, k), 0);
    EXPECT_EQ(ink(colour, 4, 14, k), 0);
  }
  EXPECT_GT(ink(colour, 14, 54, 0), 200) << "the triangle";
  // A grey page: one byte of black ink a pixel.
  Outcome grey = ParsePage(page, 200, FALSE);
  ASSERT_TRUE(grey.rendered);
  ASSERT_EQ(grey.raster.size(), size_t{200} * 100);
  EXPECT_GT(ink(grey, 14, 54, 0), 200);
  EXPECT_GT(ink(grey, 10, 10, 0), 0);
  EXPECT_EQ(ink(grey, 0, 0, 0), 0);
}

// A canvas whose content lies outside the printable area is passed over
// without rendering its paths; one with a clip of its own is always
// rendered. A clip around the whole page changes nothing else, so both
// must print the same pixels, for content just outside the edge, reaching
// in by its stroke, miter, curve or rotation, and far away.
TEST(PageBuilder, CanvasesOutsideThePrintableAreaPrintWhatTheyWouldHave) {
  // The printable area is (16, 16)-(216, 116) on the page; the page's clip
  // runs from (0, 0).
  const char* contents[] = {
      "<Path Data=\"M 217,20 L 230,20 230,40 217,40 Z\" Fill=\"#FF0000\"/>",
      "<Path Data=\"M 217.5,20 L 230,20 230,40 217.5,40 Z\" Fill=\"#FF0000\" Stroke=\"#FF00FF00\" StrokeThickness=\"5\" "
      "StrokeLineJoin=\"Bevel\"/>",
      "<Path Data=\"M 218,20 L 230,20 230,40 218,40 Z\" Stroke=\"#FF0000FF\" StrokeThickness=\"2\"/>",
      "<Path Data=\"M 240,48 L 217,50 240,52\" Stroke=\"#FF000000\" StrokeThickness=\"2\" StrokeMiterLimit=\"20\"/>",
      "<Path Data=\"M 240,48 L 217,50 240,52\" Stroke=\"#FF000000\" StrokeThickness=\"2\" StrokeLineJoin=\"Bevel\"/>",
      "<Path Data=\"M 220,50 A 8,8 0 0 1 220,66\" Stroke=\"#FF000000\" StrokeThickness=\"0.5\"/>",
      "<Path Data=\"M 220,50 A 8,8 0 0 0 220,66\" Stroke=\"#FF000000\" StrokeThickness=\"0.5\"/>",
      "<Path Data=\"M 222,50 C 200,50 200,60 222,60 Z\" Fill=\"#FF000000\"/>",
      "<Path Data=\"M 0,0 L 10,0 10,10 0,10 Z\" Fill=\"#FF000000\" RenderTransform=\"0.7071,0.7071,-0.7071,0.7071,222,40\"/>",
      "<Path Data=\"M 0,0 L 10,0 10,10 0,10 Z\" Fill=\"#FF000000\" RenderTransform=\"0.7071,0.7071,-0.7071,0.7071,228,40\"/>",
      "<Path Data=\"M 20,117 L 30,117 30,130 Z\" Fill=\"#FF000000\"/><Path Data=\"M -20,17 L -1,17 -1,30 Z\" "
      "Fill=\"#FF000000\"/>",
      "<Path Data=\"M 1e6,1e6 L 1e6,2e6 2e6,2e6 Z\" Fill=\"#FF000000\" Stroke=\"#FF000000\" StrokeThickness=\"5\"/>",
      "<Canvas RenderTransform=\"1,0,0,1,180,0\"><Path Data=\"M 40,20 L 47,20 47,40 Z\" Fill=\"#FF0000\"/></Canvas>",
      "<Canvas RenderTransform=\"1,0,0,1,170,0\"><Path Data=\"M 40,20 L 47,20 47,40 Z\" Fill=\"#FF0000\"/></Canvas>",
      "<Glyphs Opacity=\"0\" Fill=\"#FF000000\" FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"20\" OriginY=\"30\" "
      "UnicodeString=\"x\"/><Path Data=\"M 220,20 L 230,20 230,40 Z\" Fill=\"#FF0000\"/>",
  };
  int inked = 0, blank = 0;
  for (const char* c : contents) {
    const std::string open = "Width=\"300\" Height=\"200\"><Canvas";
    Outcome plain = ParsePage(open + ">" + c + "</Canvas></FixedPage>");
    Outcome clipped =
        ParsePage(open + " Clip=\"M -999,-999 L 9999,-999 9999,9999 -999,9999 Z\">" + c + "</Canvas></FixedPage>");
    ASSERT_TRUE(plain.rendered && clipped.rendered) << c;
    EXPECT_TRUE(plain.raster == clipped.raster) << c;
    const bool ink = std::any_of(plain.raster.begin(), plain.raster.end(), [](BYTE b) { return b != 0; });
    (ink ? inked : blank)++;
  }
  // Both kinds are among the cases.
  EXPECT_GE(inked, 4);
  EXPECT_GE(blank, 4);
}

TEST(PageBuilder, APageThatCannotBeDrawnRecordsTheRenderersCode) {
  // No display-list memory: the triangle's coverage cannot be made.
  SetPdlAllocFailure(0, 1 << 30);
  Outcome o = ParsePage("Width=\"100\" Height=\"100\"><Path Data=\"M 20,60 L 40,60 30,80 Z\" Fill=\"#FF000000\"/>"
                        "</FixedPage>");
  SetPdlAllocFailure(0, 0);
  EXPECT_EQ(o.hr, S_OK) << "the markup was read";
  EXPECT_FALSE(o.rendered) << "no blank page in its place";
  EXPECT_EQ(o.code, 0x8007000Eu);
  EXPECT_EQ(o.text, "Rasterize");
}

}  // namespace
}  // namespace zepxps
