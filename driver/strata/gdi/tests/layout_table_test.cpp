// The layouts a user picks, printed as a user prints them: a script whose
// pages each carry their own colour, a border, a corner block that shows
// which way is up and a row of squares that counts the page number, through
// gdijob in both roads (the graphics module driven directly, and an
// application's DC under the user interface with the sheet's DEVMODE). Each
// job is read back with the test reader, every plane decoded by jbigkit, and
// each sheet compared at 75 dpi with the imposition of the pages gdijob drew
// with --png: per-channel mean difference below 0.03, and every page's
// colour, corner block and number squares in the cell it belongs to.

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Rgb {
  float r = 1, g = 1, b = 1;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  const Rgb& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Pure inks only: each one prints as solid planes, so a page's colour on the
// sheet does not depend on the screens.
constexpr std::array<uint32_t, 6> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

struct PageGeometry {
  int width = 0, height = 0;  // the page the application draws on, device pixels
  int border = 0, block = 0, square = 0;
  int BlockLeft() const { return width / 8; }
  int BlockTop() const { return height / 8; }
  int SquareTop() const { return height * 5 / 8; }
  int SquareLeft(int i) const { return width / 8 + 2 * square * i; }
};

PageGeometry Geometry(int width, int height) {
  PageGeometry g{width, height};
  g.border = std::max(8, std::min(width, height) / 40);
  g.block = std::min(width, height) / 5;
  g.square = std::max(8, width / 40);
  return g;
}

std::string Script(const PageGeometry& g, int pages) {
  std::ostringstream s;
  auto fill = [&](int l, int t, int r, int b, uint32_t c) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", c);
    s << "fill " << l << ' ' << t << ' ' << r << ' ' << b << ' ' << colour << '\n';
  };
  s << "startdoc layouts\n";
  for (int i = 0; i < pages; ++i) {
    s << "page\n";
    fill(0, 0, g.width, g.height, kColours[i % kColours.size()]);
    fill(0, 0, g.width, g.border, 0);
    fill(0, g.height - g.border, g.width, g.height, 0);
    fill(0, 0, g.border, g.height, 0);
    fill(g.width - g.border, 0, g.width, g.height, 0);
    fill(g.BlockLeft(), g.BlockTop(), g.BlockLeft() + g.block, g.BlockTop() + g.block, 0);
    for (int n = 0; n <= i; ++n)
      fill(g.SquareLeft(n), g.SquareTop(), g.SquareLeft(n) + g.square, g.SquareTop() + g.square, 0);
    s << "endpage\n";
  }
  s << "enddoc\n";
  return s.str();
}

// A page as gdijob drew it, averaged over blocks of f x f pixels (75 dpi).
bool ReadPng(const std::string& path, int f, Image* out, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  out->width = (*width + f - 1) / f;
  out->height = (*height + f - 1) / f;
  out->px.assign(static_cast<size_t>(out->width) * out->height, Rgb{0, 0, 0});
  std::vector<int> count(out->px.size(), 0);
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) {
      const png_byte* b = bytes.data() + (static_cast<size_t>(y) * *width + x) * 3;
      const size_t at = static_cast<size_t>(y / f) * out->width + x / f;
      out->px[at].r += b[0] / 255.f, out->px[at].g += b[1] / 255.f, out->px[at].b += b[2] / 255.f;
      ++count[at];
    }
  for (size_t i = 0; i < out->px.size(); ++i)
    out->px[i] = {out->px[i].r / count[i], out->px[i].g / count[i], out->px[i].b / count[i]};
  return true;
}

// A decoded sheet at 75 dpi: each plane's ink averaged over its block of
// device pixels, the inks composed into RGB.
struct Resolution {
  int dpi;          // device pixels per inch
  int planeX;       // plane pixels per device pixel (2 in the 300-dpi fine mode)
  int linesPerRow;  // plane lines per device pixel row
  bool twoBit;      // four plane lines a row: bits 0 and 1 of a 2-bit value, two empty
};

bool DecodeSheet(const strata_test::ParsedPage& page, const Resolution& res, int sheetWidth, int sheetHeight,
                 Image* out, std::string* error) {
  const int f = res.dpi / 75;
  out->width = sheetWidth / f;
  out->height = sheetHeight / f;
  std::vector<std::vector<float>> ink(4, std::vector<float>(static_cast<size_t>(out->width) * out->height, 0.f));
  for (size_t i = 0; i < page.planes.size(); ++i) {
    const Bytes plane = strata_test::DecodePlane(page, i, error);
    if (plane.empty()) return false;
    const uint32_t width = page.planes[i].plane_width, index = page.planes[i].PlaneIndex();
    const size_t stride = width / 8;
    if (index > 3 || !stride) {
      *error = "plane index or width";
      return false;
    }
    const size_t lines = plane.size() / stride;
    auto bit = [&](size_t line, size_t x) {
      return line < lines && x < width ? (plane[line * stride + x / 8] >> (7 - x % 8)) & 1 : 0;
    };
    std::vector<float>& to = ink[index];
    const int px = res.planeX, py = res.twoBit ? 1 : res.linesPerRow;
    for (int Y = 0; Y < out->height; ++Y)
      for (int X = 0; X < out->width; ++X) {
        float sum = 0;
        for (int dy = 0; dy < f * py; ++dy) {
          const size_t row = static_cast<size_t>(Y) * f * py + dy;
          for (int dx = 0; dx < f * px; ++dx) {
            const size_t x = static_cast<size_t>(X) * f * px + dx;
            if (res.twoBit) sum += (bit(4 * row, x) + 2 * bit(4 * row + 1, x)) / 3.f;
            else sum += bit(row, x);
          }
        }
        to[static_cast<size_t>(Y) * out->width + X] = sum / (f * f * px * py);
      }
  }
  out->px.resize(static_cast<size_t>(out->width) * out->height);
  for (size_t i = 0; i < out->px.size(); ++i) {
    const float k = 1 - ink[3][i];
    out->px[i] = {(1 - ink[0][i]) * k, (1 - ink[1][i]) * k, (1 - ink[2][i]) * k};
  }
  return true;
}

// Where a sheet pixel lies in the sheet's reading frame: the sheet turned
// clockwise by `turn` quarters.
struct Frame {
  int turn, sheetWidth, sheetHeight;
  int Width() const { return turn % 2 ? sheetHeight : sheetWidth; }
  int Height() const { return turn % 2 ? sheetWidth : sheetHeight; }
  void Map(int x, int y, int* fx, int* fy) const {
    switch (turn) {
      case 1: *fx = sheetHeight - 1 - y, *fy = x; break;
      case 2: *fx = sheetWidth - 1 - x, *fy = sheetHeight - 1 - y; break;
      case 3: *fx = y, *fy = sheetWidth - 1 - x; break;
      default: *fx = x, *fy = y; break;
    }
  }
};

// One side of a sheet as it should print: which page (an index into the
// drawn pages, -1 for none) lies where on the sheet, in device pixels.
using Layout = std::function<bool(int x, int y, int* page, int* px, int* py)>;

// A grid of cells of the page's size read left to right, top to bottom in
// the frame, holding the given pages.
Layout Grid(const Frame& frame, int pageWidth, int pageHeight, const std::vector<int>& pages, bool* fits) {
  const int nx = static_cast<int>(std::lround(static_cast<double>(frame.Width()) / pageWidth));
  const int ny = static_cast<int>(std::lround(static_cast<double>(frame.Height()) / pageHeight));
  *fits = nx >= 1 && ny >= 1 && nx * ny >= static_cast<int>(pages.size()) &&
          std::abs(nx * pageWidth - frame.Width()) <= frame.Width() / 50 &&
          std::abs(ny * pageHeight - frame.Height()) <= frame.Height() / 50;
  return [=](int x, int y, int* page, int* px, int* py) {
    int fx, fy;
    frame.Map(x, y, &fx, &fy);
    const int cx = fx / pageWidth, cy = fy / pageHeight;
    const int k = cy * nx + cx;
    if (cx >= nx || cy >= ny || k >= static_cast<int>(pages.size())) return false;
    *page = pages[k];
    *px = fx - cx * pageWidth;
    *py = fy - cy * pageHeight;
    return true;
  };
}

// Sheet `tile` of a poster page of `columns` x `rows` sheets: the frame
// shows its part of the page, the sheets across the page first.
Layout PosterSheet(const Frame& frame, int pageWidth, int pageHeight, int page, int tile, int columns, int rows,
                   bool* fits) {
  const int nx = static_cast<int>(std::lround(static_cast<double>(pageWidth) / frame.Width()));
  const int ny = static_cast<int>(std::lround(static_cast<double>(pageHeight) / frame.Height()));
  *fits = nx == columns && ny == rows && std::abs(nx * frame.Width() - pageWidth) <= pageWidth / 50 &&
          std::abs(ny * frame.Height() - pageHeight) <= pageHeight / 50;
  const int ox = nx ? tile % nx * frame.Width() : 0, oy = nx ? tile / nx * frame.Height() : 0;
  return [=](int x, int y, int* p, int* px, int* py) {
    int fx, fy;
    frame.Map(x, y, &fx, &fy);
    *p = page;
    *px = ox + fx;
    *py = oy + fy;
    return true;
  };
}

// The pages are held at 75 dpi (f device pixels a block): each block of the
// sheet takes four samples of the pages where the layout puts them.
Image Expected(const Layout& layout, const std::vector<Image>& pages, int f, int width, int height) {
  Image e{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
  const int step = std::max(1, f / 2);
  for (int Y = 0; Y < height; ++Y)
    for (int X = 0; X < width; ++X) {
      Rgb sum{0, 0, 0};
      int n = 0;
      for (int dy = step / 2; dy < f; dy += step)
        for (int dx = step / 2; dx < f; dx += step) {
          int page, px, py;
          Rgb c;
          if (layout(X * f + dx, Y * f + dy, &page, &px, &py) && page >= 0 && page < static_cast<int>(pages.size()) &&
              px >= 0 && py >= 0 && px / f < pages[page].width && py / f < pages[page].height)
            c = pages[page].at(px / f, py / f);
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
          ++n;
        }
      e.at(X, Y) = {sum.r / n, sum.g / n, sum.b / n};
    }
  return e;
}

// With ZE_LAYOUT_DUMP set, the sheets and their expected impositions go
// there as PPM files, to look at a failure.
void Dump(const Image& image, const std::string& name) {
  const char* dir = std::getenv("ZE_LAYOUT_DUMP");
  if (!dir || !*dir) return;
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6 " << image.width << ' ' << image.height << " 255\n";
  for (const Rgb& c : image.px)
    out << static_cast<char>(c.r * 255) << static_cast<char>(c.g * 255) << static_cast<char>(c.b * 255);
}

std::array<double, 3> MeanDifference(const Image& a, const Image& b) {
  std::array<double, 3> d{};
  for (size_t i = 0; i < a.px.size(); ++i) {
    d[0] += std::fabs(a.px[i].r - b.px[i].r);
    d[1] += std::fabs(a.px[i].g - b.px[i].g);
    d[2] += std::fabs(a.px[i].b - b.px[i].b);
  }
  for (double& v : d) v /= std::max<size_t>(1, a.px.size());
  return d;
}

// The marks of every page on the side where the layout puts them: the page
// colour between its marks, its corner block dark, its number squares dark
// and the place of the next square in the page's colour.
std::string CheckMarks(const Image& sheet, const Layout& layout, const PageGeometry& g, int f,
                       const std::vector<int>& pagesOnSide, bool part = false) {
  // Where a point of page `page` is on the sheet (75 dpi): the layout is
  // searched, as it maps sheet to page.
  std::string problems;
  std::vector<std::vector<int>> where(pagesOnSide.size());
  for (int Y = 0; Y < sheet.height; ++Y)
    for (int X = 0; X < sheet.width; ++X) {
      int page, px, py;
      if (!layout(X * f + f / 2, Y * f + f / 2, &page, &px, &py)) continue;
      for (size_t k = 0; k < pagesOnSide.size(); ++k)
        if (pagesOnSide[k] == page) where[k].push_back(Y * sheet.width + X), where[k].push_back(px), where[k].push_back(py);
    }
  auto luminance = [](const Rgb& c) { return (c.r + c.g + c.b) / 3; };
  for (size_t k = 0; k < pagesOnSide.size(); ++k) {
    const int page = pagesOnSide[k];
    const uint32_t c = kColours[page % kColours.size()];
    const Rgb want{((c >> 16) & 0xFF) / 255.f, ((c >> 8) & 0xFF) / 255.f, (c & 0xFF) / 255.f};
    auto inside = [&](int px, int py, int l, int t, int size) {
      const int m = f;  // a pixel's margin: 75-dpi samples straddle the edges
      return px >= l + m && px < l + size - m && py >= t + m && py < t + size - m;
    };
    int block = 0, blockDark = 0, next = 0, nextDark = 0, ground = 0, groundWrong = 0;
    std::vector<int> square(page + 1, 0), squareDark(page + 1, 0);
    const std::vector<int>& w = where[k];
    for (size_t i = 0; i < w.size(); i += 3) {
      const Rgb& got = sheet.px[w[i]];
      const int px = w[i + 1], py = w[i + 2];
      const bool dark = luminance(got) < 0.25f;
      if (inside(px, py, g.BlockLeft(), g.BlockTop(), g.block)) {
        ++block, blockDark += dark;
        continue;
      }
      bool onSquare = false;
      for (int n = 0; n <= page; ++n)
        if (inside(px, py, g.SquareLeft(n), g.SquareTop(), g.square)) ++square[n], squareDark[n] += dark, onSquare = true;
      if (onSquare) continue;
      if (inside(px, py, g.SquareLeft(page + 1), g.SquareTop(), g.square)) ++next, nextDark += dark;
      // The page's own ground: well inside the border, away from the marks.
      if (px > g.border + 2 * f && px < g.width - g.border - 2 * f && py > g.height * 3 / 8 + f &&
          py < g.SquareTop() - 2 * f) {
        ++ground;
        groundWrong += std::fabs(got.r - want.r) > 0.25f || std::fabs(got.g - want.g) > 0.25f ||
                       std::fabs(got.b - want.b) > 0.25f;
      }
    }
    const std::string name = "page " + std::to_string(page + 1) + ": ";
    // A poster sheet holds part of its page: the marks it holds must be there.
    if ((!part && !ground) || groundWrong * 10 > ground) problems += name + "colour not in its cell; ";
    if ((!part && !block) || blockDark * 10 < block * 9) problems += name + "corner block missing; ";
    for (int n = 0; n <= page; ++n)
      if (square[n] && squareDark[n] * 10 < square[n] * 9) problems += name + "number square missing; ";
    if (next && nextDark * 10 > next) problems += name + "number too large; ";
  }
  return problems;
}

struct Case {
  const char* name;
  const char* settings;  // the Strata settings of gdijob
  int pages;
  int quality;           // dmPrintQuality
  bool ui = false;       // through the application's DC with the sheet's DEVMODE
  enum Kind { kGrid, kBooklet, kPoster } kind = kGrid;
  // A poster: its sheets across and down the page, and whether each lies
  // turned on it (a page of the other orientation on every sheet).
  int posterColumns = 0, posterRows = 0;
  bool turnedSheets = false;
};

// This model prints 300 dpi in its fine mode (every pixel doubled both
// ways) whether asked for 300 or -1.
Resolution ResolutionOf(int quality) {
  switch (quality) {
    case -1:
    case 300: return {300, 2, 2, false};
    case -3: return {600, 1, 2, false};
    case -4: return {600, 1, 4, true};
    default: return {600, 1, 1, false};
  }
}

class LayoutTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("ZE_SOURCE_DIR");
    source_ = s && *s ? s : ".";
    char tmpl[] = "/tmp/ze_strata_layouts_XXXXXX";
    work_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(work_); }

  // gdijob with the printer and the machine root of this test; its output
  // in `log`. The command is bounded so that a job that never ends fails;
  // the bound leaves room for a loaded machine and the sanitizer builds.
  int Gdijob(const std::string& work, const std::string& args, std::string* log) {
    const std::string out = work + "/log.txt";
    const std::string command = "ZE_MACHINE_ROOT=" + work + "/machine timeout 300 " ZE_GDIJOB " --printer " + source_ +
                                "/samples/printer-strata-gdi " + args + " > " + out + " 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream f(out);
    log->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return rc;
  }
  // The page size the device reports (GetDeviceCaps' HORZRES and VERTRES).
  bool DeviceSize(const std::string& work, const std::string& settings, int* width, int* height,
                  const std::string& dump = "") {
    std::string log;
    if (Gdijob(work, "--module ZEHS_UM " + settings + " --devices" + (dump.empty() ? "" : " --dump " + dump), &log)) return false;
    const size_t at = log.find("horzres=");
    return at != std::string::npos && std::sscanf(log.c_str() + at, "horzres=%d vertres=%d", width, height) == 2;
  }

  // The cases side by side, each in its own folder and machine root.
  void RunAll(const std::vector<Case>& cases) {
    const char* only = std::getenv("ZE_LAYOUT_ONLY");
    std::vector<std::thread> running;
    std::atomic<size_t> next{0};
    for (int t = 0; t < 4; ++t)
      running.emplace_back([&] {
        for (size_t i; (i = next++) < cases.size();) {
          if (only && *only && std::string(cases[i].name) != only) continue;
          const std::string work = work_ + "/" + std::to_string(i);
          fs::create_directories(work);
          Run(cases[i], work);
        }
      });
    for (std::thread& t : running) t.join();
  }

  void Run(const Case& c, const std::string& work) {
    SCOPED_TRACE(c.name);
    const std::string quality = " --quality " + std::to_string(c.quality);
    const std::string settings = std::string(c.settings) + quality;
    const Resolution res = ResolutionOf(c.quality);
    const int f = res.dpi / 75;
    int sheetWidth = 0, sheetHeight = 0, width = 0, height = 0;
    // The sheet: a portrait page of the case's paper.
    std::string paper;
    if (const char* dm = std::strstr(c.settings, "--dm 78:2=")) paper = " " + std::string(dm, std::strcspn(dm + 5, " ") + 5);
    ASSERT_TRUE(DeviceSize(work, "--colour" + quality + paper, &sheetWidth, &sheetHeight));
    const std::string devmode = work + "/settings.dm";
    ASSERT_TRUE(DeviceSize(work, settings, &width, &height, devmode));
    const PageGeometry g = Geometry(width, height);
    const std::string script = work + "/pages.txt", job = work + "/job.prn", png = work + "/page";
    std::ofstream(script) << Script(g, c.pages);
    // The pages as the application drew them, and the device's page size as
    // the application's DC tells it.
    std::string log;
    ASSERT_EQ(Gdijob(work, "--ui ZEHS_UI --devmode " + devmode + " --png " + png + " " + script + " -o " + job, &log), 0)
        << log;
    std::vector<Image> pages(c.pages);
    for (int i = 0; i < c.pages; ++i) {
      int w = 0, h = 0;
      ASSERT_TRUE(ReadPng(png + "-" + std::to_string(i + 1) + ".png", f, &pages[i], &w, &h)) << i;
      ASSERT_EQ(w, width);
      ASSERT_EQ(h, height);
    }
    if (!c.ui) {
      fs::remove(job);
      ASSERT_EQ(Gdijob(work, "--module ZEHS_UM " + settings + " " + script + " -o " + job, &log), 0) << log;
    }
    std::ifstream in(job, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
    ASSERT_EQ(parsed.error, "");
    // The pages of each side, in the order they fill its cells; a poster
    // page on each of its sheets.
    std::vector<std::vector<int>> sides;
    std::vector<int> tileOf;
    int cells = c.kind == Case::kBooklet ? 2 : 1;
    const int tiles = c.kind == Case::kPoster ? c.posterColumns * c.posterRows : 1;
    if (const char* nup = std::strstr(c.settings, "--nup ")) cells = std::atoi(nup + 6);
    // A poster's sheet lies across the page (the sheet's reading frame a
    // quarter turn from the portrait sheet) when it is turned on a portrait
    // page or upright on a landscape one.
    const bool sheetsAcross = c.turnedSheets != (std::strstr(c.settings, "--landscape") != nullptr);
    if (c.kind == Case::kPoster) {
      // The page the application draws on is the sheets side by side.
      const double across = sheetsAcross ? sheetHeight : sheetWidth, down = sheetsAcross ? sheetWidth : sheetHeight;
      EXPECT_NEAR(width / (c.posterColumns * across), 1, 0.02);
      EXPECT_NEAR(height / (c.posterRows * down), 1, 0.02);
    }
    for (int at = 0; at < c.pages; at += cells)
      for (int t = 0; t < tiles; ++t) {
        sides.emplace_back();
        tileOf.push_back(t);
        for (int k = at; k < std::min(c.pages, at + cells); ++k) sides.back().push_back(k);
      }
    ASSERT_EQ(parsed.pages.size(), sides.size());
    for (size_t s = 0; s < sides.size(); ++s) {
      SCOPED_TRACE("sheet side " + std::to_string(s + 1));
      Image sheet;
      std::string error;
      ASSERT_TRUE(DecodeSheet(parsed.pages[s], res, sheetWidth, sheetHeight, &sheet, &error)) << error;
      auto layoutOf = [&](int turn, bool* fits) {
        const Frame frame{turn, sheetWidth, sheetHeight};
        return c.kind == Case::kPoster
                   ? PosterSheet(frame, width, height, sides[s][0], tileOf[s], c.posterColumns, c.posterRows, fits)
                   : Grid(frame, width, height, sides[s], fits);
      };
      // The reading frame is the one of the four turns that fits the grid
      // and matches the sheet best; a poster's sheets lie across or not as
      // the case says.
      double best = 1e9;
      std::array<double, 3> bestDiff{};
      int bestTurn = -1;
      for (int turn = 0; turn < 4; ++turn) {
        if (c.kind == Case::kPoster && (turn % 2 == 1) != sheetsAcross) continue;
        bool fits = false;
        const Layout layout = layoutOf(turn, &fits);
        if (!fits) continue;
        const std::array<double, 3> d = MeanDifference(sheet, Expected(layout, pages, f, sheet.width, sheet.height));
        if (d[0] + d[1] + d[2] < best) best = d[0] + d[1] + d[2], bestDiff = d, bestTurn = turn;
      }
      ASSERT_GE(bestTurn, 0) << "no turn of the sheet holds a grid of the page's size";
      std::string tag = c.name;
      std::replace(tag.begin(), tag.end(), ' ', '_');
      tag += "-" + std::to_string(s + 1);
      Dump(sheet, tag);
      for (double d : bestDiff) EXPECT_LT(d, 0.03) << "turn " << bestTurn;
      bool fits = false;
      const Layout layout = layoutOf(bestTurn, &fits);
      Dump(Expected(layout, pages, f, sheet.width, sheet.height), tag + "-expected");
      EXPECT_EQ(CheckMarks(sheet, layout, g, f, sides[s], c.kind == Case::kPoster), "") << "turn " << bestTurn;
    }
  }

  std::string source_, work_;
};

// Banding model, 300 dpi: every grid in both orientations.
TEST_F(LayoutTable, BandedGrids) {
  RunAll({
      {"plain", "--model banding --colour", 2, 300},
      {"2-up", "--model banding --colour --nup 2", 3, 300},
      {"4-up", "--model banding --colour --nup 4", 5, 300},
      {"6-up", "--model banding --colour --nup 6", 6, 300},
      {"8-up", "--model banding --colour --nup 8", 8, 300},
      {"9-up", "--model banding --colour --nup 9", 9, 300},
      {"16-up", "--model banding --colour --nup 16", 16, 300},
      {"2-up landscape", "--model banding --colour --nup 2 --landscape", 2, 300},
      {"4-up landscape", "--model banding --colour --nup 4 --landscape", 4, 300},
      {"6-up landscape", "--model banding --colour --nup 6 --landscape", 6, 300},
      {"9-up landscape", "--model banding --colour --nup 9 --landscape", 9, 300},
      {"16-up landscape", "--model banding --colour --nup 16 --landscape", 16, 300},
      {"4-up duplex", "--model banding --colour --nup 4 --duplex 2", 8, 300},
      {"A3 landscape 4-up duplex", "--model banding --colour --nup 4 --landscape --duplex 2 --dm 78:2=8", 8, 300},
      {"2-up short-edge duplex", "--model banding --colour --nup 2 --duplex 3", 4, 300},
      {"booklet", "--model banding --colour --booklet", 4, 300, false, Case::kBooklet},
      {"booklet landscape", "--model banding --colour --booklet --landscape", 4, 300, false, Case::kBooklet},
      {"poster of 4", "--model banding --colour --poster 4", 2, 300, false, Case::kPoster, 2, 2},
      {"poster of 9", "--model banding --colour --poster 9", 1, 300, false, Case::kPoster, 3, 3},
      {"poster of 2", "--model banding --colour --poster 2", 2, 300, false, Case::kPoster, 1, 2, true},
      {"poster of 4 landscape", "--model banding --colour --poster 4 --landscape", 1, 300, false, Case::kPoster, 2, 2},
      {"poster of 2 landscape", "--model banding --colour --poster 2 --landscape", 1, 300, false, Case::kPoster, 2, 1,
       true},
      // Custom posters: three landscape sheets across a portrait page, and
      // two by two sheets whose direction the settings choose.
      {"custom poster of 3 x 1 landscape sheets",
       "--model banding --colour --poster 2 --dm 312:4=3 --dm 292:4=3 --dm 296:4=1 --dm 300:4=0", 1, 300, false,
       Case::kPoster, 3, 1, true},
      {"custom poster of 2 x 2 automatic", "--model banding --colour --poster 2 --dm 312:4=3 --dm 292:4=2 --dm 296:4=2 --dm 300:4=1",
       1, 300, false, Case::kPoster, 2, 2},
  });
}

// The device-surface model draws the cells itself.
TEST_F(LayoutTable, DeviceGrids) {
  RunAll({
      {"plain", "--model device --colour", 1, 300},
      {"2-up", "--model device --colour --nup 2", 2, 300},
      {"4-up", "--model device --colour --nup 4", 4, 300},
      {"9-up", "--model device --colour --nup 9", 9, 300},
      {"6-up landscape", "--model device --colour --nup 6 --landscape", 6, 300},
      {"8-up landscape", "--model device --colour --nup 8 --landscape", 8, 300},
      {"4-up duplex", "--model device --colour --nup 4 --duplex 2", 8, 300},
      {"booklet", "--model device --colour --booklet", 4, 300, false, Case::kBooklet},
      {"poster of 4", "--model device --colour --poster 4", 1, 300, false, Case::kPoster, 2, 2},
      {"poster of 2", "--model device --colour --poster 2", 1, 300, false, Case::kPoster, 1, 2, true},
  });
}

// The other qualities: 600 dpi, 600 x 1200, 300-dpi fine and two bits a
// pixel in both models; and the road through the application's DC.
TEST_F(LayoutTable, QualitiesAndTheApplicationRoad) {
  RunAll({
      {"4-up 600", "--model banding --colour --nup 4", 4, -2},
      {"2-up 600 x 1200", "--model banding --colour --nup 2", 2, -3},
      {"4-up 300 fine", "--model banding --colour --nup 4", 4, -1},
      {"4-up two-bit", "--model banding --colour --nup 4", 4, -4},
      {"2-up landscape two-bit", "--model banding --colour --nup 2 --landscape", 2, -4},
      {"4-up two-bit device", "--model device --colour --nup 4", 4, -4},
      {"booklet two-bit", "--model banding --colour --booklet", 4, -4, false, Case::kBooklet},
      {"booklet two-bit device", "--model device --colour --booklet", 4, -4, false, Case::kBooklet},
      {"4-up through the DC", "--model banding --colour --nup 4", 4, 300, true},
      {"6-up landscape through the DC", "--model banding --colour --nup 6 --landscape", 6, 300, true},
      {"2-up duplex through the DC", "--model device --colour --nup 2 --duplex 2", 4, 300, true},
      {"booklet through the DC", "--model banding --colour --booklet", 4, 300, true, Case::kBooklet},
      {"poster of 2 two-bit", "--model banding --colour --poster 2", 1, -4, false, Case::kPoster, 1, 2, true},
      {"poster of 2 landscape 600", "--model banding --colour --poster 2 --landscape", 1, -2, false, Case::kPoster, 2, 1,
       true},
      {"poster of 2 through the DC", "--model banding --colour --poster 2", 1, 300, true, Case::kPoster, 1, 2, true},
      {"poster of 2 landscape through the DC", "--model banding --colour --poster 2 --landscape", 1, 300, true,
       Case::kPoster, 2, 1, true},
  });
}

}  // namespace
