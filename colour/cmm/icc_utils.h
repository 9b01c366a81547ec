#pragma once
// ICC byte order, fixed-point numbers, colour encodings, matrices, sample
// sets, profile streams and the small string class of the profile layer.
// Profile data is big-endian (ICC.1); every value handed out is host order.

#include <cstddef>
#include <cstdint>

// Four-character signatures as 32-bit values ('desc' is 0x64657363).
constexpr uint32_t ICC_Sig(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

namespace icc_sig {
constexpr uint32_t kGray = ICC_Sig("GRAY"), kRgb = ICC_Sig("RGB "), kCmy = ICC_Sig("CMY "),
                   kCmyk = ICC_Sig("CMYK"), kLab = ICC_Sig("Lab "), kXyz = ICC_Sig("XYZ "),
                   kLuv = ICC_Sig("Luv "), k3Clr = ICC_Sig("3CLR"), k4Clr = ICC_Sig("4CLR"),
                   kAcsp = ICC_Sig("acsp");
}

// Explicit big-endian access to byte buffers.
inline uint16_t ICC_LoadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t ICC_LoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void ICC_StoreBE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void ICC_StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

void ICC_Swap16(uint16_t& v);
void ICC_Swap32(uint32_t& v);
uint32_t ICC_ReadBE32(const void* p);
void ICC_SignatureText(uint32_t signature, char out[5]);
float ICC_ReadS15Fixed16(const void* p);
float ICC_ReadS15Fixed16File(int fd);
void ICC_WriteS15Fixed16(float x, void* p);
float ICC_ReadU8Fixed8(const void* p);
int ICC_ChannelCount(uint32_t colourSpace);
float ICC_RoundFloat(float x);
float* ICC_StepPointer(float* p, int n);

// Colour encodings over buffers of four floats per pixel.
void ICC_EncodeLab16(const float* lab, uint16_t* out, int n);
void ICC_ScaleLab16(float* px, int n);
void ICC_EncodeLab8(const float* lab, uint8_t* out, int n);
void ICC_DecodeLab16(float* px, int n);
void ICC_DecodeLab8(const uint8_t* in, float* lab, int n);
void ICC_XYZFromCodes(float* px, int n, int precision);
void ICC_XYZToCodes(float* px, int n, int precision);

// Matrices (row-major).
void ICC_ApplyMatrix3(const float m[9], float* px, int n);
void ICC_MultiplyMatrix3d(const double a[3][3], const double b[3][3], double c[3][3]);
int ICC_InvertMatrix3(const float m[9], float inv[9]);
int ICC_InvertMatrix3d(const double m[3][3], double inv[3][3]);

// Sample sets; the caller frees the result with delete[].
float* ICC_MakePCSSamples(uint32_t pcs, int precision);
void ICC_FillXYZSamples(float* buffer, int precision);
void ICC_FillLabSamples(float* buffer, int precision);
float* ICC_MakeUnitGrid(int inputs, int points, int* outCount);
float* ICC_MakeDeviceGrid16(int inputs, int points, int* outCount);

// Low-level file streams; a descriptor of -1 or 0 means "memory image".
int ICC_OpenFile(const char* path);
void ICC_CloseFile(int fd);
long ICC_SeekSet(int fd, long offset);
long ICC_SeekCur(int fd, long delta);
int ICC_SeekCheck(int fd, long offset);
int ICC_Tell(int fd, long* position);
long ICC_ReadFile(int fd, void* buffer, uint32_t n);
long ICC_ReadSource(const void* pointer, int fd, void* buffer, uint32_t n);
uint32_t ICC_PeekSignature(int fd);

inline bool ICC_IsMemoryFd(int fd) { return fd == -1 || fd == 0; }

// The stream every profile and tag reader reads through: a window of `size`
// bytes either in a memory image or in an open file starting at `origin`.
// No read leaves the window, so a bad count or offset in the data becomes a
// refused read instead of a read past the profile.
class ICC_Source {
 public:
  ICC_Source() = default;
  // The tag-reader convention: fd -1 or 0 reads `size` bytes at `data`; any
  // other fd reads `size` bytes from the file's current position.
  ICC_Source(const uint8_t* data, int fd, uint32_t size);
  static ICC_Source Memory(const uint8_t* data, uint32_t size) { return ICC_Source(data, -1, size); }
  static ICC_Source FileAt(int fd, long origin, uint32_t size);

  bool IsFile() const { return !ICC_IsMemoryFd(fd_); }
  bool Valid() const { return valid_; }
  uint32_t Size() const { return size_; }
  uint32_t Position() const { return pos_; }
  uint32_t Remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  int Descriptor() const { return fd_; }
  const uint8_t* Data() const { return data_; }

  bool Read(void* dst, uint32_t n);
  bool ReadU8(uint8_t& v);
  bool ReadU16(uint16_t& v);
  bool ReadU32(uint32_t& v);
  bool ReadS15Fixed16(float& v);
  bool Skip(uint32_t n);
  bool SeekTo(uint32_t offset);
  // Reads the big-endian u32 at the position without consuming it; 0 when
  // fewer than four bytes remain.
  uint32_t PeekU32() const;
  // A window over [offset, end) of this one; invalid when offset lies beyond.
  ICC_Source From(uint32_t offset) const;
  // A window over [offset, offset + length) of this one, clipped to its end.
  ICC_Source Sub(uint32_t offset, uint32_t length) const;

 private:
  const uint8_t* data_ = nullptr;
  int fd_ = -1;
  long origin_ = 0;
  uint32_t size_ = 0;
  uint32_t pos_ = 0;
  bool valid_ = false;
};

class ICC_String {
 public:
  ICC_String() = default;
  virtual ~ICC_String();
  ICC_String(const ICC_String&) = delete;
  ICC_String& operator=(const ICC_String&) = delete;

  int Assign(const char* text);
  int Resize(uint32_t n);
  const char* Text() const { return text_; }
  char* Text() { return text_; }
  uint32_t Length() const { return length_; }
  char At(uint32_t i) const { return i < length_ ? text_[i] : 0; }
  void SetAt(uint32_t i, char c) {
    if (i < length_) text_[i] = c;
  }
  int CopyTo(ICC_String& other) const;

 private:
  char* text_ = nullptr;
  uint32_t length_ = 0;
};

// The D50 white of the profile connection space.
constexpr float kICC_D50[3] = {0.9642f, 1.0f, 0.8249f};

class ICC_ColorConversion {
 public:
  ICC_ColorConversion() : white_{kICC_D50[0], kICC_D50[1], kICC_D50[2]} {}
  virtual ~ICC_ColorConversion() = default;
  virtual uint32_t Serial() const = 0;
  const float* ConversionWhite() const { return white_; }

 protected:
  float white_[3];
};
