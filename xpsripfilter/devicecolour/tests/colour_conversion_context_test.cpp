// The page's maker colour-conversion context: its table sets from the page's
// colour parameters, the maker transform built once through the colour
// library (and its cache file), and the colour layer's conversions over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_transform_block.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colour_conversion_context.h"
#include "xpsripfilter/devicecolour/colour_layer.h"
#include "xpsripfilter/devicecolour/colour_layer_conversion.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The colour parameters of a 600 dpi colour page with colour matching, as
// page set-up fills them, with the filter's data-table stand-in and a cache
// file in a scratch folder.
class ColourConversionContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_colour_context_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    CMS_LockTables();
    tables_ = LoadLibraryW(u"ZEXACMDT.DLL");
    CMS_ReleaseTables();
    if (!tables_) GTEST_SKIP() << "colour data-table stand-in not built";
    p_.color_table_module = tables_;
    p_.color = 1;
    p_.color_adjust_active = 1;
    p_.color_matching_not_2 = 1;
    p_.x_resolution = p_.y_resolution = 600;
    p_.word_1 = 1;
    p_.word_3 = 3;
    p_.brightness = 20;
    p_.saturation_or_contrast = -10;
    p_.color_appearance_nv[0] = 0x11;
    p_.color_appearance_nt[0] = 0x22;
    std::snprintf(p_.color_cache_file0, sizeof p_.color_cache_file0, "%s/ZEX_CMS0.BIN", dir_.c_str());
    std::snprintf(p_.color_cache_file1, sizeof p_.color_cache_file1, "%s/ZEX_CMS1.BIN", dir_.c_str());
  }
  void TearDown() override {
    CMS_TablesDllPath[0] = 0;
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
  HMODULE tables_ = nullptr;
  zepxps::PageColorParams p_;
};

TEST_F(ColourConversionContextTest, TableSetsFollowThePageParameters) {
  ColorConversionContext x;
  InitColorConversionContext(&x, &p_);
  EXPECT_EQ(x.params, &p_);
  for (int i = 0; i < 2; ++i) {
    const CMS_CCMParams& s = x.tableSets[i];
    EXPECT_EQ(s.useColourModel, 1) << i;
    EXPECT_EQ(s.tableMode, 0) << i;
    EXPECT_EQ(s.xResolution, 600) << i;
    EXPECT_EQ(s.yResolution, 600) << i;
    EXPECT_EQ(s.tableKind, 1) << i;
    EXPECT_EQ(s.matchingMode, i == 0 ? 1 : 0) << i;
    EXPECT_EQ(s.blackMode, 3) << i;
    EXPECT_EQ(s.adjustRecord[0], i == 0 ? 0x11 : 0x22) << i;
  }
  EXPECT_EQ(x.adjust.brightness, 20);
  EXPECT_EQ(x.adjust.contrast, -10);
  EXPECT_EQ(x.adjust.level, 0);
  // Nothing is built until the first conversion asks.
  EXPECT_EQ(x.tables[0], nullptr);
  EXPECT_FALSE(std::filesystem::exists(p_.color_cache_file0));
}

TEST_F(ColourConversionContextTest, MakerTransformIsBuiltOnceAndCached) {
  std::string first;
  {
    ColorConversionContext x;
    InitColorConversionContext(&x, &p_);
    HGLOBAL t = CMS_GetMakerTransform(&x);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CMS_GetMakerTransform(&x), t);
    first = ReadFile(p_.color_cache_file0);
    ASSERT_GT(first.size(), 312u);
    EXPECT_EQ(std::memcmp(first.data(), &x.tableSets[0], sizeof(CMS_CCMParams)), 0);
    EXPECT_EQ(std::memcmp(first.data() + 272, &x.adjust, sizeof(CMS_CCMAdjust)), 0);
    // A second initialisation frees the transform and starts again.
    InitColorConversionContext(&x, &p_);
    EXPECT_EQ(x.tables[0], nullptr);
  }
  // The next page reads the cache file and leaves it as it was.
  ColorConversionContext y;
  InitColorConversionContext(&y, &p_);
  ASSERT_NE(CMS_GetMakerTransform(&y), nullptr);
  EXPECT_EQ(ReadFile(p_.color_cache_file0), first);
}

TEST_F(ColourConversionContextTest, NoTransformWithoutTablesOrParameters) {
  ColorConversionContext none;
  EXPECT_EQ(CMS_GetMakerTransform(&none), nullptr);
  EXPECT_EQ(CMS_GetMakerTransform(nullptr), nullptr);
  EXPECT_EQ(CMS_CreateImageTransform(nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(CMS_FreeTransformBlock(nullptr));
}

// The colour layer over the maker transform: white takes no ink, black is
// black ink alone (the three-colour tables generate black), every colour
// converts in one call as it does alone, and the grey page's ink follows
// the source's lightness.
TEST_F(ColourConversionContextTest, LayerConvertsThroughTheMakerTransform) {
  ColorConversionContext x;
  InitColorConversionContext(&x, &p_);
  HGLOBAL t = CMS_GetMakerTransform(&x);
  ASSERT_NE(t, nullptr);
  ColourLayerConversion conversion(p_, t);
  const BYTE rgb[] = {255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128, 32, 32, 32, 255, 255, 0};
  const int n = sizeof rgb / 3;
  Bytes all(4 * n);
  ASSERT_TRUE(conversion.TransformFloatColors(1, rgb, n, 1, 3 * n, all.data()));
  for (int i = 0; i < n; ++i) {
    BYTE one[4];
    ASSERT_TRUE(conversion.TransformFloatColors(1, rgb + 3 * i, 1, 1, 3, one));
    EXPECT_EQ(Bytes(one, one + 4), Bytes(&all[4 * i], &all[4 * i] + 4)) << i;
  }
  EXPECT_EQ(Bytes(&all[0], &all[4]), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(&all[4], &all[7]), (Bytes{0, 0, 0}));
  EXPECT_GT(all[7], 0);
  // Red is magenta and yellow, and no longer the plain complement.
  EXPECT_GT(all[9], 128);
  EXPECT_GT(all[10], 64);
  EXPECT_NE(Bytes(&all[8], &all[12]), (Bytes{0, 255, 255, 0}));
  Bytes grey(n);
  ASSERT_TRUE(conversion.TransformColors(1, rgb, n, 1, 3 * n, grey.data()));
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[1], 255);
  EXPECT_LT(grey[5], grey[6]);  // mid grey takes less ink than dark grey
}

}  // namespace
