/*
 * Combines one source value with one destination pixel of one or four bytes. The plain writers mix
 * the two by coverage, the OR writers ignore coverage and can only set bits, and the petit-page
 * writers also maintain a separate alpha byte that weighs what the pixel already holds. The
 * writers keep no state between calls; everything carried from one call to the next lives in the
 * pixel and alpha bytes passed in.
 */
#include "xpsripfilter/pdl/buffer_write.h"

#include <cstring>

void MonoBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE*) const
{
    if (coverage == 255) {
        *pixel = static_cast<BYTE>(value);
        return;
    }
    // The two weights add up to 256, so the shift is the division: coverage 127 gives 128 and 128,
    // and 200 over 100 becomes 150.
    const UINT c = coverage + 1u;
    *pixel = static_cast<BYTE>((value * c + *pixel * (256 - c)) >> 8);
}

void ColorBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE*) const
{
    if (coverage == 255) {
        std::memcpy(pixel, &value, 4);
        return;
    }
    BYTE v[4];
    std::memcpy(v, &value, 4);
    for (int i = 0; i < 4; ++i) {
        // Same weights as the grey writer, since 255 - coverage equals 256 - (coverage + 1). Each
        // byte is mixed on its own, so channel order does not matter.
        pixel[i] = static_cast<BYTE>((v[i] * (coverage + 1u) + pixel[i] * (255u - coverage)) >> 8);
    }
}

void ORMonoBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE, BYTE*) const { *pixel |= static_cast<BYTE>(value); }

void ORColorBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE, BYTE*) const
{
    BYTE v[4];
    std::memcpy(v, &value, 4);
    for (int i = 0; i < 4; ++i) pixel[i] |= v[i];
}

void ORPetitPageMonoBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE, BYTE* alpha) const
{
    *pixel |= static_cast<BYTE>(value);
    *alpha = 255;
}

void ORPetitPageColorBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE, BYTE* alpha) const
{
    BYTE v[4];
    std::memcpy(v, &value, 4);
    for (int i = 0; i < 4; ++i) pixel[i] |= v[i];
    *alpha = 255;
}

namespace {

// The over rule with destination alpha, for a touched pixel under partial
// coverage (an untouched pixel or full coverage simply takes the value).
struct OverWeights {
    UINT f, g, h;
};

// Replaces *alpha with the combined alpha, so it must run just once per pixel; g is taken from the
// old alpha first. Coverage 128 over alpha 255 gives f 32640, g 32385, h 65025 and alpha 255, and
// 200 over 100 then becomes 150.
OverWeights Weights(BYTE coverage, BYTE* alpha)
{
    const UINT f = coverage * 255u;
    const UINT g = (255u - coverage) * *alpha;
    const UINT h = f + g;
    *alpha = static_cast<BYTE>(h / 255u);
    return {f, g, h};
}

}  // namespace

void PetitPageMonoBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const
{
    // A zero pixel with zero alpha counts as untouched. It takes the value unscaled and keeps the
    // coverage as its alpha, so colour is not premultiplied.
    if ((*pixel == 0 && *alpha == 0) || coverage == 255) {
        *pixel = static_cast<BYTE>(value);
        *alpha = coverage;
        return;
    }
    const OverWeights w = Weights(coverage, alpha);
    *pixel = static_cast<BYTE>((value * w.f + *pixel * w.g) / w.h);
}

void PetitPageColorBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const
{
    UINT d;
    std::memcpy(&d, pixel, 4);
    if ((d == 0 && *alpha == 0) || coverage == 255) {
        std::memcpy(pixel, &value, 4);
        *alpha = coverage;
        return;
    }
    const OverWeights w = Weights(coverage, alpha);
    BYTE v[4];
    std::memcpy(v, &value, 4);
    for (int i = 0; i < 4; ++i) pixel[i] = static_cast<BYTE>((v[i] * w.f + pixel[i] * w.g) / w.h);
}
