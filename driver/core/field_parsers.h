#pragma once
// The value syntax of the driver's data files. A field cursor points into a
// writable value buffer; each parser reads one field, leaves the cursor on
// the character that ended it (',' or the end), and writes the end of text
// over a ';', which ends the whole value (the rest is a comment).

#include <cstddef>

#include "platform/base/types.h"

// Decimal digits accumulate, every other character is skipped; "0x" or "0X"
// switches the rest of the field to hexadecimal. An empty field is 0.
DWORD ParseNumberField(LPWSTR* cursor);
// The same, negated when the field holds a '-' anywhere.
LONG ParseSignedNumberField(LPWSTR* cursor);
// The text between the field's first double quote and the next (the
// closing one becomes the end of text), each "\x" with one or two
// hexadecimal digits decoded in place to that character; a field without a
// quote gives its own text. `length` receives the text's length, which also
// bounds an unquoted field (it is not terminated).
LPWSTR ParseQuotedStringField(LPWSTR* cursor, size_t* length = nullptr);
// 1 for "Yes", 0 for "No" (either case; what comes before the first Y or N
// is skipped), 2 for anything else or nothing.
int ParseYesNoField(LPWSTR* cursor);

// Number fields into `out`, each followed by one separator, up to the end
// of text or `capacity` entries; the number read.
size_t ParseNumberList(LPWSTR text, DWORD* out, size_t capacity);
size_t ParseSignedNumberList(LPWSTR text, LONG* out, size_t capacity);

// The equipment grammars.
// Source mask: "TRAY." 1 2 3 4 5 A M D F, "STK." U D, "FIN." U D,
// "EJS" 2 2 3 4 4 L 2 2 3 4 4 S D; '_' for an absent position.
DWORD ParseSourceMask(LPCWSTR text);
// False when a token of a source mask does not read (a position holding
// neither its letter nor '_'): the mask then stands for what the reader
// makes of a malformed token, not for what its writer meant.
bool IsWellFormedSourceMask(LPCWSTR text);
// Finisher word: "PUNCH." 2 2 3 4 4 and "TRAY." 1 to 5.
WORD ParseFinisherType(LPCWSTR text);
// Input trays: "TRAY." 1 2 3 4 5 M E D (the letters upper case only).
DWORD ParseIntrayType(LPCWSTR text);

// A grammar of marks, for families whose equipment words differ: each mark
// is a word (its first letter chooses it; letters of either case) followed
// by one position per letter of `positions`, each holding that letter or
// '_'; position i present adds bits[i]. A malformed mark adds `malformed`,
// or, with `replacesAll`, makes the whole result `malformed`. Characters
// outside the marks are skipped; ',' or ';' ends the scan.
struct EquipmentMark {
  const char* word;
  const char* positions;
  const DWORD* bits;
  DWORD malformed;
  bool replacesAll;
};
DWORD ParseEquipmentMarks(LPCWSTR text, const EquipmentMark* marks, size_t count, bool anyCasePositions);

constexpr DWORD kMalformedTrayMask = 0xFF;
constexpr DWORD kMalformedStackerMask = 0x3000;
constexpr DWORD kMalformedFinisherMask = 0xC000;
constexpr DWORD kMalformedEjsMask = 0xAF5F0000;
constexpr WORD kMalformedPunch = 3;
constexpr WORD kMalformedFinisherTray = 0x1A00;
