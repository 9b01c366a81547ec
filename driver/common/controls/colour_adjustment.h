#pragma once
// The brightness, contrast and saturation adjustment of a picture's colour
// table, which the colour dialogs' sample pictures show.

#include "platform/base/types.h"
#include "platform/ui/raster_dc.h"

// What pages and dialogs send with message 1032.
struct ColorAdjustmentSettings {
  SHORT brightness[3];  // red, green, blue: -255..255
  SHORT contrast[3];    // red, green, blue: -128..128
  SHORT saturation;     // percent points
};
static_assert(sizeof(ColorAdjustmentSettings) == 14);

// Per channel a gain (100 leaves it) and an offset (hundredths), then the
// saturation delta.
struct ColorAdjustment {
  SHORT redGain, redOffset, greenGain, greenOffset, blueGain, blueOffset;
  SHORT saturation;
};
static_assert(sizeof(ColorAdjustment) == 14 && offsetof(ColorAdjustment, saturation) == 12);

// Gains and offsets are worked out in 32 bits and held to the 16-bit
// range, so high contrasts (93 and above) steepen the curve instead of
// wrapping around; up to 92 the values are those of 16-bit arithmetic.
void ContrastBrightnessToGainOffset(int contrast, int brightness, SHORT* gain, SHORT* offset);
// Gives the structure's size, 14.
int BuildColorAdjustment(ColorAdjustment* out, const ColorAdjustmentSettings* in);
void AdjustPaletteColors(const RGBQUAD* source, RGBQUAD* destination, int count, const ColorAdjustment& adjustment);
// Hue 0..359, saturation 0..100, value 0..255, in integers.
void RgbToHsv(int red, int green, int blue, int* hue, int* saturation, int* value);
void HsvToRgb(int hue, int saturation, int value, int* red, int* green, int* blue);
