/*
 * Checks how ApplyFitToPaper shrinks a document page onto smaller paper by rewriting the
 * resolution, page size and printable area in GDIINFO, and how it reports the scale in fitScale.
 * Fit builds the three structures the call works on, with A4 device metrics at 600 dpi. The tests
 * then compare the changed fields, or the whole GDIINFO where nothing may change.
 */
#include "psplugin/render/fit_to_paper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Fit {
  PsOemDevmode dm{};
  DEVMODEW pub{};
  GDIINFO info{};

  Fit(int W, int L, int w, int l, short orientation, bool fit) {
    dm.documentPaperWidth.set(W);
    dm.documentPaperLength.set(L);
    dm.fitToPaper.set(fit ? 1 : 0);
    // The expected results are 697 and 1000, so a 1234 found afterwards shows that fitScale was
    // left alone.
    dm.fitScale.set(1234);
    pub.dmPaperSize.set(9);
    pub.dmPaperWidth.set(static_cast<int16_t>(w));
    pub.dmPaperLength.set(static_cast<int16_t>(l));
    pub.dmOrientation.set(orientation);
    info.ulLogPixelsX = info.ulLogPixelsY = 600;
    info.szlPhysSize = {4960, 7014};
    info.ulHorzRes = 4760;
    info.ulVertRes = 6814;
  }
};

TEST(PsFitToPaper, A3PageOnA4Portrait) {
  Fit f(2970, 4200, 2100, 2970, 1, true);
  ApplyFitToPaper(f.dm, f.pub, f.info);
  // 600 dpi at the scale 0.697 is 418.2, kept as 418. The 297.0 mm page width then makes 2970 *
  // 418 / 254 = 4887 dots; less 75 at both sides, 4737 are printable, which is 287 mm.
  EXPECT_EQ(f.info.ulLogPixelsX, 418u);
  EXPECT_EQ(f.info.ulLogPixelsY, 418u);
  EXPECT_EQ(f.info.szlPhysSize.cx, 4887);
  EXPECT_EQ(f.info.szlPhysSize.cy, 6911);
  EXPECT_EQ(f.info.ulHorzSize, 287u);
  EXPECT_EQ(f.info.ulVertSize, 410u);
  EXPECT_EQ(f.info.ptlPhysOffset.x, 75);
  EXPECT_EQ(f.info.ptlPhysOffset.y, 75);
  EXPECT_EQ(f.info.ulHorzRes, 4737u);
  EXPECT_EQ(f.info.ulVertRes, 6761u);
  EXPECT_EQ(f.dm.fitScale.get(), 697u);
}

TEST(PsFitToPaper, LandscapeSwapsTheSides) {
  Fit f(2970, 4200, 2100, 2970, 2, true);
  ApplyFitToPaper(f.dm, f.pub, f.info);
  EXPECT_EQ(f.info.szlPhysSize.cx, 6911);
  EXPECT_EQ(f.info.szlPhysSize.cy, 4887);
  EXPECT_EQ(f.info.ulHorzSize, 410u);
  EXPECT_EQ(f.info.ulVertSize, 287u);
}

TEST(PsFitToPaper, UntouchedCases) {
  struct Row {
    const char* name;
    int W, L, w, l;
    short paper;
  } rows[] = {
      {"custom paper", 2970, 4200, 2100, 2970, 32767},
      {"no document width", 0, 4200, 2100, 2970, 9},
      {"no paper length", 2970, 4200, 2100, 0, 9},
      {"paper within its margins", 2970, 4200, 91, 2970, 9},
  };
  for (const Row& r : rows) {
    Fit f(r.W, r.L, r.w, r.l, 1, true);
    f.pub.dmPaperSize.set(r.paper);
    GDIINFO before = f.info;
    ApplyFitToPaper(f.dm, f.pub, f.info);
    EXPECT_EQ(std::memcmp(&before, &f.info, sizeof before), 0) << r.name;
    EXPECT_EQ(f.dm.fitScale.get(), 1234u) << r.name;
  }
  // Switched off is not the same as untouched: GDIINFO stays, but fitScale goes to 1000.
  Fit off(2970, 4200, 2100, 2970, 1, false);
  GDIINFO before = off.info;
  ApplyFitToPaper(off.dm, off.pub, off.info);
  EXPECT_EQ(std::memcmp(&before, &off.info, sizeof before), 0);
  EXPECT_EQ(off.dm.fitScale.get(), 1000u);
}

}  // namespace
