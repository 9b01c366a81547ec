// Resampling of decoded images to the size at which they print: area
// averaging where an axis shrinks, bilinear interpolation where it grows,
// edges treated by the tile mode of the brush that draws the image.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"

// Edge modes, in the order of the tile modes.
enum ImageEdgeMode : INT {
    kEdgeNone = 0,   // clamp
    kEdgeTile = 1,   // wrap in x and y
    kEdgeFlipX = 2,  // repeat the edge in x, wrap in y
    kEdgeFlipY = 3,  // wrap in x, repeat the edge in y
    kEdgeFlipXY = 4, // repeat the edge in x and y
};

// A resampled copy at width x height (96 dpi), or null for a missing image,
// a zero size, the image's own size, or a failed allocation.
ImageBuffer* ScaleImage(const ImageBuffer* image, INT width, INT height, INT edgeMode);

// New planes of n bytes per pixel in shared image memory, or null.
BYTE* ResamplePlane(const BYTE* data, INT n, INT edgeMode, INT sourceWidth, INT sourceHeight, INT targetWidth,
                    INT targetHeight);
BYTE* ShrinkHorizontal(const BYTE* data, INT n, INT sourceWidth, INT height, INT targetWidth);
BYTE* ShrinkVertical(const BYTE* data, INT n, INT width, INT sourceHeight, INT targetHeight);
BYTE* Enlarge(const BYTE* data, INT sourceWidth, INT sourceHeight, INT targetWidth, INT targetHeight, INT n,
              INT edgeMode);
// A rectangle of a scaled image: rows [firstRow, firstRow + rowCount),
// columns [firstColumn, firstColumn + columnCount).
struct ScaleWindow {
    INT firstRow = 0, rowCount = 0, firstColumn = 0, columnCount = 0;
};
// The window of Enlarge's plane, alone (each target pixel depends on the
// source alone, so its bytes are those of the whole); null when the window
// leaves the target.
BYTE* EnlargeWindow(const BYTE* data, INT sourceWidth, INT sourceHeight, INT targetWidth, INT targetHeight, INT n,
                    INT edgeMode, const ScaleWindow& window);
// The window of ScaleImage's copy, where every plane of it is enlarged
// (none shrinks along an axis); null otherwise, as ScaleImage is, or when
// the window leaves the size.
ImageBuffer* ScaleImageWindow(const ImageBuffer* image, INT width, INT height, INT edgeMode,
                              const ScaleWindow& window);

// One bilinear pixel of four 32-bit neighbours, each byte truncated. Inline:
// the per-pixel resamplers call it for every device pixel.
inline DWORD BilinearArgb(DWORD tl, DWORD tr, DWORD bl, DWORD br, float fx, float fy)
{
    const float wTl = (1.0f - fx) * (1.0f - fy), wTr = fx * (1.0f - fy), wBl = (1.0f - fx) * fy, wBr = fx * fy;
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = static_cast<double>(wTl) * ((tl >> shift) & 0xFF) + static_cast<double>(wTr) * ((tr >> shift) & 0xFF) +
                         static_cast<double>(wBl) * ((bl >> shift) & 0xFF) + static_cast<double>(wBr) * ((br >> shift) & 0xFF);
        const BYTE b = v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<BYTE>(v);
        out |= static_cast<DWORD>(b) << shift;
    }
    return out;
}
// sums[i] += source[i] * weight for count bytes.
void AccumulateWeighted(const BYTE* source, double* sums, double weight, INT count);
