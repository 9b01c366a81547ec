// Raster jobs through the module's entries, as the engine runs them: the
// engine fills rectangles into each band, the module's job is read back by
// the test reader, and every plane row is checked against the page drawn
// (pure colours, so the colour module's planes are exact: a channel of 0
// is full ink, 255 none).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/nup.h"
#include "driver/pcl/gdi/pdev_lifecycle.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/tests/module_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "tools/gdijob/tests/reader/pcl_render.h"

namespace ze::testing {
namespace {

struct Fill {
  RECTL r;       // page pixels
  ULONG colour;  // 0xRRGGBB with channels 0 or 255
};

class RasterRoadTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    GDIINFO gdi{};
    DEVINFO dev{};
    pdev_ = EnablePdev(nullptr, &gdi, &dev, mono_);
    ASSERT_NE(pdev_, nullptr);
    p_ = reinterpret_cast<PclPdev*>(pdev_);
    ASSERT_TRUE(p_->raster);
  }
  void TearDown() override {
    ze::gdi::SetAbortAt(0);
    ze::spooler::SetWriteFaults({});
    if (surface_) Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)(pdev_);
    if (pdev_) Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(pdev_);
    if (job_) EndDocPrinter(mono_);
    ModuleTest::TearDown();
  }
  // The surface, after the caller changed the instance's settings.
  SURFOBJ* Surface() {
    surface_ = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(pdev_);
    EXPECT_NE(surface_, nullptr);
    so_ = p_->bandObject;
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"raster"), nullptr, nullptr};
    job_ = StartDocPrinterW(mono_, 1, reinterpret_cast<LPBYTE>(&doc));
    return so_;
  }
  // One page: banded, each band erased and filled as the engine would.
  BOOL Page(const std::vector<Fill>& fills) {
    if (!Entry<PFN_Page>(INDEX_DrvStartPage)(so_)) return FALSE;
    if (p_->status & kStatusBanding) {
      POINTL o{};
      if (!Entry<PFN_Band>(INDEX_DrvStartBanding)(so_, &o)) return FALSE;
      while (o.x != -1) {
        Draw(fills, o);
        if (!Entry<PFN_Band>(INDEX_DrvNextBand)(so_, &o)) return FALSE;
      }
    } else {
      Draw(fills, {0, 0});
    }
    return Entry<PFN_Page>(INDEX_DrvSendPage)(so_);
  }
  void Draw(const std::vector<Fill>& fills, POINTL origin) {
    for (const Fill& f : fills) {
      RECTL r{f.r.left - origin.x, f.r.top - origin.y, f.r.right - origin.x, f.r.bottom - origin.y};
      EngEraseSurface(so_, &r, f.colour);
    }
  }
  std::string Job() {
    EndDocPrinter(mono_);
    const std::string bytes = Slurp(ze::spooler::SpoolFilePath(job_));
    job_ = 0;
    return bytes;
  }
  // The planes of page row y (from the page's top), pixel x: ink bits of
  // cyan, magenta and yellow.
  static std::array<bool, 3> Ink(const std::vector<Fill>& fills, LONG x, LONG y) {
    ULONG colour = 0xFFFFFF;
    for (const Fill& f : fills)
      if (x >= f.r.left && x < f.r.right && y >= f.r.top && y < f.r.bottom) colour = f.colour;
    return {(colour >> 16 & 0xFF) == 0, (colour >> 8 & 0xFF) == 0, (colour & 0xFF) == 0};
  }
  // Every plane row of every raster area equals the page drawn; the rows
  // cover the page exactly once.
  void ExpectPlanes(const ParsedJob& job, const std::vector<std::vector<Fill>>& pages) {
    size_t page = 0;
    LONG covered = 0;
    for (const RasterArea& a : job.rasters) {
      ASSERT_EQ(a.planes, 3);
      ASSERT_EQ(static_cast<long>(a.rows.size()), a.declaredRows);
      const LONG top = a.y - p_->yOffset;
      if (top == 0 && covered) {
        ++page;
        covered = 0;
      }
      ASSERT_LT(page, pages.size());
      for (size_t r = 0; r < a.rows.size(); ++r)
        for (int c = 0; c < 3; ++c) {
          const std::string& row = a.rows[r][c];
          for (LONG x = 0; x < a.width / 8 * 8; ++x) {
            const bool bit = static_cast<unsigned char>(row[x / 8]) & (0x80 >> (x % 8));
            if (bit != Ink(pages[page], x, top + static_cast<LONG>(r))[c]) {
              std::string bits;
              for (LONG k = 0; k < 64; ++k) bits += (static_cast<unsigned char>(row[k / 8]) & (0x80 >> (k % 8))) ? '1' : '0';
              ADD_FAILURE() << "page " << page << " row " << top + r << " plane " << c << " pixel " << x << ": " << bits;
              return;
            }
          }
        }
      covered += static_cast<LONG>(a.rows.size());
    }
    EXPECT_EQ(page + 1, pages.size());
  }

  DHPDEV pdev_ = nullptr;
  PclPdev* p_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  DWORD job_ = 0;
};

TEST_F(RasterRoadTest, TwoPagesReadBackPlaneForPlane) {
  p_->bandDivisor = 2;  // three bands a page
  SURFOBJ* so = Surface();
  const LONG w = static_cast<LONG>(p_->printableWidth), h = static_cast<LONG>(p_->printableHeight);
  const std::vector<std::vector<Fill>> pages = {
      {{{100, 100, w / 2, h / 2}, 0xFF0000}, {{w / 3, h / 3, w - 50, h - 40}, 0x0000FF}, {{0, h - 9, w, h}, 0x000000}},
      {{{8, 8, 16, 16}, 0x00FF00}, {{w - 24, 0, w, h}, 0xFFFF00}},
  };
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, const_cast<LPWSTR>(u"Two \"pages\""), 7));
  for (const auto& page : pages) ASSERT_TRUE(Page(page));
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  const std::vector<std::string> pjl = job.PjlBlock(0);
  ASSERT_FALSE(pjl.empty());
  EXPECT_EQ(pjl[0], "@PJL JOB NAME = \"Two  pages \"");
  EXPECT_EQ(pjl.back(), "@PJL ENTER LANGUAGE=PCL");
  EXPECT_EQ(job.PjlBlock(1), (std::vector<std::string>{"@PJL EOJ NAME = \"End \""}));
  EXPECT_EQ(job.Count("&u600D"), 2u);  // once a page
  EXPECT_EQ(job.Count("*r1A"), job.rasters.size());
  EXPECT_EQ(job.rasters.size(), 6u);
  ExpectPlanes(job, pages);
  EXPECT_EQ(p_->status & (kStatusDocStarted | kStatusHeaderWritten), 0u);
}

// Bands whose height is not a multiple of 8, forwards and in reverse
// order: every row of the page goes out exactly once, in its place.
TEST_F(RasterRoadTest, EveryRowOfThePageIsSent) {
  struct Case {
    DWORD bands;
    BYTE reverse;
  } cases[] = {{3, 0}, {3, 1}, {6, 0}, {7, 0}, {7, 1}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bands) + (c.reverse ? " reversed" : ""));
    TearDown();
    SetUp();
    p_->bandDivisor = c.bands - 1;
    DmBytes(p_)[424] = static_cast<BYTE>((DmBytes(p_)[424] & ~3) | c.reverse);
    SURFOBJ* so = Surface();
    ASSERT_NE(so, nullptr);
    ASSERT_EQ(p_->bandDivisor, c.bands);
    const LONG w = static_cast<LONG>(p_->printableWidth), h = static_cast<LONG>(p_->printableHeight);
    const LONG band = static_cast<LONG>(p_->bandHeight);
    // Ink across every band edge and in the page's last rows.
    std::vector<Fill> fills{{{0, h - 5, w, h}, 0x000000}};
    for (LONG k = 1; k < static_cast<LONG>(c.bands) + 1; ++k)
      fills.push_back({{16, std::max<LONG>(0, k * band - 9), w - 16, std::min(h, k * band + 3)}, 0xFF00FF});
    ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
    ASSERT_TRUE(Page(fills));
    ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
    const ParsedJob job = ReadJob(Job());
    ASSERT_TRUE(job.ok()) << job.error;
    std::vector<int> sent(static_cast<size_t>(h), 0);
    for (const RasterArea& a : job.rasters) {
      const LONG top = a.y - p_->yOffset;
      for (size_t r = 0; r < a.rows.size(); ++r) {
        const LONG row = top + static_cast<LONG>(r);
        ASSERT_TRUE(row >= 0 && row < h) << row;
        ++sent[static_cast<size_t>(row)];
      }
      // Each row as drawn.
      for (size_t r = 0; r < a.rows.size(); ++r)
        for (int plane = 0; plane < 3; ++plane)
          for (LONG x = 0; x < a.width / 8 * 8; x += 7) {
            const bool bit = static_cast<unsigned char>(a.rows[r][plane][x / 8]) & (0x80 >> (x % 8));
            ASSERT_EQ(bit, Ink(fills, x, top + static_cast<LONG>(r))[plane]) << "row " << top + r << " x " << x;
          }
    }
    for (LONG row = 0; row < h; ++row) ASSERT_EQ(sent[static_cast<size_t>(row)], 1) << "row " << row << " of " << h;
  }
}

TEST_F(RasterRoadTest, IdenticalRowsEndInOneDuplicateRecord) {
  p_->bandDivisor = 0;  // one band
  SURFOBJ* so = Surface();
  const LONG w = static_cast<LONG>(p_->printableWidth), h = static_cast<LONG>(p_->printableHeight);
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  ASSERT_TRUE(Page({{{0, 0, w, h}, 0x000000}}));  // no plane is zero
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.rasters.size(), 1u);
  const long rows = job.rasters[0].declaredRows;
  // The last transfer ends with the one duplicate record, then ESC*r0C.
  std::string last;
  size_t at = 0;
  for (size_t i = 0; i < job.items.size(); ++i)
    if (job.items[i].text.rfind("*b", 0) == 0 && job.items[i].text.back() == 'W') last = job.items[i].data, at = i;
  ASSERT_GE(last.size(), 3u);
  const std::string tail = last.substr(last.size() - 3);
  const long count = 3 * (rows - 1);
  EXPECT_EQ(tail, std::string({5, static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)}));
  EXPECT_EQ(job.items[at + 1].text, "*r0C");
  ExpectPlanes(job, {{{{0, 0, w, h}, 0x000000}}});
}

TEST_F(RasterRoadTest, CancelInTheSecondBand) {
  p_->bandDivisor = 2;
  SURFOBJ* so = Surface();
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, const_cast<LPWSTR>(u"cancelled"), 1));
  ze::gdi::SetAbortAt(2);
  EXPECT_FALSE(Page({{{0, 0, 64, 64}, 0}}));
  EXPECT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const std::string bytes = Job();
  const ParsedJob job = ReadJob(bytes);
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(job.rasters.size(), 1u);  // the first band only
  const std::vector<std::string> e = job.Escapes();
  // ESC E of the cancel, then the job end's own and its PJL.
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(e.end() - 3, e.end()), (std::vector<std::string>{"*r0C", "E", "E"}));
  EXPECT_EQ(job.PjlBlock(1), (std::vector<std::string>{"@PJL EOJ NAME = \"End \""}));
}

TEST_F(RasterRoadTest, LostWriteFailsThePageAndTheJob) {
  p_->bandDivisor = 2;
  SURFOBJ* so = Surface();
  ze::spooler::SetWriteFaults({1, true, 0});
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  EXPECT_FALSE(Page({{{0, 0, 64, 64}, 0}}));
  EXPECT_FALSE(Entry<PFN_Page>(INDEX_DrvStartPage)(so));  // every later page
  EXPECT_FALSE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
}

TEST_F(RasterRoadTest, ModulesBoundAtTheStartOfTheDocument) {
  SURFOBJ* so = Surface();
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  int folders = 0;
  auto withModules = [&](const std::vector<std::pair<std::string, std::string>>& links, auto body) {
    const std::string folder = root_ + "/modules" + std::to_string(++folders);
    std::filesystem::create_directories(folder);
    for (const auto& [from, to] : links) std::filesystem::create_symlink(std::string(bin) + "/" + from, folder + "/" + to);
    setenv("ZE_MODULE_PATH", folder.c_str(), 1);
    body();
    unsetenv("ZE_MODULE_PATH");
  };
  // The image module is asked for with colour output and image processing.
  SetDmWord(p_, 898, 1);
  SetDmWord(p_, 2788, 1);
  withModules({{"ZRasNoEntry.so", "ZRASLSCU.so"}}, [&] {
    EXPECT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
    EXPECT_EQ(p_->imageModule, nullptr);  // unloaded again without its entry
    EXPECT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  });
  withModules({{"ZRASLSCU.so", "ZRASLSCU.so"}, {"ZEPCOLOR.so", "ZEPCOLOR.so"}}, [&] {
    EXPECT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
    EXPECT_NE(p_->imageModule, nullptr);
    EXPECT_NE(p_->imageProcess, nullptr);
    EXPECT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
    EXPECT_EQ(p_->imageModule, nullptr);  // unloaded at the end of the document
  });
  // A colour module without ExtractBlackPlane fails the document.
  withModules({{"ZePColorNoBlack.so", "ZEPCOLOR.so"}, {"ZRASLSCU.so", "ZRASLSCU.so"}}, [&] {
    EXPECT_FALSE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
    EXPECT_EQ(p_->colourModule, nullptr);
  });
}

// The cells of a 2 x 2 sheet by order code and mirror bits.
TEST_F(RasterRoadTest, NupCellPositions) {
  p_->nupMode = 1;
  p_->nupColumns = p_->nupRows = 2;
  p_->rotated = false;
  p_->sheetWidth = 200;
  p_->sheetHeight = 300;
  struct Case {
    DWORD order;
    BYTE mirror;
    POINTL cells[4];
  } cases[] = {
      {1, 0, {{0, 0}, {100, 0}, {0, 150}, {100, 150}}},
      {1, 1, {{100, 0}, {100, 150}, {0, 0}, {0, 150}}},
      {2, 0, {{0, 0}, {0, 150}, {100, 0}, {100, 150}}},
      {4, 2, {{0, 0}, {100, 0}, {0, 150}, {100, 150}}},
      {8, 3, {{0, 150}, {0, 0}, {100, 150}, {100, 0}}},
      {1, 3, {{100, 150}, {0, 150}, {100, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    p_->nupOrder = c.order;
    DmBytes(p_)[424] = c.mirror;
    for (DWORD a = 0; a < 4; ++a) {
      POINTL at{};
      PclNupCellPosition(p_, a, &at.x, &at.y);
      EXPECT_EQ(at.x, c.cells[a].x) << c.order << "/" << int(c.mirror) << " cell " << a;
      EXPECT_EQ(at.y, c.cells[a].y) << c.order << "/" << int(c.mirror) << " cell " << a;
    }
  }
  p_->nupMode = 0;
}

// Four pages on one 2 x 2 sheet, and a fifth on a second sheet left
// partly filled: each page in its cell, in the order's sequence.
TEST_F(RasterRoadTest, NupSheetsFillTheirCellsInOrder) {
  DriverDevmode& dm = p_->devmode;
  p_->nupMode = 1;
  p_->nupColumns = p_->nupRows = 2;
  p_->nupOrder = 2;  // down, then across
  p_->rotated = false;
  p_->sheetWidth = p_->printableWidth / 8 * 8;
  p_->sheetHeight = p_->printableHeight / 8 * 8;
  dm.pageBorder.set(0);
  SURFOBJ* so = Surface();
  ASSERT_EQ(p_->status & kStatusBanding, 0u);
  const NupGrid g = PclNupGrid(p_);
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  // Page k is a block at (8k, 8k) of its cell: red, green, blue, black, red.
  const ULONG colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFF0000};
  std::vector<std::vector<Fill>> sheets(2);
  for (int k = 0; k < 5; ++k) {
    const LONG o = 8 * k;
    ASSERT_TRUE(Page({{{o, o, o + 16, o + 16}, colours[k]}}));
    POINTL cell{};
    PclNupCellPosition(p_, k % 4, &cell.x, &cell.y);
    sheets[k / 4].push_back({{cell.x + o, cell.y + o, cell.x + o + 16, cell.y + o + 16}, colours[k]});
  }
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.rasters.size(), 2u);
  EXPECT_EQ(job.Count("*v0O"), 2u);  // two sheets, each ended once
  EXPECT_EQ(g.cellWidth, p_->sheetWidth / 2);
  ExpectPlanes(job, sheets);
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

// The bundled GDI sample, page for page: what scripts/sample.sh prints.
TEST_F(RasterRoadTest, BundledSampleReadsBack) {
  std::ifstream script(SourceDir() + "/samples/gdi/sample-page.txt");
  ASSERT_TRUE(script);
  std::vector<std::vector<Fill>> pages;
  for (std::string line; std::getline(script, line);) {
    std::istringstream in(line);
    std::string verb, colour;
    in >> verb;
    if (verb == "page") pages.emplace_back();
    if (verb != "fill") continue;
    Fill f{};
    ASSERT_TRUE(in >> f.r.left >> f.r.top >> f.r.right >> f.r.bottom >> colour);
    f.colour = static_cast<ULONG>(std::stoul(colour, nullptr, 16));
    pages.back().push_back(f);
  }
  ASSERT_EQ(pages.size(), 2u);
  // As scripts/sample.sh prints it: gdijob with the printer's own banding
  // (four bands a page) and the module from its driver folder.
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string out = root_ + "/sample-raster.pcl";
  const std::string run = std::string(bin) + "/gdijob --printer " + SourceDir() + "/samples/printer-zebj-m3100 " +
                          SourceDir() + "/samples/gdi/sample-page.txt -o " + out + " > /dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const ParsedJob hosted = ReadJob(Slurp(out));
  ASSERT_TRUE(hosted.ok()) << hosted.error;
  EXPECT_EQ(hosted.rasters.size(), 8u);
  ExpectPlanes(hosted, pages);
  p_->bandDivisor = 3;
  SURFOBJ* so = Surface();
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, const_cast<LPWSTR>(u"Sample document"), 1));
  for (const auto& page : pages) ASSERT_TRUE(Page(page));
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  ExpectPlanes(job, pages);
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

// Borders of a 2 x 1 sheet 400 pixels wide at 600 dpi, dashed: 104 on, 64
// off; the rule is 8 rows thick at the top of each cell row and at the
// sheet's last row; the vertical lines run down one pixel wide.
TEST_F(RasterRoadTest, NupBorders) {
  p_->nupMode = 1;
  p_->nupColumns = 2;
  p_->nupRows = 1;
  p_->rotated = false;
  p_->sheetWidth = p_->bandWidth = 400;
  p_->sheetHeight = p_->bandHeight = 160;
  p_->resolution = 600;
  p_->devmode.pageBorder.set(2);
  DmBytes(p_)[424] = 0;
  std::string row(50, '\0');
  auto draw = [&](DWORD sheetRow) {
    row.assign(50, '\0');
    PclDrawNupBorders(p_, reinterpret_cast<BYTE*>(row.data()), 50, sheetRow);
    return row;
  };
  // Row 3: in the top rule's group; bytes 0-12 on (104 pixels), 13-20 off.
  draw(3);
  for (int b = 0; b < 13; ++b) EXPECT_EQ(static_cast<BYTE>(row[b]), 0xFF) << b;
  for (int b = 13; b < 21; ++b) EXPECT_EQ(static_cast<BYTE>(row[b]), 0) << b;
  EXPECT_EQ(static_cast<BYTE>(row[21]), 0xFF);
  // Row 20: no rule; the vertical lines at 0, 200 and 399 (pattern on).
  draw(20);
  EXPECT_EQ(static_cast<BYTE>(row[0]), 0x80);
  EXPECT_EQ(static_cast<BYTE>(row[25]), 0x80);
  EXPECT_EQ(static_cast<BYTE>(row[49]), 0x01);
  EXPECT_EQ(std::count(row.begin(), row.end(), '\0'), 47);
  // Row 110: the vertical pattern is off (110 mod 168 lies in the gap).
  EXPECT_EQ(draw(110), std::string(50, '\0'));
  // Row 159 = rows x cell height - 1 decides for its group (152..159) only
  // when mirrored; unmirrored the group starts at 152 and draws no rule.
  EXPECT_EQ(static_cast<BYTE>(draw(159)[14]), 0);
  DmBytes(p_)[424] = 0x2;
  EXPECT_EQ(static_cast<BYTE>(draw(152)[0]), 0xFF);
  p_->nupMode = 0;
  p_->devmode.pageBorder.set(0);
}

// The colour module keeps the sheet width in 16 bits: a wider sheet fails
// the document instead of wrapping.
TEST_F(RasterRoadTest, SheetTooWideForTheColourModule) {
  SURFOBJ* so = Surface();
  const DWORD saved = p_->bandWidth;
  p_->bandWidth = 0x10000;
  EXPECT_FALSE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  EXPECT_EQ(p_->spool, nullptr);
  p_->bandWidth = saved;
}

// A reset inside an n-up document: with the same settings the sheet in
// progress goes on in the new instance; the job has one header, one end,
// and the three pages on one sheet.
TEST_F(RasterRoadTest, ResetInsideAnNupDocument) {
  auto nup = [](PclPdev* p) {
    p->nupMode = 1;
    p->nupColumns = p->nupRows = 2;
    p->nupOrder = 1;
    p->rotated = false;
    p->sheetWidth = p->printableWidth / 8 * 8;
    p->sheetHeight = p->printableHeight / 8 * 8;
    p->devmode.pageBorder.set(0);
  };
  nup(p_);
  SURFOBJ* so = Surface();
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, const_cast<LPWSTR>(u"reset"), 1));
  ASSERT_TRUE(Page({{{0, 0, 16, 16}, 0x000000}}));
  ASSERT_TRUE(Page({{{0, 0, 16, 16}, 0xFF0000}}));
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV next = EnablePdev(nullptr, &gdi, &dev, mono_);
  ASSERT_NE(next, nullptr);
  auto* n = reinterpret_cast<PclPdev*>(next);
  nup(n);
  ASSERT_TRUE(Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV)(pdev_, next));
  EXPECT_EQ(n->nupCell, 2u);
  EXPECT_EQ(n->bandBuffer, p_->bandBuffer);
  Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)(pdev_);
  Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(pdev_);
  pdev_ = next;
  p_ = n;
  surface_ = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(pdev_);
  ASSERT_NE(surface_, nullptr);
  so_ = p_->bandObject;
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so_, const_cast<LPWSTR>(u"reset"), 1));
  ASSERT_TRUE(Page({{{0, 0, 16, 16}, 0x0000FF}}));
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so_, 0));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(job.Count("*r-3U"), 1u);
  EXPECT_EQ(job.rasters.size(), 1u);
  const NupGrid g = PclNupGrid(p_);
  const LONG w = static_cast<LONG>(g.cellWidth), h = static_cast<LONG>(g.cellHeight);
  ExpectPlanes(job, {{{{0, 0, 16, 16}, 0x000000}, {{w, 0, w + 16, 16}, 0xFF0000}, {{0, h, 16, h + 16}, 0x0000FF}}});
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

// Booklets and posters on the raster road, read back as the printer marks
// the sheets (75 dpi). A booklet side holds two pages, each centred in its
// half of the printable sheet, in the folded sheets' order the print
// processor plays them in; a poster page plays once a tile, each sheet
// showing its part of the page at full size, the tiles across first.
class RasterSheetsTest : public RasterRoadTest {
 protected:
  // The instance settled for the layout as it would be created with it;
  // the page size the engine draws on.
  SIZEL Settle(LONG layout, DWORD bookletFlags = 0, LONG posterSheets = 0, LONG posterFlags = 0) {
    DriverDevmode& dm = p_->devmode;
    dm.layoutMode.set(layout);
    dm.bookletFlags.set(bookletFlags);
    if (layout == 2) {
      dm.posterSheets.set(posterSheets);
      dm.posterFlags.set(static_cast<DWORD>(posterFlags));
      dm.registrationColor.set(0);  // black marks
    }
    PclSettleLayout(p_);
    EXPECT_TRUE(PclComputePaperGeometry(p_));
    GDIINFO gdi{};
    EXPECT_TRUE(PclFillRasterGdiInfo(p_, sizeof gdi, &gdi));
    return {static_cast<LONG>(gdi.ulHorzRes), static_cast<LONG>(gdi.ulVertRes)};
  }
  // The colour at a side's 75-dpi pixel, averaged over 5 x 5.
  static std::array<double, 3> Spot(const RenderedSide& side, double x, double y) {
    std::array<double, 3> got{};
    int n = 0;
    for (int v = static_cast<int>(y) - 2; v <= static_cast<int>(y) + 2; ++v)
      for (int u = static_cast<int>(x) - 2; u <= static_cast<int>(x) + 2; ++u, ++n)
        for (int c = 0; c < 3; ++c) got[c] += (u >= 0 && v >= 0 && u < side.width && v < side.height) ? side.At(u, v, c) : -1;
    for (double& g : got) g /= n;
    return got;
  }
  // The first and last pixel of row y in [from, to) of the colour.
  static std::pair<int, int> Extent(const RenderedSide& side, double y, int from, int to, ULONG colour) {
    int first = -1, last = -1;
    for (int x = std::max(from, 0); x < std::min(to, side.width); ++x) {
      bool match = true;
      for (int c = 0; c < 3; ++c)
        match = match && std::fabs(side.At(x, static_cast<int>(y), c) - ((colour >> (16 - 8 * c)) & 0xFF) / 255.0) < 0.1;
      if (match && first < 0) first = x;
      if (match) last = x;
    }
    return {first, last};
  }
  // The darkest pixel (the mean of its channels) of the 3 x 3 around one.
  static double Darkest(const RenderedSide& side, double x, double y) {
    double least = 1;
    for (int v = static_cast<int>(y) - 1; v <= static_cast<int>(y) + 1; ++v)
      for (int u = static_cast<int>(x) - 1; u <= static_cast<int>(x) + 1; ++u)
        if (u >= 0 && v >= 0 && u < side.width && v < side.height)
          least = std::min<double>(least, (side.At(u, v, 0) + side.At(u, v, 1) + side.At(u, v, 2)) / 3);
    return least;
  }
  static void ExpectColour(const RenderedSide& side, double x, double y, ULONG colour, const std::string& what) {
    const std::array<double, 3> got = Spot(side, x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got[c], ((colour >> (16 - 8 * c)) & 0xFF) / 255.0, 0.1) << what << " channel " << c;
  }
};

constexpr ULONG kPageColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000000};

// Page n (from 1): an upper block in its colour and a lower one, the
// second colour telling pages 1 and 8 apart.
ULONG Upper(int n) { return kPageColours[(n - 1) % 7]; }
ULONG Lower(int n) { return kPageColours[(n - 1 + (n - 1) / 7 * 2) % 7]; }
std::vector<Fill> BookletPage(int n, SIZEL page) {
  const LONG w = page.cx, h = page.cy;
  return {{{w / 4, h / 8, 3 * w / 4, 3 * h / 8}, Upper(n)}, {{w / 4, 5 * h / 8, 3 * w / 4, 7 * h / 8}, Lower(n)}};
}

struct BookletCase {
  int pages;
  bool rightToLeft;
};

class RasterBookletTest : public RasterSheetsTest, public ::testing::WithParamInterface<BookletCase> {};

TEST_P(RasterBookletTest, PagesCentredInTheirHalvesInFoldedOrder) {
  const BookletCase k = GetParam();
  const SIZEL page = Settle(1, k.rightToLeft ? 0x2 : 0);
  ASSERT_EQ(p_->nupMode & 1, 1u);
  SURFOBJ* so = Surface();
  ASSERT_NE(so, nullptr);
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  // The processor's order: per sheet the outer pages on the front, the
  // inner ones on the back; pages past the end are blank.
  const int total = (k.pages + 3) / 4 * 4;
  std::vector<std::vector<int>> sides;
  for (int i = 0; i < total / 4; ++i) {
    sides.push_back({total - 2 * i, 2 * i + 1});
    sides.push_back({2 * i + 2, total - 2 * i - 1});
  }
  for (const auto& side : sides)
    for (int n : side) ASSERT_TRUE(Page(n <= k.pages ? BookletPage(n, page) : std::vector<Fill>{}));
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const std::string bytes = Job();
  // ZE_KEEP_JOB=FILE keeps the job, for looking at it (pclrender).
  if (const char* keep = std::getenv("ZE_KEEP_JOB")) std::ofstream(keep, std::ios::binary) << bytes;
  const RenderedJob job = RenderJob(bytes);
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.sides.size(), sides.size());
  const double scale = static_cast<double>(kRenderDpi) / p_->resolution;
  for (size_t s = 0; s < sides.size(); ++s) {
    // A side printed turned round is read with the sheet turned round.
    RenderedSide side = job.sides[s];
    if (side.orientation >= 2) std::reverse(side.rgb.begin(), side.rgb.end());
    for (size_t i = 0; side.orientation >= 2 && i < side.rgb.size(); i += 3) std::swap(side.rgb[i], side.rgb[i + 2]);
    SCOPED_TRACE("side " + std::to_string(s + 1));
    // Portrait pages side by side on a landscape sheet.
    ASSERT_GT(side.width, side.height);
    EXPECT_LT(side.offPaper, 1.0);
    double centres[2] = {0, 0};
    for (int half = 0; half < 2; ++half) {
      // The first page of a side reads first: from the left, or right to
      // left from the right.
      const int n = sides[s][static_cast<size_t>(k.rightToLeft ? 1 - half : half)];
      const double cx = (half + 0.5) * side.width / 2.0;
      const double upper = side.height * 0.25, lower = side.height * 0.75;
      const std::string what = "page " + std::to_string(n) + " in half " + std::to_string(half);
      if (n > k.pages) {
        ExpectColour(side, cx, upper, 0xFFFFFF, what);
        continue;
      }
      ExpectColour(side, cx, upper, Upper(n), what);
      ExpectColour(side, cx, lower, Lower(n), what);
      // The upper block's extent across its half: the page's middle half,
      // drawn at full size.
      const auto [from, to] = Extent(side, upper, half * side.width / 2, (half + 1) * side.width / 2, Upper(n));
      EXPECT_NEAR(to - from, page.cx / 2 * scale, 2) << what;
      centres[half] = (from + to) / 2.0;
      // Down the half: the upper block's top as far above the sheet's
      // middle as the lower block's bottom is below it.
      int top = -1, bottom = -1;
      for (int v = 0; v < side.height; ++v) {
        const std::array<double, 3> c = {side.At(static_cast<int>(cx), v, 0), side.At(static_cast<int>(cx), v, 1),
                                         side.At(static_cast<int>(cx), v, 2)};
        const bool white = c[0] > 0.9 && c[1] > 0.9 && c[2] > 0.9;
        if (!white && v > side.height / 8 && v < side.height * 7 / 8) {
          if (top < 0) top = v;
          bottom = v;
        }
      }
      EXPECT_NEAR(side.height / 2.0 - top, bottom - side.height / 2.0, 10) << what << " from " << top << " to " << bottom;
      EXPECT_NEAR(bottom - top, page.cy * 0.75 * scale, 3) << what;
    }
    // Centred in their halves: the pages' middles half the printable
    // width apart, about the middle of the sheet.
    const double apart = p_->sheetWidth / 2.0 * scale;
    if (centres[0] > 0 && centres[1] > 0) {
      EXPECT_NEAR(centres[1] - centres[0], apart, 2);
    }
    for (int half = 0; half < 2; ++half) {
      if (centres[half] > 0) {
        EXPECT_NEAR(centres[half], side.width / 2.0 + (half - 0.5) * apart, 10) << "half " << half;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Booklets, RasterBookletTest,
                         ::testing::Values(BookletCase{4, false}, BookletCase{8, false}, BookletCase{6, true}),
                         [](const ::testing::TestParamInfo<BookletCase>& i) {
                           return std::to_string(i.param.pages) + (i.param.rightToLeft ? "_right_to_left" : "");
                         });

// A 2 x 2 poster of one page, with the least overlap and with the overlap
// width the settings give: the page is the four tiles less their overlap;
// each sheet shows its tile, the page's quarter blocks where the tile puts
// them.
class RasterPosterTest : public RasterSheetsTest, public ::testing::WithParamInterface<LONG> {};

TEST_P(RasterPosterTest, TilesShowTheirPartOfThePage) {
  const SIZEL page = Settle(2, 0, 4, GetParam());
  const LONG tw = p_->posterTileWidth, th = p_->posterTileHeight, d = static_cast<LONG>(p_->posterOverlap);
  ASSERT_GT(d, 0);
  EXPECT_EQ(page.cx, 2 * tw - d);
  EXPECT_EQ(page.cy, 2 * th - d);
  SURFOBJ* so = Surface();
  ASSERT_NE(so, nullptr);
  ASSERT_TRUE(p_->status & kStatusBanding);
  EXPECT_EQ(p_->bandWidth, static_cast<DWORD>(tw));
  ASSERT_TRUE(Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so, nullptr, 1));
  // A block in each quarter of the page, and one across the middle that
  // every tile shows a corner of.
  std::vector<Fill> fills;
  for (int q = 0; q < 4; ++q) {
    const LONG x = (q % 2) * page.cx / 2, y = (q / 2) * page.cy / 2;
    fills.push_back({{x + page.cx / 8, y + page.cy / 8, x + 3 * page.cx / 8, y + 3 * page.cy / 8}, kPageColours[q]});
  }
  for (int t = 0; t < 4; ++t) ASSERT_TRUE(Page(fills));  // once a tile
  ASSERT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so, 0));
  const std::string bytes = Job();
  // ZE_KEEP_JOB=FILE keeps the job, for looking at it (pclrender).
  if (const char* keep = std::getenv("ZE_KEEP_JOB")) std::ofstream(keep, std::ios::binary) << bytes;
  const RenderedJob job = RenderJob(bytes);
  ASSERT_TRUE(job.ok()) << job.error;
  ASSERT_EQ(job.sides.size(), 4u);
  const double scale = static_cast<double>(kRenderDpi) / p_->resolution;
  double firstMargin = 0;
  for (int t = 0; t < 4; ++t) {
    const RenderedSide& side = job.sides[static_cast<size_t>(t)];
    SCOPED_TRACE("tile " + std::to_string(t));
    EXPECT_LT(side.offPaper, 1.0);
    const LONG ox = (t % 2) * (tw - d), oy = (t / 2) * (th - d);
    // Every quarter block the tile shows, at its place on the tile.
    for (int q = 0; q < 4; ++q) {
      const double x = (q % 2) * page.cx / 2.0 + page.cx / 4.0 - ox, y = (q / 2) * page.cy / 2.0 + page.cy / 4.0 - oy;
      if (x < 0 || y < 0 || x >= tw || y >= th) continue;
      ExpectColour(side, (p_->offsetX + x) * scale, (p_->offsetY + y) * scale, kPageColours[q],
                   "quarter " + std::to_string(q));
    }
    // The tile's own quarter is the block it shows: its edges where the
    // tiles before it, less their overlap, put them.
    const double left = (t % 2) * page.cx / 2.0 + page.cx / 8.0 - ox, top = (t / 2) * page.cy / 2.0 + page.cy / 8.0 - oy;
    const double y = (p_->offsetY + top + page.cy / 8.0) * scale;
    ExpectColour(side, (p_->offsetX + left) * scale + 3, y, kPageColours[t], "inside the left edge");
    ExpectColour(side, (p_->offsetX + left) * scale - 3, y, 0xFFFFFF, "outside the left edge");
    // Down the sheet the tile starts at the page's top margin: the block's
    // top edge lies as far below it on every tile as the tile puts it.
    const int x = static_cast<int>((p_->offsetX + left + page.cx / 8.0) * scale);
    int edge = -1;
    for (int v = 0; v < side.height && edge < 0; ++v)
      if (std::fabs(side.At(x, v, 0) - ((kPageColours[t] >> 16) & 0xFF) / 255.0) < 0.1 &&
          std::fabs(side.At(x, v, 1) - ((kPageColours[t] >> 8) & 0xFF) / 255.0) < 0.1 &&
          std::fabs(side.At(x, v, 2) - (kPageColours[t] & 0xFF) / 255.0) < 0.1)
        edge = v;
    ASSERT_GE(edge, 0);
    const double margin = edge - top * scale;
    if (t == 0) firstMargin = margin;
    EXPECT_NEAR(margin, firstMargin, 1.5) << "the block's top at " << edge;
    EXPECT_NEAR(margin, p_->offsetY * scale, 16) << "the block's top at " << edge;
    // Cut marks, when asked for: short lines along the tile's edges from
    // each corner it shares with another tile; none at the poster's own
    // corner.
    const double mm = p_->resolution / 25.4;
    for (int corner = 0; corner < 4; ++corner) {
      const bool right = corner & 1, bottom = corner & 2;
      const bool outer = right == (t % 2 == 1) && bottom == (t / 2 == 1);
      const double cx = right ? tw - 1 : 0, cy = bottom ? th - 1 : 0;
      const double inX = right ? -1.5 * mm : 1.5 * mm, inY = bottom ? -1.5 * mm : 1.5 * mm;
      const bool marked = (GetParam() & 0x4) && !outer;
      const std::string what = "corner " + std::to_string(corner) + (marked ? " marked" : " plain");
      EXPECT_EQ(Darkest(side, (p_->offsetX + cx + inX) * scale, margin + cy * scale) < 0.95, marked) << what;
      EXPECT_EQ(Darkest(side, (p_->offsetX + cx) * scale, margin + (cy + inY) * scale) < 0.95, marked) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Overlaps, RasterPosterTest, ::testing::Values(0, 0x8, 0x4 | 0x8),
                         [](const ::testing::TestParamInfo<LONG>& i) {
                           return std::string(i.param & 0x4 ? "cut_marks" : i.param ? "overlap_width" : "least_overlap");
                         });

}  // namespace
}  // namespace ze::testing
