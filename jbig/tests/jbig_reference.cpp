/*
 * Encodes a plane stripe by stripe with adaptive arithmetic coding. EncodeWithReference turns each
 * line into one typical-prediction decision and, unless the line repeats the one above, one
 * decision per pixel under a 10-bit context. Coder narrows an interval for each decision and holds
 * bytes back while a carry could still change them. The adaptive states live on across stripes but
 * the Coder does not, so stripes are coded in order and each is flushed before its marker.
 */
#include "jbig/tests/jbig_reference.h"

#include <algorithm>

namespace jbigtest {
namespace {

// Qe, NMPS, NLPS, SWITCH: the probability estimation table of T.82.
constexpr uint32_t kTable[113][4] = {
    {0x5A1D, 1, 1, 1},    {0x2586, 2, 14, 0},   {0x1114, 3, 16, 0},   {0x080B, 4, 18, 0},   {0x03D8, 5, 20, 0},
    {0x01DA, 6, 23, 0},   {0x00E5, 7, 25, 0},   {0x006F, 8, 28, 0},   {0x0036, 9, 30, 0},   {0x001A, 10, 33, 0},
    {0x000D, 11, 35, 0},  {0x0006, 12, 9, 0},   {0x0003, 13, 10, 0},  {0x0001, 13, 12, 0},  {0x5A7F, 15, 15, 1},
    {0x3F25, 16, 36, 0},  {0x2CF2, 17, 38, 0},  {0x207C, 18, 39, 0},  {0x17B9, 19, 40, 0},  {0x1182, 20, 42, 0},
    {0x0CEF, 21, 43, 0},  {0x09A1, 22, 45, 0},  {0x072F, 23, 46, 0},  {0x055C, 24, 48, 0},  {0x0406, 25, 49, 0},
    {0x0303, 26, 51, 0},  {0x0240, 27, 52, 0},  {0x01B1, 28, 54, 0},  {0x0144, 29, 56, 0},  {0x00F5, 30, 57, 0},
    {0x00B7, 31, 59, 0},  {0x008A, 32, 60, 0},  {0x0068, 33, 62, 0},  {0x004E, 34, 63, 0},  {0x003B, 35, 32, 0},
    {0x002C, 9, 33, 0},   {0x5AE1, 37, 37, 1},  {0x484C, 38, 64, 0},  {0x3A0D, 39, 65, 0},  {0x2EF1, 40, 67, 0},
    {0x261F, 41, 68, 0},  {0x1F33, 42, 69, 0},  {0x19A8, 43, 70, 0},  {0x1518, 44, 72, 0},  {0x1177, 45, 73, 0},
    {0x0E74, 46, 74, 0},  {0x0BFB, 47, 75, 0},  {0x09F8, 48, 77, 0},  {0x0861, 49, 78, 0},  {0x0706, 50, 79, 0},
    {0x05CD, 51, 48, 0},  {0x04DE, 52, 50, 0},  {0x040F, 53, 50, 0},  {0x0363, 54, 51, 0},  {0x02D4, 55, 52, 0},
    {0x025C, 56, 53, 0},  {0x01F8, 57, 54, 0},  {0x01A4, 58, 55, 0},  {0x0160, 59, 56, 0},  {0x0125, 60, 57, 0},
    {0x00F6, 61, 58, 0},  {0x00CB, 62, 59, 0},  {0x00AB, 63, 61, 0},  {0x008F, 32, 61, 0},  {0x5B12, 65, 65, 1},
    {0x4D04, 66, 80, 0},  {0x412C, 67, 81, 0},  {0x37D8, 68, 82, 0},  {0x2FE8, 69, 83, 0},  {0x293C, 70, 84, 0},
    {0x2379, 71, 86, 0},  {0x1EDF, 72, 87, 0},  {0x1AA9, 73, 87, 0},  {0x174E, 74, 72, 0},  {0x1424, 75, 72, 0},
    {0x119C, 76, 74, 0},  {0x0F6B, 77, 74, 0},  {0x0D51, 78, 75, 0},  {0x0BB6, 79, 77, 0},  {0x0A40, 48, 77, 0},
    {0x5832, 81, 80, 1},  {0x4D1C, 82, 88, 0},  {0x438E, 83, 89, 0},  {0x3BDD, 84, 90, 0},  {0x34EE, 85, 91, 0},
    {0x2EAE, 86, 92, 0},  {0x299A, 87, 93, 0},  {0x2516, 71, 86, 0},  {0x5570, 89, 88, 1},  {0x4CA9, 90, 95, 0},
    {0x44D9, 91, 96, 0},  {0x3E22, 92, 97, 0},  {0x3824, 93, 99, 0},  {0x32B4, 94, 99, 0},  {0x2E17, 86, 93, 0},
    {0x56A8, 96, 95, 1},  {0x4F46, 97, 101, 0}, {0x47E5, 98, 102, 0}, {0x41CF, 99, 103, 0}, {0x3C3D, 100, 104, 0},
    {0x375E, 93, 99, 0},  {0x5231, 102, 105, 0}, {0x4C0F, 103, 106, 0}, {0x4639, 104, 107, 0}, {0x415E, 99, 103, 0},
    {0x5627, 106, 105, 1}, {0x50E7, 107, 108, 0}, {0x4B85, 103, 109, 0}, {0x5597, 109, 110, 0}, {0x504F, 107, 111, 0},
    {0x5A10, 111, 110, 1}, {0x5522, 109, 112, 0}, {0x59EB, 111, 112, 1},
};

// C is the interval's base and A its width; CT counts the shifts left to the next byte. B is the
// last byte not yet written (-1 for none), followed by SC held 0xFF bytes.
struct Coder {
  uint32_t A = 0x10000, C = 0, SC = 0;
  int CT = 11, B = -1;
  Bytes out;
  ReferenceEvents* events = nullptr;

  void count(bool carry) {
    if (events && SC) ++(carry ? events->carriesThroughHeldFF : events->heldFFWithoutCarry);
  }

  // A data 0xFF gets a stuffed 0x00, or a decoder would take it for the start of a marker.
  void write(unsigned b) {
    out.push_back(static_cast<uint8_t>(b));
    if (b == 0xFF) out.push_back(0x00);
  }
  // Bit 8 of temp is a carry into the waiting bytes: with B 0x41, SC 2 and temp 0x103, 42 00 00
  // goes out and B becomes 0x03.
  void byteOut() {
    const uint32_t temp = C >> 19;
    if (temp != 0xFF) count(temp > 0xFF);
    if (temp > 0xFF) {
      if (B >= 0) write(static_cast<unsigned>(B) + 1);
      for (; SC; --SC) out.push_back(0x00);
      B = static_cast<int>(temp & 0xFF);
    } else if (temp == 0xFF) {
      ++SC;
    } else {
      if (B >= 0) write(static_cast<unsigned>(B));
      for (; SC; --SC) out.insert(out.end(), {0xFF, 0x00});
      B = static_cast<int>(temp);
    }
    C &= 0x7FFFF;
  }
  // The expected symbol keeps the lower part, unless qe is the larger one. From a fresh coder in
  // state 0, two expected symbols take A to 0xA5E3, then 0x4BC6; that is below 0x5A1D, so C gains
  // 0x4BC6, A becomes 0x5A1D and one shift makes it 0xB43A.
  void encode(uint8_t& st, uint8_t& mps, unsigned pix) {
    const uint32_t qe = kTable[st][0];
    A -= qe;
    if (pix == mps) {
      if (A >= 0x8000) return;
      if (A < qe) {
        C += A;
        A = qe;
      }
      st = static_cast<uint8_t>(kTable[st][1]);
    } else {
      if (A >= qe) {
        C += A;
        A = qe;
      }
      // The switch flag belongs to the old state, so it is read before st changes.
      if (kTable[st][3]) mps = static_cast<uint8_t>(1 - mps);
      st = static_cast<uint8_t>(kTable[st][2]);
    }
    do {
      A <<= 1;
      C <<= 1;
      if (--CT == 0) {
        byteOut();
        CT = 8;
      }
    } while (A < 0x8000);
  }
  void flush() {
    // Picks the value inside the interval with the most low zero bits: C 0x12345 and A 0x9000 give
    // 0x10000, which is below C, hence 0x18000.
    const uint32_t temp = (A - 1 + C) & 0xFFFF0000u;
    C = temp < C ? temp + 0x8000 : temp;
    C <<= CT;
    count(C > 0x7FFFFFF);
    if (C > 0x7FFFFFF) {
      if (B >= 0) write(static_cast<unsigned>(B) + 1);
      for (; SC; --SC) out.push_back(0x00);
    } else {
      if (B >= 0) write(static_cast<unsigned>(B));
      for (; SC; --SC) out.insert(out.end(), {0xFF, 0x00});
    }
    // Final zero bytes are left out, since a decoder reads zeros past the data.
    if (C & 0x7FFF800) {
      write((C >> 19) & 0xFF);
      if (C & 0x7F800) write((C >> 11) & 0xFF);
    }
  }
};

}  // namespace

std::vector<Bytes> EncodeWithReference(const Plane& p, uint32_t l0, uint8_t tx, ReferenceEvents* events) {
  const auto pixel = [&](int64_t x, int64_t y) -> unsigned {
    if (x < 0 || y < 0 || x >= p.width) return 0;
    return (p.line(static_cast<uint32_t>(y))[x >> 3] >> (7 - (x & 7))) & 1;
  };
  const auto typical = [&](int64_t y) {  // the line equals the one above
    for (int64_t x = 0; x < p.width; ++x)
      if (pixel(x, y) != pixel(x, y - 1)) return false;
    return true;
  };
  uint8_t st[1024] = {}, mps[1024] = {};
  constexpr unsigned kTpContext = 0x195;
  std::vector<Bytes> stripes;
  for (uint32_t y0 = 0; y0 < p.height; y0 += l0) {
    Coder c;
    c.events = events;
    bool previous = y0 != 0 && typical(int64_t{y0} - 1);
    for (int64_t y = y0; y < std::min<int64_t>(int64_t{y0} + l0, p.height); ++y) {
      const bool lntp = typical(y);
      // Codes 1 when typicality is the same as for the line before, 0 when it flips; ordinary
      // pixels share this context.
      c.encode(st[kTpContext], mps[kTpContext], lntp == previous);
      previous = lntp;
      if (lntp) continue;
      for (int64_t x = 0; x < p.width; ++x) {
        unsigned cx = 0;
        if (tx == 0) {
          for (int d = -3; d <= 2; ++d) cx = cx << 1 | pixel(x + d, y - 1);
        } else {
          for (int d = -3; d <= 1; ++d) cx = cx << 1 | pixel(x + d, y - 1);
          // Offsets 1 to 4 are already in the context through the loop below, so they leave this
          // bit 0.
          cx = cx << 1 | (tx >= 5 ? pixel(x - tx, y) : 0);
        }
        for (int d = -4; d <= -1; ++d) cx = cx << 1 | pixel(x + d, y);
        c.encode(st[cx], mps[cx], pixel(x, y));
      }
    }
    c.flush();
    // Appended directly, since write would put 0x00 after the 0xFF and break the marker.
    c.out.insert(c.out.end(), {0xFF, 0x02});
    stripes.push_back(ApplyTrailingZeroRule(c.out));
  }
  return stripes;
}

}  // namespace jbigtest
