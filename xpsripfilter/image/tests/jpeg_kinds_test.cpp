// Every kind of stream the decoder reads, against the exact pixels it is
// known to give for it (the libjpeg comparison beside allows rounding, this
// allows none): sampling layouts, processes, restart intervals, sizes that
// end inside blocks, colour kinds, out-of-range coefficients and damaged
// streams, each decoded once through the vector forms and once through the
// general forms. A fixture encoder that writes other bytes than the recorded
// streams leaves only the comparison of the two forms (the hash of each
// stream says which).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "xpsripfilter/image/jpeg_idct.h"
#include "xpsripfilter/image/tests/jpeg_test_support.h"

namespace {

// Encodes each row of a table, decodes the stream with the vector forms switched off and then on,
// and requires the same 64-bit hash from both. If the stream itself hashes to the recorded value,
// the outcome must match its recorded hash as well. The hash function takes a running value, so
// Outcome can fold several buffers into one number and DecodeKind can fold many damaged copies.
// The choice of forms is a setting outside the decoder objects, which VectorUnitGuard changes for
// one scope and puts back.
uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Result, pixels and the sizes of the chunks that reached the sink.
uint64_t Outcome(const DecodeResult& r, uint64_t h = 1469598103934665603ull) {
  // The header is hashed as raw bytes in the host's order, so the recorded hashes presume a
  // little-endian machine. A failed decode still gives a definite hash, because its result code is
  // part of it.
  const int32_t head[4] = {r.result, r.width, r.height, r.channels};
  h = Fnv(reinterpret_cast<const uint8_t*>(head), sizeof head, h);
  h = Fnv(r.pixels.data(), r.pixels.size(), h);
  // Chunk sizes are hashed too, so delivering the same pixels in differently sized pieces changes
  // the outcome.
  return Fnv(reinterpret_cast<const uint8_t*>(r.chunks.data()), r.chunks.size() * sizeof(int), h);
}

// Full-range noise: every sample clamps somewhere.
std::vector<uint8_t> Noise(int w, int h, int comps, uint32_t seed) {
  std::vector<uint8_t> p(size_t(w) * h * comps);
  for (auto& b : p) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator modulo 2^32 repeat quickly; the
    // lowest one merely alternates.
    b = uint8_t(seed >> 24);
  }
  return p;
}

struct Kind {
  const char* name;
  EncodeOptions o;
  bool noise;
  int colourFlag;
  int mutations;  // > 0: that many damaged copies, hashed together
  // stream is the hash of the undamaged JPEG bytes, taken after any change of quantisation tables.
  // pixels is the hash from Outcome, so it also covers the result code, dimensions and chunk
  // sizes.
  uint64_t stream, pixels;
  int quant16 = 0;  // > 0: every quantisation value replaced by it, 16-bit
};

// The stream with each DQT segment rewritten as 16-bit tables of one value:
// with a large value the samples leave every range a picture gives.
std::vector<uint8_t> WithQuantValue(const std::vector<uint8_t>& j, int value) {
  // The two bytes of SOI have no length field, so they are copied before the walk over segments
  // starts.
  std::vector<uint8_t> out(j.begin(), j.begin() + 2);
  size_t at = 2;
  // The walk ends at the first SOS (0xDA). What follows is entropy-coded data, where segment
  // lengths no longer lead from one marker to the next.
  while (at + 4 <= j.size() && j[at] == 0xFF && j[at + 1] != 0xDA) {
    // The length is big-endian and counts its own two bytes but not the marker, so a segment ends
    // at at + 2 + length.
    const size_t length = size_t(j[at + 2]) << 8 | j[at + 3];
    if (j[at + 1] != 0xDB) {
      out.insert(out.end(), j.begin() + at, j.begin() + at + 2 + length);
    } else {
      std::vector<uint8_t> tables;
      // One DQT segment may hold several tables. Each has a byte with the precision in its high
      // half and the table number in its low half, then 64 values of one or two bytes, so the step
      // is 65 or 129.
      for (size_t p = at + 4; p < at + 2 + length; p += 1 + ((j[p] >> 4) ? 128 : 64)) {
        // The table number is kept, so components still find their table; 0x10 marks the values as
        // 16-bit.
        tables.push_back(uint8_t(0x10 | (j[p] & 15)));
        // High byte first: 20000 is 0x4E20 and is written as 4E 20, 64 times.
        for (int k = 0; k < 64; ++k) tables.insert(tables.end(), {uint8_t(value >> 8), uint8_t(value)});
      }
      // The new length counts itself: one table gives 129 + 2 = 131, written 00 83, and two give
      // 258 + 2 = 260, written 01 04.
      out.insert(out.end(), {0xFF, 0xDB, uint8_t((tables.size() + 2) >> 8), uint8_t(tables.size() + 2)});
      out.insert(out.end(), tables.begin(), tables.end());
    }
    at += 2 + length;
  }
  // The scans are copied unchanged, so the coded coefficients stay as they were and only their
  // multipliers grow.
  out.insert(out.end(), j.begin() + at, j.end());
  return out;
}

EncodeOptions Opt(int w, int h, int comps, int h0, int v0, int h1 = 1, int v1 = 1) {
  EncodeOptions o;
  o.width = w;
  o.height = h;
  o.components = comps;
  o.h0 = h0;
  o.v0 = v0;
  o.h1 = h1;
  o.v1 = v1;
  // Grey and four-component pictures need both colour spaces set to match their component count;
  // three components keep the defaults of EncodeOptions.
  if (comps == 1) o.inSpace = o.jpegSpace = JCS_GRAYSCALE;
  if (comps == 4) {
    o.inSpace = JCS_CMYK;
    o.jpegSpace = JCS_CMYK;
  }
  return o;
}

// Takes the options by value and returns the changed copy, so a row of the constant table below
// can adjust its fields within one expression.
template <class F>
EncodeOptions With(EncodeOptions o, F f) {
  f(o);
  return o;
}

// Some rows check one another. ycc422 and arithmetic_422 record the same pixels, as do
// progressive_420 and arithmetic_progressive, because the entropy coder must not change the
// coefficients. ycc420 and ycc420_flag2 share one stream but differ in pixels, since only the
// decoder's flag differs.
const Kind kKinds[] = {
    {"grey", Opt(61, 29, 1, 1, 1), false, 0, 0, 0x10d068f72ab43476ull, 0xa32e7e951547963eull},
    {"grey_restart", With(Opt(50, 30, 1, 1, 1), [](auto& o) { o.restartInterval = 5; }), false, 0, 0,
     0x2161e434460f6e5aull, 0xde304a7afe68a74aull},
    {"ycc444", Opt(67, 45, 3, 1, 1), false, 0, 0, 0xcec0306545cae68eull, 0x8a5449ab34e03a6cull},
    {"ycc422", Opt(67, 45, 3, 2, 1), false, 0, 0, 0x407e128370f14646ull, 0xef85e3581d9f3567ull},
    {"ycc420", Opt(67, 45, 3, 2, 2), false, 0, 0, 0x739ca8516235d024ull, 0x472cdd3cfdbe2a01ull},
    {"ycc440", Opt(40, 37, 3, 1, 2), false, 0, 0, 0x341503fab07e0d0bull, 0x72e56c967fe64eecull},
    {"ycc411", Opt(70, 21, 3, 4, 1), false, 0, 0, 0x74d0c0a0b0f52033ull, 0xd425d910769c5a39ull},
    {"ycc31", Opt(53, 19, 3, 3, 1), false, 0, 0, 0x867bb64c0cc4f381ull, 0x7d3903bb2f0374b2ull},
    {"chroma21_of22", Opt(45, 35, 3, 2, 2, 2, 1), false, 0, 0, 0xa9c61f836fe43bc4ull, 0x291f39f1b5e21c84ull},
    {"chroma12_of22", Opt(45, 35, 3, 2, 2, 1, 2), false, 0, 0, 0x42be1d84d12e5730ull, 0x4293202ebf38d063ull},
    {"ycc420_width5", Opt(5, 9, 3, 2, 2), false, 0, 0, 0x71faa0291c2a4ec7ull, 0x0c599ea0037b9eacull},
    {"ycc420_width4", Opt(4, 9, 3, 2, 2), false, 0, 0, 0xd73a40f2ab8c144cull, 0x59e246a79d06647bull},
    {"ycc420_2x3", Opt(2, 3, 3, 2, 2), false, 0, 0, 0xab3aca7f04eacaf3ull, 0x37eaebf4ca1b11b0ull},
    {"ycc420_chunks", Opt(300, 200, 3, 2, 2), true, 0, 0, 0xd5593d7994ebbe14ull, 0x041976cbf6f8505aull},
    {"ycc420_noise", Opt(67, 45, 3, 2, 2), true, 0, 0, 0xf54a6a9285dcd788ull, 0x85b5b5b0ee38ae28ull},
    {"ycc420_flag2", Opt(67, 45, 3, 2, 2), false, 2, 0, 0x739ca8516235d024ull, 0xd4948f915d25d2a6ull},
    {"rgb", With(Opt(33, 17, 3, 1, 1), [](auto& o) { o.jpegSpace = JCS_RGB; }), false, 0, 0,
     0x8d29cf5b9ddbb055ull, 0xcf202ccead409904ull},
    {"cmyk_adobe", With(Opt(35, 21, 4, 1, 1), [](auto& o) { o.writeAdobe = true; }), false, 0, 0,
     0x911bd691585a9141ull, 0xd0d7a22948aaae8full},
    {"cmyk_plain", Opt(35, 21, 4, 1, 1), true, 0, 0, 0x34865e7c8e128a37ull, 0x194e0ed1b8d0fe88ull},
    {"ycck_adobe", With(Opt(35, 21, 4, 2, 2), [](auto& o) {
       o.jpegSpace = JCS_YCCK;
       o.writeAdobe = true;
     }), false, 0, 0, 0x91865f4f891a14a8ull, 0x51a9edb53ed854d0ull},
    {"restart_420", With(Opt(90, 70, 3, 2, 2), [](auto& o) { o.restartInterval = 3; }), false, 0, 0,
     0x82ef4f4ba6d7e734ull, 0x3691fb0e5712d862ull},
    {"optimized_q98", With(Opt(67, 45, 3, 2, 2), [](auto& o) {
       o.optimize = true;
       o.quality = 98;
     }), false, 0, 0, 0xb44d645dcbe03619ull, 0x23289018916a9f3full},
    // Quantisation values up to 32767: coefficients far beyond what any
    // picture gives, whose samples wrap and take the 64-bit roads.
    {"wide_420", With(Opt(67, 45, 3, 2, 2), [](auto& o) {
       o.quality = 1;
       o.baselineTables = false;
     }), true, 0, 0, 0xa6113d04780afb5full, 0xc42bf5706a774339ull},
    {"wide_grey", With(Opt(61, 29, 1, 1, 1), [](auto& o) {
       o.quality = 1;
       o.baselineTables = false;
     }), true, 0, 0, 0xb1e03c469b327fd6ull, 0x3ec83ed63803a732ull},
    {"progressive_420", With(Opt(77, 53, 3, 2, 2), [](auto& o) { o.progressive = true; }), false, 0, 0,
     0xabee5058319823a8ull, 0x5a4d6616bdade80aull},
    {"progressive_grey", With(Opt(45, 33, 1, 1, 1), [](auto& o) { o.progressive = true; }), false, 0, 0,
     0x719158e03dd678d9ull, 0x4f019f89b44b587dull},
    {"progressive_wide", With(Opt(45, 33, 3, 2, 1), [](auto& o) {
       // With 8-bit tables the entries would stop at 255, so low quality alone would not give the
       // wide coefficients this row is for.
       o.progressive = true;
       o.quality = 2;
       o.baselineTables = false;
     }), true, 0, 0, 0x371a245dbb1759fdull, 0x98c9116fbbf8170eull},
    {"arithmetic_422", With(Opt(67, 45, 3, 2, 1), [](auto& o) { o.arithmetic = true; }), false, 0, 0,
     0xd2af8b61c2a1ff9full, 0xef85e3581d9f3567ull},
    {"arithmetic_progressive", With(Opt(77, 53, 3, 2, 2), [](auto& o) {
       o.arithmetic = true;
       o.progressive = true;
     }), false, 0, 0, 0x883201d79b6e2d42ull, 0x5a4d6616bdade80aull},
    // 16-bit tables of large values: samples far outside a picture's range
    // (the frames take the 64-bit kernels and conversions), each kernel.
    {"huge_420", Opt(67, 45, 3, 2, 2), false, 0, 0, 0x7c97bc6962a9d563ull, 0x25f67f9439384404ull, 20000},
    {"huge_422", Opt(67, 45, 3, 2, 1), false, 0, 0, 0x0d01e60961fed93full, 0x99f8bb89e6c377a8ull, 20000},
    {"huge_440", Opt(40, 37, 3, 1, 2), false, 0, 0, 0xc569d2c8ab8865a8ull, 0xb9d7106250d2748aull, 20000},
    {"huge_411", Opt(70, 21, 3, 4, 1), false, 0, 0, 0xbb6ed0560aef3d66ull, 0xec8cf0bedb417828ull, 20000},
    {"huge_grey", Opt(61, 29, 1, 1, 1), false, 0, 0, 0x113e9ef0ef06a399ull, 0x7a45dc2bc0c64d9eull, 20000},
    {"huge_ycck", With(Opt(35, 21, 4, 2, 2), [](auto& o) {
       o.jpegSpace = JCS_YCCK;
       o.writeAdobe = true;
     }), false, 0, 0, 0xf6166bcb1609d3f7ull, 0xb3eb3051b30991afull, 20000},
    {"huge_progressive", With(Opt(45, 33, 3, 2, 2), [](auto& o) { o.progressive = true; }), false, 0, 0,
     0xec0fa2e71efaa757ull, 0x27777b3518229c04ull, 20000},
    // Damaged streams: the entropy decoders' failures, at every point.
    {"damaged_420", With(Opt(40, 24, 3, 2, 2), [](auto& o) { o.restartInterval = 2; }), false, 0, 400,
     0xb0a3273992586774ull, 0x78c00e7f10365365ull},
    {"damaged_grey", Opt(24, 24, 1, 1, 1), false, 0, 400, 0x8317c5a86d0bb2f5ull, 0x62e5d57e377af938ull},
    {"damaged_progressive", With(Opt(24, 24, 3, 2, 2), [](auto& o) { o.progressive = true; }), false, 0, 200,
     0x46a28ff2a33740daull, 0xb6cbb72f91371159ull},
};

uint64_t DecodeKind(const Kind& k, const std::vector<uint8_t>& jpeg) {
  if (k.mutations == 0) return Outcome(DecodeOurs(jpeg, k.colourFlag));
  uint64_t h = 1469598103934665603ull;
  // The seed is fixed, so both forms meet identical damage. The recorded hash depends on the exact
  // sequence of draws: adding, dropping or reordering a call to next() changes the damage that
  // follows.
  uint32_t s = 2024;
  auto next = [&] { return s = s * 1664525u + 1013904223u; };
  for (int i = 0; i < k.mutations; ++i) {
    std::vector<uint8_t> m = jpeg;
    // Damage after the headers, where the entropy-coded data lies.
    const size_t from = m.size() / 3;
    for (int e = 0, edits = 1 + int(next() % 3); e < edits; ++e) {
      const size_t at = from + next() % (m.size() - from);
      switch (next() % 4) {
        case 0: m[at] ^= uint8_t(1u << (next() % 8)); break;
        case 1: m[at] = uint8_t(next() >> 24); break;
        // 0xFF gives the next byte a new meaning: before 00 it reads as a data byte FF, before
        // most other values as a marker in the middle of the scan.
        case 2: m[at] = 0xFF; break;
        default: m.resize(at); break;
      }
    }
    // Each outcome starts from the hash so far, so a change in one copy shows in the final value,
    // though not which copy it was.
    h = Outcome(DecodeOurs(m, k.colourFlag), h);
  }
  return h;
}

class VectorUnitGuard {
 public:
  // was_ is initialised before the body runs, so it holds the setting from before the switch.
  explicit VectorUnitGuard(bool use) : was_(JpegVectorUnitInUse()) { JpegUseVectorUnit(use); }
  // Restoring in the destructor keeps the setting from leaking into later tests, however the scope
  // is left.
  ~VectorUnitGuard() { JpegUseVectorUnit(was_); }

 private:
  bool was_;
};

TEST(JpegKinds, PixelsAsRecordedThroughBothForms) {
  int compared = 0;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const EncodeOptions& o = k.o;
    const auto pixels =
        k.noise ? Noise(o.width, o.height, o.components, 77) : PhotoLike(o.width, o.height, o.components, 5);
    std::vector<uint8_t> jpeg = EncodeWithLibjpeg(pixels, o);
    // This must come before both the decodes and the stream hash, as the recorded stream hashes of
    // the huge rows are those of the rewritten bytes.
    if (k.quant16 > 0) jpeg = WithQuantValue(jpeg, k.quant16);
    uint64_t general, vector;
    {
      VectorUnitGuard off(false);
      general = DecodeKind(k, jpeg);
    }
    {
      VectorUnitGuard on(true);
      vector = DecodeKind(k, jpeg);
    }
    // Checked before the stream hash is looked at, so the two forms are compared even for rows
    // without usable recorded pixels.
    EXPECT_EQ(general, vector) << "the vector forms differ from the general ones";
    const uint64_t stream = Fnv(jpeg.data(), jpeg.size());
    if (stream != k.stream) {
      // Prints both hashes in the order the table holds them, so they can be carried over when the
      // encoder's output changes.
      std::printf("  %s: stream %016llx pixels %016llx (no recorded pixels for this stream)\n", k.name,
                  static_cast<unsigned long long>(stream), static_cast<unsigned long long>(general));
      continue;
    }
    EXPECT_EQ(general, k.pixels) << std::hex << "0x" << general;
    ++compared;
  }
  // One matching stream is enough for the test to count as run; it is reported as skipped only if
  // none matched.
  if (compared == 0)
    GTEST_SKIP() << "the fixture encoder writes other streams than the recorded ones: forms compared only";
}

}  // namespace
