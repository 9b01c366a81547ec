/*
 * Wraps a pipeline read stream for callers that expect a COM stream, forwarding reads and seeks to
 * the stream underneath. The position lives in that stream, not here, so measuring the size has to
 * move it and put it back. Stat and seeks from the end first call SettleSize, where the two
 * IStream kinds differ: one measures until the size holds still, the other keeps its first nonzero
 * measurement.
 */
#include "xpsripfilter/page/xps_stream_adapter.h"

#include <cstring>
#include <new>

#include "platform/sync/sync.h"

namespace wdkw {

namespace {
constexpr char16_t kStreamName[] = u"PrintReadStream";
}

CReadStreamAdapter::CReadStreamAdapter(IPrintReadStream* stream) : stream_(stream) {
  // Held with a reference: the adapter may outlive its caller's pointer.
  stream_->AddRef();
  CoFileTimeNow(&modified_);
  created_ = accessed_ = modified_;
}

CReadStreamAdapter::~CReadStreamAdapter() { stream_->Release(); }

HRESULT CReadStreamAdapter::Read(void* buffer, ULONG count, ULONG* read) {
  if (!buffer || !read) return E_POINTER;
  CoFileTimeNow(&accessed_);
  *read = 0;
  if (count == 0) return S_OK;
  BOOL end = FALSE;
  return stream_->ReadBytes(buffer, count, read, &end);
}

HRESULT CReadStreamAdapter::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  if (origin == STREAM_SEEK_END) SettleSize();
  ULONGLONG at = 0;
  HRESULT hr = stream_->Seek(move.QuadPart, origin, &at);
  if (SUCCEEDED(hr) && position) position->QuadPart = at;
  return hr;
}

HRESULT CReadStreamAdapter::Stat(STATSTG* stat, DWORD flags) {
  if (!stat) return E_POINTER;
  // Zeroing first leaves pwcsName null under STATFLAG_NONAME and on the out-of-memory return.
  std::memset(stat, 0, sizeof *stat);
  stat->cbSize.QuadPart = SettleSize();
  if (!(flags & STATFLAG_NONAME)) {
    // The caller owns this copy and frees it with CoTaskMemFree; sizeof includes the terminating
    // null.
    stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kStreamName));
    if (!stat->pwcsName) return E_OUTOFMEMORY;
    std::memcpy(stat->pwcsName, kStreamName, sizeof kStreamName);
  }
  stat->type = STGTY_STREAM;
  stat->mtime = modified_;
  stat->ctime = created_;
  stat->atime = accessed_;
  stat->grfMode = STGM_SHARE_DENY_WRITE;
  stat->grfLocksSupported = LOCK_WRITE;
  return S_OK;
}

// The position must be noted before the end seek loses it. A failure in any of the three seeks
// reports size 0.
HRESULT CReadStreamAdapter::MeasureSize(ULONGLONG* size) {
  ULONGLONG here = 0, end = 0;
  HRESULT hr = stream_->Seek(0, STREAM_SEEK_CUR, &here);
  if (SUCCEEDED(hr)) hr = stream_->Seek(0, STREAM_SEEK_END, &end);
  if (SUCCEEDED(hr)) hr = stream_->Seek(static_cast<LONGLONG>(here), STREAM_SEEK_SET, nullptr);
  *size = SUCCEEDED(hr) ? end : 0;
  return hr;
}

CXpsStreamToIStream* CXpsStreamToIStream::Create(IPrintReadStream* stream) {
  return stream ? new (std::nothrow) CXpsStreamToIStream(stream) : nullptr;
}

ULONGLONG CXpsStreamToIStream::SettleSize() {
  if (size_ != 0) return size_;
  // The part may still be growing while the filter before us writes it.
  ULONGLONG previous = 0;
  for (;;) {
    ULONGLONG size = 0;
    // A failed measurement stops the wait and hands back the last size seen, or 0 if there was
    // none.
    if (FAILED(MeasureSize(&size))) return size_;
    size_ = size;
    // previous starts at 0, so an empty stream is done after one round; 10, 20, 20 takes three.
    if (size == previous) return size_;
    previous = size;
    Sleep(1);
  }
}

HRESULT CTicketStreamToIStream::Create(IPrintReadStream* stream, IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  auto* adapter = new (std::nothrow) CTicketStreamToIStream(stream);
  if (!adapter) return E_OUTOFMEMORY;
  *out = adapter;
  return S_OK;
}

ULONGLONG CTicketStreamToIStream::SettleSize() {
  // A size of 0, from an empty stream or a failed measurement, does not count as known, so the
  // next call measures again.
  if (size_ == 0) MeasureSize(&size_);
  return size_;
}

HRESULT CXpsStreamToSequentialStream::Create(IPrintReadStream* stream, ISequentialStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  auto* adapter = new (std::nothrow) CXpsStreamToSequentialStream(stream);
  if (!adapter) return E_OUTOFMEMORY;
  *out = adapter;
  return S_OK;
}

HRESULT CXpsStreamToSequentialStream::Read(void* buffer, ULONG count, ULONG* read) {
  ULONG got = 0;
  BOOL end = FALSE;
  HRESULT hr = stream_->ReadBytes(buffer, count, &got, &end);
  // The count goes through a local, so read may be null here, unlike in CReadStreamAdapter::Read.
  if (read) *read = got;
  return hr;
}

}  // namespace wdkw
