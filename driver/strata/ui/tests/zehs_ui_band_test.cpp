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
        const strata_test::Bytes& bits = roads[ui].at(index);
        const size_t bpl = header.plane_width / 8;
        ASSERT_GE(bits.size(), bpl * header.plane_height);
        size_t inside = 0, stray = 0, area = 0;
        for (const RECTL& r : c.ink[index]) area += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top);
        for (size_t y = 0; y < header.plane_height; ++y)
          for (size_t x = 0; x < bpl * 8; ++x) {
            if (!(bits[y * bpl + x / 8] & (0x80 >> (x % 8)))) continue;
            const LONG px = static_cast<LONG>(x), py = static_cast<LONG>(y);
            const bool in = std::any_of(c.ink[index].begin(), c.ink[index].end(), [&](const RECTL& r) {
              return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
            });
            (in ? inside : stray)++;
          }
        EXPECT_EQ(stray, 0u) << "plane " << index;
        EXPECT_EQ(inside, area) << "plane " << index;
      }
    }
    EXPECT_TRUE(roads[0] == roads[1]) << "the roads' planes differ";
  }
}
