/*
 * Turns arithmetic-coded JPEG entropy data into binary decisions and builds DC, AC, lossless and
 * refinement values from them. InitDecoder must run at the start of an entropy segment. The value
 * decoders then call DecodeDecision with a statistics bin; it narrows the interval held in a_ and
 * c_, adapts the bin and pulls bytes through ByteIn. Bins persist between calls, so decisions have
 * to be taken in exactly the coded order. A source that runs dry travels up as -1, or as kFailed
 * from the two functions that return a difference.
 */
#include "xpsripfilter/image/jpeg_arithmetic.h"

#include <cstring>

#include "xpsripfilter/image/jpeg_byte_source.h"

namespace {

// T.81 Table D.2: Qe, next index after an LPS, after an MPS, switch-MPS flag;
// entry 113 is the fixed estimate used for signs and refinement bits.
struct QeEntry {
  uint16_t qe;
  uint8_t nlps, nmps, sw;
};
// Indexed by the low seven bits of a bin. The next-state columns stay within 0..113, so a bin that
// starts at zero cannot lead outside the table. Entry 113 leads back to itself and has no switch.
constexpr QeEntry kQe[114] = {
    {0x5A1D, 1, 1, 1},     {0x2586, 14, 2, 0},    {0x1114, 16, 3, 0},    {0x080B, 18, 4, 0},
    {0x03D8, 20, 5, 0},    {0x01DA, 23, 6, 0},    {0x00E5, 25, 7, 0},    {0x006F, 28, 8, 0},
    {0x0036, 30, 9, 0},    {0x001A, 33, 10, 0},   {0x000D, 35, 11, 0},   {0x0006, 9, 12, 0},
    {0x0003, 10, 13, 0},   {0x0001, 12, 13, 0},   {0x5A7F, 15, 15, 1},   {0x3F25, 36, 16, 0},
    {0x2CF2, 38, 17, 0},   {0x207C, 39, 18, 0},   {0x17B9, 40, 19, 0},   {0x1182, 42, 20, 0},
    {0x0CEF, 43, 21, 0},   {0x09A1, 45, 22, 0},   {0x072F, 46, 23, 0},   {0x055C, 48, 24, 0},
    {0x0406, 49, 25, 0},   {0x0303, 51, 26, 0},   {0x0240, 52, 27, 0},   {0x01B1, 54, 28, 0},
    {0x0144, 56, 29, 0},   {0x00F5, 57, 30, 0},   {0x00B7, 59, 31, 0},   {0x008A, 60, 32, 0},
    {0x0068, 62, 33, 0},   {0x004E, 63, 34, 0},   {0x003B, 32, 35, 0},   {0x002C, 33, 9, 0},
    {0x5AE1, 37, 37, 1},   {0x484C, 64, 38, 0},   {0x3A0D, 65, 39, 0},   {0x2EF1, 67, 40, 0},
    {0x261F, 68, 41, 0},   {0x1F33, 69, 42, 0},   {0x19A8, 70, 43, 0},   {0x1518, 72, 44, 0},
    {0x1177, 73, 45, 0},   {0x0E74, 74, 46, 0},   {0x0BFB, 75, 47, 0},   {0x09F8, 77, 48, 0},
    {0x0861, 78, 49, 0},   {0x0706, 79, 50, 0},   {0x05CD, 48, 51, 0},   {0x04DE, 50, 52, 0},
    {0x040F, 50, 53, 0},   {0x0363, 51, 54, 0},   {0x02D4, 52, 55, 0},   {0x025C, 53, 56, 0},
    {0x01F8, 54, 57, 0},   {0x01A4, 55, 58, 0},   {0x0160, 56, 59, 0},   {0x0125, 57, 60, 0},
    {0x00F6, 58, 61, 0},   {0x00CB, 59, 62, 0},   {0x00AB, 61, 63, 0},   {0x008F, 61, 32, 0},
    {0x5B12, 65, 65, 1},   {0x4D04, 80, 66, 0},   {0x412C, 81, 67, 0},   {0x37D8, 82, 68, 0},
    {0x2FE8, 83, 69, 0},   {0x293C, 84, 70, 0},   {0x2379, 86, 71, 0},   {0x1EDF, 87, 72, 0},
    {0x1AA9, 87, 73, 0},   {0x174E, 72, 74, 0},   {0x1424, 72, 75, 0},   {0x119C, 74, 76, 0},
    {0x0F6B, 74, 77, 0},   {0x0D51, 75, 78, 0},   {0x0BB6, 77, 79, 0},   {0x0A40, 77, 48, 0},
    {0x5832, 80, 81, 1},   {0x4D1C, 88, 82, 0},   {0x438E, 89, 83, 0},   {0x3BDD, 90, 84, 0},
    {0x34EE, 91, 85, 0},   {0x2EAE, 92, 86, 0},   {0x299A, 93, 87, 0},   {0x2516, 86, 71, 0},
    {0x5570, 88, 89, 1},   {0x4CA9, 95, 90, 0},   {0x44D9, 96, 91, 0},   {0x3E22, 97, 92, 0},
    {0x3824, 99, 93, 0},   {0x32B4, 99, 94, 0},   {0x2E17, 93, 86, 0},   {0x56A8, 95, 96, 1},
    {0x4F46, 101, 97, 0},  {0x47E5, 102, 98, 0},  {0x41CF, 103, 99, 0},  {0x3C3D, 104, 100, 0},
    {0x375E, 99, 93, 0},   {0x5231, 105, 102, 0}, {0x4C0F, 106, 103, 0}, {0x4639, 107, 104, 0},
    {0x415E, 103, 99, 0},  {0x5627, 105, 106, 1}, {0x50E7, 108, 107, 0}, {0x4B85, 109, 103, 0},
    {0x5597, 110, 109, 0}, {0x504F, 111, 107, 0}, {0x5A10, 110, 111, 1}, {0x5522, 112, 109, 0},
    {0x59EB, 112, 111, 1}, {0x5A1D, 113, 113, 0},
};

// The five DC contexts take four bins each, 0..19, so the magnitude bins start at 20.
constexpr int kDcX1 = 20;

}  // namespace

// Places the next data byte in bits 8..15 of c_, just below Cx; the shifts in DecodeDecision carry
// it up. Once a marker is held, the source is not read again and zeros go in, so the marker stays
// available to the marker scan.
int JpegDecArithmetic::ByteIn() {
  int b = 0;
  if (source_->heldMarker == 0) {
    b = source_->Next();
    if (b < 0) return -1;
    if (b == 0xFF) {
      // 0xFF 0x00 stands for a data byte 0xFF; repeated 0xFF bytes are fill and are skipped.
      int next = source_->Next();
      while (next == 0xFF) next = source_->Next();
      if (next < 0) return -1;
      if (next == 0) {
        b = 0xFF;
      } else {
        // A marker ends the entropy data: zeros are fed from here on.
        source_->heldMarker = next;
        b = 0;
      }
    }
  }
  // The low 16 bits are zero here, because the previous byte has been shifted out of them, so the
  // addition cannot carry into Cx.
  c_ += static_cast<uint32_t>(b) << 8;
  ct_ = 8;
  return 0;
}

int JpegDecArithmetic::InitDecoder(JpegByteSource* source) {
  source_ = source;
  source_->heldMarker = 0;
  // A zero byte is state 0 with MPS 0, so clearing is a full reset of the adaptive bins. The fixed
  // bin needs none, as it is never written.
  std::memset(previousDc_, 0, sizeof previousDc_);
  std::memset(dcStats_, 0, sizeof dcStats_);
  std::memset(acStats_, 0, sizeof acStats_);
  // T.81 INITDEC: the first two bytes fill Cx; A = 0x10000 (the interval 1.0).
  c_ = 0;
  // Bytes 0x12 and 0x34 leave c_ at 0x12340000. ct_ is then 0, so the first renormalisation shift
  // fetches the third byte.
  if (ByteIn() < 0) return -1;
  c_ <<= 8;
  if (ByteIn() < 0) return -1;
  c_ <<= 8;
  ct_ = 0;
  a_ = 0x10000;
  return 0;
}

int JpegDecArithmetic::HeldMarker() const { return source_ ? source_->heldMarker : 0; }

// Returns the decision 0 or 1, or -1 when a byte is needed and none comes. The MPS has the lower
// part of the interval, of size A - Qe. From a fresh bin, A drops from 0x10000 to 0xA5E3: a Cx
// below that returns 0 and leaves the bin alone; otherwise the answer is 1, the bin becomes 0x81
// (MPS 1, state 1) and A goes from 0x5A1D to 0xB43A in one shift.
int JpegDecArithmetic::DecodeDecision(uint8_t* bin) {
  int index = *bin & 0x7F;
  int mps = *bin >> 7;
  const QeEntry& e = kQe[index];
  uint32_t qe = e.qe;
  int d;
  a_ -= qe;
  uint32_t cx = c_ >> 16;
  if (cx < a_) {
    if (a_ >= 0x8000) return mps;
    // MPS path with renormalisation (conditional exchange).
    if (a_ < qe) {
      d = 1 - mps;
      if (e.sw) mps = 1 - mps;
      index = e.nlps;
    } else {
      d = mps;
      index = e.nmps;
    }
  } else {
    c_ -= a_ << 16;
    // When the lower part has shrunk below Qe, the two parts swap meaning, so the upper one now
    // stands for the MPS.
    if (a_ < qe) {
      d = mps;
      index = e.nmps;
    } else {
      d = 1 - mps;
      if (e.sw) mps = 1 - mps;
      index = e.nlps;
    }
    a_ = qe;
  }
  if (bin != &fixedBin_) *bin = static_cast<uint8_t>((mps << 7) | index);
  // Doubles A until it is at least 0x8000 again. C shifts in step, and a new byte is fetched
  // before the shift that needs it.
  do {
    if (ct_ == 0 && ByteIn() < 0) return -1;
    a_ <<= 1;
    c_ <<= 1;
    --ct_;
  } while (a_ < 0x8000);
  return d;
}

// 0 zero, 1 small positive, 2 small negative, 3 large positive, 4 large
// negative (T.81 F.1.4.4.1 and H.1.2).
int JpegDecArithmetic::Classify(int32_t d, int conditioning) const {
  int l = conditioning & 15, u = conditioning >> 4;
  int64_t lower = (l == 0) ? 0 : (int64_t{1} << (l - 1));
  int64_t upper = int64_t{1} << u;
  int64_t m = d < 0 ? -int64_t{d} : d;
  if (m <= lower) return 0;
  if (m <= upper) return d > 0 ? 1 : 2;
  return d > 0 ? 3 : 4;
}

// Magnitude category and bits after the first magnitude decision was 1:
// decisions at xFirst, xFirst + 1, ... double the bound (capped at 2^15), the
// bits below it share the bin 14 above the last one used.
int JpegDecArithmetic::DecodeMagnitude(uint8_t* stats, int first, int xFirst, int32_t* magnitude) {
  // With xFirst 20 and decisions 1, 1, 0, m becomes 4 and st 22; two more bits from bin 36 give v
  // = 4..7 and a magnitude of 5..8.
  int32_t m = 1;
  int st = first;
  if (xFirst >= 0) {
    st = xFirst;
    for (;;) {
      int d = DecodeDecision(&stats[st]);
      if (d < 0) return -1;
      if (d == 0) break;
      m <<= 1;
      if (m == 0x8000) break;
      ++st;
    }
  }
  int32_t v = m;
  st += 14;
  while (m >>= 1) {
    int d = DecodeDecision(&stats[st]);
    if (d < 0) return -1;
    if (d) v |= m;
  }
  *magnitude = v + 1;
  return 0;
}

// Uses the table last chosen by SelectTables. The context is the component's previous difference,
// not its DC value, so a zero difference is stored as well.
int32_t JpegDecArithmetic::DecodeDcDifference(int conditioning, int component) {
  uint8_t* stats = dcStats_[dcTable_];
  static constexpr int kS0[5] = {0, 4, 8, 12, 16};
  int s0 = kS0[Classify(previousDc_[component & 3], conditioning)];
  int d = DecodeDecision(&stats[s0]);
  if (d < 0) return kFailed;
  int32_t diff = 0;
  if (d) {
    int sign = DecodeDecision(&stats[s0 + 1]);
    if (sign < 0) return kFailed;
    int sp = s0 + 2 + sign;
    int first = DecodeDecision(&stats[sp]);
    if (first < 0) return kFailed;
    int32_t magnitude = 1;
    if (first) {
      if (DecodeMagnitude(stats, 0, kDcX1, &magnitude) < 0) return kFailed;
    }
    diff = sign ? -magnitude : magnitude;
  }
  previousDc_[component & 3] = diff;
  return diff;
}

int32_t JpegDecArithmetic::DecodeLosslessDifference(int conditioning, int32_t da, int32_t db, int table) {
  uint8_t* stats = dcStats_[table & 3];
  static constexpr int kCategory[5] = {0, 1, 2, 3, 4};
  int ca = kCategory[Classify(da, conditioning)];
  int cb = kCategory[Classify(db, conditioning)];
  // 25 contexts of four bins fill 0..99. The magnitude bins then run from 100 to at most 128, and
  // the second set starts at 129.
  int s0 = 4 * (5 * ca + cb);
  int d = DecodeDecision(&stats[s0]);
  if (d < 0) return kFailed;
  if (!d) return 0;
  int sign = DecodeDecision(&stats[s0 + 1]);
  if (sign < 0) return kFailed;
  int first = DecodeDecision(&stats[s0 + 2 + sign]);
  if (first < 0) return kFailed;
  int32_t magnitude = 1;
  if (first) {
    // Large |Db| has its own set of magnitude bins.
    int x1 = (cb >= 3) ? 129 : 100;
    if (DecodeMagnitude(stats, 0, x1, &magnitude) < 0) return kFailed;
  }
  return sign ? -magnitude : magnitude;
}

// ss must be at least 1, since the bins of coefficient k start at 3 * (k - 1). Only non-zero
// coefficients are written, so the caller clears the block first. Returns 0, or -1 on failure.
int JpegDecArithmetic::DecodeAcBand(int32_t* zigzag, int ss, int kx, int se, int table) {
  uint8_t* stats = acStats_[table & 3];
  for (int k = ss; k <= se; ++k) {
    int se3 = 3 * (k - 1);
    int d = DecodeDecision(&stats[se3]);
    if (d < 0) return -1;
    if (d) break;  // end of block
    // Skips zeros. End of block is not asked again inside a run, because a run that was begun
    // leads to a non-zero coefficient or to the end of the band.
    for (;;) {
      d = DecodeDecision(&stats[se3 + 1]);
      if (d < 0) return -1;
      if (d) break;
      if (++k > se) return 0;
      se3 += 3;
    }
    int sign = DecodeDecision(&fixedBin_);
    if (sign < 0) return -1;
    int st = se3 + 2;
    int32_t magnitude = 1;
    d = DecodeDecision(&stats[st]);
    if (d < 0) return -1;
    if (d) {
      // The second magnitude decision shares the bin of the first. Two ones lead to the bins from
      // 189 or 217, chosen by kx, for magnitudes of 3 and more.
      d = DecodeDecision(&stats[st]);
      if (d < 0) return -1;
      if (d) {
        int32_t m = 2;
        int x = (k <= kx) ? 189 : 217;
        for (;;) {
          d = DecodeDecision(&stats[x]);
          if (d < 0) return -1;
          if (d == 0) break;
          m <<= 1;
          if (m == 0x8000) break;
          ++x;
        }
        int32_t v = m;
        x += 14;
        while (m >>= 1) {
          d = DecodeDecision(&stats[x]);
          if (d < 0) return -1;
          if (d) v |= m;
        }
        magnitude = v + 1;
      } else {
        magnitude = 2;
      }
    }
    zigzag[k] = sign ? -magnitude : magnitude;
  }
  return 0;
}

int JpegDecArithmetic::DecodeAcRefinement(int32_t* zigzag, int ss, int se, int al, int table) {
  uint8_t* stats = acStats_[table & 3];
  const int32_t p1 = 1 << al;
  // The shift is done unsigned to avoid shifting a negative value left. For al = 2, p1 is 4 and m1
  // is -4.
  const int32_t m1 = static_cast<int32_t>(static_cast<uint32_t>(-1) << al);
  // End of block of the earlier stages: the last coefficient already non-zero.
  int kex = se;
  while (kex > 0 && zigzag[kex] == 0) --kex;
  for (int k = ss; k <= se; ++k) {
    int st = 3 * (k - 1);
    // Up to kex a non-zero coefficient is still to come, so the end-of-block decision is not coded
    // there and reading one would lose step with the stream.
    if (k > kex) {
      int d = DecodeDecision(&stats[st]);
      if (d < 0) return -1;
      if (d) break;
    }
    for (;;) {
      int32_t& coef = zigzag[k];
      if (coef != 0) {
        int d = DecodeDecision(&stats[st + 2]);
        if (d < 0) return -1;
        // The correction moves the value away from zero: with al = 1, 4 becomes 6 and -4 becomes
        // -6.
        if (d) coef += (coef < 0) ? m1 : p1;
        break;
      }
      int d = DecodeDecision(&stats[st + 1]);
      if (d < 0) return -1;
      if (d) {
        int sign = DecodeDecision(&fixedBin_);
        if (sign < 0) return -1;
        coef = sign ? m1 : p1;
        break;
      }
      st += 3;
      if (++k > se) return 0;
    }
  }
  return 0;
}

// Sets bit al of the two's complement value when the decision is 1. The OR suits negative values
// too, provided the bit was clear before.
int JpegDecArithmetic::DecodeRefinementBit(int32_t* coefficient, int al) {
  int d = DecodeDecision(&fixedBin_);
  if (d < 0) return -1;
  if (d) *coefficient |= (1 << al);
  return 0;
}
