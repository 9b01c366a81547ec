// The banding model printed through an application DC: gdijob --ui drives
// the printer DC over ZEHS_UI's document events into ZEHS_UM with a banding
// DEVMODE, and every plane jbigkit decodes must show what the page drew, in
// the same planes and places as the direct road gives for the same script.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/tests/zehs_ui_print_fixture.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

class ZehsUiBandTest : public StrataPrintTest {
 protected:
  // The DC's own DEVMODE turned to a colour job of the banding model.
  std::string BandingDevmode() {
    HDC probe = CreateDCW(nullptr, kName, nullptr, nullptr);
    EXPECT_NE(probe, nullptr);
    std::vector<BYTE> dm(sizeof(StrataDevmode));
    if (probe) std::memcpy(dm.data(), ze::gdi::PrinterDcDevmode(probe), dm.size());
    DeleteDC(probe);
    auto& s = *reinterpret_cast<StrataDevmode*>(dm.data());
    s.colorFlags.set(static_cast<WORD>(s.colorFlags.get() | 0x100));
    s.colorMode.set(1);
    s.pub.dmColor.set(DMCOLOR_COLOR);
    // 600 dpi both ways: a plane's pixel is a page pixel.
    s.pub.dmFields.set(s.pub.dmFields.get() | DM_PRINTQUALITY);
    s.pub.dmPrintQuality.set(-2);
    const std::string file = root_ + "/banding.dm";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(dm.data()), dm.size());
    return file;
  }

  // The script printed by gdijob, through the DC (`ui`) or straight into
  // the graphics module; the pages of the job it wrote.
  std::vector<strata_test::ParsedPage> Print(const std::string& script, bool ui) {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    EXPECT_TRUE(bin && *bin);
    const std::string text = root_ + "/script.txt", job = root_ + (ui ? "/ui.str" : "/direct.str");
    std::ofstream(text) << script;
    const std::string command = "ZE_MACHINE_ROOT='" + root_ + "/machine' '" + (bin ? bin : "") + "/gdijob' --printer '" +
                                folder_ + "' " + (ui ? "--ui ZEHS_UI " : "") + "--module ZEHS_UM --devmode '" +
                                BandingDevmode() + "' '" + text + "' -o '" + job + "' > '" + root_ + "/log.txt' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream j(job, std::ios::binary);
    const strata_test::Bytes bytes((std::istreambuf_iterator<char>(j)), std::istreambuf_iterator<char>());
    const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
    EXPECT_EQ(parsed.error, "");
    return parsed.pages;
  }

  // The decoded planes of a page, by plane index (0 cyan .. 3 black).
  static std::vector<strata_test::Bytes> Planes(const strata_test::ParsedPage& page) {
    std::vector<strata_test::Bytes> planes(4);
    for (size_t i = 0; i < page.planes.size(); ++i) {
      std::string error;
      planes.at(page.planes[i].PlaneIndex()) = strata_test::DecodePlane(page, i, &error);
      EXPECT_EQ(error, "") << i;
    }
    return planes;
  }

  // The inked pixels of a decoded plane inside any of `rects`, and those
  // outside them all.
  struct Ink {
    size_t inside = 0, stray = 0;
  };
  static Ink Count(const strata_test::PlaneHeaderFields& header, const strata_test::Bytes& bits,
                   const std::vector<RECTL>& rects) {
    Ink ink;
    const size_t bpl = header.plane_width / 8;
    EXPECT_GE(bits.size(), bpl * header.plane_height);
    if (bits.size() < bpl * header.plane_height) return ink;
    for (size_t y = 0; y < header.plane_height; ++y)
      for (size_t x = 0; x < bpl * 8; ++x) {
        if (!(bits[y * bpl + x / 8] & (0x80 >> (x % 8)))) continue;
        const LONG px = static_cast<LONG>(x), py = static_cast<LONG>(y);
        const bool in = std::any_of(rects.begin(), rects.end(), [&](const RECTL& r) {
          return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
        });
        (in ? ink.inside : ink.stray)++;
      }
    return ink;
  }
};

}  // namespace

// A blank page and a page of a red and a blue fill, printed in the banding
// model through the DC and straight into the module: the DC walks the bands
// and draws on the band bitmap as the direct road does, blue first as a GDI
// bitmap holds it, so the blank page carries no ink, red lands on magenta
// and yellow and blue on cyan and magenta, each exactly at its rectangle,
// and both roads give the same planes bit for bit.
TEST_F(ZehsUiBandTest, PagesThroughTheDcInkAsTheDirectRoad) {
  const RECTL red{300, 300, 900, 900}, blue{1300, 1200, 2100, 1800};
  struct Case {
    const char* name;
    const char* script;
    std::vector<RECTL> ink[4];  // cyan, magenta, yellow, black
  } cases[] = {
      {"blank", "startdoc blank\npage\nendpage\nenddoc\n", {}},
      {"red and blue",
       "startdoc fills\npage\nfill 300 300 900 900 FF0000\nfill 1300 1200 2100 1800 0000FF\nendpage\nenddoc\n",
       {{blue}, {red, blue}, {red}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<strata_test::Bytes> roads[2];
    for (bool ui : {true, false}) {
      SCOPED_TRACE(ui ? "through the DC" : "direct");
      const std::vector<strata_test::ParsedPage> pages = Print(c.script, ui);
      ASSERT_EQ(pages.size(), 1u);
      ASSERT_EQ(pages[0].planes.size(), 4u);
      roads[ui] = Planes(pages[0]);
      for (const auto& header : pages[0].planes) {
        const uint32_t index = header.PlaneIndex();
        size_t area = 0;
        for (const RECTL& r : c.ink[index]) area += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
        const Ink ink = Count(header, roads[ui].at(index), c.ink[index]);
        EXPECT_EQ(ink.stray, 0u) << "plane " << index;
        EXPECT_EQ(ink.inside, area) << "plane " << index;
      }
    }
    EXPECT_TRUE(roads[0] == roads[1]) << "the roads' planes differ";
  }
}

// A BMP file of w x h pixels of one colour (RRGGBB): 24 bits, or 8 bits
// with a colour table whose entry 1 is the colour.
void WriteBmp(const std::string& path, int w, int h, ULONG rgb, int bits) {
  const size_t stride = (static_cast<size_t>(w) * bits / 8 + 3) / 4 * 4, table = bits == 8 ? 2 * 4 : 0;
  std::vector<BYTE> f(14 + 40 + table + stride * h);
  auto put = [&](size_t at, ULONG v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, static_cast<ULONG>(f.size()), 4), put(10, static_cast<ULONG>(14 + 40 + table), 4);
  put(14, 40, 4), put(18, w, 4), put(22, h, 4), put(26, 1, 2), put(28, bits, 2);
  if (bits == 8) put(46, 2, 4), put(54, 0xFFFFFF, 4), put(58, rgb, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = 14 + 40 + table + y * stride;
      if (bits == 8) f[at + x] = 1;
      else put(at + 3 * x, rgb, 3);  // B, G, R
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
}

// Colours handed to the banding device surface: rects (one with a ROP that
// inverts its brush over the white band), pictures, a hatch brush, a stroke
// and text, printed straight into the module, whose blit, stroke and text
// entries hand them to the engine on the band bitmap. The device's colours keep red
// in the low byte while the band holds B, G, R: red must land on magenta
// and yellow, green on cyan and yellow, blue on cyan and magenta, each only
// inside its shape; the rects and a picture print the same planes as the
// same fills and picture through the DC.
TEST_F(ZehsUiBandTest, ColoursOnTheDeviceSurfaceInkTheirOwnPlanes) {
  WriteBmp(root_ + "/red24.bmp", 8, 6, 0xFF0000, 24);
  WriteBmp(root_ + "/red8.bmp", 8, 6, 0xFF0000, 8);
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf DejaVu_Sans";
  struct Case {
    const char* name;
    std::string direct, ui;  // the drawing on each road; no DC line: the direct road alone
    RECTL box;               // where its ink lies
    bool exact;              // the whole box inked
    bool planes[4];          // cyan, magenta, yellow, black
  } cases[] = {
      {"red rect", "rect 300 300 900 900 FF0000", "fill 300 300 900 900 FF0000", {300, 300, 900, 900}, true,
       {false, true, true, false}},
      {"green rect", "rect 1000 300 1600 900 00FF00", "fill 1000 300 1600 900 00FF00", {1000, 300, 1600, 900}, true,
       {true, false, true, false}},
      {"blue rect", "rect 1700 300 2300 900 0000FF", "fill 1700 300 2300 900 0000FF", {1700, 300, 2300, 900}, true,
       {true, true, false, false}},
      // PATINVERT of red over white leaves cyan.
      {"red brush inverted", "rect 300 1000 900 1600 FF0000 5A5A", "fill 300 1000 900 1600 00FFFF",
       {300, 1000, 900, 1600}, true, {true, false, false, false}},
      // Pictures: copied at their size, stretched, and through a colour table.
      {"red picture copied", "picture red24.bmp 2000 1000", "", {2000, 1000, 2008, 1006}, true,
       {false, true, true, false}},
      {"red picture stretched", "picture red24.bmp 1700 1000 2300 1600", "picture red24.bmp 1700 1000 2300 1600",
       {1700, 1000, 2300, 1600}, true, {false, true, true, false}},
      {"red indexed picture", "picture red8.bmp 1700 1700 2300 2300", "", {1700, 1700, 2300, 2300}, true,
       {false, true, true, false}},
      // A pattern brush: red horizontal hatch lines on white.
      {"red hatch", "hatch 1000 1000 1600 1600 0 FF0000 FFFFFF", "", {1000, 1000, 1600, 1600}, false,
       {false, true, true, false}},
      {"red stroke", "stroke FF0000 20 geometric butt : M 1000 1300 L 2000 1300", "", {990, 1280, 2010, 1320}, false,
       {false, true, true, false}},
      {"red text", "text " + sans + " 100 0 - 300 2000 FF0000 Red text", "", {250, 1750, 1300, 2100}, false,
       {false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<strata_test::Bytes> roads[2];
    for (bool ui : {false, true}) {
      const std::string& line = ui ? c.ui : c.direct;
      if (line.empty()) continue;
      SCOPED_TRACE(ui ? "through the DC" : "direct");
      const std::vector<strata_test::ParsedPage> pages =
          Print("startdoc colours\npage\n" + line + "\nendpage\nenddoc\n", ui);
      ASSERT_EQ(pages.size(), 1u);
      ASSERT_EQ(pages[0].planes.size(), 4u);
      roads[ui] = Planes(pages[0]);
      for (const auto& header : pages[0].planes) {
        const uint32_t index = header.PlaneIndex();
        const std::vector<RECTL> box = c.planes[index] ? std::vector<RECTL>{c.box} : std::vector<RECTL>{};
        const Ink ink = Count(header, roads[ui].at(index), box);
        EXPECT_EQ(ink.stray, 0u) << "plane " << index;
        const size_t area = static_cast<size_t>(c.box.right - c.box.left) * (c.box.bottom - c.box.top);
        if (!c.planes[index]) continue;
        if (c.exact) EXPECT_EQ(ink.inside, area) << "plane " << index;
        else EXPECT_GT(ink.inside, area / 50) << "plane " << index;
      }
      // A colour at full strength inks the same pixels in each of its planes.
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
          if (c.planes[a] && c.planes[b]) { EXPECT_TRUE(roads[ui][a] == roads[ui][b]) << "planes " << a << ", " << b; }
    }
    if (!c.ui.empty()) { EXPECT_TRUE(roads[0] == roads[1]) << "the roads' planes differ"; }
  }
}
