#include "driver/common/job/pjl_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/strings/cjk_codepages.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

UINT Resolve(UINT code_page) { return code_page == CP_ACP ? GetACP() : code_page; }

bool IsTrailByte(UINT code_page, BYTE c) {
  if (code_page == 932) return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
  return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Bytes of the character at `at`: 2 for a whole double-byte character, 1
// for a single byte, 0 for a lead byte whose trail is missing or wrong.
size_t CharBytes(std::string_view text, size_t at, UINT code_page, bool dbcs) {
  BYTE c = static_cast<BYTE>(text[at]);
  if (!dbcs || !IsDBCSLeadByteEx(code_page, c)) return 1;
  if (at + 1 < text.size() && IsTrailByte(code_page, static_cast<BYTE>(text[at + 1]))) return 2;
  return 0;
}

}  // namespace

bool IsDoubleByteCodePage(UINT code_page) {
  code_page = Resolve(code_page);
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 || code_page == 1361;
}

namespace {

size_t Utf8SequenceBytes(std::string_view text, size_t at) {
  BYTE c = static_cast<BYTE>(text[at]);
  if (c < 0x80) return 1;
  size_t n = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<BYTE>(text[at + i]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string Clean(std::string_view text, PjlTextForm form, UINT code_page, size_t max) {
  code_page = Resolve(code_page);
  const bool dbcs = IsDoubleByteCodePage(code_page);
  const bool utf8 = code_page == CP_UTF8;
  std::string out;
  out.reserve(std::min(text.size() * 2, max));
  for (size_t at = 0; at < text.size();) {
    BYTE c = static_cast<BYTE>(text[at]);
    size_t n = form == PjlTextForm::kEscape && utf8 ? Utf8SequenceBytes(text, at) : CharBytes(text, at, code_page, dbcs);
    if (n >= 2) {
      if (out.size() + n > max) break;
      out.append(text.substr(at, n));
      at += n;
      continue;
    }
    if (form == PjlTextForm::kDocumentName) {
      if (n == 0 || (c < 0x20 && c != '\t') || c == 0x7F) break;
      if (out.size() + 1 > max) break;
      out.push_back(c == '"' ? ' ' : static_cast<char>(c));
    } else if (form == PjlTextForm::kEscape) {
      if (c == 0) break;
      if (n == 0) {  // a lead byte without its trail: taken out
        ++at;
        continue;
      }
      const bool blank = c < 0x20 || c == 0x7F || c == '"';
      const size_t bytes = c == '\\' ? 2 : 1;
      if (out.size() + bytes > max) break;
      out.append(bytes, blank ? ' ' : static_cast<char>(c));
    } else {
      if (out.size() + 1 > max) break;
      out.push_back(n == 0 || c < 0x20 || c == 0x7F || c == '"' ? ' ' : static_cast<char>(c));
    }
    ++at;
  }
  return out;
}

}  // namespace

std::string SanitizePjlText(std::string_view text, PjlTextForm form, UINT code_page) {
  return Clean(text, form, code_page, SIZE_MAX);
}

std::string EscapePjlText(std::string_view text, size_t max, UINT code_page) {
  return Clean(text, PjlTextForm::kEscape, code_page, max);
}

size_t SanitizeDocumentName(char* text, size_t n) {
  std::string clean = SanitizePjlText(std::string_view(text, n), PjlTextForm::kDocumentName);
  clean.copy(text, clean.size());
  return clean.size();
}

size_t PjlCharLength(std::string_view text, size_t at, UINT code_page) {
  code_page = Resolve(code_page);
  if (code_page == CP_UTF8) {
    BYTE c = static_cast<BYTE>(text[at]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (at + n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
      if ((static_cast<BYTE>(text[at + i]) & 0xC0) != 0x80) return 1;
    return n;
  }
  size_t n = CharBytes(text, at, code_page, IsDoubleByteCodePage(code_page));
  return n == 0 ? 1 : n;
}

size_t FitPjlText(std::string_view text, size_t max, UINT code_page) {
  if (text.size() <= max) return text.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t n = PjlCharLength(text, at, code_page);
    if (at + n > max) break;
    at += n;
  }
  return at;
}
