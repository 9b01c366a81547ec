#pragma once
// A command line split into program arguments by the system's rules: the
// program name runs to the first blank or tab, or between a leading pair
// of double quotes; after it, blanks and tabs outside quotes part the
// arguments, 2n backslashes before a double quote give n and the quote
// opens or closes a quoted stretch, 2n+1 give n and a literal quote, "" in
// a quoted stretch gives a literal quote, other backslashes stand as they
// are.

#include <string>
#include <string_view>
#include <vector>

namespace ze {

std::vector<std::u16string> SplitProgramArguments(std::u16string_view command_line);

}  // namespace ze
