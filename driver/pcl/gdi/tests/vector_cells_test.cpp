// Vector n-up cells, booklet halves and long-paper slices, and the lines a
// sheet ends with (cell borders, poster cut marks), read back through the
// strict job reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_cells.h"
#include "driver/pcl/gdi/vector_road.h"

namespace ze::testing {
namespace {

using Lines = std::vector<std::string>;

class CellTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ResetEmitterCaches(pdev_);
    auto& d = pdev_->devmode;
    d.layoutMode.set(0);
    d.nupColumns.set(2);
    d.nupRows.set(2);
    d.nupOrder.set(1);
    d.pageBorder.set(0);
    d.bookletFlags.set(0);
    d.pub.dmOrientation.set(1);
    d.pub.dmPaperSize.set(9);
    pdev_->nupMode = 1;
    pdev_->nupOrderOrientation = 1;
    pdev_->sheetWidth = 4800, pdev_->sheetHeight = 6600;
    pdev_->printableWidth = 2300, pdev_->printableHeight = 3200;
    pdev_->marginX = 50, pdev_->marginY = 60;
  }
  POINTL Cell(DWORD index) {
    pdev_->vec.cellIndex = index;
    PlaceVectorCell(pdev_, TRUE);
    return {pdev_->cellOriginX, pdev_->cellOriginY};
  }
  // The HP-GL/2 of the job; PE as "PE dx,dy".
  Lines Hpgl() {
    SwitchToPcl(pdev_);
    const ParsedJob job = ReadJob(Job());
    EXPECT_TRUE(job.ok()) << job.error;
    return HpglInstructions(job);
  }
  static size_t Count(const Lines& all, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  static bool Has(const Lines& all, const std::string& s) { return std::find(all.begin(), all.end(), s) != all.end(); }
};

// 4-up in each reading order: the cell of every page (columns 2400 and
// rows 3300 pixels, margins 50 and 60).
TEST_F(CellTest, NupCellsInReadingOrder) {
  struct Case {
    DWORD order;
    POINTL cells[4];
  } cases[] = {
      {1, {{50, 60}, {2450, 60}, {50, 3360}, {2450, 3360}}},    // across, then down
      {2, {{50, 60}, {50, 3360}, {2450, 60}, {2450, 3360}}},    // down, then across
      {4, {{2450, 60}, {50, 60}, {2450, 3360}, {50, 3360}}},    // right to left
      {48, {{2450, 3360}, {50, 3360}, {2450, 60}, {50, 60}}},   // from the far corner
  };
  for (const Case& c : cases) {
    pdev_->devmode.nupOrder.set(c.order);
    for (DWORD e = 0; e < 4; ++e) {
      const POINTL at = Cell(e);
      EXPECT_EQ(at.x, c.cells[e].x) << c.order << " page " << e;
      EXPECT_EQ(at.y, c.cells[e].y) << c.order << " page " << e;
    }
  }
  // On a landscape sheet the portrait code turns: order 1 reads from the
  // right column, down first.
  pdev_->nupOrderOrientation = 2;
  pdev_->devmode.nupOrder.set(1);
  EXPECT_EQ(Cell(0).x, 2450);
  EXPECT_EQ(Cell(0).y, 60);
  EXPECT_EQ(Cell(1).x, 2450);
  EXPECT_EQ(Cell(1).y, 3360);
}

// Booklet halves: each page (the size the application draws on) centred in
// its half of the sheet, whatever the booklet offsets say; nothing of it
// beyond the sheet.
TEST_F(CellTest, BookletHalves) {
  auto& d = pdev_->devmode;
  d.layoutMode.set(1);
  d.bookletFlags.set(0x20);
  d.nupRows.set(1);
  pdev_->halfOffset = -750, pdev_->halfCentre = 3340;
  pdev_->sheetWidth = 6600, pdev_->sheetHeight = 4800;  // two pages across
  pdev_->pageImageWidth = 2300, pdev_->pageImageHeight = 3200;
  EXPECT_EQ(Cell(0).x, (3300 - 2300) / 2 + 50);
  EXPECT_EQ(Cell(0).y, (4800 - 3200) / 2 + 60);
  EXPECT_EQ(Cell(1).x, 3300 + (3300 - 2300) / 2 + 50);
  EXPECT_EQ(Cell(1).y, Cell(0).y);
  d.bookletFlags.set(0x22);  // reversed
  EXPECT_EQ(Cell(0).x, 3300 + (3300 - 2300) / 2 + 50);
}

// Long paper: slice k starts k x (overlap + sheet height) down the sheet.
TEST_F(CellTest, LongPaperSlices) {
  pdev_->nupMode = 0;
  pdev_->devmode.pub.dmPaperSize.set(278);
  SetDmWord(pdev_, 3992, 60);  // 1/600 inch
  ASSERT_TRUE(LongPaperActive(pdev_));
  pdev_->vec.longCounter = 2;
  EXPECT_TRUE(PlaceVectorCell(pdev_, TRUE));
  EXPECT_EQ(pdev_->cellOriginX, 0);
  EXPECT_EQ(pdev_->cellOriginY, 2 * (60 + 6600));
  pdev_->vec.longCounter = 0;
  pdev_->devmode.pub.dmPaperSize.set(9);
  EXPECT_FALSE(PlaceVectorCell(pdev_, TRUE));
  EXPECT_EQ(pdev_->cellOriginX, 50);
}

// Border style 3: the line attributes, a 2 mm dash, one line per column
// and row edge across the whole sheet, the sheet's form feed.
TEST_F(CellTest, DashedBorders) {
  pdev_->devmode.pageBorder.set(3);
  pdev_->vec.cellIndex = 3;
  PlaceVectorCell(pdev_, TRUE);  // the last cell: its offsets never move the borders
  ASSERT_TRUE(DrawCellBorders(pdev_));
  SwitchToPcl(pdev_);
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  // The sheet is the picture frame: 4800 x 6600 pixels at 600 dpi in
  // decipoints, its anchor the sheet's corner.
  EXPECT_EQ(job.Count("*c5760.0X"), 1u);
  EXPECT_EQ(job.Count("*c7920.0Y"), 1u);
  EXPECT_EQ(job.Count("*p0X"), 1u);
  const Lines out = HpglInstructions(job);
  const auto la = std::find(out.begin(), out.end(), "LA1,4,2,4,3,32767");  // sent as LA1,4,2,4,3,32767PW0.08
  ASSERT_NE(la, out.end());
  EXPECT_EQ(*(la + 1), "PW0.08");
  EXPECT_TRUE(Has(out, "LT2,2,1"));
  EXPECT_TRUE(Has(out, "MC1,240"));
  EXPECT_EQ(Count(out, "PE"), 6u);
  // Verticals from the sheet's bottom up (plotter y 1 to 6600), at x 1,
  // 2400 and 4798; horizontals from the right.
  for (const char* s : {"PU1,1", "PU2400,1", "PU4798,1", "PU4799,2", "PU4799,3301", "PU4799,6599"})
    EXPECT_TRUE(Has(out, s)) << s;
  EXPECT_TRUE(Has(out, "PE 0,6599"));
  EXPECT_TRUE(Has(out, "PE -4799,0"));
}

// A 2 x 2 poster marks only the corners a tile shares with others: three
// corners of each tile, two 3 mm lines each; never the poster's own corner.
TEST_F(CellTest, PosterCutMarksAtInnerCorners) {
  auto& d = pdev_->devmode;
  d.layoutMode.set(2);
  d.posterSheets.set(4);
  d.posterFlags.set(0x4);
  d.registrationColor.set(0x0000FF);
  pdev_->nupMode = 0;
  pdev_->printableWidth = 4800, pdev_->printableHeight = 6600;
  pdev_->posterTileWidth = 4800, pdev_->posterTileHeight = 6600;
  pdev_->posterColumns = pdev_->posterRows = 2;  // the grid the geometry settles for 4 sheets
  for (DWORD page : {1u, 4u}) {
    if (!jobId_) {
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"test"), nullptr, nullptr};
      jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    }
    ResetEmitterCaches(pdev_);
    pdev_->pageCount = page;
    ASSERT_TRUE(DrawCellBorders(pdev_));
    const Lines out = Hpgl();
    EXPECT_EQ(Count(out, "PE"), 6u) << page;
    EXPECT_TRUE(Has(out, "PC1,255,0,0"));
    // Half a margin and a pixel or two in from each corner, inside the
    // tile: (26, 31) and (4773, 6568).
    const bool first = page == 1;
    EXPECT_EQ(Has(out, "PU26,6569"), !first) << page;  // top left: the poster's corner for tile 0
    EXPECT_EQ(Has(out, "PU4773,32"), first) << page;   // bottom right: the poster's corner for tile 3
    EXPECT_TRUE(Has(out, "PE 70,0") || Has(out, "PE -70,0"));  // 3 mm at 600 dpi
  }
}

}  // namespace
}  // namespace ze::testing
