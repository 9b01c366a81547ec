#pragma once
// The graphics modules' own text formatter for PJL lines, PCL parameters and
// HP-GL/2 instructions. It knows only what the printer languages need:
// %d (with one width digit, zero-padded), %l, %u, %x/%X (upper case, at least
// two digits), %b ("true"/"false"), %c, %s and %f, a signed 24.8 fixed-point
// value with up to three decimals. Every conversion takes one 32-bit value
// (a pointer for %s). Independent of the C library and its locale.

#include <cstdarg>
#include <cstddef>

// Formats into out (capacity bytes, NUL included) and answers the length
// written without the NUL, which is always written when capacity > 0. The
// output is cut at capacity - 1: a %s whose text lacks its terminator within
// what still fits stops there, so no caller's buffer is overrun.
int FormatText(char* out, size_t capacity, const char* format, ...);
int FormatTextV(char* out, size_t capacity, const char* format, va_list args);

// value / 10 with one decimal, sign first: 125 gives "12.5", -25 "-2.5",
// -5 "-0.5". out holds at least 13 bytes. Answers the length.
int FormatDecimalTenths(int value, char* out);

// value / 10 with one decimal and no leading zeros: 0 gives "0.0", 83
// "8.3", 5 "0.5", 99999 "9999.9". Values outside 0..99999 are taken as the
// nearer end. out holds at least 7 bytes. Answers the length.
int FormatScaledDecimal(char* out, int value);

// The decimal digits at the start of text (no sign) as a 16-bit value,
// 0xFFFF for more; answers the digits read (0: none, out untouched).
int ParseDecimalField(const char* text, unsigned short* out);
// The same number converted to 600-dpi pixels by its unit (1: tenths of a
// millimetre, 2: hundredths of an inch, else as it stands), and the length
// of the converted number's decimal text.
int ParseCoordinateField(const char* text, unsigned short* out, int unit, int* printedLength);
