// A page of text in embedded fonts (DejaVu Sans and Serif, as the package
// carries them) printed by xpsrip to PCL and held against mutool's drawing of
// the same page at 600 dpi without antialiasing: regular, bold, italic and
// bold italic simulations, a right-to-left run, a sideways run, explicit
// advances, a coloured run, a rotated run, runs large enough to go as
// outlines, a visual brush tiled with a run, runs filled with a visual
// brush at text and outline sizes, and a run whose glyph index
// lies beyond the font.
//
// Each run is compared inside its own box by where its ink lies (the shift
// that lays it best over mutool's, or for bold runs the edges of the inked
// box) and by how much ink it has. The two rasterisers hint and round glyph
// edges differently, so the comparison allows a pixel at the edges and a
// share of the ink.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"

namespace {

using namespace xpsrip_print;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string Glyphs(const char* font, double size, double x, double y, const std::string& extra, const std::string& text,
                const char* fill = "#FF000000") {
  return "<Glyphs Fill=\"" + std::string(fill) + "\" FontUri=\"/Resources/Fonts/" + font + ".ttf\" FontRenderingEmSize=\"" +
         std::to_string(size) + "\" OriginX=\"" + std::to_string(x) + "\" OriginY=\"" + std::to_string(y) + "\" " + extra +
         " UnicodeString=\"" + text + "\"/>";
}

// How a run's placement relates to mutool's. Bold runs advance by a further
// 0.02 em per glyph (mutool keeps the font's advances); sideways runs hang
// from the face's typographic ascender (mutool: the hhea ascender).
// A run that cannot be drawn (kNothing) prints nothing, and the runs
// measured in the same batch still print.
enum class Placement { kSame, kBold, kSideways, kNothing };

// One run of the page and the box (1/96 inch) that holds it alone.
struct TextRun {
  const char* name;
  std::string markup;
  double x0, y0, x1, y1;
  Placement placement;
  double em;    // em size, for the bold advances and the sideways origin
  int glyphs;   // inked glyphs, for the bold advances
};

// Horizontal stripes 4 units high, every 8 units.
constexpr const char* kStripes =
    "<VisualBrush Viewbox=\"0,0,8,8\" Viewport=\"0,0,8,8\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" "
    "TileMode=\"Tile\"><VisualBrush.Visual><Path Data=\"M 0,0 L 8,0 8,4 0,4 Z\" Fill=\"#FF000000\"/>"
    "</VisualBrush.Visual></VisualBrush>";

std::vector<TextRun> Runs() {
  const std::string fox = "the quick brown fox";
  const char* hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";
  using P = Placement;
  return {
      {"regular", Glyphs("Sans", 16, 120, 150, "", "Regular text: " + fox + " 0123456789"), 110, 125, 600, 160, P::kSame, 16, 0},
      {"bold simulation", Glyphs("Sans", 16, 120, 200, "StyleSimulations=\"BoldSimulation\"", "Bold: " + fox), 110, 175,
       600, 210, P::kBold, 16, 21},
      {"glyph index beyond the font", Glyphs("Sans", 16, 620, 150, "Indices=\"60000;60000\"", "XX"), 610, 125, 700,
       160, P::kNothing, 16, 0},
      {"italic simulation", Glyphs("Sans", 16, 120, 250, "StyleSimulations=\"ItalicSimulation\"", "Italic: " + fox), 110,
       225, 600, 260, P::kSame, 16, 0},
      {"bold italic simulation",
       Glyphs("Sans", 16, 120, 300, "StyleSimulations=\"BoldItalicSimulation\"", "Bold italic: " + fox), 110, 275, 600, 310,
       P::kBold, 16, 27},
      {"serif", Glyphs("Serif", 16, 120, 350, "", "Serif text: " + fox), 110, 325, 600, 360, P::kSame, 16, 0},
      {"right to left", Glyphs("Sans", 20, 560, 410, "BidiLevel=\"1\"", hebrew), 380, 385, 580, 420, P::kSame, 20, 0},
      {"coloured", Glyphs("Sans", 16, 120, 470, "", "Red text", "#FFC00000"), 110, 445, 300, 480, P::kSame, 16, 0},
      {"sideways", Glyphs("Sans", 16, 640, 470, "IsSideways=\"true\"", "Sideways"), 620, 440, 790, 500, P::kSideways, 16, 0},
      {"explicit advances", Glyphs("Sans", 16, 120, 530, "Indices=\";,150;,150;,150;,150;,150\"", "Spaced"), 110, 505, 500,
       540, P::kSame, 16, 0},
      {"rotated", Glyphs("Sans", 16, 0, 0, "RenderTransform=\"0.8660254,0.5,-0.5,0.8660254,640,560\"", "Rotated"),
       620, 530, 770, 650, P::kSame, 16, 0},
      {"outlines", Glyphs("Sans", 48, 120, 620, "", "Large 48"), 110, 570, 560, 635, P::kSame, 48, 0},
      {"bold outlines", Glyphs("Sans", 48, 120, 700, "StyleSimulations=\"BoldSimulation\"", "Large bold"), 110, 650, 600,
       715, P::kBold, 48, 9},
      // One glyph run drawn into every tile of a visual brush.
      {"visual brush tiles",
       "<Path Data=\"M 120,760 L 620,760 L 620,840 L 120,840 Z\"><Path.Fill><VisualBrush Viewbox=\"0,0,100,40\" "
       "Viewport=\"120,760,100,40\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" TileMode=\"Tile\">"
       "<VisualBrush.Visual>" + Glyphs("Sans", 16, 5, 28, "", "Tiles") +
           "</VisualBrush.Visual></VisualBrush></Path.Fill></Path>",
       110, 750, 630, 850, P::kSame, 16, 0},
      // Runs filled with a visual brush of stripes: glyph masks over the
      // tiles at text size, outlines over them at a large size.
      {"striped text",
       "<Glyphs FontUri=\"/Resources/Fonts/Sans.ttf\" FontRenderingEmSize=\"24\" OriginX=\"120\" OriginY=\"890\" "
       "UnicodeString=\"Striped text\"><Glyphs.Fill>" + std::string(kStripes) + "</Glyphs.Fill></Glyphs>",
       110, 860, 400, 900, P::kSame, 24, 0},
      {"striped outlines",
       "<Glyphs FontUri=\"/Resources/Fonts/Sans.ttf\" FontRenderingEmSize=\"48\" OriginX=\"120\" OriginY=\"960\" "
       "UnicodeString=\"Stripes\"><Glyphs.Fill>" + std::string(kStripes) + "</Glyphs.Fill></Glyphs>",
       110, 910, 400, 975, P::kSame, 48, 0},
  };
}

// Tolerances: the amount of ink of a run within 6% of mutool's, and, laid
// over mutool's at the best shift, at most 15% of its ink on one side only
// (the glyph edges, where hinting and the rasterisers' rounding differ).
constexpr double kDarkness = 0.06;
constexpr double kEdgeMismatch = 0.15;

class XpsripText : public XpsripPrintFixture {
 protected:
  std::string TextPackage() const {
    std::string page =
        "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"793.76\" Height=\"1122.56\" "
        "xml:lang=\"en-US\"><Path Data=\"M 48,48 L 96,48 L 96,96 L 48,96 Z\" Fill=\"#FF000000\"/>";
    for (const TextRun& r : Runs()) page += r.markup;
    page += "</FixedPage>";
    xt::PackageBuilder b;
    b.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"fdseq\" ContentType=\"application/vnd.ms-package.xps-fixeddocumentsequence+xml\"/>"
          "<Default Extension=\"fdoc\" ContentType=\"application/vnd.ms-package.xps-fixeddocument+xml\"/>"
          "<Default Extension=\"fpage\" ContentType=\"application/vnd.ms-package.xps-fixedpage+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/vnd.ms-printing.printticket+xml\"/>"
          "<Default Extension=\"ttf\" ContentType=\"application/vnd.ms-opentype\"/></Types>");
    for (const char* part : {"_rels/.rels", "_rels/FixedDocSeq.fdseq.rels", "Metadata/Job_PT.xml"})
      b.Add(part, Read(std::string("samples/sample/") + part));
    b.Add("FixedDocSeq.fdseq",
          "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    b.Add("Documents/1/FixedDoc.fdoc",
          "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
    b.Add("Documents/1/Pages/1.fpage", page);
    b.Add("Resources/Fonts/Sans.ttf", Read(kSans));
    b.Add("Resources/Fonts/Serif.ttf", Read(kSerif));
    return b.Write("xpsrip_text_page.xps");
  }
};

// The inked pixels of one box: how many, and their bounding box.
struct Ink {
  long long count = 0;
  long x0 = 1L << 30, y0 = 1L << 30, x1 = -1, y1 = -1;
  void Add(long x, long y) {
    ++count;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// Big-endian fields of a TrueType table, found through the table directory.
int ReadFontField(const std::string& font, const char* tag, size_t offset, bool is_signed) {
  auto u16 = [&](size_t at) { return at + 2 <= font.size() ? (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]) : 0; };
  auto u32 = [&](size_t at) { return (size_t(u16(at)) << 16) | size_t(u16(at + 2)); };
  const int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    const size_t entry = 12 + 16 * size_t(i);
    if (font.compare(entry, 4, tag) != 0) continue;
    const int v = u16(u32(entry + 8) + offset);
    return is_signed ? int16_t(v) : v;
  }
  return 0;
}

TEST_F(XpsripText, PageOfTextMatchesMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  if (!std::filesystem::exists(kSans) || !std::filesystem::exists(kSerif)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const std::string xps = TextPackage();
  const std::string pcl = dir_ + "/text.pcl", ppm = dir_ + "/text.ppm";
  ASSERT_EQ(Run("ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer samples/printer-pcl '" + xps +
                  "' -o '" + pcl + "'"),
            0)
      << Read(dir_ + "/console.txt");
  ASSERT_EQ(Run("mutool draw -A 0 -r 600 -o '" + ppm + "' '" + xps + "' 1"), 0) << Read(dir_ + "/console.txt");

  InkPlanes ink;
  std::string error;
  ASSERT_TRUE(DecodePcl(Read(pcl), &ink, &error)) << error;
  Rgb ref;
  ASSERT_TRUE(ReadPpm(Read(ppm), &ref));

  // Black and red both print full magenta; mutool's green channel says where.
  long ix, iy, rx, ry;
  ASSERT_TRUE(FindMark(ink.width, ink.height, [&](long x, long y) { return ink.Dot(1, x, y); }, &ix, &iy));
  ASSERT_TRUE(FindMark(ref.width, ref.height, [&](long x, long y) { return ref.At(x, y)[1] < 128; }, &rx, &ry));
  const long dx = rx - ix, dy = ry - iy;

  // Where a sideways run hangs from: the two ascenders of DejaVu Sans.
  const std::string sans = Read(kSans);
  const double units = ReadFontField(sans, "head", 18, false);
  const double ascender_gap = (ReadFontField(sans, "hhea", 4, true) - ReadFontField(sans, "OS/2", 68, true)) / units;

  const double scale = 600.0 / 96.0;
  for (const TextRun& run : Runs()) {
    SCOPED_TRACE(run.name);
    const long x0 = long(run.x0 * scale), y0 = long(run.y0 * scale), x1 = long(run.x1 * scale), y1 = long(run.y1 * scale);
    // The box's ink of both pictures, ours moved onto mutool's page.
    const long bw = x1 - x0, bh = y1 - y0;
    std::vector<char> theirs_ink(size_t(bw * bh)), ours_ink(size_t(bw * bh));
    Ink ours, theirs;
    for (long y = y0; y < y1; ++y)
      for (long x = x0; x < x1; ++x) {
        const long px = x - dx, py = y - dy;
        const size_t i = size_t((y - y0) * bw + (x - x0));
        if ((theirs_ink[i] = ref.At(x, y)[1] < 128)) theirs.Add(x, y);
        if ((ours_ink[i] = px >= 0 && py >= 0 && px < ink.width && py < ink.height && ink.Dot(1, px, py))) ours.Add(x, y);
      }
    auto ours_at = [&](long x, long y) {
      return x >= x0 && x < x1 && y >= y0 && y < y1 && ours_ink[size_t((y - y0) * bw + (x - x0))];
    };
    if (run.placement == Placement::kNothing) {
      EXPECT_EQ(ours.count, 0);
      continue;
    }
    ASSERT_GT(theirs.count, 500) << "the reference drew the run";
    ASSERT_GT(ours.count, 0) << "the run printed";
    const double darkness = double(ours.count) / double(theirs.count) - 1;

    if (run.placement == Placement::kBold) {
      // The first glyph in place, the line as tall, and as much longer as the
      // wider advances make it.
      const double growth = 0.02 * run.em * scale * run.glyphs;
      std::printf("%-24s ink %+.3f  left %+ld top %+ld bottom %+ld  longer by %ld of at most %.0f\n", run.name, darkness,
                  ours.x0 - theirs.x0, ours.y0 - theirs.y0, ours.y1 - theirs.y1, ours.x1 - theirs.x1, growth);
      EXPECT_LE(std::labs(ours.x0 - theirs.x0), 3);
      EXPECT_LE(std::labs(ours.y0 - theirs.y0), 3);
      EXPECT_LE(std::labs(ours.y1 - theirs.y1), 3);
      EXPECT_GE(ours.x1 - theirs.x1, 0);
      EXPECT_LE(ours.x1 - theirs.x1, growth + 3);
    } else {
      // The shift that lays our ink best over mutool's, searched around the
      // expected one: it must be the expected one within a pixel, and what
      // still differs stays at the glyphs' edges.
      const long ex = run.placement == Placement::kSideways ? std::lround(-ascender_gap * run.em * scale) : 0;
      long best = -1, bx = 0, by = 0;
      for (long sy = -4; sy <= 4; ++sy)
        for (long sx = ex - 4; sx <= ex + 4; ++sx) {
          long differ = 0;
          for (long y = y0; y < y1; ++y)
            for (long x = x0; x < x1; ++x) differ += theirs_ink[size_t((y - y0) * bw + (x - x0))] != ours_at(x + sx, y + sy);
          if (best < 0 || differ < best) best = differ, bx = sx, by = sy;
        }
      const double mismatch = double(best) / double(theirs.count);
      std::printf("%-24s ink %+.3f  best shift %+ld %+ld (expected %+ld 0)  differing %.3f of the ink\n", run.name,
                  darkness, bx, by, ex, mismatch);
      EXPECT_LE(std::labs(bx - ex), 1);
      EXPECT_LE(std::labs(by), 1);
      EXPECT_LE(mismatch, kEdgeMismatch);
    }
    EXPECT_LE(std::fabs(darkness), kDarkness);
  }
}

}  // namespace
