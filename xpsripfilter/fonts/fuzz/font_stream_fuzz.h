/*
 * Serves a caller-owned byte range through the pipeline's stream interface, with Seek and
 * ReadBytes sharing one position. The bytes are not copied, so they must outlive the stream.
 */
#pragma once
// A read stream over the fuzzer's bytes, with the pipeline stream's rules.

#include <algorithm>
#include <cstring>

#include "platform/pipeline/filter_pipeline.h"

class FuzzReadStream final : public IPrintReadStream {
public:
    FuzzReadStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = IsEqualIID(riid, IPrintReadStream::iid) || IsEqualIID(riid, IUnknown::iid) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    // Constant counts never delete the object, which lets it live on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override
    {
        LONGLONG base = origin == 0 ? 0 : origin == 1 ? LONGLONG(at_) : LONGLONG(size_);
        // A position before the start is refused; one past the end is accepted.
        if (origin > 2 || (move < 0 && -move > base)) return E_INVALIDARG;
        at_ = size_t(base + move);
        if (position) *position = at_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* eof) override
    {
        // At or past the end this gives 0 bytes and success, with the end flag set.
        size_t n = at_ >= size_ ? 0 : std::min<size_t>(requested, size_ - at_);
        if (n) std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        *read = ULONG(n);
        *eof = at_ >= size_;
        return S_OK;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
