// Profile object and classes: profiles made by Little CMS load, identify and
// convert like Little CMS converts them; profiles we build export tags that
// Little CMS reads back; the identification rules and the directory limits.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/icc_profile.h"
#include "colour/cmm/tests/lcms_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A Little CMS transform handle is a plain void pointer, so unique_ptr needs this deleter to
// release it with cmsDeleteTransform. The fatal assertions in the tests return early, and the
// handles are still freed on that path.
struct TransformFree {
  void operator()(void* t) const {
    if (t) cmsDeleteTransform(t);
  }
};
using Transform = std::unique_ptr<void, TransformFree>;

// The version is set before saving, because it goes into the header bytes that the loader reads.
// The tests pass 2.1 and 4.3 so that both major versions go through the same checks.
Bytes SRGB(double version) {
  oracle::Profile p(cmsCreate_sRGBProfile());
  cmsSetProfileVersion(p.get(), version);
  return oracle::Save(p.get());
}

Bytes Gray(double version) {
  oracle::Curve g(cmsBuildGamma(nullptr, 2.2));
  oracle::Profile p(cmsCreateGrayProfile(cmsD50_xyY(), g.get()));
  cmsSetProfileVersion(p.get(), version);
  return oracle::Save(p.get());
}

// Returns a raw handle that the caller must close, which is why the tests wrap it in
// oracle::Profile at once.
cmsHPROFILE Open(const Bytes& b) { return cmsOpenProfileFromMem(b.data(), cmsUInt32Number(b.size())); }

// Pixels sit four floats apart whatever the channel count, the layout that the in-place conversion
// calls take. Pixel i starts at index 4 * i, and channels past the requested count stay 0. Values
// are whole thousandths from 0 to 1, both ends included. The generator is taken by reference, so
// each call moves the caller's sequence on.
std::vector<float> RandomPixels(std::mt19937& rng, int n, int channels) {
  std::vector<float> px(size_t(4 * n), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c) px[size_t(4 * i + c)] = float(rng() % 1001) / 1000.0f;
  return px;
}

// Little CMS serves as the reference: the same saved bytes are opened by both sides, random
// colours are converted by each, and the results must agree in XYZ, in Lab and on the way back to
// RGB.
TEST(Profile, SRGBConvertsLikeLittleCms) {
  std::mt19937 rng(1);
  for (double version : {2.1, 4.3}) {
    Bytes bytes = SRGB(version);
    ICC_Profile ours;
    ASSERT_EQ(ours.Load(bytes.data(), -1, uint32_t(bytes.size())), 0) << version;
    EXPECT_EQ(ours.ClassCode(), 5);
    EXPECT_EQ(ours.GetDeviceSpace(), icc_sig::kRgb);
    // A loaded profile has a nonzero serial; IdentificationRules checks that a refused one reports
    // 0.
    EXPECT_NE(ours.Serial(), 0u);
    EXPECT_EQ(ours.GetIntent(), 0u);
    float ill[3];
    ours.GetIlluminant(ill);
    EXPECT_NEAR(ill[0], 0.9642f, 1e-4);

    oracle::Profile src(Open(bytes));
    oracle::Profile xyz(cmsCreateXYZProfile());
    oracle::Profile lab(cmsCreateLab4Profile(cmsD50_xyY()));
    // The two flags make Little CMS evaluate its full pipeline for each colour, instead of a
    // simplified one or a cached result, so that the reference carries no approximation of its
    // own.
    Transform toXyz(cmsCreateTransform(src.get(), TYPE_RGB_FLT, xyz.get(), TYPE_XYZ_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    Transform toLab(cmsCreateTransform(src.get(), TYPE_RGB_FLT, lab.get(), TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    Transform fromLab(cmsCreateTransform(lab.get(), TYPE_Lab_FLT, src.get(), TYPE_RGB_FLT,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    ASSERT_TRUE(toXyz && toLab && fromLab);
    std::vector<float> px = RandomPixels(rng, 200, 3);
    for (int i = 0; i < 200; ++i) {
      float rgb[3] = {px[size_t(4 * i)], px[size_t(4 * i + 1)], px[size_t(4 * i + 2)]};
      // The conversions overwrite their input, so XYZ and Lab each get their own copy of the
      // colour. The copies have a fourth slot because our pixels are four floats wide, while the
      // Little CMS float formats used here are packed three to a pixel.
      float x[4] = {rgb[0], rgb[1], rgb[2], 0}, l[4] = {rgb[0], rgb[1], rgb[2], 0};
      ASSERT_EQ(ours.DeviceToPCS(icc_sig::kRgb, x, 1, icc_sig::kXyz), 0);
      ASSERT_EQ(ours.DeviceToPCS(icc_sig::kRgb, l, 1, icc_sig::kLab), 0);
      float rx[3], rl[3];
      cmsDoTransform(toXyz.get(), rgb, rx, 1);
      cmsDoTransform(toLab.get(), rgb, rl, 1);
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(x[c], rx[c], 2e-4) << version << " " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        ASSERT_NEAR(l[c], rl[c], 0.05) << version;
      }
      // And back from Lab to the device values.
      float back[4] = {rl[0], rl[1], rl[2], 0}, rb[3];
      // The inverse starts from the reference Lab and not from our own result, so an error in the
      // forward direction cannot cancel out here.
      ASSERT_EQ(ours.PCSToDevice(icc_sig::kLab, back, 1, icc_sig::kRgb), 0);
      cmsDoTransform(fromLab.get(), rl, rb, 1);
      // The tolerance is ten times that of the XYZ check, since the inverse curve is steep near
      // black and magnifies small differences there.
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(back[c], rb[c], 2e-3) << version;
    }
  }
}

TEST(Profile, FileAndMemoryLoadAlike) {
  Bytes bytes = SRGB(2.1);
  // mkstemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal. Afterwards path holds the real file name, which the Name check relies
  // on.
  char path[] = "/tmp/icc_profile_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
  ICC_Profile file, mem;
  ASSERT_EQ(file.LoadFile(path), 0);
  EXPECT_STREQ(file.Name(), path);
  ASSERT_EQ(mem.Load(bytes.data(), -1, uint32_t(bytes.size())), 0);
  EXPECT_EQ(file.ClassCode(), mem.ClassCode());
  EXPECT_EQ(file.GetIntent(), mem.GetIntent());
  // Two pixels are converted in one call, so this also covers stepping from one pixel to the next.
  float a[8] = {0.2f, 0.5f, 0.9f, 0, 1, 0, 0.3f, 0}, b[8];
  std::memcpy(b, a, sizeof a);
  file.DeviceToPCS(icc_sig::kRgb, a, 2, icc_sig::kLab);
  mem.DeviceToPCS(icc_sig::kRgb, b, 2, icc_sig::kLab);
  // Both profiles hold the same bytes and run the same code, so the results must match bit for
  // bit, not just within a tolerance.
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
  unlink(path);

  // A path that cannot be opened, an empty path and a null path all return 1. The object stays
  // usable as an empty profile: its name reads "null" and both conversion directions return 1.
  ICC_Profile missing;
  EXPECT_EQ(missing.LoadFile("/nonexistent/profile.icc"), 1);
  EXPECT_STREQ(missing.Name(), "null");
  EXPECT_EQ(missing.LoadFile(""), 1);
  EXPECT_EQ(missing.LoadFile(nullptr), 1);
  float px[4] = {0.5f, 0.5f, 0.5f, 0};
  EXPECT_EQ(missing.DeviceToPCS(icc_sig::kRgb, px, 1, icc_sig::kXyz), 1);
  EXPECT_EQ(missing.PCSToDevice(icc_sig::kXyz, px, 1, icc_sig::kRgb), 1);
}

TEST(Profile, GrayProfileConvertsLikeLittleCmsAndNeverExceedsWhite) {
  Bytes bytes = Gray(2.1);
  ICC_Profile ours;
  ASSERT_EQ(ours.Load(bytes.data(), -1, uint32_t(bytes.size())), 0);
  EXPECT_EQ(ours.ClassCode(), 4);
  oracle::Profile src(Open(bytes));
  oracle::Profile xyz(cmsCreateXYZProfile());
  Transform t(cmsCreateTransform(src.get(), TYPE_GRAY_FLT, xyz.get(), TYPE_XYZ_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
  ASSERT_TRUE(t);
  // The reference is a single relative colorimetric transform, so all three intents are expected
  // to give the same numbers for a grey profile.
  for (uint32_t intent : {0u, 1u, 2u}) {
    ours.SetIntent(intent);
    for (int i = 0; i <= 20; ++i) {
      float v = float(i) / 20.0f, ref[3];
      // Only slot 0 carries the grey value on input; the call then fills the first three slots
      // with XYZ.
      float px[4] = {v, 0, 0, 0};
      ASSERT_EQ(ours.DeviceToPCS(icc_sig::kGray, px, 1, icc_sig::kXyz), 0);
      cmsDoTransform(t.get(), &v, ref, 1);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(px[c], ref[c], 2e-4) << v;
        // This limit has no tolerance. At v = 1 the result should be the D50 white itself, and
        // even a rounding error upwards in one channel would fail.
        EXPECT_LE(px[c], kICC_D50[c]);
      }
      float back[4] = {px[0], px[1], px[2], 0};
      ASSERT_EQ(ours.PCSToDevice(icc_sig::kXyz, back, 1, icc_sig::kGray), 0);
      EXPECT_NEAR(back[0], v, 1e-3);
    }
  }
}

// A grey profile over Lab (as Debian's Gray-CIE_L): its curve gives L* / 100
// on the neutral axis, and the inverse reads L*, not a channel of XYZ.
TEST(Profile, GrayProfileOverLabGivesLightness) {
  oracle::Curve g(cmsBuildGamma(nullptr, 2.2));
  oracle::Profile made(cmsCreateGrayProfile(cmsD50_xyY(), g.get()));
  cmsSetProfileVersion(made.get(), 2.1);
  // Only the connection space in the header changes; the curve written earlier stays as it is. Its
  // output is now read as L* / 100 instead of a fraction of white: grey 0.5 gives 0.5^2.2 = 0.218,
  // so L* is about 21.8.
  cmsSetPCS(made.get(), cmsSigLabData);
  const Bytes bytes = oracle::Save(made.get());
  ICC_Profile ours;
  ASSERT_EQ(ours.Load(bytes.data(), -1, uint32_t(bytes.size())), 0);
  ASSERT_EQ(ours.GetPCS(), icc_sig::kLab);
  oracle::Profile src(Open(bytes)), lab(cmsCreateLab2Profile(cmsD50_xyY()));
  Transform t(cmsCreateTransform(src.get(), TYPE_GRAY_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
  ASSERT_TRUE(t);
  ours.SetIntent(INTENT_RELATIVE_COLORIMETRIC);
  for (int i = 0; i <= 20; ++i) {
    const double v = i / 20.0;
    double ref[3];
    cmsDoTransform(t.get(), &v, ref, 1);
    // The 0.5 in the unused slots is deliberate filler: the checks for 0 below show that the
    // conversion writes a* and b* itself and does not leave input behind.
    float px[4] = {float(v), 0.5f, 0.5f, 0.5f};
    ASSERT_EQ(ours.DeviceToPCS(icc_sig::kGray, px, 1, icc_sig::kLab), 0);
    EXPECT_NEAR(px[0], ref[0], 0.01) << v;
    EXPECT_EQ(px[1], 0.0f);
    EXPECT_EQ(px[2], 0.0f);
    // The a* and b* values 7 and -3 are far from neutral, yet the grey must come back as v,
    // because the inverse may look at slot 0 only.
    float back[4] = {float(ref[0]), 7.0f, -3.0f, 0.0f};
    ASSERT_EQ(ours.PCSToDevice(icc_sig::kLab, back, 1, icc_sig::kGray), 0);
    EXPECT_NEAR(back[0], v, 1e-3) << "L* alone decides the grey";
  }
}

// A 'prtr' CMY/Lab profile whose tables Little CMS wrote, A2B1 and A2B2
// linked to A2B0 (one offset), B2A likewise.
Bytes LutOutputProfile(std::mt19937& rng) {
  oracle::Profile p(cmsCreateProfilePlaceholder(nullptr));
  cmsSetProfileVersion(p.get(), 2.1);
  cmsSetDeviceClass(p.get(), cmsSigOutputClass);
  cmsSetColorSpace(p.get(), cmsSigCmyData);
  cmsSetPCS(p.get(), cmsSigLabData);
  // Builds a pipeline holding one colour table. The table needs out * grid^in entries: 3 * 9^3 =
  // 2187 for A2B, 3 * 17^3 = 14739 for B2A and 9^3 = 729 for the gamut table. A shorter vector
  // would make Little CMS read past its end.
  auto clut = [&](int in, int out, int grid) {
    oracle::Pipeline l(cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out)));
    size_t n = size_t(out);
    for (int k = 0; k < in; ++k) n *= size_t(grid);
    std::vector<cmsUInt16Number> t(n);
    // Random nodes leave no symmetry in the table, so swapped channels or a wrong interpolation
    // order show up as large differences.
    for (auto& v : t) v = cmsUInt16Number(rng() % 65536);
    cmsPipelineInsertStage(l.get(), cmsAT_END,
                           cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(grid), cmsUInt32Number(in),
                                                  cmsUInt32Number(out), t.data()));
    return l;
  };
  oracle::Pipeline a2b = clut(3, 3, 9), b2a = clut(3, 3, 17), gamt = clut(3, 1, 9);
  // cmsWriteTag keeps its own copy of the data, so the pipelines may go out of scope afterwards,
  // and the one text object below can be written under two signatures and then freed.
  cmsWriteTag(p.get(), cmsSigAToB0Tag, a2b.get());
  cmsWriteTag(p.get(), cmsSigBToA0Tag, b2a.get());
  cmsWriteTag(p.get(), cmsSigGamutTag, gamt.get());
  // Linking stores no second table: the saved directory entry gets the offset of the tag it links
  // to. The sharing test depends on this.
  cmsLinkTag(p.get(), cmsSigAToB1Tag, cmsSigAToB0Tag);
  cmsLinkTag(p.get(), cmsSigAToB2Tag, cmsSigAToB0Tag);
  cmsLinkTag(p.get(), cmsSigBToA1Tag, cmsSigBToA0Tag);
  cmsLinkTag(p.get(), cmsSigBToA2Tag, cmsSigBToA0Tag);
  cmsWriteTag(p.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "lut output");
  cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, mlu);
  cmsWriteTag(p.get(), cmsSigCopyrightTag, mlu);
  cmsMLUfree(mlu);
  return oracle::Save(p.get());
}

TEST(Profile, LutOutputProfileSharesLinkedTablesAndEvaluatesLikeLittleCms) {
  std::mt19937 rng(9);
  Bytes bytes = LutOutputProfile(rng);
  ICC_Profile ours;
  ASSERT_EQ(ours.Load(bytes.data(), -1, uint32_t(bytes.size())), 0);
  EXPECT_EQ(ours.ClassCode(), 8);
  const ICC_prfBase* cls = ours.ActiveClass();
  // These compare pointers, not contents: directory entries with the same offset must end up as
  // one table object in memory.
  EXPECT_EQ(cls->LutTag(ICC_prfBase::kA2B1), cls->LutTag(ICC_prfBase::kA2B0));
  EXPECT_EQ(cls->LutTag(ICC_prfBase::kB2A2), cls->LutTag(ICC_prfBase::kB2A0));
  // 17 can only come from the B2A table, since the A2B and gamut tables were both built with 9
  // grid points. The precision of 2 matches tables of 16-bit entries.
  EXPECT_EQ(ours.GetB2AGridPoints(), 17);
  EXPECT_EQ(ours.GetB2APrecision(), 2);

  oracle::Profile p(Open(bytes));
  // The pipeline belongs to the open profile, so it is not freed here and p must outlive its use.
  auto* a2b = static_cast<cmsPipeline*>(cmsReadTag(p.get(), cmsSigAToB0Tag));
  ASSERT_TRUE(a2b);
  std::vector<float> px = RandomPixels(rng, 100, 3);
  for (int i = 0; i < 100; ++i) {
    float in[3] = {px[size_t(4 * i)], px[size_t(4 * i + 1)], px[size_t(4 * i + 2)]}, raw[3];
    cmsPipelineEvalFloat(in, raw, a2b);
    float lab[4] = {in[0], in[1], in[2], 0};
    ASSERT_EQ(ours.DeviceToPCS(icc_sig::kCmy, lab, 1, icc_sig::kLab), 0);
    // Version 2 Lab in 16 bits: L = v * 100 / 65280, a = v / 256 - 128.
    EXPECT_NEAR(lab[0], raw[0] * 65535.0 * 100.0 / 65280.0, 0.02);
    // The pipeline returns table values as 0 to 1, and multiplying by 65535 recovers the 16-bit
    // number. A stored 32768 gives 32768 / 256 - 128 = 0, the neutral point.
    EXPECT_NEAR(lab[1], raw[1] * 65535.0 / 256.0 - 128.0, 0.05);
    EXPECT_NEAR(lab[2], raw[2] * 65535.0 / 256.0 - 128.0, 0.05);
  }
  float inverse[4] = {50, 10, -10, 0};
  EXPECT_EQ(ours.PCSToDevice(icc_sig::kLab, inverse, 1, icc_sig::kCmy), 0);
  float* samples = nullptr;
  int count = 0;
  ICC_prfBase* active = ours.ActiveClass();
  ASSERT_EQ(active->SampleInverse(1, 0, icc_sig::kCmy, icc_sig::kLab, &samples, &count), 0);
  // SampleInverse hands over an array that the caller must release, so ownership is taken before
  // the next checks can leave the test.
  std::unique_ptr<float[]> own(samples);
  // One sample for each node of the 17-point B2A grid: 17^3 = 4913. Each takes four floats, hence
  // the 4 * count in the loop, and each value must be a whole number.
  EXPECT_EQ(count, 4913);
  for (int i = 0; i < 4 * count; ++i) ASSERT_EQ(samples[i], std::floor(samples[i]));
  float g[4] = {50, 0, 0, 0};
  EXPECT_EQ(active->EvaluateGamut(g, 1), 0);
}

// ---- identification on assembled profiles ----------------------------------

using oracle::TagBlob;

// The type's own writer produces the tag bytes. Serialize returns a new array and stores its
// length in n; the bytes are copied out before the array is freed. The text and table helpers
// below work the same way.
Bytes XyzTag(float x, float y, float z) {
  ICC_ttpXYZ t;
  const float v[3] = {x, y, z};
  t.SetValues(1, v);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> b(t.Serialize(&n));
  return Bytes(b.get(), b.get() + n);
}

Bytes TextTag(const char* s) {
  ICC_ttpText t;
  t.SetText(s);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> b(t.Serialize(&n));
  return Bytes(b.get(), b.get() + n);
}

Bytes DescTag(const char* s) {
  ICC_ttpTextDesc t;
  t.SetStrings(s, "", "", 0, 0);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> b(t.Serialize(&n));
  return Bytes(b.get(), b.get() + n);
}

// A 'curv' tag written by hand: type signature, four reserved bytes, entry count, then the
// entries, 14 bytes in all. With a count of 1 the single entry is a gamma in 8.8 fixed point:
// 0x0233 is 563 / 256, about 2.2, and 0x0100 is exactly 1.
Bytes GammaTag(uint16_t g) {
  Bytes t(14, 0);
  ICC_StoreBE32(&t[0], ICC_Sig("curv"));
  ICC_StoreBE32(&t[8], 1);
  ICC_StoreBE16(&t[12], g);
  return t;
}

Bytes Lut16Tag(int in, int out) {
  ICC_supLut l;
  l.InitLut8_16(2, uint8_t(in), uint8_t(out), 2);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> b(l.Serialize(&n));
  return Bytes(b.get(), b.get() + n);
}

// Fixed-point values after an eight-byte tag header, where 0x10000 is 1.0. With nine values the
// ones fall at indices 0, 4 and 8, the diagonal of a 3x3 identity matrix. Other counts give a tag
// of the wrong size for a matrix.
Bytes Sf32Tag(int count) {
  Bytes t(8 + 4 * size_t(count), 0);
  ICC_StoreBE32(&t[0], ICC_Sig("sf32"));
  for (int i = 0; i < count; ++i) ICC_StoreBE32(&t[8 + 4 * size_t(i)], i % 4 == 0 ? 0x10000 : 0);
  return t;
}

// A complete matrix and curve profile of nine tags. The three colorant columns add up to about
// (0.9643, 1.0, 0.8251), so full RGB lands on the D50 white also given in wtpt.
std::vector<TagBlob> MatrixTags() {
  return {{ICC_Sig("desc"), DescTag("matrix")},          {ICC_Sig("rXYZ"), XyzTag(0.4361f, 0.2225f, 0.0139f)},
          {ICC_Sig("gXYZ"), XyzTag(0.3851f, 0.7169f, 0.0971f)}, {ICC_Sig("bXYZ"), XyzTag(0.1431f, 0.0606f, 0.7141f)},
          {ICC_Sig("rTRC"), GammaTag(0x0233)},           {ICC_Sig("gTRC"), GammaTag(0x0233)},
          {ICC_Sig("bTRC"), GammaTag(0x0233)},           {ICC_Sig("wtpt"), XyzTag(0.9642f, 1.0f, 0.8249f)},
          {ICC_Sig("cprt"), TextTag("none")}};
}

// Folds a refused load into class code 0, so one number tells both whether a profile loaded and
// what it was taken for. The profile is passed in by the caller, who can then inspect it.
int LoadCode(const Bytes& b, ICC_Profile& p) {
  if (p.Load(b.data(), -1, uint32_t(b.size()))) return 0;
  return p.ClassCode();
}

TEST(Profile, IdentificationRules) {
  const uint32_t scnr = ICC_Sig("scnr"), mntr = ICC_Sig("mntr"), prtr = ICC_Sig("prtr"), abst = ICC_Sig("abst"),
                 spac = ICC_Sig("spac");
  // Both lists are taken by value, so adding tags for one case leaves the shared lists unchanged
  // for the next.
  auto with = [](std::vector<TagBlob> t, std::vector<TagBlob> more) {
    t.insert(t.end(), more.begin(), more.end());
    return t;
  };
  std::vector<TagBlob> common = {{ICC_Sig("desc"), DescTag("d")}, {ICC_Sig("wtpt"), XyzTag(0.9642f, 1, 0.8249f)},
                                 {ICC_Sig("cprt"), TextTag("c")}};
  std::vector<TagBlob> outputLuts;
  // ICC_Sig is given a character array of five here, but the loop variable is only a pointer. The
  // cast restores the array type and holds only while each string has exactly four characters plus
  // its terminator.
  for (const char* s : {"A2B0", "A2B1", "A2B2"}) outputLuts.push_back({ICC_Sig(*reinterpret_cast<const char(*)[5]>(s)), Lut16Tag(4, 3)});
  for (const char* s : {"B2A0", "B2A1", "B2A2"}) outputLuts.push_back({ICC_Sig(*reinterpret_cast<const char(*)[5]>(s)), Lut16Tag(3, 4)});
  outputLuts.push_back({ICC_Sig("gamt"), Lut16Tag(3, 1)});
  std::vector<TagBlob> noA2B2 = outputLuts;
  // Index 2 is A2B2 because of the order in which the loop above added the tables; reordering that
  // list would remove a different one.
  noA2B2.erase(noA2B2.begin() + 2);
  // Each row gives the header fields, the tags and the expected class code, with 0 for a refusal.
  // The refused rows mostly differ from an accepted one in a single respect, such as a missing
  // A2B2 or chad, or a table with four inputs for three-channel data, so each pins down one rule.
  struct Case {
    const char* name;
    uint32_t cls, space, pcs;
    std::vector<TagBlob> tags;
    int code;
  } cases[] = {
      {"display matrix with LUTs too", mntr, icc_sig::kRgb, icc_sig::kXyz,
       with(MatrixTags(), {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}, {ICC_Sig("B2A0"), Lut16Tag(3, 3)}}), 5},
      {"input matrix", scnr, icc_sig::kRgb, icc_sig::kXyz, MatrixTags(), 2},
      {"input matrix with Lab PCS", scnr, icc_sig::kRgb, icc_sig::kLab, MatrixTags(), 0},
      {"no tags", mntr, icc_sig::kRgb, icc_sig::kXyz, {}, 0},
      {"output CMYK", prtr, icc_sig::kCmyk, icc_sig::kLab, with(common, outputLuts), 8},
      {"output CMYK without A2B2", prtr, icc_sig::kCmyk, icc_sig::kLab, with(common, noA2B2), 0},
      {"output grey", prtr, icc_sig::kGray, icc_sig::kXyz, with(common, {{ICC_Sig("kTRC"), GammaTag(0x0100)}}), 7},
      {"abstract without chad", abst, icc_sig::kLab, icc_sig::kLab, with(common, {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}}),
       0},
      {"abstract with chad", abst, icc_sig::kLab, icc_sig::kLab,
       with(common, {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}, {ICC_Sig("chad"), Sf32Tag(9)}}), 11},
      {"colour space", spac, icc_sig::kRgb, icc_sig::kLab,
       with(common, {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}, {ICC_Sig("B2A0"), Lut16Tag(3, 3)}}), 6},
      {"input LUT", scnr, icc_sig::kRgb, icc_sig::kLab, with(common, {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}}), 3},
      {"LUT channels disagree", scnr, icc_sig::kRgb, icc_sig::kLab, with(common, {{ICC_Sig("A2B0"), Lut16Tag(4, 3)}}),
       0},
      {"4CLR output", prtr, icc_sig::k4Clr, icc_sig::kLab, with(common, outputLuts), 8},
  };
  for (const Case& c : cases) {
    ICC_Profile p;
    EXPECT_EQ(LoadCode(oracle::Assemble(c.cls, c.space, c.pcs, c.tags), p), c.code) << c.name;
    if (c.code == 0) {
      EXPECT_STREQ(p.Name(), "null") << c.name;
      EXPECT_EQ(p.Serial(), 0u) << c.name;
    }
  }

  ICC_Profile clr;
  ASSERT_EQ(LoadCode(oracle::Assemble(prtr, icc_sig::k4Clr, icc_sig::kLab, with(common, outputLuts)), clr), 8);
  // A 4CLR profile loads under the same class code as CMYK and from then on reports CMYK as its
  // device space, so callers must use GetDeviceSpace and not the header value.
  EXPECT_EQ(clr.GetDeviceSpace(), icc_sig::kCmyk);

  ICC_Profile abstract;
  ASSERT_EQ(LoadCode(oracle::Assemble(abst, icc_sig::kLab, icc_sig::kLab,
                                      with(common, {{ICC_Sig("A2B0"), Lut16Tag(3, 3)}, {ICC_Sig("chad"), Sf32Tag(9)}})),
                     abstract),
            11);
  float px[4] = {50, 10, 20, 0};
  EXPECT_EQ(abstract.DeviceToPCS(icc_sig::kLab, px, 1, icc_sig::kLab), 0);
  EXPECT_EQ(px[0], 50.0f);
  EXPECT_EQ(px[1], 10.0f);
}

TEST(Profile, DirectoryLimitsIntentAndPcsRequests) {
  // The nine matrix tags are padded to exactly 100 entries, the largest directory accepted. The
  // filler repeats one unknown signature, so the test also shows that unknown and duplicate tags
  // do not cause a refusal.
  std::vector<TagBlob> tags = MatrixTags();
  while (tags.size() < 100) tags.push_back({ICC_Sig("zzzz"), TextTag("filler")});
  ICC_Profile hundred;
  EXPECT_EQ(LoadCode(oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, tags), hundred), 5);
  // One entry more, 101, and the whole profile is refused rather than cut down to the limit.
  tags.push_back({ICC_Sig("zzzz"), TextTag("filler")});
  ICC_Profile many;
  EXPECT_EQ(LoadCode(oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, tags), many), 0);

  Bytes b = oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, MatrixTags());
  // Offset 64 of an ICC header holds the rendering intent as a big-endian number; the profile
  // takes its starting intent from there.
  ICC_StoreBE32(&b[64], 1);
  ICC_Profile p;
  ASSERT_EQ(LoadCode(b, p), 5);
  EXPECT_EQ(p.GetIntent(), 1u);
  // SetIntent returns the intent it replaces, here the 1 from the header, not the new one.
  EXPECT_EQ(p.SetIntent(2), 1u);
  // Intent 2 without A2B2 runs the matrix path.
  float viaLut[4] = {0.5f, 0.5f, 0.5f, 0}, viaMatrix[4] = {0.5f, 0.5f, 0.5f, 0};
  p.DeviceToPCS(icc_sig::kRgb, viaLut, 1, icc_sig::kXyz);
  // The cast relies on class code 5, asserted above. Calling the matrix step directly gives the
  // expected result, and the comparison is exact because both routes should run the same
  // arithmetic.
  static_cast<ICC_prf3ComMat*>(p.ActiveClass())->ApplyMatrixTRC(viaMatrix, 1);
  EXPECT_EQ(0, std::memcmp(viaLut, viaMatrix, sizeof viaLut));
  float lab[4] = {0.5f, 0.5f, 0.5f, 0};
  // The profile's connection space is XYZ, so a Lab request must equal the matrix result passed
  // through CMS_XYZToLabArray with the D50 white, bit for bit.
  EXPECT_EQ(p.DeviceToPCS(icc_sig::kRgb, lab, 1, icc_sig::kLab), 0);
  float xyz[4] = {viaMatrix[0], viaMatrix[1], viaMatrix[2], 0};
  CMS_XYZToLabArray(xyz, 1, kICC_D50);
  EXPECT_EQ(0, std::memcmp(lab, xyz, sizeof lab));
  float rgb[4] = {0.5f, 0.5f, 0.5f, 0};
  // RGB is no connection space, so asking for it as the target returns 1.
  EXPECT_EQ(p.DeviceToPCS(icc_sig::kRgb, rgb, 1, icc_sig::kRgb), 1);

  Bytes bad = b;
  // Offset 36 holds the 'acsp' signature that every ICC file carries; changing one letter is
  // enough for a refusal.
  bad[36] = 'x';
  ICC_Profile notAcsp;
  EXPECT_EQ(LoadCode(bad, notAcsp), 0);

  // A chad of six values is dropped; the profile still loads.
  std::vector<TagBlob> six = MatrixTags();
  six.push_back({ICC_Sig("chad"), Sf32Tag(6)});
  ICC_Profile dropped;
  ASSERT_EQ(LoadCode(oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, six), dropped), 5);
  EXPECT_EQ(dropped.ActiveClass()->Chad(), nullptr);
}

TEST(Profile, TagListShares) {
  ICC_TagList list;
  ASSERT_EQ(list.Allocate(4), 0);
  const uint8_t data[3] = {1, 2, 3};
  ASSERT_EQ(list.SetData(1, data, 3), 0);
  // With null data the third argument is not a size but the index of the entry to share. Entry 3
  // then reports the size of entry 1, which is 3, and the same pointer.
  ASSERT_EQ(list.SetData(3, nullptr, 1), 0);
  EXPECT_EQ(list.At(3).size, 3u);
  EXPECT_EQ(list.Data(3), list.Data(1));
  // Entry 3 already shares entry 1, so linking 1 back to 3 would leave neither with data of its
  // own. The call returns 1.
  EXPECT_EQ(list.SetData(1, nullptr, 3), 1);
  // Four entries have indices 0 to 3, so 4 is the first one out of range.
  EXPECT_EQ(list.SetSignature(4, 1), 1);
  // Allocating zero entries succeeds and empties the list.
  EXPECT_EQ(list.Allocate(0), 0);
  EXPECT_EQ(list.Count(), 0u);
}

// ---- builds and export -----------------------------------------------------

// A profile file from an export: header, tag table, each blob at a four-byte
// boundary, shared entries pointing at one copy.
Bytes WriteProfile(const ICC_TagList& list, uint32_t cls, uint32_t space, uint32_t pcs) {
  std::vector<TagBlob> blobs;
  // Data and At(i).size also work for a linked entry, giving the bytes of the entry it shares, so
  // links need no special handling here.
  for (uint32_t i = 0; i < list.Count(); ++i)
    blobs.push_back({list.At(i).signature, Bytes(list.Data(i), list.Data(i) + list.At(i).size)});
  return oracle::Assemble(cls, space, pcs, blobs);
}

TEST(Profile, BuiltMatrixProfileExportsTagsLittleCmsReads) {
  ICC_MatrixTagSet set;
  set.desc.SetText("built matrix", "", "", 0, 0);
  const float r[3] = {0.4361f, 0.2225f, 0.0139f}, g[3] = {0.3851f, 0.7169f, 0.0971f},
              b[3] = {0.1431f, 0.0606f, 0.7141f}, w[3] = {0.9642f, 1.0f, 0.8249f};
  set.rXYZ.SetValues(1, r);
  set.gXYZ.SetValues(1, g);
  set.bXYZ.SetValues(1, b);
  set.wtpt.SetValues(1, w);
  set.cprt.SetText("no copyright");
  ICC_UINT16Vector curve;
  curve.Resize(256);
  // A 2.2 power curve sampled at 256 points in 16 bits: entry 0 is 0, entry 128 is about 14386 and
  // entry 255 is 65535. Rounding to nearest avoids the downward bias that plain truncation would
  // give.
  for (int i = 0; i < 256; ++i) curve.Set(i, int(std::lround(std::pow(i / 255.0, 2.2) * 65535)));
  set.rTRC.SetFromVector(curve);
  set.gTRC.SetFromVector(curve);
  set.bTRC.SetFromVector(curve);
  ICC_ProfileHeader h;
  h.Init();
  h.deviceClass = ICC_Sig("mntr");
  h.colourSpace = icc_sig::kRgb;
  h.pcs = icc_sig::kXyz;
  ICC_Profile built;
  ASSERT_EQ(built.BuildMatrixProfile(set, h), 0);
  EXPECT_EQ(built.ClassCode(), 5);
  // A built profile has no file path, so the build gives it this fixed name.
  EXPECT_STREQ(built.Name(), "sample - 3cm.icc");

  ICC_TagList list;
  ASSERT_EQ(built.ActiveClass()->ExportTags(list), 0);
  Bytes file = WriteProfile(list, ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz);
  oracle::Profile lp(Open(file));
  ASSERT_TRUE(lp);
  oracle::Profile xyz(cmsCreateXYZProfile());
  Transform t(cmsCreateTransform(lp.get(), TYPE_RGB_FLT, xyz.get(), TYPE_XYZ_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
  ASSERT_TRUE(t);
  // Our own loader reads the exported bytes too, so the test covers three views of one profile: as
  // built, as Little CMS reads it and as we read it back.
  ICC_Profile reread;
  ASSERT_EQ(reread.Load(file.data(), -1, uint32_t(file.size())), 0);
  std::mt19937 rng(4);
  for (int i = 0; i < 100; ++i) {
    float rgb[3] = {float(rng() % 1001) / 1000, float(rng() % 1001) / 1000, float(rng() % 1001) / 1000}, ref[3];
    cmsDoTransform(t.get(), rgb, ref, 1);
    float a[4] = {rgb[0], rgb[1], rgb[2], 0}, c[4] = {rgb[0], rgb[1], rgb[2], 0};
    built.DeviceToPCS(icc_sig::kRgb, a, 1, icc_sig::kXyz);
    reread.DeviceToPCS(icc_sig::kRgb, c, 1, icc_sig::kXyz);
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(a[k], ref[k], 2e-4);
      // Not an exact match, because the export stores the XYZ values in fixed point, in steps of 1
      // / 65536.
      ASSERT_NEAR(c[k], a[k], 1e-4);
    }
  }

  // A refused build leaves the profile as it was.
  ICC_ProfileHeader cmyk = h;
  cmyk.colourSpace = icc_sig::kCmyk;
  // The matrix set describes a three-channel device, so a CMYK header does not fit it. The class
  // code checked next shows that the earlier build is still active.
  EXPECT_EQ(built.BuildMatrixProfile(set, cmyk), 1);
  EXPECT_EQ(built.ClassCode(), 5);
}

TEST(Profile, BuiltOutputProfileSharesMissingIntentsAndExports) {
  ICC_OutputTagSet set;
  set.desc.SetText("built output", "", "", 0, 0);
  const float w[3] = {0.9642f, 1.0f, 0.8249f};
  set.wtpt.SetValues(1, w);
  set.cprt.SetText("none");
  // Only the first table of each direction is filled. Channel counts must fit the header: four
  // device channels to three Lab values, three back to four, and three to one for the gamut table.
  ASSERT_EQ(set.A2B0.InitLut8_16(2, 4, 3, 3), 0);
  ASSERT_EQ(set.B2A0.InitLut8_16(2, 3, 4, 5), 0);
  ASSERT_EQ(set.gamt.InitLut8_16(2, 3, 1, 3), 0);
  ICC_ProfileHeader h;
  h.Init();
  h.deviceClass = ICC_Sig("prtr");
  h.colourSpace = icc_sig::kCmyk;
  h.pcs = icc_sig::kLab;
  ICC_Profile p;
  ASSERT_EQ(p.BuildOutputProfile(set, h), 0);
  EXPECT_EQ(p.ClassCode(), 8);
  EXPECT_EQ(p.ActiveClass()->LutTag(ICC_prfBase::kA2B2), p.ActiveClass()->LutTag(ICC_prfBase::kA2B0));
  ICC_TagList list;
  ASSERT_EQ(p.ActiveClass()->ExportTags(list), 0);
  ASSERT_EQ(list.Count(), 10u);
  EXPECT_EQ(list.At(3).signature, ICC_Sig("gamt"));
  EXPECT_EQ(list.Link(5), 4);  // A2B1 shares A2B0
  Bytes file = WriteProfile(list, ICC_Sig("prtr"), icc_sig::kCmyk, icc_sig::kLab);
  oracle::Profile lp(Open(file));
  ASSERT_TRUE(lp);
  // B2A2 was never filled in the set, yet the exported file has to carry it, because the loader
  // refuses an output profile that lacks one of the intents.
  EXPECT_TRUE(cmsIsTag(lp.get(), cmsSigBToA2Tag));
  ICC_Profile reread;
  EXPECT_EQ(reread.Load(file.data(), -1, uint32_t(file.size())), 0);
  EXPECT_EQ(reread.ClassCode(), 8);

  ICC_OutputTagSet wrong;
  wrong.desc.SetText("x", "", "", 0, 0);
  ASSERT_EQ(wrong.A2B0.InitLut8_16(2, 3, 3, 3), 0);  // 3 inputs for CMYK
  EXPECT_EQ(p.BuildOutputProfile(wrong, h), 1);
  EXPECT_EQ(p.ClassCode(), 8);
}

// ---- bad input -------------------------------------------------------------

// Truncated and mutated profiles through the public loader: every outcome is
// a clean 0 or 1, and a profile that loads still converts.
TEST(ProfileFuzz, TruncatedAndMutatedProfilesAreRefusedCleanly) {
  // One generator with a fixed seed drives the table contents, the edits and the test pixels, so a
  // failure repeats exactly. Adding or removing a draw changes everything that comes after it.
  std::mt19937 rng(2024);
  std::vector<Bytes> seeds = {SRGB(2.1), SRGB(4.3), Gray(2.1), LutOutputProfile(rng),
                              oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, MatrixTags())};
  int loaded = 0, refused = 0;
  // A fatal assertion inside the lambda leaves only that attempt, so the loops carry on with the
  // next input after a failure.
  auto attempt = [&](const Bytes& b) {
    ICC_Profile p;
    int r = p.Load(b.empty() ? nullptr : b.data(), -1, uint32_t(b.size()));
    ASSERT_TRUE(r == 0 || r == 1);
    if (r == 0) {
      ++loaded;
      float px[16];
      for (float& v : px) v = float(rng() % 1000) / 999.0f;
      // The results are ignored on purpose: damaged tables may give odd colours or a refused
      // conversion. The sixteen floats hold the four pixels that are asked for, at four floats
      // each.
      p.DeviceToPCS(p.GetDeviceSpace(), px, 4, icc_sig::kLab);
      p.PCSToDevice(icc_sig::kLab, px, 4, p.GetDeviceSpace());
    } else {
      ++refused;
    }
  };
  for (const Bytes& seed : seeds) {
    // The step limits each seed to at most 300 prefixes whatever its size: 3000 bytes give a step
    // of 11 and 273 prefixes. The first is empty, and the full length is never reached.
    for (size_t n = 0; n < seed.size(); n += 1 + seed.size() / 300) attempt(Bytes(seed.begin(), seed.begin() + n));
    for (int trial = 0; trial < 300; ++trial) {
      Bytes b = seed;
      const int edits = 1 + int(rng() % 4);
      for (int e = 0; e < edits; ++e) {
        // Aim at the header and tag table (counts, offsets, sizes) as often
        // as at the tag data.
        size_t at = rng() % 2 ? rng() % std::min<size_t>(b.size(), 132 + 12 * 12) : rng() % b.size();
        // A single flipped bit makes small changes, 0xFF pushes counts and offsets towards their
        // largest values, and a random byte covers the rest. Up to four such edits are combined in
        // one trial.
        switch (rng() % 3) {
          case 0: b[at] ^= uint8_t(1u << (rng() % 8)); break;
          case 1: b[at] = 0xFF; break;
          default: b[at] = uint8_t(rng()); break;
        }
      }
      attempt(b);
    }
  }
  // Guards the test itself: if every input were refused, the conversions would never run, and if
  // none were, the edits would not be reaching the checks in the loader.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
