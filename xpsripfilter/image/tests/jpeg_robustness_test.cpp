// Truncated and mutated streams through the public decode entry: no crash, a
// defined result, no more output than the image holds.

#include <gtest/gtest.h>

#include "xpsripfilter/image/tests/jpeg_test_support.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  auto add = [&](EncodeOptions o) { seeds.push_back(EncodeWithLibjpeg(PhotoLike(o.width, o.height, o.components), o)); };
  EncodeOptions base;
  base.width = 24;
  base.height = 20;
  add(base);
  EncodeOptions p = base;
  p.progressive = true;
  add(p);
  EncodeOptions a = base;
  a.arithmetic = true;
  a.restartInterval = 2;
  add(a);
  EncodeOptions ap = base;
  ap.arithmetic = true;
  ap.progressive = true;
  add(ap);
  EncodeOptions g = base;
  g.components = 1;
  g.inSpace = g.jpegSpace = JCS_GRAYSCALE;
  g.restartInterval = 1;
  add(g);
  EncodeOptions k = base;
  k.components = 4;
  k.inSpace = JCS_CMYK;
  k.jpegSpace = JCS_YCCK;
  k.writeAdobe = true;
  add(k);
  return seeds;
}

bool Allowed(int r) { return r >= -3 && r <= 1; }

TEST(JpegRobustness, EveryTruncationFailsCleanly) {
  for (const auto& seed : Seeds()) {
    for (size_t n = 0; n < seed.size(); n += 1 + n / 64) {
      std::vector<uint8_t> cut(seed.begin(), seed.begin() + n);
      DecodeResult r = DecodeOurs(cut);
      ASSERT_TRUE(Allowed(r.result)) << n;
      // Cut before the entropy data ends: never a success.
      if (n + 2 < seed.size()) { EXPECT_NE(r.result, 1) << "cut at " << n; }
    }
  }
}

TEST(JpegRobustness, MutatedStreamsNeverCrash) {
  uint32_t s = 12345;
  auto next = [&] { return s = s * 1664525u + 1013904223u; };
  for (const auto& seed : Seeds()) {
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> m = seed;
      int edits = 1 + next() % 4;
      for (int e = 0; e < edits; ++e) {
        size_t at = next() % m.size();
        switch (next() % 3) {
          case 0: m[at] = static_cast<uint8_t>(next() >> 24); break;
          case 1: m[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
          default: m[at] = 0xFF; break;
        }
      }
      DecodeResult r = DecodeOurs(m);
      ASSERT_TRUE(Allowed(r.result));
      if (r.result == 1) { EXPECT_EQ(r.pixels.size(), static_cast<size_t>(r.width) * r.height * r.channels); }
    }
  }
}

TEST(JpegRobustness, HugeHeaderDimensionsDoNotAllocateUpFront) {
  // SOI, DQT, SOF2 65535 x 65535 x 3, then the stream ends.
  std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  for (int i = 0; i < 64; ++i) j.push_back(1);
  const uint8_t sof[] = {0xFF, 0xC2, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x03,
                         0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00};
  j.insert(j.end(), sof, sof + sizeof sof);
  DecodeResult r = DecodeOurs(j);
  EXPECT_TRUE(r.result == 0 || r.result == -1);
}

// The stream with its frame header ahead of its tables: the tables then
// belong to the frame, so that a frame read after another one has them.
std::vector<uint8_t> FrameHeaderFirst(const std::vector<uint8_t>& j) {
  std::vector<uint8_t> header, tables;
  size_t at = 2;
  while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xDA) {
    const size_t length = size_t(j[at + 2]) << 8 | j[at + 3];
    const int m = j[at + 1];
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    (frame ? header : tables).insert((frame ? header : tables).end(), j.begin() + at, j.begin() + at + 2 + length);
    at += 2 + length;
  }
  std::vector<uint8_t> out = {0xFF, 0xD8};
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), tables.begin(), tables.end());
  out.insert(out.end(), j.begin() + at, j.end());
  return out;
}

// A second frame after the first one's scans (its EOI dropped, the next
// stream's SOI too). Every output road assembles the frame's lines in the
// buffer staged for the first frame: a frame whose lines are longer or
// shorter is refused before it writes any, in every coding.
TEST(JpegRobustness, ASecondFrameOfAnotherLineLengthIsRefused) {
  auto frame = [](int width, int components, bool progressive, bool arithmetic) {
    EncodeOptions o;
    o.width = width;
    o.height = 17;
    o.components = components;
    if (components == 1) o.inSpace = o.jpegSpace = JCS_GRAYSCALE;
    o.progressive = progressive;
    o.arithmetic = arithmetic;
    return EncodeWithLibjpeg(PhotoLike(o.width, o.height, o.components), o);
  };
  struct Case {
    const char* name;
    int width, components;
    bool progressive, arithmetic;
  };
  const Case firsts[] = {{"sequential", 21, 3, false, false}, {"arithmetic", 21, 3, false, true},
                         {"progressive", 21, 3, true, false}, {"grey", 21, 1, false, false}};
  const Case seconds[] = {{"wider progressive", 114, 3, true, false}, {"wider sequential", 114, 3, false, false},
                          {"wider grey", 200, 1, false, false},       {"narrower", 9, 3, false, true},
                          {"arithmetic progressive", 21, 3, true, true}};
  for (const Case& a : firsts) {
    for (const Case& b : seconds) {
      SCOPED_TRACE(std::string(a.name) + " then " + b.name);
      std::vector<uint8_t> first = frame(a.width, a.components, a.progressive, a.arithmetic);
      const std::vector<uint8_t> second = FrameHeaderFirst(frame(b.width, b.components, b.progressive, b.arithmetic));
      ASSERT_EQ(first[first.size() - 1], 0xD9);
      first.resize(first.size() - 2);
      first.insert(first.end(), second.begin() + 2, second.end());
      const DecodeResult r = DecodeOurs(first);
      EXPECT_TRUE(Allowed(r.result));
      if (size_t(b.width) * b.components != size_t(a.width) * a.components) { EXPECT_NE(r.result, 1); }
      EXPECT_LE(r.pixels.size(), size_t(a.width) * 17 * a.components);
    }
  }
}

}  // namespace
