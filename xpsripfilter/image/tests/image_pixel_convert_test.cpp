// Line converters: the sample rules and the layouts they read and write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_pixel_convert.h"

namespace {

using Bytes = std::vector<BYTE>;

// Runs one converter on one line and returns the first outBytes bytes of its output. The converter
// provides the buffer through the out pointer, which starts as null, and it is freed here.
// outBytes must not exceed what the converter writes for this width; left at 0, only the result
// code is checked.
Bytes Convert(LineConverter f, Bytes source, INT width, INT samples, INT skip = 0, INT os6 = 1, size_t outBytes = 0)
{
    BYTE* out = nullptr;
    EXPECT_EQ(f(source.data(), width, samples, &out, skip, os6, 0), S_OK);
    Bytes r(out, out + outBytes);
    FreeImageMemory(&out);
    return r;
}

// Lays the values out in the machine's own byte order, as the converters for native samples read
// them.
template <class T>
Bytes Of(std::initializer_list<T> values)
{
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

// The rules round differently at the middle. Float 0.5 gives 127.5 and is cut to 127, while the
// fixed-point halves (4096 of 8192, 8388608 of 16777216) round up to 128. For 16 bits, 32767 gives
// 128 where a plain shift by 8 would give 127. Values out of range are clamped.
TEST(PixelConvert, SampleRules)
{
    EXPECT_EQ(Uint16SampleToByte(65280), 255);
    EXPECT_EQ(Uint16SampleToByte(65535), 255);
    EXPECT_EQ(Uint16SampleToByte(32767), 128);
    EXPECT_EQ(FloatSampleToByte(-0.5f), 0);
    EXPECT_EQ(FloatSampleToByte(1.5f), 255);
    EXPECT_EQ(FloatSampleToByte(0.5f), 127);
    EXPECT_EQ(Fixed16SampleToByte(8192), 255);
    EXPECT_EQ(Fixed16SampleToByte(4096), 128);
    EXPECT_EQ(Fixed16SampleToByte(-1), 0);
    EXPECT_EQ(Fixed32SampleToByte(16777216), 255);
    EXPECT_EQ(Fixed32SampleToByte(8388608), 128);
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x3800), 0.5f);
    EXPECT_EQ(HalfToFloat(0xB800), -0.5f);
    EXPECT_EQ(ImageMulDiv(1, 255, 2), 128);
    EXPECT_EQ(ImageLinearToSrgbByte(0), 0);
    EXPECT_EQ(ImageLinearToSrgbByte(255), 255);
    EXPECT_EQ(ImageLinearToSrgbByte(127), 187);
}

TEST(PixelConvert, PackedGray)
{
    // The highest bit is the leftmost pixel, and ten pixels reach into the second byte.
    EXPECT_EQ(Convert(Gray1ToGray8, {0x80, 0x00}, 10, 1, 0, 1, 10), (Bytes{255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Convert(Gray1ToRgb8, {0x80, 0x00}, 2, 1, 0, 1, 6), (Bytes{255, 255, 255, 0, 0, 0}));
    // 0x1B is 00 01 10 11 in bits; each step of a 2-bit sample is worth 85.
    EXPECT_EQ(Convert(Gray2ToGray8, {0x1B}, 4, 1, 0, 1, 4), (Bytes{0, 85, 170, 255}));
    // An odd width takes the last pixel from the high nibble.
    EXPECT_EQ(Convert(Gray4ToGray8, {0x12, 0xF0}, 3, 1, 0, 1, 3), (Bytes{17, 34, 255}));
}

TEST(PixelConvert, PremultipliedAndPackedPixels)
{
    // Colour is divided by alpha again: 64 * 255 / 128 = 127.5, cut to 127. With alpha 0 in the
    // next case there is nothing to divide by, and the colour passes through unchanged.
    EXPECT_EQ(Convert(Pbgra8ToBgr8, {64, 64, 64, 128}, 1, 4, 0, 1, 3), (Bytes{127, 127, 127}));
    EXPECT_EQ(Convert(Pbgra8ToBgr8, {64, 64, 64, 0}, 1, 4, 0, 1, 3), (Bytes{64, 64, 64}));
    EXPECT_EQ(Convert(Pbgra8ToRgb8, {10, 20, 40, 255}, 1, 4, 0, 1, 3), (Bytes{40, 20, 10}));
    // Five bits are stretched to the full range: 31 becomes 255, 15 becomes 123 and 1 becomes 8.
    EXPECT_EQ(Convert(Bgr555ToRgb8, Of<uint16_t>({0x7C00 | 15 << 5 | 1}), 1, 3, 0, 1, 3), (Bytes{255, 123, 8}));
    EXPECT_EQ(Convert(Bgr565ToRgb8, Of<uint16_t>({0xF800 | 0x07E0}), 1, 3, 0, 1, 3), (Bytes{255, 255, 0}));
    EXPECT_EQ(Convert(Bgr101010ToRgb8, Of<uint32_t>({1023u << 20 | 512u << 10}), 1, 3, 0, 1, 3), (Bytes{255, 128, 0}));
    EXPECT_EQ(Convert(CmykAlpha8ToCmyk8, {1, 2, 3, 4, 9, 5, 6, 7, 8, 9}, 2, 5, 0, 1, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PixelConvert, WideSamplesSkipAndEncode)
{
    // 16-bit with an extra sample skipped.
    EXPECT_EQ(Convert(Uint16ToByte, Of<uint16_t>({65535, 32767, 0, 1234}), 1, 3, 1, 1, 3), (Bytes{255, 128, 0}));
    // 0x7FFF is 32767 again and must give the same 128 as in native order.
    EXPECT_EQ(Convert(Uint16BigEndianToByte, {0xFF, 0x00, 0x7F, 0xFF}, 2, 1, 0, 1, 2), (Bytes{255, 128}));
    // Linear floats: kept with the os6 flag, encoded to sRGB without it.
    EXPECT_EQ(Convert(FloatToByte, Of<float>({-0.5f, 1.5f, 0.5f}), 1, 3, 0, 1, 3), (Bytes{0, 255, 127}));
    // The sRGB step works on the finished byte: 0.5 becomes 127 first and then 187, while 0 and
    // 255 stay as they are.
    EXPECT_EQ(Convert(FloatToByte, Of<float>({-0.5f, 1.5f, 0.5f}), 1, 3, 0, 0, 3), (Bytes{0, 255, ImageLinearToSrgbByte(127)}));
    EXPECT_EQ(Convert(StripExtraSample8, {1, 2, 3, 99, 4, 5, 6, 99}, 2, 3, 1, 1, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    BYTE* out = nullptr;
    Bytes line = {1, 2, 3};
    // With no extra sample to skip there is nothing to strip, and the converter refuses the call.
    // Convert can't be used here because it expects S_OK.
    EXPECT_EQ(StripExtraSample8(line.data(), 1, 3, &out, 0, 1, 0), E_FAIL);
}

TEST(PixelConvert, AlphaExtraction)
{
    const Bytes bgra = {1, 2, 3, 200, 4, 5, 6, 100};
    BYTE alpha[2];
    // The fourth argument selects the sample type: 1 reads bytes here, 3 reads floats below. The
    // alpha values go into the caller's array, one byte per pixel.
    ExtractAlpha(bgra.data(), 2, 4, 1, alpha);
    EXPECT_EQ(alpha[0], 200);
    EXPECT_EQ(alpha[1], 100);
    const Bytes floats = Of<float>({0.1f, 0.2f, 0.3f, 0.5f});
    ExtractAlpha(floats.data(), 1, 4, 3, alpha);
    EXPECT_EQ(alpha[0], 127);
}

TEST(PixelConvert, HdPhotoFormatTable)
{
    // The lookup returns an index into kJxrPixelFormats. It need not equal the id, as 0x40 gives
    // 30, and -1 for an unknown id has to be caught before indexing.
    EXPECT_EQ(FindJxrPixelFormat(0x0F), 15);
    EXPECT_EQ(kJxrPixelFormats[15].alpha, 1);
    EXPECT_EQ(FindJxrPixelFormat(0x40), 30);
    EXPECT_EQ(kJxrPixelFormats[45].layout, 520);
    EXPECT_EQ(kJxrPixelFormats[65].bytesPerPixel, 18);
    EXPECT_EQ(FindJxrPixelFormat(0x50), -1);
}

}  // namespace
