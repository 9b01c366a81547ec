/*
 * Draws repeatable bilevel test planes, encodes them through the shared library or through
 * jbigkit, and brings both results to the same form: one byte vector per stripe. EncodeWithModule
 * loads the library's entry points on first use, passes it a header from MakeBih and feeds it
 * lines; CaptureOutput receives the stripes by callback and checks how their chunks are linked.
 * DecodeWithJbigkit joins such stripes behind a fresh header and recovers the pixels.
 * EncodeWithJbigkit cuts jbigkit's single stream at its stripe end markers, and
 * ApplyTrailingZeroRule adjusts those stripes for a byte-for-byte comparison.
 */
#include "jbig/tests/jbig_oracle.h"

#include <dlfcn.h>
extern "C" {
#include <jbig.h>  // jbigkit, the oracle; its header has no C++ guard
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace jbigtest {

// Pixels outside the plane are dropped silently, and the drawing helpers rely on that to clip at
// the right and bottom edges. The leftmost pixel is the top bit: x = 10 lands in byte 1 under mask
// 0x20.
void Plane::set(uint32_t x, uint32_t y, bool black) {
  if (x >= width || y >= height) return;
  uint8_t& b = bits[y * bpl + x / 8];
  const uint8_t m = static_cast<uint8_t>(0x80u >> (x & 7));
  b = black ? (b | m) : (b & ~m);
}

// Zeroes the unused low bits of each line's last byte, because planes are compared as whole bytes.
// Width 13 leaves 5 used bits: 0xFF00 >> 5 is 0x7F8, cut to the mask 0xF8.
void Plane::clearPadding() {
  if (width % 8 == 0) return;
  const uint8_t mask = static_cast<uint8_t>(0xFF00u >> (width % 8));
  for (uint32_t y = 0; y < height; ++y) line(y)[bpl - 1] &= mask;
}

Plane WhitePlane(uint32_t w, uint32_t h) { return Plane(w, h); }

Plane BlackPlane(uint32_t w, uint32_t h) {
  Plane p(w, h);
  std::fill(p.bits.begin(), p.bits.end(), 0xFF);
  p.clearPadding();
  return p;
}

// One random number is drawn per pixel whatever the outcome, so with the same seed and size a
// higher blackPercent only adds black pixels.
Plane NoisePlane(uint32_t w, uint32_t h, uint32_t seed, int blackPercent) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (static_cast<int>(rng() % 100) < blackPercent) p.set(x, y);
  return p;
}

namespace {

void FillRect(Plane& p, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
  for (uint32_t y = y0; y < y0 + h; ++y)
    for (uint32_t x = x0; x < x0 + w; ++x) p.set(x, y);
}

// One made-up glyph: a few vertical and horizontal strokes and a dot.
void Glyph(Plane& p, std::mt19937& rng, uint32_t x0, uint32_t y0, uint32_t size) {
  const uint32_t stroke = std::max<uint32_t>(2, size / 8);
  const uint32_t kind = rng() % 6;
  // Kind 4 starts its upright a third of the way down, where the diagonal below also begins; at
  // size 24 it is 16 pixels tall from y0 + 8.
  if (kind != 5) FillRect(p, x0, y0 + (kind == 4 ? size / 3 : 0), stroke, size - (kind == 4 ? size / 3 : 0));
  if (kind == 0 || kind == 2) FillRect(p, x0 + size / 2, y0 + size / 3, stroke, size - size / 3);
  if (kind == 1 || kind == 2 || kind == 5) FillRect(p, x0, y0 + size / 3, size / 2 + stroke, stroke);
  if (kind == 3) FillRect(p, x0, y0 + size - stroke, size / 2, stroke);
  if (kind == 5) FillRect(p, x0 + size / 4, y0, stroke, size);
  for (uint32_t i = 0; kind == 4 && i < size / 2; ++i) FillRect(p, x0 + i, y0 + size / 3 + i, stroke, stroke);
}

// Lines are one and a half sizes apart, and a glyph is drawn only where a full size fits before x1
// and y1, so a box too small for one stays blank. At size 24 the pen moves on by 16 to 22 pixels.
void TextBlock(Plane& p, std::mt19937& rng, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t size) {
  for (uint32_t y = y0; y + size < y1; y += size + size / 2) {
    for (uint32_t x = x0; x + size < x1;) {
      if (rng() % 7 == 0) {
        x += size;  // a word space
        continue;
      }
      Glyph(p, rng, x, y, size);
      x += size * 2 / 3 + rng() % (size / 4 + 1);
    }
  }
}

}  // namespace

Plane TextPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  TextBlock(p, rng, w / 20, h / 30, w - w / 20, h - h / 30, std::max<uint32_t>(8, std::min(w, h) / 40));
  return p;
}

Plane MixedPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  const uint32_t size = std::max<uint32_t>(8, w / 120);  // about 10 pt at 600 dpi on A4
  TextBlock(p, rng, w / 12, h / 16, w - w / 12, h / 2, size);
  FillRect(p, w / 12, h / 2 + size, w - w / 6, 3);  // a rule
  // A grey box as a clustered-dot screen.
  for (uint32_t y = h / 2 + 3 * size; y < h / 2 + 3 * size + h / 8; ++y)
    for (uint32_t x = w / 12; x < w / 2; ++x)
      if ((x % 6) < 3 && (y % 6) < 3) p.set(x, y);
  // Diagonals and a circle outline.
  for (uint32_t t = 0; t < h / 4; ++t) {
    // Multiplying before dividing keeps the slope: at 1700x600 the offset t * 566 / 150 runs from
    // 0 to 562, where dividing first would round it to steps of 3. The loop bound also keeps h / 4
    // from being a zero divisor here.
    FillRect(p, w / 2 + t * (w / 3) / (h / 4), h / 2 + 3 * size + t, 3, 1);
    FillRect(p, w - w / 12 - t * (w / 3) / (h / 4), h / 2 + 3 * size + t, 2, 1);
  }
  const double cx = w * 0.7, cy = h * 0.85, r = h / 12.0;
  for (int a = 0; a < 20000; ++a) {
    const double th = a * 6.283185307179586 / 20000;
    const double x = cx + r * __builtin_cos(th), y = cy + r * __builtin_sin(th);
    FillRect(p, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 3, 3);
  }
  TextBlock(p, rng, w / 12, h * 3 / 4, w / 2, h - h / 16, size);
  return p;
}

Plane DitheredPlane(uint32_t w, uint32_t h, uint32_t seed) {
  // The recursive Bayer matrix: each level interleaves four copies of the last.
  uint32_t bayer[8][8];
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      uint32_t v = 0;
      for (uint32_t bit = 0; bit < 3; ++bit) {
        const uint32_t xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        // The lowest coordinate bits get the highest weight, which spreads neighbouring thresholds
        // apart: (1,0) gives 32, (0,1) gives 48 and (1,1) gives 16. The 64 cells hold 0 to 63 once
        // each.
        v |= ((xb ^ yb) << 1 | yb) << (2 * (2 - bit));
      }
      bayer[y][x] = v;
    }
  std::mt19937 rng(seed);
  const double cx = w * (0.3 + 0.4 * (rng() % 100) / 100.0), cy = h * 0.5;
  Plane p(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double ring = 0.5 + 0.5 * __builtin_cos(__builtin_sqrt(dx * dx + dy * dy) / 23.0);
      const double level = 0.6 * x / w + 0.4 * ring;  // 0 white .. 1 black
      // A level of 0.5 compares 32 with the threshold plus a half, so thresholds 0 to 31 turn
      // black, half of the cells.
      if (level * 64 > bayer[y & 7][x & 7] + 0.5) p.set(x, y);
    }
  return p;
}

// Each group of rows copies its first one, which is never overwritten itself: with repeat 3, rows
// 1 and 2 copy row 0, and rows 4 and 5 copy row 3. repeat must not be 0.
Plane RepeatedRowsPlane(uint32_t w, uint32_t h, uint32_t repeat, uint32_t seed) {
  Plane p = NoisePlane(w, h, seed, 30);
  for (uint32_t y = 0; y < h; ++y)
    if (y % repeat != 0) std::memcpy(p.line(y), p.line(y - y % repeat), p.bpl);
  return p;
}

static void PutBE32(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

// Fields not set here stay 0 from the constructor. The three 32-bit sizes are big-endian, as the
// JBIG header requires.
Bytes MakeBih(uint32_t xd, uint32_t yd, uint32_t l0, uint8_t mx, uint8_t options) {
  Bytes b(kJBIGlibBihSize, 0);
  b[0] = 0;  // DL
  b[1] = 0;  // D
  b[2] = 1;  // P
  PutBE32(b, kJBIGlibBihXD, xd);
  PutBE32(b, kJBIGlibBihYD, yd);
  PutBE32(b, kJBIGlibBihL0, l0);
  b[kJBIGlibBihMX] = mx;
  b[kJBIGlibBihOptions] = options;
  return b;
}

// The load runs once per process and its outcome is kept, failure included; callers must check
// error before using the pointers. The library is never closed, so the pointers stay valid.
const Module& Module::get() {
  static const Module m = [] {
    Module r;
    const char* bin = std::getenv("ZE_BUILD_BIN");
    if (!bin) {
      r.error = "ZE_BUILD_BIN is not set";
      return r;
    }
    const std::string path = std::string(bin) + "/ZEHSSQMU.so";
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of a
    // test; RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    r.so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!r.so) {
      r.error = dlerror();
      return r;
    }
    r.init = reinterpret_cast<PFN_JBIGlibInitEncode>(dlsym(r.so, "JBIGlibInitEncode"));
    r.encode = reinterpret_cast<PFN_JBIGlibDoEncode>(dlsym(r.so, "JBIGlibDoEncode"));
    r.end = reinterpret_cast<PFN_JBIGlibEndEncode>(dlsym(r.so, "JBIGlibEndEncode"));
    if (!r.init || !r.encode || !r.end) r.error = "an entry point is missing";
    return r;
  }();
  return m;
}

// Runs inside the encoder's calls, so what it finds is noted in the Capture for the test to check
// later; a later problem replaces an earlier one. In raw mode data is plain bytes, otherwise the
// first chunk of a linked list. A 5000-byte stripe must come as chunks of 2047, 2047 and 906.
void WINAPI CaptureOutput(const void* data, DWORD total, void* user) {
  Capture& c = *static_cast<Capture*>(user);
  c.totals.push_back(total);
  if (c.raw) {
    const auto* p = static_cast<const uint8_t*>(data);
    c.stripes.emplace_back(p, p + total);
    return;
  }
  Bytes stripe;
  std::vector<DWORD> sizes;
  const auto* first = static_cast<const JBIGlibChunk*>(data);
  const JBIGlibChunk* prev = nullptr;
  for (const JBIGlibChunk* k = first; k; prev = k, k = k->pNext) {
    if (k->pPrev != prev) c.chunkProblem = "pPrev does not point back";
    if (k->cbData > kJBIGlibChunkCapacity) c.chunkProblem = "a chunk holds more than 2047 bytes";
    if (k->pNext && k->cbData != kJBIGlibChunkCapacity) c.chunkProblem = "a chunk before the last is not full";
    sizes.push_back(k->cbData);
    stripe.insert(stripe.end(), k->abData, k->abData + k->cbData);
  }
  if (first->pLast != prev) c.chunkProblem = "pLast of the first chunk is not the last chunk";
  if (stripe.size() != total) c.chunkProblem = "the total is not the sum of the chunks";
  c.stripes.push_back(std::move(stripe));
  c.chunkSizes.push_back(std::move(sizes));
}

bool EncodeWithModule(const Plane& p, const EncodeRun& run, Capture& out) {
  const Module& m = Module::get();
  if (!m.error.empty()) return false;
  // Set before any line is encoded, since the callback reads it to tell plain bytes from chunks.
  out.raw = !run.compress;
  const Bytes bih = MakeBih(p.width, p.height, run.l0, run.mx, run.bihOptions);
  HANDLE h = m.init(bih.data(), run.tx, CaptureOutput, &out, nullptr);
  if (!h) return false;
  bool ok = true;
  uint32_t y = 0;
  for (size_t call = 0; ok && y < p.height; ++call) {
    uint32_t n = p.height - y;
    // The list of line counts is reused in a cycle and the last call is cut to what remains: {100}
    // on 256 lines gives 100, 100 and 56. An empty list sends the whole plane at once.
    if (!run.linesPerCall.empty()) n = std::min(n, run.linesPerCall[call % run.linesPerCall.size()]);
    ok = m.encode(h, p.line(y), static_cast<DWORD>(p.bpl), n, run.compress ? 1 : 0) == 1;
    y += n;
  }
  // The encoder is ended after a failed call too, so the handle is not left open.
  m.end(h, 1);
  return ok;
}

int DecodeWithJbigkit(uint32_t xd, uint32_t yd, uint32_t l0, uint8_t tx, const std::vector<Bytes>& stripes,
                      Bytes& image) {
  // The declared maximum offset must cover tx, or the ATMOVE below would exceed what the header
  // allows.
  Bytes bie = MakeBih(xd, yd, l0, std::max<uint8_t>(16, tx), kJBIGlibOptions);
  if (tx != 0) {
    // The decoder learns tx from one ATMOVE before the first stripe.
    const uint8_t atmove[] = {0xFF, 0x06, 0, 0, 0, 0, tx, 0};
    bie.insert(bie.end(), atmove, atmove + sizeof atmove);
  }
  for (const Bytes& s : stripes) bie.insert(bie.end(), s.begin(), s.end());
  jbg_dec_state d;
  jbg_dec_init(&d);
  size_t used = 0;
  const int rc = jbg_dec_in(&d, bie.data(), bie.size(), &used);
  image.clear();
  // The pixels are copied out because the decoder state owns them until jbg_dec_free. On any other
  // return code image stays empty.
  if (rc == JBG_EOK) {
    const uint8_t* img = jbg_dec_getimage(&d, 0);
    image.assign(img, img + jbg_dec_getsize(&d));
  }
  jbg_dec_free(&d);
  return rc;
}

static void CollectBie(unsigned char* start, size_t len, void* file) {
  auto* b = static_cast<Bytes*>(file);
  b->insert(b->end(), start, start + len);
}

std::vector<Bytes> EncodeWithJbigkit(const Plane& p, uint32_t l0) {
  // jbigkit takes non-const plane pointers, so it works on a copy and the caller's plane stays
  // untouched.
  Bytes copy = p.bits;
  unsigned char* planes[1] = {copy.data()};
  Bytes bie;
  jbg_enc_state s;
  jbg_enc_init(&s, p.width, p.height, 1, planes, CollectBie, &bie);
  // A zero maximum offset holds jbigkit to the default template, which matches tx 0 and keeps
  // ATMOVE markers out of the stream.
  jbg_enc_options(&s, 0, JBG_LRLTWO | JBG_TPBON, l0, 0, 0);
  jbg_enc_out(&s);
  jbg_enc_free(&s);

  std::vector<Bytes> stripes;
  Bytes cur;
  for (size_t i = kJBIGlibBihSize; i < bie.size(); ++i) {
    cur.push_back(bie[i]);
    // Inside coded data 0xFF is followed by a stuffed 0x00, so 12 FF 00 34 FF 02 is one stripe and
    // only FF 02 ends it. An 0xFF as the very last byte stays in cur and makes the result empty.
    if (bie[i] != 0xFF || i + 1 >= bie.size()) continue;
    cur.push_back(bie[++i]);
    if (bie[i] == 0x02) {
      stripes.push_back(std::move(cur));
      cur.clear();
    } else if (bie[i] != 0x00) {
      return {};  // a marker the module never writes
    }
  }
  if (!cur.empty()) return {};
  return stripes;
}

// Reduces a run of trailing zeros to one: AB 00 00 FF 02 becomes AB 00 FF 02. The input must hold
// at least its two marker bytes.
Bytes ApplyTrailingZeroRule(const Bytes& sde) {
  Bytes d(sde.begin(), sde.end() - 2);  // without ESC SDNORM
  size_t removed = 0;
  while (!d.empty() && d.back() == 0x00) {
    d.pop_back();
    ++removed;
  }
  // The first zero after 0xFF is stuffing and does not count towards the run, so FF 00 stays as it
  // is and FF 00 00 00 becomes FF 00 00.
  if (removed && !d.empty() && d.back() == 0xFF) {
    d.push_back(0x00);
    --removed;
  }
  if (removed) d.push_back(0x00);
  d.push_back(0xFF);
  d.push_back(0x02);
  return d;
}

}  // namespace jbigtest
