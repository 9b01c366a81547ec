#pragma once
// The image pipeline's maker colour conversion over the colour layer: what
// the image colour stages call once the page's colour parameters and maker
// transform are known.

#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/image/image_colour_services.h"

class ColourLayerConversion final : public ImageMakerConversion {
public:
    // `params` (not owned) must outlive the object; `transform` is the
    // page's maker transform block (not owned; null when the page has none,
    // which fails the two transform calls).
    ColourLayerConversion(const zepxps::PageColorParams& params, HGLOBAL transform)
        : params_(params), transform_(transform) {}

    bool ConvertColors(const BYTE* line, INT width, INT sampleSize, INT channels, BYTE* planeRow) override;
    bool ConvertImage(BYTE* rows, INT width, INT lines, const BYTE* blackFinish) override;
    bool TransformFloatColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                              BYTE* output) override;
    bool TransformColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                         BYTE* output) override;
    bool ConvertImageToGray(const BYTE* input, INT width, INT lines, DWORD stride, BYTE* output) override;

private:
    DWORD EnhanceFlag() const { return params_.super_color & 1u; }
    // Packed copies of caller rows: the layer writes its source (inversion,
    // enhancement), the pipeline's lines are read-only here.
    bool CopyRows(const BYTE* input, INT width, INT lines, DWORD stride, int bytes, bool swapRedBlue);

    const zepxps::PageColorParams& params_;
    HGLOBAL transform_;
    std::vector<BYTE> rows_;
};
