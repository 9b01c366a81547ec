#include "driver/common/gdi/threshold_matrix.h"

#include <cstring>

namespace {

// The piecewise-linear tone curve on the scale 0..65025 (255 x 255), through
// (g, m), (h, 255a) and (q, 255a + 255b - ab); unsigned 32-bit throughout.
uint32_t ToneCurve(uint32_t a, uint32_t b, uint32_t x) {
  const uint32_t g = (255 - a) * b, h = 255 * (255 - a), q = 65025 - a * b;
  const uint32_t m = (255 - b) * a, l = (255 - b) * (255 - a), f = a * b;
  if (x < g) return m * x / g;
  if (x < h) return b == 255 ? 0 : m + f * (x - g) / l;
  if (x < q) return b == 255 ? 65025 : 255 * a + g * (x - h) / m;
  return b == 0 ? 255 * a : m + 255 * b + l * (x + f - 65025) / f;
}

}  // namespace

DWORD ToneLevelValue(DWORD a, DWORD b, const BYTE* ramp, DWORD k, BOOL invert) {
  const uint32_t d = ToneCurve(a, b, 255 * k);
  const uint32_t p = d / 255, r = d % 255;
  if (p >= 255) return ramp[255];
  if (!invert) return ramp[p] + (r * static_cast<uint32_t>(ramp[p + 1] - ramp[p]) + 127) / 255;
  return ramp[255] - ramp[255 - p] - (r * static_cast<uint32_t>(ramp[255 - p] - ramp[254 - p]) + 127) / 255;
}

BOOL BuildThresholdMatrix(DWORD a, DWORD b, const BYTE* ramp, MatrixSize inSize, const BYTE* in, MatrixSize outSize,
                          BYTE* out, BOOL invert, DWORD orientation) {
  if (b >= 256 || a >= 256 || !ramp || !in || !out || !inSize.columns || !inSize.rows) return FALSE;
  const DWORD c = inSize.columns, r = inSize.rows;
  const bool turned = orientation == 1 || orientation == 2;
  if (turned ? (outSize.rows < c || outSize.columns < r) : (outSize.columns < c || outSize.rows < r)) return FALSE;
  std::memset(out, 0, static_cast<size_t>(outSize.columns) * outSize.rows);
  auto cell = [&](DWORD k, DWORD i) -> BYTE& {  // source column k, row i
    if (orientation == 1) return out[static_cast<size_t>(k) * outSize.columns + (r - 1 - i)];
    if (orientation == 2) return out[static_cast<size_t>(c - 1 - k) * outSize.columns + (r - 1 - i)];
    return out[static_cast<size_t>(i) * outSize.columns + k];
  };
  for (DWORD level = 1; level <= 254; ++level) {
    const DWORD value = ToneLevelValue(a, b, ramp, level, invert);
    for (DWORD i = 0; i < r; ++i)
      for (DWORD k = 0; k < c; ++k) {
        BYTE& o = cell(k, i);
        if (!o && in[static_cast<size_t>(i) * c + k] <= value) o = static_cast<BYTE>(level);
      }
  }
  for (DWORD i = 0; i < r; ++i)
    for (DWORD k = 0; k < c; ++k)
      if (!cell(k, i)) cell(k, i) = 255;
  return TRUE;
}
