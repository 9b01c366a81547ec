// Curve, description, text, sequence, s15Fixed16 and XYZ tags, read from tags
// that Little CMS wrote and read back by Little CMS after we serialised them.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/cmm/icc_curve_tags.h"
#include "colour/cmm/icc_text_tags.h"
#include "colour/cmm/tests/lcms_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a gray profile around the curve and returns the raw bytes of its TRC tag. The version
// picks the tag type: from version 4 on Little CMS stores a parametric curve as 'para', and below
// that it writes 'curv'. It must therefore be set before the save. The curve stays with the
// caller, because the profile takes a duplicate.
Bytes GrayProfileTRC(cmsToneCurve* curve, double version) {
  oracle::Profile p(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsSetProfileVersion(p.get(), version);
  return oracle::TagBytes(oracle::Save(p.get()), cmsSigGrayTRCTag);
}

// Little CMS's own reading of a tone curve tag in a profile we assembled.
oracle::Curve ReadBackTRC(const Bytes& tag) {
  // kTRC is the signature behind cmsSigGrayTRCTag, so the tag bytes go in under the name they are
  // looked up by below.
  Bytes prof = oracle::Assemble(ICC_Sig("mntr"), icc_sig::kGray, icc_sig::kXyz, {{ICC_Sig("kTRC"), tag}});
  oracle::Profile p(cmsOpenProfileFromMem(prof.data(), cmsUInt32Number(prof.size())));
  if (!p) return nullptr;
  auto* c = static_cast<cmsToneCurve*>(cmsReadTag(p.get(), cmsSigGrayTRCTag));
  // The pointer from cmsReadTag belongs to the profile, which closes when this function returns,
  // so the caller gets a duplicate. A null result means that the profile did not open or the tag
  // could not be read, and callers assert on it.
  return oracle::Curve(c ? cmsDupToneCurve(c) : nullptr);
}

// Runs one pixel of four floats through the curve. The curve works on the first float; 1 is the
// pixel count and 4 the stride in floats. A status of 0 is success, and a failure is reported
// without ending the calling test.
float Forward(const ICC_supCurve& c, float x) {
  float px[4] = {x, 0, 0, 0};
  EXPECT_EQ(c.Apply(px, 1, 4), 0);
  return px[0];
}

// The same one-pixel path as Forward, through the inverse. The argument is a curve output in 0..1,
// not a table unit.
float Inverse(const ICC_supCurve& c, float y) {
  float px[4] = {y, 0, 0, 0};
  EXPECT_EQ(c.ApplyInverse(px, 1, 4), 0);
  return px[0];
}

TEST(CurveTags, ParametricCurvesOfEveryTypeMatchLittleCms) {
  struct Case {
    const char* name;
    // Little CMS numbers these curves from 1, one above the ICC function type named in the case,
    // hence the c.lcmsType - 1 further down.
    int lcmsType;
    // Sized for type 4, the longest with seven parameters; shorter lists leave the remaining
    // places at zero.
    double p[7];
  } cases[] = {
      {"type 0 gamma", 1, {2.2}},
      {"type 1", 2, {2.4, 1.1, -0.1}},
      {"type 2", 3, {2.2, 0.95, 0.05, 0.04}},
      {"type 3 sRGB", 4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}},
      {"type 4", 5, {2.2, 0.9, 0.1, 0.3, 0.1, 0.02, 0.0158}},
  };
  for (const Case& c : cases) {
    oracle::Curve built(cmsBuildParametricToneCurve(nullptr, c.lcmsType, c.p));
    // Version 4.3 makes Little CMS keep the curve parametric; the next assertion depends on it.
    Bytes tag = GrayProfileTRC(built.get(), 4.3);
    ASSERT_EQ(ICC_LoadBE32(tag.data()), ICC_Sig("para")) << c.name;
    ICC_supCurve ours;
    // Twelve bytes of signature, reserved word, function type and padding, then four bytes per
    // s15Fixed16 parameter. The sRGB case has five parameters, so Read must report 12 + 4 * 5 = 32
    // bytes.
    const uint32_t want = 12 + 4 * uint32_t(ICC_ttpParaCurve::ParamCountFor(unsigned(c.lcmsType - 1)));
    // The -1 stands where a file descriptor could go, so the bytes come from the pointer. The
    // result is the number of bytes used, with 0 for a refusal.
    ASSERT_EQ(ours.Read(tag.data(), -1, uint32_t(tag.size())), want) << c.name;
    oracle::Curve ref = ReadBackTRC(tag);  // the same quantised parameters
    ASSERT_TRUE(ref) << c.name;
    // Steps of 1/64 are exact in a float, so both libraries get the same x. The reference has to
    // be the curve read back from the tag: parameters are stored in steps of 1/65536, about
    // 1.5e-5, and that rounding alone could exceed the 2e-6 tolerance.
    for (int i = 0; i <= 64; ++i) {
      float x = float(i) / 64.0f;
      float y = Forward(ours, x);
      EXPECT_NEAR(y, cmsEvalToneCurveFloat(ref.get(), x), 2e-6) << c.name << " x=" << x;
      // The analytic inverse takes every output back to its input where the
      // curve is not flat (type 1 is 0 below -b/a).
      if (x >= 0.1f) {
        // For type 1 the flat part ends at 0.1 / 1.1, about 0.091. The first x tested here is
        // 7/64, about 0.109, which lies on the rising part.
        EXPECT_NEAR(Inverse(ours, y), x, 2e-5) << c.name << " y=" << y;
      }
    }
    // A para curve serialises to nothing.
    uint32_t n = 1234;
    // The marker value 1234 shows that a null result also leaves the size argument untouched, so a
    // caller must test the pointer and not the size.
    EXPECT_EQ(ours.Serialize(&n), nullptr);
    EXPECT_EQ(n, 1234u);
  }
}

TEST(CurveTags, SampledAndGammaCurvesMatchLittleCmsAndRoundTrip) {
  std::vector<cmsUInt16Number> table(256);
  // A 1.8 power curve rounded to 16 bits, the precision in which the tag stores it, so the tag
  // holds these same numbers.
  for (int i = 0; i < 256; ++i) table[size_t(i)] = cmsUInt16Number(std::lround(std::pow(i / 255.0, 1.8) * 65535));
  oracle::Curve tab(cmsBuildTabulatedToneCurve16(nullptr, 256, table.data()));
  oracle::Curve gamma(cmsBuildGamma(nullptr, 2.2));
  for (cmsToneCurve* src : {tab.get(), gamma.get()}) {
    // Below version 4 both sources become 'curv': the table with its 256 entries, the pure gamma
    // as a single entry in 1/256 units.
    Bytes tag = GrayProfileTRC(src, 2.1);
    ASSERT_EQ(ICC_LoadBE32(tag.data()), ICC_Sig("curv"));
    ICC_supCurve ours;
    ASSERT_GT(ours.Read(tag.data(), -1, uint32_t(tag.size())), 0u);
    uint32_t n = 0;
    // Serialize hands over a new array that the caller must release with delete[], hence the array
    // form of unique_ptr.
    std::unique_ptr<uint8_t[]> out(ours.Serialize(&n));
    ASSERT_TRUE(out);
    // The entry count sits at byte 8. The table gives 12 + 2 * 256 = 524 bytes and the gamma 12 +
    // 2 * 1 = 14.
    ASSERT_EQ(n, 12 + 2 * ICC_LoadBE32(&tag[8]));
    EXPECT_EQ(0, std::memcmp(out.get(), tag.data(), n));
    oracle::Curve ref = ReadBackTRC(Bytes(out.get(), out.get() + n));
    ASSERT_TRUE(ref);
    for (int i = 0; i <= 100; ++i) {
      float x = float(i) / 100.0f;
      // Little CMS evaluates tables on 16-bit inputs.
      EXPECT_NEAR(Forward(ours, x), cmsEvalToneCurveFloat(ref.get(), x), 3.0 / 65535) << x;
    }
  }
}

// Assembles a 'curv' tag: signature at 0, a zero reserved word, the count at 8, then big-endian
// 16-bit entries from 12. No padding is added, so three entries give 18 bytes.
Bytes CurvTag(std::vector<uint16_t> entries) {
  Bytes t(12 + 2 * entries.size());
  ICC_StoreBE32(&t[0], ICC_Sig("curv"));
  ICC_StoreBE32(&t[8], uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) ICC_StoreBE16(&t[12 + 2 * i], entries[i]);
  return t;
}

TEST(CurveTags, SampledEdgeCases) {
  ICC_ttpCurve identity;
  // A count of zero means the identity curve, and the 12 header bytes are the whole tag.
  Bytes empty = CurvTag({});
  EXPECT_EQ(identity.Read(empty.data(), 0, uint32_t(empty.size())), 12u);  // descriptor 0 is memory
  // Two pixels with a stride of 4, so the values sit at 0 and 4. The identity does not clamp: -2
  // has to come back as -2 after both directions, bit for bit.
  float px[8] = {0.3f, 9, 9, 9, -2.0f, 9, 9, 9};
  identity.Apply(px, 2, 4);
  identity.ApplyInverse(px, 2, 4);
  EXPECT_EQ(px[0], 0.3f);
  EXPECT_EQ(px[4], -2.0f);

  // A single entry is a gamma in 1/256 units, not a sample. 0x0100 is 256 / 256 = 1, and 0x0233 is
  // 563 / 256 = 2.19921875, which a float holds exactly, so equality can be asked for.
  struct {
    uint16_t entry;
    float gamma;
  } gammas[] = {{0x0100, 1.0f}, {0x0233, 563.0f / 256.0f}};
  for (auto& g : gammas) {
    ICC_ttpCurve c;
    Bytes t = CurvTag({g.entry});
    ASSERT_EQ(c.Read(t.data(), -1, uint32_t(t.size())), 14u);
    EXPECT_EQ(c.Gamma(), g.gamma);
  }

  ICC_ttpCurve two;
  Bytes t2 = CurvTag({0, 65535});
  ASSERT_EQ(two.Read(t2.data(), -1, uint32_t(t2.size())), 16u);
  // Two entries 0 and 65535 form a straight line over 0..1. Unlike the identity, a sampled curve
  // clamps its input: -0.5 gives 0, 2 gives 1, and NaN ends at 0.
  struct {
    float x, y;
  } fwd[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {2.0f, 1.0f}, {NAN, 0.0f}};
  for (auto& f : fwd) EXPECT_EQ(two.Forward(f.x), f.y) << f.x;

  ICC_ttpCurve flat;
  // Entries 1 to 3 form the flat run. For the second check d = 65535 lies 64535 from each of them,
  // so entry 1 wins and segment (1,2) gives (64535 + 1) / 4 = 16134. The inverse clamps its input
  // but not its result.
  Bytes tf = CurvTag({0, 1000, 1000, 1000, 65535});
  ASSERT_GT(flat.Read(tf.data(), -1, uint32_t(tf.size())), 0u);
  // d = 1000 is nearest entry 1 (lowest index of the tie); the right-hand
  // segment (1,2) is flat, so the result is (d - e[k]) + k over n - 1.
  EXPECT_FLOAT_EQ(flat.Inverse(1000.0f / 65535.0f), 1.0f / 4.0f);
  // The last entry is never a candidate: d = 65535 extrapolates the flat run.
  EXPECT_FLOAT_EQ(flat.Inverse(1.0f), (65535.0f - 1000.0f + 1.0f) / 4.0f);
  ICC_ttpCurve ramp;
  // Strictly rising, so Inverse followed by Forward must return y. For y = 1, entry 3 is the
  // nearest candidate and its right-hand segment is taken: (65535 - 49152) / 16383 + 3 = 4, over n
  // - 1 = 4, gives 1.
  Bytes tr = CurvTag({0, 16384, 32768, 49152, 65535});
  ASSERT_GT(ramp.Read(tr.data(), -1, uint32_t(tr.size())), 0u);
  float ys[3] = {0.1f, 0.5f, 0.9f};
  for (float y : ys) EXPECT_NEAR(ramp.Forward(ramp.Inverse(y)), y, 1e-5);
  EXPECT_EQ(ramp.Inverse(1.2f), ramp.Inverse(1.0f));  // clamped to 65535 first
  EXPECT_FLOAT_EQ(ramp.Inverse(1.0f), 1.0f);

  // A stride of 0 keeps working on the same float.
  float same[4] = {0.5f, 0.7f, 0, 0};
  // Two pixels at stride 0 mean that the inverse is applied twice to same[0], so the expected
  // value is nested. same[1] must not be touched.
  ramp.ApplyInverse(same, 2, 0);
  EXPECT_NEAR(same[0], ramp.Inverse(ramp.Inverse(0.5f)), 1e-6);
  EXPECT_EQ(same[1], 0.7f);
}

// The sampled inverse as the rule states it: the nearest of entries 1 to
// n - 2 by a full scan (lowest index on a tie), then its segment.
float InverseByRule(const std::vector<uint16_t>& e, float y) {
  // Needs at least three entries, because the search starts at entry 1 and the segment choice
  // reads both of its neighbours.
  const int n = int(e.size());
  float d = y * 65535.0f;
  // Two plain comparisons let a NaN through unchanged. Later comparisons with it are false too, so
  // entry 1 and segment 0 are used and the answer is NaN.
  if (d < 0.0f) d = 0.0f;
  if (d > 65535.0f) d = 65535.0f;
  int best = 1;
  float dist = std::fabs(d - float(e[1]));
  for (int j = 2; j <= n - 2; ++j)
    if (std::fabs(d - float(e[j])) < dist) best = j, dist = std::fabs(d - float(e[j]));
  // The strict comparison sends a tie to the left segment. With {0, 32768, 65535} and y = 0.75, d
  // is 49151.25; the right neighbour is nearer, so k = 1 and the result is (16383.25 / 32767 + 1)
  // / 2, about 0.75.
  const int k = std::fabs(d - float(e[best + 1])) < std::fabs(d - float(e[best - 1])) ? best : best - 1;
  const float diff = float(int(e[k + 1]) - int(e[k]));
  // Entries are whole numbers, so the flat case means two equal entries; dividing would then be by
  // zero. The order of the float operations matters as well, since the test compares results bit
  // for bit.
  const float x = std::fabs(double(diff)) < 1e-5 ? (d - float(e[k])) + float(k) : (d - float(e[k])) / diff + float(k);
  return x / float(n - 1);
}

TEST(CurveTags, SampledInverseOfOrderedCurvesIsTheScansAnswer) {
  // Rising and falling curves (with runs of equal entries, ties between two
  // neighbours, and ends outside the order, which are never candidates),
  // the shortest tables, and an unordered one that scans.
  std::vector<std::vector<uint16_t>> curves = {
      {0, 10, 10, 10, 500, 501, 40000, 40000, 65535},
      {65535, 60000, 60000, 1000, 999, 999, 0},
      {65535, 0, 100, 100, 300, 0},
      {0, 1000, 1000, 1000, 65535},
      {7, 7, 7, 7},
      {0, 32768, 65535},
      {0, 20, 10, 30, 5, 65535},
  };
  // A realistic long table. Its first values round to 0, which gives a run of equal entries at the
  // dark end, and the reversed copy puts that run at the other end.
  std::vector<uint16_t> gamma(1024);
  for (int i = 0; i < 1024; ++i) gamma[size_t(i)] = uint16_t(std::lround(65535.0 * std::pow(i / 1023.0, 2.2)));
  curves.push_back(gamma);
  std::vector<uint16_t> falling(gamma.rbegin(), gamma.rend());
  curves.push_back(falling);
  for (const auto& e : curves) {
    ICC_ttpCurve c;
    // The temporary tag is gone after this statement while the curve is used further down, so the
    // curve has to keep its own copy of the entries.
    ASSERT_GT(c.Read(CurvTag(e).data(), -1, uint32_t(CurvTag(e).size())), 0u);
    // Both ends, values outside 0..1, a subnormal number, NaN and infinity, where a faster search
    // could part from the plain scan.
    std::vector<float> ys = {0.0f, 1.0f, -0.25f, 1.5f, 1e-40f, NAN, INFINITY};
    // Probes around each entry. An offset of 0.5 aims at the middle between neighbours one apart,
    // such as 500 and 501, where the rule for ties decides.
    for (uint16_t v : e)
      for (float off : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 1.0f}) ys.push_back((float(v) + off) / 65535.0f);
    for (int i = 0; i <= 4000; ++i) ys.push_back(float(i) / 4000.0f);
    for (float y : ys) {
      const float ours = c.Inverse(y), rule = InverseByRule(e, y);
      // A bitwise comparison also tells 0 from -0. NaN results are let through separately, because
      // their bit patterns may differ.
      EXPECT_TRUE(std::memcmp(&ours, &rule, sizeof ours) == 0 || (std::isnan(ours) && std::isnan(rule)))
          << "n=" << e.size() << " y=" << y << ": " << ours << " against " << rule;
    }
  }
}

TEST(CurveTags, RefusalsAndHolders) {
  Bytes big = CurvTag({});
  // The tag claims 20001 entries but consists of 12 header bytes.
  ICC_StoreBE32(&big[8], 20001);
  Bytes cut = CurvTag({1, 2, 3});
  // 17 of the 18 bytes that three entries need, so the last entry is half there.
  cut.resize(cut.size() - 1);
  Bytes wrong = CurvTag({1});
  ICC_StoreBE32(&wrong[0], ICC_Sig("curx"));
  // Function type 5 lies one past the last type, 4. Room for seven parameters is provided, so a
  // lack of data cannot be the reason for the refusal.
  Bytes para5(12 + 28, 0);
  ICC_StoreBE32(&para5[0], ICC_Sig("para"));
  ICC_StoreBE16(&para5[8], 5);
  for (const Bytes* b : {&big, &cut, &wrong, &para5}) {
    ICC_supCurve h;
    EXPECT_EQ(h.Read(b->data(), -1, uint32_t(b->size())), 0u);
    // A refused read leaves the holder without a curve: its signature is 0, Apply reports 1 and
    // the pixel keeps its value.
    EXPECT_EQ(h.GetTypeSignature(), 0u);
    float px[4] = {0.5f, 0, 0, 0};
    EXPECT_EQ(h.Apply(px, 1, 4), 1);
    EXPECT_EQ(px[0], 0.5f);
  }

  // Type 3 with g = 0: the inverse leaves values alone, the forward gives 1.
  Bytes p3(12 + 20, 0);
  // The five parameters g, a, b, c and d sit at 12, 16, 20, 24 and 28. Since 0.7 is above d = 0.5,
  // the power branch applies and (1 * 0.7 + 0) to the power 0 is 1. An exponent of 0 cannot be
  // inverted.
  ICC_StoreBE32(&p3[0], ICC_Sig("para"));
  ICC_StoreBE16(&p3[8], 3);
  ICC_StoreBE32(&p3[12], 0);        // g
  ICC_StoreBE32(&p3[16], 0x10000);  // a
  ICC_StoreBE32(&p3[28], 0x8000);   // d = 0.5
  ICC_supCurve h3;
  ASSERT_EQ(h3.Read(p3.data(), -1, uint32_t(p3.size())), 32u);
  EXPECT_EQ(Inverse(h3, 0.7f), 0.7f);
  EXPECT_EQ(Forward(h3, 0.7f), 1.0f);

  // Three samples put x = 0.5 exactly on entry 1, so the copied curve must return 30000 / 65535
  // without interpolating.
  ICC_UINT16Vector v;
  ASSERT_EQ(v.Resize(3), 0);
  v.Set(0, 0);
  v.Set(1, 30000);
  v.Set(2, 65535);
  ICC_supCurve built, copy;
  ASSERT_EQ(built.SetFromVector(v), 0);
  ASSERT_EQ(built.CopyTo(copy), 0);
  EXPECT_EQ(copy.GetTypeSignature(), ICC_Sig("curv"));
  EXPECT_NEAR(Forward(copy, 0.5f), 30000.0f / 65535.0f, 1e-6);
  // Copying from an empty holder succeeds and empties the target. The target is filled first, so
  // that a copy doing nothing would show.
  ICC_supCurve none, target;
  ASSERT_EQ(built.CopyTo(target), 0);
  EXPECT_EQ(none.CopyTo(target), 0);
  EXPECT_EQ(target.GetTypeSignature(), 0u);
}

// ---- text and description tags ---------------------------------------------

Bytes DescriptionTag(double version) {
  // The profile already has a description, which cmsWriteTag replaces. As with curves, the version
  // decides the type: 'desc' below 4, 'mluc' from 4 on. The tag keeps a duplicate of the text
  // object, so freeing it before the save is fine.
  oracle::Profile p(cmsCreate_sRGBProfile());
  cmsSetProfileVersion(p.get(), version);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "ccm test profile");
  cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  return oracle::TagBytes(oracle::Save(p.get()), cmsSigProfileDescriptionTag);
}

std::string ReadBackDescription(const Bytes& tag, cmsTagSignature sig) {
  Bytes prof = oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, {{uint32_t(sig), tag}});
  oracle::Profile p(cmsOpenProfileFromMem(prof.data(), cmsUInt32Number(prof.size())));
  // The text object belongs to the profile, so its characters are copied out before the profile
  // closes.
  auto* mlu = p ? static_cast<cmsMLU*>(cmsReadTag(p.get(), sig)) : nullptr;
  if (!mlu) return "<none>";
  char buf[256] = {};
  cmsMLUgetASCII(mlu, "en", "US", buf, sizeof buf);
  return buf;
}

TEST(TextTags, DescriptionsWrittenByLittleCmsAndReadBack) {
  Bytes v2 = DescriptionTag(2.1);
  ICC_supDescription desc;
  uint32_t got = desc.Read(v2.data(), -1, uint32_t(v2.size()));
  ASSERT_TRUE(desc.Desc());
  EXPECT_EQ(got, desc.Desc()->GetSize());
  // 17 is the ASCII text with its terminator. The fixed 90 bytes are 12 of header and ASCII count,
  // 4 of Unicode language, 4 of Unicode count, 2 of script code, 1 of script count and a 67-byte
  // script field.
  EXPECT_EQ(got, 17 + 2 * desc.Desc()->UnicodeCount() + 90);
  EXPECT_STREQ(desc.Desc()->Ascii(), "ccm test profile");
  EXPECT_EQ(desc.Desc()->AsciiCount(), 17u);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(desc.Serialize(&n));
  ASSERT_TRUE(out);
  EXPECT_EQ(ReadBackDescription(Bytes(out.get(), out.get() + n), cmsSigProfileDescriptionTag), "ccm test profile");

  Bytes v4 = DescriptionTag(4.3);
  ICC_supDescription mluc;
  ASSERT_GT(mluc.Read(v4.data(), -1, uint32_t(v4.size())), 0u);
  ASSERT_TRUE(mluc.Mluc());
  ASSERT_EQ(mluc.Mluc()->RecordCount(), 1);
  const std::vector<uint8_t>& name = mluc.Mluc()->Name(0);
  std::string ascii;
  // Names are big-endian UTF-16. For ASCII text the high byte is 0, so the letters are the bytes
  // at odd positions.
  for (size_t i = 1; i < name.size(); i += 2) ascii.push_back(char(name[i]));
  EXPECT_EQ(ascii, "ccm test profile");
  EXPECT_EQ(mluc.Serialize(&n), nullptr);

  ICC_ttpTextDesc built;
  // With empty second and third strings nothing is added to the fixed part: 17 + 90 = 107 bytes.
  ASSERT_EQ(built.SetStrings("ccm test profile", "", "", 0, 0), 0);
  EXPECT_EQ(built.AsciiCount(), 17u);
  EXPECT_EQ(built.GetSize(), 17u + 90u);
  std::unique_ptr<uint8_t[]> b(built.Serialize(&n));
  EXPECT_EQ(ReadBackDescription(Bytes(b.get(), b.get() + n), cmsSigProfileDescriptionTag), "ccm test profile");
}

// A zero-filled 'desc' tag with an ASCII count of a and a script count of k. The 67-byte script
// field is present whatever k says, so a = 1 gives 12 + 1 + 8 + 3 + 67 = 91 bytes.
Bytes MinimalDesc(uint32_t a, uint8_t k) {
  Bytes t(12 + a + 8 + 3 + 67, 0);
  ICC_StoreBE32(&t[0], ICC_Sig("desc"));
  ICC_StoreBE32(&t[8], a);
  t[12 + a + 8 + 2] = k;
  return t;
}

TEST(TextTags, DescriptionEdgeCases) {
  Bytes d = MinimalDesc(1, 0);
  d[4] = 0x5A;  // a reserved word survives
  ICC_ttpTextDesc t;
  ASSERT_EQ(t.Read(d.data(), -1, uint32_t(d.size())), 91u);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(t.Serialize(&n));
  ASSERT_EQ(n, 91u);
  EXPECT_EQ(0, std::memcmp(out.get(), d.data(), 91));

  ICC_ttpTextDesc k67, k68;
  // A script count of 67 fills the fixed field exactly; 68 would run past it and is refused.
  Bytes d67 = MinimalDesc(1, 67), d68 = MinimalDesc(1, 68);
  EXPECT_EQ(k67.Read(d67.data(), -1, uint32_t(d67.size())), 91u);
  EXPECT_EQ(k68.Read(d68.data(), -1, uint32_t(d68.size())), 0u);
  ICC_ttpTextDesc huge;
  Bytes dh = MinimalDesc(1, 0);
  // The sum of this count and the 90 fixed bytes wraps to 74 in 32 bits, less than the 91 bytes
  // present. A size check made on the wrapped sum would accept the tag.
  ICC_StoreBE32(&dh[8], 0xFFFFFFF0u);
  EXPECT_EQ(huge.Read(dh.data(), -1, uint32_t(dh.size())), 0u);
  ICC_ttpTextDesc cut;
  Bytes dc = MinimalDesc(40, 0);
  // The count promises 40 ASCII bytes, but the tag ends after 18 of them.
  dc.resize(30);
  EXPECT_EQ(cut.Read(dc.data(), -1, uint32_t(dc.size())), 0u);
  EXPECT_EQ(t.SetStrings("x", "", std::string(68, 'm').c_str(), 0, 0), 1);
}

// A 16-byte header, 12 bytes per record and four bytes of name at the end. The records all point
// at those same four bytes, so the tag stays small however many there are.
Bytes Mluc(uint32_t count, uint32_t recSize) {
  Bytes t(16 + 12 * size_t(count) + 4, 0);
  ICC_StoreBE32(&t[0], ICC_Sig("mluc"));
  ICC_StoreBE32(&t[8], count);
  ICC_StoreBE32(&t[12], recSize);
  for (uint32_t i = 0; i < count; ++i) {
    ICC_StoreBE32(&t[16 + 12 * i + 4], 4);  // length
    ICC_StoreBE32(&t[16 + 12 * i + 8], uint32_t(t.size() - 4));
  }
  return t;
}

TEST(TextTags, MultiLocalizedLimits) {
  // Read counts the name once per record even where records share it. With 100 records it reports
  // 16 + 1200 + 400 = 1616, although the tag has 1220 bytes. The limit is 100 records, and a
  // record size other than 12 is tolerated when there are none.
  struct {
    const char* name;
    uint32_t count, recSize, want;
  } cases[] = {
      {"no records, any record size", 0, 99, 16},
      {"one record", 1, 12, 16 + 12 + 4},
      {"100 records", 100, 12, 16 + 1200 + 400},
      {"101 records", 101, 12, 0},
      {"record size 16", 1, 16, 0},
  };
  for (auto& c : cases) {
    Bytes t = Mluc(c.count, c.recSize);
    ICC_ttpMultiLocalUnicode m;
    EXPECT_EQ(m.Read(t.data(), -1, uint32_t(t.size())), c.want) << c.name;
  }
  Bytes outside = Mluc(1, 12);
  ICC_StoreBE32(&outside[16 + 8], 0x7FFFFFF0);  // name beyond the tag
  ICC_ttpMultiLocalUnicode m;
  EXPECT_EQ(m.Read(outside.data(), -1, uint32_t(outside.size())), 0u);
}

TEST(TextTags, TextTagsAgainstLittleCms) {
  ICC_ttpText text;
  ASSERT_EQ(text.SetText("No copyright, use freely"), 0);
  // 24 characters, plus 8 bytes of header and 1 of terminator.
  EXPECT_EQ(text.GetSize(), 24u + 9u);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(text.Serialize(&n));
  ASSERT_TRUE(out);
  Bytes tag(out.get(), out.get() + n);
  EXPECT_EQ(ReadBackDescription(tag, cmsSigCopyrightTag), "No copyright, use freely");

  ICC_ttpText back;
  ASSERT_EQ(back.Read(tag.data(), -1, uint32_t(tag.size())), n);
  EXPECT_STREQ(back.Text(), "No copyright, use freely");

  // A bare header is a valid empty text. It serialises to the same 8 bytes with no terminator
  // added, while 7 bytes are too few for a header.
  Bytes header(8, 0);
  ICC_StoreBE32(&header[0], ICC_Sig("text"));
  ICC_ttpText empty;
  ASSERT_EQ(empty.Read(header.data(), -1, 8), 8u);
  std::unique_ptr<uint8_t[]> e(empty.Serialize(&n));
  ASSERT_TRUE(e);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(empty.Read(header.data(), -1, 7), 0u);
}

TEST(TextTags, ProfileSequenceLimits) {
  // 50 entries is the most that is accepted, so the test tries the limit and one more.
  for (uint32_t count : {50u, 51u}) {
    Bytes t(12, 0);
    ICC_StoreBE32(&t[0], ICC_Sig("pseq"));
    ICC_StoreBE32(&t[8], count);
    for (uint32_t i = 0; i < count; ++i) {
      // An element has 20 fixed bytes followed by two embedded descriptions of 91 bytes, with no
      // padding between them: 202 bytes, or 12 + 50 * 202 = 10112 for the accepted tag.
      Bytes el(20, 0);
      // Adding i makes the elements distinguishable, so the check on element 49 shows that the
      // reader walked the variable-length parts correctly.
      ICC_StoreBE32(&el[0], 0x41424344 + i);
      Bytes d = MinimalDesc(1, 0);
      el.insert(el.end(), d.begin(), d.end());
      el.insert(el.end(), d.begin(), d.end());
      t.insert(t.end(), el.begin(), el.end());
    }
    ICC_ttpProfSeqDesc p;
    uint32_t got = p.Read(t.data(), -1, uint32_t(t.size()));
    if (count == 51) {
      EXPECT_EQ(got, 0u);
      continue;
    }
    ASSERT_EQ(got, t.size());
    EXPECT_EQ(p.Description(49).manufacturer, 0x41424344u + 49);
    uint32_t n = 0;
    std::unique_ptr<uint8_t[]> out(p.Serialize(&n));
    ASSERT_EQ(n, t.size());
    EXPECT_EQ(0, std::memcmp(out.get(), t.data(), n));
  }
}

TEST(TextTags, S15Fixed16AndChromaticAdaptation) {
  Bytes sf(44, 0);
  ICC_StoreBE32(&sf[0], ICC_Sig("sf32"));
  // 0x8000 is 0.5 in s15Fixed16, so the nine values run from -2 to 2 in halves, and the negative
  // ones test the sign.
  for (int i = 0; i < 9; ++i) ICC_StoreBE32(&sf[8 + 4 * i], uint32_t(int32_t((i - 4) * 0x8000)));
  ICC_ttpS15Fixed16Array arr;
  ASSERT_EQ(arr.Read(sf.data(), -1, 44), 44u);
  EXPECT_EQ(arr.Count(), 9);
  EXPECT_EQ(arr.Values()[0], -2.0f);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(arr.Serialize(&n));
  ASSERT_EQ(n, 44u);
  EXPECT_EQ(0, std::memcmp(out.get(), sf.data(), 44));
  // 46 bytes leave 38 after the header, not a whole number of four-byte values.
  sf.resize(46);
  ICC_ttpS15Fixed16Array odd;
  EXPECT_EQ(odd.Read(sf.data(), -1, 46), 0u);

  // Our Bradford adaptation against the chad tag Little CMS writes for a
  // D65 display profile (stored row by row).
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  oracle::Curve g(cmsBuildGamma(nullptr, 2.2));
  cmsToneCurve* trc[3] = {g.get(), g.get(), g.get()};
  oracle::Profile p(cmsCreateRGBProfile(&d65, &prim, trc));
  Bytes chad = oracle::TagBytes(oracle::Save(p.get()), cmsSigChromaticAdaptationTag);
  ASSERT_EQ(chad.size(), 44u);
  cmsCIEXYZ w;
  cmsxyY2XYZ(&w, &d65);
  const float from[3] = {float(w.X), float(w.Y), float(w.Z)}, to[3] = {0.9642f, 1.0f, 0.8249f};
  float m[9], inv[9];
  ICC_MakeAdaptationMatrix(from, to, m, inv, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], ICC_ReadS15Fixed16(&chad[8 + 4 * i]), 2e-4) << i;

  // Tags written the way this module writes them (column by column) give back
  // their source white.
  float mt[9];
  // SetWhite needs the nine values in place first. It takes the given white back through the
  // inverse matrix, which is why GetSourceWhite must return the white the matrix was made from.
  ICC_MakeAdaptationMatrixTransposed(from, to, mt, nullptr, nullptr);
  ICC_ttpS15Fixed16Chromatic c;
  ASSERT_EQ(c.SetValues(9, mt), 0);
  ASSERT_EQ(c.SetWhite(to), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.GetSourceWhite()[i], from[i], 1e-5);
  float px[4] = {from[0], from[1], from[2], 5};
  c.ApplyChad(px, 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(px[i], to[i], 1e-5);
  // ApplyChad clears the fourth float, so the 5 placed there must not survive.
  EXPECT_EQ(px[3], 0.0f);
  c.ApplyInverseChad(px, 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(px[i], from[i], 1e-5);
  float px2[4] = {0.3f, 0.4f, 0.5f, 0};
  // These two undo one another, which is checked on a colour that is not a white.
  c.ToMediaWhite(px2, 1);
  c.FromMediaWhite(px2, 1);
  EXPECT_NEAR(px2[0], 0.3f, 1e-5);

  // SetValues accepts six numbers, but a 3 by 3 matrix needs nine, so the refusal comes from
  // SetWhite. The all-zero matrix below fails there too, having no inverse.
  ICC_ttpS15Fixed16Chromatic six;
  ASSERT_EQ(six.SetValues(6, mt), 0);
  EXPECT_EQ(six.SetWhite(to), 1);
  const float zeros[9] = {};
  ICC_ttpS15Fixed16Chromatic singular;
  ASSERT_EQ(singular.SetValues(9, zeros), 0);
  EXPECT_EQ(singular.SetWhite(to), 1);

  float same[9];
  // Adapting a white to itself must give the identity; indices 0, 4 and 8 are its diagonal.
  ICC_MakeAdaptationMatrix(to, to, same, nullptr, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(same[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6);
}

TEST(TextTags, XYZAndMediaWhite) {
  ICC_ttpXYZMediaWhite mw;
  const float v[3] = {0.9f, 1.0f, 0.8f};
  ASSERT_EQ(mw.SetValues(1, v), 0);
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(mw.Serialize(&n));
  // 8 bytes of header and three 4-byte numbers.
  ASSERT_EQ(n, 20u);
  Bytes tag(out.get(), out.get() + n);
  // Little CMS reads our bytes as the same white.
  Bytes prof = oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, {{ICC_Sig("wtpt"), tag}});
  oracle::Profile p(cmsOpenProfileFromMem(prof.data(), cmsUInt32Number(prof.size())));
  auto* xyz = static_cast<cmsCIEXYZ*>(cmsReadTag(p.get(), cmsSigMediaWhitePointTag));
  ASSERT_TRUE(xyz);
  EXPECT_NEAR(xyz->X, 0.9, 1e-4);
  EXPECT_NEAR(xyz->Z, 0.8, 1e-4);

  ICC_ttpXYZ back;
  ASSERT_EQ(back.Read(tag.data(), -1, 20), 20u);
  EXPECT_NEAR(back.GetValue(0).X, 0.9f, 2e-5);
  // The tag holds one value, so index 5 is out of range and yields D50. The numbers are 63190 /
  // 65536 and 54061 / 65536, exact in a float.
  ICC_ttpXYZ::XYZ d = back.GetValue(5);
  EXPECT_EQ(d.X, 0.964202880859375f);
  EXPECT_EQ(d.Y, 1.0f);
  EXPECT_EQ(d.Z, 0.8249053955078125f);
  // 21 bytes leave 13 after the header, not a multiple of the 12 bytes of one XYZ value.
  EXPECT_EQ(back.Read(tag.data(), -1, 21), 0u);

  float px[4] = {1, 1, 1, 7};
  // Scaling multiplies by this white over D50, 0.9 / 0.9642 for X. The object still has the floats
  // it was given, not their fixed-point form, so exact equality holds. The fourth float is left
  // alone.
  ASSERT_EQ(mw.ScaleToMediaWhite(px, 1), 0);
  EXPECT_EQ(px[0], 0.9f / 0.9642f);
  EXPECT_EQ(px[3], 7.0f);
  ASSERT_EQ(mw.ScaleFromMediaWhite(px, 1), 0);
  EXPECT_NEAR(px[0], 1.0f, 1e-6);
  // 0.96415 lies just under the D50 value and snaps up to 0.9642, 0.8 is far enough below to stay,
  // and 2 is cut down to the white.
  float clip[8] = {0.96415f, 1.0f, 0.8f, 0, 2, 2, 2, 0};
  ICC_ttpXYZMediaWhite::ClipToD50(clip, 2);
  EXPECT_EQ(clip[0], 0.9642f);
  EXPECT_EQ(clip[2], 0.8f);
  EXPECT_EQ(clip[6], 0.8249f);
  ICC_ttpXYZMediaWhite emptyWhite;
  EXPECT_EQ(emptyWhite.ScaleToMediaWhite(px, 1), 1);
  // A reference white with a zero component would mean a division by zero, so both scaling and
  // clipping report 1.
  const float zero[3] = {0, 1, 1};
  mw.SetReferenceWhite(zero);
  EXPECT_EQ(mw.ScaleToMediaWhite(px, 1), 1);
  EXPECT_EQ(mw.ClipToReferenceWhite(px, 1), 1);
}

}  // namespace
