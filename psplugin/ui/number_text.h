#pragma once
// Numbers as the plug-in's pages show and read them.

#include <string>

#include "platform/base/types.h"

// Digits, optionally a point and up to two more digits, as the value x 100
// ("1.5" gives 150); 0 on success, 1 on a bad character. A third decimal
// must be a digit but does not count.
int ParseFixedPoint2(LPCWSTR text, LPVOID unused, DWORD* result);

// value / 10^decimals with exactly that many decimals (1-3), a leading 0
// before the point and a '-' for negative values.
std::u16string FormatFixedPoint(LONG value, int decimals);

// Skips blanks, takes one '+' or '-', then decimal digits.
LONG ParseDecimalA(const char* text);
