// Density calibration: the density model's stages, the calibration curves
// and the exports over the real colour table module (loaded by path through
// the platform loader, as the library does).

#include "colour/cmm/cms_dcs_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_tables_module.h"

namespace {

// Points the library at the table module of the build for one test.
class WithTablesModule : public ::testing::Test {
 protected:
  void SetUp() override { std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL"); }
  void TearDown() override { CMS_TablesDllPath[0] = 0; }
};

// The measured densities of a printer that prints its stored response: the
// GRADATDENSITY knots at the patch levels, as density text.
std::string TextFromTables(int res, int selector) {
  CMS_TablesModule m;
  CMS_TableManager* inst = m.GetInstance();
  const uint8_t* g = m.ConfigurationTable("stGetGRADATDENSITY", inst, 0, res, 1, 0);
  std::string text;
  for (int c = 0; c < 4; ++c)
    for (int k : DcsDensityModel::kPatchKnots) text += std::to_string(g[16 * c + k] / 100.0) + ",";
  for (int c = 0; c < 4; ++c) text += std::to_string(selector) + (c < 3 ? "," : "");
  m.DeleteInstance(inst);
  return text;
}

DCS_GammaRequest Request(int16_t x = 600, int16_t y = 600) {
  DCS_GammaRequest r{};
  r.xResolution = x;
  r.yResolution = y;
  r.colorClass = 0;
  r.tableKind = 1;
  r.curveSource = 1;  // against the measured response
  return r;
}

bool IsIdentity(const uint8_t* out, int curves) {
  for (int i = 0; i < 256 * curves; ++i)
    if (out[i] != uint8_t(i & 255)) return false;
  return true;
}

// --- request records, text and resolution ------------------------------------------

TEST(DcsText, NumbersClampsAndCounts) {
  double d[4][7];
  int32_t s[4];
  std::string thirtyOne;
  for (int i = 0; i < 31; ++i) thirtyOne += "0.5,";
  EXPECT_FALSE(DCS_ParseDensityText(thirtyOne.c_str(), d, s));
  EXPECT_FALSE(DCS_ParseDensityText((thirtyOne + ",,,").c_str(), d, s));  // empty fields do not count
  EXPECT_TRUE(DCS_ParseDensityText((thirtyOne + "4.5,99").c_str(), d, s));  // the 33rd is ignored
  EXPECT_EQ(s[2], 1);  // 0.5 + 0.5
  EXPECT_EQ(s[3], 5);  // 4.5 + 0.5

  std::string text = "3.1, -0.2,,  0.7,abc";
  for (int i = 4; i < 28; ++i) text += ",1";
  text += ",4.5,150000,-3,nan";
  ASSERT_TRUE(DCS_ParseDensityText(text.c_str(), d, s));
  EXPECT_DOUBLE_EQ(d[0][0], 2.55);
  EXPECT_DOUBLE_EQ(d[0][1], 0.0);
  EXPECT_DOUBLE_EQ(d[0][2], 0.7);  // leading blanks allowed
  EXPECT_DOUBLE_EQ(d[0][3], 0.0);  // unreadable counts as 0
  EXPECT_DOUBLE_EQ(d[3][6], 1.0);
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(s[1], 99999);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 0);
}

TEST(DcsText, ResolutionClasses) {
  struct Case {
    int16_t x, y;
    int cls;
  } cases[] = {{300, 300, 2}, {600, 2400, 2}, {1200, 2400, 2}, {600, 1200, 0}, {1200, 1200, 0},
               {1200, 600, 3}, {600, 600, 1},  {2400, 600, 1},  {-1, 300, 1}};
  for (const Case& c : cases) EXPECT_EQ(DCS_ResolutionClass(c.x, c.y), c.cls) << c.x << "x" << c.y;
}

TEST(DcsScale, RampAndSolidEntry) {
  uint8_t curves[4 * 256];
  for (int i = 0; i < 1024; ++i) curves[i] = uint8_t(i);
  ASSERT_EQ(DCS_ApplyDensityScale(curves, 3, 50, 1), 0);
  EXPECT_EQ(curves[255], 153);  // (16384 + 255 x 19673) >> 15
  EXPECT_EQ(curves[768 + 255], 153);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(curves[i], (16384 + i * 19673) >> 15) << i;

  for (int i = 0; i < 1024; ++i) curves[i] = uint8_t(255 - (i & 255));
  DCS_ApplyDensityScale(curves, 1, 100, 1);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(curves[i], 255) << i;  // every input maps to curve(0)
  EXPECT_EQ(curves[512], 255);                                    // curve 2 is beyond the last
  EXPECT_EQ(curves[513], 254);

  for (int i = 0; i < 1024; ++i) curves[i] = uint8_t(i / 5);
  DCS_ApplyDensityScale(curves, 3, 0, 0);
  EXPECT_EQ(curves[255], 51);
  EXPECT_EQ(curves[768 + 255], 255);  // only the last curve's solid entry
  EXPECT_EQ(curves[768 + 254], (768 + 254) / 5);
  DCS_ApplyDensityScale(curves, 0, 101, 0);
  EXPECT_EQ(curves[255], 255);
}

// --- density model stages ------------------------------------------------------------

TEST(DcsModel, ExtremaAndFloor) {
  double F[16] = {0.1, 0.3, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6};
  DcsDensityModel::RemoveExtrema(F);
  EXPECT_DOUBLE_EQ(F[1], 0.2);
  EXPECT_DOUBLE_EQ(F[2], 0.2);
  EXPECT_DOUBLE_EQ(F[3], 0.4);

  double G[16] = {-0.02, 0.1, -0.05, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5};
  DcsDensityModel::Floor(G);
  EXPECT_DOUBLE_EQ(G[0], 0.0);
  EXPECT_DOUBLE_EQ(G[2], 0.0);
  EXPECT_DOUBLE_EQ(G[1], 0.1);
}

// A CONVERT table of identities with the given patch range for channel 0.
std::vector<uint8_t> IdentityConvert(float P, float Q, float S, float O, float A) {
  std::vector<uint8_t> t(14512);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 7; ++k) {
      for (int i = 0; i < 256; ++i) t[c * 1792 + k * 256 + i] = t[7168 + c * 1792 + k * 256 + i] = uint8_t(i);
      std::memcpy(&t[14336 + (7 * c + k) * 4], &A, 4);
    }
  const float params[4] = {P, Q, S, O};
  for (int c = 0; c < 4; ++c) std::memcpy(&t[14448 + 16 * c], params, 16);
  return t;
}

TEST(DcsModel, PatchConversion) {
  DcsDensityModel::Channel ch{};
  const double D[7] = {0.10, 0.30, 0.50, 0.80, 1.10, 1.30, 1.40};
  std::memcpy(ch.D, D, sizeof D);
  // Identity tables convert nothing (to the table's 1/100 steps).
  auto t = IdentityConvert(1, 5, 0.5f, 0.1f, 0.5f);
  DcsDensityModel::ConvertPatches(ch, t.data(), 0);
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(ch.Y[k], D[k], 0.006) << k;

  // A sensor table reading patch 6 high pulls only the ratio of patches
  // P..Q; with P = 0 and Q = 9 those are patches 1..5, so patch 6 stays out.
  auto high = IdentityConvert(0, 9, 1.0f, 0.5f, 0.0f);
  for (int i = 0; i < 256; ++i) high[7168 + 6 * 256 + i] = uint8_t(std::min(255, i + 40));
  DcsDensityModel::ConvertPatches(ch, high.data(), 0);
  EXPECT_NEAR(ch.Y[3], D[3], 0.006);  // m stayed 1
  // Patch 0 with the same high reading for patches 1..5 raises m to its cap.
  for (int k = 1; k <= 5; ++k)
    for (int i = 0; i < 256; ++i) high[7168 + k * 256 + i] = uint8_t(std::min(255, i + 40));
  DcsDensityModel::ConvertPatches(ch, high.data(), 0);
  EXPECT_GT(ch.Y[3], D[3] + 0.2);

  // r <= 0: every T1 index is 0, so T1 tables of 77 at index 0 give b + 77 m r / 255 = b.
  DcsDensityModel::Channel flat{};
  for (double& d : flat.D) d = 0.5;
  auto t1 = IdentityConvert(1, 5, 0.5f, 0.1f, 0.0f);
  for (int k = 0; k < 7; ++k) t1[k * 256] = 77;
  DcsDensityModel::ConvertPatches(flat, t1.data(), 0);
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(flat.Y[k], 0.5);
}

TEST(DcsModel, RegularisationAndFitShapes) {
  DcsDensityModel::Channel ch{};
  for (int k = 0; k < 16; ++k) {
    ch.y[k] = 0.1 + 0.1 * k;
    ch.ref[k] = ch.y[k] * 1.05;
    ch.v[k] = 1.0;
    ch.basis[0][0][k] = ch.basis[1][0][k] = 0.1 + 0.1 * k;
  }
  ch.gain = 25;
  ch.threshold = 0.1;
  DcsDensityModel::Regularise(ch);
  EXPECT_EQ(ch.lambda, 0.0);  // every deviation below the threshold
  ch.threshold = 0.02;
  DcsDensityModel::Regularise(ch);
  EXPECT_NEAR(ch.lambda, std::pow(0.05 / 1.05 - 0.02, 2) * 25, 1e-9);

  // One basis row (rows 1 and 2 zero): one coefficient; the data lie on it.
  ch.lambda = 0;
  DcsDensityModel::Fit(ch);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(ch.F[k], ch.y[k], 1e-9) << k;
  // Two rows (row 2 zero): a constant offset in row 1 fits shifted data.
  for (int k = 0; k < 16; ++k) {
    ch.basis[0][1][k] = ch.basis[1][1][k] = 1.0;
    ch.y[k] += 0.05;
  }
  DcsDensityModel::Fit(ch);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(ch.F[k], ch.y[k], 1e-9) << k;
  // A singular system keeps the unfitted densities.
  for (int k = 0; k < 16; ++k) ch.basis[0][0][k] = ch.basis[1][0][k] = 0;
  DcsDensityModel::Fit(ch);
  for (int k = 0; k < 16; ++k) EXPECT_DOUBLE_EQ(ch.F[k], ch.y[k]);
}

// --- curves ---------------------------------------------------------------------------

TEST(DcsCurves, SplineAndNearestLevel) {
  DcsSpline s;
  const float x[4] = {0.0f, 0.25f, 0.5f, 1.0f}, y[4] = {1.0f, 1.5f, 2.0f, 3.0f};
  s.SetKnots(4, x, y);
  for (float t : {0.0f, 0.1f, 0.3f, 0.77f, 1.0f}) EXPECT_NEAR(s.Evaluate(t), 1.0f + 2.0f * t, 1e-5f) << t;
  EXPECT_EQ(s.Evaluate(-1.0f), 1.0f);
  EXPECT_EQ(s.Evaluate(2.0f), 3.0f);

  float R[256];
  for (int i = 0; i < 256; ++i) R[i] = i < 100 ? float(i) : i < 110 ? 100.0f : float(i - 9);
  EXPECT_EQ(DCS_NearestLevel(R, 100.0f), 109);  // a flat stretch gives its highest level
  EXPECT_EQ(DCS_NearestLevel(R, 50.5f), 51);    // a tie goes up
}

TEST(DcsCurves, TargetModes) {
  uint8_t record[20];
  for (int k = 0; k < 16; ++k) record[k] = uint8_t(10 + 8 * k);  // 0.10 .. 1.30
  record[16] = 0, record[17] = 51, record[18] = 255, record[19] = 0;
  DcsTargetCurve t;
  t.Load(record);
  t.SetRange(0.2f, 1.0f);
  const float* T = t.Table();
  EXPECT_NEAR(T[0], 0.2f, 1e-5f);
  EXPECT_NEAR(T[255], 1.0f, 1e-5f);  // mode 0 scales onto start..end

  for (int k = 0; k < 16; ++k) record[k] = 50;
  t.Load(record);
  t.SetRange(0.2f, 1.0f);
  EXPECT_NEAR(t.Table()[128], 0.5f, 1e-5f);  // a flat target stays unscaled

  for (int k = 0; k < 16; ++k) record[k] = uint8_t(10 + 8 * k);
  DcsTargetCurve plain;
  plain.Load(record);
  plain.SetParameters(1, 0, 255, 0);
  plain.SetRange(0.0f, 9.0f);
  std::vector<float> spline(plain.Table(), plain.Table() + 256);
  DcsTargetCurve kept;
  kept.Load(record);
  kept.SetParameters(1, 0, 255, 0);
  kept.SetRange(0.5f, 1.5f);  // low 0 and high 255: start and end never used
  for (int j = 0; j < 256; ++j) EXPECT_NEAR(kept.Table()[j], spline[j], 1e-5f) << j;

  // High level 230, and a last density above the end: the bend starts at 204.
  DcsTargetCurve bent;
  bent.Load(record);
  bent.SetParameters(1, 51, 230, 0);
  bent.SetRange(0.1f, 1.2f);
  EXPECT_NEAR(bent.Table()[204], spline[204], 1e-5f);
  EXPECT_LT(bent.Table()[225], spline[225] - 0.005f);
  EXPECT_NEAR(bent.Table()[255], 1.2f, 1e-5f);
  DcsTargetCurve unbent;
  unbent.Load(record);
  unbent.SetParameters(1, 51, 230, 0);
  unbent.SetRange(0.1f, 1.4f);  // the last density 1.30 does not exceed the end
  EXPECT_NEAR(unbent.Table()[225], spline[225], 1e-5f);
}

// Sets up a DCS_Gamma whose measured response (set B) equals the stored one.
void SetUpFromTables(DCS_Gamma& g, int res, const uint8_t** targetOut = nullptr) {
  CMS_TablesModule m;
  CMS_TableManager* inst = m.GetInstance();
  const uint8_t* gr = m.ConfigurationTable("stGetGRADATDENSITY", inst, 0, res, 1, 0);
  const uint8_t* tg = m.ConfigurationTable("stGetTARGETDENSITY", inst, 0, res, 1, 0);
  double F[4][16];
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 16; ++k) F[c][k] = gr[16 * c + k] * 0.01;
  g.Setup(tg, gr, F);
  if (targetOut) *targetOut = tg;
  m.DeleteInstance(inst);
}

class DcsGammaCurves : public WithTablesModule {};

TEST_F(DcsGammaCurves, CurvesAreMonotoneAndInvertTheResponse) {
  for (int res = 0; res < 4; ++res) {
    SCOPED_TRACE(res);
    DCS_Gamma g;
    SetUpFromTables(g, res);
    uint8_t out[4][256];
    uint8_t* const o[4] = {out[0], out[1], out[2], out[3]};
    g.GetCurves(o);
    // The same curves as the spline objects give: recompute the response
    // and target to check the inversion.
    CMS_TablesModule m;
    CMS_TableManager* inst = m.GetInstance();
    const uint8_t* gr = m.ConfigurationTable("stGetGRADATDENSITY", inst, 0, res, 1, 0);
    const uint8_t* tg = m.ConfigurationTable("stGetTARGETDENSITY", inst, 0, res, 1, 0);
    for (int c = 0; c < 4; ++c) {
      DcsResponseCurve r;
      float y[16];
      for (int k = 0; k < 16; ++k) y[k] = gr[16 * c + k] * 0.01f;
      r.SetDensities(y);
      DcsTargetCurve t;
      t.Load(tg + 20 * c);
      t.SetRange(r.First(), r.Last());
      const float* R = r.Table();
      const float* T = t.Table();
      EXPECT_EQ(out[c][0], 0);
      EXPECT_EQ(out[c][1], 0);
      for (int j = 1; j < 256; ++j) ASSERT_LE(out[c][j - 1], out[c][j]) << c << " " << j;
      for (int j = 2; j < 256; ++j) {
        if (t.Clip() && out[c][j] == DCS_NearestLevel(R, t.Knot(15))) continue;
        const int o = out[c][j];
        const float step = std::max(o < 255 ? R[o + 1] - R[o] : 0.0f, o > 0 ? R[o] - R[o - 1] : 0.0f);
        ASSERT_LE(std::fabs(R[o] - T[j]), step + 1e-6f) << "channel " << c << " level " << j;
      }
      // A clipped target never asks for more than its own maximum.
      if (t.Clip()) {
        for (int j = 0; j < 256; ++j) ASSERT_LE(out[c][j], DCS_NearestLevel(R, t.Knot(15))) << c << " " << j;
      }
      // The printer's dot gain makes every calibrated mid tone lighter.
      EXPECT_LT(out[c][128], 128) << c;
    }
    m.DeleteInstance(inst);
  }
}

TEST_F(DcsGammaCurves, AdjustmentsClipAndSolidFix) {
  DCS_Gamma base;
  SetUpFromTables(base, 1);
  uint8_t ref[4][256];
  uint8_t* const r[4] = {ref[0], ref[1], ref[2], ref[3]};
  base.GetCurves(r);

  const auto curvesWith = [&](int32_t step, uint32_t solidFix) {
    DCS_Gamma g;
    SetUpFromTables(g, 1);
    int32_t steps[4][3];
    for (auto& s : steps) s[0] = s[1] = s[2] = step;
    const int32_t* const p[4] = {steps[0], steps[1], steps[2], steps[3]};
    g.SetAdjustments(3, p);
    g.SetSolidFix(solidFix);
    std::vector<uint8_t> out(1024);
    uint8_t* const o[4] = {&out[0], &out[256], &out[512], &out[768]};
    g.GetCurves(o);
    return out;
  };
  const std::vector<uint8_t> zero = curvesWith(0, 7);
  EXPECT_EQ(std::memcmp(zero.data(), ref, 1024), 0);  // no steps and an invalid solid fix change nothing
  EXPECT_EQ(curvesWith(5, 0), curvesWith(3, 0));
  EXPECT_EQ(curvesWith(-7, 0), curvesWith(-3, 0));
  const std::vector<uint8_t> darker = curvesWith(3, 0), lighter = curvesWith(-3, 0);
  for (int c = 0; c < 4; ++c) {
    EXPECT_GT(darker[256 * c + 128], ref[c][128]) << c;
    EXPECT_LT(lighter[256 * c + 128], ref[c][128]) << c;
  }
  // The black target of these tables clips at its maximum; solid fix lifts 255.
  const std::vector<uint8_t> fixed = curvesWith(0, 1);
  EXPECT_LT(ref[3][255], 255);
  EXPECT_EQ(fixed[768 + 255], 255);
  EXPECT_EQ(fixed[768 + 254], ref[3][254]);
}

// --- the exports over the table module --------------------------------------------------

TEST_F(WithTablesModule, GammaResourceRequestKinds) {
  std::vector<uint8_t> out(1024, 0xEE);
  const DCS_GammaRequest req = Request();
  const std::string text = TextFromTables(1, 3);

  EXPECT_EQ(DCS_GetGammaResource2(&req, text.c_str(), nullptr), 3);
  EXPECT_EQ(DCS_GetGammaResource2(nullptr, text.c_str(), out.data()), 3);
  EXPECT_TRUE(IsIdentity(out.data(), 4));
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(DCS_GetGammaResource2(&req, nullptr, out.data()), 3);
  EXPECT_TRUE(IsIdentity(out.data(), 4));

  DCS_GammaRequest none = req;
  none.tableKind = 3;
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(DCS_GetGammaResource2(&none, "not numbers", out.data()), 0);
  EXPECT_TRUE(IsIdentity(out.data(), 4));

  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(DCS_GetGammaResource2(&req, "1,2,3", out.data()), -1);
  EXPECT_TRUE(IsIdentity(out.data(), 4));

  ASSERT_EQ(DCS_GetGammaResource2(&req, text.c_str(), out.data()), 0);
  EXPECT_FALSE(IsIdentity(out.data(), 4));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(out[256 * c + 1], 0);
    for (int i = 1; i < 256; ++i) ASSERT_LE(out[256 * c + i - 1], out[256 * c + i]) << c << " " << i;
  }

  // The same printer measured with a darker response calibrates lighter.
  std::string darker;
  {
    double d[4][7];
    int32_t s[4];
    ASSERT_TRUE(DCS_ParseDensityText(text.c_str(), d, s));
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 7; ++k) darker += std::to_string(k == 0 ? d[c][k] : d[c][k] * 1.08) + ",";
    darker += "3,3,3,3";
  }
  std::vector<uint8_t> dark(1024);
  ASSERT_EQ(DCS_GetGammaResource2(&req, darker.c_str(), dark.data()), 0);
  EXPECT_LT(dark[128], out[128]);
  // Against the stored response the measurement does not matter.
  DCS_GammaRequest stored = req;
  stored.curveSource = 0;
  std::vector<uint8_t> s1(1024), s2(1024);
  ASSERT_EQ(DCS_GetGammaResource2(&stored, darker.c_str(), s1.data()), 0);
  ASSERT_EQ(DCS_GetGammaResource2(&stored, text.c_str(), s2.data()), 0);
  EXPECT_EQ(s1, s2);
}

TEST_F(WithTablesModule, ExtendedAndMonoExports) {
  const std::string text = TextFromTables(1, 3);
  DCS_GammaRequest req = Request();
  std::vector<uint8_t> plain(1024), scaled(1024);
  ASSERT_EQ(DCS_GetGammaResource2(&req, text.c_str(), plain.data()), 0);
  req.scaleIndex = 50;
  req.scaleSolid = 0;
  ASSERT_EQ(DCS_GetGammaResource2Ex(&req, text.c_str(), scaled.data()), 0);
  DCS_ApplyDensityScale(plain.data(), 3, 50, 0);
  EXPECT_EQ(plain, scaled);
  EXPECT_EQ(DCS_GetGammaResource2Ex(nullptr, text.c_str(), scaled.data()), 3);

  DCS_MonoGammaRequest mono{};
  mono.xResolution = 1200;
  mono.yResolution = 1200;  // resolution class 0
  mono.depthClass = 7;      // acts as 0
  std::vector<uint8_t> curve(256);
  EXPECT_EQ(DCS_GetGammaResource2ExMono(&mono, nullptr), 3);
  ASSERT_EQ(DCS_GetGammaResource2ExMono(&mono, curve.data()), 0);
  // The calibration's delinst destroys the instance for every holder, so
  // the table is fetched in a bracket of its own; its pointer stays valid.
  CMS_TablesModule m;
  CMS_TableManager* inst = m.GetInstance();
  const uint8_t* g = m.ConfigurationTable("stGetGAMMATBL", inst, 0, 0, 1, 0);
  m.DeleteInstance(inst);
  EXPECT_EQ(std::memcmp(curve.data(), g, 255), 0);
  EXPECT_EQ(curve[255], 255);
  mono.scaleIndex = 100;
  mono.scaleSolid = 1;
  ASSERT_EQ(DCS_GetGammaResource2ExMono(&mono, curve.data()), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(curve[i], g[0]);
  EXPECT_EQ(DCS_GetGammaResource2ExMono(nullptr, curve.data()), 3);
  EXPECT_TRUE(IsIdentity(curve.data(), 1));
}

TEST_F(WithTablesModule, BasisSetSelectors) {
  // Selectors outside 0..24 use basis set 0.
  const auto fitted = [](int selector) {
    CMS_TablesModule m;
    CMS_TableManager* inst = m.GetInstance();
    const uint8_t* datarf = m.ConfigurationTable("stGetDATARF_C", inst, 0, 1, 1, 0);
    const uint8_t* convert = m.ConfigurationTable("stGetCONVERT", inst, 0, 1, 1, 0);
    m.DeleteInstance(inst);
    double d[4][7];
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 7; ++k) d[c][k] = 0.08 + 0.2 * k;
    const int32_t sel[4] = {selector, selector, selector, selector};
    DcsDensityModel model;
    model.SetMeasurements(d, sel);
    model.Run(datarf, convert);
    return std::vector<double>(&model.Fitted()[0][0], &model.Fitted()[0][0] + 64);
  };
  const std::vector<double> set0 = fitted(0);
  EXPECT_EQ(fitted(25), set0);
  EXPECT_EQ(fitted(-1), set0);
  EXPECT_NE(fitted(24), set0);
}

TEST_F(WithTablesModule, ExtremeMeasurementsGiveMonotoneCurves) {
  const std::vector<std::vector<double>> patches = {
      {0, 0, 0, 0, 0, 0, 0},                     // nothing printed
      {2.55, 2.55, 2.55, 2.55, 2.55, 2.55, 2.55}, // saturated sensor
      {1.4, 1.2, 1.0, 0.8, 0.6, 0.4, 0.1},       // falling: solid lighter than paper
      {0.1, 1.4, 0.1, 1.4, 0.1, 1.4, 0.1},       // zigzag
      {0.08, 0.09, 0.1, 0.1, 0.1, 0.11, 0.12},   // barely any density
  };
  for (const auto& p : patches)
    for (uint32_t source : {0u, 1u})
      for (int res = 0; res < 4; ++res) {
        std::string text;
        for (int c = 0; c < 4; ++c)
          for (double d : p) text += std::to_string(d) + ",";
        text += "0,12,24,7";
        DCS_GammaRequest req = Request(res == 0 ? 1200 : res == 2 ? 300 : res == 3 ? 1200 : 600,
                                       res == 0 ? 1200 : res == 2 ? 300 : 600);
        req.curveSource = source;
        req.adjust[1][0] = 3, req.adjust[2][2] = -3;
        std::vector<uint8_t> out(1024);
        ASSERT_EQ(DCS_GetGammaResource2(&req, text.c_str(), out.data()), 0);
        for (int c = 0; c < 4; ++c)
          for (int i = 1; i < 256; ++i)
            ASSERT_LE(out[256 * c + i - 1], out[256 * c + i]) << p[0] << " " << source << " " << res << " " << c;
      }
}

TEST(DcsExports, WithoutTheTableModule) {
  CMS_TablesDllPath[0] = 0;
  std::string text;
  for (int i = 0; i < 32; ++i) text += "0.5,";
  DCS_GammaRequest req = Request();
  std::vector<uint8_t> out(1024, 0);
  EXPECT_EQ(DCS_GetGammaResource2(&req, text.c_str(), out.data()), -1);
  EXPECT_TRUE(IsIdentity(out.data(), 4));
  DCS_MonoGammaRequest mono{};
  std::vector<uint8_t> curve(256, 0);
  EXPECT_EQ(DCS_GetGammaResource2ExMono(&mono, curve.data()), -1);
  EXPECT_TRUE(IsIdentity(curve.data(), 1));
}

}  // namespace
