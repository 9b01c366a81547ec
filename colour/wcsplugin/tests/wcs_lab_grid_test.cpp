// The Lab-grid table reader on a small made table, and the model's CIELAB
// conversion against Little CMS.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "colour/wcsplugin/wcs_lab_grid.h"
#include "colour/wcsplugin/wcs_rgb_printer.h"

namespace {

using namespace zewcs;

void PutU32(std::vector<BYTE>& t, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) t[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void PutF32(std::vector<BYTE>& t, size_t at, float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  PutU32(t, at, bits);
}

// Breakpoints p(i) = i² per axis (uneven on purpose); node (i, j, k) holds
// the bytes (10 i, 10 j, 10 k), so that inside a cell the channels are
// linear in the fractions.
std::vector<BYTE> MadeTable() {
  std::vector<BYTE> t(kLabGridLutSize, 0);
  PutU32(t, kLabGridMarkOffset, kLabGridMark);
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 24; ++i) PutF32(t, kLabGridBreakpointOffset[axis] + 4 * i, static_cast<float>(i * i) - 100);
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j)
      for (int k = 0; k < 24; ++k) {
        size_t at = kLabGridNodeOffset + kLabGridPlaneStride * i + kLabGridRowStride * j + kLabGridNodeStride * k;
        t[at] = static_cast<BYTE>(10 * i), t[at + 1] = static_cast<BYTE>(10 * j), t[at + 2] = static_cast<BYTE>(10 * k);
      }
  return t;
}

float Bp(int i) { return static_cast<float>(i * i) - 100; }

TEST(LabGrid, InterpolatesInsideTheCellOfEachAxis) {
  std::vector<BYTE> t = MadeTable();
  LabGridView view;
  ASSERT_TRUE(view.Attach(t.data()));
  struct Case {
    const char* name;
    float lab[3];
    float sums[3];
  } cases[] = {
      {"on breakpoints", {Bp(5), Bp(12), Bp(20)}, {50, 120, 200}},
      {"halfway", {(Bp(3) + Bp(4)) / 2, (Bp(10) + Bp(11)) / 2, Bp(0) + 0.25f}, {35, 105, 2.5f}},
      {"below every axis", {-1000, -101, Bp(0)}, {0, 0, 0}},
      {"above every axis", {1e9f, Bp(23), 600}, {230, 230, 230}},
      {"NaN is below", {std::nanf(""), Bp(1), Bp(22)}, {0, 10, 220}},
  };
  for (const Case& c : cases) {
    float sums[3];
    view.Lookup(c.lab, sums);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(sums[ch], c.sums[ch], 1e-3f) << c.name << " channel " << ch;
  }
  // Corners return a node's bytes exactly.
  float corner[3] = {-500, 1000, -500}, sums[3];
  view.Lookup(corner, sums);
  EXPECT_EQ(sums[0], 0.0f);
  EXPECT_EQ(sums[1], 230.0f);
  EXPECT_EQ(sums[2], 0.0f);
}

TEST(LabGrid, RefusesTablesThatAreNotLabGrids) {
  std::vector<BYTE> t = MadeTable();
  LabGridView view;
  EXPECT_FALSE(view.Attach(nullptr));
  t[kLabGridMarkOffset] ^= 1;
  EXPECT_FALSE(view.Attach(t.data()));
  t = MadeTable();
  PutF32(t, kLabGridBreakpointOffset[1] + 4 * 7, Bp(6));  // not strictly rising
  EXPECT_FALSE(view.Attach(t.data()));
  EXPECT_FALSE(view.attached());
  t = MadeTable();
  PutF32(t, kLabGridBreakpointOffset[2] + 4 * 3, std::nanf(""));
  EXPECT_FALSE(view.Attach(t.data()));
}

TEST(ModelLab, AgreesWithLittleCms) {
  const cmsCIEXYZ d50 = {0.9642, 1.0, 0.8249};
  float worst = 0;
  for (float x = 0; x <= 100; x += 4.7f)
    for (float y = 0; y <= 100; y += 3.9f)
      for (float z = 0; z <= 90; z += 5.3f) {
        cmsCIEXYZ xyz = {x / 100.0, y / 100.0, z / 100.0};
        cmsCIELab ref;
        cmsXYZ2Lab(&d50, &ref, &xyz);
        float lab[3];
        XyzToLab({x, y, z}, lab);
        worst = std::max({worst, std::fabs(lab[0] - static_cast<float>(ref.L)),
                          std::fabs(lab[1] - static_cast<float>(ref.a)), std::fabs(lab[2] - static_cast<float>(ref.b))});
      }
  // The model keeps its own rounded constants of the dark segment
  // (7.78, 903.29), which differ from the exact ones by a few hundredths.
  EXPECT_LT(worst, 0.05f);
  float white[3];
  XyzToLab({96.42f, 100, 82.49f}, white);
  EXPECT_NEAR(white[0], 100, 1e-4f);
  EXPECT_NEAR(white[1], 0, 1e-4f);
  EXPECT_NEAR(white[2], 0, 1e-4f);
}

}  // namespace
