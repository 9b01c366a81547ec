#include "driver/common/job/job_parameter.h"

std::u16string EscapeJobParameter(std::u16string_view value) {
  static const char16_t kSpecial[] = u"\\\t =;";
  std::u16string out;
  for (char16_t c : value) {
    const char16_t* at = c ? std::char_traits<char16_t>::find(kSpecial, 5, c) : nullptr;
    size_t bytes = at ? 2 : 1;
    if (out.size() + bytes > 79) break;
    if (at) {
      out += u'\\';
      out += static_cast<char16_t>(u'0' + (at - kSpecial));
    } else {
      out += c;
    }
  }
  return out;
}
