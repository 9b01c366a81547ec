// The printer models over the colour table module's real Lab grids: node
// lookup, CIELAB against Little CMS, the special colours, missing tables.

#include "colour/cmm/ccm_printer_model.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstring>
#include <memory>

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_tables_module.h"

namespace {

// The colour table module's Lab grids and constants, as the model gets them.
class PrinterModels : public testing::Test {
 protected:
  // CMS_TablesModule takes no path argument, so the global path is filled in before it is
  // constructed. A failed ASSERT here skips the test body, but gtest still runs TearDown.
  void SetUp() override {
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    tables_ = std::make_unique<CMS_TablesModule>();
    ASSERT_TRUE(tables_->Loaded());
    inst_ = tables_->GetInstance();
    ASSERT_NE(inst_, nullptr);
    // The two grid requests differ only in the sixth argument: 3 for the CMY grid, 2 for the CMYK
    // one.
    cmyGrid_ = tables_->LabGrid(inst_, 0, 0, 1, 1, 3, 0);
    cmykGrid_ = tables_->LabGrid(inst_, 0, 0, 1, 1, 2, 0);
    other_ = tables_->OtherTable(inst_);
    ASSERT_TRUE(cmyGrid_ && cmykGrid_ && other_);
  }
  // Tests for null because SetUp may have stopped early. The instance goes back before its module
  // is released, and the path is emptied because it outlives the fixture.
  void TearDown() override {
    if (tables_) tables_->DeleteInstance(inst_);
    tables_.reset();
    CMS_TablesDllPath[0] = 0;
  }
  std::unique_ptr<CMS_TablesModule> tables_;
  CMS_TableManager* inst_ = nullptr;
  const uint8_t* cmyGrid_ = nullptr;
  const uint8_t* cmykGrid_ = nullptr;
  const uint8_t* other_ = nullptr;
};

TEST_F(PrinterModels, LookupHitsTheGridNodesAndLabFollowsLittleCms) {
  CMS_CCM_PrintProfMg printers(true);
  ASSERT_NE(dynamic_cast<CMS_CCM_LUT_3D_OPT_Cube*>(printers.table.get()), nullptr);
  // Both models share one lookup object, which the constructor flag selects: Cube for true, Tetra
  // for false.
  EXPECT_EQ(printers.cmy.lut, printers.cmyk.lut);
  CMS_CCM_PrintProfCMYK& p = printers.cmyk;
  // SetUp returns false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(p.SetUp(cmykGrid_, other_));
  EXPECT_EQ(p.white[1], CMS_CCM_LoadLEFloat(other_ + 260));
  // The nodes take 24 x 24 x 24 x 4 = 55296 bytes from offset 520 and so end at 55816. The white
  // bytes start one byte later, and the four black bytes follow them.
  EXPECT_EQ(p.whiteDevice, cmykGrid_ + 55817);
  EXPECT_EQ(p.blackDevice, cmykGrid_ + 55821);
  for (const auto& n : {std::array<int, 3>{0, 0, 0}, {5, 12, 20}, {23, 23, 23}, {11, 3, 17}}) {
    // Each axis is 24 little-endian floats, 96 bytes, so the three start at 232, 328 and 424 and
    // the nodes at 520.
    const float lab[3] = {CMS_CCM_LoadLEFloat(cmykGrid_ + 232 + 4 * n[0]),
                          CMS_CCM_LoadLEFloat(cmykGrid_ + 328 + 4 * n[1]),
                          CMS_CCM_LoadLEFloat(cmykGrid_ + 424 + 4 * n[2])};
    float dev[4];
    p.Lookup(lab, dev);
    // Strides are 24 x 24 x 4 = 2304, 24 x 4 = 96 and 4 bytes. Node {5, 12, 20} is at 520 + 11520
    // + 1152 + 80 = 13272. On a node no neighbour may contribute, so the bytes must come back
    // exactly.
    const uint8_t* node = cmykGrid_ + 520 + n[0] * 2304 + n[1] * 96 + n[2] * 4;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dev[k], float(node[k])) << n[0] << " " << n[1] << " " << n[2];
  }
  const cmsCIEXYZ white = {p.white[0], p.white[1], p.white[2]};
  // CIELAB turns linear below a ratio of about 0.008856 to white, so 0.001 tests that branch for
  // any white component above about 0.113.
  for (const auto& c : {std::array<float, 3>{0.5f, 0.4f, 0.3f}, {0.05f, 0.02f, 0.3f}, {0.001f, 0.001f, 0.001f}}) {
    float lab[3];
    p.ToLab(c.data(), lab);
    cmsCIEXYZ xyz = {c[0], c[1], c[2]};
    cmsCIELab expect;
    cmsXYZ2Lab(&white, &expect, &xyz);
    EXPECT_NEAR(lab[0], expect.L, 2e-3);
    EXPECT_NEAR(lab[1], expect.a, 2e-3);
    EXPECT_NEAR(lab[2], expect.b, 2e-3);
  }
  CMS_CCM_PrintProfMg tetra(false);
  EXPECT_NE(dynamic_cast<CMS_CCM_LUT_3D_OPT_Tetra*>(tetra.table.get()), nullptr);
  ASSERT_FALSE(tetra.cmy.SetUp(cmyGrid_, other_));
  // Paper white of the CMY grid prints nothing.
  const float paper[3] = {100.0f, 0.0f, 0.0f};
  float dev[4];
  tetra.cmy.Lookup(paper, dev);
  EXPECT_LT(dev[0] + dev[1] + dev[2], 3.0f);
}

// ApplySpecial either keeps the looked-up colour or replaces it, depending on the status. The CMY
// model leaves the fourth value alone in every row, so it stays 60, while the CMYK model may
// rewrite all four.
TEST_F(PrinterModels, SpecialColours) {
  CMS_CCM_PrintProfMg printers(true);
  ASSERT_FALSE(printers.cmy.SetUp(cmyGrid_, other_));
  ASSERT_FALSE(printers.cmyk.SetUp(cmykGrid_, other_));
  const float looked[4] = {30, 40, 50, 60};
  const uint8_t* w = cmykGrid_ + 55817;
  const uint8_t* b = cmykGrid_ + 55821;
  // For status 2, neutral mode 1 makes CMY the mean, (30 + 40 + 50) / 3 = 40, and leaves CMYK with
  // only its fourth value; mode 0 changes nothing. Statuses 21, 23 and 25 keep a single channel:
  // the third, first and second.
  struct Row {
    int status, neutralMode;
    float cmy[4], cmyk[4];
  } rows[] = {
      {0, 0, {30, 40, 50, 60}, {30, 40, 50, 60}},
      {20, 0, {30, 40, 50, 60}, {30, 40, 50, 60}},
      {22, 0, {30, 40, 50, 60}, {30, 40, 50, 60}},
      {24, 0, {30, 40, 50, 60}, {30, 40, 50, 60}},
      {1, 0, {0, 0, 0, 60}, {float(w[0]), float(w[1]), float(w[2]), float(w[3])}},
      {-1, 0, {255, 255, 255, 60}, {float(b[0]), float(b[1]), float(b[2]), float(b[3])}},
      {2, 1, {40, 40, 40, 60}, {0, 0, 0, 60}},
      {2, 0, {30, 40, 50, 60}, {30, 40, 50, 60}},
      {10, 0, {0, 255, 255, 60}, {0, 255, 255, 0}},
      {11, 0, {0, 0, 255, 60}, {0, 0, 255, 0}},
      {12, 0, {255, 0, 255, 60}, {255, 0, 255, 0}},
      {13, 0, {255, 0, 0, 60}, {255, 0, 0, 0}},
      {14, 0, {255, 255, 0, 60}, {255, 255, 0, 0}},
      {15, 0, {0, 255, 0, 60}, {0, 255, 0, 0}},
      {21, 0, {0, 0, 50, 60}, {0, 0, 50, 0}},
      {23, 0, {30, 0, 0, 60}, {30, 0, 0, 0}},
      {25, 0, {0, 40, 0, 60}, {0, 40, 0, 0}},
      {3, 0, {0, 0, 0, 60}, {0, 0, 0, 0}},
      {9, 0, {0, 0, 0, 60}, {0, 0, 0, 0}},
      {16, 0, {0, 0, 0, 60}, {0, 0, 0, 0}},
      {19, 0, {0, 0, 0, 60}, {0, 0, 0, 0}},
      {-2, 0, {0, 0, 0, 60}, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "status " << r.status << " neutral mode " << r.neutralMode);
    float a[4], c[4];
    // ApplySpecial works in place, so each model gets a fresh copy for each row.
    std::memcpy(a, looked, sizeof a);
    std::memcpy(c, looked, sizeof c);
    printers.cmy.ApplySpecial(a, r.status, r.neutralMode);
    printers.cmyk.ApplySpecial(c, r.status, r.neutralMode);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(a[k], r.cmy[k]) << k;
      EXPECT_EQ(c[k], r.cmyk[k]) << k;
    }
  }
}

TEST_F(PrinterModels, MissingTablesLeaveTheModelUnbound) {
  CMS_CCM_PrintProfMg printers(true);
  // One missing table is enough for SetUp to return true, even when the other is given.
  EXPECT_TRUE(printers.cmyk.SetUp(nullptr, other_));
  EXPECT_TRUE(printers.cmyk.SetUp(cmykGrid_, nullptr));
  const float lab[3] = {50, 10, 10};
  float dev[4] = {1, 2, 3, 4};
  // An unbound Lookup still writes all four outputs, so the 1 to 4 put there beforehand must turn
  // to 0.
  printers.cmyk.Lookup(lab, dev);
  for (float v : dev) EXPECT_EQ(v, 0.0f);
  // With tables bound, statuses 1 and -1 copy the grid's white and black bytes; here there are
  // none to copy, and the zeros must stay.
  printers.cmyk.ApplySpecial(dev, 1, 0);
  printers.cmyk.ApplySpecial(dev, -1, 0);
  for (float v : dev) EXPECT_EQ(v, 0.0f);
}

}  // namespace
