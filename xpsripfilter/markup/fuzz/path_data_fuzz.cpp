// libFuzzer target: the abbreviated path syntax.

#include "xpsripfilter/markup/fuzz/fuzz_text.h"
#include "xpsripfilter/markup/path_data_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the rest becomes text.
  const std::u16string text = data[0] & 1 ? FuzzText(data + 1, size - 1) : FuzzAsciiText(data + 1, size - 1);
  std::unique_ptr<zepxps::XPS_PathGeometry> g;
  zepxps::XpsStatus s = zepxps::ParsePathData(text, &g);
  if (s.ok() != bool(g)) __builtin_trap();
  if (g) {
    auto copy = g->Clone();
    (void)copy;
  }
  return 0;
}
