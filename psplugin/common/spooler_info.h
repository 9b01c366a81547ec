#pragma once
// The spooler's information records, each in a buffer of the size the
// spooler asks for; empty when it gives none.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/strings/wide.h"

std::vector<BYTE> PrinterInfoOf(HANDLE printer, DWORD level);
std::vector<BYTE> DriverInfoOf(HANDLE printer, DWORD level);
std::vector<BYTE> JobInfoOf(HANDLE printer, DWORD job_id, DWORD level);

// A text field of the private part in the ANSI code page, at most
// `max_chars` characters of it.
template <size_t N>
std::string FieldToAnsi(const ze::LeText<N>& field, size_t max_chars = N) {
  WCHAR text[N];
  const size_t n = field.copy(text, N);
  return ze::Utf16ToCodePage(CP_ACP, std::u16string_view(text, n < max_chars ? n : max_chars));
}
