#include "xpsripfilter/pdl/buffer_write.h"

#include <cstring>

void MonoBufferWrite::WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE*) const
{
    if (coverage == 255) {
        *pixel = static_cast<BYTE>(value);
        return;
    }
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
