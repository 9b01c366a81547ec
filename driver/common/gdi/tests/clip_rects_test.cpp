#include "driver/common/gdi/clip_rects.h"

#include <gtest/gtest.h>

namespace {

TEST(IntersectRectAdjustOrigin, MovesThePointsWithTheNearEdges) {
  RECTL out;
  POINTL s{0, 0}, m{100, 100};
  const RECTL a{10, 20, 50, 60}, b{30, 0, 80, 40};
  EXPECT_TRUE(IntersectRectAdjustOrigin(&a, &b, &out, &s, &m));
  EXPECT_EQ(out.left, 30);
  EXPECT_EQ(out.top, 20);
  EXPECT_EQ(out.right, 50);
  EXPECT_EQ(out.bottom, 40);
  EXPECT_EQ(s.x, 20);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(m.x, 120);
  const RECTL c{60, 0, 70, 10};
  EXPECT_FALSE(IntersectRectAdjustOrigin(&a, &c, &out, nullptr, nullptr));
  EXPECT_EQ(out.left, out.right);
  EXPECT_EQ(out.top, out.bottom);
  EXPECT_EQ(out.right, 50);
  EXPECT_EQ(out.bottom, 10);
}

}  // namespace
