// The real module through the loader, checked against jbigkit: every plane
// decodes to the same pixels, and with the same options the coded bytes are
// jbigkit's own.

extern "C" {
#include <jbig.h>  // jbigkit, the oracle; its header has no C++ guard
}

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jbig/tests/jbig_oracle.h"

namespace jbigtest {
namespace {

// One plane with its stripe height and AT offset. The plane is held as a function, so listing the
// cases builds no pixels; each test makes its own copy when it runs.
struct PlaneCase {
  const char* name;
  std::function<Plane()> make;
  uint32_t l0;
  uint8_t tx;
};

std::vector<PlaneCase> PlaneCases() {
  return {
      {"AllWhite", [] { return WhitePlane(640, 600); }, 256, 0},
      {"AllBlack", [] { return BlackPlane(333, 300); }, 256, 0},
      {"Noise50", [] { return NoisePlane(257, 300, 1, 50); }, 256, 0},
      {"Noise5", [] { return NoisePlane(1001, 257, 2, 5); }, 64, 0},
      {"Text", [] { return TextPlane(1200, 700, 3); }, 256, 0},
      {"Mixed", [] { return MixedPlane(1700, 1100, 4); }, 256, 0},
      {"MixedSmallStripes", [] { return MixedPlane(611, 400, 5); }, 7, 0},
      {"SingleRow", [] { return NoisePlane(77, 1, 6, 40); }, 256, 0},
      {"SinglePixel", [] { return BlackPlane(1, 1); }, 1, 0},
      {"OnePixelWide", [] { return NoisePlane(1, 50, 7, 50); }, 16, 0},
      {"NineWide", [] { return NoisePlane(9, 40, 8, 50); }, 3, 0},
      {"OneLineStripes", [] { return TextPlane(200, 60, 9); }, 1, 0},
      {"TwoLineStripes", [] { return RepeatedRowsPlane(150, 41, 3, 10); }, 2, 0},
      {"TypicalLines", [] { return RepeatedRowsPlane(500, 520, 7, 11); }, 256, 0},
      {"StripeTallerThanImage", [] { return TextPlane(300, 90, 12); }, 256, 0},
      {"AtText", [] { return TextPlane(1200, 700, 3); }, 256, 8},
      {"AtNoise", [] { return NoisePlane(257, 300, 1, 50); }, 256, 5},
      {"AtMixedNarrow", [] { return MixedPlane(203, 333, 13); }, 16, 16},
      {"AtWide", [] { return NoisePlane(300, 70, 14, 20); }, 32, 127},
      {"AtPastWidth", [] { return NoisePlane(20, 30, 15, 50); }, 8, 40},
      {"AtTypicalLines", [] { return RepeatedRowsPlane(480, 300, 5, 16); }, 64, 9},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PlaneCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneTest, DecodesToTheSamePixels) {
  const PlaneCase& c = GetParam();
  const Plane p = c.make();
  Capture cap;
  EncodeRun run;
  run.l0 = c.l0;
  run.tx = c.tx;
  ASSERT_TRUE(EncodeWithModule(p, run, cap)) << Module::get().error;
  // Stripes are counted rounding up: 1100 lines in stripes of 256 give (1100 + 255) / 256 = 5, the
  // last one holding 76 lines.
  ASSERT_EQ(cap.stripes.size(), (p.height + c.l0 - 1) / c.l0);
  EXPECT_EQ(cap.chunkProblem, "");
  for (const Bytes& s : cap.stripes) {
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], 0xFF);
    EXPECT_EQ(s[s.size() - 1], 0x02);
  }
  Bytes image;
  ASSERT_EQ(DecodeWithJbigkit(p.width, p.height, c.l0, c.tx, cap.stripes, image), JBG_EOK);
  // Whole bytes are compared, so the padding bits after the width have to agree as well as the
  // pixels.
  EXPECT_TRUE(image == p.bits) << "decoded pixels differ";
}

// Every AT offset a caller's header allows (MX 16), on the three kinds of plane
// a printer sees, in several stripes so the contexts carry over. Offsets 1 to 4
// fall on pixels the template already holds; 1 and 3 are the ones where a copy
// of that pixel would reach the typical-prediction context, and random pixels
// show it within a few lines.
TEST(JbigEncoder, EveryAtOffsetUpToMxDecodesThroughJbigkit) {
  constexpr uint8_t kCallersMx = 16;
  const struct {
    const char* name;
    Plane plane;
  } planes[] = {
      {"text", TextPlane(640, 300, 31)},
      {"dithered", DitheredPlane(640, 300, 32)},
      {"random", NoisePlane(640, 300, 33, 50)},
  };
  for (uint8_t tx = 0; tx <= kCallersMx; ++tx) {
    for (const auto& c : planes) {
      SCOPED_TRACE(std::string(c.name) + " tx " + std::to_string(tx));
      Capture cap;
      EncodeRun run;
      run.l0 = 128;
      run.tx = tx;
      // A failed ASSERT leaves the whole test, not just this round; the decoder's result below is
      // therefore only EXPECTed, which lets the remaining offsets and planes still run.
      ASSERT_TRUE(EncodeWithModule(c.plane, run, cap)) << Module::get().error;
      // 300 lines in stripes of 128 come as 128, 128 and 44.
      ASSERT_EQ(cap.stripes.size(), 3u);
      Bytes image;
      const int rc = DecodeWithJbigkit(c.plane.width, c.plane.height, run.l0, tx, cap.stripes, image);
      EXPECT_EQ(rc, JBG_EOK) << jbg_strerror(rc);
      if (rc == JBG_EOK) {
        EXPECT_TRUE(image == c.plane.bits) << "decoded pixels differ";
      }
    }
  }
}

// jbigkit leaves out the 0x00 bytes that a final carry makes of held 0xFF
// bytes when nothing follows them; the module writes them and trims them to
// one. That single 0x00 before ESC SDNORM is the only difference allowed.
bool SameAsJbigkitStripe(const Bytes& ours, const Bytes& theirs) {
  const Bytes expected = ApplyTrailingZeroRule(theirs);
  if (ours == expected) return true;
  // Cuts off the two marker bytes and puts them back behind one added zero, so expected must hold
  // at least those two bytes.
  Bytes withZero(expected.begin(), expected.end() - 2);
  withZero.insert(withZero.end(), {0x00, 0xFF, 0x02});
  // The byte at size - 4 is the one just before the added zero. It must not be 0x00 itself, so the
  // allowance covers a first zero and never a second one. A stripe with nothing but the marker has
  // only three bytes here and is refused by the size test, which also keeps the index in range.
  return ours == ApplyTrailingZeroRule(withZero) && withZero.size() >= 4 && withZero[withZero.size() - 4] != 0x00;
}

TEST(JbigEncoder, SameBytesAsJbigkitWithTheSameOptions) {
  for (const PlaneCase& c : PlaneCases()) {
    if (c.tx != 0) continue;  // jbigkit cannot be told a fixed AT offset
    SCOPED_TRACE(c.name);
    const Plane p = c.make();
    Capture cap;
    EncodeRun run;
    run.l0 = c.l0;
    ASSERT_TRUE(EncodeWithModule(p, run, cap));
    const std::vector<Bytes> theirs = EncodeWithJbigkit(p, c.l0);
    ASSERT_EQ(theirs.size(), cap.stripes.size());
    for (size_t s = 0; s < theirs.size(); ++s)
      EXPECT_TRUE(SameAsJbigkitStripe(cap.stripes[s], theirs[s])) << "stripe " << s;
  }
}

// A stripe whose flush ends in a final carry over one held 0xFF byte.
TEST(JbigEncoder, FinalCarryLeavesOneZeroWhereJbigkitLeavesNone) {
  // The byte values expected below belong to exactly this plane; another size, seed or density
  // would need another search for a stripe that ends in such a carry.
  const Plane p = NoisePlane(22, 8, 1110, 30);
  Capture cap;
  EncodeRun run;
  run.l0 = 2;
  ASSERT_TRUE(EncodeWithModule(p, run, cap));
  const std::vector<Bytes> theirs = EncodeWithJbigkit(p, 2);
  ASSERT_EQ(cap.stripes.size(), 4u);
  ASSERT_EQ(theirs.size(), 4u);
  EXPECT_EQ(cap.stripes[1], (Bytes{0x31, 0x1C, 0x5A, 0x46, 0x00, 0xFF, 0x02}));
  EXPECT_EQ(theirs[1], (Bytes{0x31, 0x1C, 0x5A, 0x46, 0xFF, 0x02}));
  // Stripes 2 and 3 follow the one with the extra zero, and their equality shows that the zero is
  // output only and leaves the context states carried onward unchanged.
  for (size_t s : {0, 2, 3}) EXPECT_EQ(cap.stripes[s], theirs[s]) << "stripe " << s;
  Bytes image;
  ASSERT_EQ(DecodeWithJbigkit(p.width, p.height, 2, 0, cap.stripes, image), JBG_EOK);
  EXPECT_TRUE(image == p.bits);
}

TEST_P(PlaneTest, LinesOneAtATimeGiveTheSameStripes) {
  const PlaneCase& c = GetParam();
  const Plane p = c.make();
  Capture whole, single, uneven;
  EncodeRun run;
  run.l0 = c.l0;
  run.tx = c.tx;
  ASSERT_TRUE(EncodeWithModule(p, run, whole));
  run.linesPerCall = {1};
  ASSERT_TRUE(EncodeWithModule(p, run, single));
  // Uneven counts reach both ways through JBIGlibDoEncode. With 1100 lines and stripes of 256,
  // calls of 3, 250 and 1 lines hold 254; the 17 complete stripe 0 with two lines and leave 15
  // held. A call of 600 then completes stripe 1 with 241 lines, codes stripe 2 straight from the
  // caller's buffer and holds 103. The context lines must come out the same on either way, or the
  // stripes would differ.
  run.linesPerCall = {3, 250, 1, 17, 600};
  ASSERT_TRUE(EncodeWithModule(p, run, uneven));
  EXPECT_TRUE(single.stripes == whole.stripes);
  EXPECT_TRUE(uneven.stripes == whole.stripes);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Planes, PlaneTest, ::testing::ValuesIn(PlaneCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JbigEncoder, ModuleExportsTheThreeEntryPoints) {
  EXPECT_EQ(Module::get().error, "");
}

TEST(JbigEncoder, BlankPageCodesEveryStripeInAHandfulOfBytes) {
  const Plane p = WhitePlane(4960, 1024);
  Capture cap;
  ASSERT_TRUE(EncodeWithModule(p, EncodeRun{}, cap));
  ASSERT_EQ(cap.stripes.size(), 4u);
  // A white line equals the zero line above the image and every later line equals its predecessor,
  // so typical prediction covers the whole page. The limit of 8 bytes includes the two of the
  // closing marker.
  for (const Bytes& s : cap.stripes) EXPECT_LE(s.size(), 8u);
}

TEST(JbigEncoder, BihOptionsAndMxChangeNothing) {
  const Plane p = MixedPlane(500, 300, 21);
  Capture normal, other;
  EncodeRun run;
  ASSERT_TRUE(EncodeWithModule(p, run, normal));
  // Both fields lie in the header the module is given, but it reads only XD, YD and L0 from there
  // and codes with its own fixed options.
  run.bihOptions = 0x00;
  run.mx = 0;
  ASSERT_TRUE(EncodeWithModule(p, run, other));
  EXPECT_TRUE(normal.stripes == other.stripes);
}

TEST(JbigEncoder, OnlyTheLowByteOfTxCounts) {
  const Plane p = TextPlane(400, 200, 22);
  const Module& m = Module::get();
  const Bytes bih = MakeBih(p.width, p.height, 256);
  Capture low, high;
  // 0x10008 & 0xFF is 8, so this run must match the one with tx = 8 below.
  HANDLE h = m.init(bih.data(), 0x10008, CaptureOutput, &high, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(m.encode(h, p.bits.data(), p.bpl, p.height, 1), 1);
  m.end(h, 1);
  EncodeRun run;
  run.tx = 8;
  ASSERT_TRUE(EncodeWithModule(p, run, low));
  EXPECT_TRUE(low.stripes == high.stripes);
}

// A stripe of more than two chunks: all full but the last, the total counting
// the closing marker.
TEST(JbigEncoder, LongStripeComesAsFullChunksAndALastPartialOne) {
  // Random pixels at even odds hardly compress, which keeps the 1024 x 256 / 8 = 32768 raw bytes
  // well above the two chunks this test needs.
  const Plane p = NoisePlane(1024, 256, 23, 50);
  Capture cap;
  ASSERT_TRUE(EncodeWithModule(p, EncodeRun{}, cap));
  ASSERT_EQ(cap.stripes.size(), 1u);
  EXPECT_EQ(cap.chunkProblem, "");
  const std::vector<DWORD>& sizes = cap.chunkSizes[0];
  ASSERT_GE(sizes.size(), 3u);
  DWORD sum = 0;
  for (DWORD s : sizes) sum += s;
  EXPECT_EQ(sum, cap.totals[0]);
  // Because a chunk takes at most 2047 bytes, this sum can only be met when every chunk before the
  // last is full.
  EXPECT_EQ(cap.totals[0], (sizes.size() - 1) * kJBIGlibChunkCapacity + sizes.back());
  EXPECT_GT(sizes.back(), 0u);
}

// The raw form: each stripe is L0 lines, the last completed with zero lines.
TEST(JbigEncoder, UncompressedStripesAreL0RawLines) {
  const Plane p = NoisePlane(100, 300, 24, 50);
  // The splits bring the last 44 lines to the padding step from different places. With {256, 44}
  // they are still in the caller's buffer and are copied into the work buffer; with single lines
  // they have been gathered there already, and the move is onto itself. Either way 212 zero lines
  // must follow, giving 256 x 13 = 3328 bytes.
  for (const std::vector<uint32_t>& split : {std::vector<uint32_t>{}, {1}, {256, 44}, {100}}) {
    Capture cap;
    EncodeRun run;
    run.compress = false;
    run.linesPerCall = split;
    ASSERT_TRUE(EncodeWithModule(p, run, cap));
    ASSERT_EQ(cap.stripes.size(), 2u);
    EXPECT_EQ(cap.totals[0], 256u * p.bpl);
    EXPECT_EQ(cap.totals[1], 256u * p.bpl);
    Bytes expected(p.bits.begin() + 256 * p.bpl, p.bits.end());
    expected.resize(256 * p.bpl, 0);
    EXPECT_TRUE(cap.stripes[0] == Bytes(p.bits.begin(), p.bits.begin() + 256 * p.bpl));
    EXPECT_TRUE(cap.stripes[1] == expected);
  }
}

TEST(JbigEncoder, UncompressedStripeTallerThanImageIsPadded) {
  const Plane p = NoisePlane(30, 5, 25, 50);
  Capture cap;
  EncodeRun run;
  run.compress = false;
  // The work buffer has room for min(L0, YD) = 5 stripe lines only, so the raw stripe is built in
  // a separate buffer of 64 x 4 = 256 bytes: 20 from the image, then 236 zeros.
  run.l0 = 64;
  ASSERT_TRUE(EncodeWithModule(p, run, cap));
  ASSERT_EQ(cap.stripes.size(), 1u);
  Bytes expected = p.bits;
  expected.resize(64 * p.bpl, 0);
  EXPECT_TRUE(cap.stripes[0] == expected);
}

// Each stripe reaches the callback during the call that completes it, in order.
TEST(JbigEncoder, StripesArriveDuringTheCallThatCompletesThem) {
  const Plane p = TextPlane(300, 300, 26);
  const Module& m = Module::get();
  const Bytes bih = MakeBih(p.width, p.height, 100);
  Capture cap;
  HANDLE h = m.init(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(m.encode(h, p.line(0), p.bpl, 99, 1), 1);
  EXPECT_EQ(cap.stripes.size(), 0u);
  ASSERT_EQ(m.encode(h, p.line(99), p.bpl, 1, 1), 1);
  EXPECT_EQ(cap.stripes.size(), 1u);
  // Of these 150 lines the first 100 make up stripe 1 and are coded in place; the other 50 are
  // held until the next call completes stripe 2.
  ASSERT_EQ(m.encode(h, p.line(100), p.bpl, 150, 1), 1);
  EXPECT_EQ(cap.stripes.size(), 2u);
  ASSERT_EQ(m.encode(h, p.line(250), p.bpl, 50, 1), 1);
  EXPECT_EQ(cap.stripes.size(), 3u);
  EXPECT_EQ(m.end(h, 1), nullptr);
}

// The encoder can be ended before all stripes were delivered, with either flag.
TEST(JbigEncoder, EndsEarlyWithEitherFlag) {
  const Plane p = TextPlane(300, 600, 27);
  const Module& m = Module::get();
  const Bytes bih = MakeBih(p.width, p.height, 256);
  for (BOOL freeFlag : {0, 1}) {
    Capture cap;
    HANDLE h = m.init(bih.data(), 0, CaptureOutput, &cap, nullptr);
    ASSERT_NE(h, nullptr);
    // 300 lines complete stripe 0 and leave 44 held. Ending the encoder drops those without
    // calling the callback; the flag matters only for the report after a failed encode.
    ASSERT_EQ(m.encode(h, p.line(0), p.bpl, 300, 1), 1);
    EXPECT_EQ(cap.stripes.size(), 1u);
    EXPECT_EQ(m.end(h, freeFlag), nullptr);
  }
  EXPECT_EQ(m.end(nullptr, 1), nullptr);
}

// The two flags pass real null pointers to the module; data() of an empty vector is not guaranteed
// to be null.
struct RefusedInit {
  const char* name;
  Bytes bih;
  bool nullBih;
  bool nullCallback;
  const char* message;
};

TEST(JbigEncoder, InitRefusesBadHeaders) {
  // The number in the message tells the step that refused: 2 for a missing argument or a zero
  // dimension, 1 for memory. HugeStripe passes the zero checks with 2^29 bytes per line; its
  // buffer size of about 2^61 bytes still fits 64 bits and exceeds the module's limit of 2^30, so
  // nothing that large is requested.
  const RefusedInit cases[] = {
      {"L0Zero", MakeBih(100, 100, 0), false, false, "Cannot allocate memory(2).\n"},
      {"WidthZero", MakeBih(0, 100, 256), false, false, "Cannot allocate memory(2).\n"},
      {"HeightZero", MakeBih(100, 0, 256), false, false, "Cannot allocate memory(2).\n"},
      {"NoBih", {}, true, false, "Cannot allocate memory(2).\n"},
      {"NoCallback", MakeBih(100, 100, 256), false, true, "Cannot allocate memory(2).\n"},
      {"HugeStripe", MakeBih(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), false, false, "Cannot allocate memory(1).\n"},
  };
  const Module& m = Module::get();
  for (const RefusedInit& c : cases) {
    Capture cap;
    ::testing::internal::CaptureStderr();
    HANDLE h = m.init(c.nullBih ? nullptr : c.bih.data(), 0, c.nullCallback ? nullptr : CaptureOutput, &cap, nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h, nullptr) << c.name;
    EXPECT_EQ(said, c.message) << c.name;
    if (h) m.end(h, 1);
  }
}

TEST(JbigEncoder, DoEncodeRefusesBadCalls) {
  const Module& m = Module::get();
  const Plane p = NoisePlane(100, 20, 28, 50);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(m.encode(nullptr, p.bits.data(), p.bpl, 1, 1), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot allocate memory(3).\n");

  const Bytes bih = MakeBih(p.width, p.height, 8);
  Capture cap;
  HANDLE h = m.init(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  // Unlike the null handle, the refusals from here on return 0 without a message and leave the
  // encoder usable, since they do not mark it as failed.
  EXPECT_EQ(m.encode(h, p.bits.data(), p.bpl + 1, 1, 1), 0) << "wrong bytes per line";
  EXPECT_EQ(m.encode(h, p.bits.data(), p.bpl - 1, 1, 1), 0) << "wrong bytes per line";
  EXPECT_EQ(m.encode(h, nullptr, p.bpl, 1, 1), 0) << "no lines";
  EXPECT_EQ(m.encode(h, p.bits.data(), p.bpl, 21, 1), 0) << "more lines than the image";
  EXPECT_EQ(m.encode(h, p.bits.data(), p.bpl, 0, 1), 1) << "no lines at all is fine";
  EXPECT_EQ(cap.stripes.size(), 0u);
  // The refused calls moved nothing: the image still codes as a whole.
  ASSERT_EQ(m.encode(h, p.line(0), p.bpl, 15, 1), 1);
  // Stripe 0 is out and 7 lines are held, so 8 + 7 = 15 lines have been received and only 5 are
  // left of the 20.
  EXPECT_EQ(m.encode(h, p.line(15), p.bpl, 6, 1), 0) << "one line past the end";
  ASSERT_EQ(m.encode(h, p.line(15), p.bpl, 5, 1), 1);
  // After the last stripe, nextStripe x L0 is 3 x 8 = 24, more than the 20 lines of the image; the
  // module caps it at the height, which leaves room for 0 lines instead of a wrapped count.
  EXPECT_EQ(m.encode(h, p.line(0), p.bpl, 1, 1), 0) << "the image is complete";
  m.end(h, 1);
  Bytes image;
  ASSERT_EQ(DecodeWithJbigkit(p.width, p.height, 8, 0, cap.stripes, image), JBG_EOK);
  EXPECT_TRUE(image == p.bits);
}

// Padding bits past the width are taken as white, whatever the caller left there.
TEST(JbigEncoder, PaddingBitsAreIgnored) {
  const Plane p = TextPlane(203, 120, 29);
  Plane dirty = p;
  // 203 pixels fill 25 bytes and 3 bits of the 26th, so its low 5 bits, 0x1F, are padding. Setting
  // them in every line would upset both the pixel contexts and the line comparison of typical
  // prediction if they were read.
  for (uint32_t y = 0; y < dirty.height; ++y) dirty.line(y)[dirty.bpl - 1] |= 0x1F;
  Capture clean, noisy;
  ASSERT_TRUE(EncodeWithModule(p, EncodeRun{}, clean));
  ASSERT_TRUE(EncodeWithModule(dirty, EncodeRun{}, noisy));
  EXPECT_TRUE(clean.stripes == noisy.stripes);
}

// Every stripe ends in coded data that keeps at most one 0x00 beyond a
// stuffing byte before ESC SDNORM.
TEST(JbigEncoder, StripesKeepAtMostOneTrailingZero) {
  size_t stripes = 0;
  for (uint32_t seed = 100; seed < 160; ++seed) {
    // The widths run from 64 to 72, so the lines end on and off byte boundaries, and the density
    // varies with the seed to give many different stripe endings.
    const Plane p = NoisePlane(64 + seed % 9, 24, seed, static_cast<int>(seed % 50));
    Capture cap;
    EncodeRun run;
    run.l0 = 4;
    ASSERT_TRUE(EncodeWithModule(p, run, cap));
    for (const Bytes& s : cap.stripes) {
      ++stripes;
      // The rule applied to a stripe that already keeps it changes nothing, so equality means
      // there was no further zero to trim.
      EXPECT_TRUE(s == ApplyTrailingZeroRule(s)) << "seed " << seed;
    }
  }
  // 60 seeds with 24 lines in stripes of 4 make 360 stripes; the count shows that the loop above
  // did look at all of them.
  EXPECT_EQ(stripes, 60u * 6);
}

}  // namespace
}  // namespace jbigtest
