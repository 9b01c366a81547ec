#pragma once
// Character classes of resource-key names: Unicode general categories as of
// Unicode 5.1.0, for single UTF-16 code units (surrogates belong to none).

#include <string>
#include <string_view>

#include "xpsripfilter/markup/xps_status.h"

namespace zepxps {

enum class NameCharClass : unsigned char { kNone, kLu, kLl, kLt, kLo, kNl, kNd, kMn, kMc };

NameCharClass ClassOfCodeUnit(char16_t c);

inline bool IsUppercaseLetter(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kLu; }
inline bool IsLowercaseLetter(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kLl; }
inline bool IsTitlecaseLetter(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kLt; }
inline bool IsOtherLetter(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kLo; }
inline bool IsLetterNumber(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kNl; }
inline bool IsDecimalDigit(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kNd; }
inline bool IsNonSpacingMark(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kMn; }
inline bool IsSpacingMark(char16_t c) { return ClassOfCodeUnit(c) == NameCharClass::kMc; }

// A letter, a letter number or "_": what a key name may start with.
bool IsKeyNameStartChar(char16_t c);
// Every later character: a start character, a decimal digit or a mark.
bool IsKeyNameChar(char16_t c);

// A key of a resource dictionary entry: 0 and the copy, or 0xA0011011.
XpsStatus ValidateResourceKey(std::u16string_view key, std::u16string* copy);

}  // namespace zepxps
