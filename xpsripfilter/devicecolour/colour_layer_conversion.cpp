/*
 * Lets the image pipeline call the colour layer without having its own lines overwritten. The two
 * transform calls and the grey conversion first pack the caller's rows into rows_, then run the
 * layer on that copy; tagging and ConvertImage work directly on the caller's buffers. Because
 * rows_ is shared and refilled by each copying call, calls on one object must not overlap.
 */
#include "xpsripfilter/devicecolour/colour_layer_conversion.h"

#include <cstring>
#include <new>

#include "xpsripfilter/devicecolour/colour_layer.h"

// Drops row padding: with width 5, 3 bytes per pixel and stride 16, row 2 is read at offset 32 and
// stored at 30.
bool ColourLayerConversion::CopyRows(const BYTE* input, INT width, INT lines, DWORD stride, int bytes,
                                     bool swapRedBlue)
{
    if (input == nullptr || width < 0 || lines < 0) return false;
    const size_t row = static_cast<size_t>(width) * bytes;
    try {
        rows_.resize(row * static_cast<size_t>(lines));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (INT y = 0; y < lines; ++y) {
        const BYTE* in = input + static_cast<size_t>(y) * stride;
        BYTE* out = rows_.data() + row * y;
        std::memcpy(out, in, row);
        if (swapRedBlue)
            for (INT x = 0; x < width; ++x) std::swap(out[bytes * x], out[bytes * x + 2]);
    }
    return true;
}

bool ColourLayerConversion::ConvertColors(const BYTE* line, INT width, INT sampleSize, INT channels, BYTE* planeRow)
{
    const int kind = sampleSize == 1 ? kCmsSamples8 : sampleSize == 2 ? kCmsSamples16 : 0;
    const DWORD signature = channels == 4 ? kCmsSigCmyk : kCmsSigRgb;
    // Range and levels are both 1 to 0, so 8-bit thresholds scale to 255 and 0: RGB 0,0,0 is
    // black, any other equal triple grey.
    return CMS_ConvertColors(line, width, nullptr, kind, signature, channels, 1.0f, 0.0f, 1.0f, 0.0f, planeRow) != 0;
}

bool ColourLayerConversion::ConvertImage(BYTE* rows, INT width, INT lines, const BYTE* blackFinish)
{
    // Works in place on 4-byte pixels; EnhanceFlag yields bit 0 alone, so grey output is never
    // requested.
    return CMS_ConvertImage(params_.color_table_module, 0, lines, rows, width, nullptr, EnhanceFlag(),
                            static_cast<int>(params_.black_finish_a), static_cast<int>(params_.black_finish_b),
                            blackFinish) != 0;
}

bool ColourLayerConversion::TransformFloatColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                                 BYTE* output)
{
    if (sourceType != 1 && sourceType != 2) return false;
    const int bytes = sourceType == 1 ? 3 : 4;
    if (!CopyRows(input, width, lines, stride, bytes, false)) return false;
    return CMS_TransformFloatColors(sourceType, transform_, rows_.data(), width, lines,
                                    static_cast<DWORD>(width) * bytes, output, EnhanceFlag()) != 0;
}

bool ColourLayerConversion::TransformColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                            BYTE* output)
{
    if (sourceType != 1 && sourceType != 2) return false;
    // Unlike in TransformFloatColors, type 2 here means 3-byte pixels with red and blue exchanged;
    // after the swap both types go on as type 1.
    if (!CopyRows(input, width, lines, stride, 3, sourceType == 2)) return false;
    return CMS_TransformColors(1, transform_, rows_.data(), width, lines, static_cast<DWORD>(width) * 3, output,
                               EnhanceFlag()) != 0;
}

bool ColourLayerConversion::ConvertImageToGray(const BYTE* input, INT width, INT lines, DWORD stride, BYTE* output)
{
    if (!CopyRows(input, width, lines, stride, 3, true)) return false;
    return CMS_ConvertImageToGray(width, rows_.data(), lines, output, nullptr) != 0;
}
