#include "driver/core/devmode_secrets.h"

#include <cstring>

#include "platform/memory/memory.h"
#include "platform/protect/protect.h"

namespace {

constexpr size_t kUaField = sizeof(DriverDevmode::uaPassword);
constexpr size_t kUaMaxBlob = kUaField - 2 - sizeof(WCHAR);  // the count word, and the last character zero
constexpr size_t kCodeField = sizeof(DriverDevmode::codePrintPasswordText);
static_assert(kCodeField == kMaxCodePrintPasswordBytes + ze::protect::kFixedOverhead);

size_t Length(LPCWSTR text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

bool AllZero(const BYTE* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// UTF-16 into UTF-8 within `size` bytes; false when it does not fit or the
// text is not well formed.
bool ToUtf8(LPCWSTR text, BYTE* out, size_t size, size_t& used) {
  used = 0;
  for (size_t i = 0; text[i]; ++i) {
    DWORD c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    BYTE b[4];
    size_t n = 0;
    if (c < 0x80) {
      b[n++] = static_cast<BYTE>(c);
    } else if (c < 0x800) {
      b[n++] = static_cast<BYTE>(0xC0 | (c >> 6));
      b[n++] = static_cast<BYTE>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b[n++] = static_cast<BYTE>(0xE0 | (c >> 12));
      b[n++] = static_cast<BYTE>(0x80 | ((c >> 6) & 0x3F));
      b[n++] = static_cast<BYTE>(0x80 | (c & 0x3F));
    } else {
      b[n++] = static_cast<BYTE>(0xF0 | (c >> 18));
      b[n++] = static_cast<BYTE>(0x80 | ((c >> 12) & 0x3F));
      b[n++] = static_cast<BYTE>(0x80 | ((c >> 6) & 0x3F));
      b[n++] = static_cast<BYTE>(0x80 | (c & 0x3F));
    }
    if (used + n > size) return false;
    std::memcpy(out + used, b, n);
    used += n;
  }
  return true;
}

// UTF-8 (the sealer's own output, so well formed) into UTF-16.
bool FromUtf8(const BYTE* in, size_t n, LPWSTR out, DWORD capacity) {
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    DWORD c = in[i];
    size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (i + extra >= n && extra) return false;  // a sequence cut short
    c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (in[i + k] & 0x3F);
    i += extra + 1;
    const size_t units = c >= 0x10000 ? 2 : 1;
    if (o + units >= capacity) return false;
    if (units == 2) {
      out[o++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
      out[o++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[o++] = static_cast<WCHAR>(c);
    }
  }
  out[o] = 0;
  return true;
}

void Clear(LPWSTR out, DWORD capacity) {
  if (out && capacity) SecureZeroMemory(out, capacity * sizeof(WCHAR));
}

}  // namespace

BOOL StoreUserAuthPassword(DriverDevmode& dm, LPCWSTR password) {
  std::memset(dm.uaPassword, 0, kUaField);
  const size_t n = Length(password);
  if (n == 0) return TRUE;
  if (n * sizeof(WCHAR) + ze::protect::kProtectOverhead > kUaMaxBlob) return FALSE;
  // The UTF-16 bytes of the password, little-endian as the field keeps text.
  BYTE plain[kUaMaxBlob];
  for (size_t i = 0; i < n; ++i) ze::StoreLe<WORD>(plain + 2 * i, password[i]);
  DATA_BLOB in{static_cast<DWORD>(2 * n), plain}, out{};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  SecureZeroMemory(plain, sizeof plain);
  if (!ok) return FALSE;
  if (out.cbData <= kUaMaxBlob) {
    ze::StoreLe<WORD>(dm.uaPassword, static_cast<WORD>(out.cbData));
    std::memcpy(dm.uaPassword + 2, out.pbData, out.cbData);
  }
  const bool fits = out.cbData <= kUaMaxBlob;
  LocalFree(out.pbData);
  return fits ? TRUE : FALSE;
}

BOOL ReadUserAuthPassword(const DriverDevmode& dm, LPWSTR out, DWORD capacity) {
  if (!out || capacity == 0) return FALSE;
  out[0] = 0;
  const size_t n = ze::LoadLe<WORD>(dm.uaPassword);
  if (n == 0) return AllZero(dm.uaPassword, kUaField) ? TRUE : FALSE;
  if (n > kUaMaxBlob) return FALSE;
  DATA_BLOB in{static_cast<DWORD>(n), const_cast<BYTE*>(dm.uaPassword + 2)}, plain{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return FALSE;
  const size_t chars = plain.cbData / 2;
  const bool fits = plain.cbData % 2 == 0 && chars < capacity;
  for (size_t i = 0; fits && i < chars; ++i) out[i] = ze::LoadLe<WORD>(plain.pbData + 2 * i);
  if (fits) out[chars] = 0;
  SecureZeroMemory(plain.pbData, plain.cbData);
  LocalFree(plain.pbData);
  if (!fits) Clear(out, capacity);
  return fits ? TRUE : FALSE;
}

BOOL StoreCodePrintPassword(DriverDevmode& dm, LPCWSTR password) {
  std::memset(dm.codePrintPasswordText, 0, kCodeField);
  if (Length(password) == 0) return TRUE;
  BYTE plain[kMaxCodePrintPasswordBytes] = {};
  size_t used = 0;
  bool ok = ToUtf8(password, plain, sizeof plain, used) &&
            ze::protect::SealFixedField(plain, sizeof plain, dm.codePrintPasswordText);
  SecureZeroMemory(plain, sizeof plain);
  if (!ok) std::memset(dm.codePrintPasswordText, 0, kCodeField);
  return ok ? TRUE : FALSE;
}

BOOL ReadCodePrintPassword(const DriverDevmode& dm, LPWSTR out, DWORD capacity) {
  if (!out || capacity == 0) return FALSE;
  out[0] = 0;
  if (AllZero(dm.codePrintPasswordText, kCodeField)) return TRUE;
  BYTE plain[kMaxCodePrintPasswordBytes];
  bool ok = ze::protect::OpenFixedField(dm.codePrintPasswordText, kCodeField, plain);
  size_t n = 0;
  while (ok && n < sizeof plain && plain[n]) ++n;
  ok = ok && FromUtf8(plain, n, out, capacity);
  SecureZeroMemory(plain, sizeof plain);
  if (!ok) Clear(out, capacity);
  return ok ? TRUE : FALSE;
}

void DropUnprotectedPassword(DriverDevmode& dm) {
  const size_t n = ze::LoadLe<WORD>(dm.uaPassword);
  const bool empty = AllZero(dm.uaPassword, kUaField);
  const bool protectedForm = n <= kUaMaxBlob && ze::protect::IsProtectedForm(dm.uaPassword + 2, n) &&
                             AllZero(dm.uaPassword + 2 + n, kUaField - 2 - n);
  if (!empty && !protectedForm) SecureZeroMemory(dm.uaPassword, kUaField);
}
