// The colour layer's application of transform blocks to rows, checked
// against the colour library's own evaluation of the block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colour/cmm/cms_post_process.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"
#include "xpsripfilter/devicecolour/colour_layer.h"
#include "xpsripfilter/devicecolour/image_enhance.h"

namespace {

constexpr uint32_t kLab = 0x4C616220;  // 'Lab '

// One stage of a block: its colour signatures, channel counts and bytes per stored channel.
// Adjoining stages in a chain carry matching signatures, as in RGB to Lab, Lab to Lab, Lab to
// CMYK.
struct StageSpec {
  uint32_t in, out;
  int inChannels, outChannels, bytes;
};

// A block of hand-made stages sampled from smooth functions.
class Block {
 public:
  // Works in two passes, because the allocation needs the total of all stage sizes before any
  // stage can be stored. Each input channel has 17 grid points, and a node takes four values even
  // when the stage has three outputs: three inputs at one byte make 4913 nodes and 19652 bytes.
  Block(std::initializer_list<StageSpec> specs, bool prime) {
    std::vector<StageSpec> s(specs);
    const uint32_t n = uint32_t(s.size());
    std::vector<uint32_t> data(n), primes(n);
    uint32_t total = cms_block::kFixedBytes + 128 * n;
    for (uint32_t i = 0; i < n; ++i) {
      data[i] = uint32_t(std::pow(17, s[i].inChannels)) * 4 * uint32_t(s[i].bytes);
      primes[i] = n == 1 ? 40 : i == 0 || i == n - 1 ? 60 : 80;
      total += data[i] + (prime ? primes[i] : 0);
    }
    h_ = GlobalAlloc(GMEM_FIXED, total);
    b_ = static_cast<CMS_TransformBlock*>(h_);
    CMS_InitTransformBlock(b_, n, total, data.data(), prime ? primes.data() : nullptr);
    CMS_StageRecord* st = CMS_StageRecords(b_);
    for (uint32_t i = 0; i < n; ++i) {
      // Recovers the node count from the byte size by undoing the factor of four values per node.
      const int nodes = int(data[i] / 4 / uint32_t(s[i].bytes));
      std::vector<float> f(size_t(nodes) * 4);
      for (int k = 0; k < nodes; ++k) {
        float v[4] = {};
        // Splits the node index into base-17 digits, the last channel varying fastest. With three
        // inputs, node 18 is (0, 1/16, 1/16), and digit 16 maps to exactly 1.0.
        for (int j = s[i].inChannels - 1, q = k; j >= 0; --j, q /= 17) v[j] = float(q % 17) / 16.0f;
        const float sum = v[0] + v[1] + v[2];
        f[4 * k + 0] = 1.0f - v[0] * 0.9f;
        f[4 * k + 1] = 1.0f - v[1] * v[1];
        f[4 * k + 2] = 0.8f - v[2] * 0.6f + 0.1f * v[0];
        // The fourth value is non-zero only for dark nodes: 0.6 where the first three inputs are
        // all zero, falling to zero once their sum reaches 0.6.
        f[4 * k + 3] = sum < 0.6f ? (0.6f - sum) : 0.0f;
      }
      CMS_StoreStage(&st[i], 17, s[i].bytes, f.data(), nodes, s[i].in, s[i].out, s[i].inChannels,
                     s[i].outChannels);
    }
    b_->stagesValid = 1;
    // The cache is primed only after every stage has been stored, since it is given the finished
    // stage records.
    if (prime) {
      b_->primePresent = 1;
      CMS_PrimeStageCache(st, int(n));
    }
    CMS_WriteDefaultPostProcess(b_);
    // Four output channels suit the CMYK chains. The test with a three-channel post-process
    // overrides this after construction.
    b_->outputChannels = 4;
  }
  // The block owns its handle, so the helpers take it by reference and not by value.
  ~Block() { CMS_DeleteTransformBlock(h_); }
  CMS_TransformBlock* operator->() { return b_; }
  HGLOBAL handle() const { return h_; }
  CMS_TransformBlock& block() { return *b_; }

 private:
  HGLOBAL h_;
  CMS_TransformBlock* b_;
};

const StageSpec kRgbToCmyk{kCmsSigRgb, kCmsSigCmyk, 3, 4, 1};

// A row that mixes runs, repeats after other pixels, black and white.
std::vector<BYTE> TestRow(int n, int seed = 1) {
  // The sequence depends only on the seed, so a test can rebuild the same row, and different seeds
  // give different rows.
  std::vector<BYTE> rgb(size_t(n) * 3);
  uint32_t s = uint32_t(seed) * 2654435761u;
  for (int i = 0; i < n; ++i) {
    // Pixel 10 repeats pixel 6, and pixel 3 repeats pixel 0 because there is no pixel four places
    // back. A repeat skips the generator, so it uses up no random values.
    if (i % 7 == 3 || i % 11 == 5) {  // runs and returns to earlier colours
      std::memcpy(&rgb[3 * size_t(i)], &rgb[3 * size_t(i > 4 ? i - 4 : 0)], 3);
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      s = s * 1103515245u + 12345u;
      rgb[3 * size_t(i) + c] = BYTE(s >> 24);
    }
    // Pixels 0 and 26 become black, 13 and 39 white. Pixel 52 is also a multiple of 13 but has
    // already been handled as a repeat.
    if (i % 13 == 0) std::memset(&rgb[3 * size_t(i)], i % 26 ? 255 : 0, 3);
  }
  return rgb;
}

// Packs the first byte of a pixel lowest and leaves the top byte zero: bytes 1, 2, 3 become
// 0x00030201. This is the form the library's evaluation takes here.
std::vector<uint32_t> Words(const std::vector<BYTE>& rgb) {
  std::vector<uint32_t> w(rgb.size() / 3);
  for (size_t i = 0; i < w.size(); ++i) w[i] = rgb[3 * i] | rgb[3 * i + 1] << 8 | rgb[3 * i + 2] << 16;
  return w;
}

// The library's evaluation plus the post-process: what the layer must give
// for a block whose stages end in CMYK.
std::vector<uint32_t> Expected(Block& b, const std::vector<BYTE>& rgb) {
  std::vector<uint32_t> w = Words(rgb);
  // Evaluates in place, with the same array as source and destination, and checks that the
  // returned count covers every pixel.
  EXPECT_EQ(CMS_ApplyTransformBlock(&b.block(), w.data(), w.data(), int(w.size())), int(w.size()));
  CMS_PostProcessPixels(b->post, w.data(), int(w.size()));
  return w;
}

// Takes the source by value because the call is handed a writable buffer, and with enhancement it
// does overwrite it. The output is sized from the absolute row count, and its prefill makes a
// pixel that was never written stand out.
std::vector<uint32_t> Float(Block& b, int type, std::vector<BYTE> src, int width, int lines, DWORD stride,
                            DWORD flags = 0) {
  std::vector<uint32_t> out(size_t(width) * size_t(std::abs(lines)), 0xDEADBEEF);
  EXPECT_EQ(CMS_TransformFloatColors(type, b.handle(), src.data(), width, lines, stride,
                                     reinterpret_cast<BYTE*>(out.data()), flags),
            1);
  return out;
}

TEST(ColourLayerTransform, EveryLayoutMatchesTheBlockEvaluatedDirectly) {
  Block b({kRgbToCmyk}, false);
  for (int i = 0; i < 256; ++i) b->limitTable[i] = 0xFFFF;
  const int n = 300;
  const std::vector<BYTE> rgb = TestRow(n);
  const std::vector<uint32_t> want = Expected(b, rgb);
  EXPECT_EQ(Float(b, 1, rgb, n, 1, n * 3), want);

  // The 0x77 filler sits after the pixel for type 2 and before it for type 3. Getting the same
  // result as from packed rows shows that the filler does not reach the stages.
  std::vector<BYTE> quads(size_t(n) * 4, 0x77), high(size_t(n) * 4, 0x77);
  for (int i = 0; i < n; ++i) {
    std::memcpy(&quads[4 * size_t(i)], &rgb[3 * size_t(i)], 3);
    std::memcpy(&high[4 * size_t(i) + 1], &rgb[3 * size_t(i)], 3);
  }
  EXPECT_EQ(Float(b, 2, quads, n, 1, n * 4), want);
  EXPECT_EQ(Float(b, 3, high, n, 1, n * 4), want);

  // Two rows at a padded stride; the sign of the row count is ignored.
  std::vector<BYTE> two(size_t(n) * 3 * 2 + 64 * 2, 0);
  std::memcpy(&two[0], rgb.data(), rgb.size());
  // The second row starts at byte 964, after 900 bytes of pixels and 64 of padding. Both rows hold
  // the same pixels, so the expected output is simply the single row twice.
  std::memcpy(&two[rgb.size() + 64], rgb.data(), rgb.size());
  std::vector<uint32_t> both = want;
  both.insert(both.end(), want.begin(), want.end());
  EXPECT_EQ(Float(b, 1, two, n, -2, DWORD(rgb.size() + 64)), both);
}

TEST(ColourLayerTransform, TheCachedEvaluatorMatchesThePlainOne) {
  // The inner links carry Lab at two bytes per channel, and only the last stage drops to one byte
  // and widens to four channels.
  const StageSpec first{kCmsSigRgb, kLab, 3, 3, 2}, middle{kLab, kLab, 3, 3, 2}, last{kLab, kCmsSigCmyk, 3, 4, 1};
  for (bool chain : {false, true}) {
    Block plain = chain ? Block({first, middle, last}, false) : Block({kRgbToCmyk}, false);
    Block primed = chain ? Block({first, middle, last}, true) : Block({kRgbToCmyk}, true);
    const int n = 700;
    const std::vector<BYTE> rgb = TestRow(n, 3);
    // The reference comes from the block without caches, so a fault in the cached path cannot also
    // colour the expected values.
    const std::vector<uint32_t> want = Expected(plain, rgb);
    EXPECT_EQ(Float(plain, 1, rgb, n, 1, n * 3), want) << chain;
    // Twice, so the second row starts with caches filled by the first.
    EXPECT_EQ(Float(primed, 1, rgb, n, 1, n * 3), want) << chain;
    EXPECT_EQ(Float(primed, 1, rgb, n, 1, n * 3), want) << chain;
  }
}

TEST(ColourLayerTransform, LongRowsUseTemporaryBuffersWithTheSameResult) {
  Block b({kRgbToCmyk}, true);
  const int n = 5000;
  std::vector<BYTE> rgb = TestRow(n, 5);
  const std::vector<uint32_t> whole = Float(b, 1, rgb, n, 1, n * 3);
  // Cuts the 5000 pixels in the middle. A pixel's result depends on its own colour alone, so two
  // shorter calls joined together must equal the long one, whatever the caches hold in between.
  std::vector<BYTE> left(rgb.begin(), rgb.begin() + 3 * 2500), right(rgb.begin() + 3 * 2500, rgb.end());
  std::vector<uint32_t> halves = Float(b, 1, left, 2500, 1, 2500 * 3);
  const std::vector<uint32_t> second = Float(b, 1, right, 2500, 1, 2500 * 3);
  halves.insert(halves.end(), second.begin(), second.end());
  EXPECT_EQ(whole, halves);
  EXPECT_EQ(whole, Expected(b, rgb));
}

TEST(ColourLayerTransform, AnRgbChainWithThreeChannelPostProcessIsInverted) {
  Block b({{kCmsSigRgb, kCmsSigRgb, 3, 3, 1}}, false);
  b->outputChannels = 3;
  b->post.flags = 2;  // black generation
  // Packs two different ramps into each entry, so that mixing up the halves would show: entry 200
  // is 66 in the low byte and 100 in the high byte, 0x6442.
  for (int i = 0; i < 256; ++i) b->blackTable[i] = uint16_t(i / 3 | (i / 2) << 8);
  const int n = 64;
  const std::vector<BYTE> rgb = TestRow(n, 7);
  std::vector<uint32_t> want = Words(rgb);
  CMS_ApplyTransformBlock(&b.block(), want.data(), want.data(), n);
  // The chain ends in RGB, so the complement turns light into ink: white 0x00FFFFFF becomes 0. The
  // mask clears the top byte before the post-process runs, and the order matters because black
  // generation works on ink values.
  for (uint32_t& w : want) w = ~w & 0x00FFFFFFu;
  CMS_PostProcessPixels(b->post, want.data(), n);
  EXPECT_EQ(Float(b, 1, rgb, n, 1, n * 3), want);

  // Without a three-channel post-process an RGB chain cannot give CMYK.
  b->outputChannels = 4;
  std::vector<BYTE> src = rgb;
  std::vector<uint32_t> out(n);
  EXPECT_EQ(CMS_TransformFloatColors(1, b.handle(), src.data(), n, 1, n * 3, reinterpret_cast<BYTE*>(out.data()), 0),
            0);
}

TEST(ColourLayerTransform, AChainThatExpectsCmykRefusesRgbRows) {
  // The only stage takes four channels, so a three-byte RGB row has no valid way in and the call
  // must return 0.
  Block b({{kCmsSigCmyk, kCmsSigCmyk, 4, 4, 1}}, false);
  std::vector<BYTE> rgb = TestRow(8);
  std::vector<uint32_t> out(8);
  EXPECT_EQ(CMS_TransformFloatColors(1, b.handle(), rgb.data(), 8, 1, 24, reinterpret_cast<BYTE*>(out.data()), 0), 0);
}

TEST(ColourLayerTransform, ToneCurvesBeforeTheStagesSparingBlackAndWhite) {
  Block b({kRgbToCmyk}, false);
  CMS_SetTransformAdjust(&b.block(), 30, 40);
  const int n = 200;
  const std::vector<BYTE> rgb = TestRow(n, 9);
  std::vector<BYTE> curved = rgb;
  for (int i = 0; i < n; ++i) {
    BYTE* p = &curved[3 * size_t(i)];
    // The AND is 255 only when all three bytes are 255, and the OR is 0 only when all are 0. A
    // saturated colour such as 255, 255, 0 is therefore not spared.
    auto extreme = [](const BYTE* q) { return (q[0] & q[1] & q[2]) == 255 || (q[0] | q[1] | q[2]) == 0; };
    if (extreme(p)) continue;
    for (int c = 0; c < 3; ++c) p[c] = b->contrastCurve[p[c]];
    // The test is repeated because the contrast curve can itself drive a pixel to black or white.
    // Such a pixel then skips the brightness curve.
    if (extreme(p)) continue;
    for (int c = 0; c < 3; ++c) p[c] = b->brightnessCurve[p[c]];
  }
  // Expected applies no tone curves, so it is given pixels that have already been through them.
  EXPECT_EQ(Float(b, 1, rgb, n, 1, n * 3), Expected(b, curved));
}

TEST(ColourLayerTransform, GreyRowsTakeTheWeightedInk) {
  Block b({kRgbToCmyk}, false);
  // Contrast stays at 0, so the expected values below need only the brightness curve.
  CMS_SetTransformAdjust(&b.block(), -20, 0);
  const int n = 100;
  std::vector<BYTE> rgb = TestRow(n, 11), src = rgb;
  std::vector<BYTE> out(n, 0xEE);
  ASSERT_EQ(CMS_TransformColors(1, b.handle(), src.data(), n, 1, n * 3, out.data(), 0), 1);
  for (int i = 0; i < n; ++i) {
    const BYTE* p = &rgb[3 * size_t(i)];
    const bool extreme = (p[0] & p[1] & p[2]) == 255 || (p[0] | p[1] | p[2]) == 0;
    const int r = extreme ? p[0] : b->brightnessCurve[p[0]], g = extreme ? p[1] : b->brightnessCurve[p[1]],
              bl = extreme ? p[2] : b->brightnessCurve[p[2]];
    // The weights add up to 256, so the shift keeps the full range and the XOR turns lightness
    // into ink: white gives 0 and black 255. Curved values of 200, 100, 50 give 31900 >> 8 = 124,
    // hence 131. The block's stages play no part in this value.
    EXPECT_EQ(out[size_t(i)], ((77 * r + 151 * g + 28 * bl) >> 8) ^ 255) << i;
  }
}

TEST(ColourLayerTransform, EnhancementFirstAndItsOneEntryCache) {
  Block b({kRgbToCmyk}, false);
  const int w = 40, h = 3;
  std::vector<BYTE> rgb;
  for (int i = 0; i < h; ++i) {
    const std::vector<BYTE> row = TestRow(w, 20 + i);
    rgb.insert(rgb.end(), row.begin(), row.end());
  }
  EnhanceDibHeader dib{};
  dib.biWidth = w;
  // A negative height marks the rows as stored top-down, matching the order in which they were
  // appended.
  dib.biHeight = -h;
  dib.biBitCount = 24;
  dib.biCompression = kDibRgbOrder;
  std::vector<BYTE> enhanced(rgb.size());
  EnhanceDibHeader out;
  ASSERT_EQ(CMS_EnhanceImage(&dib, rgb.data(), &out, enhanced.data()), 1);  // w x 3 is 4-byte aligned
  // If enhancement changed nothing, the comparisons below could not tell whether it had run.
  ASSERT_NE(enhanced, rgb);
  const std::vector<uint32_t> want = Expected(b, enhanced);

  std::vector<BYTE> src = rgb;
  std::vector<uint32_t> got(size_t(w) * h);
  ASSERT_EQ(CMS_TransformFloatColors(1, b.handle(), src.data(), w, h, w * 3, reinterpret_cast<BYTE*>(got.data()),
                                     kCmsEnhanceImage),
            1);
  EXPECT_EQ(src, enhanced);  // the enhanced image replaces the source
  EXPECT_EQ(got, want);
  ASSERT_NE(b->reservedHandle1, nullptr);
  ASSERT_NE(b->reservedHandle2, nullptr);
  const HGLOBAL cachedResult = b->reservedHandle2;
  // The first call replaced the source with its enhanced form, so the original pixels must be put
  // back for the second call to present the same image.
  src = rgb;
  ASSERT_EQ(CMS_TransformFloatColors(1, b.handle(), src.data(), w, h, w * 3, reinterpret_cast<BYTE*>(got.data()),
                                     kCmsEnhanceImage),
            1);
  EXPECT_EQ(b->reservedHandle2, cachedResult);  // served from the cache
  EXPECT_EQ(got, want);
}

TEST(ColourLayerTransform, BadArgumentsAreRefused) {
  // Sized for exactly four pixels: 12 bytes of RGB in, 16 bytes of CMYK out.
  Block b({kRgbToCmyk}, false);
  std::vector<BYTE> src(12), out(16);
  for (int type : {0, 4})
    EXPECT_EQ(CMS_TransformFloatColors(type, b.handle(), src.data(), 4, 1, 12, out.data(), 0), 0);
  // Unlike the row count, whose sign is ignored, a negative width is refused.
  EXPECT_EQ(CMS_TransformFloatColors(1, b.handle(), src.data(), -1, 1, 12, out.data(), 0), 0);
  EXPECT_EQ(CMS_TransformFloatColors(1, b.handle(), nullptr, 4, 1, 12, out.data(), 0), 0);
  EXPECT_EQ(CMS_TransformColors(1, b.handle(), src.data(), 4, 1, 12, nullptr, 0), 0);
  EXPECT_EQ(CMS_TransformColors(1, nullptr, src.data(), 4, 1, 12, out.data(), 0), 0);
}

}  // namespace
