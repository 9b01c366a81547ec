#pragma once
// Test helpers: planes made by code, the real module through the loader, and
// jbigkit as the independent decoder and encoder.

#include <cstdint>
#include <string>
#include <vector>

#include "jbig/jbiglib.h"

namespace jbigtest {

using Bytes = std::vector<uint8_t>;

// A bi-level plane in the module's line format (MSB first, 1 black, zero padding).
struct Plane {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t bpl = 0;
  Bytes bits;

  Plane(uint32_t w, uint32_t h) : width(w), height(h), bpl((size_t{w} + 7) / 8), bits(bpl * h) {}
  void set(uint32_t x, uint32_t y, bool black = true);
  uint8_t* line(uint32_t y) { return bits.data() + y * bpl; }
  const uint8_t* line(uint32_t y) const { return bits.data() + y * bpl; }
  void clearPadding();
};

Plane WhitePlane(uint32_t w, uint32_t h);
Plane BlackPlane(uint32_t w, uint32_t h);
Plane NoisePlane(uint32_t w, uint32_t h, uint32_t seed, int blackPercent);
// Lines of glyph-like strokes with white leading between them, at about 600 dpi sizes.
Plane TextPlane(uint32_t w, uint32_t h, uint32_t seed);
// Text, rules, a filled box with a halftone dot pattern and diagonals.
Plane MixedPlane(uint32_t w, uint32_t h, uint32_t seed);
// A smooth picture (gradients and rings) through an ordered 8 x 8 dither, the
// periodic texture an AT pixel is moved for.
Plane DitheredPlane(uint32_t w, uint32_t h, uint32_t seed);
// Every line repeated `repeat` times, so typical prediction skips most lines.
Plane RepeatedRowsPlane(uint32_t w, uint32_t h, uint32_t repeat, uint32_t seed);

Bytes MakeBih(uint32_t xd, uint32_t yd, uint32_t l0, uint8_t mx = 16, uint8_t options = kJBIGlibOptions);

// The loaded module.
struct Module {
  void* so = nullptr;
  PFN_JBIGlibInitEncode init = nullptr;
  PFN_JBIGlibDoEncode encode = nullptr;
  PFN_JBIGlibEndEncode end = nullptr;
  std::string error;
  static const Module& get();
};

// What the callback saw.
struct Capture {
  bool raw = false;
  std::vector<Bytes> stripes;
  std::vector<DWORD> totals;
  std::vector<std::vector<DWORD>> chunkSizes;
  std::string chunkProblem;  // empty when every chunk list was well formed
};
void WINAPI CaptureOutput(const void* data, DWORD total, void* user);

struct EncodeRun {
  uint32_t l0 = 256;
  uint8_t tx = 0;
  bool compress = true;
  uint8_t mx = 16;
  uint8_t bihOptions = kJBIGlibOptions;
  std::vector<uint32_t> linesPerCall;  // cycled; empty = all lines in one call
};

// Encodes through the module; false when a call failed.
bool EncodeWithModule(const Plane& p, const EncodeRun& run, Capture& out);

// Decodes the stripes as one image; returns the jbigkit result code and fills image.
int DecodeWithJbigkit(uint32_t xd, uint32_t yd, uint32_t l0, uint8_t tx, const std::vector<Bytes>& stripes,
                      Bytes& image);

// jbigkit's own encoder with the module's options and no AT moves; the stripe
// data entities of its BIE, each ending with ESC SDNORM.
std::vector<Bytes> EncodeWithJbigkit(const Plane& p, uint32_t l0);

// The module's trailing-zero rule applied to a stripe data entity.
Bytes ApplyTrailingZeroRule(const Bytes& sde);

}  // namespace jbigtest
