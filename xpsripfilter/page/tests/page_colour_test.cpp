/*
 * Checks how a page's colours and images become device words, using Little CMS on the same
 * profiles as the yardstick. The page fixture writes a synthetic printer profile under a temporary
 * machine root and bundles a transform cache, a profile set and a recording maker into a batch
 * page. A typical test registers colours in a table, converts the table against that page, then
 * reads results by index and looks at the bytes the maker received. The order matters: results
 * stay 0 until a conversion has run, and path changes reach the profile set only through another
 * SetPaths call.
 */
#include <lcms2.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/icm/icm.h"
#include "platform/trace/trace.h"
#include "xpsripfilter/page/colour_profiles.h"
#include "xpsripfilter/page/page_colour_table.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/fonts/tests/fake_page_parts.h"

namespace wdkw {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes ownership of the profile and closes it, so callers must not use the handle afterwards. The
// first save call has no buffer and only reports the size; the second fills a buffer of exactly
// that size.
Bytes Save(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(p, b.data(), &n);
  cmsCloseProfile(p);
  return b;
}

// Builds a printer profile whose primaries and 1.9 gamma both differ from sRGB, so a skipped or
// doubled conversion changes the bytes and shows up in the comparisons.
Bytes WideRgb() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 5003);
  const cmsCIExyYTRIPLE prim = {{0.68, 0.31, 1.0}, {0.20, 0.72, 1.0}, {0.14, 0.05, 1.0}};
  cmsToneCurve* g = cmsBuildGamma(nullptr, 1.9);
  // One curve serves all three channels, so it is freed once, and only after Save has serialised
  // the profile.
  cmsToneCurve* c[3] = {g, g, g};
  Bytes b = Save(cmsCreateRGBProfile(&white, &prim, c));
  cmsFreeToneCurve(g);
  return b;
}

// Little CMS's conversion of `values` from profile `from` to profile `to`
// (sRGB for either when empty), relative colorimetric as the page converts.
Bytes LittleCms(const Bytes& from, cmsUInt32Number in, const Bytes& to, cmsUInt32Number out, const Bytes& values) {
  // An empty byte vector selects the built-in sRGB profile, which is how callers name sRGB on
  // either side.
  auto open = [](const Bytes& p) {
    return p.empty() ? cmsCreate_sRGBProfile()
                     : cmsOpenProfileFromMem(p.data(), static_cast<cmsUInt32Number>(p.size()));
  };
  cmsHPROFILE s = open(from), d = open(to);
  cmsHTRANSFORM t = cmsCreateTransform(s, in, d, out, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_HIGHRESPRECALC);
  // Pixel count is the byte count over sample size and samples per pixel: 6 bytes of TYPE_RGB_8
  // give 6 / 1 / 3 = 2 pixels.
  const size_t n = values.size() / T_BYTES(in) / (T_CHANNELS(in) + T_EXTRA(in));
  // Extra channels count towards the output stride, so TYPE_RGBA_8 results step by 4 bytes per
  // pixel. The transform does not write the extra byte, which keeps the 0 set here.
  Bytes result(n * T_BYTES(out) * (T_CHANNELS(out) + T_EXTRA(out)), 0);
  cmsDoTransform(t, values.data(), result.data(), static_cast<cmsUInt32Number>(n));
  cmsDeleteTransform(t);
  cmsCloseProfile(s);
  cmsCloseProfile(d);
  return result;
}

// The maker conversion seen from outside: it keeps what reaches it and
// answers with the complement of the first three bytes.
class RecordingMaker final : public ImageMakerConversion {
 public:
  bool ConvertColors(const BYTE*, INT, INT, INT, BYTE* row) override { return row != nullptr; }
  // Works in place on 4-byte pixels and records before it looks at fail, so a refused call still
  // shows up in the counter and in seen. Only the first row is kept and changed; the height is
  // ignored.
  bool ConvertImage(BYTE* rows, INT width, INT, const BYTE*) override {
    ++convertImage;
    seen.assign(rows, rows + 4 * width);
    if (fail) return false;
    for (INT i = 0; i < width; ++i) {
      BYTE* p = rows + 4 * i;
      // The constant 7 in the fourth byte ends up as the top byte of a result word, which proves
      // that the word came through this method.
      p[0] = 255 - p[0], p[1] = 255 - p[1], p[2] = 255 - p[2], p[3] = 7;
    }
    return true;
  }
  // Reads 3-byte pixels and writes 4-byte ones, copying the colours without complementing them.
  // The mark here is 9, so a result word tells this path from ConvertImage. Output is written even
  // when the call reports failure.
  bool TransformFloatColors(INT, const BYTE* in, INT width, INT, DWORD, BYTE* out) override {
    ++transformFloat;
    seen.assign(in, in + 3 * width);
    for (INT i = 0; i < width; ++i) out[4 * i] = in[3 * i], out[4 * i + 1] = in[3 * i + 1], out[4 * i + 2] = in[3 * i + 2], out[4 * i + 3] = 9;
    return !fail;
  }
  bool TransformColors(INT, const BYTE* in, INT width, INT, DWORD, BYTE* out) override {
    for (INT i = 0; i < width; ++i) out[i] = in[3 * i];
    return !fail;
  }
  // Uses the complement of the middle byte of each triple, giving one output byte per pixel.
  bool ConvertImageToGray(const BYTE* in, INT width, INT, DWORD, BYTE* out) override {
    ++toGray;
    for (INT i = 0; i < width; ++i) out[i] = 255 - in[3 * i + 1];
    return !fail;
  }
  int convertImage = 0, transformFloat = 0, toGray = 0;
  bool fail = false;
  Bytes seen;
};

// Holds the state that the batches of one test share: transforms and profiles persist across
// conversions, so a later batch can find what an earlier one cached. Tests that need a cold start
// supply their own cache and profile set.
class PageColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_page_colour_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The machine root has to be set before ToNativePath runs, because the colour directory is
    // resolved beneath it.
    ze::files::SetMachineRoot(root_.c_str());
    std::string dir;
    ASSERT_TRUE(ze::files::ToNativePath(ze::icm::ColourDirectory(), dir));
    ASSERT_TRUE(ze::files::MakeFolders(dir));
    wide_ = WideRgb();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test can open the profile.
    std::ofstream(dir + "/printer.icc", std::ios::binary).write(reinterpret_cast<const char*>(wide_.data()), wide_.size());
    const std::u16string d = ze::icm::ColourDirectory() + u"\\";
    // SetUp writes only printer.icc from this list. The order of the entries matters, since tests
    // overwrite single slots through the kPath indices.
    std::u16string paths[kDefaultProfileCount] = {d + u"sRGB Color Space Profile.icm", d + u"none.cdmp", d + u"wscRGB.cdmp",
                                                  d + u"D50.camp", d + u"D65.camp", d + u"printer.icc", d + u"none.cdmp",
                                                  d + u"printer.icc", d + u"none.cdmp"};
    std::copy(std::begin(paths), std::end(paths), paths_);
    params_.color = 1;
    params_.os_flag = 1;
    maker_context_.conversion = &maker_;
    // With one processor, transform creation starts no thread, which keeps these tests
    // deterministic.
    SetTransformProcessorCount(1);
  }
  void TearDown() override {
    SetTransformProcessorCount(0);
    ze::files::SetMachineRoot(nullptr);
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  // Pushes paths_ into the profile set again at each call, so a test can edit a path and have it
  // take effect with its next Page(). The returned struct points at fixture members and must not
  // outlive them.
  ColourBatchPage Page(bool srgbDestination = false) {
    profiles_.SetPaths(paths_, srgbDestination);
    ColourBatchPage p;
    p.transforms = &transforms_;
    p.profiles = &profiles_;
    p.params = &params_;
    p.isMonochrome = [](void* mono) { return *static_cast<bool*>(mono); };
    // Passed by address, so the callback reads the value mono_ has when the conversion asks for
    // it.
    p.monochromeData = &mono_;
    p.maker = &maker_context_;
    p.srgbDestination = srgbDestination;
    return p;
  }
  // What Little CMS makes of R, G, B bytes from sRGB to the printer profile.
  Bytes Oracle(const Bytes& rgb) { return LittleCms({}, TYPE_RGB_8, wide_, TYPE_RGBA_8, rgb); }

  std::string root_;
  Bytes wide_;
  std::u16string paths_[kDefaultProfileCount];
  zepxps::PageColorParams params_;
  bool mono_ = false;
  RecordingMaker maker_;
  ImageConversionContext maker_context_;
  TransformCache transforms_;
  ProfileSet profiles_;
};

TEST(ColourArithmetic, Values) {
  EXPECT_EQ(ScRgbToSrgbChannel(-5), 0);
  // scRGB channels are fixed point with 8192 as 1.0, and values outside the range clamp.
  EXPECT_EQ(ScRgbToSrgbChannel(8192), 255);
  EXPECT_EQ(ScRgbToSrgbChannel(20), int(20 / 8192.0 * 12.92 * 255));  // below 0.00304: linear
  // Half intensity gives about 187.5, which this function truncates to 187; LinearToSrgbByte
  // rounds the same value to 188 below.
  EXPECT_EQ(ScRgbToSrgbChannel(4096), 187);
  // The low input byte, 0x12, is not carried over: the result has 0xFF there. The top byte is
  // first scaled to fixed point, 128 * 8192 / 255 = 4112.
  EXPECT_EQ(ScRgbToSrgbColor(0x80FF0012u),
            uint32_t(ScRgbToSrgbChannel(128 * 8192 / 255)) << 24 | 255u << 16 | 0xFF);
  EXPECT_EQ(ScRgbToSrgbColor(0xFF000000u) & 0xFF, 0xFFu);
  EXPECT_EQ(ScRgbToSrgbColor(0xFF000000u) >> 24, 255u);
  // Grey here is ink, not light: white gives 0 and black gives 255.
  EXPECT_EQ(ColorToGray(0xFFFFFF00u), 0);
  EXPECT_EQ(ColorToGray(0x000000FFu), 255);
  EXPECT_EQ(ColorToGray(0x0000FF00u), 178);  // pure red: 255 - 76.22
  EXPECT_EQ(LinearToSrgbByte(-1), 0);
  EXPECT_EQ(LinearToSrgbByte(0.5f), 188);
  EXPECT_EQ(LinearToSrgbByte(2), 255);
  EXPECT_FLOAT_EQ(SrgbByteToLinear(255), 1.0f);
  EXPECT_FLOAT_EQ(SrgbByteToLinear(10), 10 / 255.0f / 12.92f);
  // The three upper bytes are linearised and truncated while the low byte passes through. 0xBC is
  // about 0.503 linear, so it becomes 128.
  EXPECT_EQ(LinearizePixelBytes(0xFFBC0042u), (255u << 24) | (uint32_t(SrgbByteToLinear(0xBC) * 255) << 16) | 0x42);
  // Full tint blends to white: no complement left.
  EXPECT_EQ(BlendTowardWhiteComplement(0xFF123456u), 0x000000FFu);
  // With no tint, black keeps its full complement in the upper three bytes. The low byte is 0xFF
  // in both cases.
  EXPECT_EQ(BlendTowardWhiteComplement(0x00000000u), 0xFFFFFFFFu);
  const float f[4] = {-0.5f, 0.0f, 0.5f, 1.5f};
  // Values clamp to 0..1 and truncate, so 0.5 becomes 127. Four floats give five bytes, the last
  // being a 0 after the data.
  EXPECT_EQ(FloatsToBytes(f, 4), (std::vector<BYTE>{0, 0, 127, 255, 0}));
}

// Device colours go through the printer profile in one translation and one
// maker call per group, matching Little CMS on the same profiles.
TEST_F(PageColourTest, DeviceBatchMatchesLittleCms) {
  ColorResourceTable table;
  // The flag starts set, and AddColor clears it on meeting a colour whose channels differ, here
  // 0x3080C0FF. Greys leave it alone.
  uint8_t grey = 1;
  const uint32_t words[3] = {0x3080C0FFu, 0xFFFFFFFFu, 0x102030FFu};
  for (uint32_t w : words) table.AddColor(w, 0, &grey);
  EXPECT_EQ(grey, 0);
  EXPECT_EQ(table.Result(0), 0u);
  ASSERT_TRUE(table.Convert(Page()));
  EXPECT_EQ(maker_.convertImage, 1);
  EXPECT_EQ(table.madeInline, 0);  // prepared before the conversion
  Bytes rgb;
  // A colour word holds R in bits 8 to 15, G above it and B on top: 0x3080C0FF unpacks to C0, 80,
  // 30.
  for (uint32_t w : words) rgb.insert(rgb.end(), {BYTE(w >> 8), BYTE(w >> 16), BYTE(w >> 24)});
  const Bytes want = Oracle(rgb);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(maker_.seen[4 * i + c], want[4 * i + c]) << i << " " << c;
  // The maker's bytes become the word, C in the low byte.
  const uint32_t r0 = table.Result(0);
  // The maker complements what it receives, so the low byte is 255 minus Little CMS's first
  // channel.
  EXPECT_EQ(r0 & 0xFF, 255u - want[0]);
  EXPECT_EQ(r0 >> 24, 7u);
  HTRANSFORM t;
  EXPECT_TRUE(transforms_.Find(u":GsRGB", &t));
  EXPECT_NE(t, nullptr);
  EXPECT_EQ(profiles_.opened, 2);
}

TEST_F(PageColourTest, LaterRegistrationsConvertInANewBatchOnly) {
  ColorResourceTable table;
  uint8_t grey = 1;
  table.AddColor(0x808080FFu, 1, &grey);
  table.AddColor(0x808080FFu, 1, &grey);  // no deduplication
  EXPECT_EQ(grey, 1);
  table.Convert(Page());
  // Mode 1 asks for an sRGB result, so the word comes back as it went in.
  EXPECT_EQ(table.Result(1), 0x808080FFu);
  const int late = table.AddColor(0x0000FF00u, 0, &grey);
  EXPECT_EQ(late, 2);
  // Adding a colour reopens the table, yet results of the earlier batch can still be read before
  // the next Convert.
  EXPECT_FALSE(table.Converted());
  EXPECT_EQ(table.Result(0), 0x808080FFu);  // kept from the first batch
  table.Convert(Page());
  // One call in total, since the first batch held only sRGB results and never needed the maker.
  EXPECT_EQ(maker_.convertImage, 1);
  EXPECT_NE(table.Result(2), 0u);
  // Index 3 is one past the end. Indices outside the table read as 0.
  EXPECT_EQ(table.Result(3), 0u);
  EXPECT_EQ(table.Result(-1), 0u);
  // The second batch leaves the first one's results alone (a page's fills
  // keep their colours once its gradients register their entries).
  EXPECT_EQ(table.Result(0), 0x808080FFu);
  EXPECT_EQ(table.Result(1), 0x808080FFu);
}

TEST_F(PageColourTest, GreyPageWordsRepeatOneByte) {
  mono_ = true;
  ColorResourceTable table;
  table.AddColor(0x204060FFu, 0, nullptr);
  table.Convert(Page());
  EXPECT_EQ(maker_.toGray, 1);
  const uint32_t r = table.Result(0);
  // The single grey byte fills all four positions; 0x5A would read 0x5A5A5A5A.
  EXPECT_EQ(r, (r & 0xFF) * 0x01010101u);
}

// With the sRGB destination the maker does the device conversion from the
// sRGB bytes themselves.
TEST_F(PageColourTest, SrgbDestinationLeavesTheDeviceToTheMaker) {
  ColorResourceTable table;
  table.AddColor(0x3080C0FFu, 0, nullptr);
  table.Convert(Page(true));
  EXPECT_EQ(maker_.transformFloat, 1);
  EXPECT_EQ(maker_.seen, (Bytes{0xC0, 0x80, 0x30}));
  EXPECT_FALSE(transforms_.Size());
  // The maker's output bytes C0, 80, 30, 09 are packed from the low byte up, giving 0x093080C0.
  EXPECT_EQ(table.Result(0), 0x093080C0u);
}

// A failed conversion leaves plain complementary inks, never the sRGB word.
TEST_F(PageColourTest, FailedBatchGivesPlainInks) {
  maker_.fail = true;
  ColorResourceTable table;
  table.AddColor(0x3080C0FFu, 0, nullptr);
  table.AddColor(0x3080C0FFu, 1, nullptr);
  table.Convert(Page());
  // Each ink is 255 minus its channel, with C lowest: C0 gives 3F, 80 gives 7F and 30 gives CF.
  // The black byte stays 0.
  EXPECT_EQ(table.Result(0), 0x00CF7F3Fu);
  EXPECT_EQ(table.Result(1), 0x3080C0FFu);  // an sRGB result is the sRGB word
  // Without a printer profile the batch stops before converting anything.
  maker_.fail = false;
  paths_[kPathColorIcc] = u"missing.icc";
  ColorResourceTable other;
  other.AddColor(0x000000FFu, 0, nullptr);
  other.AddScRgbColor(0x80FF0012u, 1, nullptr);  // needs no transform
  // The fixture's cache may already hold the transform from the batch above, which would hide the
  // missing profile, so this batch gets an empty cache and its own profile set.
  TransformCache fresh;
  ColourBatchPage p = Page();
  p.transforms = &fresh;
  ProfileSet set;
  set.SetPaths(paths_, false);
  p.profiles = &set;
  other.Convert(p);
  EXPECT_EQ(other.Result(0), 0x00FFFFFFu);
  // Only the top byte visibly changes, since 0xFF and 0 map to themselves: 0x80 is about 0.502
  // linear and becomes 0xBC. Unlike ScRgbToSrgbColor, this route keeps the low byte 0x12.
  EXPECT_EQ(other.Result(1), uint32_t(LinearToSrgbByte(0x80 / 255.0f)) << 24 | 0xFFu << 16 | 0x12u);
}

// Input is four bytes per colour with 255 as full ink, and output is three bytes per colour, so
// results are indexed in steps of 3. Leaving out the target means sRGB.
Bytes CmykOracle(const Bytes& cmyk, const Bytes& values, const Bytes& to = {}) {
  return LittleCms(cmyk, TYPE_CMYK_8, to, TYPE_RGB_8, values);
}

class ContextColourTest : public PageColourTest {
 protected:
  void SetUp() override {
    PageColourTest::SetUp();
    std::ifstream in("/usr/share/color/icc/ghostscript/ps_cmyk.icc", std::ios::binary);
    cmyk_.assign(std::istreambuf_iterator<char>(in), {});
    // Skipping in SetUp keeps the test bodies from running, so they can rely on both the profile
    // and its page part being there.
    if (cmyk_.empty()) GTEST_SKIP() << "no CMYK output profile (libgs-common)";
    page_.parts[u"/cmyk.icc"] = std::make_shared<const std::vector<BYTE>>(cmyk_);
    // The part exists but its bytes are no ICC profile, which separates a failed open from a
    // failed lookup.
    page_.parts[u"/broken.icc"] = std::make_shared<const std::vector<BYTE>>(Bytes(200, 0x41));
  }
  ColourBatchPage ContextPage() {
    ColourBatchPage p = Page();
    profiles_.SetPartSource(&page_);
    return p;
  }
  // The plain inks of sRGB bytes.
  static uint32_t Ink(const BYTE* rgb) {
    return uint32_t(255 - rgb[0]) | uint32_t(255 - rgb[1]) << 8 | uint32_t(255 - rgb[2]) << 16;
  }

  Bytes cmyk_;
  fakeparts::FakePage page_;
};

// Without a printer profile context colours go to sRGB through their profile
// and on as the page's sRGB colours do, to plain inks; gradient stops (mode
// 1) take the sRGB words. Every group of the batch converts.
TEST_F(ContextColourTest, WithoutAPrinterProfileThroughSrgbToPlainInks) {
  paths_[kPathColorIcc] = u"missing.icc";
  ColorResourceTable table;
  const int red = table.AddColor(0x0000FFFFu, 0, nullptr);
  // The first value is alpha and the channels follow, so this is opaque with full cyan and no
  // other ink.
  const int cyan = table.AddContextColor(u"/cmyk.icc", {1.0, 1.0, 0.0, 0.0, 0.0}, 0);
  const int black = table.AddContextColor(u"/cmyk.icc", {1.0, 0.0, 0.0, 0.0, 1.0}, 0);
  const int stop = table.AddContextColor(u"/cmyk.icc", {0.5, 0.0, 1.0, 0.0, 0.0}, 1);
  ASSERT_TRUE(table.Convert(ContextPage()));
  // A missing printer profile does not count as a failure for context colours, as they have the
  // route through sRGB.
  EXPECT_EQ(table.Failure(), S_OK);
  const Bytes want = CmykOracle(cmyk_, {255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0});
  EXPECT_EQ(table.Result(red), 0x00FFFF00u);
  EXPECT_EQ(table.Result(cyan), Ink(&want[0]));
  EXPECT_EQ(table.Result(black), Ink(&want[3]));
  // The stop's low byte is 0 although its alpha was 0.5; AddColor words, by contrast, keep their
  // low byte in mode 1.
  EXPECT_EQ(table.Result(stop), uint32_t(want[8]) << 24 | uint32_t(want[7]) << 16 | uint32_t(want[6]) << 8);
  EXPECT_GT(table.Result(cyan) & 0xFF, 200u) << "cyan ink";
  EXPECT_GT(table.Result(black) & 0xFF, 200u) << "dark";
}

// With a printer profile the group goes straight to it, in one translation
// and one maker call.
TEST_F(ContextColourTest, WithAPrinterProfileStraightToIt) {
  ColorResourceTable table;
  const int cyan = table.AddContextColor(u"/cmyk.icc", {1.0, 1.0, 0.0, 0.0, 0.0}, 0);
  table.AddContextColor(u"/cmyk.icc", {1.0, 0.0, 0.0, 0.0, 1.0}, 0);
  ASSERT_TRUE(table.Convert(ContextPage()));
  EXPECT_EQ(table.Failure(), S_OK);
  EXPECT_EQ(maker_.convertImage, 1);
  const Bytes want = CmykOracle(cmyk_, {255, 0, 0, 0, 0, 0, 0, 255}, wide_);
  // Two colours at four bytes each, so both reached the maker in the same call.
  ASSERT_EQ(maker_.seen.size(), 8u);
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(maker_.seen[4 * i + c], want[3 * i + c]) << i << " " << c;
  EXPECT_EQ(table.Result(cyan), 0x07000000u | Ink(&want[0]));
  HTRANSFORM t;
  EXPECT_TRUE(transforms_.Find(u"/cmyk.icc:CCMYK", &t));
}

// A context colour that cannot be converted is the table's failure (the
// page fails with it) and has no ink; the page's sRGB colours still get
// theirs.
TEST_F(ContextColourTest, AColourThatCannotBeConvertedIsTheFailure) {
  paths_[kPathColorIcc] = u"missing.icc";
  struct Case {
    const char16_t* uri;
    std::vector<double> values;
    int mode;
  } cases[] = {
      {u"/missing.icc", {1.0, 1.0, 0.0, 0.0, 0.0}, 0},  // no such part
      {u"/broken.icc", {1.0, 1.0, 0.0, 0.0, 0.0}, 0},   // no profile
      {u"/cmyk.icc", {1.0, 1.0, 0.0, 0.0}, 0},          // three values for four channels
      {u"/cmyk.icc", {1.0, 1.0, 0.0, 0.0, 0.0, 0.0}, 1},
      {u"", {1.0, 1.0, 0.0, 0.0, 0.0}, 0},
  };
  // Each case gets its own cache and profile set, so nothing opened or cached for one URI can
  // affect the next.
  for (const Case& c : cases) {
    TransformCache transforms;
    ProfileSet profiles;
    profiles.SetPaths(paths_, false);
    profiles.SetPartSource(&page_);
    ColourBatchPage p = Page();
    p.transforms = &transforms;
    p.profiles = &profiles;
    ColorResourceTable table;
    const int before = table.AddColor(0x00FF00FFu, 0, nullptr);
    const int bad = table.AddContextColor(c.uri, c.values, c.mode);
    // This colour is well formed and comes after the bad one, so the recorded failure has to
    // survive a later good entry.
    table.AddContextColor(u"/cmyk.icc", {1.0, 1.0, 0.0, 0.0, 0.0}, 0);
    table.Convert(p);
    SCOPED_TRACE(std::string(c.uri, c.uri + std::char_traits<char16_t>::length(c.uri)));
    EXPECT_EQ(table.Failure(), kContextColourNotConverted);
    // Opaque green takes full cyan and yellow, and that ink word happens to be the same number as
    // its sRGB word.
    EXPECT_EQ(table.Result(before), 0x00FF00FFu);
    EXPECT_EQ(table.Result(bad), 0u);

  }
}

// The table's diagnostic lines reach the trace sink, never standard output
// (where a host may write the job).
TEST_F(PageColourTest, DiagnosticLinesGoToTheTraceSink) {
  std::vector<std::string> lines;
  ze::trace::SetSink([&](const std::string& l) { lines.push_back(l); });
  testing::internal::CaptureStdout();
  {
    ColorResourceTable table;
    table.AddColor(0x808080FFu, 1, nullptr);
    table.Convert(Page());
  }
  const std::string out = testing::internal::GetCapturedStdout();
  // The sink captures lines by reference, so it has to be removed before this function returns.
  ze::trace::SetSink(nullptr);
  EXPECT_EQ(out, "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("convert count=[0-9]+"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("destroy : [0-9]+th-{45}"))) << lines[1];
}

TEST_F(PageColourTest, ScRgbColours) {
  ColorResourceTable table;
  table.AddScRgbColor(0x80FF0012u, 1, nullptr);
  table.AddScRgbColor(0x80FF0012u, 2, nullptr);
  table.Convert(Page());
  EXPECT_EQ(table.Result(0), uint32_t(LinearToSrgbByte(0x80 / 255.0f)) << 24 | 0xFFu << 16 | 0x12u);
  // Mode 2 returns the scRGB word untouched, where mode 1 converted it to sRGB.
  EXPECT_EQ(table.Result(1), 0x80FF0012u);
  // Device scRGB colours go through the scRGB device model as floats.
  paths_[kPathColorWcs] = paths_[kPathColorIcc];
  table.AddScRgbColor(0x80FF0012u, 0, nullptr);
  // Page() passes the edited path on to the profile set before this batch runs.
  table.Convert(Page());
  HTRANSFORM t;
  bool wcs = false;
  ASSERT_TRUE(transforms_.FindWithFlag(u":GscRGB", &t, &wcs));
  EXPECT_TRUE(wcs);
  EXPECT_NE(t, nullptr);
  // The first batch held no device colours, so the one maker call belongs to the second.
  EXPECT_EQ(maker_.convertImage, 1);
}

// Colours of several kinds and modes interleaved keep their indices, and
// each converts as it would alone.
TEST_F(PageColourTest, InterleavedKindsAndModesConvertAsAlone) {
  // Neighbouring entries differ in kind or mode on purpose: results gathered group by group must
  // still return to the index each colour was given.
  const struct {
    bool scRgb;
    uint32_t word;
    int mode;
  } adds[] = {{false, 0x808080FFu, 1}, {true, 0x80FF0012u, 1}, {false, 0x404020FFu, 1}, {false, 0x202040FFu, 2},
              {true, 0x80FF0012u, 2},  {false, 0x101010FFu, 1}, {true, 0x40201080u, 1}, {false, 0x0000FF00u, 0}};
  auto add = [](ColorResourceTable& t, bool scRgb, uint32_t word, int mode) {
    return scRgb ? t.AddScRgbColor(word, mode, nullptr) : t.AddColor(word, mode, nullptr);
  };
  ColorResourceTable table;
  for (size_t i = 0; i < std::size(adds); ++i)
    EXPECT_EQ(add(table, adds[i].scRgb, adds[i].word, adds[i].mode), static_cast<int>(i));
  table.Convert(Page());
  // A second batch after the first.
  EXPECT_EQ(add(table, false, 0x808080FFu, 2), static_cast<int>(std::size(adds)));
  EXPECT_EQ(add(table, false, 0x808080FFu, 1), static_cast<int>(std::size(adds)) + 1);
  table.Convert(Page());
  // The two extra rounds cover the second batch, whose indices 8 and 9 carry modes 2 and 1.
  for (size_t i = 0; i < std::size(adds) + 2; ++i) {
    const bool scRgb = i < std::size(adds) && adds[i].scRgb;
    const uint32_t word = i < std::size(adds) ? adds[i].word : 0x808080FFu;
    const int mode = i < std::size(adds) ? adds[i].mode : (i == std::size(adds) ? 2 : 1);
    ColorResourceTable alone;
    add(alone, scRgb, word, mode);
    alone.Convert(Page());
    EXPECT_EQ(table.Result(static_cast<int>(i)), alone.Result(0)) << "colour " << i;
  }
}

TEST(TransformCache, EvictsTheSmallestKeysAtTheLimit) {
  TransformCache cache;
  // Keys run from A0 to J9, ten digits per letter, so their sort order is also their insertion
  // order.
  for (int i = 0; i < 100; ++i) {
    char16_t key[4] = {char16_t('A' + i / 10), char16_t('0' + i % 10), 0};
    cache.Insert(key, nullptr, false);
  }
  cache.Insert(u"ZZ", nullptr, false);
  // The insertion that exceeds 100 entries first drops the 30 smallest keys, A0 to C9, leaving 70
  // plus the new one.
  EXPECT_EQ(cache.Size(), 71u);
  HTRANSFORM t;
  EXPECT_FALSE(cache.Find(u"C9", &t));
  EXPECT_TRUE(cache.Find(u"D0", &t));
  EXPECT_TRUE(cache.Find(u"ZZ", &t));
}

TEST(TransformJobs, OneProcessorCreatesInline) {
  Bytes srgb = Save(cmsCreate_sRGBProfile());
  HPROFILE a = OpenProfileFromMemory(srgb.data(), static_cast<DWORD>(srgb.size()), nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  for (unsigned cpus : {1u, 4u}) {
    SetTransformProcessorCount(cpus);
    auto* job = new TransformJob;
    ASSERT_EQ(CreateColorTransformAsync(job, a, a, 1, 3), S_OK);
    EXPECT_EQ(job->thread.joinable(), cpus > 1);
    TransformCache cache;
    // The job is handed to the cache here and this test does not touch it again.
    cache.InsertPending(u"k", job, false);
    HTRANSFORM t = nullptr;
    // With four processors the job may still be running on its thread, so Find has to deliver a
    // finished transform, not just report that the key exists.
    ASSERT_TRUE(cache.Find(u"k", &t));
    EXPECT_NE(t, nullptr);
  }
  SetTransformProcessorCount(0);
  HTRANSFORM none;
  EXPECT_EQ(CreateProfilePairTransform(a, nullptr, 0, 0, &none), E_HANDLE);
  CloseColorProfile(a);
}

// D50 and D65 are recognised by name alone, while other usable white points produce a model of
// their own. Its background is 20 percent of the white point: X 96.42 gives 19.284. An unusable
// name such as E yields kNone with S_OK, not an error.
TEST(AppearanceModel, FromTheDeviceModelsWhitePoint) {
  struct Case {
    std::string xml;
    WhitePoint kind;
    const char* contains;
  } cases[] = {
      {"<cdm:WhitePointName><!-- x --><!--y-->D65</cdm:WhitePointName>", WhitePoint::kD65, nullptr},
      {"<cdm:WhitePointName>D50</cdm:WhitePointName>", WhitePoint::kD50, nullptr},
      {"<cdm:WhitePointName>F2</cdm:WhitePointName>", WhitePoint::kModel, "<cam:Background X=\"19.8374\""},
      {"<cdm:WhitePoint X=\"96.42\" Y=\"100\" Z=\"82.49\"/>", WhitePoint::kModel,
       "<cam:WhitePoint X=\"96.420000\" Y=\"100.000000\" Z=\"82.490000\" /><cam:Background X=\"19.284000\" "
       "Y=\"20.000000\" Z=\"16.498000\" />"},
      {"<cdm:WhitePointName>E</cdm:WhitePointName>", WhitePoint::kNone, nullptr},
  };
  for (const Case& c : cases) {
    WhitePoint kind;
    std::string model;
    ASSERT_EQ(AppearanceModelFromDeviceModel(reinterpret_cast<const BYTE*>(c.xml.data()), c.xml.size(), &kind, &model),
              S_OK);
    EXPECT_EQ(kind, c.kind) << c.xml;
    if (c.contains) { EXPECT_NE(model.find(c.contains), std::string::npos) << model; }
    if (c.kind == WhitePoint::kModel) { EXPECT_NE(model.find("</cam:ColorAppearanceModel>"), std::string::npos); }
  }
  // UTF-16 with a byte-order mark reads the same.
  const std::string a = "<cdm:WhitePointName>D50</cdm:WhitePointName>";
  // Little-endian byte-order mark; each ASCII character then becomes its byte followed by a 0.
  std::vector<BYTE> u16 = {0xFF, 0xFE};
  for (char ch : a) u16.insert(u16.end(), {BYTE(ch), 0});
  WhitePoint kind;
  std::string model;
  EXPECT_EQ(AppearanceModelFromDeviceModel(u16.data(), u16.size(), &kind, &model), S_OK);
  EXPECT_EQ(kind, WhitePoint::kD50);
  // A white point whose numbers are out of range returns an error code, unlike an unusable name.
  const std::string bad = "<cdm:WhitePoint X=\"0.5\" Y=\"100\" Z=\"82\"/>";
  EXPECT_EQ(AppearanceModelFromDeviceModel(reinterpret_cast<const BYTE*>(bad.data()), bad.size(), &kind, &model),
            kWhitePointOutOfRange);
}

TEST_F(PageColourTest, ManagerFlagsAndObjects) {
  zepxps::PageRenderParams render;
  zepxps::PageColorParams grey;
  {
    XPSDrvPPM ppm(nullptr, grey, render);
    EXPECT_EQ(ppm.GetColor(0), 0u);
    EXPECT_TRUE(ppm.IsPageMonochrome());
    // A grey page opens no profiles merely by being created and asked for a colour.
    EXPECT_EQ(ppm.Resources()->profiles->opened, 0);
  }
  XPSDrvPPM ppm(nullptr, params_, render);
  ppm.RegisterColor(0x404040FFu, 1);
  EXPECT_TRUE(ppm.IsPageMonochrome());
  // A context colour ends the monochrome state even though its three channel values are equal
  // here.
  ppm.RegisterContextColor({1.0, 0.5, 0.5, 0.5}, u"/p.icc", 1);
  EXPECT_FALSE(ppm.IsPageMonochrome());
  int a = 1, b = 2, c = 3;
  ppm.AddObject(&a);
  ppm.RemoveObject(&c);
  ppm.RemoveObject(&a);
  ppm.ReplaceObject(&c, &b);
  // Removing an object empties its slot without closing the gap, so later positions stay put.
  // Removing an unknown object does nothing, and replacing an unknown one appends the new object.
  EXPECT_EQ(ppm.Objects(), (std::vector<void*>{nullptr, &b}));
  ppm.ClearObjects();
  EXPECT_TRUE(ppm.Objects().empty());
  EXPECT_EQ(ppm.ColorToGray(0x000000FFu), 255);
}

// Images without a profile of their own take the page's sRGB source to the
// image profile; without an image profile they are decoded as they are.
TEST_F(PageColourTest, ImageTransformsFromThePageProfiles) {
  zepxps::PageRenderParams render;
  const std::u16string name = u"printer.icc";
  // Copies the characters without a terminator, so the rest of the field must already be zero.
  std::copy(name.begin(), name.end(), render.image_icc_profile);
  XPSDrvPPM ppm(nullptr, params_, render);
  ImageProfileServices* images = ppm.Resources()->ImageProfiles();
  ASSERT_NE(images, nullptr);
  ImageTransformJob job;
  ASSERT_EQ(images->GetImageTransform(u":IsRGB", nullptr, &job), S_OK);
  ASSERT_NE(job.transform, nullptr);
  BYTE in[6] = {200, 100, 50, 10, 250, 128}, out[8] = {};
  // Two pixels per row give strides of 6 and 8 bytes. Despite the BGR names, the first byte in
  // memory is treated as red, which is why the same array can feed TYPE_RGB_8 below.
  ASSERT_TRUE(job.transform->TranslateBitmapBits(in, BM_BGRTRIPLETS, 2, 1, 6, out, BM_xBGRQUADS, 8));
  cmsHPROFILE s = cmsCreate_sRGBProfile(), w = cmsOpenProfileFromMem(wide_.data(), wide_.size());
  // Images convert with the perceptual intent, so the relative colorimetric LittleCms helper
  // cannot serve as the reference here.
  cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_8, w, TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
  BYTE want[8] = {};
  cmsDoTransform(t, in, want, 2);
  cmsDeleteTransform(t);
  cmsCloseProfile(s);
  cmsCloseProfile(w);
  // Bytes 3 and 7 are padding in both layouts and are left out of the comparison.
  for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(out[i], want[i]) << i;
  HTRANSFORM cached;
  EXPECT_TRUE(ppm.Resources()->transforms->Find(u":IsRGB", &cached));

  XPSDrvPPM bare(nullptr, params_, zepxps::PageRenderParams{});
  ImageTransformJob plain;
  ASSERT_EQ(bare.Resources()->ImageProfiles()->GetImageTransform(u":IsRGB", nullptr, &plain), S_OK);
  ASSERT_NE(plain.transform, nullptr);
  ASSERT_TRUE(plain.transform->TranslateBitmapBits(in, BM_BGRTRIPLETS, 2, 1, 6, out, BM_xBGRQUADS, 8));
  // Without an image profile there is still a transform, but it only widens the pixels: input
  // bytes 0 and 4 arrive unchanged at offsets 0 and 5.
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[5], 250);
}

}  // namespace
}  // namespace wdkw
