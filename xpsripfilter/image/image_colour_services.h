// What the image colour stages need of the page's colour management: the
// ICM transform of an image's profile (the page's profile set fills it) and
// the maker colour conversion of the device. Each comes with a stand-in that
// says what it is, until the real ones are plugged in.
#pragma once

#include "platform/base/handles.h"
#include "platform/base/types.h"
#include "platform/icm/icm.h"
#include "xpsripfilter/records/page_settings.h"

// ICM bitmap formats of the pipeline's lines and outputs (BM_BGRTRIPLETS:
// bytes R, G, B; BM_RGBTRIPLETS: B, G, R; BM_xBGRQUADS: R, G, B, x).
using ImageBitmapFormat = BMFORMAT;

// One ICM transform: translates rows of a source layout into R, G, B, x
// (BM_xBGRQUADS) or B, G, R (BM_RGBTRIPLETS) rows.
class ImageColorTransform {
public:
    virtual ~ImageColorTransform() = default;
    virtual bool TranslateBitmapBits(const BYTE* source, INT sourceFormat, INT width, INT rows, DWORD sourceStride,
                                     BYTE* destination, INT destinationFormat, DWORD destinationStride) = 0;
};

// Stand-in for a profile transform: the samples are taken as sRGB already
// (gray repeated, CMYK naively inverted), only the layout changes.
class LayoutOnlyColorTransform final : public ImageColorTransform {
public:
    bool TranslateBitmapBits(const BYTE* source, INT sourceFormat, INT width, INT rows, DWORD sourceStride,
                             BYTE* destination, INT destinationFormat, DWORD destinationStride) override;
};

// A transform that may still be under construction on another thread: the
// event is set when it is done (or null when it was ready from the start).
struct ImageTransformJob {
    ImageColorTransform* transform = nullptr;  // not owned
    HANDLE doneEvent = nullptr;                // not owned
};

// The maker colour conversion of the device (the colour engine of the
// filter). Device pixels are four ink bytes C, M, Y, K (a little-endian
// colour word with black in bits 24-31); a gray page has one ink byte.
class ImageMakerConversion {
public:
    virtual ~ImageMakerConversion() = default;
    // The per-pixel black-finish bytes of one line of 8- or 16-bit samples.
    virtual bool ConvertColors(const BYTE* line, INT width, INT sampleSize, INT channels, BYTE* planeRow) = 0;
    // Colour page without sRGB destination: R, G, B, x rows to device words
    // in place; blackFinish is null or one byte per pixel.
    virtual bool ConvertImage(BYTE* rows, INT width, INT lines, const BYTE* blackFinish) = 0;
    // Colour page with sRGB destination: source type 1 is 3-byte R, G, B at
    // the stride, type 2 4-byte R, G, B, x; into packed device words.
    virtual bool TransformFloatColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                      BYTE* output) = 0;
    // Gray page with sRGB destination: rows at the stride to ink; source
    // type 1 is R, G, B (direct chain), 2 is B, G, R (ICM output).
    virtual bool TransformColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                 BYTE* output) = 0;
    // Gray page: B, G, R rows to ink.
    virtual bool ConvertImageToGray(const BYTE* input, INT width, INT lines, DWORD stride, BYTE* output) = 0;
};

// Stand-in for the maker conversion: complementary inks without black
// generation (C = 255 - R, M = 255 - G, Y = 255 - B, K = 0), gray ink as
// 255 minus the Rec. 601 luma; the black-finish plane holds that luma.
class ComplementInkConversion final : public ImageMakerConversion {
public:
    bool ConvertColors(const BYTE* line, INT width, INT sampleSize, INT channels, BYTE* planeRow) override;
    bool ConvertImage(BYTE* rows, INT width, INT lines, const BYTE* blackFinish) override;
    bool TransformFloatColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                              BYTE* output) override;
    bool TransformColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                         BYTE* output) override;
    bool ConvertImageToGray(const BYTE* input, INT width, INT lines, DWORD stride, BYTE* output) override;
};

// The page's maker colour-conversion context: the conversion made once per
// page on first use by the factory (null until then).
struct ImageConversionContext {
    ImageMakerConversion* conversion = nullptr;  // not owned
    // Makes the conversion on first use; null result fails the band.
    ImageMakerConversion* (*create)(void* factoryData) = nullptr;
    void* factoryData = nullptr;
};

// The flags the image stages read of the page's colour parameters.
inline bool ColorOutput(const zepxps::PageColorParams& p) { return p.color != 0; }
inline bool SrgbDestination(const zepxps::PageColorParams& p) { return p.color_adjust_active != 0; }
inline bool BlackFinish(const zepxps::PageColorParams& p) { return p.black_finish_a != 0; }
inline bool Os6(const zepxps::PageColorParams& p) { return p.os_flag != 0; }
