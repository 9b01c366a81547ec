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

#include <algorithm>
#include <array>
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

uint64_t g_lastDigest = 0;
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

// The ink levels of one source row at the given columns, one array of n per
// plane. A run of one colour (fills, the white around them, flat picture
// areas) converts once and is stored plane by plane.
void RowLevels(const BYTE* row, const LONG* column, size_t n, bool gray, BYTE* levels, bool anyLevel[4]) {
  const BYTE* ub = UnderBlackTable();
  const auto pixel = [&](size_t i) {
    const BYTE* px = row + 3 * static_cast<size_t>(column[i]);
    return px[0] | (static_cast<uint32_t>(px[1]) << 8) | (static_cast<uint32_t>(px[2]) << 16);
  };
  // Columns one after another (no stretch): a run ends where a byte differs
  // from the one three before it, which is found sixteen bytes at a time.
  const bool contiguous = n && column[n - 1] - column[0] == static_cast<LONG>(n - 1);
  const BYTE* base = row + 3 * static_cast<size_t>(n ? column[0] : 0);
  const size_t bytes = 3 * n;
  const auto runEnd = [&](size_t i, uint32_t v) {
    if (!contiguous) {
      size_t end = i + 1;
      while (end < n && pixel(end) == v) ++end;
      return end;
    }
    size_t t = 3 * i + 3;
#if defined(__SSE2__)
    for (; t + 16 <= bytes; t += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + t));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + t - 3));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) != 0xFFFF) break;
    }
#endif
    while (t < bytes && base[t] == base[t - 3]) ++t;
    return t / 3;
  };
  BYTE any[4] = {};
  for (size_t i = 0; i < n;) {
    const uint32_t v = pixel(i);
    const size_t end = runEnd(i, v);
    const int b = v & 0xFF, g = (v >> 8) & 0xFF, r = v >> 16;
    BYTE ink[4] = {};
    if (gray) {
      ink[3] = static_cast<BYTE>(255 - ((77 * r + 151 * g + 28 * b) >> 8));
    } else {
      const int c = 255 - r, m = 255 - g, y = 255 - b;
      const int k = std::min({c, m, y});
      const BYTE* t = ub + static_cast<size_t>(k) * 256;
      ink[0] = t[c], ink[1] = t[m], ink[2] = t[y], ink[3] = static_cast<BYTE>(k);
    }
    const size_t run = end - i;
    for (int p = 0; p < 4; ++p) {
      any[p] |= ink[p];
      BYTE* to = levels + p * n + i;
      if (run == 1) *to = ink[p];
      else std::memset(to, ink[p], run);
    }
    i = end;
  }
  for (int p = 0; p < 4; ++p) anyLevel[p] = any[p] != 0;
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

DWORD Stretch(HANDLE transform, const BYTE* bits, const BitmapHeader* info, const RECTL* src, const RECTL* dst,
              PlaneSet* set, const RECTL* clip, const Screens* screens, bool gray) {
  if (!bits || !info || !src || !dst || !set || !clip || !screens || info->bitCount != 24) return 0;
  const uint64_t used = transform ? static_cast<Transform*>(transform)->digest : 0;
  if (used != g_lastDigest) Report("convert", used);
  g_lastDigest = used;
  const LONG dw = dst->right - dst->left, dh = dst->bottom - dst->top;
  const LONG sw = src->right - src->left, sh = src->bottom - src->top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 0;
  const size_t stride = (static_cast<size_t>(info->width) * 3 + 3) / 4 * 4;
  const LONG rows = info->height < 0 ? -info->height : info->height;
  const LONG x0 = std::max({dst->left, clip->left, LONG{0}}), x1 = std::min({dst->right, clip->right, static_cast<LONG>(set->width)});
  const LONG y0 = std::max({dst->top, clip->top, LONG{0}}), y1 = std::min({dst->bottom, clip->bottom, static_cast<LONG>(set->height)});
  if (x0 >= x1 || y0 >= y1) return 0;
  std::vector<LONG> column(static_cast<size_t>(x1 - x0));
  for (LONG x = x0; x < x1; ++x)
    column[static_cast<size_t>(x - x0)] = std::clamp<LONG>(src->left + static_cast<LONG>(static_cast<int64_t>(x - dst->left) * sw / dw), 0, info->width - 1);
  const bool twoBit = set->bitsPerPixel == 2;
  const size_t n = static_cast<size_t>(x1 - x0);
  std::vector<BYTE> levels(4 * n), cellRow(n);
  DWORD mask = 0;
  const BYTE* levelsRow = nullptr;  // the source row the levels hold
  bool anyLevel[4] = {};
  for (LONG y = y0; y < y1; ++y) {
    LONG sy = src->top + static_cast<LONG>(static_cast<int64_t>(y - dst->top) * sh / dh);
    sy = std::clamp<LONG>(sy, 0, rows - 1);
    const BYTE* row = bits + (info->height < 0 ? sy : rows - 1 - sy) * stride;
    // The ink levels of the row once (again only for a new source row), then
    // each plane screened from them.
    if (row != levelsRow) RowLevels(row, column.data(), n, gray, levels.data(), anyLevel), levelsRow = row;
    for (int i = gray ? 3 : 0; i < 4; ++i) {
      BYTE* plane = set->planes[i];
      const Plane& sp = screens->planes[i];
      if (!plane || !sp.width || !sp.height || !sp.cells || !anyLevel[i]) continue;
      BYTE* line = plane + static_cast<size_t>(y) * set->rowBytes;
      const BYTE* cells = sp.cells + ((sp.phaseY + static_cast<DWORD>(y - dst->top)) % sp.height) * sp.rowBytes;
      const BYTE* level = levels.data() + i * n;
      const DWORD cx = (sp.phaseX + static_cast<DWORD>(x0 - dst->left)) % sp.width;
      UnrollCells(cells, sp.width, cx, n, cellRow.data());
      const BYTE* cell = cellRow.data();
      bool any = false;
      if (twoBit) {
        if (sp.levelTable) {
          for (size_t k = 0; k < n; ++k) {
            const int l = level[k];
            if (!l) continue;
            const int v = sp.levelTable[l * sp.classCount + cell[k]] & 3;
            const LONG x = x0 + static_cast<LONG>(k);
            if (v) line[x >> 2] |= static_cast<BYTE>(v << (6 - 2 * (x & 3))), any = true;
          }
        }
      } else {
        any = ScreenOneBit(cell, level, x0, n, line);
      }
      if (any) mask |= 0x2u << i;
    }
  }
  return mask;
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
ZE_EXPORT uint64_t WINAPI StandinLastTransformDigest() { return g_lastDigest; }
ZE_EXPORT LONG WINAPI StandinSuperColourCalls() { return g_superColourCalls; }
ZE_EXPORT uint64_t WINAPI StandinBlockDigest(const void* block, DWORD n) { return Digest(static_cast<const uint8_t*>(block), n); }

}  // extern "C"
