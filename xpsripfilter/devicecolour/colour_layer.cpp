/*
 * Turns RGB pixels into ink values or grey. TransformRows unpacks each source row into a scratch
 * row of 4-byte pixels, runs it through the tone curves, stages and post-process of a locked
 * transform block, and writes packed output. CMS_ConvertImage instead inverts an image in place
 * and post-processes a rectangle with black and limit tables, normally from the table directory.
 * Both colour paths can end in PostProcessOne, which makes black, takes back colour, limits the
 * ink sum and applies four curves. Pixels hold their first channel in the low byte and black in
 * the top byte.
 */
#include "xpsripfilter/devicecolour/colour_layer.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/cmm/cms_black_table.h"
#include "colour/cmm/cms_post_process.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_engine.h"
#include "xpsripfilter/devicecolour/colour_layer_check.h"
#include "xpsripfilter/devicecolour/image_enhance.h"
#include "platform/memory/memory.h"

namespace {

// Rounded reciprocals scaled by 65536, so that dividing by x becomes a multiply and a shift by 16:
// entry 3 is 65537 / 3 = 21845. Entries 0 and 1 are set by hand, as 0 has no reciprocal and 65536
// does not fit 16 bits.
constexpr std::array<uint16_t, 256> MakeInverseTable() {
  std::array<uint16_t, 256> t{};
  t[0] = t[1] = 65535;
  for (uint32_t x = 2; x < 256; ++x) t[x] = uint16_t((65536 + x / 2) / x);
  return t;
}
constexpr std::array<uint16_t, 256> kInverse = MakeInverseTable();

inline uint32_t Pack(uint32_t c, uint32_t m, uint32_t y, uint32_t k) { return c | (m << 8) | (y << 16) | (k << 24); }

// A rectangle inside a width x height grid (half-open); null means all of it.
bool RectInside(const RECT* rect, int width, int height, RECT* out) {
  if (!rect) {
    *out = RECT{0, 0, width, height};
    return true;
  }
  // Edges may lie on the border and an empty rectangle passes, so callers must cope with zero
  // width or height.
  if (rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > height || rect->right < rect->left ||
      rect->bottom < rect->top)
    return false;
  *out = *rect;
  return true;
}

uint32_t LoadPixel(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void StorePixel(BYTE* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The post-process tables the layer builds for one image conversion, in
// buffers of its own.
struct LocalPostProcess {
  uint8_t curves[4][256];
  uint16_t black[256];
  uint16_t limit[256];
  CMS_PostProcessRecord record{};
  // The record points into this object's own arrays, so a copy of the object would still refer to
  // the first one. The arrays hold nothing useful until FillFromDirectory or CopyToBlock has run.
  LocalPostProcess() {
    for (int c = 0; c < 4; ++c) record.curve[c] = curves[c];
    record.blackTable = black;
    record.limitTable = limit;
  }
};

// The black-generation and limit tables of the filter's own table directory,
// read as the colour library's maker reads them from its table module: MKK
// table t = (mode 3 ? 0 : 2) + (flag ? 1 : 0) holds 256 black entries, 256
// limit entries (16-bit little-endian) and the flags word; the limit setting
// of the column comes from the other table.
bool FillFromDirectory(int mode, int flag, int value, CMS_PostProcessRecord* r) {
  const CMS_TableManager* m = CMS_TableManager::Instance();
  if (!m) return false;
  const int t = (mode == 3 ? 0 : 2) + (flag != 0 ? 1 : 0);
  const BYTE* black = m->MkkCurve(t);
  const BYTE* other = m->OtherTable();
  if (!black || !other) return false;
  constexpr size_t kLimitSettingsAt = 14505 * 4;
  // Values out of range use column 0. The settings form rows of four 32-bit words, one row per
  // table: t = 2 and column 3 read word 11, which is 44 bytes past the start.
  const int column = value >= 1 && value <= 3 ? value : 0;
  const int32_t setting = int32_t(CMS_LoadLE32(other + kLimitSettingsAt + 4 * size_t(4 * t + column)));
  for (int i = 0; i < 256; ++i) {
    // Black entries fill bytes 0-511, limits 512-1023 and the flags 1024-1027, together the 1028
    // bytes the directory demands of such a table.
    r->blackTable[i] = uint16_t(black[2 * i] | black[2 * i + 1] << 8);
    r->limitTable[i] = CMS_BlackLimit(setting, uint16_t(black[512 + 2 * i] | black[513 + 2 * i] << 8));
  }
  r->flags = CMS_LoadLE32(black + 1024);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) r->curve[c][i] = uint8_t(i);
  return true;
}

// The black-table maker of the colour library lives for one conversion.
struct BlackTableOwner {
  CMS_MakeBlackTable* maker;
  ~BlackTableOwner() { delete maker; }
};

// ---- one pixel of the post-process -----------------------------------------

inline uint32_t BlackGeneration(const uint16_t* table, uint32_t lo, uint32_t hi) {
  if (lo == 255) return uint32_t(table[255] >> 8);
  // lo and hi are the smallest and largest ink. The low byte of the entry is the black for hi =
  // 255, the high byte the black aimed at for a neutral pixel, hi = lo; between them the weight is
  // (255 - hi) / (255 - lo). With lo = 100, hi = 200 and bytes 40 and 140, spread is 100 * 55 =
  // 5500; times 423 and shifted it gives 35, so K is 75.
  const uint32_t a = table[lo] & 255, b = table[lo] >> 8;
  // Here hi can only be 254 or 255, so one end is taken exactly; the inverse table's 65535 for a
  // divisor of 1 would fall just short.
  if (lo == 254) return hi < 255 ? b : a;
  const uint32_t spread = ((b - a) & 255) * (255 - hi);
  return (a + ((spread * kInverse[255 - lo]) >> 16)) & 255;
}

// Sorts channel indices, not values, so each result returns to its own channel. The middle ink is
// first stretched as if the largest were 255; then lo, m and 255 are scaled by d / (255 - lo).
// Inks 50, 100, 200 give d = 150 and m = 118, and with e = 320 they become 37, 86, 187. A neutral
// pixel has d = 0 and loses all three inks.
inline void RescaleUnderRemoval(uint32_t ch[3]) {
  int ilo = 0, imid = 1, ihi = 2;
  if (ch[ilo] > ch[imid]) std::swap(ilo, imid);
  if (ch[imid] > ch[ihi]) std::swap(imid, ihi);
  if (ch[ilo] > ch[imid]) std::swap(ilo, imid);
  const uint32_t lo = ch[ilo], mid = ch[imid], hi = ch[ihi];
  const uint32_t d = hi - lo;
  uint32_t m;
  if (d == 0)
    m = lo;
  else if (d == 1)
    m = mid == lo ? lo : 255;
  else
    m = lo + (((mid - lo) * (255 - lo) * kInverse[d] + 32768) >> 16);
  uint32_t nlo, nmid, nhi;
  if (lo == 255) {
    nlo = nmid = nhi = 0;
  } else if (lo < 254) {
    const uint32_t e = kInverse[255 - lo];
    nhi = (d * 255 * e + 32768) >> 16;
    nmid = (e * d * m + 32768) >> 16;
    nlo = (e * d * lo + 32768) >> 16;
  } else if (hi == 254) {
    nlo = nmid = nhi = 0;
  } else {
    nhi = 255;
    nmid = m;
    nlo = 254;
  }
  ch[ilo] = nlo & 255;
  ch[imid] = nmid & 255;
  ch[ihi] = nhi & 255;
}

[[gnu::always_inline]] inline uint32_t PostProcessOne(const CMS_PostProcessRecord& r, uint32_t px) {
  uint32_t ch[3] = {px & 255, (px >> 8) & 255, (px >> 16) & 255};
  uint32_t k = px >> 24;
  const uint32_t flags = r.flags;
  // A pixel with all three inks full becomes black alone. Flag 4 or flag 8 switches this on, and
  // the curves at the end still apply.
  if ((flags & 0xC) && ch[0] == 255 && ch[1] == 255 && ch[2] == 255) {
    ch[0] = ch[1] = ch[2] = 0;
    k = 255;
  } else {
    // Black must be made before the rescaling below, because it reads the minimum and maximum of
    // inks that the rescaling changes. Without flag 2 the pixel's own top byte stays K.
    if (flags & 2) {
      const uint32_t lo = std::min(ch[0], std::min(ch[1], ch[2]));
      const uint32_t hi = std::max(ch[0], std::max(ch[1], ch[2]));
      k = BlackGeneration(r.blackTable, lo, hi);
    }
    if (flags & 1) RescaleUnderRemoval(ch);
    // An entry below K wraps to a limit no sum reaches.
    const uint32_t limit = uint16_t(r.limitTable[k] - k);
    const uint32_t sum = ch[0] + ch[1] + ch[2];
    if (sum > limit) {
      // Each ink gives up about 5/16 of the excess, a little under a third: a sum of 700 against a
      // limit of 600 gives x = 100 and a cut of 6 + 25 = 31, leaving 607 if no ink is stopped at
      // 0.
      const uint32_t x = sum - limit;
      const uint32_t cut = x / 16 + x / 4;
      for (uint32_t& c : ch) c = c > cut ? c - cut : 0;
    }
  }
  return Pack(r.curve[0][ch[0]], r.curve[1][ch[1]], r.curve[2][ch[2]], r.curve[3][k]);
}

// Run-cached: a pixel equal to the previous input takes the previous output.
// `flip` is XORed into each pixel first (the inversion of the image
// conversion, done here while the pixel is in a register).
void PostProcessRow(const CMS_PostProcessRecord& r, BYTE* px, int count, uint32_t flip = 0) {
  uint32_t lastIn = 0, lastOut = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = LoadPixel(px + 4 * size_t(i)) ^ flip;
    // The i == 0 test is needed because a first pixel of 0 would match the initial lastIn and take
    // an output that was not computed.
    if (i == 0 || v != lastIn) {
      lastIn = v;
      lastOut = PostProcessOne(r, v);
    }
    StorePixel(px + 4 * size_t(i), lastOut);
  }
}

// Inverts bytes 0-2 of pixels [from, to) of a row.
void InvertPixels(BYTE* row, LONG from, LONG to) {
  for (LONG x = from; x < to; ++x) StorePixel(row + 4 * size_t(x), LoadPixel(row + 4 * size_t(x)) ^ 0x00FFFFFFu);
}

// ---- grey ------------------------------------------------------------------

inline BYTE GreyOfInverted(uint32_t b0, uint32_t b1, uint32_t b2) {
  // The bytes are inverted colours, so 255 - b gets the original back. Truncating v rounds the
  // result up: bytes 55, 255, 255 give v = 59.8 and so 255 - 59 = 196.
  double v = 0.299 * double(255 - b0) + 0.587 * double(255 - b1) + 0.114 * double(255 - b2);
  if (v < 0.0) v = 0.0;
  if (v > 255.0) v = 255.0;
  return BYTE(255 - int(v));
}

// ---- transform application -------------------------------------------------

bool IsBlackOrWhite(uint32_t px) {
  const uint32_t rgb = px & 0xFFFFFFu;
  return rgb == 0 || rgb == 0xFFFFFFu;
}

uint32_t MapRgb(const uint8_t* curve, uint32_t px) {
  return Pack(curve[px & 255], curve[(px >> 8) & 255], curve[(px >> 16) & 255], px >> 24);
}

void ApplyToneCurves(const CMS_TransformBlock& b, uint32_t* px, int count) {
  const bool bright = b.brightness != 0, contrast = b.contrast != 0;
  if (!bright && !contrast) return;
  for (int i = 0; i < count; ++i) {
    uint32_t v = px[i];
    // Pure black and white come out unchanged whatever the curves hold. Contrast runs before
    // brightness, and a colour it has pushed to black or white skips the brightness curve too.
    if (IsBlackOrWhite(v)) continue;
    if (contrast) {
      v = MapRgb(b.contrastCurve, v);
      if (bright && !IsBlackOrWhite(v)) v = MapRgb(b.brightnessCurve, v);
    } else {
      v = MapRgb(b.brightnessCurve, v);
    }
    px[i] = v;
  }
}

// Buffers of the cached evaluator for one row: the inputs and outputs of the
// cache misses and, per pixel, where its output comes from.
struct MissBuffers {
  std::vector<uint8_t> in, out;
  std::vector<int32_t> source;
  bool Reserve(int count) {
    try {
      in.resize(size_t(count) * 8);
      out.resize(size_t(count) * 8);
      source.resize(size_t(count));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// The five-pair cache of one stage over its prime data: entries of the input
// pixel and its output, two primed by the library (white, zero) and three
// filled round-robin with the latest misses; a pixel equal to the previous
// one repeats its output. Which entry a pixel hits depends on the inputs
// alone, so the walk first resolves every pixel to a miss or an entry, then
// the misses go through the stage in one call, and the outputs are filled in.
// The result and the cache contents are those of the pixel-by-pixel walk.
template <size_t InBytes, size_t OutBytes, typename EvalMany>
bool EvalStageCached(const CMS_StageRecord& st, const uint8_t* in, uint8_t* out, int count, MissBuffers& m,
                     EvalMany evalMany) {
  constexpr size_t kEntry = InBytes + OutBytes;
  constexpr int32_t kPrevious = -1;  // sources below it: -2 - entry, a primed output
  uint8_t* prime = st.prime;
  uint8_t entryIn[5][InBytes];
  int32_t entrySource[5];
  uint8_t primedOut[5][OutBytes];
  for (int e = 0; e < 5; ++e) {
    std::memcpy(entryIn[e], prime + kEntry * size_t(e), InBytes);
    std::memcpy(primedOut[e], prime + kEntry * size_t(e) + InBytes, OutBytes);
    entrySource[e] = -2 - e;
  }
  // Entries 0 and 1 are never replaced; misses go to 2, 3, 4 and round again. With A and B not yet
  // cached, the row A B A A gets sources 0, 1, 0, -1 and two misses.
  int next = 2, misses = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = in + InBytes * size_t(i);
    if (i > 0 && std::memcmp(p, p - InBytes, InBytes) == 0) {
      m.source[size_t(i)] = kPrevious;
      continue;
    }
    int hit = -1;
    for (int e = 0; e < 5; ++e)
      if (std::memcmp(entryIn[e], p, InBytes) == 0) {
        hit = e;
        break;
      }
    if (hit >= 0) {
      m.source[size_t(i)] = entrySource[hit];
      continue;
    }
    std::memcpy(&m.in[InBytes * size_t(misses)], p, InBytes);
    std::memcpy(entryIn[next], p, InBytes);
    entrySource[next] = misses;
    m.source[size_t(i)] = misses++;
    next = next == 4 ? 2 : next + 1;
  }
  // Nothing has been written to out or the prime data yet. That lets in and out share a buffer,
  // and a failed evaluation leaves both as they were.
  if (misses > 0 && !evalMany(m.in.data(), m.out.data(), misses)) return false;
  for (int i = 0; i < count; ++i) {
    uint8_t* o = out + OutBytes * size_t(i);
    const int32_t src = m.source[size_t(i)];
    if (src == kPrevious)
      std::memcpy(o, o - OutBytes, OutBytes);
    else if (src >= 0)
      std::memcpy(o, &m.out[OutBytes * size_t(src)], OutBytes);
    else
      std::memcpy(o, primedOut[-2 - src], OutBytes);
  }
  for (int e = 2; e < 5; ++e) {
    // A negative source marks an entry not replaced in this row. The others are stored with their
    // latest miss, so the next row starts from them.
    if (entrySource[e] < 0) continue;
    std::memcpy(prime + kEntry * size_t(e), entryIn[e], InBytes);
    std::memcpy(prime + kEntry * size_t(e) + InBytes, &m.out[OutBytes * size_t(entrySource[e])], OutBytes);
  }
  return true;
}

bool StagePrimed(const CMS_StageRecord& st, size_t entryBytes) {
  return st.prime && st.primeSize >= 5 * entryBytes;
}

// Runs the stages over a row; `wide` holds 8 bytes per pixel; `misses` is
// null for the plain evaluator.
bool RunStages(CMS_TransformBlock& b, uint32_t* px, uint16_t* wide, int count, MissBuffers* misses) {
  // A lone stage works on the 4-byte pixels in place. Otherwise the first stage widens 4 bytes to
  // 8, the middle ones work on the 8 bytes in place and the last narrows them back into px; with n
  // = 2 the middle loop does not run.
  const uint32_t n = b.stageCount;
  CMS_StageRecord* st = CMS_StageRecords(&b);
  if (n == 0) return false;
  auto* w8 = reinterpret_cast<uint8_t*>(wide);
  auto* p8 = reinterpret_cast<uint8_t*>(px);
  // The miss buffers are aligned for any pixel kind (vector storage).
  auto u32 = [](uint8_t* p) { return reinterpret_cast<uint32_t*>(p); };
  auto u16 = [](uint8_t* p) { return reinterpret_cast<uint16_t*>(p); };
  if (n == 1) {
    if (misses && StagePrimed(st[0], 8))
      return EvalStageCached<4, 4>(st[0], p8, p8, count, *misses, [&](uint8_t* i, uint8_t* o, int k) {
        std::memcpy(o, i, size_t(k) * 4);
        return CMS_EvalStageU8(&st[0], u32(o), k) >= 0;
      });
    return CMS_EvalStageU8(&st[0], px, count) >= 0;
  }
  if (misses && StagePrimed(st[0], 12)) {
    if (!EvalStageCached<4, 8>(st[0], p8, w8, count, *misses, [&](uint8_t* i, uint8_t* o, int k) {
          return CMS_EvalFirstStage(&st[0], u32(i), u16(o), k) >= 0;
        }))
      return false;
  } else if (CMS_EvalFirstStage(&st[0], px, wide, count) < 0) {
    return false;
  }
  for (uint32_t s = 1; s + 1 < n; ++s) {
    if (misses && StagePrimed(st[s], 16)) {
      if (!EvalStageCached<8, 8>(st[s], w8, w8, count, *misses, [&](uint8_t* i, uint8_t* o, int k) {
            std::memcpy(o, i, size_t(k) * 8);
            return CMS_EvalMiddleStage(&st[s], u16(o), k) >= 0;
          }))
        return false;
    } else if (CMS_EvalMiddleStage(&st[s], wide, count) < 0) {
      return false;
    }
  }
  CMS_StageRecord& last = st[n - 1];
  if (misses && StagePrimed(last, 12))
    return EvalStageCached<8, 4>(last, w8, p8, count, *misses, [&](uint8_t* i, uint8_t* o, int k) {
      return CMS_EvalLastStage(&last, u16(i), u32(o), k) >= 0;
    });
  return CMS_EvalLastStage(&last, wide, px, count) >= 0;
}

void InvertRow(uint32_t* px, int count) {
  for (int i = 0; i < count; ++i) px[i] ^= 0xFFFFFFFFu;
}

// One row of 4-byte pixels through the block.
bool ApplyTransform(CMS_TransformBlock& b, uint32_t* px, uint16_t* wide, int count, bool grey, MissBuffers* misses) {
  if (grey) {
    ApplyToneCurves(b, px, count);
    for (int i = 0; i < count; ++i) {
      const uint32_t v = px[i];
      // Grey uses the block's tone curves but none of its stages. The weights add up to 256, so
      // the shift by 8 gives their mean, and the XOR turns lightness into ink: 200, 100, 50 gives
      // 31900 >> 8 = 124, then 131.
      const uint32_t k = ((77 * (v & 255) + 151 * ((v >> 8) & 255) + 28 * ((v >> 16) & 255)) >> 8) ^ 255;
      px[i] = k << 24;
    }
    return true;
  }
  const CMS_StageRecord* st = CMS_StageRecords(&b);
  if (b.stageCount == 0 || st[0].inputSpace != kCmsSigRgb) return false;
  const uint32_t lastSpace = st[b.stageCount - 1].outputSpace;
  const bool threeChannelPost = b.outputChannels == 3;
  // Other pairings of last colour space and output channels are refused before a pixel is touched.
  // RGB is light, so it is inverted into ink; CMY and CMYK are ink already.
  bool invert;
  if (lastSpace == kCmsSigCmyk)
    invert = false;
  else if (lastSpace == kCmsSigRgb && threeChannelPost)
    invert = true;
  else if (lastSpace == kCmsSigCmy && threeChannelPost)
    invert = false;
  else
    return false;
  ApplyToneCurves(b, px, count);
  if (b.stagesValid == 1 && !RunStages(b, px, wide, count, misses)) return false;
  // The inversion also flips the unused top byte; the mask below clears it, since invert is set
  // only with three output channels.
  if (invert) InvertRow(px, count);
  if (b.outputChannels != 0) {
    if (threeChannelPost)
      for (int i = 0; i < count; ++i) px[i] &= 0x00FFFFFFu;
    CMS_PostProcessPixels(b.post, px, count);
  }
  return true;
}

// A global-memory block freed on scope exit.
struct GlobalBlock {
  HGLOBAL h = nullptr;
  explicit GlobalBlock(SIZE_T n) : h(GlobalAlloc(GMEM_FIXED, n)) {}
  ~GlobalBlock() {
    if (h) GlobalFree(h);
  }
  void* get() const { return h; }  // fixed memory: the handle is the address
};

struct BlockLock {
  HGLOBAL h;
  CMS_TransformBlock* block;
  explicit BlockLock(HGLOBAL handle) : h(handle), block(static_cast<CMS_TransformBlock*>(GlobalLock(handle))) {}
  ~BlockLock() {
    if (block) GlobalUnlock(h);
  }
};

// The one-entry enhancement cache of a block: the header and size of the last
// source in the reserved area, the source copy and the result in the two
// reserved handles (freed with the block).
struct EnhanceCacheKey {
  EnhanceDibHeader header;
  uint64_t bytes;
};
static_assert(sizeof(EnhanceCacheKey) <= sizeof(CMS_TransformBlock::reserved592));

bool CachedEnhance(CMS_TransformBlock& b, const EnhanceDibHeader& header, BYTE* image, size_t bytes) {
  EnhanceCacheKey key{};
  std::memcpy(&key, b.reserved592, sizeof key);
  // A hit needs the same header, length and pixel bytes. The length test comes before memcmp so
  // that the comparison stays inside the stored copy; both handles are fixed memory and serve as
  // addresses.
  if (b.reservedHandle1 && b.reservedHandle2 && key.bytes == bytes &&
      std::memcmp(&key.header, &header, sizeof header) == 0 && GlobalSize(b.reservedHandle1) == bytes &&
      std::memcmp(b.reservedHandle1, image, bytes) == 0) {
    std::memcpy(image, b.reservedHandle2, bytes);
    return true;
  }
  GlobalBlock result(bytes ? bytes : 1);
  if (!result.get()) return false;
  EnhanceDibHeader out;
  if (!CMS_EnhanceImage(&header, image, &out, static_cast<BYTE*>(result.get()))) return false;
  // Keep the pair for the next call; without memory for the copy the cache
  // is only left empty.
  for (HGLOBAL* h : {&b.reservedHandle1, &b.reservedHandle2})
    if (*h) {
      GlobalFree(*h);
      *h = nullptr;
    }
  std::memset(b.reserved592, 0, sizeof key);
  if (HGLOBAL copy = GlobalAlloc(GMEM_FIXED, bytes ? bytes : 1)) {
    // The source is saved before image is overwritten with the result below, because the next call
    // compares against pixels not yet enhanced.
    std::memcpy(copy, image, bytes);
    b.reservedHandle1 = copy;
    b.reservedHandle2 = result.h;
    result.h = nullptr;
    key.header = header;
    key.bytes = bytes;
    std::memcpy(b.reserved592, &key, sizeof key);
    std::memcpy(image, b.reservedHandle2, bytes);
  } else {
    std::memcpy(image, result.get(), bytes);
  }
  return true;
}

// Enhances the rows in place: gathered into a top-down bitmap of the layout,
// enhanced (or taken from the cache) and scattered back.
bool EnhanceSourceRows(CMS_TransformBlock& b, int type, BYTE* source, int width, int lines, DWORD stride) {
  EnhanceDibHeader h{};
  h.biWidth = width;
  h.biHeight = -lines;
  h.biBitCount = type == 1 ? 24 : 32;
  h.biCompression = type == 1 ? kDibRgbOrder : kDibBitFields;
  if (type == 2) h.masks[0] = 0xff, h.masks[1] = 0xff00, h.masks[2] = 0xff0000;
  if (type == 3) h.masks[0] = 0xff00, h.masks[1] = 0xff0000, h.masks[2] = 0xff000000u;
  const size_t pixelBytes = size_t(width) * (type == 1 ? 3 : 4);
  const size_t rowBytes = (pixelBytes + 3) & ~size_t(3);
  const size_t bytes = rowBytes * size_t(lines);
  h.biSizeImage = DWORD(bytes);
  std::vector<BYTE> image;
  try {
    // Zeroed so that the row padding is the same on each call, as the cache compares it along with
    // the pixels. Type 1 with width 5 has 15 pixel bytes in rows of 16.
    image.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < lines; ++y) std::memcpy(&image[rowBytes * size_t(y)], source + size_t(stride) * y, pixelBytes);
  if (!CachedEnhance(b, h, image.data(), bytes)) return false;
  // Only pixel bytes go back, which leaves the source's own padding alone; the caller's source
  // rows stay enhanced after the call.
  for (int y = 0; y < lines; ++y) std::memcpy(source + size_t(stride) * y, &image[rowBytes * size_t(y)], pixelBytes);
  return true;
}

int TransformRows(int type, HGLOBAL transform, BYTE* source, int width, int lines, DWORD stride, BYTE* destination,
                  DWORD flags, bool grey) {
  if (type < 1 || type > 3 || width < 0 || !source || !destination) return 0;
  BlockLock lock(transform);
  if (!lock.block) return 0;
  CMS_TransformBlock& b = *lock.block;
  lines = lines < 0 ? -lines : lines;
  if (width == 0 || lines == 0) return 1;
  if ((flags & kCmsEnhanceImage) && !EnhanceSourceRows(b, type, source, width, lines, stride)) return 0;
  const bool cached = b.primePresent != 0;
  MissBuffers misses;
  // Grey returns before the stages, so it goes without reserved miss buffers even though a pointer
  // to them is passed below.
  if (cached && !grey && !misses.Reserve(width)) return 0;

  uint32_t* scratch = reinterpret_cast<uint32_t*>(b.scratch1);
  uint16_t* wide = b.stageCount ? reinterpret_cast<uint16_t*>(CMS_StageRecords(&b)[0].scratch) : nullptr;
  std::unique_ptr<GlobalBlock> bigScratch, bigWide;
  // The block's own row buffers serve up to kCmsBlockRowPixels pixels. If the row is wider or
  // either buffer is absent, both are replaced by temporary ones that are freed on return.
  if (width > kCmsBlockRowPixels || !scratch || !wide) {
    bigScratch = std::make_unique<GlobalBlock>(SIZE_T(width) * 4);
    bigWide = std::make_unique<GlobalBlock>(SIZE_T(width) * 8);
    if (!bigScratch->get() || !bigWide->get()) return 0;
    scratch = static_cast<uint32_t*>(bigScratch->get());
    wide = static_cast<uint16_t*>(bigWide->get());
  }
  const int skip = type == 3 ? 1 : 0, step = type == 1 ? 3 : 4;
  for (int y = 0; y < lines; ++y) {
    const BYTE* row = source + size_t(stride) * y;
    for (int x = 0; x < width; ++x) {
      const BYTE* p = row + size_t(x) * step + skip;
      scratch[x] = Pack(p[0], p[1], p[2], 0);
    }
    if (!ApplyTransform(b, scratch, wide, width, grey, cached ? &misses : nullptr)) return 0;
    if (grey) {
      // Output rows are packed without padding, whatever the source stride: width bytes for grey,
      // 4 * width for colour.
      BYTE* out = destination + size_t(width) * y;
      for (int x = 0; x < width; ++x) out[x] = BYTE(scratch[x] >> 24);
    } else {
      std::memcpy(destination + size_t(width) * 4 * y, scratch, size_t(width) * 4);
    }
  }
  return 1;
}

}  // namespace

const uint16_t* CMS_InverseTable() { return kInverse.data(); }

BYTE CMS_GreyInk(BYTE b0, BYTE b1, BYTE b2) { return GreyOfInverted(b0, b1, b2); }

void CMS_PostProcessPixels(const CMS_PostProcessRecord& r, uint32_t* px, int count) {
  PostProcessRow(r, reinterpret_cast<BYTE*>(px), count);
}

int CMS_ConvertColors(const void* source, int count, const RECT* rect, int kind, DWORD signature, int channels,
                      float max1, float min1, float max2, float min2, BYTE* destination) {
  if (!source || count <= 0 || !destination) return 0;
  // Negated comparisons reject a NaN threshold as well. The second pair must lie within the limits
  // of the first.
  if (!(max2 <= max1) || !(min2 >= min1)) return 0;
  if (signature == kCmsSigCmyk && (!(min1 >= 0.0f) || !(min2 >= 0.0f) || max2 != max1)) return 0;
  if (signature != kCmsSigRgb && signature != kCmsSigCmyk) return 0;
  if (channels != 3 && channels != 4) return 0;
  RECT r;
  if (!RectInside(rect, count, 1, &r)) return 0;
  std::unique_ptr<CheckColorBase> check = MakeCheckColor(kind, signature == kCmsSigCmyk);
  if (!check) return 0;
  check->SetThresholds(max1, min1, max2, min2);
  check->Classify(source, count, r.left, r.top, r.right - r.left, r.bottom - r.top, channels, destination);
  return 1;
}

int CMS_ConvertImage(HMODULE module, int /*reserved*/, int lines, BYTE* data, int width, const RECT* rect,
                     DWORD flags, int blackMode, int blackOption, const BYTE* tags) {
  if (!data || !module || width < 0 || lines < 0) return 0;
  RECT r;
  if (!RectInside(rect, width, lines, &r)) return 0;
  if (!CMS_LoadTableModule(module)) return 0;
  const size_t pixels = size_t(width) * size_t(lines);
  if (flags & kCmsEnhanceImage) {
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    if (rw > 0 && rh > 0) {
      EnhanceDibHeader h{};
      h.biWidth = width;
      h.biHeight = -lines;
      h.biBitCount = 32;
      h.biCompression = kDibBitFields;
      h.biSizeImage = DWORD(pixels * 4);
      h.biXPelsPerMeter = h.biYPelsPerMeter = 300;
      h.masks[0] = 0xff, h.masks[1] = 0xff00, h.masks[2] = 0xff0000;
      std::vector<BYTE> result;
      try {
        result.resize(size_t(rw) * size_t(rh) * 4);
      } catch (const std::bad_alloc&) {
        return 0;
      }
      EnhanceDibHeader out;
      if (!CMS_EnhanceImageRect(&h, data, &r, &out, result.data())) return 0;
      for (int y = 0; y < rh; ++y)
        std::memcpy(data + (size_t(r.top + y) * width + r.left) * 4, &result[size_t(y) * rw * 4], size_t(rw) * 4);
    }
  }
  const bool oneChannel = (flags & kCmsOneChannel) != 0;
  BlackTableOwner owner{nullptr};
  LocalPostProcess post;
  if (!oneChannel) {
    owner.maker = CMS_MakeBlackTable::Instance();
    if (!owner.maker) return 0;
    owner.maker->value = 3;
    owner.maker->mode = blackMode;
    owner.maker->flag = blackOption;
    CMS_MkkProf profile;
    const CMS_CurveSelector empty[4] = {};
    // The maker reads the colour library's table module; inside the filter
    // the same tables come from the filter's directory, and without either
    // the record gets the built-in defaults.
    if (CMS_BuildMkkCurves(&profile, owner.maker, nullptr, empty, empty) == 0 ||
        !FillFromDirectory(blackMode, blackOption, 3, &post.record))
      profile.CopyToBlock(&post.record);
    // Flag 4 would turn full three-ink pixels into black alone. Where flag 2 generates black, it
    // is kept for mode 1 only; flag 8 has the same effect and is left as it is.
    if ((post.record.flags & 2) && blackMode != 1) post.record.flags &= ~4u;
  }
  const size_t rowBytes = size_t(width) * 4;
  for (LONG y = 0; y < lines; ++y) {
    BYTE* row = data + size_t(y) * rowBytes;
    const bool inside = y >= r.top && y < r.bottom;
    const bool tagged = inside && !oneChannel && blackMode == 1 && tags;
    // Rectangle pixels of an untagged colour row are inverted by the post-process.
    const bool fused = inside && !oneChannel && !tagged;
    // Pixels outside the rectangle are inverted too, so the whole image changes. On a fused row
    // the middle is left for PostProcessRow to flip; inverting it here would undo that.
    if (fused) {
      InvertPixels(row, 0, r.left);
      InvertPixels(row, r.right, width);
    } else {
      InvertPixels(row, 0, width);
    }
    if (!inside) continue;
    BYTE* part = row + size_t(r.left) * 4;
    const int n = int(r.right - r.left);
    if (oneChannel) {
      uint32_t lastIn = 0, lastOut = 0;
      for (int x = 0; x < n; ++x) {
        const uint32_t v = LoadPixel(part + 4 * x);
        if (x == 0 || v != lastIn) {
          lastIn = v;
          lastOut = uint32_t(GreyOfInverted(v & 255, (v >> 8) & 255, (v >> 16) & 255)) << 24;
        }
        StorePixel(part + 4 * x, lastOut);
      }
      continue;
    }
    if (tagged) {
      const BYTE* t = tags + size_t(y) * width + r.left;
      for (int x = 0; x < n; ++x) {
        BYTE* p = part + 4 * x;
        // The pixels are ink by now, so 255 in all three is black, which flag 4 or 8 then turns
        // into K alone. The mean makes a grey pixel neutral: 10, 20, 33 become 21 each.
        if (t[x] == kCmsTagBlack) {
          p[0] = p[1] = p[2] = 255;
        } else if (t[x] == kCmsTagGrey) {
          const BYTE mean = BYTE((p[0] + p[1] + p[2]) / 3);
          p[0] = p[1] = p[2] = mean;
        }
      }
    }
    PostProcessRow(post.record, part, n, fused ? 0x00FFFFFFu : 0);
  }
  return 1;
}

int CMS_ConvertImageToGray(int width, BYTE* data, int lines, BYTE* destination, const RECT* rect) {
  if (!data || !destination || width < 0 || lines < 0) return 0;
  RECT r;
  if (!RectInside(rect, width, lines, &r)) return 0;
  const size_t pixels = size_t(width) * size_t(lines);
  // All of data is inverted, also outside the rectangle, and stays so after the return.
  for (size_t i = 0; i < 3 * pixels; ++i) data[i] ^= 255;
  for (LONG y = r.top; y < r.bottom; ++y) {
    const BYTE* row = data + size_t(y) * width * 3;
    // destination is laid out like the whole image, one byte per pixel; bytes outside the
    // rectangle are not written.
    BYTE* out = destination + size_t(y) * width;
    uint32_t lastIn = 0;
    BYTE lastOut = 0;
    for (LONG x = r.left; x < r.right; ++x) {
      const BYTE* p = row + 3 * x;
      const uint32_t v = Pack(p[0], p[1], p[2], 0);
      if (x == r.left || v != lastIn) {
        lastIn = v;
        lastOut = GreyOfInverted(p[0], p[1], p[2]);
      }
      out[x] = lastOut;
    }
  }
  return 1;
}

// Writes 4 bytes of ink per pixel, so destination needs 4 * width bytes a line;
// CMS_TransformColors below writes one grey byte per pixel instead.
int CMS_TransformFloatColors(int type, HGLOBAL transform, BYTE* source, int width, int lines, DWORD stride,
                             BYTE* destination, DWORD flags) {
  return TransformRows(type, transform, source, width, lines, stride, destination, flags, false);
}

int CMS_TransformColors(int type, HGLOBAL transform, BYTE* source, int width, int lines, DWORD stride,
                        BYTE* destination, DWORD flags) {
  return TransformRows(type, transform, source, width, lines, stride, destination, flags, true);
}

BYTE* AllocRectBuffer(const RECT* rect, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  size_t bytes = size_t(width) * size_t(height);
  if (rect) {
    RECT r;
    if (!RectInside(rect, width, height, &r)) return nullptr;
    bytes = size_t(r.right - r.left) * size_t(r.bottom - r.top);
  }
  // One uninitialised byte per pixel, from the process heap, so the caller frees it with HeapFree.
  // An empty rectangle still gets one byte, so null means a bad size, a bad rectangle or no
  // memory.
  return static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1));
}
