// The page part manager's colours and images through the printer's colour
// model: the page's conversion context, its maker transform built on first
// use, and the colour layer's conversions, held against the same layer
// calls made directly.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour/cmm/cms_module_state.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/devicecolour/colour_conversion_context.h"
#include "xpsripfilter/devicecolour/colour_layer.h"

namespace wdkw {
namespace {

using Bytes = std::vector<BYTE>;

class PageColourModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_page_colour_model_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ze::files::SetMachineRoot(root_.c_str());
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    CMS_LockTables();
    tables_ = LoadLibraryW(u"ZEXACMDT.DLL");
    CMS_ReleaseTables();
    if (!tables_) GTEST_SKIP() << "colour data-table stand-in not built";
    // A colour page with colour matching, as page set-up fills it.
    p_.color_table_module = tables_;
    p_.color = 1;
    p_.color_adjust_active = 1;
    p_.color_matching_not_2 = 1;
    p_.x_resolution = p_.y_resolution = 600;
    p_.word_1 = 1;
    p_.word_3 = 3;
    std::snprintf(p_.color_cache_file0, sizeof p_.color_cache_file0, "%s/ZEX_CMS0.BIN", root_.c_str());
  }
  void TearDown() override {
    CMS_TablesDllPath[0] = 0;
    ze::files::SetMachineRoot(nullptr);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // The words the colour layer makes of R, G, B triples with the page's own
  // transform: C, M, Y, K from the low byte up, or a grey byte repeated.
  std::vector<uint32_t> LayerWords(const zepxps::PageColorParams& p, const Bytes& rgb) {
    ColorConversionContext x;
    InitColorConversionContext(&x, &p);
    HGLOBAL t = CMS_GetMakerTransform(&x);
    const int n = int(rgb.size() / 3);
    std::vector<uint32_t> words(size_t(n), 0xDEADBEEFu);
    if (!t) return words;
    Bytes source = rgb, out(size_t(n) * 4);
    if (p.color) {
      if (!CMS_TransformFloatColors(1, t, source.data(), n, 1, DWORD(3 * n), out.data(), 0)) return words;
      for (int i = 0; i < n; ++i) std::memcpy(&words[size_t(i)], &out[size_t(4 * i)], 4);
    } else {
      if (!CMS_TransformColors(1, t, source.data(), n, 1, DWORD(3 * n), out.data(), 0)) return words;
      for (int i = 0; i < n; ++i) words[size_t(i)] = out[size_t(i)] * 0x01010101u;
    }
    return words;
  }

  std::string root_;
  HMODULE tables_ = nullptr;
  zepxps::PageColorParams p_;
};

constexpr PackedColor kColours[] = {MakePackedColor(255, 255, 255, 255), MakePackedColor(255, 0, 0, 0),
                                    MakePackedColor(255, 255, 0, 0), MakePackedColor(255, 0, 128, 255),
                                    MakePackedColor(128, 200, 200, 40)};

Bytes Triples() {
  Bytes rgb;
  for (PackedColor c : kColours) rgb.insert(rgb.end(), {BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)});
  return rgb;
}

// Colour and grey pages: one batch through the maker transform gives the
// layer's own words, the transform written to the parameters' cache file.
TEST_F(PageColourModelTest, DeviceColoursAreTheColourLayersWords) {
  for (const BOOL colour : {TRUE, FALSE}) {
    SCOPED_TRACE(colour ? "colour page" : "grey page");
    std::filesystem::remove(p_.color_cache_file0);
    zepxps::PageColorParams p = p_;
    p.color = colour;
    std::vector<uint32_t> want = LayerWords(p, Triples());
    std::vector<uint32_t> got;
    {
      XPSDrvPPM ppm(nullptr, p, zepxps::PageRenderParams{});
      for (PackedColor c : kColours) ppm.RegisterColor(c, 0);
      for (size_t i = 0; i < std::size(kColours); ++i) got.push_back(ppm.GetColor(int(i)));
      ASSERT_NE(ppm.Resources()->colorContext, nullptr);
      EXPECT_NE(ppm.Resources()->colorContext->tables[0], nullptr);
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::filesystem::exists(p_.color_cache_file0));
    EXPECT_EQ(got[0], 0u) << "white takes no ink";
    EXPECT_NE(got[1] >> 24, 0u) << "black takes black ink";
    if (colour) { EXPECT_NE(got[2] & 0xFFFFFFu, 0u); }
  }
}

// Without the colour data-table module no maker transform can be made: the
// batch fails and its device colours fall back to plain complementary inks
// (never their sRGB words), and the image pipeline gets no conversion.
TEST_F(PageColourModelTest, NoTransformFallsBackToComplementaryInks) {
  zepxps::PageColorParams p = p_;
  p.color_table_module = nullptr;
  XPSDrvPPM ppm(nullptr, p, zepxps::PageRenderParams{});
  const int red = ppm.RegisterColor(MakePackedColor(255, 255, 0, 0), 0);
  const int blue = ppm.RegisterColor(MakePackedColor(255, 0, 0, 255), 0);
  EXPECT_EQ(ppm.GetColor(red), 0x00FFFF00u);
  EXPECT_EQ(ppm.GetColor(blue), 0x0000FFFFu);
  ImageConversionContext* images = ppm.Resources()->conversion;
  ASSERT_NE(images, nullptr);
  ASSERT_NE(images->create, nullptr);
  EXPECT_EQ(images->create(images->factoryData), nullptr);
  EXPECT_FALSE(std::filesystem::exists(p_.color_cache_file0));
}

// A page without the sRGB destination converts through the colour layer's
// image conversion, which needs no maker transform.
TEST_F(PageColourModelTest, PagesWithoutSrgbDestinationNeedNoTransform) {
  zepxps::PageColorParams p = p_;
  p.color_adjust_active = 0;
  XPSDrvPPM ppm(nullptr, p, zepxps::PageRenderParams{});
  ImageConversionContext* images = ppm.Resources()->conversion;
  ImageMakerConversion* conversion = images->create(images->factoryData);
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(images->create(images->factoryData), conversion);
  EXPECT_EQ(ppm.Resources()->colorContext->tables[0], nullptr);
  EXPECT_FALSE(std::filesystem::exists(p_.color_cache_file0));
  BYTE rows[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  ASSERT_TRUE(conversion->ConvertImage(rows, 2, 1, nullptr));
  EXPECT_EQ(Bytes(rows, rows + 4), (Bytes{0, 0, 0, 0}));
  EXPECT_GT(rows[7], 0);
}

}  // namespace
}  // namespace wdkw
