// Paper rows, logical-page shifts, binding margins and page placement,
// point rotation, the GDIINFO of odd inputs, band surfaces and the guard.

#include <gtest/gtest.h>

#include "driver/core/exception_report.h"
#include "driver/core/lookups.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/frame.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/pdev_lifecycle.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/surfaces.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "platform/memory/test_hooks.h"
#include "platform/trace/event_log.h"

namespace ze::testing {
namespace {

class GeometryTest : public ModelPdevTest {
 protected:
  void TearDown() override {
    ze::testing::ClearAllocationFailures();
    PclDisableBandSurface(pdev_);
    ModelPdevTest::TearDown();
  }
  // The row index of a paper in the common table, -1 when the model lacks it.
  LONG RowOf(WORD paper) {
    for (DWORD i = 0; i < pdev_->caps.papers.count.get(); ++i)
      if (CommonPaperRows()[pdev_->caps.papers.rows[i].get()].paperId.get() == paper)
        return static_cast<LONG>(pdev_->caps.papers.rows[i].get());
    return -1;
  }
};

TEST_F(GeometryTest, PaperRows) {
  PaperRow row{};
  WORD size[3] = {};
  const LONG custom = RowOf(256);
  ASSERT_GE(custom, 0) << "the sample model lists the custom row 256";
  const SizeLimits* limits = GetCustomSizeLimits(&pdev_->caps);
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(CopyPaperRowForPdev(kColourModel, &pdev_->caps, 263, &row, size), 1);
  EXPECT_EQ(row.paperId.get(), 263);
  EXPECT_EQ(row.attributes.get(), 1);
  EXPECT_EQ(row.width.get(), static_cast<WORD>(limits->maxWidthDots.get()));
  EXPECT_EQ(row.height.get(), static_cast<WORD>(limits->maxHeightDots.get()));
  EXPECT_EQ(std::memcmp(&row.landscape, &row.portrait, sizeof row.portrait), 0);
  EXPECT_EQ(size[0], 263);
  EXPECT_EQ(size[1], static_cast<WORD>(row.portrait.width.get() * 254 / 30));
  EXPECT_EQ(CopyPaperRowForPdev(kColourModel, &pdev_->caps, 256, &row, size), 1);
  EXPECT_EQ(row.paperId.get(), 264);
  EXPECT_EQ(row.attributes.get(), 7);
  PaperRow untouched{};
  untouched.paperId.set(4321);
  EXPECT_EQ(CopyPaperRowForPdev(kColourModel, &pdev_->caps, 9999, &untouched, nullptr), 1);
  EXPECT_EQ(untouched.paperId.get(), 4321);
}

TEST_F(GeometryTest, LogicalPageShift) {
  const LONG a4 = RowOf(9);
  ASSERT_GE(a4, 0);
  PaperRow& row = CommonPaperRows()[a4];
  row.portrait.marginX.set(50);
  row.portrait.marginY.set(50);
  POINT s = GetLogicalPageShift(&pdev_->caps, 1, 9);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  // Paper 278 (offsets 37, 0) at the table's row 45.
  const DWORD n = pdev_->caps.papers.count.get();
  pdev_->caps.papers.rows[n].set(45);
  pdev_->caps.papers.count.set(static_cast<WORD>(n + 1));
  PaperRow& lp = CommonPaperRows()[45];
  const PaperRow keep = lp;
  lp.paperId.set(278);
  lp.portrait.marginX.set(50);
  lp.portrait.marginY.set(50);
  s = GetLogicalPageShift(&pdev_->caps, 1, 278);
  EXPECT_EQ(s.x, 13);
  EXPECT_EQ(s.y, 50);
  lp = keep;
  EXPECT_EQ(GetLogicalPageShift(&pdev_->caps, 1, 12345).x, 0);
}

TEST_F(GeometryTest, SmallFunctions) {
  struct {
    DWORD width;
    ULONG size;
  } patterns[] = {{8, 7}, {12, 11}, {16, 15}, {24, 18}, {32, 18}, {20, 17}, {0, 17}};
  for (auto c : patterns) EXPECT_EQ(HalftonePatternSize(c.width), c.size) << c.width;
  EXPECT_EQ(LeastCommonMultiple(4, 6), 12u);
  EXPECT_EQ(LeastCommonMultiple(0, 6), 0u);
  const FLOAT identity[4] = {1, 0, 0, 1}, scaled[4] = {2, 0, 0, 1};
  EXPECT_TRUE(IsIdentityScaleXform(pdev_, identity));
  EXPECT_FALSE(IsIdentityScaleXform(pdev_, scaled));
  EXPECT_FALSE(IsIdentityScaleXform(pdev_, nullptr));
}

TEST_F(GeometryTest, LongPaperAndOddValues) {
  pdev_->devmode.pub.dmPaperSize.set(278);
  pdev_->devmode.pub.dmPaperWidth.set(2100);
  pdev_->devmode.pub.dmPaperLength.set(12000);
  pdev_->resolution = 300;
  ASSERT_TRUE(PclComputePaperGeometry(pdev_));
  EXPECT_TRUE(pdev_->longPaper);
  EXPECT_EQ(pdev_->physWidth, 2480u);
  EXPECT_EQ(pdev_->physHeight, 14173u);
  // A long paper at 1200 dpi: the page passes 2^31 bytes at 24 bits, the
  // band sizes stay in 64 bits.
  pdev_->devmode.pub.dmPaperLength.set(32000);
  pdev_->resolution = 1200;
  ASSERT_TRUE(PclComputePaperGeometry(pdev_));
  EXPECT_GT(static_cast<ULONGLONG>(pdev_->printableWidth) * pdev_->printableHeight * 3, 0x80000000ull);
  // A zero paper length: refused, no division.
  pdev_->devmode.pub.dmPaperLength.set(0);
  EXPECT_FALSE(PclComputePaperGeometry(pdev_));
  // dmScale and paper sizes of 0 in the GDIINFO.
  pdev_->devmode.pub.dmScale.set(0);
  pdev_->paperWidth = pdev_->paperHeight = 0;
  GDIINFO g{};
  PclFillGdiInfo(pdev_, &g, {0, 0, 0, 0, 0, 0}, TRUE);
  EXPECT_EQ(g.ulLogPixelsX, 0u);
  EXPECT_EQ(g.ptlPhysOffset.x, 0);
  // An unknown paper.
  pdev_->devmode.pub.dmPaperSize.set(9999);
  EXPECT_FALSE(PclComputePaperGeometry(pdev_));
}

TEST_F(GeometryTest, BindingAndPlacement) {
  pdev_->devmode.bandArea.set(0x11);  // left edge, margin on
  SetDmWord(pdev_, 892, 100);         // 10 mm
  pdev_->baseX = 40;
  pdev_->halfOffset = 7;
  pdev_->devmode.pub.dmDuplex.set(1);
  EXPECT_EQ(ComputeBindingState(pdev_), 236);
  EXPECT_EQ(pdev_->bindingState, 1u);
  ComputeRasterPageOffsets(pdev_, 1);
  EXPECT_EQ(pdev_->xOffset, 236 + 40);
  EXPECT_EQ(pdev_->yOffset, 7);
  // Long-edge duplex (byte 884 bit 0 makes the pages two-sided for binding;
  // bytes 1058-1059 keep the edge).
  pdev_->devmode.pub.dmDuplex.set(2);
  DmBytes(pdev_)[884] = 1;
  SetDmWord(pdev_, 1058, 1);
  ComputeBindingState(pdev_);
  ComputeRasterPageOffsets(pdev_, 1);
  EXPECT_EQ(pdev_->xOffset, 236 + 40);
  ComputeRasterPageOffsets(pdev_, 2);
  EXPECT_EQ(pdev_->xOffset, 40);
  // Margin off.
  pdev_->devmode.bandArea.set(0x01);
  EXPECT_EQ(ComputeBindingState(pdev_), 0);
  // Manual duplex: the back half mirrors left and right for kind 2.
  pdev_->devmode.bandArea.set(0x11);
  SetDmDword(pdev_, 408, 4);
  SetDmWord(pdev_, 412, 1);
  ComputeBindingState(pdev_);
  const DWORD state = pdev_->bindingState;
  ComputeRasterPageOffsets(pdev_, 1);
  const LONG front = pdev_->xOffset;
  ComputeRasterPageOffsets(pdev_, 3);
  EXPECT_NE(pdev_->xOffset, front);
  EXPECT_EQ(state == 1 ? front : pdev_->xOffset, 236 + 40);
  pdev_->devmode.pub.dmDefaultSource.set(4);
  EXPECT_EQ(DuplexPageSide(pdev_, 3), DuplexPageSide(pdev_, 1) ^ 2);
  pdev_->devmode.pub.dmDefaultSource.set(7);
  EXPECT_EQ(DuplexPageSide(pdev_, 3), DuplexPageSide(pdev_, 1));
}

TEST_F(GeometryTest, RotatePoint) {
  pdev_->status |= kStatusPageRotated;
  pdev_->printableWidth = 4800;
  pdev_->printableHeight = 3000;
  struct {
    LONG angle, x, y, wantX, wantY;
  } cases[] = {{90, 10, 20, 20, 4790}, {180, 10, 20, 4790, 2980}, {270, 10, 20, 2980, 10}, {45, 10, 20, 10, 20}};
  for (auto c : cases) {
    pdev_->rotation = c.angle;
    LONG x = c.x, y = c.y;
    EXPECT_TRUE(RotatePoint(pdev_, &x, &y));
    EXPECT_EQ(x, c.wantX) << c.angle;
    EXPECT_EQ(y, c.wantY) << c.angle;
  }
  // Driver scaling first.
  DmBytes(pdev_)[1060] = 1;
  pdev_->scale = 500;
  pdev_->rotation = 0;
  LONG x = 10, y = 20;
  RotatePoint(pdev_, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);
}

class BandTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    pdev_->raster = true;
    pdev_->printableWidth = 400;
    pdev_->printableHeight = 800;
    pdev_->engineDevice = reinterpret_cast<HDEV>(1);
  }
};

TEST_F(BandTest, AllocationLoop) {
  // Memory for an eighth of the page: bands of height / 8 after eight tries.
  ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 7);
  pdev_->bandDivisor = 0;
  ASSERT_NE(PclEnableBandSurface(pdev_), nullptr);
  EXPECT_EQ(pdev_->bandDivisor, 8u);
  EXPECT_EQ(pdev_->bandHeight, 100u);
  EXPECT_NE(pdev_->status & kStatusBanding, 0u);
  ze::gdi::SurfaceState state{};
  ASSERT_TRUE(ze::gdi::SurfaceStateOf(pdev_->bandBitmap, &state));
  EXPECT_TRUE(state.banding);
  EXPECT_EQ(state.hooks, kBandSurfaceHooks);
  EXPECT_EQ(pdev_->bandBuffer[0], 0xFF);  // erased to white
  PclDisableBandSurface(pdev_);
  // No memory even at eight bands: no surface, nothing kept.
  ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 8);
  pdev_->bandDivisor = 0;
  EXPECT_EQ(PclEnableBandSurface(pdev_), nullptr);
  EXPECT_EQ(pdev_->bandBuffer, nullptr);
}

TEST_F(BandTest, BandsWalkThePage) {
  pdev_->bandDivisor = 2;  // the loop makes it 3
  DmBytes(pdev_)[424] = 0x1;  // reverse vertically
  ASSERT_NE(PclEnableBandSurface(pdev_), nullptr);
  ASSERT_EQ(pdev_->bandDivisor, 3u);
  SURFOBJ* so = pdev_->bandObject;
  ASSERT_TRUE(PclStartDocRaster(so, const_cast<LPWSTR>(u"bands")));
  POINTL o{};
  ASSERT_TRUE(DrvStartBanding(so, &o));
  EXPECT_EQ(o.y, static_cast<LONG>(2 * pdev_->bandHeight));
  int bands = 0;
  while (DrvNextBand(so, &o) && o.y != -1 && bands < 10) ++bands;
  EXPECT_EQ(o.x, -1);
  EXPECT_EQ(o.y, -1);
  EXPECT_LE(bands, 4);
  EXPECT_TRUE(PclEndDocRaster(so));
  EXPECT_NE(Job().find("\x1B*r0C\x1B*v0O\f"), std::string::npos);
}

TEST_F(BandTest, WholeSheetWithNup) {
  pdev_->nupMode = 1;
  pdev_->nupColumns = pdev_->nupRows = 2;
  pdev_->sheetWidth = 800;
  pdev_->sheetHeight = 1600;
  pdev_->bandDivisor = 5;
  ASSERT_NE(PclEnableBandSurface(pdev_), nullptr);
  EXPECT_EQ(pdev_->bandDivisor, 1u);
  EXPECT_EQ(pdev_->bandBytes, 800ull * 1600 * 3);
  EXPECT_EQ(pdev_->status & kStatusBanding, 0u);
  EXPECT_EQ(pdev_->bandGroups, 200u);
  EXPECT_EQ(pdev_->bandObject->sizlBitmap.cx, 400);  // one cell
}

// Enabled again without a disable between: the first bitmap and buffer are
// given back (or are the ones in use), never left behind.
TEST_F(BandTest, EnabledAgainGivesBackTheFirstBand) {
  ASSERT_NE(PclEnableBandSurface(pdev_), nullptr);
  BYTE* const firstBuffer = pdev_->bandBuffer;
  HSURF const firstBitmap = pdev_->bandBitmap;
  ASSERT_NE(PclEnableBandSurface(pdev_), nullptr);
  ze::gdi::SurfaceState state{};
  EXPECT_TRUE(pdev_->bandBitmap == firstBitmap || !ze::gdi::SurfaceStateOf(firstBitmap, &state));
  EXPECT_TRUE(pdev_->bandBuffer == firstBuffer || GlobalSize(firstBuffer) == 0);
  EXPECT_EQ(pdev_->surface, pdev_->bandBitmap);
  PclDisableBandSurface(pdev_);
  EXPECT_EQ(pdev_->bandBuffer, nullptr);
}

// A sheet buffer handed on by a reset is the new surface's even when the
// surface cannot be made: a failed enable gives it back.
TEST_F(BandTest, HandedBufferGivenBackWhenTheSurfaceFails) {
  struct Case {
    const char* name;
    DWORD width;
    ULONG failedSurfaces;
  } cases[] = {{"empty sheet", 0, 0}, {"no bitmap", 400, 1}};
  for (const Case& c : cases) {
    pdev_->nupMode = 1;
    pdev_->nupColumns = pdev_->nupRows = 2;
    pdev_->sheetWidth = c.width;
    pdev_->sheetHeight = 1600;
    auto* handed = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(c.width ? c.width : 1) * 1600 * 3));
    ASSERT_NE(handed, nullptr);
    pdev_->bandBuffer = handed;
    pdev_->status |= kStatusBandBufferTaken;
    ze::gdi::FailSurfaceCreation(0, c.failedSurfaces);
    EXPECT_EQ(PclEnableBandSurface(pdev_), nullptr) << c.name;
    ze::gdi::FailSurfaceCreation(0, 0);
    EXPECT_EQ(pdev_->status & kStatusBandBufferTaken, 0u) << c.name;
    EXPECT_EQ(pdev_->bandBuffer, nullptr) << c.name;
    EXPECT_EQ(GlobalSize(handed), 0u) << c.name;
    PclDisableBandSurface(pdev_);
  }
}

TEST_F(GeometryTest, GuardReportsCategoryAndId) {
  DriverModuleAttach(nullptr, {u"ZEBJ", u"ZEBJ_UM", u"ZEBJ.DAT", ModelDataReader::kGraphics, folder_.c_str()});
  DRVENABLEDATA data{};
  ASSERT_TRUE(DrvEnableDriver(0x20000, sizeof data, &data));
  ASSERT_NE(DefaultGlyphSet(), nullptr);
  EXPECT_EQ(DefaultGlyphSet()->cGlyphsSupported, 256u);
  typedef BOOL(WINAPI * PFN_BitBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, void*, void*, RECTL*, POINTL*, POINTL*, void*,
                                   POINTL*, ULONG);
  PFN_BitBlt bitBlt = nullptr;
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc == INDEX_DrvBitBlt) bitBlt = reinterpret_cast<PFN_BitBlt>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
  ASSERT_NE(bitBlt, nullptr);
  std::vector<ze::eventlog::Event> events;
  ze::eventlog::SetSink([&](const ze::eventlog::Event& e) { events.push_back(e); });
  InjectEntryFault(INDEX_DrvBitBlt);
  EXPECT_FALSE(bitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ze::eventlog::SetSink(nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].category, 19);
  EXPECT_EQ(events[0].source, u"ZEBJ_UM");
  ASSERT_FALSE(events[0].strings.empty());
  const std::u16string& text = events[0].strings[0];
  EXPECT_EQ(text.substr(text.size() - 7), u"/ID 110");
  EXPECT_EQ(text.substr(0, 15), u"CODE 0xC0000005");
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

// A poster job saves the paper it was asked for once: the geometry and the
// PJL paper size keep it when the DEVMODE's paper changes afterwards.
TEST_F(GeometryTest, PosterKeepsItsSavedPaper) {
  DriverDevmode dm = pdev_->devmode;
  dm.layoutMode.set(2);
  dm.pub.dmPaperSize.set(9);
  ASSERT_TRUE(PclInitPdev(pdev_, &dm.pub, kColourModel));
  EXPECT_EQ(pdev_->savedPaper.flags & 1, 1u);
  EXPECT_EQ(pdev_->savedPaper.paper, 9);
  EXPECT_EQ(pdev_->pjlPaper, 9);
  EXPECT_EQ(pdev_->paperId, 9);
  pdev_->devmode.pub.dmPaperSize.set(1);
  ASSERT_TRUE(PclComputePaperGeometry(pdev_));
  EXPECT_EQ(pdev_->paperId, 9);
  // A second set-up of the same instance does not save again.
  dm.pub.dmPaperSize.set(1);
  ASSERT_TRUE(PclInitPdev(pdev_, &dm.pub, kColourModel));
  EXPECT_EQ(pdev_->savedPaper.paper, 9);
  // A saved user size reads as 263 in PJL.
  pdev_->savedPaper = {256, 1000, 1500, 1};
  dm.pub.dmPaperSize.set(1);
  ASSERT_TRUE(PclInitPdev(pdev_, &dm.pub, kColourModel));
  EXPECT_EQ(pdev_->pjlPaper, 263);
  GlobalFree(pdev_->work4);
  pdev_->work4 = nullptr;
}

}  // namespace
}  // namespace ze::testing
