// Both builds of the device-model plug-in, loaded by name through the
// platform loader and driven the way the colour system drives them.

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "colour/wcsplugin/tests/wcs_plugin_host.h"
#include "colour/wcsplugin/wcs_private_interface.h"
#include "colour/wcsplugin/wcs_rgb_printer.h"

namespace wcs_test {
namespace {

using Rgb = std::array<float, 3>;

// Runs each TEST_P below once per build, with one new, uninitialised model. A failed ASSERT in
// SetUp keeps the test body from running, so tests can use model_ without checking it.
class PluginTest : public ::testing::TestWithParam<PluginBuild> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.ok()) << GetParam().name;
    model_ = plugin_.Create();
    ASSERT_TRUE(model_);
  }

  // Null gives a document with no PrivateData element. Calling this again on the same model
  // replaces the earlier result, which the failure tests use to recover.
  void Init(const char16_t* private_data = nullptr) {
    ASSERT_EQ(InitializeWith(model_.Get(), PluginXml(private_data)), S_OK);
  }

  XYZColorF ToXyz(const Rgb& rgb) {
    XYZColorF xyz{};
    EXPECT_EQ(model_->DeviceToColorimetricColors(1, 3, rgb.data(), &xyz), S_OK);
    return xyz;
  }
  Rgb ToDevice(const XYZColorF& xyz) {
    // Starts outside 0 to 1, so an output the model never wrote cannot pass for a device value.
    Rgb rgb{-1, -1, -1};
    EXPECT_EQ(model_->ColorimetricToDeviceColors(1, 3, &xyz, rgb.data()), S_OK);
    return rgb;
  }
  PrimaryXYZColors Primaries() {
    PrimaryXYZColors p{};
    EXPECT_EQ(model_->GetPrimarySamples(&p), S_OK);
    return p;
  }

  // Declared before model_ so that it is destroyed after it: the model's Release runs code in the
  // loaded module.
  LoadedPlugin plugin_{GetParam()};
  ComPtr<IDeviceModelPlugIn> model_;
};

// Straight-line distance between two colours in Lab, the 1976 colour difference. Lab (50, 0, 0)
// against (50, 3, 4) gives 5.
float DeltaE(const XYZColorF& a, const XYZColorF& b) {
  float la[3], lb[3];
  zewcs::XyzToLab(a, la);
  zewcs::XyzToLab(b, lb);
  return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                   (la[2] - lb[2]) * (la[2] - lb[2]));
}

TEST_P(PluginTest, EveryCheckedCallFailsBeforeInitialize) {
  // The arguments are well formed and the buffers have the sizes the model accepts, which leaves
  // the missing Initialize as the reason for E_FAIL.
  UINT n = 0, m = 0;
  float device[3] = {0.5f, 0.5f, 0.5f};
  XYZColorF xyz[6] = {};
  BlackInformation black = {FALSE, 0};
  PrimaryXYZColors primaries{};
  std::vector<float> vertices(152 * 3);
  std::vector<GamutShellTriangle> triangles(300);
  ComPtr<IDeviceModelPlugIn> other = plugin_.Create();

  EXPECT_EQ(model_->GetNumChannels(&n), E_FAIL);
  EXPECT_EQ(model_->DeviceToColorimetricColors(1, 3, device, xyz), E_FAIL);
  EXPECT_EQ(model_->ColorimetricToDeviceColors(1, 3, xyz, device), E_FAIL);
  EXPECT_EQ(model_->ColorimetricToDeviceColorsWithBlack(1, 3, xyz, &black, device), E_FAIL);
  EXPECT_EQ(model_->SetTransformDeviceModelInfo(1, other.Get()), E_FAIL);
  EXPECT_EQ(model_->GetPrimarySamples(&primaries), E_FAIL);
  EXPECT_EQ(model_->GetGamutBoundaryMeshSize(&n, &m), E_FAIL);
  EXPECT_EQ(model_->GetGamutBoundaryMesh(3, 152, 300, vertices.data(), triangles.data()), E_FAIL);
  EXPECT_EQ(model_->GetNeutralAxisSize(&n), E_FAIL);
  EXPECT_EQ(model_->GetNeutralAxis(6, xyz), E_FAIL);
  // The wrapper's own argument checks come first where the kept result is
  // looked at only for the model call.
  EXPECT_EQ(model_->GetPrimarySamples(nullptr), E_INVALIDARG);
  EXPECT_EQ(model_->GetNeutralAxis(6, nullptr), E_INVALIDARG);
  // The other model calling in does not make an uninitialised one usable.
  ComPtr<IZepDeviceModelPrivateInterface> own;
  ASSERT_EQ(model_.As(own), S_OK);
  EXPECT_EQ(own->ZepPrivateMethod(), S_OK);
  EXPECT_EQ(model_->GetNumChannels(&n), E_FAIL);
}

TEST_P(PluginTest, InitializeRefusesWhatIsNotPluginXml) {
  EXPECT_EQ(model_->Initialize(nullptr, 1, 0), E_INVALIDARG);
  UINT n = 0;
  EXPECT_EQ(model_->GetNumChannels(&n), E_FAIL);  // a null document is not kept

  for (const char16_t* bad : {u"<a><b></a>", u"not xml", u"", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"}) {
    EXPECT_EQ(InitializeWith(model_.Get(), bad), E_INVALIDARG);
    EXPECT_EQ(model_->GetNumChannels(&n), E_INVALIDARG);  // the model's failure is kept
  }
  Init(u"1");
  EXPECT_EQ(model_->GetNumChannels(&n), S_OK);
  EXPECT_EQ(n, 3u);
}

TEST_P(PluginTest, WrongChannelCountsAreRefusedWithoutBeingKept) {
  Init();
  // Room for two colours of four channels, the largest count tried, so even a model that accepted
  // the wrong count would stay inside the buffer.
  float device[4 * 2] = {};
  XYZColorF xyz[2] = {{50, 50, 50}, {20, 20, 20}};
  BlackInformation black = {TRUE, 1};
  for (UINT channels : {0u, 1u, 4u}) {
    EXPECT_EQ(model_->ColorimetricToDeviceColors(2, channels, xyz, device), E_INVALIDARG) << channels;
    EXPECT_EQ(model_->ColorimetricToDeviceColorsWithBlack(2, channels, xyz, &black, device), E_INVALIDARG);
    EXPECT_EQ(model_->DeviceToColorimetricColors(2, channels, device, xyz), E_INVALIDARG);
  }
  EXPECT_EQ(model_->ColorimetricToDeviceColors(2, 3, nullptr, device), E_INVALIDARG);
  EXPECT_EQ(model_->ColorimetricToDeviceColorsWithBlack(2, 3, xyz, nullptr, device), E_INVALIDARG);
  EXPECT_EQ(model_->DeviceToColorimetricColors(2, 3, device, nullptr), E_INVALIDARG);
  std::vector<float> vertices(152 * 4);
  std::vector<GamutShellTriangle> triangles(300);
  EXPECT_EQ(model_->GetGamutBoundaryMesh(4, 152, 300, vertices.data(), triangles.data()), E_INVALIDARG);
  // None of these was kept.
  EXPECT_EQ(model_->ColorimetricToDeviceColors(2, 3, xyz, device), S_OK);
  EXPECT_EQ(model_->GetGamutBoundaryMesh(3, 152, 300, vertices.data(), triangles.data()), S_OK);
}

TEST_P(PluginTest, ModelFailuresAreKeptByEveryLaterCheckedCall) {
  // Each case breaks one count and leaves the others right: the model accepts 152 vertices, 300
  // triangles and 6 neutral samples.
  struct Case {
    const char* name;
    UINT vertices, triangles, neutral;
  } cases[] = {
      {"151 vertices", 151, 300, 6},
      {"153 vertices", 153, 300, 6},
      {"301 triangles", 152, 301, 6},
      {"neutral axis of 5", 152, 300, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = plugin_.Create();
    Init();
    std::vector<float> vertices(153 * 3);
    std::vector<GamutShellTriangle> triangles(301);
    XYZColorF axis[6];
    HRESULT mesh = model_->GetGamutBoundaryMesh(3, c.vertices, c.triangles, vertices.data(), triangles.data());
    HRESULT neutral = model_->GetNeutralAxis(c.neutral, axis);
    // Picks the call that the case breaks. With 5 neutral samples the mesh call has valid counts
    // and the axis call fails; in the other cases the mesh call fails first.
    EXPECT_EQ(c.neutral == 6 ? mesh : neutral, E_INVALIDARG);
    UINT n = 0, m = 0;
    float device[3] = {};
    XYZColorF xyz = {};
    PrimaryXYZColors p;
    // These calls are correct in themselves; E_INVALIDARG is the failure kept from the bad count
    // above. A wrong channel count, by contrast, is refused and forgotten.
    EXPECT_EQ(model_->GetNumChannels(&n), E_INVALIDARG);
    EXPECT_EQ(model_->DeviceToColorimetricColors(1, 3, device, &xyz), E_INVALIDARG);
    EXPECT_EQ(model_->ColorimetricToDeviceColors(1, 3, &xyz, device), E_INVALIDARG);
    EXPECT_EQ(model_->GetPrimarySamples(&p), E_INVALIDARG);
    EXPECT_EQ(model_->GetGamutBoundaryMeshSize(&n, &m), E_INVALIDARG);
    EXPECT_EQ(model_->GetNeutralAxisSize(&n), E_INVALIDARG);
    EXPECT_EQ(model_->GetNeutralAxis(6, axis), E_INVALIDARG);
    // A new Initialize starts over.
    Init();
    EXPECT_EQ(model_->GetNumChannels(&n), S_OK);
  }
}

TEST_P(PluginTest, PrivateDataSelectsTheTablePair) {
  // The reference answer of each pair: its primaries.
  std::vector<PrimaryXYZColors> pair(6);
  const char16_t* digits[6] = {u"0", u"1", u"2", u"3", u"4", u"5"};
  for (int i = 0; i < 6; ++i) {
    model_ = plugin_.Create();
    Init(digits[i]);
    pair[i] = Primaries();
  }
  // If two pairs had equal primaries, a match below would not tell which one was chosen, so all 15
  // combinations must differ.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < i; ++j) EXPECT_NE(std::memcmp(&pair[i], &pair[j], sizeof pair[i]), 0) << i << " " << j;

  // expected is an index into pair. Text that does not start with a number from 0 to 5 falls back
  // to pair 0, as 6, -3, +2 and the huge number do. Blanks before the digit and text after it are
  // ignored, so "4 tables" behind blanks gives 4. An element counts only in the plug-in's
  // namespace, with or without a prefix, and a later one overrides an earlier one.
  struct Case {
    const char* name;
    std::u16string xml;
    int expected;
  } cases[] = {
      {"no element", PluginXml(nullptr), 0},
      {"six is out of range", PluginXml(u"6"), 0},
      {"negative", PluginXml(u"-3"), 0},
      {"huge", PluginXml(u"99999999999999999999"), 0},
      {"leading blanks, trailing text", PluginXml(u"  \t\n4 tables"), 4},
      {"sign is not a digit", PluginXml(u"+2"), 0},
      {"foreign namespace", PluginXml(u"3", u"http://example.com/other"), 0},
      {"no namespace",
       u"<DeviceModel><PrivateData>3</PrivateData></DeviceModel>", 0},
      {"last match wins",
       std::u16string(u"<a xmlns:p=\"") + zewcs::kPluginNamespace +
           u"\"><p:PrivateData>2</p:PrivateData><p:PrivateData>5</p:PrivateData></a>",
       5},
      {"default namespace", std::u16string(u"<a xmlns=\"") + zewcs::kPluginNamespace +
                                u"\"><b>x</b><PrivateData>1</PrivateData></a>",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = plugin_.Create();
    ASSERT_EQ(InitializeWith(model_.Get(), c.xml), S_OK);
    PrimaryXYZColors p = Primaries();
    EXPECT_EQ(std::memcmp(&p, &pair[c.expected], sizeof p), 0);
  }
}

TEST_P(PluginTest, PrimariesConvertBackExactly) {
  for (const char16_t* which : {u"0", u"3", u"5"}) {
    model_ = plugin_.Create();
    Init(which);
    PrimaryXYZColors p = Primaries();
    // Pairs each primary with its corner of the device cube. The comparison is exact, so the
    // inverse has to return true 0s and 1s with no interpolation error left in them.
    const std::pair<XYZColorF, Rgb> expected[8] = {
        {p.red, {1, 0, 0}},  {p.yellow, {1, 1, 0}},  {p.green, {0, 1, 0}}, {p.cyan, {0, 1, 1}},
        {p.blue, {0, 0, 1}}, {p.magenta, {1, 0, 1}}, {p.black, {0, 0, 0}}, {p.white, {1, 1, 1}},
    };
    for (const auto& [xyz, rgb] : expected) EXPECT_EQ(ToDevice(xyz), rgb);
    // The primaries are the forward conversion of the cube's corners.
    EXPECT_EQ(ToXyz({1, 0, 0}).X, p.red.X);
    EXPECT_EQ(ToXyz({1, 1, 1}).Y, p.white.Y);
    EXPECT_LT(p.black.Y, p.red.Y);
    EXPECT_GT(p.white.Y, p.yellow.Y);
  }
}

TEST_P(PluginTest, DeviceValuesOutsideZeroToOneAreClamped) {
  Init();
  // Each out-of-range colour sits beside its clamped form. {1.5, -0.2, 0.5} clamps to {1, 0, 0.5},
  // after which both take the same path, so the XYZ values must match without a tolerance.
  const std::pair<Rgb, Rgb> cases[] = {
      {{1.5f, -0.2f, 0.5f}, {1, 0, 0.5f}},
      {{-0.2f, 2, 1}, {0, 1, 1}},
      {{1e30f, -1e30f, 0.3f}, {1, 0, 0.3f}},
  };
  for (const auto& [outside, inside] : cases) {
    XYZColorF a = ToXyz(outside), b = ToXyz(inside);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.Z, b.Z);
  }
  // NaN is read as 0, never as an index.
  Rgb nan = {std::nanf(""), 1, 1};
  EXPECT_EQ(ToXyz(nan).Y, ToXyz({0, 1, 1}).Y);
  XYZColorF bad = {std::nanf(""), 50, 50};
  Rgb out = ToDevice(bad);
  // Comparisons with NaN are false, so this also rejects a NaN result. Which colour comes back is
  // left open.
  for (float v : out) EXPECT_TRUE(v >= 0 && v <= 1);
}

TEST_P(PluginTest, RoundTripsStayWithinTheTablesResolution) {
  for (const char16_t* which : {u"0", u"2", u"5"}) {
    model_ = plugin_.Create();
    Init(which);
    float worst_device = 0, worst_delta_e = 0, sum_delta_e = 0;
    int count = 0;
    // Device -> XYZ -> device -> XYZ over the inside of the cube.
    for (int r = 1; r <= 9; ++r)
      for (int g = 1; g <= 9; ++g)
        for (int b = 1; b <= 9; ++b) {
          // The offsets keep the samples off round tenths and make the three channels differ in
          // every sample: r = g = b = 1 gives {0.13, 0.08, 0.11}. Greys are therefore not covered
          // here and have their own loop below.
          Rgb rgb = {r / 10.0f + 0.03f, g / 10.0f - 0.02f, b / 10.0f + 0.01f};
          XYZColorF xyz = ToXyz(rgb);
          Rgb back = ToDevice(xyz);
          XYZColorF again = ToXyz(back);
          for (int c = 0; c < 3; ++c) worst_device = std::max(worst_device, std::fabs(back[c] - rgb[c]));
          float de = DeltaE(xyz, again);
          worst_delta_e = std::max(worst_delta_e, de);
          sum_delta_e += de;
          ++count;
        }
    // The inverse nodes are 8-bit: a device error of a few 1/255 steps.
    EXPECT_LT(sum_delta_e / count, 0.2f);
    EXPECT_LT(worst_delta_e, 0.5f);
    // One 8-bit step is 1/255, about 0.0039, so 0.01 allows roughly two and a half steps.
    EXPECT_LT(worst_device, 0.01f);
    // Greys, where errors show most.
    for (int i = 1; i < 20; ++i) {
      float v = i / 20.0f;
      XYZColorF xyz = ToXyz({v, v, v});
      EXPECT_LT(DeltaE(xyz, ToXyz(ToDevice(xyz))), 0.35f) << v;
    }
  }
}

TEST_P(PluginTest, WhiteSnapsWithinTheBuildsTolerance) {
  Init();
  PrimaryXYZColors p = Primaries();
  float lab[3];
  zewcs::XyzToLab(p.white, lab);
  // 1.0 darker than white in L*, back to XYZ.
  float fy = (lab[0] - 1 + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
  // Undoes the Lab formula in its cube range, with 96.42, 100 and 82.49 as the white point. a* and
  // b* are kept while L* drops by 1, so the distance to white is 1. A white of L* 95, for example,
  // would give fy = 110 / 116 = 0.948 and Y = 85.27.
  XYZColorF near_white = {96.42f * fx * fx * fx, 100 * fy * fy * fy, 82.49f * fz * fz * fz};
  ASSERT_NEAR(DeltaE(near_white, p.white), 1.0f, 0.01f);
  Rgb out = ToDevice(near_white);
  // A distance of 1 lies between the builds' tolerances of 0.01 and 1.8, so one build must snap to
  // pure white and the other must return a light colour that is not quite white.
  if (GetParam().white_tolerance > 1) {
    EXPECT_EQ(out, (Rgb{1, 1, 1}));
  } else {
    EXPECT_NE(out, (Rgb{1, 1, 1}));
    for (float v : out) EXPECT_GT(v, 0.9f);
  }
  // Other primaries snap only when practically on them.
  XYZColorF near_red = p.red;
  near_red.Y *= 1.01f;
  EXPECT_NE(ToDevice(near_red), (Rgb{1, 0, 0}));
}

TEST_P(PluginTest, BlackInformationDoesNotChangeTheResult) {
  Init();
  std::vector<XYZColorF> xyz;
  for (int i = 0; i < 50; ++i) xyz.push_back({i * 1.9f, i * 2.0f, i * 1.6f + 3});
  std::vector<float> plain(150), with_black(150);
  BlackInformation black = {TRUE, 1.0f};
  ASSERT_EQ(model_->ColorimetricToDeviceColors(50, 3, xyz.data(), plain.data()), S_OK);
  ASSERT_EQ(model_->ColorimetricToDeviceColorsWithBlack(50, 3, xyz.data(), &black, with_black.data()), S_OK);
  EXPECT_EQ(plain, with_black);
  // Zero colours is a call that does nothing and succeeds.
  EXPECT_EQ(model_->ColorimetricToDeviceColors(0, 3, xyz.data(), plain.data()), S_OK);
}

TEST_P(PluginTest, NeutralAxisRunsFromBlackToWhite) {
  Init(u"2");
  UINT n = 0;
  ASSERT_EQ(model_->GetNeutralAxisSize(&n), S_OK);
  ASSERT_EQ(n, 6u);
  XYZColorF axis[6];
  ASSERT_EQ(model_->GetNeutralAxis(6, axis), S_OK);
  PrimaryXYZColors p = Primaries();
  EXPECT_EQ(axis[0].Y, p.black.Y);
  EXPECT_EQ(axis[5].Y, p.white.Y);
  // The samples must equal the forward conversion of the greys 0, 0.2, 0.4, 0.6, 0.8 and 1, and Y
  // has to rise from each to the next.
  for (int i = 0; i < 6; ++i) {
    XYZColorF grey = ToXyz({i / 5.0f, i / 5.0f, i / 5.0f});
    EXPECT_EQ(axis[i].X, grey.X);
    if (i > 0) {
      EXPECT_GT(axis[i].Y, axis[i - 1].Y);
    }
  }
}

TEST_P(PluginTest, GamutMeshIsAClosedSurfaceOfTheCube) {
  Init();
  UINT nv = 0, nt = 0;
  ASSERT_EQ(model_->GetGamutBoundaryMeshSize(&nv, &nt), S_OK);
  // A grid of 6 points per channel has 216 points, of which 4 x 4 x 4 = 64 are inside, leaving 152
  // on the surface. Six faces of 25 squares, two triangles each, make 300.
  ASSERT_EQ(nv, 152u);
  ASSERT_EQ(nt, 300u);
  std::vector<float> v(nv * 3);
  std::vector<GamutShellTriangle> t(nt);
  ASSERT_EQ(model_->GetGamutBoundaryMesh(3, nv, nt, v.data(), t.data()), S_OK);

  // Every vertex a distinct surface point of the 0.2 grid; white first,
  // black last.
  std::set<std::array<int, 3>> points;
  for (UINT i = 0; i < nv; ++i) {
    std::array<int, 3> q;
    for (int c = 0; c < 3; ++c) {
      // Turns 0.2 steps into whole numbers from 0 to 5, so 0.8 becomes 4 and the set can compare
      // integers. The float itself must be exactly that step divided by 5, which is how the mesh
      // builder computes it.
      q[c] = static_cast<int>(std::lround(v[3 * i + c] * 5));
      EXPECT_EQ(v[3 * i + c], q[c] / 5.0f);
    }
    bool on_surface = false;
    for (int c = 0; c < 3; ++c) on_surface |= q[c] == 0 || q[c] == 5;
    EXPECT_TRUE(on_surface) << i;
    points.insert(q);
  }
  EXPECT_EQ(points.size(), 152u);
  EXPECT_EQ((std::array<float, 3>{v[0], v[1], v[2]}), (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ((std::array<float, 3>{v[453], v[454], v[455]}), (std::array<float, 3>{0, 0, 0}));
  // The first ring starts on the red side.
  EXPECT_EQ((std::array<float, 3>{v[3], v[4], v[5]}), (std::array<float, 3>{1, 0.8f, 0.8f}));

  // Closed and consistently oriented: each directed edge once, its reverse
  // once; V - E + F = 2; every triangle spans one grid square's half.
  std::map<std::pair<UINT, UINT>, int> directed;
  double volume = 0;
  for (const GamutShellTriangle& tri : t) {
    const UINT* k = tri.aVertexIndex;
    ASSERT_TRUE(k[0] < nv && k[1] < nv && k[2] < nv);
    ASSERT_TRUE(k[0] != k[1] && k[1] != k[2] && k[0] != k[2]);
    for (int e = 0; e < 3; ++e) {
      UINT a = k[e], b = k[(e + 1) % 3];
      // Counts the edge in the direction this triangle runs it. Neighbours with the same winding
      // run a shared edge in opposite directions, so a flipped triangle would show up as a count
      // of 2.
      ++directed[{a, b}];
      float d2 = 0;
      for (int c = 0; c < 3; ++c) d2 += (v[3 * a + c] - v[3 * b + c]) * (v[3 * a + c] - v[3 * b + c]);
      // The distance is squared: 0.04 for a side and 0.08 for a diagonal, with a little room for
      // rounding. The next distance on the grid, through a cell, is 0.12.
      EXPECT_LT(d2, 0.081f);  // a side or the diagonal of a 0.2 square
    }
    const float* p0 = &v[3 * k[0]];
    const float* p1 = &v[3 * k[1]];
    const float* p2 = &v[3 * k[2]];
    // Signed volume of the tetrahedron between the origin and this triangle, p0 . (p1 x p2) / 6.
    // The origin is the black corner, so the three faces through it add 0 and the other three add
    // 1/3 each. Mixed winding would make parts cancel.
    volume += (p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) - p0[1] * (p1[0] * p2[2] - p1[2] * p2[0]) +
               p0[2] * (p1[0] * p2[1] - p1[1] * p2[0])) /
              6.0;
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
  }
  // Each edge is in the map once per direction: 900 entries make 450 edges, and 152 - 450 + 300 =
  // 2.
  const size_t edges = directed.size() / 2;
  EXPECT_EQ(static_cast<long>(nv) - static_cast<long>(edges) + static_cast<long>(nt), 2);
  // The oriented surface encloses the whole unit cube.
  EXPECT_NEAR(std::fabs(volume), 1.0, 1e-5);
}

TEST_P(PluginTest, TheOtherModelOfATransformIsRecognised) {
  Init();
  ComPtr<IDeviceModelPlugIn> other = plugin_.Create();
  ASSERT_EQ(InitializeWith(other.Get(), PluginXml(u"1")), S_OK);
  EXPECT_EQ(model_->SetTransformDeviceModelInfo(0, other.Get()), S_OK);
  EXPECT_EQ(other->SetTransformDeviceModelInfo(1, model_.Get()), S_OK);
  // The other build's object answers the same private interface.
  LoadedPlugin sibling(GetParam().module == kZexl.module ? kZexk : kZexl);
  ASSERT_TRUE(sibling.ok());
  ComPtr<IDeviceModelPlugIn> foreign = sibling.Create();
  EXPECT_EQ(model_->SetTransformDeviceModelInfo(1, foreign.Get()), S_OK);
  EXPECT_EQ(model_->SetTransformDeviceModelInfo(1, nullptr), S_OK);
  UINT n = 0;
  EXPECT_EQ(model_->GetNumChannels(&n), S_OK);
  // Break the reference cycle the two models of one transform make.
  model_ = plugin_.Create();
  other = plugin_.Create();
}

TEST_P(PluginTest, ComServerFrame) {
  // Only this build's class.
  void* ppv = nullptr;
  const CLSID& foreign = GetParam().module == kZexl.module ? kZexk.clsid : kZexl.clsid;
  EXPECT_EQ(plugin_.GetClassObject(foreign, IClassFactory::iid, &ppv), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(ppv, nullptr);
  EXPECT_EQ(plugin_.GetClassObject(GetParam().clsid, IDeviceModelPlugIn::iid, &ppv), E_NOINTERFACE);

  // Identity: every interface answers the same IUnknown.
  ComPtr<IUnknown> a, b;
  ComPtr<IZepDeviceModelPrivateInterface> priv;
  ASSERT_EQ(model_.As(a), S_OK);
  ASSERT_EQ(model_.As(priv), S_OK);
  ASSERT_EQ(priv.As(b), S_OK);
  EXPECT_EQ(a.Get(), b.Get());

  // Aggregation: the inner object only for IUnknown, and its interfaces
  // delegate to the outer one.
  struct Outer final : IUnknown {
    // The aggregated object's own IUnknown, which does not delegate, so a query forwarded to it
    // cannot come back to Outer.
    IUnknown* inner = nullptr;
    int queries = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      ++queries;
      return inner->QueryInterface(riid, out);
    }
    // Constant counts are enough because outer lives on the stack and no count may delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } outer;
  ComPtr<IClassFactory> factory = plugin_.Factory();
  EXPECT_EQ(factory->CreateInstance(&outer, IDeviceModelPlugIn::iid, &ppv), CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(&outer, IUnknown::iid, reinterpret_cast<void**>(&outer.inner)), S_OK);
  IDeviceModelPlugIn* inside = nullptr;
  // Asked of the inner IUnknown directly, so it does not add to outer.queries; the query made
  // through inside is the one that does.
  ASSERT_EQ(outer.inner->QueryInterface(IDeviceModelPlugIn::iid, reinterpret_cast<void**>(&inside)), S_OK);
  ComPtr<IZepDeviceModelPrivateInterface> through;
  EXPECT_EQ(inside->QueryInterface(IZepDeviceModelPrivateInterface::iid,
                                   reinterpret_cast<void**>(through.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(outer.queries, 1);
  // References to aggregated interfaces are counted on outer, so the one held in outer.inner
  // decides when the object is freed. It must go before the last unload check, or the module would
  // still have a live object.
  through.Reset();
  outer.inner->Release();

  // The module stays while objects, factories or locks are alive.
  EXPECT_EQ(plugin_.CanUnloadNow(), S_FALSE);
  factory->LockServer(TRUE);
  // model_, a, b and priv all refer to one object, which is freed only after the last of the four
  // resets. The lock and the factory then still hold the module.
  model_.Reset();
  a.Reset();
  b.Reset();
  priv.Reset();
  EXPECT_EQ(plugin_.CanUnloadNow(), S_FALSE);
  factory->LockServer(FALSE);
  factory.Reset();
  EXPECT_EQ(plugin_.CanUnloadNow(), S_OK);
}

TEST_P(PluginTest, RegisteredClassIsFoundByCoCreateInstance) {
  auto reg = reinterpret_cast<DllPlainFn>(GetProcAddress(plugin_.module(), "DllRegisterServer"));
  auto unreg = reinterpret_cast<DllPlainFn>(GetProcAddress(plugin_.module(), "DllUnregisterServer"));
  ASSERT_TRUE(reg && unreg);
  ComPtr<IDeviceModelPlugIn> made;
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(CoCreateInstance(GetParam().clsid, nullptr, CLSCTX_INPROC_SERVER, IDeviceModelPlugIn::iid,
                             reinterpret_cast<void**>(made.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(InitializeWith(made.Get(), PluginXml(u"1")), S_OK);
  made.Reset();
  ASSERT_EQ(unreg(), S_OK);
  // The module is still loaded through plugin_, yet the class must no longer be found, so the
  // lookup depends on the registration alone.
  EXPECT_EQ(CoCreateInstance(GetParam().clsid, nullptr, CLSCTX_INPROC_SERVER, IDeviceModelPlugIn::iid,
                             reinterpret_cast<void**>(made.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
}

// The build's name becomes the last part of each test's name. googletest wants such names unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, PluginTest, ::testing::Values(kZexl, kZexk),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginBuilds, CarryDifferentPrinterFamilies) {
  LoadedPlugin l(kZexl), k(kZexk);
  ASSERT_TRUE(l.ok() && k.ok());
  ComPtr<IDeviceModelPlugIn> a = l.Create(), b = k.Create();
  ASSERT_EQ(InitializeWith(a.Get(), PluginXml(nullptr)), S_OK);
  ASSERT_EQ(InitializeWith(b.Get(), PluginXml(nullptr)), S_OK);
  PrimaryXYZColors pa{}, pb{};
  ASSERT_EQ(a->GetPrimarySamples(&pa), S_OK);
  ASSERT_EQ(b->GetPrimarySamples(&pb), S_OK);
  // Both models got the same document, so a difference in white and black comes from the builds'
  // own tables.
  EXPECT_NE(pa.white.Y, pb.white.Y);
  EXPECT_NE(pa.black.Y, pb.black.Y);
}

}  // namespace
}  // namespace wcs_test
