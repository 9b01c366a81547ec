// What tags write outside a profile: the single-tag files, the curve dumps,
// and the class queries built on the tags (channel curves, device links).

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "colour/cmm/icc_profile.h"
#include "colour/cmm/tests/lcms_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Owns one unique path for a test's scope. mkstemp creates the file empty and the descriptor is
// closed at once, so the code being tested opens it again by name; the destructor removes it.
class TempFile {
 public:
  TempFile() {
    // mkstemp replaces the X characters in place, so the template has to be a writable array, and
    // the path is copied out only after the call.
    char p[] = "/tmp/icc_tag_out_XXXXXX";
    int fd = mkstemp(p);
    if (fd >= 0) close(fd);
    path_ = p;
  }
  ~TempFile() { unlink(path_.c_str()); }
  const char* Path() const { return path_.c_str(); }
  Bytes Contents() const {
    // A path that can't be opened also yields an empty vector, so an empty result doesn't prove
    // that the file exists.
    std::ifstream f(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

TEST(TagFiles, EachTypeWritesItsOwnForm) {
  ICC_ttpCurve curv;
  ICC_UINT16Vector v;
  v.Resize(2);
  v.Set(0, 0x0102);
  v.Set(1, 0xFFFE);
  ICC_supCurve holder;
  ASSERT_EQ(holder.SetFromVector(v), 0);
  TempFile curveFile;
  ASSERT_EQ(holder.Current()->WriteFile(curveFile.Path()), 0);
  // Four signature bytes, four zero bytes, the count as a big-endian 32-bit 2, then each sample
  // high byte first: 0x0102 becomes 01 02.
  const Bytes wantCurve = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 2, 0x01, 0x02, 0xFF, 0xFE};
  EXPECT_EQ(curveFile.Contents(), wantCurve);

  ICC_ttpText text;
  text.SetText("hi");
  TempFile textFile;
  ASSERT_EQ(text.WriteFile(textFile.Path()), 0);
  const Bytes wantText = {'t', 'e', 'x', 't', 0, 0, 0, 0, 'h', 'i', 0};
  EXPECT_EQ(textFile.Contents(), wantText);

  ICC_ttpTextDesc desc;
  desc.SetStrings("ab", "", "m", 7, 9);
  TempFile descFile;
  ASSERT_EQ(desc.WriteFile(descFile.Path()), 0);
  // The first count is 3 because it includes the terminator of "ab". The 7 takes four bytes, the
  // empty second string leaves just its four-byte zero count, and the 9 takes two. The count of 1
  // before 'm' leaves out the zero that follows it.
  const Bytes wantDesc = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 7,
                          0,   0,   0,   0,   0, 9, 1, 'm', 0};
  EXPECT_EQ(descFile.Contents(), wantDesc);

  ICC_ttpXYZ xyz;
  TempFile xyzFile;
  // A return of 0 doesn't mean that bytes were written: this type reports success and leaves the
  // file empty. A path that can't be opened gives 1.
  ASSERT_EQ(xyz.WriteFile(xyzFile.Path()), 0);
  EXPECT_TRUE(xyzFile.Contents().empty());
  EXPECT_EQ(text.WriteFile("/nonexistent/dir/tag"), 1);
}

TEST(TagFiles, CurveDumps) {
  Bytes t = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0xFF, 0xFF};
  ICC_ttpCurve c;
  // With no file descriptor (-1) the tag is read from the buffer. The result is the bytes
  // consumed: 8 of header, 4 of count and 2 * 2 of samples make 16.
  ASSERT_EQ(c.Read(t.data(), -1, uint32_t(t.size())), 16u);
  char buf[512] = {};
  // The stream gets one byte less than the zeroed buffer, so a terminator remains even if the dump
  // fills it.
  FILE* f = fmemopen(buf, sizeof buf - 1, "w");
  c.Dump(f);
  // Closing flushes the stream; before that, buf may not hold the text yet.
  std::fclose(f);
  EXPECT_STREQ(buf,
               "--------------------\n-- TTP_Curve Dump --\n--------------------\n"
               "signature  = curv:63757276\ncntCurve   = 2\nCurve Data = \n[0]=0 [1]=65535 \ngamma=0.000000\n");

  // Function type 0 takes a single parameter here, the s15Fixed16 value 0x00028000, which is
  // 163840 / 65536 = 2.5.
  Bytes p = {'p', 'a', 'r', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x80, 0};
  ICC_ttpParaCurve para;
  ASSERT_EQ(para.Read(p.data(), -1, uint32_t(p.size())), 16u);
  std::memset(buf, 0, sizeof buf);
  f = fmemopen(buf, sizeof buf - 1, "w");
  para.Dump(f);
  std::fclose(f);
  EXPECT_STREQ(buf,
               "------------------------\n-- TTP_ParaCurve Dump --\n------------------------\n"
               "signature      = para:70617261\nfunctionType   = 0\nparameters     =\n[0] 2.500000 ");
}

TEST(ProfileClasses, ChannelCurveOfAMatrixProfile) {
  oracle::Profile srgb(cmsCreate_sRGBProfile());
  // Little CMS builds this profile as version 4, so the version has to be lowered before the
  // profile is saved.
  cmsSetProfileVersion(srgb.get(), 2.1);
  Bytes b = oracle::Save(srgb.get());
  ICC_Profile p;
  ASSERT_EQ(p.Load(b.data(), -1, uint32_t(b.size())), 0);
  uint16_t table[256];
  // 257 is 65535 / 255, so the ramp covers the full 16-bit range: 0 stays 0, 128 becomes 32896 and
  // 255 becomes 65535.
  for (int i = 0; i < 256; ++i) table[i] = uint16_t(i * 257);
  int matrix[9];
  ASSERT_EQ(p.ActiveClass()->GetChannelCurve(1, table, matrix), 0);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 65535);
  EXPECT_NEAR(table[128] / 65535.0, 0.2158, 2e-3);  // sRGB at 128/255
  const float* m = static_cast<ICC_prf3ComMat*>(p.ActiveClass())->ColorantMatrix();
  // The integers are 16.16 fixed point rounded up, not to nearest: a coefficient of 0.2 is 13107.2
  // and becomes 13108.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(matrix[k], int(std::ceil(m[k] * 65536.0f)));
  EXPECT_EQ(p.ActiveClass()->GetChannelCurve(3, table, matrix), 1);
}

TEST(ProfileClasses, DeviceLinkFromLittleCms) {
  oracle::Profile srgb(cmsCreate_sRGBProfile());
  oracle::Curve g(cmsBuildGamma(nullptr, 1.0));
  // The three entries borrow the same linear curve; g remains its one owner.
  cmsToneCurve* lin[3] = {g.get(), g.get(), g.get()};
  cmsCIExyYTRIPLE prim = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  oracle::Profile linear(cmsCreateRGBProfile(&d65, &prim, lin));
  cmsHTRANSFORM t = cmsCreateTransform(srgb.get(), TYPE_RGB_16, linear.get(), TYPE_RGB_16,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_TRUE(t);
  oracle::Profile link(cmsTransform2DeviceLink(t, 2.1, 0));
  // The link doesn't depend on the transform once built, and deleting before the assertion means
  // that a failure there can't leak it.
  cmsDeleteTransform(t);
  ASSERT_TRUE(link);
  Bytes saved = oracle::Save(link.get());
  // This link carries no profile sequence, which the device-link set needs.
  ICC_Profile refused;
  EXPECT_EQ(refused.Load(saved.data(), -1, uint32_t(saved.size())), 1);
  // Twelve bytes make an empty sequence: the signature, four reserved bytes and a count of zero.
  // That is enough for the load to succeed.
  Bytes pseq(12, 0);
  ICC_StoreBE32(&pseq[0], ICC_Sig("pseq"));
  std::vector<oracle::TagBlob> tags = {{ICC_Sig("pseq"), pseq}};
  for (uint32_t sig : {ICC_Sig("desc"), ICC_Sig("cprt"), ICC_Sig("A2B0")})
    tags.push_back({sig, oracle::TagBytes(saved, sig)});
  Bytes b = oracle::Assemble(ICC_Sig("link"), icc_sig::kRgb, icc_sig::kRgb, tags);
  ICC_Profile p;
  ASSERT_EQ(p.Load(b.data(), -1, uint32_t(b.size())), 0);
  EXPECT_EQ(p.ClassCode(), 9);
  // The reverse direction returns 0 but leaves the pixel as it was, so callers can't take 0 as
  // proof of a conversion.
  float untouched[4] = {0.1f, 0.2f, 0.3f, 0};
  EXPECT_EQ(p.PCSToDevice(icc_sig::kRgb, untouched, 1, icc_sig::kRgb), 0);
  EXPECT_EQ(untouched[0], 0.1f);
  // The pipeline belongs to the link profile, so it isn't freed here and link must outlive its
  // use.
  auto* a2b = static_cast<cmsPipeline*>(cmsReadTag(link.get(), cmsSigAToB0Tag));
  ASSERT_TRUE(a2b);
  // A2B0 is the one transform table in the assembled profile, so each of these intents has to give
  // its result.
  for (uint32_t intent : {0u, 1u, 3u}) {
    p.SetIntent(intent);
    for (float v : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
      // The channels get different values, for example 0.25, 0.75 and 0.125, so swapped channels
      // would show up.
      float in[3] = {v, 1.0f - v, v * 0.5f}, ref[3];
      cmsPipelineEvalFloat(in, ref, a2b);
      float px[4] = {in[0], in[1], in[2], 0};
      ASSERT_EQ(p.DeviceToPCS(icc_sig::kRgb, px, 1, icc_sig::kRgb), 0);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], ref[c], 3e-4) << v;
    }
  }
}

TEST(ProfileDirectory, TagAddressesAndSeeks) {
  std::vector<oracle::TagBlob> tags = {{ICC_Sig("aaaa"), Bytes(8, 1)}, {ICC_Sig("bbbb"), Bytes(4, 2)}};
  Bytes prof = oracle::Assemble(ICC_Sig("mntr"), icc_sig::kRgb, icc_sig::kXyz, tags);
  ICC_IdentifyTag dir;
  // The directory is read from just past the 128-byte header, while the offsets in its entries
  // count from the start of the profile.
  ICC_Source src = ICC_Source::Memory(prof.data() + 128, uint32_t(prof.size() - 128));
  ASSERT_EQ(dir.ReadDirectory(src), 0);
  ASSERT_EQ(dir.TagCount(), 2u);
  EXPECT_EQ(dir.Find(ICC_Sig("bbbb")), 1);
  EXPECT_EQ(dir.Find(ICC_Sig("cccc")), -1);
  EXPECT_EQ(dir.TagSize(0), 8u);
  EXPECT_EQ(dir.TagSize(2), 0u);
  // TagData takes the address after the header as its base, so it has to allow for those 128 bytes
  // to land on the profile-relative offset.
  const uint8_t* d = dir.TagData(1, prof.data() + 128);
  EXPECT_EQ(d, prof.data() + dir.At(1).offset);
  EXPECT_EQ(dir.TagData(5, prof.data() + 128), nullptr);
  EXPECT_EQ(dir.SeekTag(0, -1), -1);
  EXPECT_TRUE(dir.HasOwnData(0, 1));
  // Index 9 has no entry, and the answer is still true.
  EXPECT_TRUE(dir.HasOwnData(0, 9));
  // A window that ends before a tag makes the tag unreadable.
  ICC_Source whole = ICC_Source::Memory(prof.data(), uint32_t(prof.size()));
  EXPECT_TRUE(dir.TagSource(1, whole).Valid());
  // The tag has four bytes and this window covers two of them, so partial cover is refused as
  // well.
  ICC_Source cut = ICC_Source::Memory(prof.data(), dir.At(1).offset + 2);
  EXPECT_FALSE(dir.TagSource(1, cut).Valid());
}

}  // namespace
