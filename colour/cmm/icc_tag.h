#pragma once
// The contract every ICC tag type shares: read from a memory image or an open
// file, serialise back to profile bytes, write alone into a file.

#include <cstdint>

#include "colour/cmm/icc_utils.h"

class ICC_ttpBase {
 public:
  ICC_ttpBase() = default;
  virtual ~ICC_ttpBase() = default;
  ICC_ttpBase(const ICC_ttpBase&) = delete;
  ICC_ttpBase& operator=(const ICC_ttpBase&) = delete;

  // data/file/size as the tag directory hands them out: file -1 or 0 reads
  // the `size` bytes at data, any other file reads from its current position.
  // Bytes consumed, 0 when the tag is refused.
  uint32_t Read(const uint8_t* data, int file, uint32_t size) {
    ICC_Source src(data, file, size);
    return ReadFrom(src);
  }
  // The same from a window whose position is the tag's first byte; nothing
  // outside the window is read.
  virtual uint32_t ReadFrom(ICC_Source& src) = 0;
  // 0 when written, 1 when the file cannot be created.
  virtual int WriteFile(const char* path) const = 0;
  // The tag as it goes into a profile, released with delete[]; null when the
  // type does not serialise.
  virtual uint8_t* Serialize(uint32_t* outSize) const = 0;

  uint32_t WriteHeader(uint8_t* dst) const {
    ICC_StoreBE32(dst, typeSignature);
    ICC_StoreBE32(dst + 4, reserved);
    return 8;
  }
  uint32_t GetSize() const { return size; }
  uint32_t GetTypeSignature() const { return typeSignature; }
  uint32_t GetReserved() const { return reserved; }

 protected:
  // Reads the type signature and the reserved word; false when the signature
  // is not `expected` (nothing else is read then).
  bool ReadHeader(ICC_Source& src, uint32_t expected) {
    uint32_t sig = 0;
    if (!src.ReadU32(sig) || sig != expected) return false;
    if (!src.ReadU32(reserved)) return false;
    typeSignature = sig;
    return true;
  }

  uint32_t typeSignature = 0;
  uint32_t reserved = 0;
  uint32_t size = 0;
};

// Writes `n` bytes into a new file: 0, or 1 when the file cannot be created.
int ICC_WriteBytesToFile(const char* path, const uint8_t* bytes, uint32_t n);
