#pragma once
// The one cleaner of text that goes into PJL lines. Names from the job
// (documents, users, machines, accounts) end up inside "..." values of PJL
// commands; a quotation mark, a line end or a control byte there would end
// the value or the command early and let the name write PJL of its own.
// Each caller names the form it needs.
//
// Text is 8-bit in a code page (CP_ACP: the system's ANSI code page). In a
// double-byte code page the trail byte of a character may be any byte from
// 0x40 up, a backslash included, so every form walks whole characters and
// never splits or alters one; a lead byte without its trail byte would
// swallow the byte after it at the printer and is taken out.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/types.h"

enum class PjlTextForm {
  // Quotation marks, control bytes (tab included) and DEL become blanks.
  kBlank,
  // For the job texts of the JOB line: a quotation mark or a control byte
  // becomes a blank, every backslash is doubled (PJL escapes with it), a
  // NUL ends the text, a lead byte without its trail byte is taken out.
  // UTF-8 sequences pass whole.
  kEscape,
  // A document name as the PostScript job header carries it: a quotation
  // mark becomes a blank; a control byte other than the tab ends the text;
  // a lead byte without its trail byte ends the text before it.
  kDocumentName,
};

std::string SanitizePjlText(std::string_view text, PjlTextForm form, UINT code_page = 0);

// The escape form cut to at most `max` bytes: never inside a character,
// never between the two backslashes of a doubled one (a lone backslash
// before the closing quotation mark would escape it).
std::string EscapePjlText(std::string_view text, size_t max, UINT code_page = 0);

// The document-name form in place on `n` bytes of ANSI text; answers the new
// length (the text is not terminated).
size_t SanitizeDocumentName(char* text, size_t n);

// The longest front of `text` of at most `max` bytes that ends on a
// character boundary of the code page.
size_t FitPjlText(std::string_view text, size_t max, UINT code_page = 0);

// Bytes of the character that begins at `at` (UTF-8 sequences and
// double-byte characters whole; 1 for a byte that begins no whole one).
size_t PjlCharLength(std::string_view text, size_t at, UINT code_page = 0);

// Whether the code page's characters may be two bytes with an ASCII trail.
bool IsDoubleByteCodePage(UINT code_page);
