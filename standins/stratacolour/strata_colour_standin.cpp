// Stand-in of the Strata graphics module's colour module (ColorModule3): the
// entry points the module binds, with the calling protocol it relies on.
// What it computes is ours and simple, so that tests can predict every dot:
//
//   RGB to CMYK: c = 255 - R, m = 255 - G, y = 255 - B, k = min(c, m, y),
//   then c = (c - k) x 255 / (255 - k) rounded, m and y the same (0 when k
//   is 255): all gray goes to black alone, and with the planes screened
//   independently a colour prints as light as asked.
//   Gray (the black-only call): k = 255 - ((77 R + 151 G + 28 B) >> 8).
//   Screening, one bit: a dot where the plane's cell is below the ink level;
//   two bits: the level table's value (level x classCount + cell) & 3. The
//   cell is the screen's (phaseX + x - left, phaseY + y - top) modulo its size.
//   Stretching: destination pixel x takes source column
//   left + (x - dstLeft) x srcWidth / dstWidth, rows the same.
//
// A transform handle holds the digest of the block it was made from, once
// CMS_CheckTransformImage accepts the block. The digest leaves out what
// only means something in the process that copied the block (its addresses
// and the area a copy clears), so a block digests alike in memory and in
// the colour management module's cache file. Each block handed in writes
// "colour block SIZE DIGEST" to the debug console, and a conversion whose
// transform differs from the previous conversion's "colour convert DIGEST"
// (0 for none); StandinLastTransformDigest tells in-process tests the same.
//
// A band's rows convert in pieces on the calling thread and the platform's
// worker pool: each row writes only its own lines, so the planes are the
// same however the pieces fall.

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/cmm/cms_transform_block.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"
#include "platform/system/version.h"
#include "platform/system/worker_pool.h"
#include "platform/trace/trace.h"

namespace {

struct Plane {
  DWORD width, height, phaseX, phaseY, rowBytes, reserved;
  BYTE* cells;
  BYTE* levelTable;
  DWORD levelBits, classCount;
};
struct Screens {
  DWORD sense, reserved;
  Plane planes[4];
};
static_assert(sizeof(Plane) == 48 && sizeof(Screens) == 200);
struct PlaneSet {
  DWORD width, height, rowBytes, planeCount, bitsPerPixel, reserved;
  BYTE* planes[4];
};
static_assert(sizeof(PlaneSet) == 56);
struct BitmapHeader {
  DWORD size;
  LONG width, height;
  WORD planes, bitCount;
  DWORD compression, imageSize;
  LONG x, y;
  DWORD used, important;
};
static_assert(sizeof(BitmapHeader) == 40);

struct Transform {
  uint64_t digest;
};

// Callers converting at once (jobs on two printers) each swap in their own.
std::atomic<uint64_t> g_lastDigest{0};
LONG g_superColourCalls = 0;

uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The block's digest without its process-bound bytes: the addresses are
// cleared on a copy and the cleared area left out. Bytes that are no
// transform block digest as they are.
uint64_t Digest(const uint8_t* p, uint32_t n) {
  if (!CMS_CheckTransformImage(p, n)) return Fnv(p, n);
  std::vector<uint8_t> copy(p, p + n);
  CMS_ClearTransformAddresses(reinterpret_cast<CMS_TransformBlock*>(copy.data()));
  const uint64_t head = Fnv(copy.data(), cms_block::kClearedFrom);
  return Fnv(copy.data() + cms_block::kClearedTo, n - cms_block::kClearedTo, head);
}

void Report(const char* what, uint64_t digest, const uint32_t* size = nullptr) {
  char line[80];
  if (size) std::snprintf(line, sizeof line, "colour %s %" PRIu32 " %016" PRIx64 "\n", what, *size, digest);
  else std::snprintf(line, sizeof line, "colour %s %016" PRIx64 "\n", what, digest);
  OutputDebugStringA(line);
}

// The planes are screened independently, so where black and a colour ink
// both print their dots overlap by chance: the area left white is the
// product (1 - c')(1 - k). The colour inks under black are therefore
// (c - k) / (1 - k) of full, which prints the requested 1 - c; taking k off
// alone (c - k) would print every dark colour lighter and greyer than asked.
int UnderBlack(int c, int k) { return k == 255 ? 0 : ((c - k) * 255 + (255 - k) / 2) / (255 - k); }

void Cmyk(const BYTE* bgr, int out[4]) {
  const int c = 255 - bgr[2], m = 255 - bgr[1], y = 255 - bgr[0];
  const int k = std::min({c, m, y});
  out[0] = UnderBlack(c, k), out[1] = UnderBlack(m, k), out[2] = UnderBlack(y, k), out[3] = k;
}

// UnderBlack(c, k) for every c >= k, indexed [k][c]: the band conversions
// meet every pixel, and three divisions a pixel were most of their time.
const BYTE* UnderBlackTable() {
  static const std::vector<BYTE> table = [] {
    std::vector<BYTE> t(256 * 256, 0);
    for (int k = 0; k < 256; ++k)
      for (int c = k; c < 256; ++c) t[static_cast<size_t>(k) * 256 + c] = static_cast<BYTE>(UnderBlack(c, k));
    return t;
  }();
  return table.data();
}

// Destination columns that take one source column, left to right: a
// stretched row is read run by run instead of pixel by pixel.
struct ColumnRun {
  LONG column;
  LONG count;
};

// Bytes past each plane's levels that a short run's store may overwrite.
constexpr size_t kLevelSlack = 16;

size_t LevelPitch(size_t n) { return n + kLevelSlack; }

// `run` bytes of v at `to`; a short run is one 16-byte store, the bytes past
// it lying in the slack or in the runs still to be stored (runs are stored
// left to right).
void StoreRun(BYTE* to, BYTE v, size_t run) {
#if defined(__SSE2__)
  if (run <= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_set1_epi8(static_cast<char>(v)));
    return;
  }
#endif
  std::memset(to, v, run);
}

// The columns [lo, hi) of a row outside which a plane's levels are 0.
struct InkSpan {
  size_t lo, hi;
};

// The ink levels of one source row at the given columns, one array of n per
// plane, LevelPitch(n) apart, and each plane's span of ink. A run of one
// colour (fills, the white around them, flat picture areas) converts once
// and is stored plane by plane.
void RowLevels(const BYTE* row, const ColumnRun* runs, size_t runCount, size_t n, bool gray, BYTE* levels,
               InkSpan spans[4]) {
  const BYTE* ub = UnderBlackTable();
  const size_t pitch = LevelPitch(n);
  const auto pixel = [&](LONG column) {
    const BYTE* px = row + 3 * static_cast<size_t>(column);
    return px[0] | (static_cast<uint32_t>(px[1]) << 8) | (static_cast<uint32_t>(px[2]) << 16);
  };
  // Columns one after another (no stretch): a run ends where a byte differs
  // from the one three before it, which is found sixteen bytes at a time.
  const bool contiguous = n && runCount == n && runs[n - 1].column - runs[0].column == static_cast<LONG>(n - 1);
  const BYTE* base = row + 3 * static_cast<size_t>(n ? runs[0].column : 0);
  const size_t bytes = 3 * n;
  size_t r = 0;  // the column run at pixel i (stretched rows)
  const auto runEnd = [&](size_t i, uint32_t v) {
    if (!contiguous) {
      size_t end = i + static_cast<size_t>(runs[r].count);
      while (++r < runCount && pixel(runs[r].column) == v) end += static_cast<size_t>(runs[r].count);
      return end;
    }
    size_t t = 3 * i + 3;
#if defined(__SSE2__)
    for (; t + 16 <= bytes; t += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + t));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + t - 3));
      const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFF;
      if (differ) return (t + static_cast<size_t>(__builtin_ctz(differ))) / 3;
    }
#endif
    while (t < bytes && base[t] == base[t - 3]) ++t;
    return t / 3;
  };
  for (int p = 0; p < 4; ++p) spans[p] = {n, 0};
  for (size_t i = 0; i < n;) {
    const uint32_t v = contiguous ? pixel(runs[i].column) : pixel(runs[r].column);
    const size_t end = runEnd(i, v);
    const int b = v & 0xFF, g = (v >> 8) & 0xFF, rd = v >> 16;
    BYTE ink[4] = {};
    if (gray) {
      ink[3] = static_cast<BYTE>(255 - ((77 * rd + 151 * g + 28 * b) >> 8));
    } else {
      const int c = 255 - rd, m = 255 - g, y = 255 - b;
      const int k = std::min({c, m, y});
      const BYTE* t = ub + static_cast<size_t>(k) * 256;
      ink[0] = t[c], ink[1] = t[m], ink[2] = t[y], ink[3] = static_cast<BYTE>(k);
    }
    const size_t run = end - i;
    for (int p = 0; p < 4; ++p) {
      if (ink[p]) spans[p].lo = std::min(spans[p].lo, i), spans[p].hi = end;
      StoreRun(levels + p * pitch + i, ink[p], run);
    }
    i = end;
  }
}

// The screen row's cells from column cx on, repeated out to n bytes: one
// period, then the filled part doubled.
void UnrollCells(const BYTE* cells, DWORD width, DWORD cx, size_t n, BYTE* out) {
  const size_t first = std::min<size_t>(n, width - cx);
  std::memcpy(out, cells + cx, first);
  size_t done = first;
  if (done < n) {
    const size_t rest = std::min<size_t>(n - done, cx);
    std::memcpy(out + done, cells, rest);
    done += rest;
  }
  while (done < n) {
    const size_t take = std::min(done, n - done);
    std::memcpy(out + done, out, take);
    done += take;
  }
}

// One-bit screening of n pixels from column x0 into line: a dot where the
// cell is below the level, ORed into the line's bytes. Returns whether any
// byte got a dot.
bool ScreenOneBit(const BYTE* cell, const BYTE* level, LONG x0, size_t n, BYTE* line) {
  bool any = false;
  size_t i = 0;
  LONG x = x0;
  // Up to the first whole byte of the line.
  if (x & 7) {
    BYTE acc = 0;
    for (; i < n && (x & 7); ++i, ++x) acc |= static_cast<BYTE>((cell[i] < level[i]) << (7 - (x & 7)));
    if (acc) line[(x - 1) >> 3] |= acc, any = true;
  }
  BYTE* out = line + (x >> 3);
#if defined(__SSE2__)
  // Sixteen pixels two bytes: level - cell saturates to 0 where no dot is
  // due; the compare's mask has the first pixel in bit 0, the line wants it
  // in bit 7 of its byte.
  static const auto kReversed = [] {
    std::array<BYTE, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b)
        if (v & (1 << b)) t[v] |= static_cast<BYTE>(0x80 >> b);
    return t;
  }();
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16, out += 2) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + i));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i));
    const unsigned dots = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(l, c), zero))) & 0xFFFF;
    if (!dots) continue;
    any = true;
    out[0] |= kReversed[dots & 0xFF];
    out[1] |= kReversed[dots >> 8];
  }
#endif
  // Eight pixels a byte: the compares as 0/1 bytes, gathered first pixel
  // highest by one multiply (each byte's bit lands on its own place).
  for (; i + 8 <= n; i += 8, ++out) {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(cell[i + k] < level[i + k]) << (8 * k);
    const BYTE acc = static_cast<BYTE>((bits * 0x8040201008040201ull) >> 56);
    if (acc) *out |= acc, any = true;
  }
  if (i < n) {
    BYTE acc = 0;
    for (int b = 0; i < n; ++i, ++b) acc |= static_cast<BYTE>((cell[i] < level[i]) << (7 - b));
    if (acc) *out |= acc, any = true;
  }
  return any;
}

// One conversion: its destination columns [x0, x1), the rows given apart.
struct Conversion {
  const BYTE* bits;
  const BitmapHeader* info;
  const RECTL* src;
  const RECTL* dst;
  PlaneSet* set;
  const Screens* screens;
  bool gray;
  size_t stride;
  LONG x0, x1;
  const ColumnRun* runs;  // the destination columns by source column
  size_t runCount;
};

// Rows [from, to) of a conversion; returns the planes that got a dot, as
// Stretch reports them. Rows write lines of their own only, so pieces of
// rows run on any thread in any order and give the same planes.
DWORD ConvertRows(const Conversion& cv, LONG from, LONG to) {
  const RECTL* src = cv.src;
  const RECTL* dst = cv.dst;
  const PlaneSet* set = cv.set;
  const LONG dh = dst->bottom - dst->top, sh = src->bottom - src->top;
  const LONG rows = cv.info->height < 0 ? -cv.info->height : cv.info->height;
  const bool twoBit = set->bitsPerPixel == 2;
  const LONG x0 = cv.x0;
  const size_t n = static_cast<size_t>(cv.x1 - x0);
  // Scratch kept by each thread: a band call would otherwise allocate and
  // touch it anew.
  thread_local std::vector<BYTE> levels, cellRow;
  if (levels.size() < 4 * LevelPitch(n)) levels.resize(4 * LevelPitch(n)), cellRow.resize(n);
  DWORD mask = 0;
  const BYTE* levelsRow = nullptr;  // the source row the levels hold
  InkSpan spans[4] = {};
  for (LONG y = from; y < to; ++y) {
    LONG sy = src->top + static_cast<LONG>(static_cast<int64_t>(y - dst->top) * sh / dh);
    sy = std::clamp<LONG>(sy, 0, rows - 1);
    const BYTE* row = cv.bits + (cv.info->height < 0 ? sy : rows - 1 - sy) * cv.stride;
    // The ink levels of the row once (again only for a new source row), then
    // each plane screened from them.
    if (row != levelsRow) RowLevels(row, cv.runs, cv.runCount, n, cv.gray, levels.data(), spans), levelsRow = row;
    for (int i = cv.gray ? 3 : 0; i < 4; ++i) {
      BYTE* plane = set->planes[i];
      const Plane& sp = cv.screens->planes[i];
      // Columns without ink get no dot whatever their cells: only the span
      // is screened.
      const size_t lo = spans[i].lo, span = spans[i].hi > lo ? spans[i].hi - lo : 0;
      if (!plane || !sp.width || !sp.height || !sp.cells || !span) continue;
      BYTE* line = plane + static_cast<size_t>(y) * set->rowBytes;
      const BYTE* cells = sp.cells + ((sp.phaseY + static_cast<DWORD>(y - dst->top)) % sp.height) * sp.rowBytes;
      const BYTE* level = levels.data() + i * LevelPitch(n) + lo;
      const DWORD cx = (sp.phaseX + static_cast<DWORD>(x0 - dst->left)) % sp.width;
      UnrollCells(cells, sp.width, static_cast<DWORD>((cx + lo) % sp.width), span, cellRow.data());
      const BYTE* cell = cellRow.data();
      bool any = false;
      if (twoBit) {
        if (sp.levelTable) {
          for (size_t k = 0; k < span; ++k) {
            const int l = level[k];
            if (!l) continue;
            const int v = sp.levelTable[l * sp.classCount + cell[k]] & 3;
            const LONG x = x0 + static_cast<LONG>(lo + k);
            if (v) line[x >> 2] |= static_cast<BYTE>(v << (6 - 2 * (x & 3))), any = true;
          }
        }
      } else {
        any = ScreenOneBit(cell, level, x0 + static_cast<LONG>(lo), span, line);
      }
      if (any) mask |= 0x2u << i;
    }
  }
  return mask;
}

// Pixels a piece of rows should hold at least, so that handing it to
// another thread costs little beside converting it.
constexpr size_t kPiecePixels = 16384;
constexpr int kMostHelpers = 7;

DWORD Stretch(HANDLE transform, const BYTE* bits, const BitmapHeader* info, const RECTL* src, const RECTL* dst,
              PlaneSet* set, const RECTL* clip, const Screens* screens, bool gray) {
  if (!bits || !info || !src || !dst || !set || !clip || !screens || info->bitCount != 24) return 0;
  const uint64_t used = transform ? static_cast<Transform*>(transform)->digest : 0;
  if (g_lastDigest.exchange(used) != used) Report("convert", used);
  const LONG dw = dst->right - dst->left, dh = dst->bottom - dst->top;
  const LONG sw = src->right - src->left, sh = src->bottom - src->top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
  const LONG x0 = std::max({dst->left, clip->left, LONG{0}}), x1 = std::min({dst->right, clip->right, static_cast<LONG>(set->width)});
  const LONG y0 = std::max({dst->top, clip->top, LONG{0}}), y1 = std::min({dst->bottom, clip->bottom, static_cast<LONG>(set->height)});
  if (x0 >= x1 || y0 >= y1) return 0;
  std::vector<ColumnRun> runs;
  runs.reserve(static_cast<size_t>(std::min(x1 - x0, sw + 1)));
  for (LONG x = x0; x < x1; ++x) {
    const LONG column = std::clamp<LONG>(src->left + static_cast<LONG>(static_cast<int64_t>(x - dst->left) * sw / dw), 0, info->width - 1);
    if (!runs.empty() && runs.back().column == column) ++runs.back().count;
    else runs.push_back({column, 1});
  }
  const size_t stride = (static_cast<size_t>(info->width) * 3 + 3) / 4 * 4;
  const Conversion cv{bits, info, src, dst, set, screens, gray, stride, x0, x1, runs.data(), runs.size()};
  UnderBlackTable();  // made here, before any other thread reads it
  const size_t n = static_cast<size_t>(x1 - x0), lines = static_cast<size_t>(y1 - y0);
  const size_t perPiece = std::max<size_t>(1, kPiecePixels / n);
  const size_t pieces = (lines + perPiece - 1) / perPiece;
  // Lines narrower than the pixels written would share bytes between rows:
  // such a call converts on this thread alone.
  const bool linesApart = static_cast<uint64_t>(x1) * set->bitsPerPixel <= uint64_t{set->rowBytes} * 8;
  const int helpers = linesApart ? std::min<int>({ZeWorkerThreads() - 1, kMostHelpers, static_cast<int>(std::min<size_t>(pieces, 64)) - 1}) : 0;
  if (helpers <= 0) return ConvertRows(cv, y0, y1);
  std::atomic<DWORD> mask{0};
  std::atomic<size_t> next{0};
  const auto convert = [&] {
    for (size_t piece; (piece = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
      const LONG from = y0 + static_cast<LONG>(piece * perPiece);
      const LONG to = static_cast<LONG>(std::min<size_t>(lines, (piece + 1) * perPiece)) + y0;
      mask.fetch_or(ConvertRows(cv, from, to), std::memory_order_relaxed);
    }
  };
  ze::RunWithHelpers(helpers, [&](int) { convert(); }, convert);
  return mask.load(std::memory_order_relaxed);
}

}  // namespace

extern "C" {

ZE_EXPORT HANDLE WINAPI CopyColorTransformMToH(const void* block) {
  if (!block) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(block);
  const uint32_t n = CMS_LoadLE32(bytes);
  if (!CMS_CheckTransformImage(bytes, n)) return nullptr;
  const uint64_t digest = Digest(bytes, n);
  Report("block", digest, &n);
  return new Transform{digest};
}

ZE_EXPORT HANDLE WINAPI FreeColorTransform(HANDLE transform) {
  delete static_cast<Transform*>(transform);
  return nullptr;
}

ZE_EXPORT BOOL WINAPI TranslateColors(HANDLE, const WORD* in, DWORD count, DWORD, WORD* out, DWORD) {
  for (DWORD i = 0; in && out && i < count; ++i) {
    const BYTE bgr[3] = {static_cast<BYTE>(in[3 * i + 2] >> 8), static_cast<BYTE>(in[3 * i + 1] >> 8),
                         static_cast<BYTE>(in[3 * i] >> 8)};
    int ink[4];
    Cmyk(bgr, ink);
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<WORD>(ink[k] * 257);
  }
  return TRUE;
}

ZE_EXPORT BOOL WINAPI TranslateRGBBitmapBits() { return FALSE; }
ZE_EXPORT DWORD WINAPI TranslateRGBBitmapToBinary() { return 0; }

ZE_EXPORT DWORD WINAPI TranslateStretchRGBBitmapToBinary(HANDLE t, const BYTE* bits, const BitmapHeader* info, const RECTL* src,
                                               const RECTL* dst, PlaneSet* set, const RECTL* clip,
                                               const Screens* screens, DWORD) {
  return Stretch(t, bits, info, src, dst, set, clip, screens, false);
}

ZE_EXPORT DWORD WINAPI TranslateStretchRGBBitmapToGrayBinary(HANDLE t, const BYTE* bits, const BitmapHeader* info,
                                                   const RECTL* src, const RECTL* dst, PlaneSet* set,
                                                   const RECTL* clip, const Screens* screens, DWORD) {
  return Stretch(t, bits, info, src, dst, set, clip, screens, true);
}

ZE_EXPORT BOOL WINAPI TranslateRGBBitmapBitsToCMYK() { return FALSE; }

#ifndef ZE_STRATA_COLOUR_WITHOUT_SUPER
ZE_EXPORT BOOL WINAPI TranslateRGBBitmapBitsSC() { return FALSE; }
ZE_EXPORT DWORD WINAPI TranslateRGBBitmapToBinarySC() { return 0; }
ZE_EXPORT DWORD WINAPI TranslateStretchRGBBitmapToBinarySC(HANDLE t, const BYTE* bits, const BitmapHeader* info,
                                                 const RECTL* src, const RECTL* dst, PlaneSet* set, const RECTL* clip,
                                                 const Screens* screens, DWORD, HMODULE superColour) {
  if (superColour) ++g_superColourCalls;
  return Stretch(t, bits, info, src, dst, set, clip, screens, false);
}
#endif

// Tests: the digest of the block behind the last conversion's transform (0:
// none), and how many conversions came with the super-colour module.
ZE_EXPORT uint64_t WINAPI StandinLastTransformDigest() { return g_lastDigest.load(); }
ZE_EXPORT LONG WINAPI StandinSuperColourCalls() { return g_superColourCalls; }
ZE_EXPORT uint64_t WINAPI StandinBlockDigest(const void* block, DWORD n) { return Digest(static_cast<const uint8_t*>(block), n); }

}  // extern "C"
