#include "jbig/jbig_coder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace jbig {
namespace {

// The probability estimation table of T.82: Qe, the next state after an MPS,
// the next state after an LPS, and whether an LPS there exchanges MPS and LPS.
struct EstimationRow {
  uint16_t Qe;
  uint8_t NMPS;
  uint8_t NLPS;
  uint8_t SWITCH;
};

constexpr EstimationRow kEstimation[113] = {
    {0x5A1D, 1, 1, 1},     {0x2586, 2, 14, 0},    {0x1114, 3, 16, 0},    {0x080B, 4, 18, 0},
    {0x03D8, 5, 20, 0},    {0x01DA, 6, 23, 0},    {0x00E5, 7, 25, 0},    {0x006F, 8, 28, 0},
    {0x0036, 9, 30, 0},    {0x001A, 10, 33, 0},   {0x000D, 11, 35, 0},   {0x0006, 12, 9, 0},
    {0x0003, 13, 10, 0},   {0x0001, 13, 12, 0},   {0x5A7F, 15, 15, 1},   {0x3F25, 16, 36, 0},
    {0x2CF2, 17, 38, 0},   {0x207C, 18, 39, 0},   {0x17B9, 19, 40, 0},   {0x1182, 20, 42, 0},
    {0x0CEF, 21, 43, 0},   {0x09A1, 22, 45, 0},   {0x072F, 23, 46, 0},   {0x055C, 24, 48, 0},
    {0x0406, 25, 49, 0},   {0x0303, 26, 51, 0},   {0x0240, 27, 52, 0},   {0x01B1, 28, 54, 0},
    {0x0144, 29, 56, 0},   {0x00F5, 30, 57, 0},   {0x00B7, 31, 59, 0},   {0x008A, 32, 60, 0},
    {0x0068, 33, 62, 0},   {0x004E, 34, 63, 0},   {0x003B, 35, 32, 0},   {0x002C, 9, 33, 0},
    {0x5AE1, 37, 37, 1},   {0x484C, 38, 64, 0},   {0x3A0D, 39, 65, 0},   {0x2EF1, 40, 67, 0},
    {0x261F, 41, 68, 0},   {0x1F33, 42, 69, 0},   {0x19A8, 43, 70, 0},   {0x1518, 44, 72, 0},
    {0x1177, 45, 73, 0},   {0x0E74, 46, 74, 0},   {0x0BFB, 47, 75, 0},   {0x09F8, 48, 77, 0},
    {0x0861, 49, 78, 0},   {0x0706, 50, 79, 0},   {0x05CD, 51, 48, 0},   {0x04DE, 52, 50, 0},
    {0x040F, 53, 50, 0},   {0x0363, 54, 51, 0},   {0x02D4, 55, 52, 0},   {0x025C, 56, 53, 0},
    {0x01F8, 57, 54, 0},   {0x01A4, 58, 55, 0},   {0x0160, 59, 56, 0},   {0x0125, 60, 57, 0},
    {0x00F6, 61, 58, 0},   {0x00CB, 62, 59, 0},   {0x00AB, 63, 61, 0},   {0x008F, 32, 61, 0},
    {0x5B12, 65, 65, 1},   {0x4D04, 66, 80, 0},   {0x412C, 67, 81, 0},   {0x37D8, 68, 82, 0},
    {0x2FE8, 69, 83, 0},   {0x293C, 70, 84, 0},   {0x2379, 71, 86, 0},   {0x1EDF, 72, 87, 0},
    {0x1AA9, 73, 87, 0},   {0x174E, 74, 72, 0},   {0x1424, 75, 72, 0},   {0x119C, 76, 74, 0},
    {0x0F6B, 77, 74, 0},   {0x0D51, 78, 75, 0},   {0x0BB6, 79, 77, 0},   {0x0A40, 48, 77, 0},
    {0x5832, 81, 80, 1},   {0x4D1C, 82, 88, 0},   {0x438E, 83, 89, 0},   {0x3BDD, 84, 90, 0},
    {0x34EE, 85, 91, 0},   {0x2EAE, 86, 92, 0},   {0x299A, 87, 93, 0},   {0x2516, 71, 86, 0},
    {0x5570, 89, 88, 1},   {0x4CA9, 90, 95, 0},   {0x44D9, 91, 96, 0},   {0x3E22, 92, 97, 0},
    {0x3824, 93, 99, 0},   {0x32B4, 94, 99, 0},   {0x2E17, 86, 93, 0},   {0x56A8, 96, 95, 1},
    {0x4F46, 97, 101, 0},  {0x47E5, 98, 102, 0},  {0x41CF, 99, 103, 0},  {0x3C3D, 100, 104, 0},
    {0x375E, 93, 99, 0},   {0x5231, 102, 105, 0}, {0x4C0F, 103, 106, 0}, {0x4639, 104, 107, 0},
    {0x415E, 99, 103, 0},  {0x5627, 106, 105, 1}, {0x50E7, 107, 108, 0}, {0x4B85, 103, 109, 0},
    {0x5597, 109, 110, 0}, {0x504F, 107, 111, 0}, {0x5A10, 111, 110, 1}, {0x5522, 109, 112, 0},
    {0x59EB, 111, 112, 1},
};

// The same table as the context states hold it: one word per state and MPS,
// so a decision reads everything it needs in one load. Qe fits in 15 bits,
// which leaves bit 15 for the MPS; the two next states are indices into this
// table, each already carrying its MPS, with the exchange of the SWITCH states
// folded into NLPS; last, the shifts that renormalise A = Qe, so an exchange
// renormalises without counting A's leading zeros.
constexpr uint64_t kQeMask = 0x7FFF;
constexpr int kMpsBit = 15;
constexpr int kNmpsShift = 16;
constexpr int kNlpsShift = 24;
constexpr int kQeShiftsShift = 32;

constexpr int LeadingZeros16(uint32_t v) {
  int n = 0;
  for (; n < 16 && (v & (0x8000u >> n)) == 0; ++n) {
  }
  return n;
}

struct StateTable {
  uint64_t word[226];
};

constexpr StateTable MakeStateTable() {
  StateTable t{};
  for (int s = 0; s < 113; ++s) {
    for (int mps = 0; mps < 2; ++mps) {
      const uint64_t nmps = 2 * kEstimation[s].NMPS + mps;
      const uint64_t nlps = 2 * kEstimation[s].NLPS + (kEstimation[s].SWITCH ? 1 - mps : mps);
      const uint64_t qeShifts = static_cast<uint64_t>(LeadingZeros16(kEstimation[s].Qe));
      t.word[2 * s + mps] = kEstimation[s].Qe | uint64_t(mps) << kMpsBit | nmps << kNmpsShift |
                            nlps << kNlpsShift | qeShifts << kQeShiftsShift;
    }
  }
  return t;
}

alignas(64) constexpr StateTable kStates = MakeStateTable();
static_assert(kStates.word[0] == (0x5A1Du | 2u << kNmpsShift | 3u << kNlpsShift | uint64_t{1} << kQeShiftsShift));
static_assert(kStates.word[27] == (0x0001u | 1u << kMpsBit | 27u << kNmpsShift | 25u << kNlpsShift |
                                   uint64_t{15} << kQeShiftsShift));
static_assert(kStates.word[225] ==
              (0x59EBu | 1u << kMpsBit | 223u << kNmpsShift | 224u << kNlpsShift | uint64_t{1} << kQeShiftsShift));

inline uint32_t QeOf(ContextState cs) { return static_cast<uint32_t>(cs & kQeMask); }
inline unsigned MpsOf(ContextState cs) { return (cs >> kMpsBit) & 1; }
inline int QeShiftsOf(ContextState cs) { return static_cast<int>(cs >> kQeShiftsShift); }
inline ContextState AfterMps(ContextState cs) { return kStates.word[(cs >> kNmpsShift) & 0xFF]; }
inline ContextState AfterLps(ContextState cs) { return kStates.word[(cs >> kNlpsShift) & 0xFF]; }

// The context of typical prediction at the lowest resolution with the two-line
// template (T.82's TPB2CX): a pixel context shared on purpose.
constexpr unsigned kTPBContext = 0x195;

// The smallest tx whose AT pixel, x - tx on this line, lies clear of the four
// pixels of this line that the two-line template holds (x-1 .. x-4).
constexpr BYTE kFirstFreeAtOffset = 5;

constexpr BYTE kESC = 0xFF;
constexpr BYTE kSDNORM = 0x02;
constexpr BYTE kSTUFF = 0x00;

}  // namespace

// The encoder registers of T.82 that every decision touches. They pass by
// value, never by address, so the compiler can hold them in machine registers.
struct CoderRegisters {
  uint32_t A;
  uint32_t C;
  int CT;
};

// Where BYTEOUT puts the coded bytes, with the registers only it uses; apart
// from the three above so that those fit in two machine registers when they
// pass by value.
struct CodeStream {
  ChunkList& chunks;
  uint32_t SC;  // 0xFF bytes held back until a carry is ruled out
  int B;        // the byte waiting for a carry; -1 before the first
};

namespace {

inline void WriteCoded(ChunkList& out, unsigned b) {
  out.put(static_cast<BYTE>(b));
  if (b == kESC) out.put(kSTUFF);
}

// The bytes held for a carry, with the carry (+1, the 0xFF bytes roll over
// to 0x00) or without it.
inline void ReleaseHeld(CodeStream& out, bool carry) {
  if (out.B >= 0) WriteCoded(out.chunks, static_cast<unsigned>(out.B) + carry);
  for (; out.SC; --out.SC) {
    out.chunks.put(carry ? 0x00 : kESC);
    if (!carry) out.chunks.put(kSTUFF);
  }
}

// BYTEOUT.
inline void ByteOut(CoderRegisters& r, CodeStream& out) {
  const uint32_t temp = r.C >> 19;
  if (temp == 0xFF) {
    ++out.SC;
  } else {
    ReleaseHeld(out, temp > 0xFF);
    out.B = static_cast<int>(temp & 0xFF);
  }
  r.C &= 0x7FFFF;
}

// RENORME when the shifts reach CT: in steps that end where CT reaches 0, so
// each BYTEOUT sees C as the one-bit loop of T.82 leaves it.
[[gnu::noinline]] CoderRegisters RenormaliseWithByteOut(CoderRegisters r, int shifts, CodeStream& out) {
  while (shifts >= r.CT) {
    r.A <<= r.CT;
    r.C <<= r.CT;
    shifts -= r.CT;
    ByteOut(r, out);
    r.CT = 8;
  }
  r.A <<= shifts;
  r.C <<= shifts;
  r.CT -= shifts;
  return r;
}

// RENORME by the shifts that bring A to 0x8000 or above; most
// renormalisations end before CT does and need no byte out.
[[gnu::always_inline]] inline void RenormaliseBy(CoderRegisters& r, int shifts, CodeStream& out) {
  if (shifts < r.CT) {
    r.A <<= shifts;
    r.C <<= shifts;
    r.CT -= shifts;
    return;
  }
  r = RenormaliseWithByteOut(r, shifts, out);
}

// RENORME: A (0 < A < 0x8000) doubles until it reaches 0x8000, which takes
// as many shifts as it has leading zeros in 16 bits.
[[gnu::always_inline]] inline void Renormalise(CoderRegisters& r, CodeStream& out) {
  RenormaliseBy(r, __builtin_clz(r.A) - 16, out);
}

// ENCODE: CODEMPS with conditional exchange, or CODELPS, then RENORME. Most
// decisions are an MPS that leaves A at or above 0x8000, one subtraction. The
// others know their shifts without counting leading zeros where they can, so
// that on busy planes, where they are frequent, the next decision waits less
// for A: an exchange leaves A = Qe, whose shifts the state holds, and an MPS
// without one leaves max(Qe, 0x8000 - Qe) <= A < 0x8000, one shift.
[[gnu::always_inline]] inline void Encode(CoderRegisters& r, ContextState& ST, unsigned PIX, CodeStream& out) {
  const ContextState s = ST;
  const uint32_t Qe = QeOf(s);
  const uint32_t A = r.A - Qe;
  int shifts;
  if (PIX == MpsOf(s)) {
    if (A >= 0x8000) {
      r.A = A;
      return;
    }
    if (A < Qe) {
      r.C += A;
      r.A = Qe;
      shifts = QeShiftsOf(s);
    } else {
      r.A = A;
      shifts = 1;
    }
    ST = AfterMps(s);
  } else {
    if (A >= Qe) {
      r.C += A;
      r.A = Qe;
      shifts = QeShiftsOf(s);
    } else {
      r.A = A;
      shifts = __builtin_clz(A) - 16;
    }
    ST = AfterLps(s);
  }
  RenormaliseBy(r, shifts, out);
}

// `count` MPS decisions in one context, the same as `count` calls of Encode
// with PIX = MPS: between renormalisations each only subtracts Qe, so the
// decisions that keep A at or above 0x8000 go at once and only the one that
// renormalises is taken alone.
[[gnu::noinline]] CoderRegisters EncodeMpsRun(CoderRegisters r, ContextState& ST, uint64_t count, CodeStream& out) {
  while (count != 0) {
    const uint32_t Qe = QeOf(ST);
    const uint32_t room = r.A - 0x8000;  // A >= 0x8000 between decisions
    if (count * Qe <= room) {
      r.A -= static_cast<uint32_t>(count * Qe);
      break;
    }
    const uint32_t quiet = room / Qe;  // the decisions before the renormalising one
    r.A -= (quiet + 1) * Qe;
    count -= quiet + 1;
    if (r.A < Qe) {
      r.C += r.A;
      r.A = Qe;
    }
    ST = AfterMps(ST);
    Renormalise(r, out);
  }
  return r;
}

// The line's bytes from k on as one big-endian word: pixel 8k + j at bit 63 - j.
inline uint64_t LoadPixels64(const BYTE* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w;
}

// FLUSH: C moves to the value in [C, C + A - 1] with the most trailing zero
// bits; only the bytes that still hold nonzero bits of it are written.
void Flush(CoderRegisters& r, CodeStream& out) {
  const uint32_t temp = (r.A - 1 + r.C) & 0xFFFF0000u;
  r.C = temp < r.C ? temp + 0x8000 : temp;
  r.C <<= r.CT;
  ReleaseHeld(out, r.C > 0x7FFFFFF);
  if (r.C & 0x7FFF800) {
    WriteCoded(out.chunks, (r.C >> 19) & 0xFF);
    if (r.C & 0x7F800) WriteCoded(out.chunks, (r.C >> 11) & 0xFF);
  }
}

}  // namespace

StripeCoder::StripeCoder(uint32_t width, BYTE tx)
    : width_(width),
      bytesPerLine_((static_cast<size_t>(width) + 7) / 8),
      lastByteMask_(static_cast<BYTE>(0xFF00u >> (((width - 1) & 7) + 1))),
      tx_(tx) {
  std::fill(std::begin(ST_), std::end(ST_), kStates.word[0]);
}

bool StripeCoder::linesEqual(const BYTE* a, const BYTE* b) const {
  const size_t last = bytesPerLine_ - 1;
  return ((a[last] ^ b[last]) & lastByteMask_) == 0 && std::memcmp(a, b, last) == 0;
}

size_t StripeCoder::nextBlack(const BYTE* line, size_t x) const {
  const size_t last = bytesPerLine_ - 1;
  size_t k = x >> 3;
  if (k > last) return kNoPixel;
  unsigned b = line[k] & (0xFFu >> (x & 7));
  for (;;) {
    if (k == last) {
      b &= lastByteMask_;
      return b ? 8 * k + static_cast<size_t>(__builtin_clz(b) - 24) : kNoPixel;
    }
    if (b) return 8 * k + static_cast<size_t>(__builtin_clz(b) - 24);
    ++k;
    // Whole words while they end before the last byte, whose padding bits do not count.
    for (; k + 8 <= last; k += 8)
      if (const uint64_t w = LoadPixels64(line + k)) return 8 * k + static_cast<size_t>(__builtin_clzll(w));
    b = line[k];
  }
}

void StripeCoder::codeStripe(const StripeLines& lines, bool firstStripe, ChunkList& chunks) {
  CoderRegisters r{0x10000, 0, 11};
  CodeStream out{chunks, 0, -1};

  // LNTP here is "the line equals the line above". Before the image it counts
  // as not typical; at a later stripe it is that of the line above the stripe.
  bool previousLNTP = !firstStripe && linesEqual(lines.above1, lines.above2);
  const BYTE* above = lines.above1;
  const BYTE* line = lines.first;
  for (uint32_t y = 0; y < lines.count; ++y, above = line, line += lines.stride) {
    const bool LNTP = linesEqual(line, above);
    Encode(r, ST_[kTPBContext], LNTP == previousLNTP, out);  // SLNTP
    previousLNTP = LNTP;
    if (LNTP) continue;
    r = tx_ != 0 ? codeLine<true>(r, line, above, out) : codeLine<false>(r, line, above, out);
  }
  Flush(r, out);
  chunks.trimTrailingZeros();
  chunks.put(kESC);
  chunks.put(kSDNORM);
}

// The end of the white run that starts at byte k, whose eight pixels all have
// context 0: the first byte holding a pixel whose context or colour is not
// 0, never past the last byte (coded pixel by pixel for its padding). A pixel
// x has context 0 when it and the four before it are white, the line above is
// white from x-3 to x+2 (x+1 with a moved AT pixel), and the AT pixel x-tx is
// white. Pixels left of the image are white.
template <bool kMovedAT>
size_t StripeCoder::whiteRunEnd(const BYTE* line, const BYTE* above, size_t k) const {
  const size_t x0 = 8 * k;
  size_t end = nextBlack(line, x0 + 8);
  constexpr size_t kAboveReach = kMovedAT ? 1 : 2;  // the rightmost pixel read on the line above
  const size_t aboveBlack = nextBlack(above, x0 + 8 - 3);
  if (aboveBlack != kNoPixel) end = std::min(end, aboveBlack - kAboveReach);
  if (kMovedAT && tx_ >= kFirstFreeAtOffset) {
    // Pixels left of the run that an AT pixel of the run reads; those inside it are white.
    const size_t from = x0 + 8 > tx_ ? x0 + 8 - tx_ : 0;
    const size_t atBlack = nextBlack(line, from);
    if (atBlack < x0) end = std::min(end, atBlack + tx_);
  }
  return std::min(end >> 3, bytesPerLine_ - 1);
}

// The pixels of one line, left to right, in the two-line template:
//
//   line above:  x-3 x-2 x-1  x  x+1 [x+2]      context bits 9..4
//   this line:   x-4 x-3 x-2 x-1  ?             context bits 3..0
//
// [x+2] is the default AT pixel; a moved AT pixel (x-tx on this line) takes its
// bit 4 while the other five of the line above move up to bits 9..5. A copy of
// x-1 or x-3 in bit 4 would let pixel contexts reach the typical-prediction
// context 0x195, which jbigkit's decoder never does for those offsets.
//
// a holds bytes k-1, k, k+1 of the line above (pixel 8k+j at bit 15-j);
// c holds bytes k-1, k of this line (pixel 8k+j at bit 7-j). Pixels outside the
// image, left, right and past the width, read as 0.
//
// The registers come and go by value: nothing takes their address, so they
// stay in machine registers although the context states are bytes that could
// alias anything in memory. The members read in the loop are copied for the
// same reason.
template <bool kMovedAT>
CoderRegisters StripeCoder::codeLine(CoderRegisters r, const BYTE* line, const BYTE* above, CodeStream& out) {
  const size_t last = bytesPerLine_ - 1;
  const BYTE lastByteMask = lastByteMask_;
  const BYTE tx = tx_;
  ContextState* const ST = ST_;
  const auto aboveAt = [&](size_t k) -> uint32_t {
    if (k < last) return above[k];
    return k == last ? above[k] & lastByteMask : 0;
  };
  const auto codePixels = [&](uint32_t a, uint32_t c, uint32_t at, unsigned pixels) {
#pragma GCC unroll 8
    for (unsigned i = 0; i < pixels; ++i) {
      unsigned CX;
      if constexpr (kMovedAT)
        CX = ((a >> (14 - i)) & 0x1F) << 5 | ((at >> (7 - i)) & 1) << 4 | ((c >> (8 - i)) & 0xF);
      else
        CX = ((a >> (13 - i)) & 0x3F) << 4 | ((c >> (8 - i)) & 0xF);
      Encode(r, ST[CX], (c >> (7 - i)) & 1, out);
    }
  };

  uint32_t a = aboveAt(0);
  uint32_t c = 0;
  for (size_t k = 0; k <= last; ++k) {
    a = ((a << 8) | aboveAt(k + 1)) & 0xFFFFFF;
    c = ((c << 8) | (k < last ? line[k] : line[k] & lastByteMask)) & 0xFFFF;

    uint32_t at = 0;  // the AT pixels of the byte's eight pixels, leftmost in bit 7
    if constexpr (kMovedAT) {
      const int64_t base = static_cast<int64_t>(8 * k) - tx;
      // tx 1..4 name pixels the template already holds: no tenth pixel joins it, so the AT bit stays 0.
      if (tx >= kFirstFreeAtOffset && base > -8) {
        const int64_t kb = base >> 3;
        const unsigned off = static_cast<unsigned>(base & 7);
        const uint32_t w = (kb >= 0 ? static_cast<uint32_t>(line[kb]) << 8 : 0) | line[kb + 1];
        at = (w >> (8 - off)) & 0xFF;
      }
    }

    if (k == last) {
      codePixels(a, c, at, static_cast<unsigned>(width_ - 8 * last));
      break;
    }

    // White run: every context of the byte is 0 and every pixel is white, so
    // with MPS 0 in context 0 the eight decisions are MPS. While A stays at or
    // above 0x8000 none of them renormalises, so each only subtracts Qe and
    // leaves C and the state alone: subtracting 8 x Qe at once writes the same
    // code stream.
    const bool white = kMovedAT ? ((a & 0x7FF80) | (c & 0xFFF) | at) == 0 : ((a & 0x7FFC0) | (c & 0xFFF)) == 0;
    if (white && MpsOf(ST[0]) == 0) {
      // A run that goes on past the next byte is found by words and coded as
      // one stretch of context-0 MPS decisions, however many renormalise.
      if (line[k + 1] == 0 && k + 2 <= last && above[k + 2] == 0) {
        const size_t end = whiteRunEnd<kMovedAT>(line, above, k);
        r = EncodeMpsRun(r, ST[0], 8 * uint64_t{end - k}, out);
        // The registers as the loop leaves them before byte `end`: the run's bytes are white.
        a = aboveAt(end - 1) << 8 | aboveAt(end);
        c = 0;
        k = end - 1;
        continue;
      }
      const uint32_t eightQe = 8u * QeOf(ST[0]);
      if (r.A >= eightQe + 0x8000) {
        r.A -= eightQe;
        continue;
      }
    }
    codePixels(a, c, at, 8);
  }
  return r;
}

}  // namespace jbig
