/*
 * Gathers the job's bytes in one block and hands them to the stream in larger writes. Append
 * flushes first when its bytes do not fit, and Flush rewinds to the start of the block, so the
 * bytes keep their order. Bytes still held at destruction are dropped.
 */
#include "xpsripfilter/records/output_buffer.h"

#include <cstring>
#include <new>

#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/records/pipeline_interfaces.h"

namespace zepxps {

namespace {
BYTE* AllocateBuffer(DWORD size) {
  auto* p = static_cast<BYTE*>(std::malloc(size ? size : 1));
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

COutputBuffer::COutputBuffer(IPrintWriteStream* stream) : stream_(stream) {
  buffer_.reset(AllocateBuffer(capacity_));
  write_ = buffer_.get();
  if (stream_) stream_->AddRef();
}

COutputBuffer::~COutputBuffer() {
  if (stream_) stream_->Release();
}

HRESULT COutputBuffer::Append(const void* bytes, DWORD count) {
  if (count > capacity_ - used_) Flush();
  // The block is replaced only while empty, so no old bytes need copying: appending 300000 bytes
  // after 1000 flushes the 1000, then allocates 300000.
  if (used_ == 0 && count > capacity_) {
    buffer_.reset(AllocateBuffer(count));
    capacity_ = count;
    write_ = buffer_.get();
  }
  if (count) {
    std::memcpy(write_, bytes, count);
    write_ += count;
    used_ += count;
  }
  return S_OK;
}

HRESULT COutputBuffer::Append(const char* text) {
  return Append(text, static_cast<DWORD>(std::strlen(text)));
}

HRESULT COutputBuffer::Flush() {
  if (used_ == 0) return S_OK;
  FilterTrace(kTraceOutputFlush, used_);
  if (stream_) {
    ULONG written = 0;
    stream_->WriteBytes(buffer_.get(), used_, &written);
  }
  write_ = buffer_.get();
  used_ = 0;
  return S_OK;
}

}  // namespace zepxps
