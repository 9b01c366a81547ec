// libFuzzer target: the graphics module's readers of the font data module's
// resources. The first byte chooses the ANSI code page (odd: 932, even:
// 1252); the rest is a list of resources, each a 4-byte little-endian length
// and its bytes: the font directory, the outline directory, then the metrics
// blocks 1, 2, ... The same bytes are also read as a glyph set. Whatever the
// loader accepts is walked through every pointer it made.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/pcl/gdi/font_directory.h"

namespace {

struct Input {
  std::vector<std::pair<const BYTE*, DWORD>> resources;
};

const BYTE* Read(void* context, UINT type, UINT id, DWORD* size) {
  auto* in = static_cast<Input*>(context);
  size_t index;
  if (type == kFontDirectoryType && id == kFontDirectoryId) index = 0;
  else if (type == kOutlineDirectoryType && id == kOutlineDirectoryId) index = 1;
  else if (type == kFontMetricsType && id >= 1) index = 1 + id;
  else return nullptr;
  if (index >= in->resources.size()) return nullptr;
  *size = in->resources[index].second;
  return in->resources[index].first;
}

volatile unsigned g_sink;
void Touch(unsigned v) { g_sink = g_sink + v; }

void Walk(const LoadedFont* fonts, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    const LoadedFont& f = fonts[i];
    for (LPCWSTR p = f.name; *p; ++p) Touch(*p);
    Touch(f.record->typeface.get());
    if (f.metrics) Touch(f.metrics[f.metricsSize - 1]);
    if (f.cellTable) Touch(f.cellTable[f.record->cellTableEntries.get() * 6 - 1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ValidGlyphSet(data + 1, static_cast<DWORD>(size - 1));
  Input in;
  size_t at = 1;
  while (at + 4 <= size && in.resources.size() < 64) {
    DWORD n;
    std::memcpy(&n, data + at, 4);
    at += 4;
    if (n > size - at) n = static_cast<DWORD>(size - at);
    in.resources.push_back({data + at, n});
    at += n;
  }
  DeviceFontDirectory* d = ParseDeviceFontDirectory(Read, &in, (data[0] & 1) ? 932 : 1252, nullptr);
  if (d) {
    Walk(d->fonts, d->count);
    Walk(d->second, d->secondCount);
    FreeDeviceFontDirectory(d);
  }
  return 0;
}
