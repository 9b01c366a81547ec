/*
 * Checks both coders in three ways: against code worked out by hand, by round trips through
 * Method131Decoder, and at their limits, such as small outputs, cropped pages and refused
 * descriptions. EncodeRows and EncodeBand wrap the coders and check the output bound on the way.
 * The row makers use fixed seeds, so a failing case repeats; the all-literal ones run the
 * decoder's own prediction model to pick bytes that miss.
 */
#include "xpsripfilter/pcl/method131.h"

#include "platform/trace/trace.h"
#include "xpsripfilter/pcl/tests/method131_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zepxps {
namespace {

using Bytes = std::vector<BYTE>;
using testing_decoder::Method131Decoder;

// One encoder codes all rows without a Reset, so the cache, mode and previous row carry over as
// they do within a band. There must be at least one row, and all rows must have the length of the
// first.
Bytes EncodeRows(const std::vector<Bytes>& rows)
{
  LineEncoder encoder(static_cast<WORD>(rows[0].size()));
  Bytes all;
  for (const Bytes& row : rows) {
    // The 64 spare bytes let a small overrun of the bound show up in the check below instead of
    // damaging the heap.
    Bytes out(LineEncoder::OutputBound(row.size()) + 64, 0xCC);
    const DWORD n = encoder.EncodeLine(row.data(), out.data());
    EXPECT_LE(n, LineEncoder::OutputBound(row.size()));
    all.insert(all.end(), out.begin(), out.begin() + n);
  }
  return all;
}

// The page is as wide as the band with alignment 0, so no row is cropped.
const CaccPageInfo kLeftPage(LONG width, LONG height) { return CaccPageInfo{26, 0, 0, width, height}; }

// The page height of 1 << 20 keeps all rows inside the page. The default first row is 128 and not
// 0, because a band at row 0 also sends a trace line, which DiagnosticsAndRefusals checks.
Bytes EncodeBand(const Bytes& band, LONG rowBytes, LONG rows, LONG firstRow = 128)
{
  // The output has exactly the bound's size, so each call also tests that CaccEncodeBound is
  // enough.
  Bytes out(CaccEncodeBound(rowBytes, rows));
  const CaccBandInfo info{rowBytes * 4, rowBytes, rows, 2, firstRow};
  const int n = CaccEncodeBand(band.data(), info, out.data(), out.size(), kLeftPage(rowBytes * 4, 1 << 20));
  EXPECT_GE(n, 0);
  // A refused band gives an empty result; resizing to a negative number would ask for a huge
  // vector.
  out.resize(n < 0 ? 0 : n);
  return out;
}

std::string Hex(const Bytes& b)
{
  std::string s;
  // Two hex digits, a space and the closing zero.
  char t[4];
  for (BYTE v : b) {
    std::snprintf(t, sizeof t, "%02X ", v);
    s += t;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

TEST(LineEncoderTest, HandMadeRowsCodeExactly)
{
  // The 300 zeros before the 7 are split as 31 + 255 + 14, hence control 1F, one FF, then 0E.
  Bytes run300 = Zeros(301);
  run300[300] = 7;
  const struct {
    const char* name;
    std::vector<Bytes> rows;
    // The controls follow from the format: 5 zeros are 4 predicted bytes and a literal, so 04 00.
    // With 32 zeros the run is 31, which already needs an extension byte of 0; with 40 it is 39 =
    // 31 + 8. Two predicted bytes and two literals give (1 << 5) | 2 = 22, and the row's last byte
    // then takes a group of its own.
    const char* expected;  // all rows' code
  } cases[] = {
      {"zero row of 5", {Zeros(5)}, "04 00"},
      {"zero row of 32: extension byte 0", {Zeros(32)}, "1F 00 00"},
      {"zero row of 40", {Zeros(40)}, "1F 08 00"},
      {"eight literals, reserved control dropped", {{1, 2, 3, 4, 5, 6, 7, 8}}, "E0 01 02 03 04 05 06 07 08"},
      {"nine literals", {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, "E0 01 02 03 04 05 06 07 08 00 09"},
      {"two literals then a predicted last byte", {{0, 0, 5, 6, 6}}, "22 05 06 00 06"},
      {"run of 300 before a literal", {run300}, "1F FF 0E 07"},
      {"one byte", {{0}}, "00 00"},
      // The last byte was predicted from the cache (0x35 from 0): it is learnt
      // against the 0 above it, which keeps mode 0, so the second row's first
      // byte is a literal rather than predicted from above.
      {"last byte learnt against the byte above", {{0x35, 0x35}, {0x35, 0x35}}, "00 35 00 35 00 35 00 35"},
      // A literal equal to the byte above switches to mode 1 for the rest.
      {"repeated row", {{9, 9, 9}, {9, 9, 9}}, "00 09 01 09 00 09 01 09"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(EncodeRows(c.rows)), c.expected) << c.name;
}

TEST(CaccEncodeBandTest, HandMadeBandsCodeExactly)
{
  // Two literals then a byte the cache predicts: the last column joins the
  // open group.
  EXPECT_EQ(Hex(EncodeBand({0, 0, 5, 6, 6}, 5, 1)), "42 05 06 06");
  // Same nibble-cache entries at columns 0 and 15, different ones at column 1.
  Bytes phased = Zeros(17);
  phased[0] = 0x35;
  phased[15] = 0x35;
  // Column 0 teaches 35 above a zero for phase 0 only. Columns 1 to 14 still predict 0 and column
  // 15, again phase 0, predicts 35, so the run is 15 (0F) and column 16 is the closing literal.
  EXPECT_EQ(Hex(EncodeBand(phased, 17, 1)), "00 35 0F 00");
  // The row coder has no phase: column 1 then predicts 0x35 and misses.
  EXPECT_NE(Hex(EncodeRows({phased})), "00 35 0F 00");
  // Zero rows: every row ends with its last byte as a literal.
  EXPECT_EQ(Hex(EncodeBand(Zeros(10), 5, 2)), "04 00 04 00");
}

// Rows whose every byte misses the prediction of the given coder.
std::vector<Bytes> AllLiteralRows(size_t n, size_t rows, bool phased, unsigned seed)
{
  // Serves only as a prediction model here; phased must match the coder under test, or some bytes
  // would be predicted after all.
  Method131Decoder model(n, phased);
  std::mt19937 rng(seed);
  std::vector<Bytes> out;
  Bytes prev(n, 0);
  for (size_t r = 0; r < rows; ++r) {
    Bytes row(n);
    for (size_t k = 0; k < n; ++k) {
      BYTE c = static_cast<BYTE>(rng());
      // Flipping one bit is enough to miss the prediction. The byte is then learned, so that the
      // model stays in step with the coder.
      if (c == model.Predict(k, prev[k])) c ^= 1;
      model.Learn(k, c, prev[k]);
      row[k] = prev[k] = c;
    }
    out.push_back(row);
  }
  return out;
}

std::vector<Bytes> MakeRows(const std::string& kind, size_t n, size_t rows, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<Bytes> out;
  // These rows miss the row coder's prediction only; the band test calls AllLiteralRows itself
  // with the phased cache.
  if (kind == "literal") return AllLiteralRows(n, rows, false, seed);
  // Declared outside the loop because the repeat and delta kinds build on the row before.
  Bytes row(n, 0);
  for (size_t r = 0; r < rows; ++r) {
    if (kind == "zero") {
      row.assign(n, 0);
    } else if (kind == "repeat") {
      // A new row every fifth time, about three quarters zeros; the four rows after it are
      // identical, which exercises prediction from the byte above.
      if (r % 5 == 0)
        for (BYTE& b : row) b = static_cast<BYTE>(rng() % 4 == 0 ? rng() : 0);
    } else if (kind == "delta") {
      // A seed row with a few bytes changed per row.
      if (r == 0)
        for (BYTE& b : row) b = static_cast<BYTE>(rng());
      // At most three bytes change, fewer when the same column or value is drawn twice.
      for (int i = 0; i < 3; ++i) row[rng() % n] = static_cast<BYTE>(rng());
    } else if (kind == "halftone") {
      // Periodic dither-like patterns with runs of white.
      for (size_t k = 0; k < n; ++k) row[k] = (k / 40 + r / 7) % 3 == 0 ? 0 : static_cast<BYTE>(0x88 >> ((k + r) % 4));
    } else {
      // Any name not matched above ends here, so a misspelt kind would silently become random
      // rows.
      for (BYTE& b : row) b = static_cast<BYTE>(rng());
    }
    out.push_back(row);
  }
  return out;
}

const char* const kKinds[] = {"zero", "literal", "repeat", "delta", "halftone", "random"};
// The lengths 31, 32 and 33 lie around the first extension byte: a zero row of 32 has a run of 31,
// one of 31 only 30. Lengths 1, 2 and 7 cannot fill a group of eight literals.
const size_t kRowLengths[] = {1, 2, 7, 13, 31, 32, 33, 64, 600, 1190};

TEST(LineEncoderTest, RoundTripsThroughAnIndependentDecoder)
{
  for (const char* kind : kKinds) {
    for (size_t n : kRowLengths) {
      const auto rows = MakeRows(kind, n, 40, static_cast<unsigned>(n * 31 + 7));
      const Bytes code = EncodeRows(rows);
      // One decoder reads all rows of a case, as its cache and previous row must follow the
      // encoder's.
      Method131Decoder decoder(n, false);
      size_t pos = 0;
      for (size_t r = 0; r < rows.size(); ++r) {
        Bytes row;
        ASSERT_TRUE(decoder.DecodeRow(code, &pos, &row)) << kind << " n=" << n << " row " << r;
        ASSERT_EQ(row, rows[r]) << kind << " n=" << n << " row " << r;
      }
      // The decoder must use up the code exactly; bytes left over would mean that the encoder
      // reported too long a length.
      EXPECT_EQ(pos, code.size()) << kind << " n=" << n;
    }
  }
}

TEST(LineEncoderTest, ResetStartsAFreshBand)
{
  const auto rows = MakeRows("random", 50, 3, 5);
  LineEncoder encoder(50);
  Bytes first(LineEncoder::OutputBound(50)), again(LineEncoder::OutputBound(50)), scratch(LineEncoder::OutputBound(50));
  const DWORD a = encoder.EncodeLine(rows[0].data(), first.data());
  // Codes a second row only to change the cache and the previous row; without the Reset below, the
  // first row would then be coded from that state.
  encoder.EncodeLine(rows[1].data(), scratch.data());
  encoder.Reset();
  const DWORD b = encoder.EncodeLine(rows[0].data(), again.data());
  ASSERT_EQ(a, b);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + a, again.begin()));
  EXPECT_EQ(encoder.LastCodedLength(), b);
}

TEST(CaccEncodeBandTest, RoundTripsThroughAnIndependentDecoder)
{
  for (const char* kind : kKinds) {
    for (size_t n : kRowLengths) {
      // The literal kind has to miss the phased cache, so it does not come from MakeRows.
      auto rows = std::string(kind) == "literal" ? AllLiteralRows(n, 128, true, 11) : MakeRows(kind, n, 128, 3);
      Bytes band;
      for (const Bytes& r : rows) band.insert(band.end(), r.begin(), r.end());
      const Bytes code = EncodeBand(band, static_cast<LONG>(n), 128);
      Method131Decoder decoder(n, true);
      size_t pos = 0;
      for (size_t r = 0; r < rows.size(); ++r) {
        Bytes row;
        ASSERT_TRUE(decoder.DecodeRow(code, &pos, &row)) << kind << " n=" << n << " row " << r;
        ASSERT_EQ(row, rows[r]) << kind << " n=" << n << " row " << r;
      }
      EXPECT_EQ(pos, code.size()) << kind << " n=" << n;
    }
  }
}

TEST(CaccEncodeBandTest, AllLiteralBandNeedsMoreThanNineEighthsWhenRowsAreNotWholeGroups)
{
  const LONG n = 1190;
  const auto rows = AllLiteralRows(n, 128, true, 99);
  Bytes band;
  for (const Bytes& r : rows) band.insert(band.end(), r.begin(), r.end());
  const CaccBandInfo info{n * 4, n, 128, 2, 128};
  // 152320 * 9 / 8 + 16 is 171376, while the band needs 171392, so this output is 16 bytes too
  // small even before the headroom.
  const DWORD nineEighths = static_cast<DWORD>(band.size() * 9 / 8 + 16);

  testing::internal::CaptureStderr();
  Bytes small(nineEighths);
  EXPECT_EQ(CaccEncodeBand(band.data(), info, small.data(), nineEighths, kLeftPage(n * 4, 4096)), kCaccNoRoom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cacc encode error!\n");

  Bytes enough(CaccEncodeBound(n, 128));
  // Each row takes 149 control bytes, since 1190 / 8 is 148.75 and the last group holds only 6
  // literals.
  EXPECT_EQ(CaccEncodeBand(band.data(), info, enough.data(), enough.size(), kLeftPage(n * 4, 4096)),
            128 * (1190 + 149));
  Bytes twice(band.size() * 2);
  EXPECT_GT(CaccEncodeBand(band.data(), info, twice.data(), twice.size(), kLeftPage(n * 4, 4096)), 0);
}

TEST(CaccEncodeBandTest, NeverWritesPastASmallOutput)
{
  // Runs long enough to need several extension bytes, into outputs of every
  // size up to what they need; the heap buffer is exact so that a sanitizer
  // sees any overrun.
  Bytes band = Zeros(2 * 1500);
  // The first row's run of 1499 is 31 + 5 * 255 + 193: a control byte, five FF, one closing byte
  // and the literal, 8 bytes in all.
  band[1499] = 1;
  band[2999] = 2;
  const CaccBandInfo info{1500 * 4, 1500, 2, 2, 128};
  testing::internal::CaptureStderr();
  for (DWORD size = 0; size < 40; ++size) {
    std::unique_ptr<BYTE[]> out(new BYTE[size == 0 ? 1 : size]);
    const int n = CaccEncodeBand(band.data(), info, out.get(), size, kLeftPage(6000, 4096));
    // Sizes up to 10 must be refused; from 11 on either outcome is accepted, as long as a reported
    // length stays within the output.
    if (size < 11) {
      EXPECT_EQ(n, kCaccNoRoom) << size;
    }
    EXPECT_TRUE(n == kCaccNoRoom || (n > 0 && static_cast<DWORD>(n) <= size)) << size;
  }
  testing::internal::GetCapturedStderr();
}

TEST(CaccEncodeBandTest, NarrowerPageCropsRowsByAlignment)
{
  // 4 bytes per band row (16 pixels at 2 bits); the page is 8 pixels wide.
  const Bytes band = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    LONG alignment;
    Bytes cropped;
  } cases[] = {{0, {1, 2, 5, 6}}, {1, {2, 3, 6, 7}}, {2, {3, 4, 7, 8}}};
  // Eight pixels at 2 bits are 2 of the 4 bytes in a row, leaving 2 to drop: alignment 0 drops
  // them on the right, 1 drops one on each side and 2 drops both on the left.
  for (const auto& c : cases) {
    const CaccBandInfo info{16, 4, 2, 2, 128};
    const CaccPageInfo page{26, 0, c.alignment, 8, 4096};
    Bytes out(64);
    const int n = CaccEncodeBand(band.data(), info, out.data(), out.size(), page);
    ASSERT_GT(n, 0);
    out.resize(n);
    // The expected code comes from coding the cropped bytes as a band of their own, which shows
    // that cropping happens before prediction.
    EXPECT_EQ(out, EncodeBand(c.cropped, 2, 2)) << c.alignment;
  }
}

TEST(CaccEncodeBandTest, RowsPastThePaddedPageAreBlank)
{
  const Bytes band = {1, 2, 3, 4, 5, 6, 7, 8};
  // The four rows are page rows 254 to 257 on a page of 256, so the last two are past its end.
  // Only the first of them is reported.
  const CaccBandInfo info{8, 2, 4, 2, 254};
  const CaccPageInfo page{26, 0, 0, 8, 256};
  Bytes out(64);
  testing::internal::CaptureStderr();
  const int n = CaccEncodeBand(band.data(), info, out.data(), out.size(), page);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "line(256) is over page length(256)\n");
  ASSERT_GT(n, 0);
  out.resize(n);
  EXPECT_EQ(out, EncodeBand({1, 2, 3, 4, 0, 0, 0, 0}, 2, 4));
}

TEST(CaccEncodeBandTest, DiagnosticsAndRefusals)
{
  const Bytes band = Zeros(4 * 128);
  const CaccBandInfo info{16, 4, 128, 2, 0};
  // Filled with a non-zero value so that the clearing of the whole output can be seen below.
  Bytes out(1024, 0xAA);
  std::vector<std::string> lines;
  // The sink refers to the local vector, so it has to be removed again before the test returns.
  ze::trace::SetSink([&](const std::string& l) { lines.push_back(l); });
  testing::internal::CaptureStdout();
  const int n = CaccEncodeBand(band.data(), info, out.data(), out.size(), kLeftPage(16, 256));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // where a job may go
  ze::trace::SetSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"4byte(16pixel)"});
  // Each zero row of 4 bytes codes as 03 00, and 128 rows of 2 bytes make 256.
  EXPECT_EQ(n, 256);
  EXPECT_EQ(out[n], 0);  // the whole output was cleared
  EXPECT_EQ(out[1023], 0);

  EXPECT_EQ(CaccEncodeBandChecked(nullptr, &info, out.data(), 1024, nullptr), 0);
  const CaccPageInfo page = kLeftPage(16, 256);
  EXPECT_EQ(CaccEncodeBandChecked(band.data(), nullptr, out.data(), 1024, &page), 0);

  testing::internal::CaptureStderr();
  // One byte more than kCaccMaxRowBytes, with a matching pixel width, so that the row length alone
  // is the reason for the refusal.
  const CaccBandInfo tooWide{15521 * 4, 15521, 1, 2, 128};
  Bytes wide(15521);
  EXPECT_LT(CaccEncodeBand(wide.data(), tooWide, out.data(), out.size(), kLeftPage(15521 * 4, 256)), 0);
  const CaccBandInfo inconsistent{64, 4, 1, 2, 128};  // 64 pixels need 16 bytes
  EXPECT_LT(CaccEncodeBand(band.data(), inconsistent, out.data(), out.size(), kLeftPage(64, 256)), 0);
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace zepxps
