// The decoder against libjpeg-turbo on images it encodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "xpsripfilter/image/tests/jpeg_test_support.h"

namespace {

// Encodes synthetic pictures with libjpeg, then decodes each stream with both libjpeg and the
// decoder under test and requires the two results to agree closely. Cases lists the encodings, and
// the parameterised test runs once for each of them. Where a row asks for it, libjpeg's bytes are
// complemented before the comparison. Compare then reduces the two buffers to a largest and a mean
// byte difference, which the test holds to fixed limits.
struct Difference {
  int max = 0;
  double mean = 0;
};

// rowBytes > 0 leaves the last edgeRows rows out of the maximum: at the bottom
// edge our chroma context is the padded block row, libjpeg's the last real one.
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t rowBytes = 0, int edgeRows = 0) {
  Difference d;
  // 256 is more than two bytes can ever differ by, so buffers of unequal size, or an empty one,
  // fail both limits instead of passing as identical.
  if (a.size() != b.size() || a.empty()) return {256, 256};
  long long sum = 0;
  // For 67 x 45 RGB with two edge rows this is 9045 - 2 * 201 = 8643. edgeRows must not exceed the
  // picture's height, as the subtraction is unsigned. At 1 x 1 with one edge row the limit is 0,
  // so only the mean judges that pixel.
  const size_t limit = rowBytes ? a.size() - rowBytes * edgeRows : a.size();
  for (size_t i = 0; i < a.size(); ++i) {
    int e = std::abs(int{a[i]} - int{b[i]});
    if (i < limit) d.max = std::max(d.max, e);
    sum += e;
  }
  // The mean takes in the edge rows too, so an error confined to them still counts here.
  d.mean = static_cast<double>(sum) / a.size();
  return d;
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct OracleCase {
  const char* name;
  EncodeOptions options;
  bool invert;  // the decoder gives ink amounts where libjpeg gives stored CMYK
};

// Fields not passed here keep the defaults of EncodeOptions; cases that need others change the
// returned copy before storing it.
EncodeOptions Opt(int w, int h, int comps, J_COLOR_SPACE in, J_COLOR_SPACE js, int h0, int v0) {
  EncodeOptions o;
  o.width = w;
  o.height = h;
  o.components = comps;
  o.inSpace = in;
  o.jpegSpace = js;
  o.h0 = h0;
  o.v0 = v0;
  return o;
}

std::vector<OracleCase> Cases() {
  std::vector<OracleCase> v;
  v.push_back({"ycc444", Opt(67, 45, 3, JCS_RGB, JCS_YCbCr, 1, 1), false});
  v.push_back({"ycc422", Opt(67, 45, 3, JCS_RGB, JCS_YCbCr, 2, 1), false});
  v.push_back({"ycc420", Opt(67, 45, 3, JCS_RGB, JCS_YCbCr, 2, 2), false});
  v.push_back({"ycc440", Opt(40, 37, 3, JCS_RGB, JCS_YCbCr, 1, 2), false});
  v.push_back({"ycc411", Opt(70, 21, 3, JCS_RGB, JCS_YCbCr, 4, 1), false});
  v.push_back({"ycc31", Opt(53, 19, 3, JCS_RGB, JCS_YCbCr, 3, 1), false});
  {
    auto o = Opt(45, 35, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.h1 = 2;  // chroma 2 x 1 of luma 2 x 2
    v.push_back({"chroma21_of22", o, false});
  }
  // Sizes that end inside a block and inside an MCU.
  v.push_back({"ycc420_5x9", Opt(5, 9, 3, JCS_RGB, JCS_YCbCr, 2, 2), false});
  v.push_back({"ycc420_2x3", Opt(2, 3, 3, JCS_RGB, JCS_YCbCr, 2, 2), false});
  v.push_back({"ycc422_301x203", Opt(301, 203, 3, JCS_RGB, JCS_YCbCr, 2, 1), false});
  v.push_back({"grey_1x1", Opt(1, 1, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1), false});
  v.push_back({"grey", Opt(61, 29, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1), false});
  v.push_back({"rgb", Opt(33, 17, 3, JCS_RGB, JCS_RGB, 1, 1), false});
  {
    auto o = Opt(35, 21, 4, JCS_CMYK, JCS_CMYK, 1, 1);
    o.writeAdobe = true;
    v.push_back({"cmyk_adobe", o, true});
  }
  {
    auto o = Opt(35, 21, 4, JCS_CMYK, JCS_YCCK, 2, 2);
    o.writeAdobe = true;
    v.push_back({"ycck_adobe", o, true});
  }
  v.push_back({"cmyk_plain", Opt(35, 21, 4, JCS_CMYK, JCS_CMYK, 1, 1), true});
  {
    auto o = Opt(90, 70, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.restartInterval = 3;
    v.push_back({"restart_420", o, false});
  }
  {
    auto o = Opt(50, 30, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1);
    o.restartInterval = 5;
    v.push_back({"restart_grey", o, false});
  }
  {
    auto o = Opt(77, 53, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.progressive = true;
    v.push_back({"progressive_420", o, false});
  }
  {
    auto o = Opt(83, 41, 3, JCS_RGB, JCS_YCbCr, 2, 1);
    o.progressive = true;
    o.restartInterval = 2;
    v.push_back({"progressive_422_restart", o, false});
  }
  {
    auto o = Opt(45, 33, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1);
    o.progressive = true;
    v.push_back({"progressive_grey", o, false});
  }
  {
    auto o = Opt(67, 45, 3, JCS_RGB, JCS_YCbCr, 2, 1);
    o.arithmetic = true;
    v.push_back({"arithmetic_422", o, false});
  }
  {
    auto o = Opt(60, 44, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.arithmetic = true;
    o.restartInterval = 4;
    v.push_back({"arithmetic_restart", o, false});
  }
  {
    auto o = Opt(77, 53, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.arithmetic = true;
    o.progressive = true;
    v.push_back({"arithmetic_progressive", o, false});
  }
  {
    auto o = Opt(31, 25, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1);
    o.arithmetic = true;
    v.push_back({"arithmetic_grey", o, false});
  }
  {
    auto o = Opt(67, 45, 3, JCS_RGB, JCS_YCbCr, 2, 2);
    o.optimize = true;
    o.quality = 98;
    v.push_back({"optimized_q98", o, false});
  }
  return v;
}

class JpegOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(JpegOracle, MatchesLibjpegWithinIdctRounding) {
  const OracleCase& c = GetParam();
  const EncodeOptions& o = c.options;
  // The reference is libjpeg's decoding of the stream, not these source pixels, so the loss from
  // encoding does not count as a difference.
  auto pixels = PhotoLike(o.width, o.height, o.components);
  auto jpeg = EncodeWithLibjpeg(pixels, o);
  int comps = 0;
  auto expected = DecodeWithLibjpeg(jpeg, &comps);
  // Complementing turns stored CMYK into ink amounts: a stored 40 is compared as 215.
  if (c.invert)
    for (auto& b : expected) b = static_cast<uint8_t>(255 - b);
  DecodeResult ours = DecodeOurs(jpeg);
  // Asserted rather than expected, because after a failed decode the comparisons below would only
  // add noise.
  ASSERT_EQ(ours.result, 1);
  EXPECT_EQ(ours.width, o.width);
  EXPECT_EQ(ours.height, o.height);
  EXPECT_EQ(ours.channels, comps);
  ASSERT_EQ(ours.pixels.size(), expected.size());
  // Both use the same integer transform family; ours keeps one fraction
  // bit less between the passes, and the colour rounding differs by one.
  Difference d = Compare(ours.pixels, expected, static_cast<size_t>(o.width) * comps, o.v0);
  // Four levels are allowed for a single sample, while the mean limit catches a small offset
  // spread over the whole picture.
  EXPECT_LE(d.max, 4) << c.name;
  EXPECT_LT(d.mean, 0.6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Processes, JpegOracle, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OracleCase>& i) { return std::string(i.param.name); });

}  // namespace
