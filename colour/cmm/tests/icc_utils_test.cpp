// Byte order, fixed point, encodings, sample sets, streams and strings of the
// profile layer; colour maths; serial counters; sample vectors.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <array>
#include <set>
#include <tuple>
#include <algorithm>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/cms_objects.h"
#include "colour/cmm/icc_utils.h"
#include "colour/cmm/icc_vector.h"

namespace {

// Fills the bytes with a marker before the call, so a write that was skipped shows up as an intact
// marker.
std::array<uint8_t, 4> WriteFixed(float x, uint8_t fill = 0xAA) {
  std::array<uint8_t, 4> b;
  b.fill(fill);
  ICC_WriteS15Fixed16(x, b.data());
  return b;
}

// Scaling by 65536 and rounding up gives the expected bytes: 1/3 is 21845.33, so 21846 or 0x5556,
// and -0.25 is -16384 or 0xFFFFC000. Values outside about -32768 to 32768, and NaN, write nothing,
// so a caller has to initialise the destination.
TEST(IccFixedPoint, WriteRoundsUpAndLeavesOutOfRangeUntouched) {
  struct Case {
    const char* name;
    float x;
    std::array<uint8_t, 4> want;
  } cases[] = {
      {"half", 0.5f, {0x00, 0x00, 0x80, 0x00}},
      {"minus quarter", -0.25f, {0xFF, 0xFF, 0xC0, 0x00}},
      {"one third rounds up", 1.0f / 3.0f, {0x00, 0x00, 0x55, 0x56}},
      {"too large", 40000.0f, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"too small", -40000.0f, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"NaN", NAN, {0xAA, 0xAA, 0xAA, 0xAA}},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteFixed(c.x), c.want) << c.name;
}

TEST(IccFixedPoint, ReadersAndSignatures) {
  const uint8_t minusOne[4] = {0xFF, 0xFF, 0x00, 0x00};
  EXPECT_EQ(ICC_ReadS15Fixed16(minusOne), -1.0f);
  const uint8_t u8f8[2] = {0x02, 0x33};
  // 0x0233 is 563, and dividing by 256 is exact in a float, so plain equality is enough.
  EXPECT_EQ(ICC_ReadU8Fixed8(u8f8), 563.0f / 256.0f);
  const uint8_t be[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ICC_ReadBE32(be), 0x12345678u);
  // A null pointer reads as zero, which can't be told apart from a stored zero.
  EXPECT_EQ(ICC_ReadBE32(nullptr), 0u);
  uint32_t v = 0x12345678;
  ICC_Swap32(v);
  EXPECT_EQ(v, 0x78563412u);
  uint16_t w = 0x1234;
  ICC_Swap16(w);
  EXPECT_EQ(w, 0x3412);
  // Four characters and the terminator.
  char text[5];
  ICC_SignatureText(ICC_Sig("desc"), text);
  EXPECT_STREQ(text, "desc");
  // Halves go up: 2.5 gives 3, while 2.49 gives 2.
  EXPECT_EQ(ICC_RoundFloat(2.5f), 3.0f);
  EXPECT_EQ(ICC_RoundFloat(2.49f), 2.0f);
  float buf[8];
  EXPECT_EQ(ICC_StepPointer(buf, 4), buf + 4);
  EXPECT_EQ(ICC_StepPointer(buf, 0), buf);
  // A negative step is treated as no step, so the pointer can't move backwards.
  EXPECT_EQ(ICC_StepPointer(buf, -3), buf);
}

TEST(IccFixedPoint, RepresentableValuesRoundTripExactly) {
  // Every s15Fixed16 value a float holds exactly survives write and read.
  for (int32_t raw : {0, 1, -1, 65536, -65536, 0x7FFFFF, -0x800000, 12345678, -987654}) {
    float x = float(double(raw) / 65536.0);
    uint8_t b[4];
    ICC_WriteS15Fixed16(x, b);
    EXPECT_EQ(int32_t(ICC_LoadBE32(b)), raw);
    EXPECT_EQ(ICC_ReadS15Fixed16(b), x);
  }
}

// Zero is the answer for any signature without a supported count, including 5CLR, so callers have
// to check for it before using the result as a size.
TEST(IccChannelCount, Table) {
  struct {
    const char* sig;
    int n;
  } cases[] = {{"GRAY", 1}, {"2CLR", 2}, {"XYZ ", 3}, {"Lab ", 3}, {"RGB ", 3}, {"CMY ", 3}, {"3CLR", 3},
               {"YCbr", 3}, {"CMYK", 4}, {"4CLR", 4}, {"5CLR", 0}, {"abcd", 0}};
  for (auto& c : cases) {
    char s[5];
    // ICC_Sig is given a reference to a five-character array, so the terminator is copied along
    // with the four letters.
    std::memcpy(s, c.sig, 5);
    EXPECT_EQ(ICC_ChannelCount(ICC_Sig(*reinterpret_cast<const char(*)[5]>(s))), c.n) << c.sig;
  }
}

TEST(IccEncodings, Lab16AndLab8) {
  // Pixels are four floats wide and the fourth output is zero whatever came in. Lightness scales
  // by 655.35, and 50 gives 32767, so the half in 32767.5 is dropped. The other two are (v + 128)
  // * 256: 0 gives 32768 and 127.99609375 gives 65535.
  float lab[8] = {100, 0, 0, 7, 50, -128, 127.99609375f, 9};
  uint16_t out[8];
  ICC_EncodeLab16(lab, out, 2);
  EXPECT_EQ(out[0], 65535);
  EXPECT_EQ(out[1], 32768);
  EXPECT_EQ(out[2], 32768);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], 32767);
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[6], 65535);
  EXPECT_EQ(out[7], 0);

  // In 8 bits the colour axes are only shifted by 128, so 127 gives 255 and -128 gives 0.
  float lab8[4] = {100, 127, -128, 3};
  uint8_t o8[4];
  ICC_EncodeLab8(lab8, o8, 1);
  EXPECT_EQ(o8[0], 255);
  EXPECT_EQ(o8[1], 255);
  EXPECT_EQ(o8[2], 0);
  EXPECT_EQ(o8[3], 0);

  const uint8_t in8[4] = {255, 128, 0, 9};
  float dec[4];
  ICC_DecodeLab8(in8, dec, 1);
  EXPECT_FLOAT_EQ(dec[0], 100.0f);
  EXPECT_EQ(dec[1], 0.0f);
  EXPECT_EQ(dec[2], -128.0f);
  EXPECT_EQ(dec[3], 0.0f);

  // Decodes in place from 16-bit codes held as floats: 32768 / 256 - 128 is 0.
  float px[4] = {65535, 32768, 0, 5};
  ICC_DecodeLab16(px, 1);
  EXPECT_NEAR(px[0], 100.0f, 1e-4);
  EXPECT_EQ(px[1], 0.0f);
  EXPECT_EQ(px[2], -128.0f);
  EXPECT_EQ(px[3], 0.0f);

  // This form stays in floats, so the fraction dropped by the integer encoder survives. It still
  // clamps: 200 would be 83968 and becomes 65535.
  float scaled[4] = {50, 0, 200, 1};
  ICC_ScaleLab16(scaled, 1);
  EXPECT_EQ(scaled[0], 50.0f * 655.35f);
  EXPECT_EQ(scaled[1], 32768.0f);
  EXPECT_EQ(scaled[2], 65535.0f);
  EXPECT_EQ(scaled[3], 0.0f);
}

TEST(IccEncodings, XYZCodes) {
  // One-byte codes have 1.0 at 128, so 64 is 0.5. Codes beyond either end give the same result as
  // the end itself: 300 acts like 255 and -1 like 0.
  float p1[8] = {255, 128, 0, 1, 300, -1, 64, 1};
  ICC_XYZFromCodes(p1, 2, 1);
  EXPECT_EQ(p1[0], 1.992188f);
  EXPECT_EQ(p1[1], 1.0f);
  EXPECT_EQ(p1[2], 0.0f);
  EXPECT_EQ(p1[3], 0.0f);
  EXPECT_EQ(p1[4], 1.992188f);
  EXPECT_EQ(p1[5], 0.0f);
  EXPECT_EQ(p1[6], 0.5f);
  // Two-byte codes have 1.0 at 32768, so the top code falls just short of 2.
  float p2[4] = {32768, 65535, 16384, 7};
  ICC_XYZFromCodes(p2, 1, 2);
  EXPECT_EQ(p2[0], 1.0f);
  EXPECT_EQ(p2[1], 1.999969f);
  EXPECT_EQ(p2[2], 0.5f);
  // Going back, 2.0 would need code 65536 and is clamped to 65535; negative values become 0.
  float p3[4] = {1.0f, 2.0f, -1.0f, 7.0f};
  ICC_XYZToCodes(p3, 1, 2);
  EXPECT_EQ(p3[0], 32768.0f);
  EXPECT_EQ(p3[1], 65535.0f);
  EXPECT_EQ(p3[2], 0.0f);
  EXPECT_EQ(p3[3], 7.0f);  // left alone
}

TEST(IccMatrices, InvertAndMultiply) {
  const float m[9] = {2, 0, 0, 0, 4, 0, 1, 0, 1};
  float inv[9];
  ASSERT_EQ(ICC_InvertMatrix3(m, inv), 0);
  float px[4] = {1, 2, 3, 9};
  ICC_ApplyMatrix3(m, px, 1);
  // Applying a matrix works in place and clears the fourth slot, so nothing can be kept there
  // across the call.
  EXPECT_EQ(px[3], 0.0f);
  ICC_ApplyMatrix3(inv, px, 1);
  EXPECT_NEAR(px[0], 1, 1e-6);
  EXPECT_NEAR(px[1], 2, 1e-6);
  EXPECT_NEAR(px[2], 3, 1e-6);
  // The second row is twice the first, so there is no inverse. The call reports 1 and replaces the
  // good inverse still held in inv with the identity; i % 4 == 0 picks out the diagonal.
  const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  EXPECT_EQ(ICC_InvertMatrix3(singular, inv), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(inv[i], i % 4 == 0 ? 1.0f : 0.0f);

  // The determinant is -24 + 40 - 15 = 1, so the exact inverse has whole numbers and the tight
  // tolerance is fair.
  const double a[3][3] = {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}};
  double ai[3][3], prod[3][3];
  ASSERT_EQ(ICC_InvertMatrix3d(a, ai), 0);
  ICC_MultiplyMatrix3d(a, ai, prod);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-12);
}

TEST(IccSampleSets, PcsSamples) {
  // The caller owns the returned array and has to release it with delete[], as the smart pointer
  // does.
  std::unique_ptr<float[]> lab(ICC_MakePCSSamples(icc_sig::kLab, 2));
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab[0], 0.0f);
  EXPECT_EQ(lab[1], -128.0f);
  EXPECT_EQ(lab[2], -128.0f);
  // There are 17 * 17 * 17 = 4913 samples, so index 4912 is the last, with all three channels at
  // their top.
  EXPECT_EQ(lab[4912 * 4 + 0], 100.390625f);
  EXPECT_EQ(lab[4912 * 4 + 1], 127.99609375f);
  EXPECT_EQ(lab[4912 * 4 + 2], 127.99609375f);
  // c1 varies fastest in the regular block; the first face has c1 at the top.
  EXPECT_EQ(lab[1 * 4 + 0], 100.390625f / 16.0f);
  EXPECT_EQ(lab[4096 * 4 + 0], 100.390625f);
  EXPECT_EQ(lab[4096 * 4 + 1], -128.0f);
  // Every point appears exactly once.
  std::set<std::tuple<float, float, float>> seen;
  for (int i = 0; i < 4913; ++i) {
    seen.insert({lab[4 * i], lab[4 * i + 1], lab[4 * i + 2]});
    ASSERT_EQ(lab[4 * i + 3], 0.0f);
  }
  EXPECT_EQ(seen.size(), 4913u);

  std::unique_ptr<float[]> xyz(ICC_MakePCSSamples(icc_sig::kXyz, 1));
  ASSERT_TRUE(xyz);
  // The one-byte XYZ set ends at the same value that code 255 decodes to.
  EXPECT_EQ(xyz[4912 * 4], 1.992188f);
  // An unsupported colour space or sample width gives null rather than an empty set.
  EXPECT_EQ(ICC_MakePCSSamples(icc_sig::kRgb, 2), nullptr);
  EXPECT_EQ(ICC_MakePCSSamples(icc_sig::kLab, 3), nullptr);
}

TEST(IccSampleSets, Grids) {
  int n = 0;
  std::unique_ptr<float[]> g(ICC_MakeDeviceGrid16(3, 17, &n));
  ASSERT_TRUE(g);
  EXPECT_EQ(n, 4913);
  EXPECT_EQ(g[4 + 0], 0.0f);
  EXPECT_EQ(g[4 + 1], 0.0f);
  // Here the last channel varies fastest, the reverse of the PCS samples. The step is 4096, and
  // the seventeenth level would be 65536, so it is held at 65535.
  EXPECT_EQ(g[4 + 2], 4096.0f);
  EXPECT_EQ(g[16 * 4 + 2], 65535.0f);
  // After 17 samples the last channel has run through its levels and the middle one moves on.
  EXPECT_EQ(g[17 * 4 + 1], 4096.0f);
  // Only some sizes and channel counts are accepted; a grid of 20 or two channels gives null.
  EXPECT_EQ(ICC_MakeDeviceGrid16(3, 20, &n), nullptr);
  EXPECT_EQ(ICC_MakeDeviceGrid16(2, 17, &n), nullptr);

  std::unique_ptr<float[]> u(ICC_MakeUnitGrid(4, 3, &n));
  ASSERT_TRUE(u);
  // Four channels at three levels give 3 * 3 * 3 * 3 = 81 points, with levels 0, 0.5 and 1. All
  // four slots of a sample are used.
  EXPECT_EQ(n, 81);
  EXPECT_EQ(u[1 * 4 + 3], 0.5f);
  EXPECT_EQ(u[80 * 4 + 0], 1.0f);
  EXPECT_EQ(ICC_MakeUnitGrid(5, 3, &n), nullptr);
}

TEST(IccStreams, MemoryAndFileSourcesReadAlike) {
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t got[4] = {};
  EXPECT_EQ(ICC_ReadSource(data, 0, got, 4), 4);  // descriptor 0 is memory
  EXPECT_EQ(got[3], 4);
  // With neither a buffer nor a file the read fails with -1, yet seeking without a file succeeds
  // and does nothing.
  EXPECT_EQ(ICC_ReadSource(nullptr, -1, got, 4), -1);
  EXPECT_EQ(ICC_SeekSet(-1, 100), 0);

  char path[] = "/tmp/icc_stream_XXXXXX";
  int wfd = mkstemp(path);
  ASSERT_GE(wfd, 0);
  ASSERT_EQ(write(wfd, data, 8), 8);
  close(wfd);
  int fd = ICC_OpenFile(path);
  // The descriptor has to be above zero, because zero is taken to mean memory.
  ASSERT_GT(fd, 0);
  EXPECT_EQ(ICC_SeekCheck(fd, 2), 0);
  // Peeking reads four bytes and puts the position back, as the Tell result of 2 shows.
  EXPECT_EQ(ICC_PeekSignature(fd), 0x03040506u);
  long pos = 0;
  EXPECT_EQ(ICC_Tell(fd, &pos), 0);
  EXPECT_EQ(pos, 2);

  // The file window begins at the current file position, so this relies on the earlier seek to 2
  // and on the peek having restored it.
  ICC_Source file(nullptr, fd, 5);  // bytes 2..6 of the file
  ICC_Source mem = ICC_Source::Memory(data + 2, 5);
  // Both kinds of source go through the same steps and have to agree, including on where they
  // fail.
  for (ICC_Source* s : {&file, &mem}) {
    uint32_t v = 0;
    ASSERT_TRUE(s->ReadU32(v));
    EXPECT_EQ(v, 0x03040506u);
    uint16_t w = 0;
    EXPECT_FALSE(s->ReadU16(w));  // only one byte is left in the window
    // From counts from the start of the window, not from the read position: window byte 3 is
    // data[5], which is 6. An offset of 6 is past the five-byte window and gives an invalid
    // source.
    ICC_Source sub = s->From(3);
    uint8_t b = 0;
    ASSERT_TRUE(sub.ReadU8(b));
    EXPECT_EQ(b, 6);
    EXPECT_FALSE(s->From(6).Valid());
  }
  ICC_CloseFile(fd);
  unlink(path);
  EXPECT_EQ(ICC_OpenFile("/nonexistent/icc"), -1);
}

TEST(IccString, AssignResizeCopy) {
  ICC_String s;
  EXPECT_EQ(s.Text(), nullptr);
  ASSERT_EQ(s.Assign("abcdef"), 0);
  EXPECT_EQ(s.Length(), 6u);
  ASSERT_EQ(s.Resize(3), 0);
  EXPECT_STREQ(s.Text(), "abc");
  // Reading at the length gives the terminator.
  EXPECT_EQ(s.At(3), 0);
  EXPECT_EQ(s.At(2), 'c');
  s.SetAt(5, 'x');  // beyond the length: ignored
  s.SetAt(0, 'A');
  ICC_String t;
  ASSERT_EQ(s.CopyTo(t), 0);
  EXPECT_STREQ(t.Text(), "Abc");
  // Resizing to zero returns to a null Text, whereas assigning null gives an empty string that
  // isn't null. Callers that print the text need to tell the two apart.
  ASSERT_EQ(s.Resize(0), 0);
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(s.Length(), 0u);
  ASSERT_EQ(s.Assign(nullptr), 0);
  EXPECT_STREQ(s.Text(), "");
  // Growing keeps the old text and terminates it. That t still reads "Abc" after s was emptied and
  // reassigned shows that the copy has its own storage.
  ASSERT_EQ(t.Resize(5), 0);
  EXPECT_STREQ(t.Text(), "Abc");
}

// ---- colour maths ----------------------------------------------------------

TEST(ColourMaths, LabXYZAgainstLittleCms) {
  // White has Y = 1, so XYZ values here are on a 0 to 1 scale.
  const float d50[3] = {0.9642f, 1.0f, 0.8249f};
  cmsCIEXYZ wp = {0.9642, 1.0, 0.8249};
  // Lightness 5 and 1 fall on the linear part of the Lab curve, below 8, and the others on the
  // cube-root part, so both branches are compared.
  const float labs[][3] = {{50, 20, -30}, {90, -5, 80}, {5, 3, -2}, {100, 0, 0}, {1, 0, 0}, {30, 60, 40}};
  for (auto& lab : labs) {
    float xyz[3];
    CMS_LabToXYZ(lab, xyz, d50);
    cmsCIELab l = {lab[0], lab[1], lab[2]};
    cmsCIEXYZ ref;
    cmsLab2XYZ(&wp, &ref, &l);
    EXPECT_NEAR(xyz[0], ref.X, 2e-4) << lab[0];
    EXPECT_NEAR(xyz[1], ref.Y, 2e-4) << lab[0];
    EXPECT_NEAR(xyz[2], ref.Z, 2e-4) << lab[0];

    float back[3];
    CMS_XYZToLab(xyz, back, d50);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], lab[c], 0.02) << lab[0];

    // The array forms work in place on four-float pixels. Starting from the single-colour result,
    // they go to Lab and back, so an error in either direction shows up.
    float s[4] = {xyz[0], xyz[1], xyz[2], 0};
    CMS_XYZToLabArray(s, 1, d50);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s[c], lab[c], 0.02) << lab[0];
    CMS_LabToXYZArray(s, 1, d50);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s[c], xyz[c], 1e-4) << lab[0];
  }
}

TEST(ColourMaths, ArrayFormsClampLightness) {
  const float d50[3] = {0.9642f, 1.0f, 0.8249f};
  // Lightness 120 is clamped to 100, which makes the two pixels equal.
  float a[8] = {120, 10, 10, 0, 100, 10, 10, 0};
  CMS_LabToXYZArray(a, 2, d50);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(a[c], a[4 + c]);
  // XYZ brighter than white also stops at lightness 100 in the array form.
  float b[4] = {2, 2, 2, 0};
  CMS_XYZToLabArray(b, 1, d50);
  EXPECT_EQ(b[0], 100.0f);
  float c[4] = {0.5f, 0.5f, 0.5f, 0};
  // Equal source and target spaces succeed without touching the data; a space that is neither XYZ
  // nor Lab returns 1.
  EXPECT_EQ(CMS_ConvertXYZLab(c, 1, icc_sig::kXyz, icc_sig::kXyz, d50), 0);
  EXPECT_EQ(c[0], 0.5f);
  EXPECT_EQ(CMS_ConvertXYZLab(c, 1, icc_sig::kXyz, icc_sig::kRgb, d50), 1);
}

TEST(ColourMaths, HueChromaAndxyY) {
  // Angles are in units of pi from 0 up to 2, so (-1, -1) at 225 degrees gives 1.25. Zero chroma
  // has no hue and returns -1, which has to be checked before the angle is used.
  EXPECT_EQ(CMS_HueAngle(0, 0), -1.0f);
  EXPECT_NEAR(CMS_HueAngle(1, 1), 0.25f, 1e-6);
  EXPECT_NEAR(CMS_HueAngle(-1, -1), 1.25f, 1e-6);
  EXPECT_EQ(CMS_HueAngle(0, 3), 0.5f);
  EXPECT_EQ(CMS_HueAngle(0, -3), 1.5f);
  EXPECT_EQ(CMS_HueAngle(-2, 0), 1.0f);
  float a = 0, b = 0;
  // 0.75 is 135 degrees, so chroma 2 gives a = 2 * cos(135) = -1.41421 and b the same size but
  // positive.
  CMS_HueChromaToAB(0.75f, 2.0f, &a, &b);
  EXPECT_NEAR(a, -1.41421f, 1e-5);
  EXPECT_NEAR(b, 1.41421f, 1e-5);
  CMS_HueChromaToAB(1.75f, 2.0f, &a, &b);
  EXPECT_NEAR(a, 1.41421f, 1e-5);
  EXPECT_NEAR(b, -1.41421f, 1e-5);
  CMS_HueChromaToAB(1.5f, 2.0f, &a, &b);
  // A cosine computed from a rounded 1.5 pi is tiny but not zero, so exact equality requires true
  // zeros on the axes.
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, -2.0f);
  const float ab[2] = {3, 4};
  EXPECT_EQ(CMS_Chroma(ab), 5.0f);

  float xyz[3] = {7, 7, 7};
  // The formula divides by y, so y = 0 returns -1 and leaves the output alone.
  EXPECT_EQ(CMS_xyYToXYZ(1, 0.3f, 0, xyz), -1);
  EXPECT_EQ(xyz[0], 7.0f);
  // X is 0.3457 / 0.3585 = 0.9643, and Z is (1 - 0.3457 - 0.3585) / 0.3585 = 0.8251.
  EXPECT_EQ(CMS_xyYToXYZ(1, 0.3457f, 0.3585f, xyz), 0);
  EXPECT_NEAR(xyz[0], 0.9643, 1e-3);
  EXPECT_NEAR(xyz[2], 0.8251, 1e-3);
  // The scale goes inside the power: (2 * 3) squared is 36, while scaling afterwards would give
  // 12.
  EXPECT_NEAR(CMS_PowScaled(2, 2, 3), 36.0f, 1e-5);
}

TEST(ColourMaths, IptRoundTripAndPrimaries) {
  const float inputs[][3] = {{95.05f, 100, 108.9f}, {20, 30, 10}, {0.5f, 0.2f, 0.1f}, {41, 21, 2}};
  for (auto& x : inputs) {
    float ipt[3], back[3];
    CMS_XYZToIPT(x, ipt);
    CMS_IPTToXYZ(ipt, back);
    // The tolerance is relative above 1 and absolute below it: 0.1 for a value of 100, but 0.001
    // for 0.2.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], x[c], 1e-3 * std::max(1.0f, x[c]));
  }
  float w[3] = {95.05f, 100, 108.9f}, ipt[3];
  CMS_XYZToIPT(w, ipt);
  EXPECT_NEAR(ipt[0], 100.0f, 1.0f);

  float m[9];
  ASSERT_EQ(CMS_PrimariesToXYZMatrix(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f, m), 0);
  // Rows are X, Y and Z, and columns are red, green and blue. The middle row adds up to 1, the
  // luminance of white.
  const float srgb[9] = {0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], srgb[i], 2e-4) << i;
  float inv[9];
  ASSERT_EQ(CMS_PrimariesToRGBMatrix(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f, inv), 0);
  const float white[3] = {1, 1, 1};
  float xyzw[3], rgb[3];
  // Taking RGB white through one matrix and back through the other checks that the two builders
  // are inverses of each other.
  CMS_MulMatF(m, white, xyzw);
  CMS_MulMatF(inv, xyzw, rgb);
  for (float v : rgb) EXPECT_NEAR(v, 1.0f, 1e-5);
  // Identical red and green primaries leave no invertible matrix, and a white point with y = 0
  // can't be divided by; both return -1.
  EXPECT_EQ(CMS_PrimariesToXYZMatrix(0.64f, 0.33f, 0.64f, 0.33f, 0.15f, 0.06f, 0.3127f, 0.3290f, m), -1);
  EXPECT_EQ(CMS_PrimariesToXYZMatrix(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.0f, m), -1);

  const float src[3] = {1, 2, 4}, dst[3] = {2, 2, 2};
  float v[3] = {1, 1, 1};
  // Each component is multiplied by dst / src in place: 2 / 1 gives 2 and 2 / 4 gives 0.5.
  CMS_ScaleByWhite(v, src, dst);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[2], 0.5f);
  double dv[3] = {1, 1, 1}, md[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3}, out[3];
  CMS_ScaleByWhite(dv, src, dst);
  EXPECT_EQ(dv[1], 1.0);
  // The double overload gives the same factors, so the last output is 3 * 0.5 = 1.5.
  CMS_MulMatD(md, dv, out);
  EXPECT_EQ(out[2], 1.5);
}

// ---- object bases ----------------------------------------------------------

TEST(CmsObjects, SerialCountersSkipZeroAndAreIndependent) {
  // These are references to counters shared by the whole process, so their values are saved here
  // and put back at the end. The checks in between use EXPECT, which doesn't return early and so
  // can't skip the restore.
  uint32_t& table = cms_detail::TableSerialCounter();
  uint32_t& profile = cms_detail::ProfileSerialCounter();
  const uint32_t savedT = table, savedP = profile;
  table = 0;
  profile = 0;
  EXPECT_EQ(CMS_NextTableSerial(), 1u);
  EXPECT_EQ(CMS_NextProfileSerial(), 1u);
  EXPECT_EQ(CMS_NextProfileSerial(), 2u);
  // The table counter goes on to 2 although the profile counter has advanced twice in between.
  EXPECT_EQ(CMS_NextTableSerial(), 2u);
  // The next increment wraps to 0, which is skipped, so 1 is handed out again. Serials can
  // therefore repeat after a full cycle.
  profile = 4294967295u;
  EXPECT_EQ(CMS_NextProfileSerial(), 1u);
  table = savedT;
  profile = savedP;
}

TEST(CmsObjects, MemoryManagerFlagsItsOwner) {
  // The manager holds on to its owner, so the owner is declared first and is destroyed last.
  CMS_Unification owner;
  CMS_ProfileMemoryManager m(&owner);
  void* p = m.Allocate(16);
  ASSERT_NE(p, nullptr);
  m.Free(p);
  EXPECT_EQ(owner.allocationFailed, 0);
  // A manager can also be created without an owner, and Destroy accepts null.
  CMS_ProfileMemoryManager* free = CMS_ProfileMemoryManager::Create();
  ASSERT_NE(free, nullptr);
  CMS_ProfileMemoryManager::Destroy(free);
  CMS_ProfileMemoryManager::Destroy(nullptr);
}

// ---- sample vectors --------------------------------------------------------

TEST(IccVectors, SetClampsAndBadIndexesAreHarmless) {
  ICC_UINT8Vector v8;
  ASSERT_EQ(v8.Resize(2), 0);
  // Out-of-range values are clamped rather than wrapped: 300 is stored as 255, not 44.
  v8.Set(0, 300);
  EXPECT_EQ(v8.Get(0), 255);
  v8.Set(0, -5);
  EXPECT_EQ(v8.Get(0), 0);
  v8.Set(1, 7);
  v8.Set(2, 9);  // index == count: nothing
  EXPECT_EQ(v8.Get(-1), 0);
  EXPECT_EQ(v8.Get(2), 0);
  EXPECT_EQ(v8.ElementSize(), 1);
  EXPECT_NE(v8.Pointer8(1), nullptr);
  EXPECT_EQ(v8.Pointer8(2), nullptr);
  // The typed pointers answer only for their own sample width; asking an 8-bit vector for a 16-bit
  // pointer gives null.
  EXPECT_EQ(v8.Pointer16(0), nullptr);

  ICC_UINT16Vector v16;
  ASSERT_EQ(v16.Resize(3), 0);
  v16.Set(0, 70000);
  EXPECT_EQ(v16.Get(0), 65535);
  EXPECT_EQ(v16.Pointer8(0), nullptr);
  // The index counts samples, not bytes.
  EXPECT_EQ(v16.Pointer16(2), v16.Data() + 2);
  int four[4] = {};
  v16.Set(1, 10);
  v16.Set(2, 20);
  // Get2 stores the sample at the index through the pointer and returns the one after it: 10 and
  // then 20.
  EXPECT_EQ(v16.Get2(1, four), 20);
  EXPECT_EQ(four[0], 10);
}

TEST(IccVectors, LoadSwapWriteAndCopy) {
  ICC_UINT16Vector v;
  ASSERT_EQ(v.Resize(1), 0);
  const uint8_t bytes[3] = {0x12, 0x34, 0x56};
  ICC_Source three = ICC_Source::Memory(bytes, 3);
  // Three bytes don't match a vector of one two-byte sample, so the load is refused before
  // anything is read and the source stays at 0.
  EXPECT_EQ(v.Load(three, 3), 0u);
  EXPECT_EQ(three.Position(), 0u);
  ICC_Source two = ICC_Source::Memory(bytes, 2);
  ASSERT_EQ(v.Load(two, 2), 2u);
  // Loading leaves the bytes in file order, so this swap has to follow once before values are
  // read: 12 34 becomes 0x1234, which is 4660.
  v.SwapFromBigEndian();
  EXPECT_EQ(v.Get(0), 4660);
  uint8_t out[2] = {};
  // Writing converts the byte order itself, so the vector isn't swapped back first.
  EXPECT_EQ(v.WriteBigEndian(out), 2u);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  ICC_Source one = ICC_Source::Memory(bytes, 1);
  EXPECT_EQ(v.Load(one, 2), 0u);  // did not arrive

  ICC_UINT16Vector empty, target;
  ASSERT_EQ(target.Resize(2), 0);
  target.Set(0, 99);
  // Copying from an empty vector fails with 1 and leaves the target's size and samples intact.
  EXPECT_EQ(empty.CopyTo(target), 1);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Get(0), 99);
  ASSERT_EQ(v.CopyTo(target), 0);
  // A successful copy also takes over the size, so the target shrinks from two samples to one.
  EXPECT_EQ(target.Count(), 1);
  EXPECT_EQ(target.Get(0), 4660);
  EXPECT_EQ(empty.WriteBigEndian(out), 0u);
}

}  // namespace
