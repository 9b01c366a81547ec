#pragma once
// A value inside the key=value job parameters the print processor reads.

#include <string>
#include <string_view>

// '\', TAB, blank, '=' and ';' as the pairs \0 to \4, at most 79
// characters, never half a pair.
std::u16string EscapeJobParameter(std::u16string_view value);
