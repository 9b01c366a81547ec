#pragma once
// PNG files of pictures the rasterising DC drew: 1-bit grey, 8-bit RGB or
// RGBA, one IDAT stream deflated by zlib. The file appears whole or not at
// all: it is written beside its name and renamed into place.

#include <cstdint>
#include <string>
#include <vector>

namespace ze::ui {

struct PngImage {
  enum Kind { kGrey1, kRgb8, kRgba8 } kind = kRgb8;
  uint32_t width = 0;
  uint32_t height = 0;
  // Rows top-down, each packed as the kind says (grey 1: most significant
  // bit first, a row padded to whole bytes), without filter bytes.
  std::vector<uint8_t> rows;
  size_t RowBytes() const;
};

// The whole file's bytes; empty for an image whose rows do not match its size.
std::vector<uint8_t> EncodePng(const PngImage& image);
bool WritePng(const std::string& path, const PngImage& image);

}  // namespace ze::ui
