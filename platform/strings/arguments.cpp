/*
 * Scans a command line once from left to right with a single index, taking the program name first
 * and then building each argument unit by unit.
 */
#include "platform/strings/arguments.h"

namespace ze {

std::vector<std::u16string> SplitProgramArguments(std::u16string_view line) {
  std::vector<std::u16string> words;
  size_t i = 0;
  auto blank = [&](size_t at) { return at < line.size() && (line[at] == u' ' || line[at] == u'\t'); };
  // The program name: no backslash rules.
  std::u16string name;
  if (i < line.size() && line[i] == u'"') {
    for (++i; i < line.size() && line[i] != u'"'; ++i) name.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !blank(i); ++i) name.push_back(line[i]);
  }
  // Pushed even when empty, so the result has at least one element, also for an empty line.
  words.push_back(name);
  for (;;) {
    while (blank(i)) ++i;
    if (i >= line.size()) break;
    std::u16string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(i))) {
      if (line[i] == u'\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
        // Three backslashes and a quote add one backslash and a literal quote; after two, the
        // quote is left for the next pass, which toggles quoted.
        if (i < line.size() && line[i] == u'"') {
          word.append(slashes / 2, u'\\');
          if (slashes % 2) {
            word.push_back(u'"');
            ++i;
          }
        } else {
          word.append(slashes, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          word.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word.push_back(line[i++]);
      }
    }
    // A bare pair of quotes arrives here as an empty word and still counts as an argument.
    words.push_back(word);
  }
  return words;
}

}  // namespace ze
