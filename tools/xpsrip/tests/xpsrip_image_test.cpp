// Image brushes on a printed page: PNG, TIFF and HD Photo images placed on
// an XPS page, untiled, tiled with mirroring and with an alpha channel over a
// colour, printed by xpsrip to PCL and held against mutool's drawing of the
// same page (with the PNG where the printed page has the HD Photo, which
// mutool does not read) at the same resolution without antialiasing.
//
// The images are drawn one image pixel to one device pixel, so neither side
// resamples them and both pictures have the same flat blocks. Inks are the
// complements of mutool's RGB, as on the page of paths; solid inks must
// match dot for dot away from block edges, graded ones by dot density.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"

namespace {

using namespace xpsrip_print;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// ---- a PNG writer of stored deflate blocks (the decoder is what is tested)

uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string Be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const char* type, const std::string& data) {
  const std::string body = type + data;
  return Be32(uint32_t(data.size())) + body + Be32(Crc32(body));
}

std::string Zlib(const std::string& raw) {
  std::string out = "\x78\x01";
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    out += char(last ? 1 : 0);
    out += char(n & 0xFF), out += char(n >> 8), out += char(~n & 0xFF), out += char((~n >> 8) & 0xFF);
    out += raw.substr(at, n);
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  return out + Be32(b << 16 | a);
}

// Pixels row by row, 3 or 4 bytes each.
std::string Png(int w, int h, int channels, const std::string& pixels) {
  std::string raw;
  for (int y = 0; y < h; ++y) raw += '\0' + pixels.substr(size_t(y) * w * channels, size_t(w) * channels);
  const std::string ihdr = Be32(uint32_t(w)) + Be32(uint32_t(h)) + std::string{8, char(channels == 4 ? 6 : 2), 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + Chunk("IDAT", Zlib(raw)) + Chunk("IEND", "");
}

// A baseline little-endian RGB TIFF, uncompressed, one strip, 96 dpi.
std::string Tiff(int w, int h, const std::string& pixels) {
  const auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const uint32_t entries = 12, ifd = 8, extra = ifd + 2 + entries * 12 + 4;  // bits, then the two resolutions
  const uint32_t data = extra + 6 + 16;
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return le16(tag) + le16(type) + le32(count) + (type == 3 && count == 1 ? le16(value) + le16(0) : le32(value));
  };
  std::string t = "II" + le16(42) + le32(ifd) + le16(entries);
  t += entry(256, 3, 1, uint32_t(w)) + entry(257, 3, 1, uint32_t(h)) + entry(258, 3, 3, extra) + entry(259, 3, 1, 1) +
       entry(262, 3, 1, 2) + entry(273, 4, 1, data) + entry(277, 3, 1, 3) + entry(278, 3, 1, uint32_t(h)) +
       entry(279, 4, 1, uint32_t(pixels.size())) + entry(282, 5, 1, extra + 6) + entry(283, 5, 1, extra + 14) +
       entry(296, 3, 1, 2) + le32(0);
  t += le16(8) + le16(8) + le16(8) + le32(96) + le32(1) + le32(96) + le32(1);
  return t + pixels;
}

// ---- the page

using Colour = std::array<unsigned char, 3>;

// 4 x 3 blocks of 60 pixels: the six primaries and secondaries, black,
// white and four graded colours.
const Colour kBlocks[12] = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255},   {0, 255, 255},
                            {255, 0, 255},   {255, 255, 0},   {0, 0, 0},     {255, 255, 255},
                            {128, 128, 128}, {64, 192, 32},   {255, 128, 0}, {200, 200, 255}};
constexpr int kBlock = 60, kW = 4 * kBlock, kH = 3 * kBlock;

std::string BlockPixels() {
  std::string p;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Colour& c = kBlocks[(y / kBlock) * 4 + x / kBlock];
      p.append(reinterpret_cast<const char*>(c.data()), 3);
    }
  return p;
}

// One row of 60-pixel blocks of white at alphas 255, 128, 0 and 200.
std::string AlphaPixels() {
  const unsigned char alphas[4] = {255, 128, 0, 200};
  std::string p;
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kW; ++x) p += std::string{char(0), char(0), char(255), char(alphas[x / kBlock])};
  return p;
}

// Units of 1/96 inch; at 600 dpi one unit is 6.25 pixels, so an image of n
// pixels spans n x 0.16 units and positions at multiples of 16 units fall on
// whole pixels.
std::string PageMarkup(const std::string& blocks) {
  const std::string size = std::to_string(kW * 0.16) + "," + std::to_string(kH * 0.16);
  return "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"793.76\" Height=\"1122.56\" "
         "xml:lang=\"en-US\">"
         "<Path Data=\"M 48,48 L 96,48 L 96,96 L 48,96 Z\" Fill=\"#FF000000\"/>"
         // Untiled, as large as the path.
         "<Path Data=\"M 160,160 L 198.4,160 L 198.4,188.8 L 160,188.8 Z\"><Path.Fill>"
         "<ImageBrush ImageSource=\"" + blocks + "\" Viewbox=\"0,0," + std::to_string(kW) + "," + std::to_string(kH) +
         "\" ViewboxUnits=\"Absolute\" Viewport=\"160,160," + size + "\" ViewportUnits=\"Absolute\"/>"
         "</Path.Fill></Path>"
         // A 2 x 2 block part of the image mirrored both ways over a larger
         // area, the viewport's own tile inside it.
         "<Path Data=\"M 320,160 L 480,160 L 480,320 L 320,320 Z\"><Path.Fill>"
         "<ImageBrush ImageSource=\"" + blocks + "\" Viewbox=\"60,0,120,120\" ViewboxUnits=\"Absolute\" "
         "Viewport=\"339.2,179.2,19.2,19.2\" ViewportUnits=\"Absolute\" TileMode=\"FlipXY\"/>"
         "</Path.Fill></Path>"
         // Blue through four alphas over red.
         "<Path Data=\"M 160,400 L 208,400 L 208,416 L 160,416 Z\" Fill=\"#FFFF0000\"/>"
         "<Path Data=\"M 160,400 L 198.4,400 L 198.4,409.6 L 160,409.6 Z\"><Path.Fill>"
         "<ImageBrush ImageSource=\"/Documents/1/Resources/alpha.png\" Viewbox=\"0,0," + std::to_string(kW) + "," +
         std::to_string(kBlock) + "\" ViewboxUnits=\"Absolute\" Viewport=\"160,400," + std::to_string(kW * 0.16) +
         "," + std::to_string(kBlock * 0.16) + "\" ViewportUnits=\"Absolute\"/>"
         "</Path.Fill></Path>"
         "</FixedPage>";
}

class XpsripImagePrint : public XpsripPrintFixture {
 protected:
  // The sample's parts with the page and its two images.
  std::string ImagePackage(const std::string& name, const std::string& blocksUri, const std::string& blocksPart) const {
    xt::PackageBuilder b;
    std::string types = Read("samples/sample/[Content_Types].xml");
    types.replace(types.find("</Types>"), 8,
                  "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                  "<Default Extension=\"wdp\" ContentType=\"image/vnd.ms-photo\"/>"
                  "<Default Extension=\"tif\" ContentType=\"image/tiff\"/></Types>");
    b.Add("[Content_Types].xml", types);
    for (const char* part : {"_rels/.rels", "_rels/FixedDocSeq.fdseq.rels"})
      b.Add(part, Read(std::string("samples/sample/") + part));
    b.Add("Metadata/Job_PT.xml", ColourMatchingTicket());
    b.Add("FixedDocSeq.fdseq",
          "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    b.Add("Documents/1/FixedDoc.fdoc",
          "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
    b.Add("Documents/1/Pages/1.fpage", PageMarkup(blocksUri));
    b.Add(blocksUri.substr(1), blocksPart);
    b.Add("Documents/1/Resources/alpha.png", Png(kW, kBlock, 4, AlphaPixels()));
    return b.Write(name);
  }

  void Print(const std::string& xps, InkPlanes* ink) {
    const std::string pcl = dir_ + "/page.pcl";
    ASSERT_EQ(Run("ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer samples/printer-pcl '" + xps +
                  "' -o '" + pcl + "'"),
              0)
        << Read(dir_ + "/console.txt");
    std::string error;
    ASSERT_TRUE(DecodePcl(Read(pcl), ink, &error)) << error;
  }

  void Draw(const std::string& xps, Rgb* ref) {
    const std::string ppm = dir_ + "/page.ppm";
    ASSERT_EQ(Run("mutool draw -A 0 -r 600 -o '" + ppm + "' '" + xps + "' 1"), 0) << Read(dir_ + "/console.txt");
    ASSERT_TRUE(ReadPpm(Read(ppm), ref));
  }

  // Dot-for-dot and density comparison of the printed inks with the
  // converted drawing, over the image areas only.
  void Compare(const InkPlanes& ink, const Rgb& ref, const char* what) {
    long ix, iy, rx, ry;
    ASSERT_TRUE(FindInkCorner(ink, 3, &ix, &iy));
    ASSERT_TRUE(FindMark(ref.width, ref.height, [&](long x, long y) { return ref.At(x, y)[0] < 128; }, &rx, &ry));
    const long dx = rx - ix, dy = ry - iy;
    PrinterColours printer;
    std::string error;
    ASSERT_TRUE(printer.Load(dir_ + "/root", &error)) << error;
    // Blue through alphas 128 and 200 over red.
    const std::vector<Translucent> alphas = {{{0, 0, 255}, 128 / 255.0, {255, 0, 0}},
                                             {{0, 0, 255}, 200 / 255.0, {255, 0, 0}}};
    const auto edge = [&](long x, long y) {
      const unsigned char* c = ref.At(x + dx, y + dy);
      for (long b = -2; b <= 2; ++b)
        for (long a = -2; a <= 2; ++a)
          if (std::memcmp(ref.At(x + dx + a, y + dy + b), c, 3) != 0) return true;
      return false;
    };
    // The image areas of the page, in drawing pixels.
    const long areas[3][4] = {{1000, 1000, 1240, 1180}, {2000, 1000, 3000, 2000}, {1000, 2500, 1240, 2560}};
    long long solid = 0, wrong = 0;
    std::map<std::pair<int, int>, std::pair<long long, long long>> graded;
    for (const auto& r : areas) {
      for (long y = r[1]; y < r[3]; ++y) {
        for (long x = r[0]; x < r[2]; ++x) {
          const long px = x - dx, py = y - dy;
          if (px < 2 || py < 2 || px >= ink.width - 2 || py >= ink.height - 2 || edge(px, py)) continue;
          for (int p = 0; p < 4; ++p) {
            const int e = ReferenceInk(printer, ref.At(x, y), alphas, p);
            const bool dot = ink.Dot(p, px, py);
            if (e == 0 || e == 255) {
              ++solid;
              wrong += dot != (e == 255);
            } else {
              auto& g = graded[{p, e}];
              ++g.first;
              g.second += dot;
            }
          }
        }
      }
    }
    EXPECT_GT(solid, 500000) << what;
    EXPECT_LE(wrong * 1000, solid) << what << ": " << wrong << " of " << solid << " solid plane pixels differ";
    std::printf("%s: solid plane pixels %lld, differing %lld\n", what, solid, wrong);
    int levels = 0;
    for (const auto& [key, count] : graded) {
      if (count.first < 2000) continue;
      ++levels;
      const double density = double(count.second) / double(count.first);
      std::printf("%s: plane %d ink %3d: %lld pixels, density %.4f (ink %.4f)\n", what, key.first, key.second,
                  count.first, density, key.second / 255.0);
      EXPECT_NEAR(density, key.second / 255.0, 0.05) << what << " plane " << key.first << " ink " << key.second;
    }
    EXPECT_GE(levels, 4) << what << ": graded blocks and alphas";
  }
};

TEST_F(XpsripImagePrint, PngImagesMatchMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  const std::string xps =
      ImagePackage("xpsrip_image_png.xps", "/Documents/1/Resources/blocks.png", Png(kW, kH, 3, BlockPixels()));
  InkPlanes ink;
  Rgb ref;
  Print(xps, &ink);
  Draw(xps, &ref);
  Compare(ink, ref, "png");
}

TEST_F(XpsripImagePrint, TiffImagesMatchMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  const std::string xps =
      ImagePackage("xpsrip_image_tif.xps", "/Documents/1/Resources/blocks.tif", Tiff(kW, kH, BlockPixels()));
  InkPlanes ink;
  Rgb ref;
  Print(xps, &ink);
  Draw(xps, &ref);
  Compare(ink, ref, "tiff");
}

TEST_F(XpsripImagePrint, HdPhotoImagesMatchMutoolsDrawingOfTheSamePixels) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  if (std::system("command -v JxrEncApp > /dev/null 2>&1") != 0) GTEST_SKIP() << "JxrEncApp (libjxr-tools) is not installed";
  const std::string pnm = dir_ + "/blocks.pnm", wdp = dir_ + "/blocks.wdp";
  Write(pnm, "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n" + BlockPixels());
  ASSERT_EQ(Run("JxrEncApp -i '" + pnm + "' -o '" + wdp + "' -q 1"), 0) << Read(dir_ + "/console.txt");
  InkPlanes ink;
  Rgb ref;
  Print(ImagePackage("xpsrip_image_wdp.xps", "/Documents/1/Resources/blocks.wdp", Read(wdp)), &ink);
  Draw(ImagePackage("xpsrip_image_png.xps", "/Documents/1/Resources/blocks.png", Png(kW, kH, 3, BlockPixels())), &ref);
  Compare(ink, ref, "hd photo");
}

}  // namespace
