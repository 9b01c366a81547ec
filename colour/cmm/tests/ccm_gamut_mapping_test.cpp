// Gamut mapping of the printer colour model checked by its invariants over
// the real colour tables: mapped colours on or inside the printer gamut
// (against an independent mesh of its rings), hues kept, colours inside the
// gamut left alone by an identity mapping and by clipping, held primaries
// landing on the printer's; plus the tone curves and parameter set-up.

#include "colour/cmm/ccm_gamut_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/tests/ccm_test_gamuts.h"

namespace {

using ccmtest::Mesh;
using ccmtest::Vec;

// Hue is measured in half turns, so the circle closes at 2 and the distance goes the shorter way
// round: 1.95 and 0.05 differ by 1.9 and come out 0.1 apart. Both hues must lie in 0 to 2.
float HueDistance(float a, float b) {
  float d = std::fabs(a - b);
  return d > 1.0f ? 2.0f - d : d;
}

TEST(CcmToneCurve, KnotsAndSnapping) {
  struct Row {
    const char* name;
    // The curve runs from (0, 0) through (x1, y1) and (x2, y2) to (1, 1). In the third piece 0.9
    // lies halfway between 0.8 and 1, so the result is halfway between 0.9 and 1: 0.95. The
    // degenerate rows give a piece next to no width, where interpolating would divide by almost
    // zero.
    float x, x1, x2, y1, y2, expect;
  } rows[] = {
      {"identity low", 0.1f, 0.25f, 0.75f, 0.25f, 0.75f, 0.1f},
      {"identity middle", 0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.5f},
      {"identity high", 0.9f, 0.25f, 0.75f, 0.25f, 0.75f, 0.9f},
      {"first piece", 0.1f, 0.2f, 0.8f, 0.4f, 0.9f, 0.2f},
      {"second piece", 0.5f, 0.2f, 0.8f, 0.4f, 0.9f, 0.4f + 0.5f * 0.5f},
      {"third piece", 0.9f, 0.2f, 0.8f, 0.4f, 0.9f, 0.95f},
      {"degenerate first piece", 0.00005f, 0.00005f, 0.8f, 0.4f, 0.9f, 0.0f},
      {"degenerate middle piece", 0.5f, 0.5f, 0.50005f, 0.4f, 0.6f, 0.4f},
      {"near one snaps to one", 0.99995f, 0.25f, 0.75f, 0.25f, 0.75f, 1.0f},
      {"near zero snaps to zero", 0.00005f, 0.25f, 0.75f, 0.25f, 0.75f, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(CMS_CCM_ToneCurve(r.x, r.x1, r.x2, r.y1, r.y2), r.expect, 1e-6);
  }
}

// Identity settings: knots on the diagonal, no biases, exponents or blends,
// no hue shifts and no grey offsets.
CMS_CCM_CCMParam IdentityHolder() {
  CMS_CCM_CCMParam h = ccmtest::SrgbHolder();
  CMS_CCMAdjustRecord& r = h.record;
  // The x and y knots are equal in pairs, so both bends lie on the diagonal and the curve returns
  // its input, as the identity rows above show.
  const uint8_t knots[4] = {50, 150, 50, 150};
  std::memcpy(r.lightKnot, knots, 4);
  for (int i = 0; i < 6; ++i) {
    r.chromaKnotX1[i] = r.chromaKnotY1[i] = 50;
    r.chromaKnotX2[i] = r.chromaKnotY2[i] = 150;
    r.anchorLightness[i] = 100;
  }
  return h;
}

// Adds the gamut mapper and its parameter object to the model chain, whose gamuts, spaces and
// tables the tests use. Each test chooses the gamuts and runs the mapper's set-up itself; the
// results of that set-up, such as hold and greyItems, are read back through param_.
class CcmGamutMapping : public ccmtest::ModelChain {
 protected:
  void SetUp() override {
    ccmtest::ModelChain::SetUp();
    // A fatal failure in the base set-up only leaves that function, so without this check the
    // lines below would go on with a chain that is not ready.
    if (HasFatalFailure()) return;
    param_ = CMS_CCM_GetGmtMapBmmParam();
    ASSERT_NE(param_, nullptr);
    bmm_.param = param_;
    // The parameter table's own record, as the colour tables store it.
    const uint8_t* table = tables_->CcmParam(inst_, 0);
    ASSERT_NE(table, nullptr);
    CMS_CCM_LoadAdjustRecord(table, false, &tableHolder_.record);
    ASSERT_EQ(tableHolder_.record.mark, kCMS_CCMRecordMark);
  }
  void TearDown() override {
    // This runs even when the set-up stopped early; param_ is then null and the delete does
    // nothing. A test that deletes the object itself must put a live one or null back into param_.
    delete param_;
    ccmtest::ModelChain::TearDown();
  }
  // IPT of a source RGB value, as the colour path makes it.
  void SourceIpt(float r, float g, float b, float ipt[3]) {
    const float rgb[3] = {r, g, b};
    // One buffer holds XYZ first and IPT at the end. The adaptation has to come before Forward,
    // which takes XYZ relative to the white of its own space.
    rgb_.ToXYZ(rgb, ipt);
    rgb_.AdaptCone(ipt, spaceA_);
    spaceA_.Forward(ipt, 1);
  }

  CMS_CCM_GmtMapBmmParam* param_ = nullptr;
  CMS_CCM_CCMParam tableHolder_;
  CMS_CCM_GamutMapping_Bmm bmm_;
};

TEST_F(CcmGamutMapping, SourceColoursLandInThePrinterGamutWithTheirHue) {
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  // SetUp returns true on failure. It needs both the gamuts and the parameter object, so SetGamuts
  // comes first.
  ASSERT_FALSE(bmm_.SetUp(tableHolder_, 0));
  const Mesh mesh(printGamut_);
  // Inside and outside mean something only for a closed surface, so a gap in the mesh would make
  // the checks below worthless.
  ASSERT_TRUE(mesh.Closed());
  int outside = 0, moved = 0;
  for (int r = 0; r <= 8; ++r)
    for (int g = 0; g <= 8; ++g)
      for (int b = 0; b <= 8; ++b) {
        float ipt[3];
        SourceIpt(r / 8.0f, g / 8.0f, b / 8.0f, ipt);
        const float in[3] = {ipt[0], ipt[1], ipt[2]};
        const int status = bmm_.Map(ipt, 1);
        SCOPED_TRACE(testing::Message() << r << " " << g << " " << b << " status " << status);
        ASSERT_TRUE(std::isfinite(ipt[0]) && std::isfinite(ipt[1]) && std::isfinite(ipt[2]));
        // 1 is white, -1 black, 2 a grey in between and 0 any other colour. The values from 10 up
        // report held primaries, which the table's own record must not produce here.
        EXPECT_TRUE(status == 0 || status == -1 || status == 1 || status == 2);
        const Vec p = {ipt[0], ipt[1], ipt[2]};
        if (!mesh.Inside(p)) {
          ++outside;
          // The mesh joins the gamut rings independently of the mapper, so a colour placed on the
          // mapper's boundary may lie slightly outside the mesh.
          EXPECT_LT(mesh.Distance(p), 0.75);
        }
        const float cIn = std::hypot(in[1], in[2]), cOut = std::hypot(ipt[1], ipt[2]);
        // Close to the grey axis the hue angle swings with the smallest change in P or T, so hue
        // is compared only where both chromas are large enough.
        if (cIn > 1.0f && cOut > 0.5f) { EXPECT_LT(HueDistance(CMS_HueAngle(in[1], in[2]), CMS_HueAngle(ipt[1], ipt[2])), 1e-3); }
        if (std::fabs(in[0] - ipt[0]) + std::fabs(cIn - cOut) > 0.5f) ++moved;
      }
  EXPECT_GT(moved, 100) << "the RGB gamut is larger than the printer's";
  RecordProperty("outside_within_tolerance", outside);
}

TEST_F(CcmGamutMapping, AnyWorkingSpaceColourLandsInThePrinterGamut) {
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  const Mesh mesh(printGamut_);
  // The fixed seed repeats the same colours from run to run, so a failure can be reproduced.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> lightness(0.0f, 100.0f), opponent(-150.0f, 150.0f);
  // Neutral mode 1: the printer's own grey axis and the record's thresholds.
  for (int n = 0; n < 6000; ++n) {
    // Two set-ups share the loop: colours 0 to 2999 run in neutral mode 0, the rest in mode 1.
    if (n % 3000 == 0) {
      ASSERT_FALSE(bmm_.SetUp(tableHolder_, n / 3000));
      EXPECT_EQ(bmm_.greyDef, n ? static_cast<const CMS_CCM_GamutGryDef*>(&printGamut_) : param_);
      // The record stores the threshold in tenths, so a stored 25 means 2.5. Mode 0 ignores it and
      // uses 0.001.
      EXPECT_EQ(bmm_.thresholdDark, n ? tableHolder_.record.greyThreshold[0] / 10.0f : 0.001f);
    }
    float ipt[3] = {lightness(rng), opponent(rng), opponent(rng)};
    // Every seventh colour goes to an end of the lightness range, 7 to black level and 14 to white
    // level, while keeping its large P and T.
    if (n % 7 == 0) ipt[0] = n % 2 ? 0.0f : 100.0f;
    const float in[3] = {ipt[0], ipt[1], ipt[2]};
    bmm_.Map(ipt, 1);
    SCOPED_TRACE(testing::Message() << in[0] << " " << in[1] << " " << in[2]);
    ASSERT_TRUE(std::isfinite(ipt[0]) && std::isfinite(ipt[1]) && std::isfinite(ipt[2]));
    const Vec p = {ipt[0], ipt[1], ipt[2]};
    if (!mesh.Inside(p)) { EXPECT_LT(mesh.Distance(p), 0.75); }
  }
}

TEST_F(CcmGamutMapping, IdentitySettingsOnOneGamutKeepInsideColours) {
  const CMS_CCM_CCMParam identity = IdentityHolder();
  bmm_.SetGamuts(&printGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(identity, 0));
  CMS_CCM_GamutMapping_ClippingConstHue clip;
  clip.SetGamuts(&rgbGamut_, &printGamut_);
  clip.greyDef = nullptr;
  const Mesh mesh(printGamut_);
  const float wI = printGamut_.White()[0], bI = printGamut_.Black()[0];
  int checked = 0;
  for (float I = bI + 2; I < wI - 2; I += 6.5f)
    for (float h = 0.03f; h < 2.0f; h += 0.17f)
      for (float C = 2.0f; C < 60.0f; C += 7.0f) {
        const float ipt[3] = {I, float(C * std::cos(M_PI * h)), float(C * std::sin(M_PI * h))};
        const Vec p = {ipt[0], ipt[1], ipt[2]};
        // Colours within one unit of the surface are skipped, because the mapper's boundary may
        // run just inside the mesh there and move them rightly.
        if (!mesh.Inside(p) || mesh.Distance(p) < 1.0) continue;
        ++checked;
        SCOPED_TRACE(testing::Message() << I << " " << h << " " << C);
        float a[3] = {ipt[0], ipt[1], ipt[2]};
        EXPECT_EQ(bmm_.Map(a, 1), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], ipt[k], 0.02f);
        float c[3] = {ipt[0], ipt[1], ipt[2]};
        EXPECT_EQ(clip.Map(c, 1), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], ipt[k], 1e-4f);
      }
  // Guards against a loop that skips every colour and so passes without testing anything.
  EXPECT_GT(checked, 50);
}

TEST_F(CcmGamutMapping, ClippingKeepsHueAndReachesTheBoundary) {
  CMS_CCM_GamutMapping_ClippingConstHue clip;
  clip.SetGamuts(&rgbGamut_, &printGamut_);
  const Mesh mesh(printGamut_);
  // Only the first corner names its type; the list takes its element type from it, and the bare
  // braces follow.
  for (const auto& c : {std::array<float, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}}) {
    float ipt[3];
    SourceIpt(c[0], c[1], c[2], ipt);
    const float h = CMS_HueAngle(ipt[1], ipt[2]);
    ASSERT_FALSE(mesh.Inside({ipt[0], ipt[1], ipt[2]}));
    EXPECT_EQ(clip.Map(ipt, 0), 0);
    EXPECT_LT(HueDistance(CMS_HueAngle(ipt[1], ipt[2]), h), 1e-4);
    // The distance is taken to the surface, so a colour pulled too far inside fails as well as one
    // left outside.
    EXPECT_LT(mesh.Distance({ipt[0], ipt[1], ipt[2]}), 0.75);
  }
}

TEST_F(CcmGamutMapping, GreyColoursGoToTheGreyAxis) {
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(IdentityHolder(), 0));
  // With identity knots, lightness 50 goes to the middle of the printer's axis: on an axis from 20
  // to 90 that is 20 + 0.5 x 70 = 55.
  struct Row {
    const char* name;
    float I;
    int status;
    float expectI;
  } rows[] = {
      {"source white to printer white", rgbGamut_.White()[0], 1, printGamut_.White()[0]},
      {"source black to printer black", rgbGamut_.Black()[0], -1, printGamut_.Black()[0]},
      {"grey in between", 50.0f, 2,
       printGamut_.Black()[0] + 0.5f * (printGamut_.White()[0] - printGamut_.Black()[0])},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The chroma is 0.0005, below the 0.001 threshold of neutral mode 0 but not zero, so the exact
    // zeros expected below must come from the mapping.
    float ipt[3] = {r.I, 0.0004f, -0.0003f};
    EXPECT_EQ(bmm_.Map(ipt, 1), r.status);
    EXPECT_NEAR(ipt[0], r.expectI, 1e-3);
    EXPECT_EQ(ipt[1], 0.0f);
    EXPECT_EQ(ipt[2], 0.0f);
  }
}

TEST_F(CcmGamutMapping, HeldPrimariesLandOnThePrintersPrimaries) {
  // The focal point halfway to I = 50 keeps the focal ray off the
  // horizontal: a horizontal ray runs toward lightness 0 at C = 100000 and
  // so meets the boundary just below the cusp.
  CMS_CCM_CCMParam held = IdentityHolder();
  for (int i = 0; i < 6; ++i) {
    // 101 is a mark rather than an amount: it holds the hue on the printer's primary and shows up
    // as hold 8, where an unshifted hue gives 4.
    held.record.hueShift[i] = 101;
    held.record.anchorWeight[i] = 100;
  }
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(held, 0));
  // Red, yellow, green, cyan, blue, magenta: the index is shared by hold, the status 10 + i and
  // the printer's primaries, which sit five points apart on ring 5, green at point 10.
  const float cube[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(param_->hold[i], 8);
    float ipt[3];
    SourceIpt(cube[i][0], cube[i][1], cube[i][2], ipt);
    EXPECT_EQ(bmm_.Map(ipt, 1), 10 + i);
    EXPECT_LT(HueDistance(CMS_HueAngle(ipt[1], ipt[2]), printGamut_.PrimaryHue(i, 0)), 1e-3);
    // On the printer's cusp at that hue: its primary.
    const CMS_CCM_GamutPoint& primary = printGamut_.rings[5][i * 5];
    EXPECT_NEAR(ipt[0], primary.I, 0.05);
    EXPECT_NEAR(std::hypot(ipt[1], ipt[2]), primary.c, 0.05);
  }
  // Off the cusp a held hue is not a primary.
  float light[3];
  SourceIpt(1, 0.3f, 0.3f, light);
  EXPECT_EQ(bmm_.Map(light, 1), 0);
}

TEST_F(CcmGamutMapping, HueSegments) {
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(IdentityHolder(), 0));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(param_->hold[i], 4);
    EXPECT_FLOAT_EQ(param_->dstStart[i], param_->srcStart[i]);
  }
  for (float h = 0.0f; h < 2.0f; h += 0.0137f) {
    int status;
    EXPECT_LT(HueDistance(bmm_.MapHue(h, &status), h), 2e-6) << h;
  }

  // Yellow pushed below red is raised to just past it and loses its mark.
  CMS_CCM_CCMParam shifted = IdentityHolder();
  shifted.record.hueShift[1] = -100;
  shifted.record.hueShift[0] = 101;
  ASSERT_FALSE(bmm_.SetUp(shifted, 0));
  EXPECT_EQ(param_->hold[0], 8);
  EXPECT_EQ(param_->hold[1], 0);
  // The gap of 0.03 wraps with the circle: a red start of 1.99 puts yellow at 0.02.
  float expect = param_->dstStart[0] + 0.03f;
  if (expect >= 2.0f) expect -= 2.0f;
  EXPECT_NEAR(param_->dstStart[1], expect, 1e-5);
  // The six target segments must still fill the circle of 2 after the correction, with neither gap
  // nor overlap.
  float total = 0;
  for (int i = 0; i < 6; ++i) total += param_->dstWidth[i];
  EXPECT_NEAR(total, 2.0f, 1e-4);
}

TEST_F(CcmGamutMapping, GreyItemsStayInsideThePrinterGamut) {
  CMS_CCM_CCMParam h = IdentityHolder();
  const uint8_t positions[4] = {40, 80, 120, 160};  // items 4..1: 0.2 .. 0.8
  std::memcpy(h.record.greyPosition, positions, 4);
  for (int q = 0; q < 4; ++q) h.record.greyOffsetP[q] = 120;  // 10 units: far beyond the boundary
  // The record counts the items from 4 down, so index 1 is item 3, the only one whose bound below
  // has a T part.
  h.record.greyOffsetT[1] = 30;
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(h, 0));
  const std::vector<CMS_CCM_GamutPoint>& g = param_->greyItems;
  EXPECT_EQ(g[0].I, printGamut_.White()[0]);
  EXPECT_EQ(g[5].I, printGamut_.Black()[0]);
  for (int k = 0; k + 1 < 6; ++k) EXPECT_GE(g[k].I, g[k + 1].I);
  const Mesh mesh(printGamut_);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(g[k].c, 0.0f);
    // Pulling an item in to the boundary may shorten its offset but never lengthen it.
    EXPECT_LE(g[k].c, std::hypot(10.0f, k == 3 ? 3.0f : 0.0f) + 1e-5f);
    const Vec p = {g[k].I, g[k].P, g[k].T};
    EXPECT_TRUE(mesh.Inside(p) || mesh.Distance(p) < 0.05);
  }
  // A grey colour then takes the interpolated offset.
  float grey[3] = {g[2].I, 0, 0};
  bmm_.Map(grey, 1);
  EXPECT_NEAR(grey[1], g[2].P, 1e-3);
  EXPECT_NEAR(grey[2], g[2].T, 1e-3);
}

TEST_F(CcmGamutMapping, LightnessScalingAndMissingParts) {
  CMS_CCM_GamutMapping_LLScale ll;
  EXPECT_TRUE(ll.SetUp());
  // The printer is the source here and RGB the destination, the reverse of the other tests. Only
  // lightness is scaled, so the black's P of 1 must survive.
  ll.SetGamuts(&printGamut_, &rgbGamut_);
  ASSERT_FALSE(ll.SetUp());
  float black[3] = {printGamut_.Black()[0], 1, 2};
  float white[3] = {printGamut_.White()[0], 0, 0};
  EXPECT_EQ(ll.Map(black, 1), 0);
  ll.Map(white, 1);
  EXPECT_NEAR(black[0], rgbGamut_.Black()[0], 1e-4);
  EXPECT_EQ(black[1], 1.0f);
  EXPECT_NEAR(white[0], rgbGamut_.White()[0], 1e-3);

  CMS_CCM_GamutMapping_Bmm bare;
  EXPECT_TRUE(bare.SetUp(tableHolder_, 0));
  bare.SetGamuts(&rgbGamut_, &printGamut_);
  EXPECT_TRUE(bare.SetUp(tableHolder_, 0));
  float ipt[3] = {50, 10, 10};
  EXPECT_EQ(bare.Map(ipt, 1), 0);

  // Colours that are not numbers pass through without a status.
  bmm_.SetGamuts(&rgbGamut_, &printGamut_);
  ASSERT_FALSE(bmm_.SetUp(tableHolder_, 0));
  float nan[3] = {std::nanf(""), std::nanf(""), 1.0f};
  EXPECT_EQ(bmm_.Map(nan, 1), 0);
  float inf[3] = {50.0f, INFINITY, 1.0f};
  bmm_.Map(inf, 1);

  // One process-wide parameter object until it is deleted.
  EXPECT_EQ(CMS_CCM_GetGmtMapBmmParam(), param_);
  // Deleting the object must also clear the process-wide pointer, so that the next request makes a
  // new one for TearDown to delete. bmm_.param keeps the old address, so no mapping may follow.
  delete param_;
  param_ = CMS_CCM_GetGmtMapBmmParam();
  ASSERT_NE(param_, nullptr);
}

}  // namespace
