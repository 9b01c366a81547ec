// Method-5 rows decoded by a decoder written here from the published
// definitions (row commands 0, 2, 3, 5; PackBits; delta row with offset
// extension bytes), PackBits rows decoded by libtiff, the coders' bytes
// against plain byte-at-a-time encoders, and a whole mixed page compared
// row by row.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "driver/pcl/gdi/tests/gdi_fixture.h"

namespace ze::testing {
namespace {

using Row = std::vector<BYTE>;

// PackBits: n 0..127 copies n + 1 bytes, 129..255 repeats the next byte
// 257 - n times, 128 is a no-op. The result is cut or zero-padded to width.
Row UnpackBits(const BYTE* p, size_t n, size_t width) {
  Row out;
  for (size_t i = 0; i < n;) {
    const BYTE c = p[i++];
    if (c < 128) {
      for (int k = 0; k <= c && i < n; ++k) out.push_back(p[i++]);
    } else if (c > 128 && i < n) {
      out.insert(out.end(), 257 - c, p[i++]);
    }
  }
  out.resize(width, 0);
  return out;
}

// Delta row: command byte (count - 1) << 5 | offset; offset 31 is followed
// by bytes added while they are 255 and by the last one.
Row UndeltaRow(const BYTE* p, size_t n, const Row& seed) {
  Row out = seed;
  size_t at = 0;
  for (size_t i = 0; i < n;) {
    const int count = (p[i] >> 5) + 1;
    size_t offset = p[i++] & 31;
    if (offset == 31)
      for (BYTE b = 255; b == 255 && i < n;) offset += (b = p[i++]);
    at += offset;
    for (int k = 0; k < count && i < n; ++k, ++at)
      if (at < out.size()) out[at] = p[i++];
      else ++i;
  }
  return out;
}

// The encoders' exact forms, written plainly from their rules, one byte at
// a time: the coders' bytes must equal these, not only decode back.
// Delta row: groups of at most eight differing bytes in a row; the result
// is refused (empty) when it does not come out shorter than length - 1 or
// its last group lies 1024 bytes or more past the one before.
bool PlainDelta(const Row& row, const Row& seed, Row* out) {
  out->clear();
  size_t last = row.size();
  for (size_t i = row.size(); i-- > 0;)
    if (row[i] != seed[i]) {
      last = i;
      break;
    }
  if (last == row.size()) return true;
  for (size_t i = 0, groupEnd = 0; i <= last;) {
    if (row[i] == seed[i]) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < row.size() && row[i] != seed[i] && i - start < 8) ++i;
    const size_t count = i - start, offset = start - groupEnd;
    if (i > last && offset >= 1024) return false;
    out->push_back(static_cast<BYTE>((count - 1) << 5 | std::min<size_t>(offset, 31)));
    if (offset >= 31) {
      size_t left = offset - 31;
      for (; left >= 255; left -= 255) out->push_back(255);
      out->push_back(static_cast<BYTE>(left));
    }
    out->insert(out->end(), row.begin() + start, row.begin() + i);
    groupEnd = i;
  }
  return out->size() < row.size() - 1;
}

// PackBits: runs of three or more repeated, a pair repeated unless a
// literal record is open, records of at most 128, a closing 255, 0 after a
// final literal record; refused when not shorter than the row.
bool PlainPackBits(const Row& row, Row* out) {
  out->clear();
  Row literal;
  bool endsInLiteral = false;
  auto closeLiteral = [&] {
    if (literal.empty()) return;
    out->push_back(static_cast<BYTE>(literal.size() - 1));
    out->insert(out->end(), literal.begin(), literal.end());
    literal.clear();
  };
  for (size_t i = 0; i < row.size();) {
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 128) ++run;
    if (run >= 3 || (run == 2 && literal.empty())) {
      closeLiteral();
      out->push_back(static_cast<BYTE>(257 - run));
      out->push_back(row[i]);
      endsInLiteral = false;
    } else {
      for (size_t k = 0; k < run; ++k) {
        literal.push_back(row[i + k]);
        if (literal.size() == 128) closeLiteral();
      }
      endsInLiteral = true;
    }
    i += run;
  }
  closeLiteral();
  if (endsInLiteral) out->insert(out->end(), {255, 0});
  return out->size() < row.size();
}

// Decodes every ESC*b#W block of a job: rows of `width` bytes, `planes`
// seeds (the same plane of the previous row), all zeros at each block.
std::vector<Row> DecodeJob(const std::string& job, size_t width, int planes) {
  std::vector<Row> rows;
  std::vector<Row> seeds(planes, Row(width, 0));
  int plane = 0;
  for (size_t at = 0; (at = job.find("\x1B*b", at)) != std::string::npos;) {
    at += 3;
    size_t count = 0;
    while (at < job.size() && std::isdigit(static_cast<unsigned char>(job[at]))) count = count * 10 + (job[at++] - '0');
    if (at >= job.size() || job[at] != 'W') continue;
    ++at;
    const BYTE* p = reinterpret_cast<const BYTE*>(job.data()) + at;
    for (Row& s : seeds) std::fill(s.begin(), s.end(), 0);
    for (size_t i = 0; i + 3 <= count;) {
      const BYTE command = p[i];
      const size_t n = p[i + 1] << 8 | p[i + 2];
      i += 3;
      auto emit = [&](Row r) {
        seeds[plane] = r;
        rows.push_back(std::move(r));
        plane = (plane + 1) % planes;
      };
      if (command == 5) {
        for (size_t k = 0; k < n; ++k) emit(seeds[plane]);
        continue;
      }
      if (command == 0) {
        Row r(p + i, p + i + n);
        r.resize(width, 0);
        emit(r);
      } else if (command == 2) {
        emit(UnpackBits(p + i, n, width));
      } else if (command == 3) {
        emit(UndeltaRow(p + i, n, seeds[plane]));
      }
      i += n;
    }
    at += count;
  }
  return rows;
}

class CompressionTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    ASSERT_TRUE(PclAllocAdaptiveBlock(pdev_, 2000));
  }
  std::string BlockBytes() const {
    return std::string(reinterpret_cast<const char*>(pdev_->block.data), pdev_->block.count);
  }
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST(PackBits, EdgeRows) {
  struct Case {
    const char* name;
    Row row;
    std::string want;  // empty: -1
  } cases[] = {
      {"200 equal bytes", Row(200, 0x41), Bytes({129, 0x41, 185, 0x41})},
      {"ABAB... does not shrink", [] { Row r(40); for (size_t i = 0; i < r.size(); ++i) r[i] = i % 2 ? 'B' : 'A'; return r; }(), ""},
      {"run, then one byte", [] { Row r(20, 7); r.push_back(9); return r; }(), Bytes({237, 7, 0, 9, 255, 0})},
      {"a pair joins an open literal", Row{1, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, Bytes({3, 1, 2, 2, 3, 245, 4})},
  };
  for (const Case& c : cases) {
    Row out(c.row.size());
    const int n = PackBitsRow(static_cast<DWORD>(c.row.size()), c.row.data(), out.data());
    if (c.want.empty()) {
      EXPECT_EQ(n, -1) << c.name;
      continue;
    }
    ASSERT_GT(n, 0) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), n), c.want) << c.name;
  }
  // Pixels of three bytes: 10 equal pixels then one other.
  Row rgb;
  for (int i = 0; i < 10; ++i) rgb.insert(rgb.end(), {1, 2, 3});
  rgb.insert(rgb.end(), {9, 9, 9});
  Row out(rgb.size());
  const int n = PackBitsTripleRow(static_cast<DWORD>(rgb.size()), rgb.data(), out.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), n), Bytes({247, 1, 2, 3, 0, 9, 9, 9, 255, 0, 0, 0}));
}

TEST(DeltaRow, EdgeRows) {
  Row seed(400, 0), row = seed;
  Row out(400);
  EXPECT_EQ(DeltaRow(400, row.data(), seed.data(), out.data()), 0);
  row[300] = 0x55;
  ASSERT_EQ(DeltaRow(400, row.data(), seed.data(), out.data()), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), 4), Bytes({0x1F, 0xFF, 0x0E, 0x55}));
  // Nine changed bytes: a group of eight, then one.
  Row nine = seed;
  for (int i = 5; i < 14; ++i) nine[i] = static_cast<BYTE>(i);
  ASSERT_EQ(DeltaRow(400, nine.data(), seed.data(), out.data()), 11);
  EXPECT_EQ(out[0], (7 << 5) | 5);
  EXPECT_EQ(out[9], 0);
  // A final group 1024 bytes or more from the previous one.
  Row far(1100, 0), farSeed(1100, 0);
  far[1050] = 1;
  Row farOut(1100);
  EXPECT_EQ(DeltaRow(1100, far.data(), farSeed.data(), farOut.data()), -1);
  // Everything changed: not shorter than length - 1.
  Row all(16, 1), zero(16, 0), o(16);
  EXPECT_EQ(DeltaRow(16, all.data(), zero.data(), o.data()), -1);
}

// Rows of every length around the 64-byte blocks the differences are
// scanned in, sparse to dense, with long changed and unchanged stretches:
// each delta row that is written decodes back to its row.
TEST(DeltaRow, RowsAcrossScanBlocksDecodeBack) {
  std::mt19937 rng(11);
  struct Density {
    int changedPerMille;
    int stretch;  // > 0: changes come in stretches of this many bytes
  };
  const Density kinds[] = {{5, 0}, {100, 0}, {500, 0}, {1000, 0}, {300, 70}, {50, 200}};
  int written = 0;
  for (const Density& d : kinds)
    for (DWORD length = 1; length <= 700; length += length < 140 ? 1 : 37) {
      Row seed(length), row(length), out(length);
      for (DWORD i = 0; i < length; ++i) seed[i] = row[i] = static_cast<BYTE>(rng());
      for (DWORD i = 0; i < length; ++i) {
        const bool changed = d.stretch ? (i / d.stretch) % 3 == 0 && static_cast<int>(rng() % 1000) < 900
                                       : static_cast<int>(rng() % 1000) < d.changedPerMille;
        if (changed) row[i] = static_cast<BYTE>(seed[i] ^ (1 + rng() % 255));
      }
      const int n = DeltaRow(length, row.data(), seed.data(), out.data());
      ASSERT_GE(n, -1);
      ASSERT_LT(n, static_cast<int>(length));
      if (n < 0) continue;
      ASSERT_EQ(UndeltaRow(out.data(), static_cast<size_t>(n), seed), row) << "length " << length;
      ++written;
    }
  EXPECT_GT(written, 500);
}

// Rows of many kinds (noise, sparse and dense changes, long runs and
// gaps across the coders' 64-byte blocks, runs of nine and more, far
// offsets, rows just short enough or not): the coders' bytes and refusals
// are the plain encoders'.
TEST(RowCoders, BytesAreThePlainEncodersBytes) {
  std::mt19937 rng(23);
  int delta = 0, packed = 0;
  for (int t = 0; t < 6000; ++t) {
    const DWORD length = 1 + rng() % (t % 10 == 0 ? 5000 : 400);
    const int density = static_cast<int>(rng() % 1001), stretch = rng() % 3 ? 0 : 1 + static_cast<int>(rng() % 300);
    const bool farApart = rng() % 5 == 0;
    Row seed(length), row(length), out(length);
    for (DWORD i = 0; i < length; ++i) seed[i] = row[i] = static_cast<BYTE>(rng());
    for (DWORD i = 0; i < length; ++i) {
      bool change = stretch ? (i / stretch) % 3 == 0 && static_cast<int>(rng() % 1000) < density
                            : static_cast<int>(rng() % 1000) < density;
      if (farApart && i > 20 && i + 5 < length) change = false;
      if (change) row[i] = static_cast<BYTE>(seed[i] ^ (1 + rng() % 255));
    }
    Row want;
    const int n = DeltaRow(length, row.data(), seed.data(), out.data());
    if (PlainDelta(row, seed, &want)) {
      ASSERT_EQ(n, static_cast<int>(want.size())) << "delta, case " << t;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << "delta, case " << t;
      delta += n > 0;
    } else {
      ASSERT_EQ(n, -1) << "delta, case " << t;
    }
    // PackBits of runs of random lengths, of few values or of noise.
    const int values = 1 + static_cast<int>(rng() % 256), longest = 1 + static_cast<int>(rng() % 200);
    for (DWORD i = 0; i < length;) {
      const DWORD run = std::min<DWORD>(length - i, 1 + rng() % longest);
      std::fill_n(row.begin() + i, run, static_cast<BYTE>(rng() % values));
      i += run;
    }
    const int m = PackBitsRow(length, row.data(), out.data());
    if (PlainPackBits(row, &want)) {
      ASSERT_EQ(m, static_cast<int>(want.size())) << "PackBits, case " << t;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << "PackBits, case " << t;
      packed += m > 0;
    } else {
      ASSERT_EQ(m, -1) << "PackBits, case " << t;
    }
  }
  EXPECT_GT(delta, 1000);
  EXPECT_GT(packed, 1000);
}

// PackBits rows as one-row strips of a TIFF (compression 32773) read back
// through libtiff.
TEST(PackBits, LibtiffDecodesEveryRow) {
  std::mt19937 rng(7);
  const uint32_t width = 1200;
  std::vector<Row> rows;
  for (int r = 0; r < 64; ++r) {
    Row row(width / 8);
    const int kind = r % 4;
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = kind == 0 ? static_cast<BYTE>(rng()) : kind == 1 ? (i / 20 % 2 ? 0xFF : 0) : kind == 2 ? static_cast<BYTE>(rng() % 3 ? 0 : rng()) : 0x55;
    rows.push_back(row);
  }
  const std::string path = (std::filesystem::temp_directory_path() / ("ze_rows_" + std::to_string(getpid()) + ".tif")).string();
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.size()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  std::vector<int> lengths;
  for (size_t r = 0; r < rows.size(); ++r) {
    Row out(rows[r].size());
    int n = PackBitsRow(static_cast<DWORD>(rows[r].size()), rows[r].data(), out.data());
    lengths.push_back(n);
    if (n < 0) {  // not shorter: stored as one literal run per 128 bytes
      out.clear();
      for (size_t i = 0; i < rows[r].size(); i += 128) {
        const size_t k = std::min<size_t>(128, rows[r].size() - i);
        out.push_back(static_cast<BYTE>(k - 1));
        out.insert(out.end(), rows[r].begin() + i, rows[r].begin() + i + k);
      }
      n = static_cast<int>(out.size());
    }
    ASSERT_EQ(TIFFWriteRawStrip(t, static_cast<uint32_t>(r), out.data(), n), n);
  }
  TIFFClose(t);
  EXPECT_EQ(lengths[3], 4);  // 0x55 x 150: 128 + 22
  t = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(t, nullptr);
  for (size_t r = 0; r < rows.size(); ++r) {
    Row back(rows[r].size());
    ASSERT_EQ(TIFFReadEncodedStrip(t, static_cast<uint32_t>(r), back.data(), back.size()),
              static_cast<tmsize_t>(back.size()));
    EXPECT_EQ(back, rows[r]) << "row " << r;
  }
  TIFFClose(t);
  std::filesystem::remove(path);
}

TEST_F(CompressionTest, RowCommands) {
  Row seed(10, 0), zero(10, 0);
  ASSERT_TRUE(EncodeColorRow(zero.data(), 10, seed.data(), pdev_, 1));
  EXPECT_EQ(pdev_->block.count, 0u);
  EXPECT_EQ(pdev_->pendingDuplicates, 1);
  Row other(10, 0);
  other[4] = 9;
  ASSERT_TRUE(EncodeColorRow(other.data(), 10, seed.data(), pdev_, 1));
  // The duplicate, then the delta row 04 09 (shorter than PackBits).
  EXPECT_EQ(BlockBytes(), Bytes({5, 0, 1, 3, 0, 2, 4, 9}));
  // No form shorter than the row: unencoded.
  pdev_->block.count = 0;
  Row abab(10);
  for (int i = 0; i < 10; ++i) abab[i] = i % 2 ? 'B' : 'A';
  ASSERT_TRUE(EncodeColorRow(abab.data(), 10, zero.data(), pdev_, 1));
  EXPECT_EQ(BlockBytes(), Bytes({0, 0, 10}) + "ABABABABAB");
  // PackBits wins ties with the delta row.
  pdev_->block.count = 0;
  Row run(10, 0x33);
  ASSERT_TRUE(EncodeColorRow(run.data(), 10, zero.data(), pdev_, 1));
  EXPECT_EQ(BlockBytes(), Bytes({2, 0, 2, 247, 0x33}));
}

TEST_F(CompressionTest, FullBlockGoesOutBeforeTheNextRowAgainstAZeroSeed) {
  Row seed(100, 0xAA), row(100, 0xAA);
  row[0] = 1;
  pdev_->block.count = 15361;
  std::memset(pdev_->block.data, 0, 15361);
  ASSERT_TRUE(EncodeColorRow(row.data(), 100, seed.data(), pdev_, 1));
  EXPECT_EQ(seed, Row(100, 0));
  // Against zeros the row is a PackBits row: 00 01, then 99 x AA.
  EXPECT_EQ(BlockBytes(), Bytes({2, 0, 4, 0, 1, 158, 0xAA}));
  const std::string job = Job();
  EXPECT_EQ(job.substr(0, 9), "\x1B*b15361W");
  EXPECT_EQ(job.size(), 9u + 15361u);
}

// A page of three 1-bit planes as a document mixes them: text-like runs,
// a photograph's dither, blank stretches, repeated rows; every row decoded
// back by the decoder above.
TEST_F(CompressionTest, MixedPageDecodesRowForRow) {
  const size_t width = 640;
  std::mt19937 rng(11);
  std::vector<Row> page;
  for (int y = 0; y < 900; ++y)
    for (int plane = 0; plane < 3; ++plane) {
      Row r(width, 0);
      const int band = y / 100;
      if (band % 3 == 0) {
        for (size_t x = 0; x < width; ++x) r[x] = (x / 9 + y / 3 + plane) % 7 == 0 ? static_cast<BYTE>(rng()) : 0;
      } else if (band % 3 == 1) {
        for (size_t x = 0; x < width; ++x) r[x] = static_cast<BYTE>(rng() & (0x11 << plane));
      } else if (y % 50 < 25) {
        r.assign(width, static_cast<BYTE>(0xF0 >> plane));
      }
      if (y % 7 == 3 && !page.empty()) r = page[page.size() - 3];  // the previous row again
      page.push_back(r);
    }
  std::vector<Row> seeds(3, Row(width, 0));
  for (size_t i = 0; i < page.size(); ++i) {
    Row& seed = seeds[i % 3];
    const DWORD flushes = pdev_->block.flushes;
    ASSERT_TRUE(EncodeColorRow(page[i].data(), static_cast<DWORD>(width), seed.data(), pdev_, 1));
    if (pdev_->block.flushes != flushes)
      for (Row& s : seeds) std::fill(s.begin(), s.end(), 0);
    seed = page[i];
  }
  FlushPendingRowHeader(pdev_);
  ASSERT_TRUE(FlushRasterBlock(pdev_));
  const std::string job = Job();
  EXPECT_LT(job.size(), page.size() * width / 2);
  const std::vector<Row> back = DecodeJob(job, width, 3);
  ASSERT_EQ(back.size(), page.size());
  for (size_t i = 0; i < page.size(); ++i) ASSERT_EQ(back[i], page[i]) << "row " << i;
}

TEST(Downsample, TwoByTwoBlocks) {
  // Upper 0b10000000 lower 0: the left block holds only its upper-left pixel
  // and the right block is empty, so it is set. Upper 0b11 lower 0b11: right
  // block full. Upper 0b10100000: left block 1 (upper-left), right block 1:
  // left set by the upper-left rule.
  struct Case {
    BYTE upper, lower, want;  // one input byte gives the high nibble
  } cases[] = {{0x80, 0x00, 0x80}, {0x03, 0x03, 0x10}, {0xA0, 0x00, 0x80}, {0x40, 0x40, 0x80},
               {0x00, 0xC0, 0x80}, {0x30, 0x00, 0x40}, {0x20, 0x00, 0x00}, {0xFF, 0xFF, 0xF0}};
  for (const Case& c : cases) {
    BYTE rows[2] = {c.upper, c.lower};
    DWORD outBytes = 0;
    EXPECT_EQ(DownsampleRow2x2(8, rows, 0, 2, &outBytes), 1u);
    EXPECT_EQ(outBytes, 1u);
    EXPECT_EQ(rows[0], c.want) << int(c.upper) << "/" << int(c.lower);
  }
  // Two bytes a row, four rows: two output rows of one byte.
  BYTE rows[8] = {0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF};
  DWORD outBytes = 0;
  EXPECT_EQ(DownsampleRow2x2(16, rows, 0, 5, &outBytes), 2u);
  EXPECT_EQ(outBytes, 1u);
  EXPECT_EQ(rows[0], 0xF0);
  EXPECT_EQ(rows[1], 0x0F);
}

}  // namespace
}  // namespace ze::testing
