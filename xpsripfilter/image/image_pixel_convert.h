// Line converters of the image pipeline: every decoded line format to 8-bit
// samples of colour channels only, as ICM and the maker conversion take
// them. Each converts one line; the source line may be consumed (packed gray
// is shifted, big-endian samples are swapped in place).
#pragma once

#include "platform/base/types.h"

// (source, width, samples per pixel, destination slot, skip one extra sample
// per pixel, os6 (linear output stays linear), destination provided) -> 0,
// the allocation failure, or E_FAIL.
typedef HRESULT (*LineConverter)(BYTE* source, INT width, INT samplesPerPixel, BYTE** destination, INT skip,
                                 INT os6, INT provided);

// 8-bit sRGB encoding of a linear byte value.
BYTE ImageLinearToSrgbByte(BYTE linear);

// Sample rules.
BYTE Uint16SampleToByte(uint16_t v);
BYTE FloatSampleToByte(float v);
float HalfToFloat(uint16_t h);
BYTE Fixed16SampleToByte(int16_t v);
BYTE Fixed32SampleToByte(int32_t v);
// Windows MulDiv: a * b / c rounded half away from zero.
INT ImageMulDiv(INT a, INT b, INT c);

#define ZE_LINE_CONVERTER(name) \
    HRESULT name(BYTE* source, INT width, INT samplesPerPixel, BYTE** destination, INT skip, INT os6, INT provided)

ZE_LINE_CONVERTER(Gray1ToRgb8);
ZE_LINE_CONVERTER(Gray2ToRgb8);
ZE_LINE_CONVERTER(Gray4ToRgb8);
ZE_LINE_CONVERTER(Gray1ToGray8);
ZE_LINE_CONVERTER(Gray2ToGray8);
ZE_LINE_CONVERTER(Gray4ToGray8);
ZE_LINE_CONVERTER(Gray8ToRgb8);
ZE_LINE_CONVERTER(Gray16ToRgb8);
ZE_LINE_CONVERTER(Gray16BigEndianToRgb8);
ZE_LINE_CONVERTER(Gray16BigEndianToRgb16);
ZE_LINE_CONVERTER(GrayFloatToRgb8);
ZE_LINE_CONVERTER(GrayHalfToRgb8);
ZE_LINE_CONVERTER(GrayFixed16ToRgb8);
ZE_LINE_CONVERTER(GrayFixed32ToRgb8);
ZE_LINE_CONVERTER(Uint16ToByte);
ZE_LINE_CONVERTER(Uint16BigEndianToByte);
ZE_LINE_CONVERTER(FloatToByte);
ZE_LINE_CONVERTER(HalfToByte);
ZE_LINE_CONVERTER(Fixed16ToByte);
ZE_LINE_CONVERTER(Fixed32ToByte);
ZE_LINE_CONVERTER(StripExtraSample8);
ZE_LINE_CONVERTER(CopySamples);
ZE_LINE_CONVERTER(SwapRedBlue8);
ZE_LINE_CONVERTER(Bgr555ToRgb8);
ZE_LINE_CONVERTER(Bgr565ToRgb8);
ZE_LINE_CONVERTER(Bgr101010ToRgb8);
ZE_LINE_CONVERTER(RgbeToRgb8);
ZE_LINE_CONVERTER(Pbgra8ToBgr8);
ZE_LINE_CONVERTER(Pbgra8ToRgb8);
ZE_LINE_CONVERTER(Prgba16ToRgb8);
ZE_LINE_CONVERTER(PrgbaFloatToRgb8);
ZE_LINE_CONVERTER(CmykAlpha8ToCmyk8);
ZE_LINE_CONVERTER(CmykAlpha16ToCmyk8);

// Alpha of the last sample of each pixel into one byte per pixel.
void ExtractAlpha(const BYTE* line, INT width, INT samplesPerPixel, INT sampleFormat, BYTE* alphaRow);

// One row of the HD Photo pixel-format table.
struct JxrPixelFormatRow {
    BYTE guidLastByte;
    INT layout;
    INT channels;  // alpha included
    INT alpha;
    INT sampleFormat;
    INT bytesPerPixel;
};
constexpr INT kJxrPixelFormatCount = 66;
extern const JxrPixelFormatRow kJxrPixelFormats[kJxrPixelFormatCount];
// Index of the format whose GUID ends in this byte, -1 when none.
INT FindJxrPixelFormat(BYTE guidLastByte);
// Table indexes the conversion choice names.
enum JxrFormatIndex : INT {
    kJxrBlackWhite = 5,
    kJxr16bppBgr555 = 9,
    kJxr16bppBgr565 = 10,
    kJxr24bppBgr = 12,
    kJxr24bppRgb = 13,
    kJxr32bppBgr = 14,
    kJxr32bppBgra = 15,
    kJxr32bppPbgra = 16,
    kJxr32bppBgr101010 = 20,
    kJxr48bppRgb = 21,
    kJxr64bppRgba = 22,
    kJxr64bppPrgba = 23,
    kJxr128bppPrgbaFloat = 26,
    kJxr32bppRgbe = 36,
    kJxr24bpp3Channels = 40,
    kJxr48bpp3Channels = 46,
    kJxr32bpp3ChannelsAlpha = 54,
    kJxr64bpp3ChannelsAlpha = 60,
};
