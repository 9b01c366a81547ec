// Every private escape at and past its size limits.

#include <gtest/gtest.h>

#include "driver/pcl/gdi/escapes.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"

namespace ze::testing {
namespace {

// Sends private escapes to PclEscape against a bare device instance and checks the answer, the
// stored state and the bytes sent to the job. Most calls go through Esc, which supplies the
// fixture's instance and leaves out the output buffer unless a test passes one. Sizes are tried at
// a limit and just beside it, and refused calls are checked for leaving state or output as it was.
// Some escapes leave memory in the instance's escape table, so TearDown has to empty that table
// before the base fixture frees the instance holding it.
class EscapeTest : public PdevTest {
 protected:
  ULONG Esc(ULONG code, ULONG size, const void* in, ULONG outSize = 0, void* out = nullptr) {
    return PclEscape(pdev_, code, size, in, outSize, out);
  }
  void TearDown() override {
    for (EscapeBuffer& e : pdev_->escapes)
      if (e.data) GlobalFree(e.data);
    PdevTest::TearDown();
  }
};

TEST_F(EscapeTest, QuerySupport) {
  struct {
    WORD code;
    ULONG want;
  } cases[] = {{8, 1}, {17, 1}, {11031, 0}, {11044, 1}, {11048, 0}, {11204, 1}, {11205, 0}, {9999, 0}};
  for (auto c : cases) EXPECT_EQ(PclEscape(nullptr, 8, 2, &c.code, 0, nullptr), c.want) << c.code;
  WORD code = 8;
  // One byte cannot hold the 16-bit code being asked about, so the answer is 0 even for a
  // supported code.
  EXPECT_EQ(Esc(8, 1, &code), 0u);  // shorter than its u16
  EXPECT_EQ(Esc(31000, 0, nullptr), 0u);
  pdev_->signature2 = 0;
  // Code 10000 answers 1 on an intact instance, so this 0 comes from the cleared signature alone.
  EXPECT_EQ(Esc(10000, 0, nullptr), 0u);
  EXPECT_EQ(PclEscape(pdev_, 8, 2, &code, 0, nullptr), 1u);  // needs no instance
  pdev_->signature2 = kPdevSignature;
}

TEST_F(EscapeTest, CopyCount) {
  struct {
    LONG in;
    DWORD used;
  } cases[] = {{0, 1}, {1, 1}, {98, 98}, {99, 99}, {150, 99}, {-5, 99}};
  // Zero is raised to 1, but -5 becomes 99 and not 1, as an unsigned comparison gives: its bits
  // read as 4294967291, which is above 99.
  for (auto c : cases) {
    DWORD out = 0;
    EXPECT_EQ(Esc(SETCOPYCOUNT, 4, &c.in, 4, &out), 1u);
    EXPECT_EQ(pdev_->copies, c.used) << c.in;
    EXPECT_EQ(out, c.used);
  }
  LONG v = 5;
  DWORD small = 0xAAAA;
  EXPECT_EQ(Esc(SETCOPYCOUNT, 4, &v, 3, &small), 1u);  // output too small: not written
  EXPECT_EQ(small, 0xAAAAu);
  EXPECT_EQ(Esc(SETCOPYCOUNT, 3, &v), 0u);
}

TEST_F(EscapeTest, Passthrough) {
  // The first two bytes are a little-endian count, here 10. Only nine letters follow, and in[11]
  // is still zero.
  BYTE in[16] = {10, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
  EXPECT_EQ(Esc(PASSTHROUGH, 11, in), 0u);  // n + 2 = 12 bytes needed
  // One byte is too short even for the count.
  EXPECT_EQ(Esc(PASSTHROUGH, 1, in), 0u);
  in[11] = 'J';
  EXPECT_EQ(Esc(PASSTHROUGH, 12, in), 1u);
  // Job closes the spool job, so it comes last. Exactly ten letters in the job also show that the
  // two refused calls sent nothing and that the count was left out.
  EXPECT_EQ(Job(), "ABCDEFGHIJ");
}

TEST_F(EscapeTest, StoredBuffers) {
  const char name[] = {'J', 'o', 'b'};
  EXPECT_EQ(Esc(11000, 3, name), 1u);
  const EscapeBuffer& job = pdev_->escapes[kEscJobName];
  // Three bytes of input plus two zero bytes, enough to end UTF-16 text, make 5.
  ASSERT_EQ(job.size, 5u);
  // The expected string needs its explicit length, otherwise it would stop at the first NUL and
  // compare as three characters.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(job.data), 5), std::string("Job\0\0", 5));
  EXPECT_EQ(Esc(11000, 0, nullptr), 0u);
  EXPECT_NE(pdev_->escapes[kEscJobName].data, nullptr);  // kept: not a free-first code
  // Exact copies hold the input alone.
  EXPECT_EQ(Esc(11032, 3, name), 1u);
  EXPECT_EQ(pdev_->escapes[kEsc11032].size, 3u);
  // 11057: one zero byte after.
  EXPECT_EQ(Esc(11057, 3, name), 1u);
  EXPECT_EQ(pdev_->escapes[kEsc11057].size, 4u);
  EXPECT_EQ(pdev_->escapes[kEsc11057].data[3], 0);
  // Free-first codes: an empty escape leaves no buffer.
  EXPECT_EQ(Esc(11030, 3, name), 1u);
  EXPECT_EQ(Esc(11030, 0, nullptr), 0u);
  EXPECT_EQ(pdev_->escapes[kEscPort].data, nullptr);
  // Sizes that would wrap "size + 2", and payloads past their caps.
  EXPECT_EQ(Esc(11024, 0xFFFFFFFF, name), 0u);
  EXPECT_EQ(Esc(11024, 0xFFFFFFFE, name), 0u);
  EXPECT_EQ(Esc(11024, kMaxEscapePayload + 1, name), 0u);
  EXPECT_EQ(pdev_->escapes[kEscDocName].data, nullptr);
  // Sized for all 94 entries, so the refused call fails on the limit of 93 and not on missing
  // memory.
  std::vector<BYTE> subst(kFontSubstEntrySize * 94);
  EXPECT_EQ(Esc(10100, kFontSubstEntrySize * 94, subst.data()), 0u);
  EXPECT_EQ(Esc(10100, kFontSubstEntrySize * 93, subst.data()), 1u);
  EXPECT_EQ(pdev_->fontSubstCount, 93u);
  BYTE os[148] = {};
  EXPECT_EQ(Esc(10200, 147, os), 0u);
  EXPECT_EQ(Esc(10200, 149, os), 0u);
  EXPECT_EQ(Esc(10200, 148, os), 1u);
}

TEST_F(EscapeTest, OverlaysAndSmallCodes) {
  BYTE record[kOverlayRecordSize] = {1};
  EXPECT_EQ(Esc(11010, kOverlayRecordSize - 1, record), 0u);
  // The table takes four records. The fifth is refused and the count stays at 4.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Esc(11010, kOverlayRecordSize, record), 1u);
  EXPECT_EQ(Esc(11010, kOverlayRecordSize, record), 0u);
  EXPECT_EQ(pdev_->overlayCount, 4u);

  pdev_->jobId = 0x1234;
  DWORD id = 0;
  EXPECT_EQ(Esc(11023, 0, nullptr, 3, &id), 0u);
  EXPECT_EQ(Esc(11023, 0, nullptr, 4, &id), 1u);
  EXPECT_EQ(id, 0x1234u);
  EXPECT_EQ(Esc(11037, 0, nullptr), 0u);
  pdev_->status |= kStatusDocStarted;
  EXPECT_EQ(Esc(11037, 0, nullptr), 1u);
  EXPECT_EQ(Esc(10000, 0, nullptr), 1u);
  EXPECT_NE(pdev_->status & kStatusWatermarkBracket, 0u);
  EXPECT_EQ(Esc(10001, 0, nullptr), 1u);
  EXPECT_EQ(pdev_->status & kStatusWatermarkBracket, 0u);
  EXPECT_EQ(Esc(11046, 0, nullptr), 1u);
  EXPECT_NE(pdev_->status & kStatusSecondBracket, 0u);
  EXPECT_EQ(Esc(11047, 0, nullptr), 1u);
  LONG on = 7;
  EXPECT_EQ(Esc(11055, 4, &on), 1u);
  EXPECT_EQ(Esc(11038, 0, nullptr), 1u);
  // The size argument is itself the value here: 9 is stored as the paper code with a null input
  // pointer.
  EXPECT_EQ(Esc(11100, 9, nullptr), 1u);
  EXPECT_EQ(pdev_->paperCode11100, 9);
  // QuerySupport reports 11044 as supported, yet the call itself answers 0.
  EXPECT_EQ(Esc(11044, 4, &on), 0u);
  EXPECT_EQ(Esc(11203, 4, &on), 0u);
  EXPECT_EQ(Esc(11200, 0, nullptr), 1u);
}

TEST_F(EscapeTest, WatermarkAnswer) {
  pdev_->devmode.watermarkFlags.set(3);
  SetDmWord(pdev_, 770, 48);
  SetDmDword(pdev_, 776, 0xFF0000);
  // 64 characters with no NUL in the DEVMODE field: the answer still ends in one.
  for (int i = 0; i < 64; ++i) SetDmWord(pdev_, 474 + 2 * i, 'N');
  EXPECT_EQ(Esc(11045, 0, nullptr), 1u);  // no output: 1 whatever the flags
  // Eight spare bytes filled with 0xEE follow the answer, to show any write past its end.
  std::vector<BYTE> out(kWatermarkAnswerSize + 8, 0xEE);
  EXPECT_EQ(Esc(11045, 0, nullptr, kWatermarkAnswerSize - 1, out.data()), 0u);
  EXPECT_EQ(out[0], 0xEE);
  const char16_t text[] = u"DRAFT";
  // The result is the watermark flags set above, 3. The size of text counts its NUL, so 12 bytes
  // are passed.
  EXPECT_EQ(Esc(11045, sizeof text, text, kWatermarkAnswerSize, out.data()), 3u);
  EXPECT_EQ(out[16], 48);
  // The colour 0xFF0000 is stored low byte first from offset 20, so its 0xFF is the third byte, at
  // 22.
  EXPECT_EQ(out[22], 0xFF);
  EXPECT_EQ(out[32], 'N');
  // The 64 characters fill bytes 32 to 159. The last one, at 158, gives way to the NUL.
  EXPECT_EQ(out[32 + 126], 0);
  EXPECT_EQ(out[288], 'D');
  EXPECT_EQ(out[288 + 10], 0);
  EXPECT_EQ(out[kWatermarkAnswerSize], 0xEE);  // nothing past 504 bytes
  EXPECT_EQ(out[0], 0xEE);                     // the first 16 are not written
  // A text without its NUL inside 64 characters and the input: refused.
  std::vector<char16_t> longText(70, u'x');
  EXPECT_EQ(Esc(11045, 140, longText.data(), kWatermarkAnswerSize, out.data()), 0u);
  EXPECT_EQ(Esc(11045, 6, u"ABC", kWatermarkAnswerSize, out.data()), 0u);  // its NUL lies past the input
}

TEST_F(EscapeTest, DevmodeQueries) {
  std::vector<BYTE> dm(4424, 0);
  // 220 + 4204 is 4424, the full buffer. With 1000 as the extra size the sum is 1220, and 11201
  // refuses the same buffer further down.
  const WORD size = 220, extra = 4204, other = 1000;
  std::memcpy(&dm[68], &size, 2);
  std::memcpy(&dm[70], &extra, 2);
  dm[1052] = 5;
  dm[1740] = 0x34, dm[1741] = 0x12;
  WORD out = 0;
  EXPECT_EQ(Esc(11201, 4424, dm.data(), 2, &out), 1u);
  EXPECT_EQ(out, 5);
  // With this bit and dmCollate both set, the answer is 1 and no longer the 5 stored at byte 1052.
  dm[1060] = 0x10;
  dm[offsetof(DEVMODEW, dmCollate)] = 1;
  EXPECT_EQ(Esc(11201, 4424, dm.data(), 2, &out), 1u);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Esc(11201, 4423, dm.data(), 2, &out), 0u);
  EXPECT_EQ(Esc(11201, 4424, dm.data(), 1, &out), 0u);
  std::memcpy(&dm[70], &other, 2);
  EXPECT_EQ(Esc(11201, 4424, dm.data(), 2, &out), 0u);
  // Still accepted with the extra size of 1000 that 11201 refused. 1742 bytes are just enough to
  // reach the word at 1740 and 1741.
  EXPECT_EQ(Esc(11204, 1742, dm.data(), 2, &out), 1u);
  EXPECT_EQ(out, 0x1234);
  EXPECT_EQ(Esc(11204, 1741, dm.data(), 2, &out), 0u);
  // The draw-escape answer.
  WORD q = 8;
  EXPECT_EQ(DrvDrawEscape(nullptr, 8, nullptr, nullptr, 2, &q), 1u);
  // PclEscape supports 17, but the draw escape does not.
  q = 17;
  EXPECT_EQ(DrvDrawEscape(nullptr, 8, nullptr, nullptr, 2, &q), 0u);
  EXPECT_EQ(DrvDrawEscape(nullptr, 17, nullptr, nullptr, 2, &q), 0u);
}

}  // namespace
}  // namespace ze::testing
