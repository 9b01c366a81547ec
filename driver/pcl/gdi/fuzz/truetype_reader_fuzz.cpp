// libFuzzer target: the soft-font road's readers of TrueType data from
// documents (collections, table directories, character maps, glyph data,
// composites, vertical substitutions, the table subset), run as the road
// runs them over one file.

#include <cstddef>
#include <cstdint>

#include "driver/pcl/gdi/truetype_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TtProbe(data, size);
  return 0;
}
