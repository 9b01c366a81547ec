// A growable IStream over private memory, and the CopyTo body that every
// stream of this layer shares.

#include <cstring>
#include <new>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/com/stream_base.h"

HRESULT ZeStreamCopyTo(IStream* source, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                       ULARGE_INTEGER* written) {
  if (!target) return STG_E_INVALIDPOINTER;
  BYTE chunk[16384];
  ULONGLONG left = count.QuadPart, total_read = 0, total_written = 0;
  HRESULT hr = S_OK;
  while (left > 0) {
    ULONG want = left < sizeof chunk ? static_cast<ULONG>(left) : static_cast<ULONG>(sizeof chunk);
    ULONG got = 0;
    hr = source->Read(chunk, want, &got);
    if (FAILED(hr)) break;
    total_read += got;
    if (got == 0) break;
    ULONG put = 0;
    hr = target->Write(chunk, got, &put);
    total_written += put;
    if (FAILED(hr)) break;
    if (put != got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
    left -= got;
    if (got < want) break;
  }
  if (read) read->QuadPart = total_read;
  if (written) written->QuadPart = total_written;
  return FAILED(hr) ? hr : S_OK;
}

namespace {

class MemoryStream final : public ze::StreamBase {
 public:
  HRESULT Init(const void* initial, SIZE_T size) {
    try {
      if (initial && size) data_.assign(static_cast<const BYTE*>(initial), static_cast<const BYTE*>(initial) + size);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    if (pos_ < data_.size()) {
      ULONGLONG avail = data_.size() - pos_;
      n = avail < count ? static_cast<ULONG>(avail) : count;
      std::memcpy(buffer, data_.data() + pos_, n);
      pos_ += n;
    }
    if (read) *read = n;
    return S_OK;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if (count == 0) return S_OK;
    ULONGLONG end = pos_ + count;
    if (end < pos_ || end > kMaxSize) return STG_E_MEDIUMFULL;
    try {
      if (end > data_.size()) data_.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
    try {
      data_.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = data_.size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = nullptr;
    IStream* copy = nullptr;
    HRESULT hr = ZeCreateMemoryStream(data_.data(), data_.size(), &copy);
    if (FAILED(hr)) return hr;
    static_cast<MemoryStream*>(copy)->pos_ = pos_;
    *clone = copy;
    return S_OK;
  }

 protected:
  ULONGLONG Size() override { return data_.size(); }

 private:
  // The stream keeps its bytes in one block; keep it within what size_t
  // and a sane process can hold.
  static constexpr ULONGLONG kMaxSize = 1ull << 40;
  std::vector<BYTE> data_;
};

}  // namespace

HRESULT ZeCreateMemoryStream(const void* initial, SIZE_T size, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  auto* s = new (std::nothrow) MemoryStream();
  if (!s) return E_OUTOFMEMORY;
  HRESULT hr = s->Init(initial, size);
  if (FAILED(hr)) {
    s->Release();
    return hr;
  }
  *stream = s;
  return S_OK;
}
