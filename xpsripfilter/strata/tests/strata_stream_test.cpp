/*
 * Checks the Strata record builders byte by byte: a builder fills a caller's buffer, returns the
 * record length, and the test compares the result with a written-out sequence. Length and size
 * fields are expected high byte first, while the attribute in the plane header goes low byte
 * first.
 */
#include "xpsripfilter/records/strata_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepxps {
namespace {

using Bytes = std::vector<BYTE>;

template <size_t N>
Bytes Of(const BYTE (&b)[N], size_t n = N) {
  return Bytes(b, b + n);
}

TEST(StrataRecordsTest, MediaRecordOnlyForNamesOfOneToTwentyThreeCharacters) {
  // The length is 16 bytes of head plus the name, so "P" gives 17 and 23 letters give 39. Null,
  // empty and 24-letter names give 0.
  const struct {
    const char* name;
    DWORD length;
  } cases[] = {{nullptr, 0}, {"", 0}, {"P", 17}, {"Plain", 21}, {"ABCDEFGHIJKLMNOPQRSTUVW", 39},
               {"ABCDEFGHIJKLMNOPQRSTUVWX", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    BYTE out[kStrataMediaRecordMax + 8];
    // The 0xEE fill shows which bytes the builder left alone, and the 8 spare bytes keep out[n]
    // inside the array for a record of maximum size.
    std::fill(std::begin(out), std::end(out), 0xEE);
    const DWORD n = BuildStrataMediaRecord(out, c.name);
    ASSERT_EQ(n, c.length);
    if (n == 0) {
      EXPECT_EQ(out[0], 0xEE) << "nothing written";
      continue;
    }
    const DWORD name_length = n - 16;
    const Bytes head = {0, 0, 0, BYTE(n), 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, BYTE(name_length)};
    EXPECT_EQ(Bytes(out, out + 16), head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 16), name_length), c.name);
    EXPECT_EQ(out[n], 0xEE) << "no terminator";
  }
}

TEST(StrataRecordsTest, PlaneHeaderBytes) {
  BYTE out[sizeof(StrataPlaneHeader)];
  const DWORD mode = StrataModeWord(4, 2, true, kStrataClass600x2);
  EXPECT_EQ(mode, 0x04028031u);
  // 4768 is 0x12A0 and 28672 is 0x7000, which gives the width and height bytes below.
  ASSERT_EQ(BuildStrataPlaneHeader(out, MakeStrataPlaneHeader(mode, 4768, 28672, 16 | kStrataSideBack)), 52u);
  const Bytes expected = {
      0, 0, 0, 52,   0, 0, 0, 0,   0, 0, 0, 16,   0x04, 0x02, 0x80, 0x31,  // length, type, 16, mode
      0, 0, 0x12, 0xA0,   0, 0, 0, 0,                                        // width 4768, 0
      16, 0, 2, 0,                                                           // attribute, low byte first
      0, 0, 0, 20,   0, 0, 1, 0,   0, 0, 0x12, 0xA0,   0, 0, 0x70, 0,        // 20, 256, width, height 28672
      0, 0, 1, 0,    0x10, 0, 0, 0x48};
  EXPECT_EQ(Of(out), expected);
}

TEST(StrataRecordsTest, BandBlockAndEndRecords) {
  BYTE block[sizeof(StrataBandBlock)];
  // The first word counts the header too: 152320 + 20 = 152340 = 0x25314. The last word holds the
  // data size alone, 0x25300.
  ASSERT_EQ(BuildStrataBandBlockHeader(block, 3u << 24, 152320), 20u);
  EXPECT_EQ(Of(block), (Bytes{0, 2, 0x53, 0x14, 0, 0, 0, 1, 0, 0, 0, 4, 3, 0, 0, 0, 0, 2, 0x53, 0}));
  BYTE end[sizeof(StrataEndRecord)];
  ASSERT_EQ(BuildStrataEndRecord(end, kStrataEndPrinted), 8u);
  EXPECT_EQ(Of(end), (Bytes{0, 0, 0, 8, 0, 0, 0, 0xFF}));
  BuildStrataEndRecord(end, kStrataEndNotPrinted);
  EXPECT_EQ(Of(end), (Bytes{0, 0, 0, 8, 0, 0, 0, 0x7F}));
}

TEST(StrataRecordsTest, ByteOrderHelpers) {
  EXPECT_EQ(SwapToBigEndian(0x11223344u), 0x44332211u);
  BYTE b[4];
  PutBigEndian32(b, 0x01020304u);
  EXPECT_EQ(GetBigEndian32(b), 0x01020304u);
  // The bytes are 1, 2, 3, 4 here, so reading them low byte first reverses the value.
  EXPECT_EQ(GetLittleEndian32(b), 0x04030201u);
  PutLittleEndian32(b, 0x01020304u);
  EXPECT_EQ(b[0], 4);
}

}  // namespace
}  // namespace zepxps
