/*
 * Checks the colour-management calls, using Little CMS directly as the reference. Test profiles
 * are built with Little CMS, serialised to bytes, opened through the API under test, linked in
 * pairs into a transform and run over small pixel buffers. The expected pixels come from a second
 * Little CMS transform over the same profiles or from fixed values. Tests that resolve profile
 * names or folders use a fixture that points the machine root at a temporary directory, so the
 * files they write land there and are removed with it.
 */
#include <lcms2.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/icm/icm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ownership of p and closes it, so callers can pass a freshly created profile straight in.
// The first call has a null buffer and just reports the byte count in n; the second fills a buffer
// of that size.
Bytes Save(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(p, b.data(), &n);
  cmsCloseProfile(p);
  return b;
}

// A wide-gamut RGB with gamma 2.2: far enough from sRGB that every sample
// moves.
Bytes WideRgb() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
  // One curve object stands for the three channels, so it is freed once, after Save has turned the
  // profile into bytes.
  cmsToneCurve* c[3] = {g, g, g};
  Bytes b = Save(cmsCreateRGBProfile(&white, &prim, c));
  cmsFreeToneCurve(g);
  return b;
}

Bytes Gray() {
  cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
  Bytes b = Save(cmsCreateGrayProfile(cmsD50_xyY(), g));
  cmsFreeToneCurve(g);
  return b;
}

// The PROFILE points at the bytes of b and holds no copy, so callers keep b alive while they use
// the handle. The reference is non-const because the structure takes a mutable pointer.
HPROFILE OpenMem(Bytes& b) {
  PROFILE p{PROFILE_MEMBUFFER, b.data(), static_cast<DWORD>(b.size())};
  return OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// The size field counts bytes without the terminator: u"wide.ICC" has 8 units and gives 16. With
// wcs set the name goes through the Wcs entry point instead, which the device model test needs.
HPROFILE OpenName(const char16_t* name, bool wcs = false) {
  PROFILE p{PROFILE_FILENAME, const_cast<char16_t*>(name), static_cast<DWORD>(std::char_traits<char16_t>::length(name) * 2)};
  return wcs ? WcsOpenColorProfileW(&p, nullptr, nullptr, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING, 0)
             : OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// Order matters: a is the source and b the destination. One intent is passed for the pair. The
// caller deletes the result, or gets null when the profiles cannot be linked.
HTRANSFORM Link(HPROFILE a, HPROFILE b, DWORD intent, DWORD flags = BEST_MODE) {
  HPROFILE pair[2] = {a, b};
  return CreateMultiProfileTransform(pair, 2, &intent, 1, flags, INDEX_DONT_CARE);
}

// Every sample value in every channel, plus mixed colours.
Bytes RgbRamp() {
  Bytes px;
  for (int i = 0; i < 256; ++i) {
    px.push_back(uint8_t(i));
    px.push_back(uint8_t(255 - i));
    // The product wraps modulo 256, and as 7 is odd the 256 products are all different. For
    // example i = 37 gives 259, stored as 3.
    px.push_back(uint8_t(i * 7));
  }
  return px;
}

class IcmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/ze_icm_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    // The root is reset before the directory goes, so later tests do not resolve paths into a
    // deleted folder.
    ze::files::SetMachineRoot(nullptr);
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  // The name is appended unchecked, so "../x" lands one level above the colour folder; a test
  // below relies on that. The folders are made first because ofstream does not create them. A
  // failed ASSERT here leaves this helper, not the calling test.
  void WriteColourFile(const std::string& name, const Bytes& b) {
    std::string dir;
    ASSERT_TRUE(ze::files::ToNativePath(ze::icm::ColourDirectory(), dir));
    ASSERT_TRUE(ze::files::MakeFolders(dir));
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::string root_;
};

TEST(IcmFormats, TableEntriesMatchTheirPixelSizes) {
  for (INT f : {BM_RGBTRIPLETS, BM_BGRTRIPLETS, BM_xRGBQUADS, BM_xBGRQUADS, BM_16b_RGB, BM_CMYKQUADS, BM_KYMCQUADS,
                BM_G3CHTRIPLETS, BM_xG3CHQUADS, BM_16b_G3CH, BM_5CHANNEL, BM_6CHANNEL, BM_7CHANNEL, BM_8CHANNEL, BM_GRAY,
                BM_16b_GRAY, BM_32b_scRGB, BM_32b_scARGB}) {
    const ze::icm::FormatEntry* e = ze::icm::FindFormat(f);
    ASSERT_NE(e, nullptr) << f;
    // Little CMS keeps the sample size in a three-bit field, where a double's 8 bytes read as 0.
    // Three one-byte channels with one extra give (3 + 1) * 1 = 4 bytes a pixel.
    const unsigned bytes = T_BYTES(e->lcmsType) ? T_BYTES(e->lcmsType) : 8;
    EXPECT_EQ(e->bytesPerPixel, (T_CHANNELS(e->lcmsType) + T_EXTRA(e->lcmsType)) * bytes) << f;
  }
  EXPECT_EQ(ze::icm::FindFormat(0x0101), nullptr);
}

// The translations agree with Little CMS on the same profiles, intent and
// precision, in every byte order the formats name.
TEST(IcmTranslate, MatchesLittleCmsInEveryLayout) {
  Bytes srgb = Save(cmsCreate_sRGBProfile()), wide = WideRgb();
  HPROFILE a = OpenMem(srgb), b = OpenMem(wide);
  ASSERT_TRUE(a && b);
  for (DWORD intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_ABSOLUTE_COLORIMETRIC}) {
    HTRANSFORM t = Link(a, b, intent);
    ASSERT_NE(t, nullptr);
    Bytes in = RgbRamp(), want(256 * 3);
    // The reference opens the same bytes afresh, so both sides start from identical profile data.
    // Its high-resolution flag is the counterpart of BEST_MODE, the default in Link.
    cmsHPROFILE la = cmsOpenProfileFromMem(srgb.data(), srgb.size()), lb = cmsOpenProfileFromMem(wide.data(), wide.size());
    cmsHTRANSFORM o = cmsCreateTransform(la, TYPE_RGB_8, lb, TYPE_RGB_8, intent, cmsFLAGS_HIGHRESPRECALC);
    cmsDoTransform(o, in.data(), want.data(), 256);
    cmsDeleteTransform(o);
    cmsCloseProfile(la);
    cmsCloseProfile(lb);

    Bytes rgb(256 * 3);
    // BM_BGRTRIPLETS is R, G, B in memory order, which is why it compares directly with
    // TYPE_RGB_8. A row is 256 * 3 = 768 bytes, already a multiple of four, so stride 0 adds no
    // padding.
    ASSERT_TRUE(TranslateBitmapBits(t, in.data(), BM_BGRTRIPLETS, 256, 1, 0, rgb.data(), BM_BGRTRIPLETS, 0, nullptr, 0));
    EXPECT_EQ(rgb, want);
    // The same pixels as B, G, R in, R, G, B, x out over two rows of 128.
    Bytes bgr(in.size());
    for (size_t i = 0; i < in.size(); i += 3) bgr[i] = in[i + 2], bgr[i + 1] = in[i + 1], bgr[i + 2] = in[i];
    // The 0xEE fill shows whether the unused fourth byte is written: it must survive the
    // translation.
    Bytes quads(256 * 4, 0xEE);
    // The strides are given explicitly here: 128 * 3 = 384 bytes in and 128 * 4 = 512 out. Both
    // rows are packed, so pixel p of the output still matches pixel p of the single-row reference.
    ASSERT_TRUE(TranslateBitmapBits(t, bgr.data(), BM_RGBTRIPLETS, 128, 2, 384, quads.data(), BM_xBGRQUADS, 512,
                                    nullptr, 0));
    for (size_t p = 0; p < 256; ++p) {
      ASSERT_EQ(quads[4 * p], want[3 * p]) << p;
      ASSERT_EQ(quads[4 * p + 1], want[3 * p + 1]) << p;
      ASSERT_EQ(quads[4 * p + 2], want[3 * p + 2]) << p;
      ASSERT_EQ(quads[4 * p + 3], 0xEE) << p;
    }
    EXPECT_TRUE(DeleteColorTransform(t));
  }
  CloseColorProfile(a);
  CloseColorProfile(b);
}

TEST(IcmTranslate, GrayDestinationAndPaddedRows) {
  Bytes srgb = Save(cmsCreate_sRGBProfile()), gray = Gray();
  HPROFILE a = OpenMem(srgb), g = OpenMem(gray);
  HTRANSFORM t = Link(a, g, INTENT_RELATIVE_COLORIMETRIC, NORMAL_MODE);
  ASSERT_NE(t, nullptr);
  // The profiles may go before the transform does.
  CloseColorProfile(a);
  CloseColorProfile(g);
  // Three pixels a row: 9 bytes, padded to 12 when the stride is 0.
  const uint8_t in[24] = {255, 255, 255, 0, 0, 0, 128, 64, 32, 0, 0, 0, 10, 200, 30, 90, 90, 90, 1, 2, 3, 0, 0, 0};
  uint8_t out[8] = {};
  // Each output row is three grey bytes and one byte of padding, which makes the stride 4.
  ASSERT_TRUE(TranslateBitmapBits(t, const_cast<uint8_t*>(in), BM_BGRTRIPLETS, 3, 2, 0, out, BM_GRAY, 4, nullptr, 0));

  cmsHPROFILE la = cmsCreate_sRGBProfile(), lg = cmsOpenProfileFromMem(gray.data(), gray.size());
  cmsHTRANSFORM o = cmsCreateTransform(la, TYPE_RGB_8, lg, TYPE_GRAY_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  uint8_t want[8] = {};
  // Strides 12 and 4 spell out what the call above derives or is given. Both output arrays start
  // as zeros, so comparing 8 bytes also catches a write into the padding at index 3 or 7.
  cmsDoTransformLineStride(o, in, want, 3, 2, 12, 4, 0, 0);
  cmsDeleteTransform(o);
  cmsCloseProfile(la);
  cmsCloseProfile(lg);
  EXPECT_EQ(std::memcmp(out, want, 8), 0);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  DeleteColorTransform(t);
}

TEST(IcmTranslate, RefusesWhatDoesNotFit) {
  Bytes srgb = Save(cmsCreate_sRGBProfile());
  HPROFILE a = OpenMem(srgb), b = OpenMem(srgb);
  HTRANSFORM t = Link(a, b, INTENT_PERCEPTUAL);
  ASSERT_NE(t, nullptr);
  uint8_t px[16] = {};
  // A CMYK input to an RGB transform, a format the table lacks, a stride
  // shorter than a row, null buffers.
  EXPECT_FALSE(TranslateBitmapBits(t, px, BM_KYMCQUADS, 1, 1, 0, px, BM_BGRTRIPLETS, 0, nullptr, 0));
  EXPECT_FALSE(TranslateBitmapBits(t, px, static_cast<BMFORMAT>(0x0101), 1, 1, 0, px, BM_BGRTRIPLETS, 0, nullptr, 0));
  // Four pixels of three bytes need 12 bytes a row, so a stride of 6 would make the row overrun
  // itself.
  EXPECT_FALSE(TranslateBitmapBits(t, px, BM_BGRTRIPLETS, 4, 1, 6, px, BM_BGRTRIPLETS, 0, nullptr, 0));
  EXPECT_FALSE(TranslateBitmapBits(t, nullptr, BM_BGRTRIPLETS, 1, 1, 0, px, BM_BGRTRIPLETS, 0, nullptr, 0));
  EXPECT_FALSE(TranslateBitmapBits(nullptr, px, BM_BGRTRIPLETS, 1, 1, 0, px, BM_BGRTRIPLETS, 0, nullptr, 0));
  EXPECT_FALSE(DeleteColorTransform(nullptr));
  // The first handle is valid, so the refusal has to come from the null second entry.
  HPROFILE missing[2] = {a, nullptr};
  DWORD intent = 0;
  EXPECT_EQ(CreateMultiProfileTransform(missing, 2, &intent, 1, 0, 0), nullptr);
  DeleteColorTransform(t);
  CloseColorProfile(a);
  CloseColorProfile(b);
}

TEST(IcmProfiles, BadDataIsRefused) {
  Bytes srgb = Save(cmsCreate_sRGBProfile());
  // An ICC header is 128 bytes, so 100 bytes do not even hold that.
  Bytes cut(srgb.begin(), srgb.begin() + 100), junk(4096, 0x5A);
  // A tag table that claims more tags than the data holds.
  Bytes lying = srgb;
  // The tag count follows the 128-byte header as a big-endian number, so this sets its top byte
  // and claims more than two thousand million tags.
  lying[128] = 0x7F;
  EXPECT_EQ(OpenMem(cut), nullptr);
  EXPECT_EQ(OpenMem(junk), nullptr);
  HPROFILE l = OpenMem(lying);
  if (l) {  // Little CMS may still take it; the tag walk must stay inside
    BOOL present = TRUE;
    // A missing tag is an answer, not an error: the call succeeds and reports FALSE. Starting from
    // TRUE proves that the call wrote the result.
    EXPECT_TRUE(IsColorProfileTagPresent(l, 0x12345678, &present));
    EXPECT_FALSE(present);
    CloseColorProfile(l);
  }
  PROFILE empty{PROFILE_MEMBUFFER, srgb.data(), 0};
  EXPECT_EQ(OpenColorProfileW(&empty, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
  EXPECT_FALSE(CloseColorProfile(nullptr));
}

TEST(IcmProfiles, HeaderAndTagsInHostOrder) {
  Bytes srgb = Save(cmsCreate_sRGBProfile());
  HPROFILE a = OpenMem(srgb);
  PROFILEHEADER h;
  ASSERT_TRUE(GetColorProfileHeader(a, &h));
  // ICC files are big-endian, so these comparisons with plain integers hold only if the header
  // fields were swapped on a little-endian host.
  EXPECT_EQ(h.phSize, srgb.size());
  EXPECT_EQ(h.phClass, 0x6D6E7472u);           // 'mntr'
  EXPECT_EQ(h.phDataColorSpace, 0x52474220u);  // 'RGB '
  EXPECT_EQ(h.phConnectionSpace, 0x58595A20u); // 'XYZ '
  EXPECT_EQ(h.phSignature, 0x61637370u);       // 'acsp'
  BOOL present = FALSE;
  ASSERT_TRUE(IsColorProfileTagPresent(a, 0x7258595A, &present));  // 'rXYZ'
  EXPECT_TRUE(present);
  // present is still TRUE from the check before, so the FALSE below has to come from this call.
  ASSERT_TRUE(IsColorProfileTagPresent(a, 0x4D533030, &present));  // 'MS00'
  EXPECT_FALSE(present);
  CloseColorProfile(a);
}

TEST_F(IcmTest, ColourDirectorySizeProtocol) {
  DWORD size = 0;
  // With no buffer the call fails but still stores the size needed, in bytes and with the
  // terminator. A path of 10 units would need (10 + 1) * 2 = 22.
  EXPECT_FALSE(GetColorDirectoryW(nullptr, nullptr, &size));
  const std::u16string dir = ze::icm::ColourDirectory();
  EXPECT_EQ(size, (dir.size() + 1) * 2);
  std::vector<char16_t> buf(size / 2);
  // One char16_t short, so there is no room for the terminator. A separate variable keeps size
  // intact for the call that should succeed.
  DWORD small = size - 2;
  EXPECT_FALSE(GetColorDirectoryW(nullptr, buf.data(), &small));
  ASSERT_TRUE(GetColorDirectoryW(nullptr, buf.data(), &size));
  EXPECT_EQ(std::u16string(buf.data()), dir);
}

TEST_F(IcmTest, NamesResolveInTheColourFolder) {
  // The system sRGB profile is there without a file.
  HPROFILE s = OpenName(u"sRGB Color Space Profile.icm");
  ASSERT_NE(s, nullptr);
  // A file in the folder is read by its bare name, under any case.
  WriteColourFile("Wide.icc", WideRgb());
  HPROFILE w = OpenName(u"wide.ICC");
  ASSERT_NE(w, nullptr);
  PROFILEHEADER h;
  ASSERT_TRUE(GetColorProfileHeader(w, &h));
  EXPECT_EQ(h.phDataColorSpace, 0x52474220u);
  // Names that are no profile, or that leave the folder, open nothing.
  EXPECT_EQ(OpenName(u"nothing.icc"), nullptr);
  // The file really exists, one level above the colour folder, so the null below means that the
  // name was refused and not that nothing was found.
  WriteColourFile("../outside.icc", WideRgb());
  EXPECT_EQ(OpenName(u"..\\outside.icc"), nullptr);
  // A full path is taken as it is.
  HPROFILE full = OpenName(u"C:\\Windows\\System32\\spool\\drivers\\outside.icc");
  EXPECT_NE(full, nullptr);
  CloseColorProfile(full);
  CloseColorProfile(s);
  CloseColorProfile(w);
}

// The scRGB device model takes linear floats and reads as a colour-system
// profile; its transforms to sRGB agree with Little CMS over a linear
// profile of the same primaries.
TEST_F(IcmTest, ScRgbDeviceModelTakesLinearFloats) {
  HPROFILE sc = OpenName(u"wscRGB.cdmp", true), s = OpenName(u"sRGB Color Space Profile.icm", true);
  ASSERT_TRUE(sc && s);
  BOOL wcs = FALSE;
  // The 'MS00' tag is what tells the two kinds apart: present for the device model, absent for the
  // sRGB profile.
  ASSERT_TRUE(IsColorProfileTagPresent(sc, 0x4D533030, &wcs));
  EXPECT_TRUE(wcs);
  ASSERT_TRUE(IsColorProfileTagPresent(s, 0x4D533030, &wcs));
  EXPECT_FALSE(wcs);
  HTRANSFORM t = Link(sc, s, INTENT_RELATIVE_COLORIMETRIC);
  ASSERT_NE(t, nullptr);
  // Three pixels: mixed values, a mid grey and pure red.
  const float in[9] = {0.0f, 0.5f, 1.0f, 0.2140f, 0.2140f, 0.2140f, 1.0f, 0.0f, 0.0f};
  uint8_t out[9] = {};
  ASSERT_TRUE(TranslateBitmapBits(t, const_cast<float*>(in), BM_32b_scRGB, 3, 1, 0, out, BM_BGRTRIPLETS, 0, nullptr, 0));
  EXPECT_NEAR(out[0], 0, 1);
  // Linear 0.5 encodes as 1.055 * 0.5^(1/2.4) - 0.055 = 0.735, and times 255 that is about 188.
  // The grey 0.2140 encodes to about 0.5, so 128. The tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(out[1], 188, 1);
  EXPECT_NEAR(out[2], 255, 1);
  EXPECT_NEAR(out[3], 128, 1);
  EXPECT_NEAR(out[6], 255, 1);
  EXPECT_NEAR(out[7], 0, 1);
  DeleteColorTransform(t);
  CloseColorProfile(sc);
  CloseColorProfile(s);
}

TEST_F(IcmTest, UnknownXmlDeviceModelIsNotServed) {
  const std::string xml = "<?xml version=\"1.0\"?><cdm:ColorDeviceModel/>";
  Bytes b(xml.begin(), xml.end());
  PROFILE p{PROFILE_MEMBUFFER, b.data(), static_cast<DWORD>(b.size())};
  EXPECT_EQ(WcsOpenColorProfileW(&p, nullptr, nullptr, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING, 0), nullptr);
  // The same call on a memory buffer accepts an ICC profile, so the refusal above is due to the
  // content and not to the route.
  Bytes icc = Save(cmsCreate_sRGBProfile());
  PROFILE q{PROFILE_MEMBUFFER, icc.data(), static_cast<DWORD>(icc.size())};
  HPROFILE h = WcsOpenColorProfileW(&q, nullptr, nullptr, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  EXPECT_NE(h, nullptr);
  CloseColorProfile(h);
}

}  // namespace

TEST(IcmTransforms, AChainThatCannotBeLinkedFailsAtItsCreation) {
  // An RGB profile without its red colorant opens but links to nothing, in
  // every mode: the failure shows at creation, not at the first translation.
  cmsHPROFILE broken = cmsCreate_sRGBProfile();
  // Writing a null pointer removes the tag from the profile.
  cmsWriteTag(broken, cmsSigRedColorantTag, nullptr);
  Bytes noRed = Save(broken), wide = WideRgb();
  HPROFILE a = OpenMem(noRed), b = OpenMem(wide);
  // Both handles must be valid, otherwise a null from Link would prove nothing about the missing
  // tag.
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (DWORD flags : {DWORD{0}, DWORD{BEST_MODE}, DWORD{PROOF_MODE}}) {
    SCOPED_TRACE(flags);
    // The broken profile is tried as the source and then as the destination, since the two
    // directions read it differently.
    EXPECT_EQ(Link(a, b, INTENT_PERCEPTUAL, flags), nullptr);
    EXPECT_EQ(Link(b, a, INTENT_RELATIVE_COLORIMETRIC, flags), nullptr);
  }
  CloseColorProfile(a);
  CloseColorProfile(b);
}
