// EngComputeGlyphSet: the characters of a run of codes of a code page, as
// runs of consecutive Unicode characters with the codes as glyph handles.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/engine.h"
#include "platform/strings/cjk_codepages.h"

namespace {

// Windows-1252's characters 0x80..0x9F; 0 stands for a code without one,
// which keeps its own value as its character.
const char16_t kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                                  0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

namespace ze::gdi {

WCHAR AnsiCodeChar(BYTE code) {
  if (code >= 0x80 && code <= 0x9F) return kCp1252High[code - 0x80];
  return code;
}

}  // namespace ze::gdi

FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count) {
  if (count <= 0 || first < 0 || first + count > 256 || (codePage != 0 && codePage != 1252)) return nullptr;
  std::vector<std::pair<WCHAR, HGLYPH>> glyphs;
  for (INT c = first; c < first + count; ++c) {
    WCHAR w = ze::gdi::AnsiCodeChar(static_cast<BYTE>(c));
    if (!w) w = static_cast<WCHAR>(c);
    glyphs.push_back({w, static_cast<HGLYPH>(c)});
  }
  std::sort(glyphs.begin(), glyphs.end());
  std::vector<std::pair<size_t, size_t>> runs;  // first glyph, count
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (!runs.empty() && glyphs[i].first == glyphs[runs.back().first].first + runs.back().second)
      ++runs.back().second;
    else
      runs.push_back({i, 1});
  const size_t head = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * runs.size();
  const size_t bytes = head + sizeof(HGLYPH) * glyphs.size();
  auto* set = static_cast<FD_GLYPHSET*>(std::calloc(1, bytes));
  if (!set) return nullptr;
  set->cjThis = static_cast<ULONG>(bytes);
  set->cGlyphsSupported = static_cast<ULONG>(glyphs.size());
  set->cRuns = static_cast<ULONG>(runs.size());
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
  for (size_t i = 0; i < glyphs.size(); ++i) handles[i] = glyphs[i].second;
  for (size_t r = 0; r < runs.size(); ++r) {
    set->awcrun[r].wcLow = glyphs[runs[r].first].first;
    set->awcrun[r].cGlyphs = static_cast<USHORT>(runs[r].second);
    set->awcrun[r].phg = handles + runs[r].first;
  }
  return set;
}

VOID EngFreeMem(PVOID memory) { std::free(memory); }
