// The overlay macros of a page: the selectors, the page mask's limit, and
// the state a macro call leaves behind.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <tuple>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "driver/pcl/gdi/vector_road.h"

namespace ze::testing {
namespace {

std::array<BYTE, kOverlayRecordSize> Record(std::initializer_list<SHORT> ids, SHORT selector) {
  std::array<BYTE, kOverlayRecordSize> r{};
  int k = 0;
  for (SHORT id : ids) r[4 + 2 * k] = static_cast<BYTE>(id), r[5 + 2 * k] = static_cast<BYTE>(id >> 8), ++k;
  if (k < 3) r[4 + 2 * k] = r[5 + 2 * k] = 0xFF;
  r[10] = static_cast<BYTE>(selector);
  return r;
}

TEST(Overlays, Selectors) {
  struct Case {
    SHORT selector;
    std::vector<DWORD> pages;  // of 1..8 selected
  } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8}}, {1, {1}}, {2, {1, 3, 5, 7}}, {3, {2, 4, 6, 8}}, {9, {}}};
  for (const Case& c : cases) {
    const auto r = Record({1}, c.selector);
    std::vector<DWORD> got;
    for (DWORD n = 1; n <= 8; ++n)
      if (OverlaySelectsPage(r.data(), n)) got.push_back(n);
    EXPECT_EQ(got, c.pages) << c.selector;
  }
  // The mask: bit 5 of word 0 is page 5; word 63's top bit page 1023; the
  // mask ends there, so page 1024 and later are never selected.
  auto r = Record({1}, 4);
  r[12] = 0x20;
  r[12 + 126] = 0x00;
  r[12 + 127] = 0x80;
  std::vector<DWORD> got;
  for (DWORD n = 1; n <= 2048; ++n)
    if (OverlaySelectsPage(r.data(), n)) got.push_back(n);
  EXPECT_EQ(got, (std::vector<DWORD>{5, 1023}));
}

class OverlayTest : public PdevTest {};

TEST_F(OverlayTest, MacroCallsAndTheStateAfterThem) {
  ResetEmitterCaches(pdev_);
  SetDmWord(pdev_, 898, 8);  // monochrome: no palette restore
  const auto a = Record({7, 9}, 2), b = Record({3}, 3);
  std::memcpy(pdev_->overlays[0], a.data(), a.size());
  std::memcpy(pdev_->overlays[1], b.data(), b.size());
  pdev_->overlayCount = 2;
  pdev_->pageCount = 1;  // page 2: only the even-page record
  ASSERT_TRUE(WriteOverlays(pdev_));
  pdev_->pageCount = 2;  // page 3: the odd-page record's two macros
  SetFillType(pdev_, 1, 0, 0);
  ASSERT_TRUE(WriteOverlays(pdev_));
  SetFillType(pdev_, 1, 0, 0);  // sent again: the macro left it unknown
  // (Each switch back to PCL right before HP-GL/2 is taken back.)
  EXPECT_EQ(Job(),
            "\x1B&f3y3X\x1B*c0F\x1B&c0T\x1B&t0P\x1B%0BDI;FT1\x1B%0A"
            "\x1B&f7y3X\x1B&f9y3X\x1B*c0F\x1B&c0T\x1B&t0P\x1B%0BDI;FT1");
}

}  // namespace
}  // namespace ze::testing

namespace ze::testing {
namespace {

TEST(ClipToPage, ClampsTheFarEdgesAndTheSource) {
  const SIZEL page{1000, 2000};
  struct Case {
    RECTL in;
    SIZEL source;
    BOOL result;
    RECTL out;
    SIZEL sourceOut;
  } cases[] = {
      {{10, 10, 500, 500}, {100, 100}, TRUE, {10, 10, 500, 500}, {100, 100}},        // inside
      {{500, 0, 1500, 100}, {200, 50}, TRUE, {500, 0, 1000, 100}, {100, 50}},        // half kept across
      {{0, 1000, 10, 3000}, {10, 400}, TRUE, {0, 1000, 10, 2000}, {10, 200}},        // half kept down
      {{1500, 0, 500, 100}, {200, 50}, TRUE, {1000, 0, 500, 100}, {100, 50}},        // inverted
      {{1000, 0, 1200, 10}, {5, 5}, FALSE, {1000, 0, 1200, 10}, {5, 5}},             // wholly right
      {{0, 2500, 10, 2600}, {5, 5}, FALSE, {0, 2500, 10, 2600}, {5, 5}},             // wholly below
  };
  for (const Case& c : cases) {
    RECTL r = c.in;
    SIZEL s = c.source;
    EXPECT_EQ(ClipToPage(page, &r, &s), c.result) << c.in.left << "," << c.in.top;
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::tie(c.out.left, c.out.top, c.out.right, c.out.bottom));
    EXPECT_EQ(std::tie(s.cx, s.cy), std::tie(c.sourceOut.cx, c.sourceOut.cy));
  }
}

}  // namespace
}  // namespace ze::testing
