// Whole device-surface pages through gdijob, read back with the test reader
// and every plane decoded by jbigkit: the two drawing models agree on flat
// fills and copied pictures, and a page of every brush, bitmap format, mask,
// stretch, clip and raster operation prints.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/types.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Source() {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  return s && *s ? s : ".";
}

struct Work {
  std::string dir;
  Work() {
    char tmpl[] = "/tmp/ze_strata_device_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Work() { std::filesystem::remove_all(dir); }
};

// The job of `script` printed with `options`; empty on failure.
strata_test::ParsedJob Print(const Work& w, const std::string& script, const std::string& options, int* rc) {
  const std::string job = w.dir + "/job.prn";
  std::remove(job.c_str());
  {
    std::ofstream f(w.dir + "/job.txt");
    f << script;
  }
  const std::string command = "ZE_MACHINE_ROOT=" + w.dir + "/machine " + ZE_GDIJOB " --printer " + Source() +
                              "/samples/printer-strata-gdi --module ZEHS_UM " + options + " " + w.dir +
                              "/job.txt -o " + job + " > " + w.dir + "/log.txt 2>&1";
  *rc = std::system(command.c_str());
  std::ifstream f(job, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return bytes.empty() ? strata_test::ParsedJob{} : strata_test::ParseJob(bytes);
}

std::vector<Bytes> Planes(const strata_test::ParsedPage& page) {
  std::vector<Bytes> out;
  for (size_t i = 0; i < page.planes.size(); ++i) {
    std::string error;
    out.push_back(strata_test::DecodePlane(page, i, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(out.back().size(), size_t{page.planes[i].plane_width} / 8 * page.planes[i].plane_height);
  }
  return out;
}

TEST(StrataDevicePages, BothModelsPrintFlatFillsAndCopiesAlike) {
  Work w;
  // Fills across bands and block boundaries, a picture copied 1:1 (64 x 48
  // pixels of four tiles), black over colour.
  const std::string script =
      "startdoc models\npage\n"
      "fill 300 300 2500 900 FF0000\nfill 301 1000 2700 1601 00A0FF\nfill 1203 1500 2205 3100 808080\n"
      "fill 600 2600 4200 2700 000000\nfill 2000 3000 4100 5200 20A040\nfill 10 10 13 6000 406080\n"
      "image 1001 1203 1065 1251 64 48 2040C0 F0E0A0\n"
      "endpage\nenddoc\n";
  for (const char* mode : {"--colour --quality -2", "--mono --quality -2", "--colour --quality -1", "--colour --quality -2 --landscape", "--mono --quality -2 --landscape"}) {
    SCOPED_TRACE(mode);
    int rc = 0;
    const strata_test::ParsedJob banding = Print(w, script, std::string("--model banding ") + mode, &rc);
    ASSERT_EQ(rc, 0);
    const strata_test::ParsedJob device = Print(w, script, std::string("--model device ") + mode, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(banding.error, "");
    ASSERT_EQ(device.error, "");
    ASSERT_EQ(banding.pages.size(), 1u);
    ASSERT_EQ(device.pages.size(), 1u);
    const std::vector<Bytes> a = Planes(banding.pages[0]), b = Planes(device.pages[0]);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size());
      size_t differ = 0, ink = 0;
      for (size_t k = 0; k < a[i].size(); ++k) differ += a[i][k] != b[i][k], ink += b[i][k] != 0;
      EXPECT_EQ(differ, 0u) << "plane " << i << " bytes differ";
      EXPECT_GT(ink, 0u) << "plane " << i;
    }
  }
}

// A BMP of `bits` per pixel from pixel values (indexes, or colours 0xRRGGBB).
void WriteBmp(const std::string& path, LONG w, LONG h, int bits, bool topDown, const std::vector<uint32_t>& px,
              const std::vector<uint32_t>& palette) {
  const size_t pitch = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  const bool fields = bits == 16 || bits == 32;
  const size_t colours = bits <= 8 ? palette.size() : 0;
  const size_t offset = 14 + 40 + (fields ? 12 : 4 * colours);
  std::vector<uint8_t> f(offset + pitch * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, static_cast<uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(topDown ? -h : h));
  f[26] = 1;
  f[28] = static_cast<uint8_t>(bits);
  put32(30, fields ? 3 : 0);
  put32(46, static_cast<uint32_t>(colours));
  if (fields) {
    put32(54, bits == 16 ? 0xF800 : 0xFF0000);
    put32(58, bits == 16 ? 0x07E0 : 0xFF00);
    put32(62, bits == 16 ? 0x001F : 0xFF);
  }
  for (size_t i = 0; i < colours; ++i) put32(54 + 4 * i, palette[i]);
  for (LONG y = 0; y < h; ++y) {
    uint8_t* row = f.data() + offset + pitch * static_cast<size_t>(topDown ? y : h - 1 - y);
    for (LONG x = 0; x < w; ++x) {
      const uint32_t v = px[static_cast<size_t>(y) * w + x];
      switch (bits) {
        case 1: row[x >> 3] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7))); break;
        case 4: row[x >> 1] |= static_cast<uint8_t>((x & 1) ? v : v << 4); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 16: {
          const uint32_t c = ((v >> 19 & 0x1F) << 11) | ((v >> 10 & 0x3F) << 5) | (v >> 3 & 0x1F);
          row[2 * x] = static_cast<uint8_t>(c), row[2 * x + 1] = static_cast<uint8_t>(c >> 8);
          break;
        }
        case 24: row[3 * x] = v & 0xFF, row[3 * x + 1] = v >> 8 & 0xFF, row[3 * x + 2] = v >> 16 & 0xFF; break;
        default: std::memcpy(row + 4 * x, &v, 4); break;
      }
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

TEST(StrataDevicePages, EveryBrushFormatMaskStretchClipAndRop) {
  Work w;
  const LONG bw = 37, bh = 23;
  std::vector<uint32_t> idx, rgb;
  for (LONG y = 0; y < bh; ++y)
    for (LONG x = 0; x < bw; ++x) idx.push_back(static_cast<uint32_t>((x / 5 + y / 4) % 4)), rgb.push_back(((x * 7) << 16) | ((y * 11) << 8) | 0x40);
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xC02040, 0x2080F0};
  std::string script = "startdoc every\npage\n";
  LONG y = 100;
  // Images of every format and row order, copied, blitted and stretched.
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (bool topDown : {false, true}) {
      const std::string file = w.dir + "/b" + std::to_string(bits) + (topDown ? "t" : "b") + ".bmp";
      std::vector<uint32_t> px = bits <= 8 ? idx : rgb;
      if (bits == 1)
        for (uint32_t& v : px) v &= 1;
      WriteBmp(file, bw, bh, bits, topDown, px, bits == 1 ? std::vector<uint32_t>{0x000000, 0xFFFFFF} : palette);
      script += "bitmap 100 " + std::to_string(y) + " " + std::to_string(100 + bw) + " " + std::to_string(y + bh) + " " + file + "\n";
      script += "bitmap 200 " + std::to_string(y) + " " + std::to_string(200 + 3 * bw) + " " + std::to_string(y + 2 * bh) + " " + file + "\n";
      script += "bitmap 400 " + std::to_string(y) + " " + std::to_string(400 + bw) + " " + std::to_string(y + bh) + " " + file + " 6666\n";
      y += 60;
    }
  // Each of the raster operations: the pattern ones with brushes, the
  // source ones with a bitmap.
  const std::string src = w.dir + "/b8t.bmp";
  const int patternRops[] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  const int sourceRops[] = {0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
  LONG x = 600;
  char rop[8];
  script += "fill 580 90 2400 800 6080A0\n";
  for (int r : patternRops) {
    std::snprintf(rop, sizeof rop, "%02X%02X", r, r);
    script += "rect " + std::to_string(x) + " 100 " + std::to_string(x + 40) + " 160 C04080 " + rop + "\n";
    script += "hatch " + std::to_string(x) + " 200 " + std::to_string(x + 40) + " 260 " + std::to_string(r % 6) + " 000000 FFFFFF\n";
    script += "patblt " + std::to_string(x) + " 300 " + std::to_string(x + 40) + " 360 8 8 "
              "F00000000F000000F00000000F000000F00000000F000000F00000000F000000 2040C0 FFFFFF 3 5 " + rop + "\n";
    x += 50;
  }
  x = 600;
  for (int r : sourceRops) {
    std::snprintf(rop, sizeof rop, "%02X%02X", r, r);
    script += "bitmap " + std::to_string(x) + " 400 " + std::to_string(x + bw) + " " + std::to_string(400 + bh) + " " + src + " " + rop + "\n";
    x += 50;
  }
  // Masks, and complex clips (more than a batch of rectangles).
  std::vector<uint32_t> mask;
  for (LONG yy = 0; yy < bh; ++yy)
    for (LONG xx = 0; xx < bw; ++xx) mask.push_back((xx + yy) % 3 == 0);
  WriteBmp(w.dir + "/mask.bmp", bw, bh, 1, false, mask, {0x000000, 0xFFFFFF});
  script += "maskblt 700 600 737 623 " + w.dir + "/mask.bmp 000000\n";
  script += "maskblt 800 600 837 623 " + w.dir + "/mask.bmp 3060C0 AAA0\n";
  script += "clip";
  for (int i = 0; i < 60; ++i) script += " " + std::to_string(1000 + (i % 10) * 20) + " " + std::to_string(700 + (i / 10) * 20) + " " +
                                         std::to_string(1012 + (i % 10) * 20) + " " + std::to_string(712 + (i / 10) * 20);
  script += "\nrect 990 690 1250 850 202020\nhatch 990 690 1250 850 4 C00000 FFFFFF\nbitmap 990 690 1100 790 " + src + "\nclip\n";
  script += "endpage\nenddoc\n";
  for (const char* mode : {"--colour --quality -2", "--mono --quality -2", "--colour --quality -1 --landscape"}) {
    SCOPED_TRACE(mode);
    int rc = 0;
    const strata_test::ParsedJob job = Print(w, script, std::string("--model device ") + mode, &rc);
    std::ifstream log(w.dir + "/log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rc, 0) << text;
    ASSERT_EQ(job.error, "");
    ASSERT_EQ(job.pages.size(), 1u);
    const std::vector<Bytes> planes = Planes(job.pages[0]);
    ASSERT_FALSE(planes.empty());
    size_t ink = 0;
    for (uint8_t v : planes.back()) ink += v != 0;
    EXPECT_GT(ink, 1000u) << "black ink on the page";
  }
}

// Lines, figures and paints in the device-surface model in every resolution
// mode (and drawn by the engine in the banding model): each page decodes whole, the strokes add black ink, a figure's fill
// (refused by the module, drawn through its blits) adds its colour, and the
// paints' mixes reach the planes.
TEST(StrataDevicePages, LinesFiguresAndPaintsInEveryMode) {
  Work w;
  const std::string base = "startdoc lines\npage\nfill 200 200 1400 900 60A0E0\n";
  const std::string strokes =
      "line 000000 0D0D solid 100 100 2000 100 2000 1200 300 2400\n"
      "line 000000 0D0D 3,1 150 1300 2600 1300\n"
      "line 2040C0 0909 g2,1,1,1 150 1400 2600 2100\n"
      "figure 000000 0D0D solid - 400 400 1800 600 900 1500\n"
      "clip 2000 3300 2500 3800\nfigure 000000 0D0D 1,1 - 1900 3200 2600 3200 2600 3900\nclip\n";
  const std::string filled = "figure 000000 0D0D solid FF00FF 2200 300 3200 300 3200 1100 2200 1100\n";
  const std::string paints = "paint 300 300 900 700 000000 1010\npaint 500 2600 1500 3200 000000 0D0D\n";
  const std::string end = "endpage\nenddoc\n";
  // The ink of each plane of the one page.
  auto ink = [&](const std::string& body, const std::string& mode) {
    int rc = 0;
    const strata_test::ParsedJob job = Print(w, base + body + end, mode, &rc);
    std::vector<size_t> out;
    EXPECT_EQ(rc, 0) << body;
    EXPECT_EQ(job.error, "");
    if (job.pages.size() != 1) return out;
    for (const Bytes& plane : Planes(job.pages[0])) {
      size_t n = 0;
      for (uint8_t v : plane) n += static_cast<size_t>(__builtin_popcount(v));
      out.push_back(n);
    }
    return out;
  };
  for (const char* mode :
       {"--model device --colour --quality -2", "--model device --colour --quality -4",
        "--model device --colour --quality -3", "--model device --colour --quality -1",
        "--model device --mono --quality -4", "--model device --colour --nup 4 --quality -2",
        "--model banding --colour --quality -2", "--model banding --colour --quality -4"}) {
    SCOPED_TRACE(mode);
    const std::vector<size_t> none = ink("", mode), lines = ink(strokes, mode), fill = ink(strokes + filled, mode),
                              painted = ink(strokes + paints, mode);
    ASSERT_FALSE(none.empty());
    ASSERT_EQ(lines.size(), none.size());
    ASSERT_EQ(fill.size(), none.size());
    ASSERT_EQ(painted.size(), none.size());
    EXPECT_GT(lines.back(), none.back()) << "the strokes' black";
    if (none.size() == 4) {
      EXPECT_GT(fill[1], lines[1]) << "the figure's magenta fill";
      EXPECT_LT(painted[0], lines[0]) << "the white paint clears the cyan fill under it";
    }
    EXPECT_GT(painted.back(), lines.back()) << "the black paint";
  }
}

// Text runs in two faces and several sizes, reversed, fixed-pitch, opaque,
// underlined, struck out and clipped, over colour: the module's own black
// text (device model) prints the planes the engine's text on the band does
// in every mode; coloured text prints its inks (screened with the brush's
// text pattern set, so not the band's screen).
TEST(StrataDevicePages, TextRunsPrintAsTheEngineDrawsThem) {
  Work w;
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf DejaVu_Sans ";
  const std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf Liberation_Serif ";
  const std::string black =
      "startdoc text\npage\nfill 200 700 2600 1300 60A0E0\n"
      "text " + sans + "50 0 - 300 400 000000 Strata text 0123\n"
      "text " + sans + "120 0 ou 250 900 000000 Opaque, underlined\n"
      "text " + serif + "33 0 s 301 1200 000000 struck out\n"
      "text " + serif + "80 0 rf61 2500 1800 000000 reversed\n"
      "text " + sans + "44 0 f40 245 2100 000000 fixed pitch\n"
      "clip 300 2300 900 2600 1000 2300 2000 2600\n"
      "text " + serif + "150 0 - 250 2500 000000 Clipped glyphs\nclip\n";
  const std::string coloured = "text " + serif + "60 0 - 1500 1000 C02020 red on cyan\n"
                               "text " + sans + "44 0 s 1000 3000 2040C0 blue\n";
  const std::string end = "endpage\nenddoc\n";
  for (const char* mode : {"--colour --quality -2", "--mono --quality -2", "--colour --quality -1",
                           "--colour --quality -3", "--colour --quality -4", "--mono --quality -4"}) {
    SCOPED_TRACE(mode);
    int rc = 0;
    const strata_test::ParsedJob banding = Print(w, black + end, std::string("--model banding ") + mode, &rc);
    ASSERT_EQ(rc, 0);
    const strata_test::ParsedJob device = Print(w, black + end, std::string("--model device ") + mode, &rc);
    ASSERT_EQ(rc, 0);
    const strata_test::ParsedJob colour = Print(w, black + coloured + end, std::string("--model device ") + mode, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(banding.error, "");
    ASSERT_EQ(device.error, "");
    ASSERT_EQ(colour.error, "");
    ASSERT_EQ(banding.pages.size(), 1u);
    ASSERT_EQ(device.pages.size(), 1u);
    ASSERT_EQ(colour.pages.size(), 1u);
    const std::vector<Bytes> a = Planes(banding.pages[0]), b = Planes(device.pages[0]), c = Planes(colour.pages[0]);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(c.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size());
      size_t differ = 0, ink = 0, more = 0;
      for (size_t k = 0; k < a[i].size(); ++k)
        differ += a[i][k] != b[i][k], ink += b[i][k] != 0, more += (c[i][k] & ~b[i][k]) != 0;
      EXPECT_EQ(differ, 0u) << "plane " << i << " bytes differ";
      if (i + 1 == a.size()) { EXPECT_GT(ink, 0u) << "the black text"; }
      // Red is magenta and yellow, blue cyan and magenta; grey in black.
      if (a.size() == 1 || i < 3) { EXPECT_GT(more, 0u) << "coloured text in plane " << i; }
    }
  }
}

// N-up sheets with frames and an overlay in every resolution mode of the
// device-surface model, through the job stream: the frames run down the
// sheet (in the two-bit layout on each pixel row's two bit lines, nothing on
// the other two), and the overlay, made by netpbm at 1, 4, 8 and 24 bits a
// pixel (a depth per mode), inks exactly its pixels; the overlay file wins
// over the escape's.
TEST(StrataDevicePages, FramedSheetsWithOverlaysInEveryMode) {
  Work w;
  const LONG x = 320, y = 400;
  struct Bmp {
    int bpp;
    LONG w, h;
  } bmps[] = {{1, 64, 40}, {4, 24, 16}, {8, 40, 8}, {24, 16, 24}};
  for (const Bmp& b : bmps) {
    // Black with a white one-pixel border, so that netpbm keeps two colours.
    std::ofstream ppm(w.dir + "/o" + std::to_string(b.bpp) + ".ppm", std::ios::binary);
    ppm << "P6\n" << b.w + 2 << " " << b.h + 2 << "\n255\n";
    for (LONG j = 0; j < b.h + 2; ++j)
      for (LONG i = 0; i < b.w + 2; ++i) {
        const char v = i == 0 || j == 0 || i == b.w + 1 || j == b.h + 1 ? '\xFF' : '\0';
        ppm << v << v << v;
      }
    ppm.close();
    const std::string name = w.dir + "/o" + std::to_string(b.bpp);
    ASSERT_EQ(std::system(("ppmtobmp -windows -bpp=" + std::to_string(b.bpp) + " " + name + ".ppm > " + name +
                           ".bmp 2>/dev/null").c_str()),
              0);
  }
  // Plain n-up cells: the fit bit of the page flags (on by default) cleared.
  const std::string frames = "--nup 4 --dm 444:2=1 --dm 240:4=1 --dm 1064:2=32768 ";
  struct Mode {
    const char* options;
    size_t factor;  // plane lines a pixel row
  } modes[] = {{"--colour --quality -2", 1}, {"--colour --quality -3", 2}, {"--colour --quality -4", 4},
               {"--mono --quality -4", 4}, {"--mono --quality -2", 1}};
  for (size_t i = 0; i < std::size(modes); ++i)
    for (bool file : {false, true}) {
      const Mode& m = modes[i];
      const Bmp& b = bmps[i % std::size(bmps)];
      {
        SCOPED_TRACE(std::string(m.options) + " " + std::to_string(b.bpp) + " bpp" + (file ? " file" : " escape"));
        const std::string bmp = "o" + std::to_string(b.bpp) + ".bmp";
        // With the file in place the escape's picture (the 64 x 40 one) gives
        // only the offsets; the file's is printed there.
        const std::string at = " " + std::to_string(x - 1) + " " + std::to_string(y - 1) + "\n";
        const std::string script = std::string("startdoc sheet\n") +
                                   (file ? "overlayfile " + bmp + "\noverlay o1.bmp" + at : "overlay " + bmp + at) +
                                   "page\nendpage\npage\nendpage\nenddoc\n";
        int rc = 0;
        const strata_test::ParsedJob job = Print(w, script, "--model device " + frames + m.options, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(job.error, "");
        ASSERT_EQ(job.pages.size(), 1u);
        const std::vector<Bytes> planes = Planes(job.pages[0]);
        const Bytes& k = planes.back();
        const size_t width = job.pages[0].planes.back().plane_width, bpl = width / 8, lines = k.size() / bpl;
        size_t inside = 0, stray = 0;
        std::vector<size_t> down(width, 0);
        for (size_t line = 0; line < lines; ++line)
          for (size_t px = 0; px < width; ++px) {
            if (!((k[line * bpl + px / 8] >> (7 - px % 8)) & 1)) continue;
            if (m.factor == 4 && line % 4 >= 2) ++stray;
            ++down[px];
            const size_t row = line / m.factor;
            inside += px >= size_t(x) && px < size_t(x + b.w) && row >= size_t(y) && row < size_t(y + b.h);
          }
        EXPECT_EQ(stray, 0u) << "ink off the bit lines";
        EXPECT_EQ(inside, size_t(b.w) * b.h * (m.factor == 4 ? 2 : m.factor)) << "the overlay's pixels";
        // The frame's verticals: columns inked on most of the sheet's lines.
        size_t framed = 0;
        for (size_t n : down) framed += n * (m.factor == 4 ? 2 : 1) > lines * 8 / 10;
        EXPECT_GE(framed, 3u) << "left, middle and right frame lines";
      }
    }
}

// A black box of w x h pixels as a BMP of `bpp` bits a pixel, by netpbm.
bool BlackBmp(const std::string& path, LONG w, LONG h, int bpp) {
  {
    std::ofstream pbm(path + ".pbm", std::ios::binary);
    pbm << "P1\n" << w + 2 << " " << h + 2 << "\n";
    for (LONG j = 0; j < h + 2; ++j)
      for (LONG i = 0; i < w + 2; ++i) pbm << (i == 0 || j == 0 || i == w + 1 || j == h + 1 ? "0 " : "1 ");
  }
  return std::system(("ppmtobmp -windows -bpp=" +
                      std::to_string(bpp) + " " + path + ".pbm > " + path + " 2>/dev/null")
                         .c_str()) == 0;
}

// The device page script of gdijob's tests (lines, figures, paints in every
// mix, text in two faces, overlays by escape and by file) in every mode, on
// single pages and framed 4-up sheets: the job is whole, every plane
// decodes, and each page carries its own overlay exactly.
TEST(StrataDevicePages, TheDeviceScriptInEveryModeAndLayout) {
  Work w;
  // The escape's overlay (200 x 100, 1 bpp) and the file's (300 x 80, 24
  // bpp), both at (1700, 150), their black inside a white border pixel.
  ASSERT_TRUE(BlackBmp(w.dir + "/overlay.bmp", 200, 100, 1));
  ASSERT_TRUE(BlackBmp(w.dir + "/form.bmp", 300, 80, 24));
  std::ifstream in(Source() + "/tools/gdijob/tests/strata_device_page.txt");
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  struct Mode {
    const char* options;
    size_t factor;  // plane lines a pixel row; 0: not checked here
  } modes[] = {{"--colour --quality -2", 1}, {"--colour --quality -4", 4}, {"--colour --quality -3", 2},
               {"--colour --quality -1", 0}, {"--mono --quality -4", 4},  {"--mono --quality -2", 1}};
  for (const Mode& m : modes)
    for (bool nup : {false, true}) {
      SCOPED_TRACE(std::string(m.options) + (nup ? " 4-up" : ""));
      int rc = 0;
      const std::string layout = nup ? "--nup 4 --dm 444:2=1 --dm 240:4=2 --dm 1064:2=32768 " : "";
      const strata_test::ParsedJob job = Print(w, script, "--model device " + layout + m.options, &rc);
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(job.error, "");
      ASSERT_EQ(job.pages.size(), nup ? 1u : 2u);
      for (size_t n = 0; n < job.pages.size(); ++n) {
        const std::vector<Bytes> planes = Planes(job.pages[n]);
        const Bytes& k = planes.back();
        size_t ink = 0;
        for (uint8_t v : k) ink += static_cast<size_t>(__builtin_popcount(v));
        EXPECT_GT(ink, 0u) << "page " << n;
        if (nup || !m.factor) continue;
        // The page's overlay: every pixel of its box inked, the pixel row
        // under it clear.
        const size_t width = job.pages[n].planes.back().plane_width, bpl = width / 8;
        const LONG bw = n == 0 ? 200 : 300, bh = n == 0 ? 100 : 80;
        auto at = [&](LONG x, LONG row) {
          const size_t line = static_cast<size_t>(row) * m.factor;
          return ((k[line * bpl + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1) != 0;
        };
        size_t inside = 0;
        for (LONG row = 151; row < 151 + bh; ++row)
          for (LONG x = 1701; x < 1701 + bw; ++x) inside += at(x, row);
        EXPECT_EQ(inside, static_cast<size_t>(bw * bh)) << "page " << n;
        EXPECT_FALSE(at(1701 + bw, 151) || at(1701, 151 + bh) || at(1700, 151)) << "page " << n;
      }
    }
}

}  // namespace
