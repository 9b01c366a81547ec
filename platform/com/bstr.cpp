/*
 * Builds, measures and frees length-prefixed UTF-16 strings on the malloc heap. The allocating
 * calls end in AllocBytes, which hands out a pointer just past the length word. SysFreeString and
 * SysStringByteLen step back over that word, so they take only null or a pointer that came from
 * here.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

// Layout of one allocation: [DWORD byte length][bytes][two NUL bytes]. The
// BSTR points just after the length word.
constexpr size_t kHeader = sizeof(DWORD);

BSTR AllocBytes(const void* bytes, UINT length) {
  // The length word is 32-bit; refuse what it cannot describe.
  if (length > 0xFFFFFFFFu - kHeader - 2) return nullptr;
  auto* block = static_cast<BYTE*>(std::malloc(kHeader + size_t{length} + 2));
  if (!block) return nullptr;
  DWORD len = length;
  std::memcpy(block, &len, sizeof len);
  if (bytes)
    std::memcpy(block + kHeader, bytes, length);
  else
    std::memset(block + kHeader, 0, length);
  // Written byte by byte because an odd length puts the terminator at an odd address.
  block[kHeader + length] = 0;
  block[kHeader + length + 1] = 0;
  return reinterpret_cast<BSTR>(block + kHeader);
}

size_t Wcslen(LPCOLESTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  size_t n = Wcslen(text);
  if (n > 0x7FFFFFFFu) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(n));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  // Keeps the doubling below within 32 bits: 0x7FFFFFFF characters become 0xFFFFFFFE bytes, which
  // AllocBytes then refuses itself.
  if (length > 0x7FFFFFFFu) return nullptr;
  return AllocBytes(text, length * 2u);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return AllocBytes(bytes, length); }

INT SysReAllocString(BSTR* target, LPCOLESTR text) {
  if (!target) return FALSE;
  // Copied before the old string is freed, so text may point into *target.
  BSTR copy = SysAllocString(text);
  if (text && !copy) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<BYTE*>(text) - kHeader);
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  DWORD len;
  std::memcpy(&len, reinterpret_cast<BYTE*>(text) - kHeader, sizeof len);
  return len;
}

// An odd trailing byte is dropped: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2u; }
