// Pieces for the gradient tests: a page part manager whose device colours
// are the sRGB words themselves, stop tables and brushes made from sRGB
// colours, and image access.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/gradient_brushes.h"

namespace gradienttest {

// Registers colours as the page colour table does for gradient stops (mode
// 1 as given, mode 2 linearised) but "converts" to device words by keeping
// the sRGB word: a device pixel then reads back as sRGB (red bits 8-15,
// green 16-23, blue 24-31).
class IdentityColours final : public wdkw::XPSDrvPPM {
 public:
  IdentityColours() : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}) {}
  int RegisterColor(wdkw::PackedColor color, int usage) override {
    words.push_back(usage == 2 ? wdkw::LinearizePixelBytes(color) : color);
    return static_cast<int>(words.size() - 1);
  }
  int RegisterScRgbColor(wdkw::PackedColor color, int usage) override {
    words.push_back(usage == 0 ? wdkw::ScRgbToSrgbColor(color) : color);
    return static_cast<int>(words.size() - 1);
  }
  uint32_t GetColor(int index) override {
    return index >= 0 && static_cast<size_t>(index) < words.size() ? words[static_cast<size_t>(index)] : 0;
  }
  std::vector<uint32_t> words;
};

constexpr uint32_t Rgb(int r, int g, int b) { return wdkw::MakePackedColor(0xFF, r, g, b); }
inline int Red(uint32_t w) { return (w >> 8) & 0xFF; }
inline int Green(uint32_t w) { return (w >> 16) & 0xFF; }
inline int Blue(uint32_t w) { return w >> 24; }

struct StopSpec {
  double offset;
  uint32_t color;  // sRGB PackedColor
  uint8_t alpha = 255;
};

// A table attached to the manager, its stops registered in the kind of the
// interpolation mode as the markup registers them.
inline std::unique_ptr<zeprip::GradientStopTable> MakeTable(wdkw::XPSDrvPPM* m, const std::vector<StopSpec>& stops,
                                                            int interpolation = 0, int spread = 0) {
  auto table = std::make_unique<zeprip::GradientStopTable>();
  const int usage = interpolation == 1 ? 2 : 1;
  for (const StopSpec& s : stops)
    table->AddStop({s.alpha, m->RegisterColor((s.color & 0xFFFFFF00u) | s.alpha, usage), usage, s.offset});
  table->Attach(m);
  table->Sync(spread, interpolation);
  return table;
}

struct ImageDeleter {
  void operator()(ImageBuffer* b) const { ImageBuffer::Delete(&b); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

inline uint32_t ColorPixel(const ImageBuffer* image, int x, int y) {
  const ImagePlane* p = image->colorPlane;
  const BYTE* d = p->data + 4 * (static_cast<size_t>(y) * p->width + x);
  return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
}
inline uint8_t AlphaPixel(const ImageBuffer* image, int x, int y) {
  const ImagePlane* p = image->alphaPlane;
  return p->data[static_cast<size_t>(y) * p->width + x];
}

// The colour of table entry i.
inline uint32_t EntryColor(zeprip::GradientStopTable* t, int i, uint8_t* alpha = nullptr) {
  uint8_t a = 0;
  const uint32_t c = t->LookupColor(i / 256.0, &a);
  if (alpha) *alpha = a;
  return c;
}

}  // namespace gradienttest
