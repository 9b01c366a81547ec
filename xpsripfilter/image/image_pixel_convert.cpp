/*
 * Turns one decoded line of pixels at a time into plain 8-bit samples, apart from one converter
 * that widens gray to 16-bit RGB. The converters pick a sample reader and hand the loop to a
 * shared helper, or run a short loop of their own. The output row is either the caller's or a new
 * one left in the destination slot. Float, half, fixed-point and RGBE input counts as linear
 * light, so it is sRGB-encoded after the reduction to bytes unless os6 is set; integer input is
 * not. ExtractAlpha reads the alpha that the colour converters drop, and a table describes the
 * JPEG XR pixel formats by GUID byte.
 */
#include "xpsripfilter/image/image_pixel_convert.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_part_stream.h"

namespace {

// Lines come from a bump allocator without alignment: samples are loaded
// through memcpy.
template <class T>
T Load(const BYTE* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Works on the caller's line itself, so a second pass over the same line would undo the first. The
// readers load samples in the machine's own order, which is why big-endian lines come through here
// before any sample is read.
void Swap16InPlace(BYTE* p, size_t samples)
{
    for (size_t i = 0; i < samples; ++i) {
        const BYTE t = p[2 * i];
        p[2 * i] = p[2 * i + 1];
        p[2 * i + 1] = t;
    }
}

// The destination row: the given one, or a new zero-filled line.
HRESULT Destination(BYTE** destination, INT provided, SIZE_T bytes, BYTE** row)
{
    // The size of a given row is not checked here: it must already hold the samples the converter
    // writes, for example 3 * width bytes for RGB.
    if (provided) {
        *row = *destination;
        return S_OK;
    }
    // The slot is written even when the allocation fails, so callers have to look at the result
    // and not just at the pointer.
    HRESULT hr = AllocImageMemory(row, bytes);
    *destination = *row;
    return hr;
}

// Widens before multiplying, so that a large line does not overflow INT. The extra byte means that
// a width of zero still asks for one byte.
SIZE_T Bytes(INT width, INT perPixel) { return static_cast<SIZE_T>(width) * static_cast<SIZE_T>(perPixel) + 1; }

// Encodes in place, and must therefore run once per row, after all samples have been reduced to
// bytes. A nonzero os6 leaves the row linear.
void EncodeSrgbBytes(BYTE* row, SIZE_T count, INT os6)
{
    if (os6) return;
    for (SIZE_T i = 0; i < count; ++i) row[i] = ImageLinearToSrgbByte(row[i]);
}

// Unpacks 1, 2 or 4-bit gray, leftmost pixel in the highest bits, and writes each value `copies`
// times: 3 for RGB, 1 for gray.
HRESULT PackedGray(BYTE* source, INT width, BYTE** destination, INT provided, int bits, int copies)
{
    BYTE* out = nullptr;
    const HRESULT hr = Destination(destination, provided, Bytes(width, copies), &out);
    if (FAILED(hr)) return hr;
    // The factor stretches the largest value to exactly 255: 1 * 255, 3 * 85 and 15 * 17.
    const int scale = bits == 1 ? 255 : bits == 2 ? 85 : 17;
    const int mask = (1 << bits) - 1;
    for (INT x = 0; x < width; ++x) {
        const int bit = x * bits;
        // With 2 bits per pixel, pixel 5 starts at bit 10: byte 1, bit offset 2, so the shift is 8
        // - 2 - 2 = 4 and the mask keeps bits 5 and 4.
        const int v = (source[bit >> 3] >> (8 - bits - (bit & 7))) & mask;
        const BYTE b = static_cast<BYTE>(v * scale);
        for (int c = 0; c < copies; ++c) out[x * copies + c] = b;
    }
    return S_OK;
}

// Gray of some sample kind repeated into R, G, B.
template <class Sample>
HRESULT GrayToRgb(BYTE* source, INT width, BYTE** destination, INT provided, SIZE_T sampleBytes, Sample sample,
                  bool gamma, INT os6)
{
    BYTE* out = nullptr;
    const HRESULT hr = Destination(destination, provided, Bytes(width, 3), &out);
    if (FAILED(hr)) return hr;
    for (INT x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = sample(source + x * sampleBytes);
    // The encoding covers the finished bytes, so the sample reader has to deliver linear values
    // whenever gamma is set.
    if (gamma) EncodeSrgbBytes(out, static_cast<SIZE_T>(width) * 3, os6);
    return S_OK;
}

// n samples per pixel (plus one skipped) to n bytes.
template <class Sample>
HRESULT SamplesToBytes(BYTE* source, INT width, INT n, BYTE** destination, INT skip, INT provided,
                       SIZE_T sampleBytes, Sample sample, bool gamma, INT os6)
{
    BYTE* out = nullptr;
    const HRESULT hr = Destination(destination, provided, Bytes(width, n), &out);
    if (FAILED(hr)) return hr;
    // n counts the samples kept; the skipped one is added here. With n = 3, skip set and 2-byte
    // samples, channel 1 of pixel 2 is read at (2 * 4 + 1) * 2 = 18.
    const INT stride = n + (skip ? 1 : 0);
    for (INT x = 0; x < width; ++x)
        for (INT c = 0; c < n; ++c) out[x * n + c] = sample(source + (static_cast<SIZE_T>(x) * stride + c) * sampleBytes);
    if (gamma) EncodeSrgbBytes(out, static_cast<SIZE_T>(width) * n, os6);
    return S_OK;
}

// These readers share one signature so that the loops above can take any of them; none needs an
// aligned pointer.
BYTE U16At(const BYTE* p) { return Uint16SampleToByte(Load<uint16_t>(p)); }
BYTE FloatAt(const BYTE* p) { return FloatSampleToByte(Load<float>(p)); }
BYTE HalfAt(const BYTE* p) { return FloatSampleToByte(HalfToFloat(Load<uint16_t>(p))); }
BYTE Fixed16At(const BYTE* p) { return Fixed16SampleToByte(Load<int16_t>(p)); }
BYTE Fixed32At(const BYTE* p) { return Fixed32SampleToByte(Load<int32_t>(p)); }

// Alpha 0 leaves the colour as it is, which avoids dividing by zero. The quotient is truncated: 64
// at alpha 128 gives 16320 / 128 = 127. A colour no larger than its alpha, as premultiplied data
// has it, keeps the result within a byte.
BYTE Unpremultiply(BYTE c, BYTE a) { return a == 0 ? c : static_cast<BYTE>(c * 255 / a); }

// Walks pixels of a fixed byte size and lets `field` write the three output bytes of each one. The
// callback sees a single pixel, so work on the whole row, such as sRGB encoding, is left to the
// caller.
template <class Field>
HRESULT Packed(BYTE* source, INT width, BYTE** destination, INT provided, SIZE_T pixelBytes, Field field)
{
    BYTE* out = nullptr;
    const HRESULT hr = Destination(destination, provided, Bytes(width, 3), &out);
    if (FAILED(hr)) return hr;
    for (INT x = 0; x < width; ++x) field(source + x * pixelBytes, out + 3 * x);
    return S_OK;
}

}  // namespace

// The table is built on the first call, and the language makes that initialisation thread-safe;
// later calls are a plain lookup. Linear 128 becomes 188.
BYTE ImageLinearToSrgbByte(BYTE linear)
{
    static const auto table = [] {
        struct T {
            BYTE v[256];
        } t;
        for (int i = 0; i < 256; ++i) {
            const double l = i / 255.0;
            // Byte 1 is already 0.0039 and above the threshold, so the straight segment serves
            // byte 0 alone.
            const double s = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
            t.v[i] = static_cast<BYTE>(std::lround(s * 255.0));
        }
        return t;
    }();
    return table.v[linear];
}

// Works on magnitudes and puts the sign back at the end, which makes halves round away from zero
// in both directions: -5 * 1 / 2 becomes (5 + 1) / 2 = 3, then -3. A zero divisor returns -1.
INT ImageMulDiv(INT a, INT b, INT c)
{
    if (c == 0) return -1;
    // The 64-bit product matters: 16777216 * 255, which Fixed32SampleToByte can ask for, does not
    // fit in 32 bits.
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (p < 0) != (c < 0);
    const int64_t q = ((p < 0 ? -p : p) + half) / (c < 0 ? -c : c);
    return static_cast<INT>(negative ? -q : q);
}

// Adding 127 rounds with the tie going down: 128 gives 0 and 129 gives 1. Without the cap, values
// from 65409 up would reach 256 and wrap to 0 in the cast.
BYTE Uint16SampleToByte(uint16_t v) { return v > 65280 ? 255 : static_cast<BYTE>((v + 127) >> 8); }

// Clamps to 0..1 and truncates, so 0.5 becomes 127. NaN fails both range tests and needs its own
// check, because converting it to int is undefined.
BYTE FloatSampleToByte(float v)
{
    if (v < 0.0f) return 0;
    if (v > 1.0f) return 255;
    if (!(v >= 0.0f)) return 0;  // NaN
    return static_cast<BYTE>(static_cast<int>(v * 255.0));
}

float HalfToFloat(uint16_t h)
{
    // Moves the sign to bit 31, widens the 10-bit mantissa to 23 bits and changes the exponent
    // bias from 15 to 127 by adding 112. Half 0x3C00 becomes 0x3F800000, which is 1.0.
    const uint32_t bits = (static_cast<uint32_t>(h & 0x8000) << 16) | ((static_cast<uint32_t>(h & 0x7FFF) << 13) + (112u << 23));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// 8192 stands for 1.0, so 4096 gives 128 after rounding. Values outside 0..1 are clamped first,
// which keeps the result within a byte.
BYTE Fixed16SampleToByte(int16_t v)
{
    if (v < 0) return 0;
    if (v > 8192) return 255;
    return static_cast<BYTE>(ImageMulDiv(v, 255, 8192));
}

// Same rule as the 16-bit form, with 2^24 as 1.0.
BYTE Fixed32SampleToByte(int32_t v)
{
    if (v < 0) return 0;
    if (v > 16777216) return 255;
    return static_cast<BYTE>(ImageMulDiv(v, 255, 16777216));
}

ZE_LINE_CONVERTER(Gray1ToRgb8) { return PackedGray(source, width, destination, provided, 1, 3); }
ZE_LINE_CONVERTER(Gray2ToRgb8) { return PackedGray(source, width, destination, provided, 2, 3); }
ZE_LINE_CONVERTER(Gray4ToRgb8) { return PackedGray(source, width, destination, provided, 4, 3); }
// The three gray outputs pass 0 for `provided`: they allocate a new line and overwrite the slot
// even if the caller supplied a row.
ZE_LINE_CONVERTER(Gray1ToGray8) { return PackedGray(source, width, destination, 0, 1, 1); }
ZE_LINE_CONVERTER(Gray2ToGray8) { return PackedGray(source, width, destination, 0, 2, 1); }
ZE_LINE_CONVERTER(Gray4ToGray8) { return PackedGray(source, width, destination, 0, 4, 1); }

ZE_LINE_CONVERTER(Gray8ToRgb8)
{
    return GrayToRgb(source, width, destination, provided, 1, [](const BYTE* p) { return *p; }, false, os6);
}
ZE_LINE_CONVERTER(Gray16ToRgb8) { return GrayToRgb(source, width, destination, provided, 2, U16At, false, os6); }
ZE_LINE_CONVERTER(Gray16BigEndianToRgb8)
{
    // The swap has to come first, since U16At reads native order. The source line stays swapped
    // afterwards.
    Swap16InPlace(source, static_cast<size_t>(width));
    return GrayToRgb(source, width, destination, provided, 2, U16At, false, os6);
}
ZE_LINE_CONVERTER(Gray16BigEndianToRgb16)
{
    Swap16InPlace(source, static_cast<size_t>(width));
    BYTE* out = nullptr;
    const HRESULT hr = Destination(destination, provided, Bytes(width, 6), &out);
    if (FAILED(hr)) return hr;
    // Copies the two bytes of each sample unchanged, so the output keeps full 16-bit precision at
    // 6 bytes per pixel.
    for (INT x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) std::memcpy(out + 6 * x + 2 * c, source + 2 * x, 2);
    return S_OK;
}
// These four pass 0 for `provided` and so allocate a new line each time. They are the gray
// converters that apply the sRGB encoding.
ZE_LINE_CONVERTER(GrayFloatToRgb8) { return GrayToRgb(source, width, destination, 0, 4, FloatAt, true, os6); }
ZE_LINE_CONVERTER(GrayHalfToRgb8) { return GrayToRgb(source, width, destination, 0, 2, HalfAt, true, os6); }
ZE_LINE_CONVERTER(GrayFixed16ToRgb8) { return GrayToRgb(source, width, destination, 0, 2, Fixed16At, true, os6); }
ZE_LINE_CONVERTER(GrayFixed32ToRgb8) { return GrayToRgb(source, width, destination, 0, 4, Fixed32At, true, os6); }

ZE_LINE_CONVERTER(Uint16ToByte)
{
    return SamplesToBytes(source, width, samplesPerPixel, destination, skip, provided, 2, U16At, false, os6);
}
ZE_LINE_CONVERTER(Uint16BigEndianToByte)
{
    Swap16InPlace(source, static_cast<size_t>(width) * static_cast<size_t>(samplesPerPixel));
    // The swap covers width * samplesPerPixel samples and the loop reads exactly those, with no
    // extra sample stepped over whatever `skip` says.
    return SamplesToBytes(source, width, samplesPerPixel, destination, 0, provided, 2, U16At, false, os6);
}
ZE_LINE_CONVERTER(FloatToByte)
{
    // Here and in the next three converters samplesPerPixel excludes the skipped sample, and the
    // result goes to a new line even when a row was provided.
    return SamplesToBytes(source, width, samplesPerPixel, destination, skip, 0, 4, FloatAt, true, os6);
}
ZE_LINE_CONVERTER(HalfToByte)
{
    return SamplesToBytes(source, width, samplesPerPixel, destination, skip, 0, 2, HalfAt, true, os6);
}
ZE_LINE_CONVERTER(Fixed16ToByte)
{
    return SamplesToBytes(source, width, samplesPerPixel, destination, skip, 0, 2, Fixed16At, true, os6);
}
ZE_LINE_CONVERTER(Fixed32ToByte)
{
    return SamplesToBytes(source, width, samplesPerPixel, destination, skip, 0, 4, Fixed32At, true, os6);
}
ZE_LINE_CONVERTER(StripExtraSample8)
{
    // Refused before the slot is touched, because without an extra sample there is nothing to
    // strip.
    if (!skip) return E_FAIL;
    return SamplesToBytes(source, width, samplesPerPixel, destination, 1, 0, 1, [](const BYTE* p) { return *p; },
                          false, os6);
}
ZE_LINE_CONVERTER(CopySamples)
{
    BYTE* out = nullptr;
    const SIZE_T n = static_cast<SIZE_T>(width) * static_cast<SIZE_T>(samplesPerPixel);
    const HRESULT hr = Destination(destination, provided, n + 1, &out);
    if (FAILED(hr)) return hr;
    // Copies a line that is already 8-bit; samplesPerPixel is the whole stride here, and `skip`
    // plays no part.
    std::memcpy(out, source, n);
    return S_OK;
}
ZE_LINE_CONVERTER(SwapRedBlue8)
{
    // Writes into the given row only: the direct chain's converter.
    BYTE* out = *destination;
    if (out == nullptr) return E_POINTER;
    const INT stride = skip ? 4 : 3;
    for (INT x = 0; x < width; ++x) {
        // The source must not be the output row: this write lands on the first sample before the
        // last assignment reads it.
        out[3 * x] = source[x * stride + 2];
        out[3 * x + 1] = source[x * stride + 1];
        out[3 * x + 2] = source[x * stride];
    }
    return S_OK;
}
ZE_LINE_CONVERTER(Bgr555ToRgb8)
{
    return Packed(source, width, destination, provided, 2, [](const BYTE* p, BYTE* o) {
        const uint16_t w = Load<uint16_t>(p);
        // Each 5-bit field is scaled with rounding so that 31 becomes 255: 16 gives (4080 + 15) /
        // 31 = 132. Bit 15 is ignored.
        o[0] = static_cast<BYTE>(ImageMulDiv(w >> 10 & 31, 255, 31));
        o[1] = static_cast<BYTE>(ImageMulDiv(w >> 5 & 31, 255, 31));
        o[2] = static_cast<BYTE>(ImageMulDiv(w & 31, 255, 31));
    });
}
ZE_LINE_CONVERTER(Bgr565ToRgb8)
{
    return Packed(source, width, destination, provided, 2, [](const BYTE* p, BYTE* o) {
        const uint16_t w = Load<uint16_t>(p);
        o[0] = static_cast<BYTE>(ImageMulDiv(w >> 11 & 31, 255, 31));
        // Green has six bits, hence 63 as its full scale where the other two use 31.
        o[1] = static_cast<BYTE>(ImageMulDiv(w >> 5 & 63, 255, 63));
        o[2] = static_cast<BYTE>(ImageMulDiv(w & 31, 255, 31));
    });
}
ZE_LINE_CONVERTER(Bgr101010ToRgb8)
{
    return Packed(source, width, destination, provided, 4, [](const BYTE* p, BYTE* o) {
        const uint32_t w = Load<uint32_t>(p);
        // The two top bits are masked away, and each field is at most 1023, so the cast to INT
        // cannot change its value.
        o[0] = static_cast<BYTE>(ImageMulDiv(static_cast<INT>(w >> 20 & 1023), 255, 1023));
        o[1] = static_cast<BYTE>(ImageMulDiv(static_cast<INT>(w >> 10 & 1023), 255, 1023));
        o[2] = static_cast<BYTE>(ImageMulDiv(static_cast<INT>(w & 1023), 255, 1023));
    });
}
ZE_LINE_CONVERTER(RgbeToRgb8)
{
    const HRESULT hr = Packed(source, width, destination, 0, 4,
                              [](const BYTE* p, BYTE* o) { RgbeToBytes(p, o, o + 1, o + 2); });
    // Packed has left the new row in the slot, so the slot may be read only after it succeeded.
    if (SUCCEEDED(hr)) EncodeSrgbBytes(*destination, static_cast<SIZE_T>(width) * 3, os6);
    return hr;
}
ZE_LINE_CONVERTER(Pbgra8ToBgr8)
{
    return Packed(source, width, destination, provided, 4, [](const BYTE* p, BYTE* o) {
        // Keeps the channel order of the source; the next converter does the same division but
        // reverses the order through p[2 - c].
        for (int c = 0; c < 3; ++c) o[c] = Unpremultiply(p[c], p[3]);
    });
}
ZE_LINE_CONVERTER(Pbgra8ToRgb8)
{
    return Packed(source, width, destination, provided, 4, [](const BYTE* p, BYTE* o) {
        for (int c = 0; c < 3; ++c) o[c] = Unpremultiply(p[2 - c], p[3]);
    });
}
ZE_LINE_CONVERTER(Prgba16ToRgb8)
{
    return Packed(source, width, destination, provided, 8, [](const BYTE* p, BYTE* o) {
        // Alpha and colour are both reduced to bytes before the division, so the quotient has
        // 8-bit accuracy.
        const BYTE a = U16At(p + 6);
        for (int c = 0; c < 3; ++c) o[c] = Unpremultiply(U16At(p + 2 * c), a);
    });
}
ZE_LINE_CONVERTER(PrgbaFloatToRgb8)
{
    const HRESULT hr = Packed(source, width, destination, 0, 16, [](const BYTE* p, BYTE* o) {
        // Negative alpha leaves the colour undivided, and alpha above 1 counts as 255, which
        // changes nothing either. Colour 0.25 at alpha 0.5 is 63 * 255 / 127 = 126. The division
        // works on linear bytes, so the sRGB encoding has to follow it.
        const float af = Load<float>(p + 12);
        for (int c = 0; c < 3; ++c) {
            const BYTE v = FloatAt(p + 4 * c);
            if (af < 0.0f) o[c] = v;
            else o[c] = Unpremultiply(v, af > 1.0f ? 255 : static_cast<BYTE>(static_cast<int>(af * 255.0f)));
        }
    });
    if (SUCCEEDED(hr)) EncodeSrgbBytes(*destination, static_cast<SIZE_T>(width) * 3, os6);
    return hr;
}
ZE_LINE_CONVERTER(CmykAlpha8ToCmyk8)
{
    BYTE* out = nullptr;
    const HRESULT hr = AllocImageMemory(&out, static_cast<SIZE_T>(width) * 4);
    *destination = out;
    if (FAILED(hr)) return hr;
    // samplesPerPixel is the full stride here, alpha included, unlike in SamplesToBytes. The first
    // four samples are kept, so it must be at least 4.
    for (INT x = 0; x < width; ++x) std::memcpy(out + 4 * x, source + static_cast<SIZE_T>(x) * samplesPerPixel, 4);
    return S_OK;
}
ZE_LINE_CONVERTER(CmykAlpha16ToCmyk8)
{
    BYTE* out = nullptr;
    const HRESULT hr = AllocImageMemory(&out, static_cast<SIZE_T>(width) * 4);
    *destination = out;
    if (FAILED(hr)) return hr;
    for (INT x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) out[4 * x + c] = U16At(source + (static_cast<SIZE_T>(x) * samplesPerPixel + c) * 2);
    return S_OK;
}

// samplesPerPixel must include the alpha sample: with 4 samples, pixel 2 has its alpha at index 3
// * 4 - 1 = 11. Alpha is never sRGB-encoded. 16-bit samples are read in native order, so a
// big-endian line must have been swapped before.
void ExtractAlpha(const BYTE* line, INT width, INT samplesPerPixel, INT sampleFormat, BYTE* alphaRow)
{
    for (INT j = 0; j < width; ++j) {
        const SIZE_T sample = static_cast<SIZE_T>(j + 1) * samplesPerPixel - 1;
        switch (sampleFormat) {
        case 1: alphaRow[j] = line[sample]; break;
        case 2: alphaRow[j] = U16At(line + 2 * sample); break;
        case 3: alphaRow[j] = FloatAt(line + 4 * sample); break;
        case 4: alphaRow[j] = Fixed16At(line + 2 * sample); break;
        case 5: alphaRow[j] = HalfAt(line + 2 * sample); break;
        case 6: alphaRow[j] = Fixed32At(line + 4 * sample); break;
        // An unknown sample format yields alpha 0 for the whole row.
        default: alphaRow[j] = 0; break;
        }
    }
}

// JxrFormatIndex names positions in this table, so rows must not be moved or inserted without
// changing it. Position and GUID byte part ways from index 30, which holds 0x40.
const JxrPixelFormatRow kJxrPixelFormats[kJxrPixelFormatCount] = {
    {0x00, 4, 3, 0, 1, 0},     {0x01, 4, 3, 0, 1, 0},     {0x02, 4, 3, 0, 1, 0},     {0x03, 4, 3, 0, 1, 0},
    {0x04, 4, 3, 0, 1, 0},     {0x05, 521, 1, 0, 1, 1},   {0x06, 521, 1, 0, 1, 0},   {0x07, 521, 1, 0, 1, 0},
    {0x08, 521, 1, 0, 1, 1},   {0x09, 4, 3, 0, 1, 2},     {0x0A, 4, 3, 0, 1, 2},     {0x0B, 521, 1, 0, 2, 2},
    {0x0C, 2, 3, 0, 1, 3},     {0x0D, 4, 3, 0, 1, 3},     {0x0E, 2, 3, 0, 1, 4},     {0x0F, 2, 4, 1, 1, 4},
    {0x10, 2, 4, 1, 1, 4},     {0x11, 521, 1, 0, 3, 4},   {0x12, 4, 3, 0, 4, 6},     {0x13, 521, 1, 0, 4, 2},
    {0x14, 4, 3, 0, 2, 4},     {0x15, 4, 3, 0, 2, 6},     {0x16, 4, 4, 1, 2, 8},     {0x17, 4, 4, 1, 2, 8},
    {0x18, 4, 3, 0, 6, 12},    {0x19, 4, 4, 1, 3, 16},    {0x1A, 4, 4, 1, 3, 16},    {0x1B, 4, 3, 0, 3, 16},
    {0x1C, 773, 4, 0, 1, 4},   {0x1D, 4, 4, 1, 4, 8},     {0x40, 4, 3, 0, 4, 8},     {0x1E, 4, 4, 1, 6, 16},
    {0x41, 4, 3, 0, 6, 16},    {0x3A, 4, 4, 1, 5, 8},     {0x42, 4, 3, 0, 5, 8},     {0x3B, 4, 3, 0, 5, 6},
    {0x3D, 4, 3, 0, 3, 4},     {0x3E, 521, 1, 0, 5, 2},   {0x3F, 521, 1, 0, 6, 4},   {0x1F, 773, 4, 0, 2, 8},
    {0x20, 516, 3, 0, 1, 3},   {0x21, 773, 4, 0, 1, 4},   {0x22, 517, 5, 0, 1, 5},   {0x23, 518, 6, 0, 1, 6},
    {0x24, 519, 7, 0, 1, 7},   {0x25, 520, 8, 0, 1, 8},   {0x26, 516, 3, 0, 2, 6},   {0x27, 773, 4, 0, 2, 8},
    {0x28, 517, 5, 0, 2, 10},  {0x29, 518, 6, 0, 2, 12},  {0x2A, 519, 7, 0, 2, 14},  {0x2B, 520, 8, 0, 2, 16},
    {0x2C, 773, 5, 1, 1, 5},   {0x2D, 773, 5, 1, 2, 10},  {0x2E, 516, 4, 1, 1, 4},   {0x2F, 773, 5, 1, 1, 5},
    {0x30, 517, 6, 1, 1, 6},   {0x31, 518, 7, 1, 1, 7},   {0x32, 519, 8, 1, 1, 8},   {0x33, 520, 9, 1, 1, 9},
    {0x34, 516, 4, 1, 2, 8},   {0x35, 773, 5, 1, 2, 10},  {0x36, 517, 6, 1, 2, 12},  {0x37, 518, 7, 1, 2, 14},
    {0x38, 519, 8, 1, 2, 16},  {0x39, 520, 9, 1, 2, 18},
};

// Searches in sequence because the rows are not sorted by GUID byte. The result must be tested for
// -1 before it is used as an index.
INT FindJxrPixelFormat(BYTE guidLastByte)
{
    for (INT i = 0; i < kJxrPixelFormatCount; ++i)
        if (kJxrPixelFormats[i].guidLastByte == guidLastByte) return i;
    return -1;
}
