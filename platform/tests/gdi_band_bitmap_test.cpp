#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/engine.h"

namespace {

// A bitmap over the caller's memory in either row order: the first row of
// the picture is at pvScan0, rows lDelta apart.
TEST(EngineBitmaps, PitchSignAndRowOrder) {
  std::vector<BYTE> bits(4 * 3 * 3, 0);
  struct Case {
    LONG stride;
    FLONG flags;
    size_t scan0;  // byte offset of the first row
    LONG delta;
  } cases[] = {{12, BMF_TOPDOWN, 0, 12}, {0, BMF_TOPDOWN, 0, 12}, {12, 0, 24, -12}, {-12, BMF_TOPDOWN, 24, -12},
               {-12, 0, 24, -12}};
  for (const Case& c : cases) {
    HSURF h = EngCreateBitmap({4, 3}, c.stride, BMF_24BPP, c.flags, bits.data());
    ASSERT_NE(h, nullptr) << c.stride << " " << c.flags;
    SURFOBJ* so = EngLockSurface(h);
    EXPECT_EQ(static_cast<BYTE*>(so->pvScan0) - bits.data(), static_cast<ptrdiff_t>(c.scan0));
    EXPECT_EQ(so->lDelta, c.delta);
    // The erase of the first row touches the first row only.
    std::fill(bits.begin(), bits.end(), 0);
    RECTL row{0, 0, 4, 1};
    ASSERT_TRUE(EngEraseSurface(so, &row, 0xFFFFFF));
    EXPECT_EQ(bits[c.scan0], 0xFF);
    EXPECT_EQ(bits[c.scan0 == 0 ? 12 : 0], 0);
    EngUnlockSurface(so);
    EngDeleteSurface(h);
  }
  // A row narrower than the width is refused.
  EXPECT_EQ(EngCreateBitmap({4, 3}, -11, BMF_24BPP, 0, bits.data()), nullptr);
}

// The bitmap a banding device surface draws on: the one its driver marked
// for banding on the same device.
TEST(EngineBitmaps, BandBitmapOfABandingDeviceSurface) {
  std::vector<BYTE> bits(8 * 8 * 3);
  HSURF bitmap = EngCreateBitmap({8, 8}, 24, BMF_24BPP, BMF_TOPDOWN, bits.data());
  HSURF device = EngCreateDeviceSurface(nullptr, {8, 8}, BMF_24BPP);
  const HDEV dev = reinterpret_cast<HDEV>(0x7700);
  ASSERT_TRUE(EngAssociateSurface(bitmap, dev, 0) && EngAssociateSurface(device, dev, 0));
  EXPECT_EQ(ze::gdi::BandBitmapOf(device), nullptr);  // not banding yet
  ASSERT_TRUE(EngMarkBandingSurface(bitmap) && EngMarkBandingSurface(device));
  SURFOBJ* band = ze::gdi::BandBitmapOf(device);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->pvBits, bits.data());
  EXPECT_EQ(ze::gdi::BandBitmapOf(bitmap), band);
  EngDeleteSurface(bitmap);
  EngDeleteSurface(device);
  EXPECT_EQ(ze::gdi::BandBitmapOf(device), nullptr);
}

}  // namespace
