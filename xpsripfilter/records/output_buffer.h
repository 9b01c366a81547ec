#pragma once
// The one buffer every byte of the job goes through on its way to the
// pipeline's write stream.

#include <cstdlib>
#include <memory>

#include "platform/base/types.h"

struct IPrintWriteStream;

namespace zepxps {

constexpr DWORD kOutputBufferSize = 204800;

class COutputBuffer {
 public:
  // Holds its own reference to the stream.
  explicit COutputBuffer(IPrintWriteStream* stream);
  ~COutputBuffer();  // no flush: the owner flushes first
  COutputBuffer(const COutputBuffer&) = delete;
  COutputBuffer& operator=(const COutputBuffer&) = delete;

  // Flushes when the bytes do not fit; an empty buffer grows to hold a single
  // larger append (it never shrinks back). Always succeeds.
  HRESULT Append(const void* bytes, DWORD count);
  HRESULT Append(const char* text);
  // Writes what is held; the stream's answer is not looked at.
  HRESULT Flush();

  DWORD Capacity() const { return capacity_; }
  DWORD Used() const { return used_; }

 private:
  struct FreeDeleter {
    void operator()(BYTE* p) const { std::free(p); }
  };
  std::unique_ptr<BYTE, FreeDeleter> buffer_;
  BYTE* write_ = nullptr;
  DWORD used_ = 0;
  DWORD capacity_ = kOutputBufferSize;
  IPrintWriteStream* stream_ = nullptr;
};

}  // namespace zepxps
