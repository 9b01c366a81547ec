#include "driver/pcl/gdi/compression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/memory/memory.h"

namespace {

// A PackBits writer over units of `unit` bytes (1, or 3 for pixels). It
// refuses (false) as soon as the output would reach the row's length. The
// unit is a template argument so that the byte coder compares bytes
// directly; the pixel coder takes the same path with three-byte units.
template <DWORD unit_>
class PackBits {
 public:
  PackBits(const BYTE* row, DWORD units, DWORD limit, BYTE* out) : row_(row), units_(units), limit_(limit), out_(out) {}

  int run() {
    // Every run of equal bytes takes at least one byte of output, and every
    // record (one run repeated, or up to 128 bytes as they are) a control
    // byte: a row that cannot come out shorter is refused before it is
    // written.
    if constexpr (unit_ == 1) {
      const DWORD runs = runCount();
      if (runs + (runs + 127) / 128 >= limit_) return -1;
    }
    DWORD i = 0;
    while (i < units_) {
      if (!literalOpen()) {
        const DWORD same = runLength(i);
        if (same >= 2) {  // a pair starts a repeat only outside a literal record
          if (!repeat(i, same)) return -1;
          endedInLiteral_ = false;
          i += same;
          continue;
        }
        literalStart_ = i++;
        literalCount_ = 1;
        endedInLiteral_ = true;
      }
      // Extend the literal record up to a run of three (a pair joins it).
      const DWORD cap = std::min<DWORD>(units_, i + (128 - literalCount_));
      const DWORD j = nextTriple(i, cap);
      literalCount_ += j - i;
      i = j;
      if (!closeLiteral()) return -1;
    }
    if (endedInLiteral_) {
      // The closing pair after a final literal record: a repeat of two zero units.
      if (!room(1 + unit_)) return -1;
      out_[n_++] = 255;
      std::memset(out_ + n_, 0, unit_);
      n_ += unit_;
    }
    return static_cast<int>(n_);
  }

 private:
  bool equal(DWORD a, DWORD b) const {
    if constexpr (unit_ == 1) return row_[a] == row_[b];
    return std::memcmp(row_ + a * unit_, row_ + b * unit_, unit_) == 0;
  }
  // How many units from `at` on equal it, at most 128.
  DWORD runLength(DWORD at) const {
    const DWORD cap = std::min<DWORD>(units_ - at, 128);
    DWORD same = 1;
#if defined(__SSE2__)
    if constexpr (unit_ == 1) {
      const __m128i value = _mm_set1_epi8(static_cast<char>(row_[at]));
      for (; same + 16 <= cap; same += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + at + same));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, value))) & 0xFFFF;
        if (differ) return same + static_cast<DWORD>(__builtin_ctz(differ));
      }
    }
#endif
    while (same < cap && equal(at + same, at)) ++same;
    return same;
  }
  // The first unit in [from, cap) that starts three equal units; `cap` if
  // none does.
  DWORD nextTriple(DWORD from, DWORD cap) const {
    DWORD i = from;
#if defined(__SSE2__)
    if constexpr (unit_ == 1) {
      for (; i < cap && i + 17 < units_; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + i + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + i + 2));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c))));
        if (m) return std::min<DWORD>(i + static_cast<DWORD>(__builtin_ctz(m)), cap);
      }
    }
#endif
    for (; i < cap; ++i)
      if (i + 2 < units_ && equal(i, i + 1) && equal(i + 1, i + 2)) return i;
    return std::min(i, cap);
  }
  DWORD runCount() const {
    DWORD runs = units_ ? 1 : 0, i = 1;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    __m128i sum = zero;
    for (; i + 16 <= units_; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row_ + i - 1));
      sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_andnot_si128(_mm_cmpeq_epi8(a, b), ones), zero));
    }
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sum);
    runs += static_cast<DWORD>(halves[0] + halves[1]);
#endif
    for (; i < units_; ++i) runs += row_[i] != row_[i - 1];
    return runs;
  }
  bool literalOpen() const { return literalCount_ > 0; }
  bool room(DWORD bytes) const { return n_ + bytes < limit_; }
  bool repeat(DWORD at, DWORD count) {
    if (!room(1 + unit_)) return false;
    out_[n_++] = static_cast<BYTE>(257 - count);
    std::memcpy(out_ + n_, row_ + at * unit_, unit_);
    n_ += unit_;
    return true;
  }
  bool closeLiteral() {
    if (!literalOpen()) return true;
    const DWORD bytes = literalCount_ * unit_;
    if (!room(1 + bytes)) return false;
    out_[n_++] = static_cast<BYTE>(literalCount_ - 1);
    std::memcpy(out_ + n_, row_ + literalStart_ * unit_, bytes);
    n_ += bytes;
    literalCount_ = 0;
    return true;
  }

  const BYTE* row_;
  DWORD units_, limit_;
  BYTE* out_;
  DWORD n_ = 0;
  DWORD literalStart_ = 0, literalCount_ = 0;
  bool endedInLiteral_ = false;
};

void PutCommand(BYTE* at, BYTE command, DWORD count) {
  at[0] = command;
  at[1] = static_cast<BYTE>(count >> 8);
  at[2] = static_cast<BYTE>(count);
}

}  // namespace

int PackBitsRow(DWORD length, const BYTE* row, BYTE* out) {
  if (!length || !row || !out) return -1;
  return PackBits<1>(row, length, length, out).run();
}

int PackBitsTripleRow(DWORD length, const BYTE* row, BYTE* out) {
  if (length < 3 || !row || !out) return -1;
  return PackBits<3>(row, length / 3, length, out).run();
}

namespace {

// Bit k set where byte `at` + k of the row differs from its seed, for the
// 64 bytes from `at` (fewer at the row's end).
[[gnu::always_inline]] inline std::uint64_t DiffMask(const BYTE* row, const BYTE* seed, DWORD length, DWORD at) {
  const DWORD n = std::min<DWORD>(64, length - at);
  std::uint64_t m = 0;
#if defined(__SSE2__)
  if (n == 64) {
    for (int k = 3; k >= 0; --k) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + 16 * k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + at + 16 * k));
      m = m << 16 | static_cast<std::uint16_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    }
    return m;
  }
#endif
  for (DWORD k = n; k-- > 0;) m = m << 1 | (row[at + k] != seed[at + k]);
  return m;
}

// Where the delta row is written: the next byte, and the end of the last
// group (the offsets count from it).
struct DeltaOut {
  BYTE* at;
  DWORD groupEnd;
};

// The run [start, end) as groups of at most eight bytes, with the offset's
// extension bytes; false when the row is not worth it (the output would
// reach `limit`, or the last group lies 1024 bytes or more past the one
// before).
bool WriteRun(const BYTE* row, DWORD start, DWORD end, DWORD last, const BYTE* limit, DeltaOut& out) {
  BYTE* o = out.at;
  while (start < end) {
    const DWORD count = std::min<DWORD>(end - start, 8), offset = start - out.groupEnd;
    if (start + count > last && offset >= 1024) return false;
    const DWORD extension = offset >= 31 ? (offset - 31) / 255 + 1 : 0;
    if (1 + extension + count >= static_cast<size_t>(limit - o)) return false;
    *o++ = static_cast<BYTE>((count - 1) << 5 | std::min<DWORD>(offset, 31));
    if (offset >= 31) {
      DWORD left = offset - 31;
      for (; left >= 255; left -= 255) *o++ = 255;
      *o++ = static_cast<BYTE>(left);
    }
    std::memcpy(o, row + start, count);
    o += count;
    start += count;
    out.groupEnd = start;
  }
  out.at = o;
  return true;
}

}  // namespace

// The differing bytes are taken as runs, from the start and end bits of
// 64-byte masks, so that a group costs a few instructions and no byte
// comparison of its own. A row whose differing bytes alone could not come
// out shorter is refused before any is written. Built twice: for
// processors with bit-count and trailing-zero instructions, and for any.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
int DeltaRow(DWORD length, const BYTE* row, const BYTE* seed, BYTE* out) {
  if (!row || !seed || !out) return -1;
  const DWORD limit = length - 1;
  DWORD differing = 0, runs = 0, lastBlock = length;
  std::uint64_t carry = 0;
  for (DWORD block = 0; block < length; block += 64) {
    const std::uint64_t m = DiffMask(row, seed, length, block);
    if (!m) {
      carry = 0;
      continue;
    }
    differing += static_cast<DWORD>(__builtin_popcountll(m));
    runs += static_cast<DWORD>(__builtin_popcountll(m & ~(m << 1 | carry)));
    carry = m >> 63;
    lastBlock = block;
  }
  if (!differing) return 0;
  // Each group is a command byte and at most eight of the bytes.
  if (differing + std::max(runs, (differing + 7) / 8) >= limit) return -1;
  const DWORD last = lastBlock + 63 - static_cast<DWORD>(__builtin_clzll(DiffMask(row, seed, length, lastBlock)));
  const BYTE* const end = out + limit;  // the output may not reach this
  DeltaOut w{out, 0};
  DWORD open = 0;  // where the run that goes on into the next block began
  std::uint64_t m = DiffMask(row, seed, length, 0), before = 0;
  for (DWORD block = 0; block <= lastBlock; block += 64) {
    const std::uint64_t next = block + 64 <= lastBlock ? DiffMask(row, seed, length, block + 64) : 0;
    std::uint64_t starts = m & ~(m << 1 | before >> 63), ends = m & ~(m >> 1 | next << 63);
    auto endOf = [&] {
      const DWORD e = block + static_cast<DWORD>(__builtin_ctzll(ends)) + 1;
      ends &= ends - 1;
      return e;
    };
    auto startOf = [&] {
      const DWORD s = block + static_cast<DWORD>(__builtin_ctzll(starts));
      starts &= starts - 1;
      return s;
    };
    if ((before >> 63 & m & 1) && ends && !WriteRun(row, open, endOf(), last, end, w)) return -1;
    // A block's groups take at most 96 bytes: with room for them and for
    // the eight bytes each group copies, only the group's form is checked.
    if (end - w.at >= 128 && block + 72 <= length) {
      BYTE* o = w.at;
      DWORD groupEnd = w.groupEnd;
      while (ends) {
        const DWORD s = startOf(), e = endOf(), offset = s - groupEnd, count = e - s;
        if (__builtin_expect(count <= 8 && offset < 31, 1)) {
          *o = static_cast<BYTE>((count - 1) << 5 | offset);
          std::memcpy(o + 1, row + s, 8);
          o += 1 + count;
          groupEnd = e;
        } else {
          w = {o, groupEnd};
          if (!WriteRun(row, s, e, last, end, w)) return -1;
          o = w.at, groupEnd = w.groupEnd;
        }
      }
      w = {o, groupEnd};
    }
    while (ends) {
      const DWORD s = startOf();
      if (!WriteRun(row, s, endOf(), last, end, w)) return -1;
    }
    if (starts) open = block + static_cast<DWORD>(__builtin_ctzll(starts));
    before = m;
    m = next;
  }
  return static_cast<int>(w.at - out);
}

BOOL PclAllocAdaptiveBlock(PclPdev* pdev, DWORD longestRow) {
  PclFreeAdaptiveBlock(pdev);
  // Room for a full block, a duplicate-rows command and one more row.
  const DWORD capacity = std::max<DWORD>(0x4000, kBlockFlushAt + 6 + longestRow);
  pdev->block.data = static_cast<BYTE*>(GlobalAlloc(GPTR, capacity));
  pdev->scratch = static_cast<BYTE*>(GlobalAlloc(GPTR, std::max<DWORD>(longestRow, 16)));
  if (!pdev->block.data || !pdev->scratch) {
    PclFreeAdaptiveBlock(pdev);
    return FALSE;
  }
  pdev->block.capacity = capacity;
  pdev->scratchSize = std::max<DWORD>(longestRow, 16);
  return TRUE;
}

void PclFreeAdaptiveBlock(PclPdev* pdev) {
  ze::FreeGlobalBlock(pdev->block.data);
  ze::FreeGlobalBlock(pdev->scratch);
  pdev->block = {};
  pdev->scratchSize = 0;
  pdev->pendingDuplicates = 0;
}

BOOL FlushPendingRowHeader(PclPdev* pdev) {
  if (!pdev->pendingDuplicates || !pdev->block.data || pdev->block.count + 3 > pdev->block.capacity) return FALSE;
  PutCommand(pdev->block.data + pdev->block.count, kRowDuplicates, pdev->pendingDuplicates);
  pdev->block.count += 3;
  pdev->pendingDuplicates = 0;
  return TRUE;
}

BOOL FlushRasterBlock(PclPdev* pdev) {
  if (!pdev->block.count) return TRUE;
  SwitchToPcl(pdev);
  char count[12];
  FormatText(count, sizeof count, "%u", pdev->block.count);
  PclEmitEscape(pdev, "\x1B*b", 'w', count, TRUE);
  DWORD written;
  const BOOL ok = PclWriteSpool(pdev, pdev->block.data, pdev->block.count, &written);
  pdev->block.count = 0;
  ++pdev->block.flushes;
  return ok && !(pdev->status & kStatusWriteFailed);
}

BOOL EncodeColorRow(const BYTE* row, DWORD length, BYTE* seed, PclPdev* pdev, DWORD bitsPerPixel) {
  if (!row || !seed || !pdev || !pdev->block.data || length > pdev->scratchSize || length > 0xFFFF) return FALSE;
  if (std::memcmp(row, seed, length) == 0) {
    if (pdev->pendingDuplicates == 0xFFFF) FlushPendingRowHeader(pdev);
    ++pdev->pendingDuplicates;
    return TRUE;
  }
  FlushPendingRowHeader(pdev);
  AdaptiveBlock& b = pdev->block;
  if (b.count > kBlockFlushAt || b.count + length > kBlockLimit) {
    if (!FlushRasterBlock(pdev)) return FALSE;
    std::memset(seed, 0, length);
  }
  if (b.count + 3 + length > b.capacity) return FALSE;
  const bool triple = (pdev->devmode.detailBits.get() & 0x80) && bitsPerPixel >= 16 && bitsPerPixel <= 32;
  BYTE* payload = b.data + b.count + 3;
  const int delta = DeltaRow(length, row, seed, payload);
  const auto shorter = [&](int n) { return n >= 0 && static_cast<DWORD>(n) < length; };
  // PackBits wins only at or below the delta size, so it gives up past it.
  const DWORD packLimit = shorter(delta) ? static_cast<DWORD>(delta) + 1 : length;
  const int packed = !triple       ? PackBits<1>(row, length, packLimit, pdev->scratch).run()
                     : length >= 3 ? PackBits<3>(row, length / 3, packLimit, pdev->scratch).run()
                                   : -1;
  BYTE command;
  DWORD size;
  if (!shorter(packed) && !shorter(delta)) {
    command = kRowUnencoded, size = length;
    std::memcpy(payload, row, length);
  } else if (shorter(delta) && (!shorter(packed) || delta < packed)) {
    command = kRowDelta, size = static_cast<DWORD>(delta);
  } else {
    command = kRowPackBits, size = static_cast<DWORD>(packed);
    std::memcpy(payload, pdev->scratch, size);
  }
  PutCommand(b.data + b.count, command, size);
  b.count += 3 + size;
  return TRUE;
}

namespace {

// Four output pixels (a nibble) from one input byte of the upper and the
// lower row: blocks of 2 x 2, taken in pairs.
BYTE Halve(BYTE upper, BYTE lower) {
  BYTE nibble = 0;
  for (int pair = 0; pair < 2; ++pair) {
    const int shift = 6 - 4 * pair;  // the left block's two columns
    auto count = [&](int s) {
      const int u = (upper >> s) & 3, l = (lower >> s) & 3;
      return ((u >> 1) & 1) + (u & 1) + ((l >> 1) & 1) + (l & 1);
    };
    const int left = count(shift), right = count(shift - 2);
    const bool leftOnlyUpperLeft = ((upper >> shift) & 3) == 2 && ((lower >> shift) & 3) == 0;
    const bool leftSet = left >= 2 || (leftOnlyUpperLeft && right < 2);
    const bool rightSet = right >= 2;
    nibble = static_cast<BYTE>(nibble << 2 | (leftSet ? 2 : 0) | (rightSet ? 1 : 0));
  }
  return nibble;
}

}  // namespace

DWORD DownsampleRow2x2(DWORD widthPixels, BYTE* rows, DWORD, DWORD rowCount, DWORD* outRowBytes) {
  const DWORD in = (widthPixels + 7) / 8, out = (in + 1) / 2;
  if (outRowBytes) *outRowBytes = out;
  if (!rows) return 0;
  for (DWORD k = 0; k < rowCount / 2; ++k) {
    const BYTE* upper = rows + static_cast<size_t>(2 * k) * in;
    const BYTE* lower = upper + in;
    BYTE* o = rows + static_cast<size_t>(k) * out;
    for (DWORD j = 0; j < out; ++j) {
      const BYTE hi = Halve(upper[2 * j], lower[2 * j]);
      const BYTE lo = 2 * j + 1 < in ? Halve(upper[2 * j + 1], lower[2 * j + 1]) : 0;
      o[j] = static_cast<BYTE>(hi << 4 | lo);
    }
  }
  return rowCount / 2;
}
