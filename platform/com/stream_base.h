#pragma once
// The parts every stream of this layer shares: reference counting, interface
// lookup, the seek arithmetic and the methods nobody here supports.

#include "platform/com/com_object.h"
#include "platform/com/stream.h"

namespace ze {

class StreamBase : public ComObject<IStream, ISequentialStream> {
 public:

  // A position past the end is allowed (a later write fills the gap with
  // zeros); one before the start is not.
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(pos_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(Size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<ULONGLONG>(target);
    if (position) position->QuadPart = pos_;
    return S_OK;
  }
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                 ULARGE_INTEGER* written) override {
    return ZeStreamCopyTo(this, target, count, read, written);
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Clone(IStream** clone) override {
    if (clone) *clone = nullptr;
    return E_NOTIMPL;
  }

 protected:
  virtual ~StreamBase() = default;
  virtual ULONGLONG Size() = 0;
  ULONGLONG pos_ = 0;
};

}  // namespace ze
