// A page of filled and stroked paths in solid and translucent colours printed
// by xpsrip to PCL, decoded back into its four halftoned ink planes and held
// against mutool's drawing of the same page at the same resolution without
// antialiasing.
//
// The colour page converts colours to complementary inks (C = 255 - R,
// M = 255 - G, Y = 255 - B, no black), and blends in ink space, which is the
// complement of blending in RGB; the reference inks are mutool's RGB mapped
// the same way. The halftone turns ink 0 into no dot and ink 255 into a dot
// everywhere, so solid areas must match dot for dot; graded areas are held
// by their dot density.

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/pipeline_fixture.h"
#include "xpsripfilter/pcl/tests/method131_decoder.h"

namespace {

namespace xt = ze::xps::test;
using zepxps::testing_decoder::Method131Decoder;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test page (1/96 inch): a registration square in opaque black, an
// opaque red rectangle under a half-transparent green one, a stroked blue
// triangle with round joins, a stroke of opacity 0.5, an even-odd star, and
// a canvas of opacity 0.5 clipped to a circle. (mutool applies a path's or
// canvas's opacity to each fill and stroke on its own, where the printer
// applies it once to the group; the page keeps such parts apart.)
constexpr const char* kPage =
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"793.76\" Height=\"1122.56\" "
    "xml:lang=\"en-US\">"
    "<Path Data=\"M 48,48 L 96,48 L 96,96 L 48,96 Z\" Fill=\"#FF000000\"/>"
    "<Path Data=\"M 150,150 L 400,150 L 400,300 L 150,300 Z\" Fill=\"#FFFF0000\"/>"
    "<Path Data=\"M 300,250 L 500,250 L 500,400 L 300,400 Z\" Fill=\"#8000FF00\"/>"
    "<Path Data=\"M 200,450 L 600,450 L 450,700 Z\" Stroke=\"#FF0000FF\" StrokeThickness=\"12\" "
    "StrokeLineJoin=\"Round\"/>"
    "<Path Data=\"M 150,750 L 450,750 L 450,950 L 150,950 Z\" Stroke=\"#FFFF00FF\" StrokeThickness=\"24\" "
    "Opacity=\"0.5\"/>"
    "<Path Data=\"F 0 M 600,150 L 660,330 L 500,220 L 700,220 L 540,330 Z\" Fill=\"#FF202020\"/>"
    "<Canvas Opacity=\"0.5\" Clip=\"M 520,800 A 100,100 0 1 1 720,800 A 100,100 0 1 1 520,800 Z\">"
    "<Path Data=\"M 500,680 L 740,680 L 740,800 L 500,800 Z\" Fill=\"#FFFFFF00\"/>"
    "<Path Data=\"M 500,800 L 740,800 L 740,920 L 500,920 Z\" Fill=\"#FF00FFFF\"/>"
    "</Canvas>"
    "</FixedPage>";

// Four ink planes of one page, one bit a pixel, most significant bit left.
struct InkPlanes {
  long width = 0, height = 0, row_bytes = 0;
  std::vector<std::vector<BYTE>> planes;  // C, M, Y, K
  bool Dot(int plane, long x, long y) const {
    return (planes[plane][size_t(y) * row_bytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

// The raster of the first page of a PCL job: 1-bit method-131 plane
// transfers, V for C, M, Y and W for K, a band of 128 rows each, each band's
// code starting from a fresh decoder.
bool DecodePcl(const std::string& job, InkPlanes* out, std::string* error) {
  if (job.find("\x1b*b131M") == std::string::npos) return *error = "no 1-bit method-131 raster", false;
  std::smatch m;
  const std::regex width("\x1b\\*r([0-9]+)S");
  if (!std::regex_search(job, m, width)) return *error = "no raster width", false;
  out->width = std::stol(m[1]);
  out->row_bytes = out->width / 8;
  size_t at = size_t(m.position(0) + m.length(0));
  const size_t end = job.find("\x1b*rC", at);
  if (end == std::string::npos) return *error = "no end of raster", false;
  out->planes.assign(4, {});
  const std::string transfer = "\x1b*b";
  int plane = 0;
  while ((at = job.find(transfer, at)) < end) {
    size_t p = at + transfer.size();
    size_t count = 0;
    while (p < end && job[p] >= '0' && job[p] <= '9') count = count * 10 + size_t(job[p++] - '0');
    if (p >= end || (job[p] != 'V' && job[p] != 'W')) return *error = "unexpected command", false;
    const bool last = job[p] == 'W';
    ++p;
    if (p + count > end) return *error = "transfer beyond the raster", false;
    const std::vector<BYTE> code(job.begin() + long(p), job.begin() + long(p + count));
    Method131Decoder decoder(size_t(out->row_bytes), false);
    size_t pos = 0;
    std::vector<BYTE> row;
    for (int r = 0; r < 128; ++r) {
      if (!decoder.DecodeRow(code, &pos, &row)) return *error = "bad method-131 code", false;
      out->planes[size_t(plane)].insert(out->planes[size_t(plane)].end(), row.begin(), row.end());
    }
    at = p + count;
    plane = last ? 0 : plane + 1;
    if (plane > 3) return *error = "more than four planes", false;
  }
  out->height = long(out->planes[0].size()) / out->row_bytes;
  for (const auto& pl : out->planes)
    if (long(pl.size()) != out->height * out->row_bytes) return *error = "planes of different heights", false;
  return true;
}

// A binary PPM (P6, maxval 255) as mutool writes it.
struct Rgb {
  long width = 0, height = 0;
  std::string pixels;
  const unsigned char* At(long x, long y) const {
    return reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
  }
};

bool ReadPpm(const std::string& bytes, Rgb* out) {
  size_t p = 0;
  std::string fields[4];
  for (std::string& f : fields) {
    while (p < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[p]))) ++p;
    while (p < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[p]))) f += bytes[p++];
  }
  if (fields[0] != "P6" || fields[3] != "255" || p >= bytes.size()) return false;
  out->width = std::stol(fields[1]);
  out->height = std::stol(fields[2]);
  out->pixels = bytes.substr(p + 1);
  return out->pixels.size() == size_t(out->width) * size_t(out->height) * 3;
}

// The top-left pixel of the first fully inked 8 x 8 cell scanning rows.
bool FindMark(long width, long height, auto inked, long* x, long* y) {
  for (long j = 0; j + 8 < height; ++j)
    for (long i = 0; i + 8 < width; ++i) {
      if (!inked(i, j)) continue;
      bool full = true;
      for (long b = 0; b < 8 && full; ++b)
        for (long a = 0; a < 8 && full; ++a) full = inked(i + a, j + b);
      if (full) return *x = i, *y = j, true;
    }
  return false;
}

class XpsripPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xpsrip_print_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    xpsrip_ = std::string(bin) + "/xpsrip";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The sample's package parts with one document of the test page.
  std::string Package() const {
    xt::PackageBuilder b;
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "_rels/FixedDocSeq.fdseq.rels", "Metadata/Job_PT.xml"})
      b.Add(part, Read(std::string("samples/sample/") + part));
    b.Add("FixedDocSeq.fdseq",
          "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    b.Add("Documents/1/FixedDoc.fdoc",
          "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
    b.Add("Documents/1/Pages/1.fpage", kPage);
    return b.Write("xpsrip_print_page.xps");
  }

  int Run(const std::string& cmd) const {
    const int rc = std::system((cmd + " > '" + dir_ + "/console.txt' 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  std::string dir_, xpsrip_;
};

TEST_F(XpsripPrint, PageOfPathsMatchesMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  const std::string xps = Package();
  const std::string pcl = dir_ + "/page.pcl", ppm = dir_ + "/page.ppm";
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

  // The printable area starts at the paper's margins: the registration
  // square places one picture on the other.
  long ix, iy, rx, ry;
  ASSERT_TRUE(FindMark(ink.width, ink.height, [&](long x, long y) { return ink.Dot(0, x, y) && ink.Dot(2, x, y); },
                       &ix, &iy));
  ASSERT_TRUE(FindMark(ref.width, ref.height, [&](long x, long y) { return ref.At(x, y)[0] < 128; }, &rx, &ry));
  const long dx = rx - ix, dy = ry - iy;
  EXPECT_GT(dx, 0);
  EXPECT_GT(dy, 0);

  // Reference ink of a plane at a printed pixel; K is never used.
  auto expected = [&](int plane, long x, long y) -> int { return plane == 3 ? 0 : 255 - ref.At(x + dx, y + dy)[plane]; };
  // Pixels within two of a colour change are edges, where the two
  // rasterisers may round a boundary pixel differently.
  auto edge = [&](long x, long y) {
    const unsigned char* c = ref.At(x + dx, y + dy);
    for (long b = -2; b <= 2; ++b)
      for (long a = -2; a <= 2; ++a)
        if (std::memcmp(ref.At(x + dx + a, y + dy + b), c, 3) != 0) return true;
    return false;
  };
  const long w = std::min(ink.width, ref.width - dx) - 2, h = std::min(ink.height, ref.height - dy) - 2;
  ASSERT_GT(w, 4000);
  ASSERT_GT(h, 6000);

  // Solid pixels dot for dot; graded pixels summed per plane and level.
  long long solid = 0, solidWrong = 0, edges = 0, inked = 0;
  std::map<std::pair<int, int>, std::pair<long long, long long>> graded;  // (plane, level) -> (pixels, dots)
  for (long y = 2; y < h; ++y) {
    for (long x = 2; x < w; ++x) {
      if (edge(x, y)) {
        ++edges;
        continue;
      }
      for (int p = 0; p < 4; ++p) {
        const int e = expected(p, x, y);
        const bool dot = ink.Dot(p, x, y);
        inked += dot;
        if (e == 0 || e == 255) {
          ++solid;
          solidWrong += dot != (e == 255);
        } else {
          auto& g = graded[{p, e}];
          ++g.first;
          g.second += dot;
        }
      }
    }
  }
  EXPECT_GT(inked, 1000000) << "the page printed ink";
  EXPECT_GT(solid, 100000000);
  // Tolerance: at most 0.1% of solid plane pixels away from edges differ.
  EXPECT_LE(solidWrong * 1000, solid) << solidWrong << " of " << solid << " solid plane pixels differ";
  std::printf("solid plane pixels %lld, differing %lld; edge pixels %lld\n", solid, solidWrong, edges);
  // Each graded level covering a real area prints a dot density within 0.05
  // of its ink amount.
  int levels = 0;
  for (const auto& [key, count] : graded) {
    if (count.first < 20000) continue;
    ++levels;
    const double density = double(count.second) / double(count.first);
    std::printf("plane %d ink %3d: %lld pixels, density %.4f (ink %.4f)\n", key.first, key.second, count.first,
                density, key.second / 255.0);
    EXPECT_NEAR(density, key.second / 255.0, 0.05) << "plane " << key.first << " ink " << key.second;
  }
  EXPECT_GE(levels, 3) << "translucent areas of several ink levels";
}

}  // namespace
