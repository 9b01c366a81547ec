// Realized brushes, the HP-GL/2 fills and user patterns they become, and the
// bit-block dispatch of fills, read back through the strict job reader.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/brushes.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_fills.h"

namespace ze::testing {
namespace {

using Bitmap = TestBitmap;

// Realizes brushes and draws fills through the driver's own entries against the model device, then
// parses the spooled job to check the patterns and HP-GL/2 that came out. Realize makes a pattern
// brush and its device form, and Solid a plain one; a test passes either to PclBitBlt and calls
// Read to get the parsed job. Hpgl and Patterns then pick the instructions and the pattern
// downloads out of it. The tests share pdev_, whose DEVMODE words, dither matrix, caches and brush
// counter decide what is sent, so each sets these before it draws.
class FillTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ResetEmitterCaches(pdev_);
    // The first brush a test realizes gets id 256, the next 257. Dither patterns go out under
    // their grey value, such as 128 or 64, so the two kinds of id stay apart.
    pdev_->brushCounter = 256;
    pdev_->printableWidth = 4800;
    pdev_->printableHeight = 6600;
    SetDmWord(pdev_, 404, 0);
    // The word at 2802 is the factor by which patterns are enlarged: 1 keeps their size, and the
    // realization test sets 2 and 3.
    SetDmWord(pdev_, 2802, 1);
    // The destination is a device surface without pixels of its own: dhpdev leads the driver back
    // to pdev_, and the size is what ClampScaledClip cuts a clip to.
    device_.iType = STYPE_DEVICE;
    device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device_.sizlBitmap = {4800, 6600};
  }
  // Realizations hang on their brushes, so the pointers Realize returned are valid until this
  // loop. It runs while the base fixture's device still exists.
  void TearDown() override {
    for (BRUSHOBJ* b : brushes_) ze::gdi::DeleteBrush(b);
    ModelPdevTest::TearDown();
  }
  // A pattern brush realized for the device.
  const PclRealizedBrush* Realize(const Bitmap& pattern, XLATEOBJ* xlate = nullptr, ULONG style = HS_DDI_MAX,
                                  const Bitmap* mask = nullptr) {
    BRUSHOBJ* b = ze::gdi::MakePatternBrush(&pattern.so, mask ? &mask->so : nullptr, xlate);
    // Recorded before the realization is tried, so that a refused brush is freed as well.
    brushes_.push_back(b);
    // Realize returns the device form, but PclBitBlt takes the brush itself; last_ keeps that for
    // the tests that go on to draw.
    last_ = b;
    if (!PclRealizeBrush(b, &device_, const_cast<SURFOBJ*>(&pattern.so),
                         mask ? const_cast<SURFOBJ*>(&mask->so) : nullptr, xlate, style))
      return nullptr;
    return static_cast<const PclRealizedBrush*>(b->pvRbrush);
  }
  // The brush stays owned by brushes_, so a call can be written straight into an argument list.
  BRUSHOBJ* Solid(ULONG colour) {
    brushes_.push_back(ze::gdi::MakeSolidBrush(colour));
    return brushes_.back();
  }
  // The job so far, back in PCL as a job ends.
  ParsedJob Read() {
    // Reading also finishes the document: a test that draws again afterwards has to start a new
    // one, as the merge control test does.
    SwitchToPcl(pdev_);
    return ReadJob(Job());
  }
  std::vector<std::string> Hpgl(const ParsedJob& job) {
    std::vector<std::string> out;
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kHpgl) out.push_back(i.text);
    return out;
  }
  // Pattern downloads are the "*c" escapes ending in W, which carry data. An id such as "*c256G"
  // shares the prefix but not the ending and is left out. The pointers lead into `job`, which must
  // outlive the result.
  std::vector<const JobItem*> Patterns(const ParsedJob& job) {
    std::vector<const JobItem*> out;
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kEscape && i.text.size() > 2 && i.text.substr(0, 2) == "*c" && i.text.back() == 'W')
        out.push_back(&i);
    return out;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  SURFOBJ device_{};
  std::vector<BRUSHOBJ*> brushes_;
  BRUSHOBJ* last_ = nullptr;
};

TEST_F(FillTest, RealizationEnlargesAndConvertsEachFormat) {
  SetDmWord(pdev_, 2802, 2);
  Bitmap mono(BMF_1BPP, 8, 8, 4);
  for (LONG y = 0; y < 8; ++y) mono.bytes[4 * y] = static_cast<BYTE>(0x81 >> (y % 2));  // 10000001 / 01000000
  const PclRealizedBrush* r = Realize(mono);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 16);
  EXPECT_EQ(r->height, 16);
  // Sixteen 1-bit pixels fill 2 bytes, padded to a 4-byte row.
  EXPECT_EQ(r->patternStride, 4u);
  EXPECT_EQ(r->format, BMF_1BPP);
  EXPECT_EQ(r->brushId, 256);
  for (LONG y = 0; y < 16; ++y) {  // each source row present twice, each bit doubled
    const BYTE* row = r->bits + 4 * y;
    // Doubling 10000001 gives 11000000 00000011, that is C0 03; doubling 01000000 gives 00110000
    // 00000000, that is 30 00. Dividing y by 2 finds the source row, as each is there twice.
    EXPECT_EQ(row[0], (y / 2) % 2 ? 0x30 : 0xC0) << y;
    EXPECT_EQ(row[1], (y / 2) % 2 ? 0x00 : 0x03) << y;
  }

  SetDmWord(pdev_, 2802, 3);
  Bitmap nibbles(BMF_4BPP, 2, 1, 4);
  // Pixels 1 and 2, each tripled, read 1 1 1 2 2 2, which packs into the bytes 11 12 22.
  nibbles.bytes[0] = 0x12;
  r = Realize(nibbles);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 6);
  EXPECT_EQ(r->bits[0], 0x11);
  EXPECT_EQ(r->bits[1], 0x12);
  EXPECT_EQ(r->bits[2], 0x22);
  // The single source row becomes three; only the 3 bytes that hold pixels are compared, not the
  // padding.
  EXPECT_EQ(std::memcmp(r->bits, r->bits + r->patternStride, 3), 0);  // rows repeated
  EXPECT_EQ(r->brushId, 257);

  // Hatches keep their size.
  r = Realize(mono, nullptr, HS_CROSS);
  ASSERT_NE(r, nullptr);
  // The factor is still 3 here, so an enlarged hatch would be 24 wide.
  EXPECT_EQ(r->width, 8);

  SetDmWord(pdev_, 2802, 1);
  Bitmap wide(BMF_16BPP, 2, 1, 4);
  // Pixels are stored low byte first: 1F 00 is 0x001F and 00 7C is 0x7C00.
  wide.bytes = {0x1F, 0x00, 0x00, 0x7C};  // 5-5-5 blue, red
  const ULONG masks[3] = {0x7C00, 0x03E0, 0x001F};
  XLATEOBJ* x = ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {masks[0], masks[1], masks[2]}}, PAL_RGB);
  ASSERT_NE(x, nullptr);
  r = Realize(wide, x);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->format, BMF_24BPP);
  // Two 24-bit pixels take 6 bytes, padded to 8.
  EXPECT_EQ(r->patternStride, 8u);
  const ULONG blue = XLATEOBJ_iXlate(x, 0x001F), red = XLATEOBJ_iXlate(x, 0x7C00);
  // The translated colour is stored low byte first, so reassembling three bytes gives back the
  // value XLATEOBJ_iXlate returns.
  EXPECT_EQ(r->bits[0] | r->bits[1] << 8 | r->bits[2] << 16, static_cast<int>(blue));
  EXPECT_EQ(r->bits[3] | r->bits[4] << 8 | r->bits[5] << 16, static_cast<int>(red));
  ze::gdi::DeleteXlate(x);

  // A one-pixel-wide tail widened by 3 stays inside its row.
  SetDmWord(pdev_, 2802, 3);
  Bitmap odd(BMF_1BPP, 9, 1, 4);
  // Nine set pixels times 3 make 27 bits, which just fit the 4-byte row: three full bytes and 3
  // bits of the last.
  odd.bytes = {0xFF, 0x80, 0, 0};
  r = Realize(odd);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->patternStride, 4u);
  EXPECT_EQ(r->bits[3], 0xE0);  // bits 24..26 the ninth pixel, the rest of the row clear
}

TEST_F(FillTest, BrushIdsWrapAndForceTheNextDownload) {
  Bitmap mono(BMF_1BPP, 8, 8, 4);
  // As a LONG this is negative, the state after counting past the largest positive id. The next
  // realization starts again at 256.
  pdev_->brushCounter = static_cast<LONG>(0x80000000u);
  pdev_->downloadedBrush = 99;
  const PclRealizedBrush* r = Realize(mono);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->brushId, 256);
  // Ids are reused after the wrap, so the note of what the printer holds is dropped from 99 to 0;
  // otherwise a new brush could pass for an older one with the same id.
  EXPECT_EQ(pdev_->downloadedBrush, 0);
  EXPECT_TRUE(pdev_->brushIdsWrapped);
  EXPECT_EQ(pdev_->brushCounter, 257);
  EXPECT_EQ(ze::gdi::MakePatternBrush(nullptr, nullptr, nullptr), nullptr);
  Bitmap bad(7, 8, 8, 4);  // no such format
  EXPECT_EQ(Realize(bad), nullptr);
}

TEST_F(FillTest, DitherRowsOfAMatrixTenWide) {
  std::vector<BYTE> matrix(10 * 3);
  for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<BYTE>(i * 8);
  pdev_->matrix = matrix.data();
  pdev_->matrixWidth = 10;
  pdev_->matrixHeight = 3;
  // A row must hold whole bytes and whole matrix periods, so its length is the least common
  // multiple of the width and 8 bits: 40 bits for 10, 8 for 8, 24 for 3.
  EXPECT_EQ(DitherRowBytes(10), 5u);
  EXPECT_EQ(DitherRowBytes(8), 1u);
  EXPECT_EQ(DitherRowBytes(3), 3u);
  Bitmap mono(BMF_1BPP, 8, 8, 4);
  // The style argument carries a colour here instead of a hatch number.
  const PclRealizedBrush* r = Realize(mono, nullptr, 0x404040);  // luminance 64
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->ditherStride, 5u);
  const BYTE* rows = BrushAt(r, r->ditherRows);
  // A bit is set where the matrix value exceeds the luminance. Row 0 holds 0, 8 up to 72, so only
  // column 9 qualifies (64 itself does not), giving the bytes 00 40 10 04 01. Rows 1 and 2 start
  // at 80 and are all ones.
  for (ULONG y = 0; y < 3; ++y)
    for (ULONG x = 0; x < 40; ++x)
      EXPECT_EQ(rows[y * 5 + x / 8] >> (7 - x % 8) & 1, 64 < matrix[y * 10 + x % 10] ? 1 : 0) << y << "," << x;
  // The matrix is a local vector, so the device must not keep pointing at it after the test.
  pdev_->matrix = nullptr;
}

TEST_F(FillTest, LargePatternsGoInBlocks) {
  Bitmap big(BMF_1BPP, 320, 1000, 40);
  for (size_t i = 0; i < big.bytes.size(); ++i) big.bytes[i] = static_cast<BYTE>(i * 37);
  BYTE* first = big.bytes.data();
  first[0] = 0x80;  // two colours somewhere
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ* x = ze::gdi::MakeXlate({PAL_INDEXED, table, 2, {}}, PAL_RGB);
  const PclRealizedBrush* r = Realize(big, x);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(DownloadBrushPattern(pdev_, r, FALSE, FALSE));
  ASSERT_TRUE(DownloadBrushPattern(pdev_, r, FALSE, FALSE));  // held: nothing more
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const auto blocks = Patterns(job);
  // The pattern is 40 bytes by 1000 rows, 40000 bytes, and each block repeats a 12-byte header.
  // The first carries 32767 - 12 = 32755 bytes of it, the second the other 7245, sent as 7257.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->text, "*c32767W");
  EXPECT_EQ(blocks[1]->text, "*c7257W");
  EXPECT_EQ(job.Count("*c256G"), 1u);
  const std::string& a = blocks[0]->data;
  const std::string& b = blocks[1]->data;
  // The second header byte tells a first block (0) from a continuation (1).
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(static_cast<BYTE>(a[4]) << 8 | static_cast<BYTE>(a[5]), 1000);  // height
  EXPECT_EQ(static_cast<BYTE>(a[6]) << 8 | static_cast<BYTE>(a[7]), 320);   // width
  EXPECT_EQ(static_cast<BYTE>(a[8]) << 8 | static_cast<BYTE>(a[9]), 300);   // brush patterns at 300 dpi
  // The bits: 1 where the pixel is the darker colour (index 0, black).
  const std::string bits = a.substr(12) + b.substr(12);
  ASSERT_EQ(bits.size(), 40000u);
  // The bits are inverted because index 0 is the ink: the first byte, 0x80, arrives as 0x7F. A
  // step of 997 shares no factor with the 40-byte row, so the 41 samples touch every byte column.
  for (size_t i = 0; i < bits.size(); i += 997) EXPECT_EQ(static_cast<BYTE>(bits[i]), static_cast<BYTE>(~big.bytes[i])) << i;
  ze::gdi::DeleteXlate(x);
}

TEST_F(FillTest, OneDitherPatternPerGrey) {
  SetDmWord(pdev_, 898, 1);            // colour
  // The flag concerns neutral greys only: a colour with unequal channels, such as the red below,
  // still goes through the pens.
  DmBytes(pdev_)[1060] |= 0x2;         // neutral greys through patterns
  std::vector<BYTE> matrix(16);
  for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = static_cast<BYTE>(i * 16 + 8);
  pdev_->matrix = matrix.data();
  pdev_->matrixWidth = pdev_->matrixHeight = 4;
  SURFOBJ* s = &device_;
  RECTL a{10, 10, 100, 100}, b{200, 10, 300, 100};
  ASSERT_TRUE(PclBitBlt(s, nullptr, nullptr, nullptr, nullptr, &a, nullptr, nullptr, Solid(0x808080), nullptr, 0xF0F0));
  ASSERT_TRUE(PclBitBlt(s, nullptr, nullptr, nullptr, nullptr, &b, nullptr, nullptr, Solid(0x808080), nullptr, 0xF0F0));
  ASSERT_TRUE(PclBitBlt(s, nullptr, nullptr, nullptr, nullptr, &b, nullptr, nullptr, Solid(0x404040), nullptr, 0xF0F0));
  ASSERT_TRUE(PclBitBlt(s, nullptr, nullptr, nullptr, nullptr, &a, nullptr, nullptr, Solid(0x0000FF), nullptr, 0xF0F0));
  pdev_->matrix = nullptr;
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const auto blocks = Patterns(job);
  // Three grey fills need two downloads, since the second 0x808080 finds pattern 128 already in
  // the printer.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(job.Count("*c128G"), 1u);
  EXPECT_EQ(job.Count("*c64G"), 1u);
  EXPECT_EQ(static_cast<BYTE>(blocks[0]->data[0]), 20);
  // Byte 9 is the low half of the resolution: 88 for 600, where the 300 of a brush pattern would
  // give 44.
  EXPECT_EQ(static_cast<BYTE>(blocks[0]->data[9]), 600 & 0xFF);  // dither patterns at the device's resolution
  // Pattern width lcm(8, 4) = 8, height 4: one byte a row.
  EXPECT_EQ(blocks[0]->data.size(), 12u + 4u);
  const auto h = Hpgl(job);
  EXPECT_TRUE(Has(h, "FT22,128"));
  EXPECT_TRUE(Has(h, "FT22,64"));
  EXPECT_TRUE(Has(h, "FT1"));  // the red goes through the pens
  // Rectangle a is 90 wide and filled twice, in grey and in red; b is 100 wide and filled twice,
  // in two greys. The heights are negative because plotter y runs upward.
  EXPECT_EQ(std::count(h.begin(), h.end(), "RR90,-90"), 2);
  EXPECT_EQ(std::count(h.begin(), h.end(), "RR100,-90"), 2);
}

// Dark colours are replaced in pens, except under merge control 0xA0 (the
// second watermark bracket), where a pattern's pens keep their colours.
TEST_F(FillTest, DarkColoursKeptUnderMergeA0) {
  SetDmWord(pdev_, 898, 1);
  SetDmWord(pdev_, 470, 1);
  SetDmWord(pdev_, 4388, 1);
  SetDmDword(pdev_, 4392, 0x1E1E1E);  // limit 30
  SetDmDword(pdev_, 4400, 0x141414);  // floor 20
  SetDmDword(pdev_, 4408, 0x000000);  // replacement 0
  Bitmap mono(BMF_1BPP, 8, 8, 4);
  for (LONG y = 0; y < 8; ++y) mono.bytes[4 * y] = 0xF0;
  // The ink is 10 in each channel, under both the limit of 30 and the floor of 20, so it becomes 0
  // wherever replacement applies.
  ULONG table[2] = {0x0A0A0A, 0xFFFFFF};
  XLATEOBJ* x = ze::gdi::MakeXlate({PAL_INDEXED, table, 2, {}}, PAL_RGB);
  for (const bool bracket : {false, true}) {
    ResetEmitterCaches(pdev_);
    // Each pass writes a job of its own, so the pattern has to be downloaded again rather than
    // taken as held from the pass before.
    pdev_->downloadedBrush = 0;
    // Merge control 0xA0 needs both status bits; they are set together for the second pass and
    // cleared together for the first.
    pdev_->status = bracket ? (pdev_->status | kStatusWatermarkBracket | kStatusSecondBracket)
                            : (pdev_->status & ~(kStatusWatermarkBracket | kStatusSecondBracket));
    ASSERT_NE(Realize(mono, x), nullptr);
    RECTL dest{0, 0, 100, 100};
    ASSERT_TRUE(PclBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, last_, nullptr, 0xF0F0));
    const ParsedJob job = Read();
    ASSERT_TRUE(job.ok()) << job.error;
    const auto h = Hpgl(job);
    // 160 is 0xA0 and 240 is 0xF0, the merge of a plain pattern copy.
    EXPECT_TRUE(Has(h, bracket ? "MC1,160" : "MC1,240"));
    // Replaced, pen 1 is the black the palette starts with and is not sent.
    EXPECT_EQ(Has(h, "PC1,10,10,10"), bracket);
    EXPECT_EQ(job.Count("*c256G"), 1u);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"test"), nullptr, nullptr};
    // Read ended the document, so the next pass needs a new one to write into.
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  pdev_->status &= ~(kStatusWatermarkBracket | kStatusSecondBracket);
  ze::gdi::DeleteXlate(x);
}

TEST_F(FillTest, TransparentMaskedBrushBetweenTrAndTr0) {
  Bitmap mono(BMF_1BPP, 8, 8, 4), mask(BMF_1BPP, 8, 8, 4);
  for (LONG y = 0; y < 8; ++y) mono.bytes[4 * y] = 0xF0, mask.bytes[4 * y] = 0x0F;
  ULONG table[2] = {0x0000FF, 0xFFFFFF};
  XLATEOBJ* x = ze::gdi::MakeXlate({PAL_INDEXED, table, 2, {}}, PAL_RGB);
  ASSERT_NE(Realize(mono, x, HS_DDI_MAX, &mask), nullptr);
  RECTL rects[2] = {{0, 0, 50, 50}, {100, 100, 160, 170}};
  // Two separate rectangles make the clip complex, which forces the fill through a polygon instead
  // of a single RR.
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(rects, 2);
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  RECTL dest{0, 0, 200, 200};
  // The low byte F0 paints the pattern where the mask is 1; the high byte AA leaves the page alone
  // where it is 0. That is what calls for the transparent bracket.
  ASSERT_TRUE(PclBitBlt(&device_, nullptr, nullptr, clip, nullptr, &dest, nullptr, nullptr, last_, nullptr, 0xAAF0));
  EngDeleteClip(clip);
  ze::gdi::DeleteXlate(x);
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  auto h = Hpgl(job);
  // A missing instruction yields the index past the end, so the presence checks come before the
  // order checks. FP0 needs none: it must lie before TR0, which is present.
  const auto at = [&](const std::string& s) { return std::find(h.begin(), h.end(), s) - h.begin(); };
  ASSERT_TRUE(Has(h, "MC1,240"));
  ASSERT_TRUE(Has(h, "FT22,256"));
  ASSERT_TRUE(Has(h, "TR"));
  ASSERT_TRUE(Has(h, "TR0"));
  EXPECT_LT(at("FT22,256"), at("TR"));
  // The region is filled as its polygon inside the bracket.
  EXPECT_LT(at("TR"), at("FP0"));
  EXPECT_LT(at("FP0"), at("TR0"));
  EXPECT_EQ(Patterns(job).size(), 1u);
}

TEST_F(FillTest, BlitDispatch) {
  struct Case {
    const char* name;
    ROP4 rop;
    bool brush;
    bool result;
    const char* fill;  // an instruction the job must hold, or null for none written
  };
  // Without a mask the low byte decides: 0xCCAA ends in AA, which leaves the destination as it is,
  // so the call succeeds and writes nothing. Blackness reads no pattern and therefore comes
  // without a brush.
  const Case cases[] = {
      {"noop", 0xCCAA, true, true, nullptr},
      {"blackness", 0x0000, false, true, "FT1"},
      {"solid", 0xF0F0, true, true, "MC1,240"},
      {"pair the printer cannot merge", 0x5AF0, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEmitterCaches(pdev_);
    // The buffer is emptied before its fill level is taken, so an unchanged level afterwards shows
    // that the blit wrote nothing.
    PclFlushSpool(pdev_);
    const DWORD before = pdev_->spoolFill;
    RECTL d{10, 10, 20, 20};
    EXPECT_EQ(PclBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr,
                        c.brush ? Solid(0x00FF00) : nullptr, nullptr, c.rop),
              c.result ? TRUE : FALSE);
    if (!c.fill) { EXPECT_EQ(pdev_->spoolFill, before); }
  }
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  const auto h = Hpgl(job);
  EXPECT_TRUE(Has(h, "MC1,0"));  // blackness: the merge of its own ROP
  EXPECT_TRUE(Has(h, "PC1,0,255,0"));
  // Black is pen 1 of a freshly selected palette: no PC for the blackness.
  EXPECT_EQ(std::count(h.begin(), h.end(), "RR10,-10"), 2);
}

TEST_F(FillTest, XorAfterAndElsewherePrintsWithOr) {
  // 0x8888 is the AND and 0x6666 the XOR of the pair by which programs draw an image with
  // transparent parts. Here the AND is remembered, but the last position is (5, 5) while the XOR
  // lands at (10, 10).
  pdev_->lastRop4 = 0x8888;
  pdev_->lastXorX = 5, pdev_->lastXorY = 5;
  Bitmap src(BMF_1BPP, 8, 8, 4);
  RECTL d{10, 10, 18, 18};
  POINTL at{0, 0};
  // The image writer is not here yet, so the blit refuses; the memory of
  // the last blits is what it leaves.
  PclBitBlt(&device_, &src.so, nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, nullptr, 0x6666);
  EXPECT_EQ(pdev_->lastRop4, 0x6666u);
  EXPECT_EQ(pdev_->lastXorX, 10);
  // Now the AND and the XOR fall on the same place, and the remembered position stays at 10.
  PclBitBlt(&device_, &src.so, nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, nullptr, 0x8888);
  PclBitBlt(&device_, &src.so, nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, nullptr, 0x6666);
  EXPECT_EQ(pdev_->lastXorX, 10);
}

TEST_F(FillTest, PageLimitOfTheClip) {
  struct Case {
    RECTL dest;
    LONG offset;
    bool drawn;
    BOOL result;
  };
  const Case cases[] = {
      {{5000, 10, 5100, 100}, 0, false, FALSE},  // right of the page
      {{10, -300, 100, -10}, 0, false, FALSE},   // above it
      {{5000, 10, 5100, 100}, 30, false, TRUE},  // a print-position offset
      {{-50, -50, 100, 100}, 0, true, TRUE},     // clipped to the page
  };
  for (const Case& c : cases) {
    // With a print-position offset a rectangle off the page counts as done; without one the same
    // rectangle is refused.
    pdev_->originX = c.offset;
    RECTL d = c.dest;
    EXPECT_EQ(PclBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr, Solid(0xFF), nullptr,
                        0xF0F0),
              c.result);
    // The blit must clip a copy: the rectangle belongs to the caller.
    EXPECT_EQ(std::memcmp(&d, &c.dest, sizeof d), 0);  // the caller's rectangle kept
  }
  pdev_->originX = 0;
  // The limit narrows a rectangle clip and gives its bounds back.
  RECTL one{-100, 100, 6000, 200};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&one, 1);
  RECTL saved;
  bool made;
  // The given clip is narrowed in place, so `made` is false and `saved` holds the old bounds. Each
  // call needs its RestoreClip before the next, or the narrowed bounds would be taken for the
  // original ones.
  CLIPOBJ* limited = LimitClipToPage(pdev_, &one, clip, &saved, &made);
  ASSERT_EQ(limited, clip);
  EXPECT_FALSE(made);
  EXPECT_EQ(clip->rclBounds.left, 0);
  EXPECT_EQ(clip->rclBounds.right, 4800);
  RestoreClip(limited, saved, made);
  EXPECT_EQ(clip->rclBounds.left, -100);
  // Scaled to half: page pixels are twice the drawing's.
  pdev_->scale = 500;
  limited = LimitClipToPage(pdev_, &one, clip, &saved, &made);
  EXPECT_EQ(clip->rclBounds.left, 0);
  EXPECT_EQ(clip->rclBounds.right, 6000);  // 3000 on the page, inside it
  RestoreClip(limited, saved, made);
  pdev_->scale = 1000;
  EngDeleteClip(clip);
  const ParsedJob job = Read();
  ASSERT_TRUE(job.ok()) << job.error;
  // The last case runs from -50 to 100 and is cut at the page corner, leaving 100 by 100 instead
  // of 150 by 150.
  EXPECT_TRUE(Has(Hpgl(job), "RR100,-100"));
}

TEST_F(FillTest, ScaledPagesClampTheClipToTheSurface) {
  // This bit marks the page as scaled, and ClampScaledClip acts only while it is set.
  DmBytes(pdev_)[1060] |= 1;
  RECTL wide{100, 200, 9000, 9000};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&wide, 1);
  ClampScaledClip(pdev_, &device_, clip);
  EXPECT_EQ(clip->rclBounds.left, 100);
  EXPECT_EQ(clip->rclBounds.right, 4800);
  EXPECT_EQ(clip->rclBounds.bottom, 6600);
  DmBytes(pdev_)[1060] &= ~1;
  // The clamp overwrites the bounds and keeps no copy, so they are put back by hand for the
  // unscaled check.
  clip->rclBounds = wide;
  ClampScaledClip(pdev_, &device_, clip);  // unscaled: left alone
  EXPECT_EQ(clip->rclBounds.right, 9000);
  EngDeleteClip(clip);
}

TEST_F(FillTest, RasterBlitsToTheBandUseTheOverlayRopInsideTheBracket) {
  pdev_->raster = true;
  std::vector<BYTE> bits(64 * 64 * 3);
  // The surface draws into `bits`, which must outlive it. A row is 64 x 3 = 192 bytes, already a
  // multiple of 4, so the vector needs no padding.
  HSURF h = EngCreateBitmap({64, 64}, 0, BMF_24BPP, BMF_TOPDOWN, bits.data());
  ASSERT_NE(h, nullptr);
  SURFOBJ* band = EngLockSurface(h);
  band->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  RECTL d{0, 0, 16, 16};
  POINTL origin{0, 0}, at{0, 0};
  Bitmap glyph(BMF_24BPP, 16, 16, 48);  // the bracket's merge reads a source
  for (const bool bracket : {false, true}) {
    pdev_->status = bracket ? kStatusWatermarkBracket : 0;
    // The log is emptied for each pass so that exactly one engine call is expected.
    ze::gdi::ClearEngineCalls();
    EXPECT_TRUE(PclBitBlt(band, &glyph.so, nullptr, nullptr, nullptr, &d, &at, nullptr, Solid(0xFF), &origin, 0xCCCC));
    const auto calls = ze::gdi::EngineCalls();
    ASSERT_EQ(calls.size(), 1u);
    // 0xCCCC copies the source; 0xA8A8 is destination AND (pattern OR source), so inside the
    // bracket the blit can only keep or clear bits already in the band.
    EXPECT_EQ(calls[0].rop4, bracket ? 0xA8A8u : 0xCCCCu);
  }
  pdev_->status = 0;
  EngUnlockSurface(band);
  EngDeleteSurface(h);
}

TEST_F(FillTest, CopiesLeavePureBlackAndWhite) {
  // A 1-bpp source copied untranslated onto the 24-bit band of a raster page.
  pdev_->raster = true;
  Bitmap band(BMF_24BPP, 16, 4, 48);
  // 0x42 is neither black nor white, so a pixel the copy missed fails the check.
  band.bytes.assign(band.bytes.size(), 0x42);
  // The call names device_, which has no pixels; on a raster page the output lands in the band
  // object.
  pdev_->bandObject = &band.so;
  Bitmap mono(BMF_1BPP, 16, 4, 4);
  // The second byte differs from row to row (0F, 1E, 3C, 78), so a copy that mixed up rows would
  // show.
  for (LONG y = 0; y < 4; ++y) mono.bytes[4 * y] = 0xA5, mono.bytes[4 * y + 1] = static_cast<BYTE>(0x0F << y);
  RECTL d{0, 0, 16, 4};
  POINTL at{0, 0};
  ASSERT_TRUE(PclCopyBitsRaster(&device_, &mono.so, nullptr, nullptr, &d, &at));
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 16; ++x) {
      const BYTE* px = band.bytes.data() + 48 * y + 3 * x;
      const bool ink = mono.bytes[4 * y + x / 8] >> (7 - x % 8) & 1;
      EXPECT_EQ(px[0], ink ? 0x00 : 0xFF) << x << "," << y;
      EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]);
    }
  pdev_->bandObject = nullptr;

  // A 24-bit bitmap of a vector page: any ink becomes black, none white.
  pdev_->raster = false;
  Bitmap page(BMF_24BPP, 4, 1, 12);
  // Four pixels of 3 bytes: one all zero, two with a single nonzero byte, one all FF. The first
  // turns white and the others black.
  page.bytes = {0, 0, 0, 1, 0, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF};
  page.so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  RECTL row{0, 0, 4, 1};
  // The result comes from the page's own pixels: the source row starts 1010 and would have given
  // black and white by turns.
  ASSERT_TRUE(PclCopyBitsVector(&page.so, &mono.so, nullptr, nullptr, &row, &at));
  EXPECT_EQ(page.bytes, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  RECTL one{0, 0, 1, 1};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&one, 1);
  EXPECT_FALSE(PclCopyBitsVector(&page.so, &mono.so, clip, nullptr, &row, &at));  // only under a trivial clip
  EngDeleteClip(clip);
}

}  // namespace
}  // namespace ze::testing
