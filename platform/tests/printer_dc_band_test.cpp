// The printer DC's page playback into a banding device surface (the band
// fixture ZePfBand): the bands are walked on the device surface and the
// page's marks drawn on the band bitmap its driver marked, at each band's
// origin, in a GDI bitmap's bytes (blue first).

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/gdi/drawn_marks.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_dc.h"
#include "platform/trace/trace.h"

namespace {

class PrinterDcBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_printer_dc_band_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    const std::string folder = root_ + "/printers/Band Device";
    ASSERT_TRUE(ze::files::MakeFolders(folder + "/driver"));
    std::ofstream(folder + "/printer.ini")
        << "[Printer]\nPortName=FILE:\n[Driver]\nName=Band Driver\nDriverPath=ZePfBand.DLL\n";
  }
  void TearDown() override {
    unsetenv("ZE_PF_BAND_NO_BITMAP");
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // One page of `marks` through a DC of the band device: EndPage's result,
  // the module's log of the page and the 8 x 8 page it assembled.
  int PrintPage(const std::vector<ze::gdi::DrawnMark>& marks, std::string* log, std::vector<BYTE>* page) {
    HDC dc = CreateDCW(nullptr, u"Band Device", nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (!dc) return 0;
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"bands";
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(StartPage(dc), 1);
    for (const auto& m : marks) ze::gdi::DrawOnPrinterDc(dc, m);
    ze::debug::TakeOutput();
    const int ended = EndPage(dc);
    *log = ze::debug::TakeOutput();
    HMODULE module = LoadLibraryW(u"ZePfBand.DLL");
    EXPECT_NE(module, nullptr);
    using PageOf = const BYTE* (*)();
    if (auto of = module ? reinterpret_cast<PageOf>(GetProcAddress(module, "ZePfBandPage")) : nullptr)
      page->assign(of(), of() + 8 * 8 * 3);
    if (module) FreeLibrary(module);
    EndDoc(dc);
    DeleteDC(dc);
    return ended;
  }
  std::string root_;
};

// A red fill across both bands (COLORREF, red in the low byte) and a 1 x 1
// picture of B, G, R = 10 20 30 stretched down the left edge: each band
// gets its part at its origin on the band bitmap, the fill by the module's
// hooked blit on that bitmap (never on the device surface), the bytes blue
// first as the picture's; the rest of the page stays white.
TEST_F(PrinterDcBandTest, MarksAreDrawnOnTheBandBitmapInEveryBand) {
  ze::gdi::DrawnMark fill{};
  fill.kind = ze::gdi::DrawnMark::kFill;
  fill.colour = 0x0000FF;
  fill.points = {{3, 1}, {6, 7}};
  ze::gdi::DrawnMark picture{};
  picture.kind = ze::gdi::DrawnMark::kPicture;
  picture.points = {{0, 0}, {2, 8}};
  picture.pictureSize = {1, 1};
  picture.pixels = {0x10, 0x20, 0x30, 0};
  std::string log;
  std::vector<BYTE> page;
  ASSERT_EQ(PrintPage({fill, picture}, &log, &page), 1);
  EXPECT_EQ(log, "band start 0 0\nband blit band\nband next 0 4\nband blit band\nband next -1 -1\nband send page\n");
  ASSERT_EQ(page.size(), 8u * 8 * 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      static const BYTE kRed[3] = {0x00, 0x00, 0xFF}, kPicture[3] = {0x10, 0x20, 0x30}, kWhite[3] = {0xFF, 0xFF, 0xFF};
      const BYTE* want = x < 2 ? kPicture : x >= 3 && x < 6 && y >= 1 && y < 7 ? kRed : kWhite;
      EXPECT_EQ(0, std::memcmp(&page[(y * 8 + x) * 3], want, 3)) << x << "," << y;
    }
}

// A banding device surface whose driver marked no band bitmap has nowhere
// to draw its bands: the page fails before the module is asked for bands or
// sent a page it never drew.
TEST_F(PrinterDcBandTest, ABandingSurfaceWithoutItsBandBitmapFailsThePage) {
  setenv("ZE_PF_BAND_NO_BITMAP", "1", 1);
  ze::gdi::DrawnMark fill{};
  fill.kind = ze::gdi::DrawnMark::kFill;
  fill.colour = 0x0000FF;
  fill.points = {{0, 0}, {8, 8}};
  std::string log;
  std::vector<BYTE> page;
  EXPECT_EQ(PrintPage({fill}, &log, &page), SP_ERROR);
  EXPECT_EQ(log, "");
}

}  // namespace
