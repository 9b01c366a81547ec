/*
 * Turns brightness and contrast settings into a gain and an offset per channel and applies them,
 * with a saturation change, to a colour table. BuildColorAdjustment works out the numbers once;
 * AdjustPaletteColors then takes each entry through HSV, when the saturation changes, and last
 * through Channel. All of it is integer arithmetic that drops fractions, and no state is kept
 * between calls.
 */
#include "driver/common/controls/colour_adjustment.h"

#include <algorithm>

namespace {

SHORT Held(long v) { return static_cast<SHORT>(std::clamp<long>(v, -32768, 32767)); }

int Channel(int value, int gain, int offset) {
  const long v = (long(gain) * value + offset) / 100;
  return static_cast<int>(std::clamp<long>(v, 0, 255));
}

}  // namespace

// Contrast pivots on 128: at contrast 64 the gain is 200 and the offset -12800, so 128 stays
// (25600 - 12800) / 100 = 128 while 100 drops to 72. Contrast 128 needs its own case because 128 -
// c would be a zero divisor; without brightness it turns every value into 128.
void ContrastBrightnessToGainOffset(int contrast, int brightness, SHORT* gain, SHORT* offset) {
  const long c = std::clamp(contrast, -128, 128), b = std::clamp(brightness, -255, 255);
  long g, part;
  if (c < 0) {
    g = (c + 128) * 100 / 128;
    part = -100 * c;
  } else if (c == 128) {
    g = 0;
    part = 12800;
  } else {
    g = 12800 / (128 - c);
    part = -(g * c);
  }
  *gain = Held(g);
  *offset = Held(100 * b + part);
}

int BuildColorAdjustment(ColorAdjustment* out, const ColorAdjustmentSettings* in) {
  if (!out || !in) return 0;
  ContrastBrightnessToGainOffset(in->contrast[0], in->brightness[0], &out->redGain, &out->redOffset);
  ContrastBrightnessToGainOffset(in->contrast[1], in->brightness[1], &out->greenGain, &out->greenOffset);
  ContrastBrightnessToGainOffset(in->contrast[2], in->brightness[2], &out->blueGain, &out->blueOffset);
  out->saturation = in->saturation;
  return sizeof(ColorAdjustment);
}

void RgbToHsv(int r, int g, int b, int* hue, int* saturation, int* value) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  *value = mx;
  // Greys and black leave here, before the divisions by mx and d.
  if (mx == 0 || mx == mn) {
    *hue = *saturation = 0;
    return;
  }
  const int d = mx - mn;
  *saturation = 100 * d / mx;
  int h = 0;
  // Each test overwrites the one before: on ties blue wins over green over red.
  if (r == mx) h = 60 * (g - b) / d + 360;
  if (g == mx) h = 60 * (b - r) / d + 480;
  if (b == mx) h = 60 * (r - g) / d + 600;
  while (h >= 360) h -= 360;
  *hue = h;
}

// Example: hue 20, saturation 75, value 200 lies in sector 0 with f = 33, p = 50 and t = 100,
// which gives 200, 100, 50.
void HsvToRgb(int h, int s, int v, int* r, int* g, int* b) {
  if (h >= 360) h %= 360;
  const int sector = h / 60;
  const int f = 100 * h / 60 - 100 * sector;
  const int p = (100 - s) * v / 100;
  const int q = (100 - s * f / 100) * v / 100;
  const int t = (100 - (100 - f) * s / 100) * v / 100;
  switch (sector) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q;
  }
}

void AdjustPaletteColors(const RGBQUAD* source, RGBQUAD* destination, int count, const ColorAdjustment& a) {
  if (!source || !destination) return;
  // Each entry is read before it is written, so source and destination may be the same table;
  // rgbReserved is not written.
  for (int i = 0; i < count; ++i) {
    int r = source[i].rgbRed, g = source[i].rgbGreen, b = source[i].rgbBlue;
    if (a.saturation != 0) {
      int h, s, v;
      RgbToHsv(r, g, b, &h, &s, &v);
      const int s2 = s + a.saturation;
      if (s2 > 100) HsvToRgb(h, 100, v, &r, &g, &b);
      else if (s2 <= 0) r = g = b = v;
      else HsvToRgb(h, s2, v, &r, &g, &b);
    }
    destination[i].rgbRed = static_cast<BYTE>(Channel(r, a.redGain, a.redOffset));
    destination[i].rgbGreen = static_cast<BYTE>(Channel(g, a.greenGain, a.greenOffset));
    destination[i].rgbBlue = static_cast<BYTE>(Channel(b, a.blueGain, a.blueOffset));
  }
}
