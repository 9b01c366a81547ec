// Composition of layers: image buffers combined with each other (opacity,
// opacity masks, clip masks), with brush images (coverage painting) and with
// the page raster. Positions are rounded half up in magnitude (2.5 -> 3,
// -2.5 -> -2); colour words are four bytes treated alike; a grey value in a
// colour word sits in its top byte and a colour value in a grey buffer is 0.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"

namespace zeprip {
class RIP_Brush;
}

// The brush's mono or colour image over the rectangle (a 1 x 1 image for a
// uniform brush); null when the brush cannot paint.
ImageBuffer* RenderBrushImage(zeprip::RIP_Brush* brush, bool mono, double x0, double y0, double x1, double y1);

// T[i][j] = floor(i * j / 255), row i at 256 * i.
void InitBlendTable();
const BYTE* BlendTable();

// Truncated toward zero, plus 1 when the dropped fraction is at least 0.5.
INT RoundPosition(double v);

struct Overlap {
    INT left, right, top, bottom;  // page pixels, right and bottom exclusive
    SIZE_T indexA, indexB;         // the top-left pixel's index in A and in B
};
// False when the buffers (their value or alpha planes) do not intersect.
bool ComputeOverlap(const ImageBuffer& a, const ImageBuffer& b, Overlap* out);

bool ComposeOntoLayerOpaque(ImageBuffer& layer, const ImageBuffer& source);
bool ComposeOntoLayerBinaryAlpha(ImageBuffer& layer, const ImageBuffer& source);
bool ComposeOntoLayerAlpha(ImageBuffer& layer, const ImageBuffer& source);

bool ComposeOntoPageOr(ImageBuffer& page, const ImageBuffer& layer);
bool ComposeOntoPageOpaque(ImageBuffer& page, const ImageBuffer& layer);
bool ComposeOntoPageBinaryAlpha(ImageBuffer& page, const ImageBuffer& layer);
bool ComposeOntoPageAlpha(ImageBuffer& page, const ImageBuffer& layer);
// The family by the layer's kind: OR, opaque (no alpha plane or alpha kind
// 0), all-or-nothing (kind 1) or graded.
bool ComposeLayerOntoPage(ImageBuffer& page, const ImageBuffer& layer);

bool IntersectAlphaWithMask(ImageBuffer& layer, const ImageBuffer& mask);
bool MultiplyAlphaByOpacity(ImageBuffer& buffer, double opacity);
bool MultiplyAlphaByMask(ImageBuffer& layer, const ImageBuffer& mask, double opacity);
bool IntersectMaskPlanes(ImageBuffer& a, const ImageBuffer& b);
bool FillMaskedColor(ImageBuffer& layer, const ImageBuffer& coverage, const ImageBuffer& brush);
bool FillMaskedMono(ImageBuffer& layer, const ImageBuffer& coverage, const ImageBuffer& brush);

// New buffers over shared image memory; null when an allocation fails.
ImageBuffer* PaintCoverage(const ImageBuffer& coverage, const ImageBuffer& brush, const ImageBuffer* mask,
                           double opacity);
ImageBuffer* ExpandUniformImage(const ImageBuffer& brush, INT width, INT height, double opacity);
// The page as ExpandUniformImage(brush, width, height, opacity) placed at
// (x, y) and composed onto it leaves it, without the image. False where that
// image could not be made.
bool ComposeUniformRectOntoPage(ImageBuffer& page, const ImageBuffer& brush, INT width, INT height, double opacity,
                                double x, double y);
// The page as PaintCoverage(coverage, brush, no mask, opacity) placed at
// (x, y), of alpha kind binary when asked, composed onto it leaves it; the
// brush is 1 x 1. False where that layer could not be made.
bool PaintUniformCoverageOntoPage(ImageBuffer& page, const ImageBuffer& coverage, const ImageBuffer& brush,
                                  double opacity, bool binary, double x, double y);
// 1 x 1, value and alpha all ones, planes from pool 9.
ImageBuffer* CreateUnitMaskImage(bool grey);
void ReleaseImageBufferRef(ImageBuffer** slot);
