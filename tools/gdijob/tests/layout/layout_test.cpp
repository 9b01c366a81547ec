// Jobs printed through an application DC (gdijob --ui ZEBJ_UI) on both
// sample printers, read back with the PCL 5 / HP-GL/2 renderer and compared
// with the sheet the layout describes: each page's drawing (gdijob --png)
// placed in its cell as the layout's rules put it. A page carries its own
// colour, a border, its number as a row of squares and pictures drawn
// smaller than, mirrored against and larger than their pixels.

#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gdijob/tests/reader/pcl_render.h"

namespace {

namespace fs = std::filesystem;
using ze::testing::kRenderDpi;
using ze::testing::RenderedJob;
using ze::testing::RenderedSide;
using ze::testing::RenderJob;

std::string Bin() {
  const char* b = std::getenv("ZE_BUILD_BIN");
  return b ? b : "build/bin";
}
std::string Source() {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  return s ? s : ".";
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Image {
  int width = 0, height = 0;
  int fullWidth = 0, fullHeight = 0;  // the page's own pixels
  std::vector<float> rgb;  // 0..1
  float At(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

// A page image at 600 dpi, read at 75 dpi (the mean of each 8 x 8 block;
// a part block at the right or bottom edge is left off).
bool ReadPng(const fs::path& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
  constexpr int kBlock = 600 / kRenderDpi;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  out->width = w / kBlock, out->height = h / kBlock;
  out->fullWidth = w, out->fullHeight = h;
  out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0.f);
  for (int y = 0; y < out->height * kBlock; ++y)
    for (int x = 0; x < out->width * kBlock; ++x)
      for (int c = 0; c < 3; ++c)
        out->rgb[(static_cast<size_t>(y / kBlock) * out->width + x / kBlock) * 3 + c] +=
            buffer[(static_cast<size_t>(y) * w + x) * 3 + c] / (255.f * kBlock * kBlock);
  return true;
}

void WritePng(const fs::path& path, int w, int h, const std::vector<float>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w), image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> b(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) b[i] = static_cast<unsigned char>(std::lround(rgb[i] * 255));
  png_image_write_to_file(&image, path.c_str(), 0, b.data(), 0, nullptr);
}

// A 24-bit BMP, 120 x 80: left half red, right half blue, a black bar along
// its top rows, so that a mirror or a flip shows.
void WriteBmp(const fs::path& path) {
  const int w = 120, h = 80, stride = w * 3;
  std::string f(54 + static_cast<size_t>(stride) * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, 24);
  for (int y = 0; y < h; ++y)      // bottom row first
    for (int x = 0; x < w; ++x) {  // B, G, R
      const size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      const bool top = y >= h - 16;
      f[at] = top ? 0 : x < w / 2 ? 0 : char(255);
      f[at + 1] = 0;
      f[at + 2] = top ? 0 : x < w / 2 ? char(255) : 0;
    }
  std::ofstream(path, std::ios::binary) << f;
}

struct PageLook {
  const char* colour;  // RRGGBB
  float r, g, b;
};
const PageLook kPages[9] = {{"FF0000", 1, 0, 0},   {"00C000", 0, 0.75f, 0}, {"0000FF", 0, 0, 1},
                            {"FFC000", 1, 0.75f, 0}, {"C000C0", 0.75f, 0, 0.75f}, {"00C0C0", 0, 0.75f, 0.75f},
                            {"804000", 0.5f, 0.25f, 0}, {"808080", 0.5f, 0.5f, 0.5f}, {"000080", 0, 0, 0.5f}};

// The script: each page's colour block, its border, its number as squares
// and the pictures, in page pixels of a W x H page.
std::string Script(int pages, int w, int h, bool oversize = false, bool plain = false) {
  std::ostringstream s;
  s << "startdoc layout\n";
  for (int k = 0; k < pages; ++k) {
    s << "page\n";
    if (plain) {
      s << "fill 0 0 1 1 FFFFFF\n";
      continue;
    }
    const int m = w / 20;
    s << "fill " << m << ' ' << m << ' ' << w - m << ' ' << h / 2 << ' ' << kPages[k].colour << '\n';
    const int t = w / 80;  // the border
    s << "fill " << t << ' ' << t << ' ' << w - t << ' ' << 2 * t << " 000000\n";
    s << "fill " << t << ' ' << h - 2 * t << ' ' << w - t << ' ' << h - t << " 000000\n";
    s << "fill " << t << ' ' << t << ' ' << 2 * t << ' ' << h - t << " 000000\n";
    s << "fill " << w - 2 * t << ' ' << t << ' ' << w - t << ' ' << h - t << " 000000\n";
    const int q = w / 24;  // the number: k + 1 squares
    for (int n = 0; n <= k; ++n)
      s << "fill " << m + n * 2 * q << ' ' << h / 2 + q << ' ' << m + n * 2 * q + q << ' ' << h / 2 + 2 * q
        << " 000000\n";
    // The pictures: 120 x 80 pixels drawn at half, mirrored at a sixth of
    // the page's width and enlarged to a quarter of it, inside the page.
    const int y = h * 3 / 4, q4 = w / 4, q6 = w / 6;
    s << "picture p.bmp " << m << ' ' << y << ' ' << m + 60 << ' ' << y + 40 << '\n';
    s << "picture p.bmp " << w / 2 << ' ' << y << ' ' << w / 2 - q6 << ' ' << y + q6 * 2 / 3 << '\n';
    s << "picture p.bmp " << w / 2 + m << ' ' << y << ' ' << w / 2 + m + q4 << ' ' << y + q4 * 2 / 3 << '\n';
    // Oversize: a picture reaching a third of the page's width past each
    // side, below the page's number.
    if (oversize) s << "picture p.bmp " << -w / 3 << ' ' << h * 6 / 10 << ' ' << w * 4 / 3 << ' ' << h * 72 / 100 << '\n';
  }
  s << "enddoc\n";
  return s.str();
}

struct Layout {
  const char* name;
  const char* printer;
  bool landscape;
  int nupIndex;  // 0..6: 1, 2, 4, 6, 8, 9, 16 pages a side
  int pages;
  unsigned order;  // 0: the default
  bool mono = false;
  int binding = 0;  // the binding edge (1 left, 2 top, 3 right, 4 bottom), 0 none
  int duplex = 0;   // dmDuplex, 0 the model's default
  int layout = 0;   // 0 n-up, 1 booklet, 2 poster
  int poster = 0;   // the poster size index: 1 2 x 2, 2 3 x 3
  unsigned bookletFlags = 0;
  unsigned posterFlags = 0;  // added to the default's: 0x4 cut marks, 0x8 the overlap width
  bool oversize = false;     // a picture wider than the page
  bool watermark = false;    // the DEVMODE's text watermark on every page
  bool plain = false;        // white pages (nothing over the sheet's own marks)
};

// The DEVMODE's text watermark on every page: CONFIDENTIAL in `face`, grey,
// along the diagonal.
void PutWatermark(std::string& d, const std::u16string& face) {
  auto put = [&](size_t at, uint32_t v, size_t n) { std::memcpy(&d[at], &v, n); };
  auto text = [&](size_t at, size_t chars, const std::u16string& s) {
    std::memset(&d[at], 0, chars * 2);
    std::memcpy(&d[at], s.data(), std::min(chars - 1, s.size()) * 2);
  };
  put(472, 1, 2);  // watermark on, every page
  text(474, 20, u"Proof");
  text(514, 64, u"CONFIDENTIAL");
  text(642, 32, face);
  put(770, 72, 2);        // points
  put(772, 45, 2);        // degrees
  put(776, 0x808080, 4);  // grey
  put(1716, 0, 2);        // centred
  put(1718, 0, 2);        // no frame
}
constexpr size_t kWatermarkChars = 12;

// How many of the side's labels lie inside the cell.
size_t LabelsIn(const ze::testing::RenderedSide& side, double x, double y, double w, double h) {
  size_t n = 0;
  for (const auto& label : side.labels) n += label.x >= x && label.x < x + w && label.y >= y && label.y < y + h;
  return n;
}

// The darkest pixel (the mean of its channels) of the 5 x 5 around one.
double Darkest(const ze::testing::RenderedSide& side, double x, double y) {
  double least = 1;
  for (int v = static_cast<int>(y) - 2; v <= static_cast<int>(y) + 2; ++v)
    for (int u = static_cast<int>(x) - 2; u <= static_cast<int>(x) + 2; ++u)
      if (u >= 0 && v >= 0 && u < side.width && v < side.height)
        least = std::min<double>(least, (side.At(u, v, 0) + side.At(u, v, 1) + side.At(u, v, 2)) / 3);
  return least;
}

// A booklet's sides, each side's pages (from 1, 0 a blank) in reading
// order across the sheet: the outer pages on the front of each sheet, the
// inner ones on its back, the last sheet filled with blanks; right to left
// the other way round.
std::vector<std::vector<int>> BookletSides(int pages, bool rightToLeft) {
  const int p = (pages + 3) / 4 * 4;
  std::vector<std::vector<int>> sides;
  auto page = [&](int n) { return n <= pages ? n : 0; };
  for (int i = 0; i < p / 4; ++i) {
    sides.push_back({page(p - 2 * i), page(2 * i + 1)});
    sides.push_back({page(2 * i + 2), page(p - 2 * i - 1)});
  }
  if (rightToLeft)
    for (auto& side : sides) std::swap(side[0], side[1]);
  return sides;
}

int PagesPerSide(int index) {
  static const int k[] = {1, 2, 4, 6, 8, 9, 16};
  return k[index];
}
// Columns and rows of a grid on a portrait sheet.
void Grid(int n, int* columns, int* rows) {
  switch (n) {
    case 2: *columns = 1, *rows = 2; break;
    case 4: *columns = 2, *rows = 2; break;
    case 6: *columns = 2, *rows = 3; break;
    case 8: *columns = 2, *rows = 4; break;
    case 9: *columns = 3, *rows = 3; break;
    case 16: *columns = 4, *rows = 4; break;
    default: *columns = *rows = 1; break;
  }
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LayoutTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("layout-" + std::string(GetParam().name) + "-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "machine");
    setenv("ZE_MACHINE_ROOT", (work_ / "machine").c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(work_);
  }
  fs::path work_;
};

// A sheet's expected look: white, then each page image scaled into its
// cell, centred, as large as the cell lets it be.
struct Cell {
  double x, y, w, h;  // 75-dpi pixels of the side
};

// `clip`, when given, bounds what the page may cover (a poster tile's
// printable area).
void Place(const Image& page, const Cell& c, int sideW, std::vector<float>& out, const Cell* clip = nullptr) {
  const double k = std::min(c.w / page.width, c.h / page.height);
  const double w = page.width * k, h = page.height * k;
  const double x0 = c.x + (c.w - w) / 2, y0 = c.y + (c.h - h) / 2;
  const int sideH = static_cast<int>(out.size() / 3 / static_cast<size_t>(sideW));
  // The page pixels under each side pixel, each by the share of it covered.
  auto span = [&](int p, double origin, int size, std::vector<std::pair<int, double>>& parts) {
    parts.clear();
    const double a = (p - origin) / k, b = (p + 1 - origin) / k;
    for (int s = std::max(0, static_cast<int>(std::floor(a))); s < std::min<double>(size, b); ++s) {
      const double wgt = std::min<double>(b, s + 1) - std::max<double>(a, s);
      if (wgt > 0) parts.push_back({s, wgt});
    }
  };
  std::vector<std::pair<int, double>> xs, ys;
  for (int py = std::max(0, static_cast<int>(y0)); py < std::min<double>(sideH, y0 + h); ++py) {
    span(py, y0, page.height, ys);
    for (int px = std::max(0, static_cast<int>(x0)); px < std::min<double>(sideW, x0 + w); ++px) {
      if (clip && (px < clip->x || px >= clip->x + clip->w || py < clip->y || py >= clip->y + clip->h)) continue;
      span(px, x0, page.width, xs);
      double sum[3] = {0, 0, 0}, total = 0;
      for (const auto& [sy, wy] : ys)
        for (const auto& [sx, wx] : xs) {
          total += wx * wy;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += page.At(sx, sy, ch) * wx * wy;
        }
      if (total <= 0) continue;
      // A side pixel the page covers only in part keeps the rest white.
      const double full = 1 / (k * k);
      for (int ch = 0; ch < 3; ++ch)
        out[(static_cast<size_t>(py) * sideW + px) * 3 + ch] =
            static_cast<float>((sum[ch] + (full - total)) / full);
    }
  }
}

// Prints the layout's script through the application's DC into
// work/job.pcl (its pages' drawings in work/page-N.png) and reads it back.
void PrintJob(const Layout& l, const fs::path& work, RenderedJob* out) {
  const std::string printer = Source() + "/samples/" + l.printer;
  const fs::path dm = work / "job.dm";
  ASSERT_EQ(Shell(Bin() + "/drvui defaults " + printer + " -o " + dm.string() + " > /dev/null"), 0);
  std::string d = ReadAll(dm);
  ASSERT_GE(d.size(), 300u);
  auto put = [&](size_t at, uint32_t v, size_t n) { std::memcpy(&d[at], &v, n); };
  uint32_t fields;
  std::memcpy(&fields, &d[72], 4);
  put(72, fields | 1, 4);                    // DM_ORIENTATION
  put(76, l.landscape ? 2 : 1, 2);           // dmOrientation
  put(220, 0, 4);                            // n-up layout
  put(244, static_cast<uint32_t>(l.nupIndex), 4);
  if (l.order) put(236, l.order, 4);
  put(240, 1, 4);  // a solid border round each cell
  if (l.binding) {
    put(886, 0x10 | static_cast<uint32_t>(l.binding), 2);  // margin on, its edge
    put(892, 100, 2);                                      // 10 mm
  }
  if (l.layout) put(220, static_cast<uint32_t>(l.layout), 4);
  if (l.layout == 2) put(312, static_cast<uint32_t>(l.poster), 4);
  if (l.bookletFlags) put(256, l.bookletFlags, 4);
  if (l.posterFlags) {
    uint32_t flags;
    std::memcpy(&flags, &d[300], 4);
    put(300, flags | l.posterFlags, 4);
  }
  if (l.watermark) PutWatermark(d, u"Arial");
  if (l.duplex) {
    std::memcpy(&fields, &d[72], 4);
    put(72, fields | 0x1000, 4);  // DM_DUPLEX
    put(94, static_cast<uint32_t>(l.duplex), 2);
  }
  std::ofstream(dm, std::ios::binary) << d;

  // The page size the DC offers, from a first job's page image.
  WriteBmp(work / "p.bmp");
  std::ofstream(work / "probe.txt") << "startdoc probe\npage\nfill 0 0 1 1 FFFFFF\nenddoc\n";
  ASSERT_EQ(Shell(Bin() + "/gdijob --printer " + printer + " --ui ZEBJ_UI --devmode " + dm.string() + " --png " +
                (work / "probe").string() + " " + (work / "probe.txt").string() + " -o " +
                (work / "probe.pcl").string() + " > " + (work / "probe.log").string() + " 2>&1"),
            0)
      << ReadAll(work / "probe.log");
  Image probe;
  ASSERT_TRUE(ReadPng(work / "probe-1.png", &probe));

  std::ofstream(work / "job.txt") << Script(l.pages, probe.fullWidth, probe.fullHeight, l.oversize, l.plain);
  ASSERT_EQ(Shell(Bin() + "/gdijob --printer " + printer + " --ui ZEBJ_UI --devmode " + dm.string() + " --png " +
                (work / "page").string() + " " + (work / "job.txt").string() + " -o " + (work / "job.pcl").string() +
                " > " + (work / "job.log").string() + " 2>&1"),
            0)
      << ReadAll(work / "job.log");
  *out = RenderJob(ReadAll(work / "job.pcl"));
  ASSERT_TRUE(out->ok()) << out->error;

}

TEST_P(LayoutTest, SheetsAreThePagesInTheirCells) {
  const Layout& l = GetParam();
  RenderedJob job;
  ASSERT_NO_FATAL_FAILURE(PrintJob(l, work_, &job));
  const int perSide = PagesPerSide(l.nupIndex);
  const int sides = (l.pages + perSide - 1) / perSide;
  ASSERT_EQ(job.sides.size(), static_cast<size_t>(sides));
  int columns, rows;
  Grid(perSide, &columns, &rows);
  for (int s = 0; s < sides; ++s) {
    // A side printed in a reverse orientation is read with the sheet turned
    // round (the page orders that start at the far end print so).
    RenderedSide side = job.sides[static_cast<size_t>(s)];
    if (side.orientation >= 2) std::reverse(side.rgb.begin(), side.rgb.end());
    for (size_t i = 0; side.orientation >= 2 && i < side.rgb.size(); i += 3) std::swap(side.rgb[i], side.rgb[i + 2]);
    const bool wide = side.width > side.height;
    // The sheet lies as the pages' orientation asks for one-up and for a
    // square grid; an oblong grid turns the sheet.
    const bool oblong = columns != rows;
    EXPECT_EQ(wide, l.landscape != oblong) << "side " << s;
    // The sheet: the printable area of these models' papers, 0.2 inch in
    // from the side edges, its top at the top margin the job sets (1/6
    // inch). Its cells divide it by the grid as the sheet lies, in reading
    // order; a page (drawn at the cell's size) starts a 1/75 inch in from
    // its cell's corner, the cell's border just outside it.
    const double edge = 0.2 * kRenderDpi, top = kRenderDpi / 6.0;
    const Cell area{edge, top, side.width - 2 * edge, side.height - 2 * edge};
    const int across = wide ? std::max(columns, rows) : std::min(columns, rows);
    const int down = perSide / across;
    std::vector<float> expected(side.rgb.size(), 1.f);
    std::vector<Cell> cells;
    for (int k = 0; k < perSide && s * perSide + k < l.pages; ++k) {
      // The reading order: 1 across then down, 2 down then across, 4 and 8
      // the same from the right.
      const unsigned word = l.order ? l.order : 0x10001;
      const unsigned order = l.landscape ? (word >> 16) & 0xF : word & 0xF;
      int c = k % across, r = k / across;
      if (order == 2 || order == 8) c = k / down, r = k % down;
      if (order == 4 || order == 8) c = across - 1 - c;
      Image page;
      ASSERT_TRUE(ReadPng(work_ / ("page-" + std::to_string(s * perSide + k + 1) + ".png"), &page));
      const double inset = perSide == 1 ? 0 : 1;
      Cell cell{area.x + c * area.w / across + inset, area.y + r * area.h / down + inset,
                static_cast<double>(page.width), static_cast<double>(page.height)};
      if (l.binding) {
        // The binding margin at its edge of the front side; on the back of
        // a sheet turned over its long edge a side margin moves to the
        // other side, on one turned over its short edge a top margin to
        // the bottom. The page, made smaller by it, centred along the
        // bound edge.
        const double m = 10 / 25.4 * kRenderDpi;
        const bool across = l.binding == 1 || l.binding == 3;
        const bool back = side.duplexSide == 2 && l.duplex == (across ? 2 : 3);
        const bool near = (l.binding == 1 || l.binding == 2) != back;
        if (across) {
          cell.x = near ? area.x + m : area.x + area.w - m - page.width;
          cell.y = area.y + (area.h - page.height) / 2;
        } else {
          cell.y = near ? area.y + m : area.y + area.h - m - page.height;
          cell.x = area.x + (area.w - page.width) / 2;
        }
      }
      Place(page, cell, side.width, expected);
      cells.push_back(cell);
    }
    // The cells' borders: lines of 0.08 mm along each edge of the grid.
    if (perSide > 1) {
      const float cover = static_cast<float>(0.08 / 25.4 * kRenderDpi);
      auto mark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= side.width || y >= side.height) return;
        for (int ch = 0; ch < 3; ++ch) expected[(static_cast<size_t>(y) * side.width + x) * 3 + ch] *= 1 - cover;
      };
      for (int c = 0; c <= across; ++c)
        for (int y = static_cast<int>(area.y); y < area.y + area.h; ++y)
          mark(static_cast<int>(area.x + c * area.w / across), y);
      for (int r = 0; r <= down; ++r)
        for (int x = static_cast<int>(area.x); x < area.x + area.w; ++x)
          mark(x, static_cast<int>(area.y + r * area.h / down));
    }
    // The black-only model prints every colour as its grey.
    if (l.mono) {
      for (std::vector<float>* v : {&expected, &side.rgb})
        for (size_t i = 0; i + 2 < v->size(); i += 3) {
          const float y = 0.299f * (*v)[i] + 0.587f * (*v)[i + 1] + 0.114f * (*v)[i + 2];
          (*v)[i] = (*v)[i + 1] = (*v)[i + 2] = y;
        }
    }
    double diff[3] = {0, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) diff[i % 3] += std::fabs(expected[i] - side.rgb[i]);
    const double n = static_cast<double>(expected.size() / 3);
    const fs::path dump = work_ / ("side-" + std::to_string(s) + ".png");
    WritePng(dump, side.width, side.height, side.rgb);
    WritePng(work_ / ("expected-" + std::to_string(s) + ".png"), side.width, side.height, expected);
    std::vector<float> delta(expected.size());
    for (size_t i = 0; i < delta.size(); ++i) delta[i] = 1 - std::fabs(expected[i] - side.rgb[i]);
    WritePng(work_ / ("difference-" + std::to_string(s) + ".png"), side.width, side.height, delta);
    for (int ch = 0; ch < 3; ++ch) EXPECT_LT(diff[ch] / n, 0.02) << "side " << s << " channel " << ch << ", " << dump;
    // Each page's colour in the middle of its block, in its cell.
    for (size_t k = 0; k < cells.size(); ++k) {
      PageLook look = kPages[static_cast<size_t>(s * perSide) + k];
      if (l.mono) look.r = look.g = look.b = 0.299f * look.r + 0.587f * look.g + 0.114f * look.b;
      const Cell& c = cells[k];
      const double cx = c.x + c.w / 2, cy = c.y + c.h * 0.3;
      double got[3] = {0, 0, 0};
      int m = 0;
      for (int y = static_cast<int>(cy - 2); y <= static_cast<int>(cy + 2); ++y)
        for (int x = static_cast<int>(cx - 2); x <= static_cast<int>(cx + 2); ++x, ++m)
          for (int ch = 0; ch < 3; ++ch)
            got[ch] += (x >= 0 && y >= 0 && x < side.width && y < side.height) ? side.At(x, y, ch) : -1;
      EXPECT_NEAR(got[0] / m, look.r, 0.15) << "page " << s * perSide + k + 1 << " red";
      EXPECT_NEAR(got[1] / m, look.g, 0.15) << "page " << s * perSide + k + 1 << " green";
      EXPECT_NEAR(got[2] / m, look.b, 0.15) << "page " << s * perSide + k + 1 << " blue";
      // The watermark on each page, inside the page's cell.
      if (l.watermark) {
        EXPECT_EQ(LabelsIn(side, c.x, c.y, c.w, c.h), kWatermarkChars) << "page " << s * perSide + k + 1;
      }
    }
    if (l.watermark) {
      EXPECT_EQ(side.labels.size(), kWatermarkChars * cells.size()) << "side " << s;
    }
    if (l.oversize) {
      // A picture larger than its page leaves the sheet outside the pages
      // as it was (white, the borders on it): it may reach the border of
      // its cell (the engine clips to the cell's surface, a 1/75 inch past
      // the page), never across it.
      double outside = 0;
      size_t n = 0;
      auto nearLine = [&](double v, double origin, double step, int count) {
        for (int k = 0; k <= count; ++k)
          if (std::fabs(v - (origin + k * step)) <= 2) return true;
        return false;
      };
      for (int y = 0; y < side.height; ++y)
        for (int x = 0; x < side.width; ++x) {
          bool in = nearLine(x, area.x, area.w / across, across) || nearLine(y, area.y, area.h / down, down);
          for (const Cell& c : cells) in = in || (x >= c.x - 1 && x < c.x + c.w + 1 && y >= c.y - 1 && y < c.y + c.h + 1);
          if (in) continue;
          for (int ch = 0; ch < 3; ++ch)
            outside += std::fabs(expected[(static_cast<size_t>(y) * side.width + x) * 3 + ch] -
                                 side.rgb[(static_cast<size_t>(y) * side.width + x) * 3 + ch]);
          ++n;
        }
      ASSERT_GT(n, 0u);
      EXPECT_LT(outside / (3.0 * static_cast<double>(n)), 0.005) << "side " << s;
    }
    EXPECT_LT(side.offPaper, 1.0) << "side " << s;
  }
}

// Booklets and posters. A booklet side holds two pages, each centred in its
// half of the sheet's printable area, in the order of the folded sheets; a
// poster page prints once a tile, each sheet's printable area showing its
// part of the page at full size, the tiles across the page first.
class SheetLayoutTest : public LayoutTest {};

TEST_P(SheetLayoutTest, SidesAreTheFoldedOrTiledPages) {
  const Layout& l = GetParam();
  RenderedJob job;
  ASSERT_NO_FATAL_FAILURE(PrintJob(l, work_, &job));
  const int across = l.poster == 2 ? 3 : 2, tiles = l.layout == 2 ? across * across : 1;
  const std::vector<std::vector<int>> folded = BookletSides(l.pages, l.bookletFlags & 0x2);
  const size_t sides = l.layout == 1 ? folded.size() : static_cast<size_t>(l.pages * tiles);
  ASSERT_EQ(job.sides.size(), sides);
  // The job's trailer counts the pages written: a poster's once, not once
  // a tile; a booklet's with the blanks that fill its last sheet.
  const std::string bytes = ReadAll(work_ / "job.pcl");
  const size_t at = bytes.find("PRINTPAGES=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(bytes.c_str() + at + 11), l.layout == 1 ? static_cast<int>(2 * folded.size()) : l.pages);
  for (size_t s = 0; s < sides; ++s) {
    SCOPED_TRACE("side " + std::to_string(s + 1));
    RenderedSide side = job.sides[s];
    if (side.orientation >= 2) std::reverse(side.rgb.begin(), side.rgb.end());
    for (size_t i = 0; side.orientation >= 2 && i < side.rgb.size(); i += 3) std::swap(side.rgb[i], side.rgb[i + 2]);
    const double edge = 0.2 * kRenderDpi, top = kRenderDpi / 6.0;
    const Cell area{edge, top, side.width - 2 * edge, side.height - 2 * edge};
    std::vector<float> expected(side.rgb.size(), 1.f);
    struct Marker {
      int page;
      double x, y;
    };
    std::vector<Marker> markers;
    if (l.layout == 1) {
      // Portrait pages lie side by side on a landscape sheet.
      EXPECT_EQ(side.width > side.height, !l.landscape);
      const bool wide = side.width > side.height;
      for (int half = 0; half < 2; ++half) {
        const int n = folded[s][static_cast<size_t>(half)];
        if (!n) continue;
        Image page;
        ASSERT_TRUE(ReadPng(work_ / ("page-" + std::to_string(n) + ".png"), &page));
        const Cell h = wide ? Cell{area.x + half * area.w / 2, area.y, area.w / 2, area.h}
                            : Cell{area.x, area.y + half * area.h / 2, area.w, area.h / 2};
        EXPECT_LE(page.width, h.w + 1) << "page " << n;
        EXPECT_LE(page.height, h.h + 1) << "page " << n;
        const Cell c{h.x + (h.w - page.width) / 2, h.y + (h.h - page.height) / 2, static_cast<double>(page.width),
                     static_cast<double>(page.height)};
        Place(page, c, side.width, expected);
        markers.push_back({n, c.x + c.w / 2, c.y + c.h * 0.3});
        if (l.watermark) {
          EXPECT_EQ(LabelsIn(side, c.x, c.y, c.w, c.h), kWatermarkChars) << "page " << n;
        }
      }
    } else {
      const int n = static_cast<int>(s) / tiles + 1, t = static_cast<int>(s) % tiles;
      Image page;
      ASSERT_TRUE(ReadPng(work_ / ("page-" + std::to_string(n) + ".png"), &page));
      // The page is the sheets' printable areas side by side, each
      // overlapping the next by the overlap width the settings give (10 mm
      // by default); each sheet shows its tile at its printable area's
      // corner.
      const double overlap = 10 / 25.4 * kRenderDpi;
      const double tw = (page.width + (across - 1) * overlap) / across;
      const double th = (page.height + (across - 1) * overlap) / across;
      EXPECT_NEAR(tw, area.w, 20);
      EXPECT_NEAR(th, area.h, 20);
      const Cell tile{area.x, area.y, tw, th};
      const double ox = area.x - (t % across) * (tw - overlap), oy = area.y - (t / across) * (th - overlap);
      Place(page, {ox, oy, static_cast<double>(page.width), static_cast<double>(page.height)}, side.width, expected,
            &tile);
      // The marker: the middle of what the tile shows of the page's colour
      // block, when it shows some.
      const double m = page.width / 20.0;
      const double x0 = std::max(tile.x, ox + m), x1 = std::min(tile.x + tile.w, ox + page.width - m);
      const double y0 = std::max(tile.y, oy + m), y1 = std::min(tile.y + tile.h, oy + page.height / 2.0);
      if (x1 - x0 > 8 && y1 - y0 > 8 && !l.plain) markers.push_back({n, (x0 + x1) / 2, (y0 + y1) / 2});
      // Cut marks: 3 mm lines along the tile's edges from each corner it
      // shares with another tile; none at the poster's own corners.
      if (l.posterFlags & 0x4) {
        const int column = t % across, row = t / across;
        const double mm = kRenderDpi / 25.4;
        for (int corner = 0; corner < 4; ++corner) {
          const bool right = corner & 1, bottom = corner & 2;
          const bool outer = (right ? column == across - 1 : column == 0) && (bottom ? row == across - 1 : row == 0);
          const double cx = tile.x + (right ? tile.w - 1 : 0), cy = tile.y + (bottom ? tile.h - 1 : 0);
          const double inX = right ? -1.5 * mm : 1.5 * mm, inY = bottom ? -1.5 * mm : 1.5 * mm;
          const std::string what = "corner " + std::to_string(corner) + (outer ? " plain" : " marked");
          EXPECT_EQ(Darkest(side, cx + inX, cy) < 0.99, !outer) << what << " " << Darkest(side, cx + inX, cy);
          EXPECT_EQ(Darkest(side, cx, cy + inY) < 0.99, !outer) << what << " " << Darkest(side, cx, cy + inY);
        }
      }
    }
    if (l.mono)
      for (std::vector<float>* v : {&expected, &side.rgb})
        for (size_t i = 0; i + 2 < v->size(); i += 3) {
          const float y = 0.299f * (*v)[i] + 0.587f * (*v)[i + 1] + 0.114f * (*v)[i + 2];
          (*v)[i] = (*v)[i + 1] = (*v)[i + 2] = y;
        }
    WritePng(work_ / ("side-" + std::to_string(s) + ".png"), side.width, side.height, side.rgb);
    WritePng(work_ / ("expected-" + std::to_string(s) + ".png"), side.width, side.height, expected);
    double diff[3] = {0, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) diff[i % 3] += std::fabs(expected[i] - side.rgb[i]);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_LT(diff[ch] / static_cast<double>(expected.size() / 3), 0.02) << "channel " << ch << ", " << work_;
    for (const Marker& k : markers) {
      PageLook look = kPages[k.page - 1];
      if (l.mono) look.r = look.g = look.b = 0.299f * look.r + 0.587f * look.g + 0.114f * look.b;
      double got[3] = {0, 0, 0};
      int count = 0;
      for (int y = static_cast<int>(k.y) - 2; y <= static_cast<int>(k.y) + 2; ++y)
        for (int x = static_cast<int>(k.x) - 2; x <= static_cast<int>(k.x) + 2; ++x, ++count)
          for (int ch = 0; ch < 3; ++ch)
            got[ch] += (x >= 0 && y >= 0 && x < side.width && y < side.height) ? side.At(x, y, ch) : -1;
      EXPECT_NEAR(got[0] / count, look.r, 0.15) << "page " << k.page << " red";
      EXPECT_NEAR(got[1] / count, look.g, 0.15) << "page " << k.page << " green";
      EXPECT_NEAR(got[2] / count, look.b, 0.15) << "page " << k.page << " blue";
    }
    EXPECT_LT(side.offPaper, 1.0);
  }
}

const Layout kSheetLayouts[] = {
    {"booklet_4", "printer-zebj-c8850", false, 0, 4, 0, false, 0, 0, 1},
    {"booklet_8", "printer-zebj-c8850", false, 0, 8, 0, false, 0, 0, 1},
    {"booklet_6_right_to_left", "printer-zebj-c8850", false, 0, 6, 0, false, 0, 0, 1, 0, 0x2},
    {"booklet_4_landscape_right_to_left", "printer-zebj-c8850", true, 0, 4, 0, false, 0, 0, 1, 0, 0x2},
    {"booklet_4_watermark", "printer-zebj-c8850", false, 0, 4, 0, false, 0, 0, 1, 0, 0, 0, false, true},
    {"poster_2x2", "printer-zebj-c8850", false, 0, 2, 0, false, 0, 0, 2, 1},
    {"poster_3x3", "printer-zebj-c8850", false, 0, 1, 0, false, 0, 0, 2, 2},
    {"poster_2x2_cut_marks", "printer-zebj-c8850", false, 0, 1, 0, false, 0, 0, 2, 1, 0, 0x4 | 0x8, false, false, true},
    {"mono_poster_2x2", "printer-zebj-m3100", false, 0, 1, 0, true, 0, 0, 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Sheets, SheetLayoutTest, ::testing::ValuesIn(kSheetLayouts),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

const Layout kLayouts[] = {
    {"colour_portrait", "printer-zebj-c8850", false, 0, 4, 0},
    {"colour_landscape", "printer-zebj-c8850", true, 0, 4, 0},
    {"colour_2up", "printer-zebj-c8850", false, 1, 4, 0},
    {"colour_2up_landscape", "printer-zebj-c8850", true, 1, 4, 0},
    {"colour_4up", "printer-zebj-c8850", false, 2, 5, 0},
    {"colour_4up_landscape", "printer-zebj-c8850", true, 2, 5, 0},
    {"colour_4up_down", "printer-zebj-c8850", false, 2, 4, 0x2},
    {"colour_4up_right_to_left", "printer-zebj-c8850", false, 2, 4, 0x4},
    {"colour_4up_down_from_right", "printer-zebj-c8850", false, 2, 4, 0x8},
    {"colour_4up_landscape_down", "printer-zebj-c8850", true, 2, 4, 0x20000},
    {"colour_6up", "printer-zebj-c8850", false, 3, 6, 0},
    {"colour_6up_landscape", "printer-zebj-c8850", true, 3, 6, 0},
    {"colour_8up", "printer-zebj-c8850", false, 4, 8, 0},
    {"colour_9up", "printer-zebj-c8850", false, 5, 9, 0},
    {"colour_9up_landscape", "printer-zebj-c8850", true, 5, 9, 0},
    {"colour_16up", "printer-zebj-c8850", false, 6, 9, 0},
    {"colour_4up_oversize_picture", "printer-zebj-c8850", false, 2, 4, 0, false, 0, 0, 0, 0, 0, 0, true},
    {"colour_4up_watermark", "printer-zebj-c8850", false, 2, 4, 0, false, 0, 0, 0, 0, 0, 0, false, true},
};
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// Binding margins, simplex and on long-edge duplex.
const Layout kBindingLayouts[] = {
    {"binding_left_simplex", "printer-zebj-c8850", false, 0, 2, 0, false, 1, 1},
    {"binding_top_simplex", "printer-zebj-c8850", false, 0, 2, 0, false, 2, 1},
    {"binding_left_long_edge", "printer-zebj-c8850", false, 0, 2, 0, false, 1, 2},
    {"binding_top_short_edge", "printer-zebj-c8850", false, 0, 2, 0, false, 2, 3},
    {"binding_top_long_edge", "printer-zebj-c8850", false, 0, 2, 0, false, 2, 2},
};
INSTANTIATE_TEST_SUITE_P(Bindings, LayoutTest, ::testing::ValuesIn(kBindingLayouts),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

const Layout kMonoLayouts[] = {
    {"mono_portrait", "printer-zebj-m3100", false, 0, 4, 0, true},
    {"mono_landscape", "printer-zebj-m3100", true, 0, 4, 0, true},
    {"mono_2up", "printer-zebj-m3100", false, 1, 4, 0, true},
    {"mono_4up", "printer-zebj-m3100", false, 2, 4, 0, true},
    {"mono_4up_landscape", "printer-zebj-m3100", true, 2, 4, 0, true},
    {"mono_9up", "printer-zebj-m3100", false, 5, 9, 0, true},
};
INSTANTIATE_TEST_SUITE_P(MonoLayouts, LayoutTest, ::testing::ValuesIn(kMonoLayouts),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A text watermark the DEVMODE defines prints on the page: one label a
// character of its text, in a font the job downloads, along the page's
// rising diagonal, every one of them on the paper; a face nobody has
// prints in its substitute.
class WatermarkTest : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(WatermarkTest, TextWatermarkPrintsAlongTheDiagonal) {
  const fs::path work = fs::temp_directory_path() / ("layout-watermark-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "machine");
  setenv("ZE_MACHINE_ROOT", (work / "machine").c_str(), 1);
  const std::string printer = Source() + "/samples/printer-zebj-c8850";
  const fs::path dm = work / "job.dm";
  ASSERT_EQ(Shell(Bin() + "/drvui defaults " + printer + " -o " + dm.string() + " > /dev/null"), 0);
  std::string d = ReadAll(dm);
  PutWatermark(d, GetParam());
  std::ofstream(dm, std::ios::binary) << d;
  std::ofstream(work / "job.txt") << "startdoc w\npage\nfill 100 100 200 200 FF0000\nenddoc\n";
  ASSERT_EQ(Shell(Bin() + "/gdijob --printer " + printer + " --ui ZEBJ_UI --devmode " + dm.string() + " " +
                  (work / "job.txt").string() + " -o " + (work / "job.pcl").string() + " > " +
                  (work / "job.log").string() + " 2>&1"),
            0)
      << ReadAll(work / "job.log");
  const RenderedJob job = RenderJob(ReadAll(work / "job.pcl"));
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.sides.size(), 1u);
  const RenderedSide& side = job.sides[0];
  std::string printed;
  for (const auto& l : side.labels) printed += l.text;
  ASSERT_EQ(side.labels.size(), kWatermarkChars) << printed;
  for (const auto& l : side.labels) {
    EXPECT_GT(l.x, 0);
    EXPECT_LT(l.x, side.width);
    EXPECT_GT(l.y, 0);
    EXPECT_LT(l.y, side.height);
  }
  // Rising: each character right of and above the one before.
  for (size_t k = 1; k < side.labels.size(); ++k) {
    EXPECT_GT(side.labels[k].x, side.labels[k - 1].x) << k;
    EXPECT_LT(side.labels[k].y, side.labels[k - 1].y) << k;
  }
  // Across the page: from its left half to its right half.
  EXPECT_LT(side.labels.front().x, side.width / 2.0);
  EXPECT_GT(side.labels.back().x, side.width / 2.0);
  if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Faces, WatermarkTest, ::testing::Values(u"Arial", u"Nonexistent Face"));

}  // namespace
