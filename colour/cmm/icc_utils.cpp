/*
 * Supplies the low-level work under the profile layer: converting numbers, Lab and XYZ codes and
 * 3x3 matrices, generating sample grids, and reading bytes from memory or a file. Pixel buffers
 * hold four values per pixel, so the loops step by four even where three channels carry colour.
 * Reads through ICC_Source go to Read, which checks the window before it copies or seeks, and Sub
 * and From cut smaller windows that share the same bytes or descriptor. Sample sets come back as
 * new arrays that the caller owns, with null for refused arguments or lack of memory.
 */
#include "colour/cmm/icc_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <new>

// The shifts are done in int, and the cast drops what lands above bit 15: 0x1234 becomes 0x3412.
void ICC_Swap16(uint16_t& v) { v = uint16_t((v >> 8) | (v << 8)); }

void ICC_Swap32(uint32_t& v) {
  v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Null reads as 0 here, while ICC_ReadS15Fixed16 and ICC_ReadU8Fixed8 need a valid pointer.
uint32_t ICC_ReadBE32(const void* p) {
  return p ? ICC_LoadBE32(static_cast<const uint8_t*>(p)) : 0;
}

void ICC_SignatureText(uint32_t signature, char out[5]) {
  for (int i = 0; i < 4; ++i) out[i] = char(signature >> (24 - 8 * i));
  out[4] = 0;
}

float ICC_ReadS15Fixed16(const void* p) {
  int32_t v = int32_t(ICC_LoadBE32(static_cast<const uint8_t*>(p)));
  // A double holds any 32-bit integer exactly, so rounding happens once, in the final cast.
  // 0x0000F6D6 is 63190 and gives about 0.9642; 0xFFFF8000 is -32768 and gives -0.5.
  return float(double(v) * (1.0 / 65536.0));
}

float ICC_ReadS15Fixed16File(int fd) {
  uint8_t b[4] = {0, 0, 0, 0};
  // The count is ignored: bytes that do not arrive stay zero, so a failed read gives 0.0, just
  // like a stored zero.
  ICC_ReadFile(fd, b, 4);
  int32_t v = int32_t(ICC_LoadBE32(b));
  return float(v) * (1.0f / 65536.0f);
}

void ICC_WriteS15Fixed16(float x, void* p) {
  // Rounds up to the next code, not to the nearest: 0.9642 x 65536 is about 63189.8 and is stored
  // as 63190.
  float v = std::ceil(x * 65536.0f);
  // Out of range (NaN included): the destination keeps what it held.
  if (!(v < 2147483648.0f && v >= -2147483648.0f)) return;
  // Going through int32_t gives negative values their two's complement bits; casting a negative
  // float straight to uint32_t is undefined.
  ICC_StoreBE32(static_cast<uint8_t*>(p), uint32_t(int32_t(v)));
}

// 0x0233 is 563, which gives 563 / 256 = 2.19921875.
float ICC_ReadU8Fixed8(const void* p) {
  return float(ICC_LoadBE16(static_cast<const uint8_t*>(p))) / 256.0f;
}

int ICC_ChannelCount(uint32_t cs) {
  using namespace icc_sig;
  switch (cs) {
    case kGray:
      return 1;
    case ICC_Sig("2CLR"):
      return 2;
    case kXyz: case kLab: case kLuv: case ICC_Sig("YCbr"): case ICC_Sig("Yxy "):
    case kRgb: case ICC_Sig("HSV "): case ICC_Sig("HLS "): case kCmy: case k3Clr:
      return 3;
    case kCmyk: case k4Clr:
      return 4;
    default:
      // An unlisted colour space yields 0, so check the result before dividing by it or sizing a
      // buffer with it.
      return 0;
  }
}

// For x of zero or more this rounds halves up, 2.5 to 3. The sum is taken in double because in
// float 0.49999997 + 0.5 would round to 1.
float ICC_RoundFloat(float x) { return float(std::trunc(double(x) + 0.5)); }

float* ICC_StepPointer(float* p, int n) { return n > 0 ? p + n : p; }

// ---- encodings -------------------------------------------------------------

void ICC_EncodeLab16(const float* lab, uint16_t* out, int n) {
  for (int i = 0; i < n; ++i, lab += 4, out += 4) {
    float L = lab[0];
    out[0] = L <= 0.0f ? 0 : L >= 100.0f ? 65535 : uint16_t(L * 655.35f + 0.5f);
    for (int c = 1; c < 3; ++c) {
      float v = lab[c];
      // Zero sits at code 32768 with 256 codes per unit. 127.99609375 is 65535 / 256 - 128, the
      // last value that fits; without the two limits the cast would leave the 16-bit range.
      out[c] = v <= -128.0f ? 0 : v >= 127.99609375f ? 65535 : uint16_t((v + 128.0f) * 256.0f + 0.5f);
    }
    out[3] = 0;
  }
}

// Uses the ranges and limits of ICC_EncodeLab16 but works in place and does not round, so
// fractions of a code survive for later float arithmetic.
void ICC_ScaleLab16(float* px, int n) {
  for (int i = 0; i < n; ++i, px += 4) {
    float L = px[0];
    px[0] = L <= 0.0f ? 0.0f : L >= 100.0f ? 65535.0f : L * 655.35f;
    for (int c = 1; c < 3; ++c) {
      float v = px[c];
      px[c] = v <= -128.0f ? 0.0f : v >= 127.99609375f ? 65535.0f : (v + 128.0f) * 256.0f;
    }
    px[3] = 0.0f;
  }
}

void ICC_EncodeLab8(const float* lab, uint8_t* out, int n) {
  for (int i = 0; i < n; ++i, lab += 4, out += 4) {
    float L = lab[0];
    out[0] = L <= 0.0f ? 0 : L >= 100.0f ? 255 : uint8_t(L * 2.55f + 0.5f);
    for (int c = 1; c < 3; ++c) {
      float v = lab[c];
      // One code per unit with zero at 128, so 10 becomes 138. The top is 127, since 127 + 128
      // already gives 255.
      out[c] = v <= -128.0f ? 0 : v >= 127.0f ? 255 : uint8_t(v + 128.0f + 0.5f);
    }
    out[3] = 0;
  }
}

void ICC_DecodeLab16(float* px, int n) {
  for (int i = 0; i < n; ++i, px += 4) {
    // The factor is 100 / 65535, which undoes the L scaling of ICC_ScaleLab16. Nothing is clamped
    // here.
    px[0] = px[0] * 0.0015259022f;
    px[1] = px[1] / 256.0f - 128.0f;
    px[2] = px[2] / 256.0f - 128.0f;
    px[3] = 0.0f;
  }
}

void ICC_DecodeLab8(const uint8_t* in, float* lab, int n) {
  for (int i = 0; i < n; ++i, in += 4, lab += 4) {
    // The factor is 100 / 255, so code 255 returns to L = 100.
    lab[0] = float(in[0]) * 0.39215687f;
    lab[1] = float(in[1]) - 128.0f;
    lab[2] = float(in[2]) - 128.0f;
    lab[3] = 0.0f;
  }
}

// Code 32768 stands for 1.0 with precision 2, and code 128 with any other precision. The top
// values are 65535 / 32768 and 255 / 128, rounded.
void ICC_XYZFromCodes(float* px, int n, int precision) {
  const bool wide = precision == 2;
  for (int i = 0; i < n; ++i, px += 4) {
    for (int c = 0; c < 3; ++c) {
      float v = px[c];
      if (wide)
        px[c] = v >= 65535.0f ? 1.999969f : v <= 0.0f ? 0.0f : v / 32768.0f;
      else
        px[c] = v >= 255.0f ? 1.992188f : v <= 0.0f ? 0.0f : v / 128.0f;
    }
    px[3] = 0.0f;
  }
}

// Reverses ICC_XYZFromCodes without rounding to whole codes: 0.9642 at precision 2 becomes about
// 31594.9. The fourth float is left as it was.
void ICC_XYZToCodes(float* px, int n, int precision) {
  const bool wide = precision == 2;
  for (int i = 0; i < n; ++i, px += 4) {
    for (int c = 0; c < 3; ++c) {
      float v = px[c];
      if (wide)
        px[c] = v >= 1.999969f ? 65535.0f : v <= 0.0f ? 0.0f : v * 32768.0f;
      else
        px[c] = v >= 1.992188f ? 255.0f : v <= 0.0f ? 0.0f : v * 128.0f;
    }
  }
}

// ---- matrices --------------------------------------------------------------

void ICC_ApplyMatrix3(const float m[9], float* px, int n) {
  for (int i = 0; i < n; ++i, px += 4) {
    // All three inputs are saved first because the results overwrite them in the same pixel.
    float x = px[0], y = px[1], z = px[2];
    px[0] = m[0] * x + m[1] * y + m[2] * z;
    px[1] = m[3] * x + m[4] * y + m[5] * z;
    px[2] = m[6] * x + m[7] * y + m[8] * z;
    px[3] = 0.0f;
  }
}

void ICC_MultiplyMatrix3d(const double a[3][3], const double b[3][3], double c[3][3]) {
  // The product is built in a temporary so that c may be the same array as a or b.
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  std::memcpy(c, r, sizeof r);
}

namespace {

// Adjugate-over-determinant inversion shared by both precisions.
template <typename T, typename Get, typename Put>
int InvertBySarrus(Get m, Put out) {
  T det = m(0, 0) * m(1, 1) * m(2, 2) + m(0, 1) * m(1, 2) * m(2, 0) + m(0, 2) * m(1, 0) * m(2, 1) -
          m(0, 2) * m(1, 1) * m(2, 0) - m(0, 0) * m(1, 2) * m(2, 1) - m(0, 1) * m(1, 0) * m(2, 2);
  // Only a determinant of exactly zero counts as singular. The output is then the identity, so it
  // is filled on both paths, and the return value of 1 is the sole sign of failure.
  if (det == T(0)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out(i, j, i == j ? T(1) : T(0));
    return 1;
  }
  T cof[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Picks the two rows other than i in ascending order: 1 and 2 for 0, 0 and 2 for 1, 0 and 1
      // for 2. The order matters, because swapping them would flip the sign of the minor.
      int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2;
      int c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
      T minor = m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
      cof[i][j] = ((i + j) & 1) ? -minor : minor;
    }
  }
  // The swapped indices turn the cofactors into the adjugate. For diag(2, 4, 5) the determinant is
  // 40 and the first cofactor 20, giving 0.5.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out(i, j, cof[j][i] / det);
  return 0;
}

}  // namespace

int ICC_InvertMatrix3(const float m[9], float inv[9]) {
  float src[9];
  std::memcpy(src, m, sizeof src);  // allows inv == m
  return InvertBySarrus<float>([&](int r, int c) { return src[3 * r + c]; },
                               [&](int r, int c, float v) { inv[3 * r + c] = v; });
}

int ICC_InvertMatrix3d(const double m[3][3], double inv[3][3]) {
  double src[3][3];
  std::memcpy(src, m, sizeof src);
  return InvertBySarrus<double>([&](int r, int c) { return src[r][c]; },
                                [&](int r, int c, double v) { inv[r][c] = v; });
}

// ---- sample sets -----------------------------------------------------------

namespace {

// 17 x 17 x 17 points, which matches the blocks of FillPcsOrder: 4096 + 3 x 256 + 3 x 16 + 1.
constexpr int kPcsSamples = 4913;

// Writes the 17^3 points in the order the table builders expect: the 16^3
// regular block first, then the faces, edges and corner at the top value.
void FillPcsOrder(float* out, const float s1[17], const float s2[17], const float s3[17]) {
  auto put = [&](float a, float b, float c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = 0.0f;
    out += 4;
  };
  // The first channel varies fastest. Index 16 is kept out of the loops and handled by the later
  // blocks, so no grid position is written twice.
  for (int k3 = 0; k3 < 16; ++k3)
    for (int k2 = 0; k2 < 16; ++k2)
      for (int k1 = 0; k1 < 16; ++k1) put(s1[k1], s2[k2], s3[k3]);
  for (int k3 = 0; k3 < 16; ++k3)
    for (int k2 = 0; k2 < 16; ++k2) put(s1[16], s2[k2], s3[k3]);
  for (int k3 = 0; k3 < 16; ++k3)
    for (int k1 = 0; k1 < 16; ++k1) put(s1[k1], s2[16], s3[k3]);
  for (int k2 = 0; k2 < 16; ++k2)
    for (int k1 = 0; k1 < 16; ++k1) put(s1[k1], s2[k2], s3[16]);
  for (int k3 = 0; k3 < 16; ++k3) put(s1[16], s2[16], s3[k3]);
  for (int k2 = 0; k2 < 16; ++k2) put(s1[16], s2[k2], s3[16]);
  for (int k1 = 0; k1 < 16; ++k1) put(s1[k1], s2[16], s3[16]);
  put(s1[16], s2[16], s3[16]);
}

}  // namespace

void ICC_FillXYZSamples(float* buffer, int precision) {
  const float top = precision == 2 ? 1.999969f : 1.992188f;
  float s[17];
  for (int k = 0; k < 16; ++k) s[k] = float(k) * top / 16.0f;
  s[16] = top;
  FillPcsOrder(buffer, s, s, s);
}

void ICC_FillLabSamples(float* buffer, int precision) {
  // 100.390625 is 100 x 65535 / 65280, the top of the 16-bit Lab encoding in which 0xFF00 means L
  // = 100.
  const float topL = precision == 1 ? 100.0f : 100.390625f;
  const float topAB = precision == 1 ? 127.0f : 127.99609375f;
  float l[17], ab[17];
  for (int k = 0; k < 16; ++k) {
    l[k] = float(k) * topL / 16.0f;
    // Spreads 16 equal steps from -128 to the top value. At precision 1 a step is 255 / 16 =
    // 15.9375, so index 8 is -0.5 and not the neutral 0.
    ab[k] = -128.0f + float(k) * (topAB + 128.0f) / 16.0f;
  }
  l[16] = topL;
  ab[16] = topAB;
  FillPcsOrder(buffer, l, ab, ab);
}

float* ICC_MakePCSSamples(uint32_t pcs, int precision) {
  if ((pcs != icc_sig::kXyz && pcs != icc_sig::kLab) || (precision != 1 && precision != 2))
    return nullptr;
  float* buf = new (std::nothrow) float[kPcsSamples * 4];
  if (!buf) return nullptr;
  if (pcs == icc_sig::kXyz)
    ICC_FillXYZSamples(buf, precision);
  else
    ICC_FillLabSamples(buf, precision);
  return buf;
}

namespace {

template <typename Digit>
float* MakeGrid(int inputs, int points, int* outCount, Digit digit) {
  int count = 1;
  for (int i = 0; i < inputs; ++i) count *= points;
  float* buf = new (std::nothrow) float[size_t(count) * 4];
  if (!buf) return nullptr;
  for (int s = 0; s < count; ++s) {
    float* px = buf + size_t(s) * 4;
    // With three inputs this zero stays as padding; with four the loop below overwrites it.
    px[3] = 0.0f;
    int rest = s;
    // Splits s into digits of base points, the last channel varying fastest, the reverse of
    // FillPcsOrder. With 3 inputs and 17 points, s = 18 gives digits 0, 1, 1.
    for (int ch = inputs - 1; ch >= 0; --ch) {
      px[ch] = digit(rest % points);
      rest /= points;
    }
  }
  // Written only on success, so read the count only after a non-null result.
  if (outCount) *outCount = count;
  return buf;
}

}  // namespace

float* ICC_MakeUnitGrid(int inputs, int points, int* outCount) {
  // At least two points are needed, since top would otherwise be zero and the digits would be
  // divided by it.
  if ((inputs != 3 && inputs != 4) || points < 2) return nullptr;
  const float top = float(points - 1);
  return MakeGrid(inputs, points, outCount, [top](int d) { return float(d) / top; });
}

float* ICC_MakeDeviceGrid16(int inputs, int points, int* outCount) {
  if ((inputs != 3 && inputs != 4) || (points != 17 && points != 33)) return nullptr;
  // Either step times the last index gives 65536, one more than 16 bits hold, hence the clamp to
  // 65535 below.
  const int step = points == 17 ? 4096 : 2048;
  return MakeGrid(inputs, points, outCount, [step](int d) {
    int v = d * step;
    return float(v > 65535 ? 65535 : v);
  });
}

// ---- streams ---------------------------------------------------------------

int ICC_OpenFile(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  return fd < 0 ? -1 : fd;
}

void ICC_CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

long ICC_SeekSet(int fd, long offset) {
  // A negative descriptor reports position 0 instead of an error, so ICC_SeekCheck on one succeeds
  // only for offset 0.
  if (fd < 0) return 0;
  off_t r = ::lseek(fd, offset, SEEK_SET);
  return r < 0 ? -1 : long(r);
}

long ICC_SeekCur(int fd, long delta) {
  if (fd < 0) return 0;
  off_t r = ::lseek(fd, delta, SEEK_CUR);
  return r < 0 ? -1 : long(r);
}

int ICC_SeekCheck(int fd, long offset) { return ICC_SeekSet(fd, offset) == offset ? 0 : -1; }

int ICC_Tell(int fd, long* position) {
  *position = ICC_SeekCur(fd, 0);
  return *position == -1 ? -1 : 0;
}

long ICC_ReadFile(int fd, void* buffer, uint32_t n) {
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  long got = 0;
  // read may deliver fewer bytes than asked for, so it is repeated until n arrive or the file
  // ends. An error after some bytes returns the short count; -1 means nothing was read. Callers
  // must compare the result with n.
  while (got < long(n)) {
    ssize_t r = ::read(fd, dst + got, n - size_t(got));
    if (r < 0) return got ? got : -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

long ICC_ReadSource(const void* pointer, int fd, void* buffer, uint32_t n) {
  if (!ICC_IsMemoryFd(fd)) return ICC_ReadFile(fd, buffer, n);
  if (!pointer) return -1;
  // Nothing here knows the size of the image, so the caller must guarantee n bytes at pointer.
  std::memcpy(buffer, pointer, n);
  return long(n);
}

uint32_t ICC_PeekSignature(int fd) {
  uint8_t b[4] = {0, 0, 0, 0};
  long got = ICC_ReadFile(fd, b, 4);
  // Steps back by what was actually read, so the position is restored near the end of the file
  // too; missing bytes count as zero.
  if (got > 0) ICC_SeekCur(fd, -got);
  return ICC_LoadBE32(b);
}

// ---- ICC_Source ------------------------------------------------------------

ICC_Source::ICC_Source(const uint8_t* data, int fd, uint32_t size) : data_(data), fd_(fd), size_(size) {
  if (ICC_IsMemoryFd(fd)) {
    fd_ = -1;
    valid_ = data != nullptr;
  } else {
    // The position at construction becomes offset 0 of the window. A descriptor that cannot seek,
    // such as a pipe, makes the window invalid.
    origin_ = ICC_SeekCur(fd, 0);
    valid_ = origin_ >= 0;
  }
}

ICC_Source ICC_Source::FileAt(int fd, long origin, uint32_t size) {
  ICC_Source s;
  s.fd_ = fd;
  s.origin_ = origin;
  s.size_ = size;
  s.valid_ = fd > 0 && origin >= 0;
  return s;
}

bool ICC_Source::Read(void* dst, uint32_t n) {
  // Comparing n with what remains, not pos_ + n with size_, avoids a 32-bit wrap for huge counts.
  if (!valid_ || n > Remaining()) return false;
  if (n == 0) return true;
  if (!IsFile()) {
    std::memcpy(dst, data_ + pos_, n);
  } else {
    long at = origin_ + long(pos_);
    // Seeks before each read because several windows may share one descriptor and move its
    // position. pos_ advances only after full success, though dst may already be partly filled on
    // failure.
    if (ICC_SeekSet(fd_, at) != at || ICC_ReadFile(fd_, dst, n) != long(n)) return false;
  }
  pos_ += n;
  return true;
}

bool ICC_Source::ReadU8(uint8_t& v) { return Read(&v, 1); }

bool ICC_Source::ReadU16(uint16_t& v) {
  uint8_t b[2];
  if (!Read(b, 2)) return false;
  v = ICC_LoadBE16(b);
  return true;
}

bool ICC_Source::ReadU32(uint32_t& v) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  v = ICC_LoadBE32(b);
  return true;
}

bool ICC_Source::ReadS15Fixed16(float& v) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  v = ICC_ReadS15Fixed16(b);
  return true;
}

bool ICC_Source::Skip(uint32_t n) {
  if (!valid_ || n > Remaining()) return false;
  pos_ += n;
  return true;
}

bool ICC_Source::SeekTo(uint32_t offset) {
  if (!valid_ || offset > size_) return false;
  pos_ = offset;
  return true;
}

uint32_t ICC_Source::PeekU32() const {
  // Only the copy's position moves. The file position may move as well, which is harmless to later
  // window reads since Read seeks first.
  ICC_Source probe = *this;
  uint32_t v = 0;
  return probe.ReadU32(v) ? v : 0;
}

ICC_Source ICC_Source::From(uint32_t offset) const {
  // An offset equal to the size gives a valid empty window; a larger one is turned down by Sub.
  return Sub(offset, offset <= size_ ? size_ - offset : 0);
}

ICC_Source ICC_Source::Sub(uint32_t offset, uint32_t length) const {
  ICC_Source s;
  if (!valid_ || offset > size_) return s;
  s.data_ = data_ ? data_ + offset : nullptr;
  s.fd_ = fd_;
  s.origin_ = origin_ + long(offset);
  // offset counts from the start of this window, not from pos_. With size 100, offset 40 and
  // length 80 the result is 60 bytes; subtracting avoids overflow in offset + length.
  s.size_ = length <= size_ - offset ? length : size_ - offset;
  s.valid_ = true;
  return s;
}

// ---- ICC_String ------------------------------------------------------------

ICC_String::~ICC_String() { delete[] text_; }

int ICC_String::Assign(const char* text) {
  size_t len = text ? std::strlen(text) : 0;
  // The old buffer goes before the copy is made, so text must not point into this string. Null is
  // stored as an empty string, and the length leaves out the terminating zero.
  delete[] text_;
  text_ = new (std::nothrow) char[len + 1];
  if (!text_) {
    length_ = 0;
    return 1;
  }
  if (len) std::memcpy(text_, text, len);
  text_[len] = 0;
  length_ = uint32_t(len);
  return 0;
}

int ICC_String::Resize(uint32_t n) {
  if (n == 0) {
    delete[] text_;
    text_ = nullptr;
    length_ = 0;
    return 0;
  }
  // The extra zeroed byte keeps the text terminated whatever is written to the n counted bytes. On
  // failure the old text is kept.
  char* fresh = new (std::nothrow) char[size_t(n) + 1]();
  if (!fresh) return 1;
  if (text_) {
    // Only the text up to its first zero is carried over, cut to n: "abc" resized to 2 becomes
    // "ab".
    size_t keep = std::strlen(text_) + 1;
    std::memcpy(fresh, text_, keep < n ? keep : n);
  }
  delete[] text_;
  text_ = fresh;
  length_ = n;
  return 0;
}

int ICC_String::CopyTo(ICC_String& other) const {
  if (other.Resize(length_)) return 1;
  // Copies by length, not as text, so bytes behind an embedded zero are kept.
  if (length_) std::memcpy(other.text_, text_, length_);
  return 0;
}
