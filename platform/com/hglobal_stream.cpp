// An IStream over a global memory object. The stream keeps its own logical
// size; the object only ever grows to hold it.

#include <cstring>
#include <new>

#include "platform/base/last_error.h"
#include "platform/com/stream.h"
#include "platform/com/stream_base.h"
#include "platform/memory/memory.h"

namespace {

class HGlobalStream final : public ze::StreamBase {
 public:
  HGlobalStream(HGLOBAL global, bool owns) : global_(global), owns_(owns), size_(GlobalSize(global)) {}

  HGLOBAL Global() const { return global_; }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    if (pos_ < size_) {
      ULONGLONG avail = size_ - pos_;
      n = avail < count ? static_cast<ULONG>(avail) : count;
      auto* data = static_cast<BYTE*>(GlobalLock(global_));
      if (!data) return STG_E_READFAULT;
      std::memcpy(buffer, data + pos_, n);
      GlobalUnlock(global_);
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
    if (end < pos_ || end > SIZE_MAX) return STG_E_MEDIUMFULL;
    if (end > size_) {
      HRESULT hr = Resize(end);
      if (FAILED(hr)) return hr;
    }
    auto* data = static_cast<BYTE*>(GlobalLock(global_));
    if (!data) return STG_E_WRITEFAULT;
    std::memcpy(data + pos_, buffer, count);
    GlobalUnlock(global_);
    pos_ = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > SIZE_MAX) return STG_E_MEDIUMFULL;
    return Resize(size.QuadPart);
  }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

 protected:
  ULONGLONG Size() override { return size_; }

 private:
  ~HGlobalStream() override {
    if (owns_) GlobalFree(global_);
  }

  // Grows the object as needed (zero-filled) and sets the logical size.
  HRESULT Resize(ULONGLONG size) {
    SIZE_T have = GlobalSize(global_);
    if (size > have) {
      // A fixed object moves and gets a new handle; a movable one keeps its own.
      HGLOBAL grown = GlobalReAlloc(global_, static_cast<SIZE_T>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!grown) return E_OUTOFMEMORY;
      global_ = grown;
    } else if (size > size_) {
      auto* data = static_cast<BYTE*>(GlobalLock(global_));
      if (data) {
        std::memset(data + size_, 0, static_cast<SIZE_T>(size - size_));
        GlobalUnlock(global_);
      }
    }
    size_ = size;
    return S_OK;
  }

  HGLOBAL global_;
  bool owns_;
  ULONGLONG size_;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL delete_on_release, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  bool made = false;
  if (!global) {
    global = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!global) return E_OUTOFMEMORY;
    made = true;
  } else {
    SetLastError(NO_ERROR);
    if (GlobalSize(global) == 0 && GetLastError() == ERROR_INVALID_HANDLE) return E_INVALIDARG;
  }
  auto* s = new (std::nothrow) HGlobalStream(global, delete_on_release != FALSE);
  if (!s) {
    if (made) GlobalFree(global);
    return E_OUTOFMEMORY;
  }
  *stream = s;
  return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* global) {
  if (!global) return E_INVALIDARG;
  *global = nullptr;
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  if (!s) return E_INVALIDARG;
  *global = s->Global();
  return S_OK;
}
