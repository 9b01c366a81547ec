/*
 * Checks resource keys one code unit at a time and stops at the first that does not fit. The class
 * of a code unit comes from plain comparisons for ASCII and from a binary search over a range
 * table for the rest.
 */
#include "xpsripfilter/markup/name_char_classes.h"

#include <algorithm>
#include <iterator>

namespace zepxps {
namespace {

struct ClassRange {
  char16_t first, last;
  NameCharClass cls;
};

// Ranges must ascend and not overlap, because the search examines a single candidate.
constexpr ClassRange kRanges[] = {
#include "xpsripfilter/markup/name_char_class_table.inc"
};

}  // namespace

NameCharClass ClassOfCodeUnit(char16_t c) {
  // Most keys are ASCII; the table's own answer for them, without a search.
  if (c < 0x80) {
    if (c >= u'A' && c <= u'Z') return NameCharClass::kLu;
    if (c >= u'a' && c <= u'z') return NameCharClass::kLl;
    if (c >= u'0' && c <= u'9') return NameCharClass::kNd;
    return NameCharClass::kNone;
  }
  const ClassRange* end = std::end(kRanges);
  // Finds the first range that starts after c; only the range before it can contain c.
  const ClassRange* r = std::upper_bound(std::begin(kRanges), end, c,
                                         [](char16_t v, const ClassRange& range) { return v < range.first; });
  // Here c precedes the whole table, and stepping back would leave the array.
  if (r == std::begin(kRanges)) return NameCharClass::kNone;
  --r;
  return c <= r->last ? r->cls : NameCharClass::kNone;
}

bool IsKeyNameStartChar(char16_t c) {
  switch (ClassOfCodeUnit(c)) {
    case NameCharClass::kLl:
    case NameCharClass::kLu:
    case NameCharClass::kLt:
    case NameCharClass::kLo:
    case NameCharClass::kNl:
      return true;
    default:
      return c == u'_';
  }
}

bool IsKeyNameChar(char16_t c) {
  switch (ClassOfCodeUnit(c)) {
    case NameCharClass::kNd:
    case NameCharClass::kMn:
    case NameCharClass::kMc:
      return true;
    default:
      return IsKeyNameStartChar(c);
  }
}

// On failure copy keeps its old content; it may be null when only the verdict matters. "k1"
// passes, while "1k" fails because a digit cannot start a key.
XpsStatus ValidateResourceKey(std::u16string_view key, std::u16string* copy) {
  if (key.empty() || !IsKeyNameStartChar(key[0])) return XpsFail(kXpsBadValue);
  for (size_t i = 1; i < key.size(); ++i)
    if (!IsKeyNameChar(key[i])) return XpsFail(kXpsBadValue);
  if (copy) copy->assign(key);
  return XpsOk();
}

}  // namespace zepxps
