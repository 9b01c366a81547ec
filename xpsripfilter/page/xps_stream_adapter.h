#pragma once
// Pipeline read streams presented as COM streams: an IStream for the page
// resources (colour profiles) and for the user's default print ticket, and an
// ISequentialStream for loading a ticket part.

#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/com/stream.h"
#include "xpsripfilter/records/pipeline_interfaces.h"

namespace wdkw {

// The read-only IStream over a pipeline read stream. Holds a reference to the
// stream. Write, SetSize, CopyTo, Commit, Revert, LockRegion, UnlockRegion and
// Clone are not offered (E_NOTIMPL).
class CReadStreamAdapter : public ze::ComObject<IStream> {
 public:
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 protected:
  explicit CReadStreamAdapter(IPrintReadStream* stream);
  ~CReadStreamAdapter() override;
  // The stream's size, measured as the adapter's kind requires.
  virtual ULONGLONG SettleSize() = 0;
  // One measurement: current position, seek to the end, seek back.
  HRESULT MeasureSize(ULONGLONG* size);

  IPrintReadStream* stream_;
  ULONGLONG size_ = 0;  // 0: not known yet
  FILETIME modified_{}, created_{}, accessed_{};
};

// A part's stream, which the previous filter may still be writing: its size
// counts once two measurements 1 ms apart agree.
class CXpsStreamToIStream final : public CReadStreamAdapter {
 public:
  // Null without a stream.
  static CXpsStreamToIStream* Create(IPrintReadStream* stream);

 private:
  using CReadStreamAdapter::CReadStreamAdapter;
  ULONGLONG SettleSize() override;
};

// The user's default ticket, complete when the pipeline starts: measured once.
class CTicketStreamToIStream final : public CReadStreamAdapter {
 public:
  // E_POINTER without a stream.
  static HRESULT Create(IPrintReadStream* stream, IStream** out);

 private:
  using CReadStreamAdapter::CReadStreamAdapter;
  ULONGLONG SettleSize() override;
};

// The sequential stream a ticket part is loaded from.
class CXpsStreamToSequentialStream final : public ze::ComObject<ISequentialStream> {
 public:
  // E_POINTER without a stream.
  static HRESULT Create(IPrintReadStream* stream, ISequentialStream** out);

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  explicit CXpsStreamToSequentialStream(IPrintReadStream* stream) : stream_(stream) { stream_->AddRef(); }
  ~CXpsStreamToSequentialStream() override { stream_->Release(); }
  IPrintReadStream* stream_;
};

}  // namespace wdkw
