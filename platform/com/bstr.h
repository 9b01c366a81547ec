#pragma once
// BSTR: a UTF-16 string whose byte length sits in the 32-bit word before its
// first character, always followed by a NUL that the length does not count.
// A null BSTR is the empty string.

#include "platform/base/types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

BSTR SysAllocString(LPCOLESTR text);
// `length` characters; with null text the characters are zeroed.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// `bytes` bytes, possibly odd; with null text they are zeroed.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *target with a copy of text; FALSE when memory is short.
INT SysReAllocString(BSTR* target, LPCOLESTR text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// One owning BSTR.
class ZeBstr {
 public:
  ZeBstr() = default;
  explicit ZeBstr(LPCOLESTR text) : p_(SysAllocString(text)) {}
  ZeBstr(const ZeBstr&) = delete;
  ZeBstr& operator=(const ZeBstr&) = delete;
  ZeBstr(ZeBstr&& o) noexcept : p_(o.Detach()) {}
  ZeBstr& operator=(ZeBstr&& o) noexcept {
    if (this != &o) Attach(o.Detach());
    return *this;
  }
  ~ZeBstr() { SysFreeString(p_); }

  BSTR Get() const { return p_; }
  UINT Length() const { return SysStringLen(p_); }
  void Attach(BSTR p) {
    SysFreeString(p_);
    p_ = p;
  }
  BSTR Detach() {
    BSTR p = p_;
    p_ = nullptr;
    return p;
  }
  // For out-parameters: frees what is held and returns the slot.
  BSTR* ReleaseAndGetAddressOf() {
    Attach(nullptr);
    return &p_;
  }

 private:
  BSTR p_ = nullptr;
};
