#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/drawn_marks.h"
#include "platform/gdi/engine.h"

namespace {

// A 2 x 2 picture mark (top row blue, green; bottom row red, white, as BGR
// bytes with rows padded to 8) stretched onto page pixels [2, 6) x [2, 6)
// and played into the two 8 x 4 bands of an 8 x 8 page: each band gets its
// part at the band's origin in device colours (red first, as the marks'
// other colours), nothing else changes; a picture beside a band draws
// nothing there, and pixels short of the picture are refused.
TEST(DrawnMarks, PictureStretchedIntoBands) {
  const BYTE kBgr[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
  ze::gdi::DrawnMark mark{};
  mark.kind = ze::gdi::DrawnMark::kPicture;
  mark.points = {{2, 2}, {6, 6}};
  mark.pictureSize = {2, 2};
  mark.pixels.assign(16, 0);
  for (int y = 0; y < 2; ++y) std::memcpy(&mark.pixels[8 * y], kBgr[y], 6);

  std::vector<BYTE> page(8 * 8 * 3, 0x11);
  for (LONG top : {0, 4}) {
    HSURF band = EngCreateBitmap({8, 4}, 24, BMF_24BPP, BMF_TOPDOWN, page.data() + top * 24);
    ASSERT_NE(band, nullptr);
    SURFOBJ* so = EngLockSurface(band);
    EXPECT_TRUE(ze::gdi::DrawMarks(so, {mark}, {0, top}));
    EXPECT_TRUE(ze::gdi::DrawMarks(so, {mark}, {0, top + 8})) << "beside the band";
    ze::gdi::DrawnMark shortOf = mark;
    shortOf.pixels.resize(15);
    EXPECT_FALSE(ze::gdi::DrawMarks(so, {shortOf}, {0, top}));
    EngUnlockSurface(so);
    EngDeleteSurface(band);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const BYTE* px = &page[(y * 8 + x) * 3];
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      const BYTE* want = inside ? kBgr[(y - 2) / 2][(x - 2) / 2] : nullptr;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(px[k], want ? want[2 - k] : 0x11) << x << "," << y << " " << k;
    }
}

}  // namespace
