// JPEG-compressed TIFF: new-style strips written by libtiff (with and
// without shared JPEGTables, RGB, YCbCr, gray, RGBA) and a whole-image
// interchange stream, against libtiff's and libjpeg's own decodes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "xpsripfilter/image/tests/jpeg_test_support.h"
#include "xpsripfilter/image/tests/tiff_test_support.h"

namespace {

using tiff_test::Bytes;

struct JpegCase {
    const char* name;
    bool little;
    uint16_t photometric;
    uint16_t spp;
    bool alpha;
    uint32_t rowsPerStrip;
    uint32_t width, height;
    int tablesMode;  // JPEGTABLESMODE: 0 complete strips, 3 shared tables
};

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference Compare(const Bytes& a, const Bytes& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) return {999, 999};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int e = std::abs(int(a[i]) - int(b[i]));
        d.max = std::max(d.max, e);
        sum += e;
    }
    d.mean = sum / static_cast<double>(a.size());
    return d;
}

class TiffJpegAgainstLibtiff : public testing::TestWithParam<JpegCase> {};

TEST_P(TiffJpegAgainstLibtiff, DecodesStrips)
{
    const JpegCase& c = GetParam();
    const Bytes file = tiff_test::WriteTiff(
        c.little,
        [&](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, c.width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, c.height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.spp);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, c.tablesMode);
            if (c.alpha) {
                uint16_t v = EXTRASAMPLE_UNASSALPHA;
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &v);
            }
            if (c.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        },
        c.height,
        [&](uint32_t y) {
            const uint32_t inSpp = c.photometric == PHOTOMETRIC_YCBCR ? 3 : c.spp;
            Bytes row(c.width * inSpp);
            for (uint32_t x = 0; x < c.width; ++x)
                for (uint32_t s = 0; s < inSpp; ++s) row[x * inSpp + s] = static_cast<uint8_t>((x * (s + 2) + y * 3) & 255);
            return row;
        });
    ASSERT_FALSE(file.empty());

    // libtiff's decode, colour and alpha apart.
    Bytes colour, alpha;
    {
        tiff_test::LibTiff lib(file);
        ASSERT_NE(lib.get(), nullptr);
        if (c.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(lib.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const uint32_t outSpp = c.photometric == PHOTOMETRIC_YCBCR ? 3 : c.spp;
        Bytes raw(static_cast<size_t>(TIFFScanlineSize(lib.get())));
        for (uint32_t y = 0; y < c.height; ++y) {
            ASSERT_EQ(TIFFReadScanline(lib.get(), raw.data(), y, 0), 1);
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint32_t colourSamples = c.alpha ? outSpp - 1 : outSpp;
                for (uint32_t s = 0; s < colourSamples; ++s) colour.push_back(raw[x * outSpp + s]);
                if (c.alpha) alpha.push_back(raw[x * outSpp + colourSamples]);
            }
        }
    }
    const uint32_t line = static_cast<uint32_t>(colour.size() / c.height);
    tiff_test::Decoded d = tiff_test::DecodeTiff(file, line * c.height, line, c.alpha ? c.width * c.height : 0, c.width);
    ASSERT_EQ(d.result, 1);
    const Difference dc = Compare(d.colour, colour);
    // Both use integer inverse DCTs; chroma upsampling may differ slightly.
    EXPECT_LE(dc.max, c.photometric == PHOTOMETRIC_YCBCR ? 24 : 4);
    EXPECT_LT(dc.mean, 1.5);
    if (c.alpha) {
        const Difference da = Compare(d.alpha, alpha);
        EXPECT_LE(da.max, 4);
    }
}

const JpegCase kJpegCases[] = {
    {"Rgb_SharedTables_II", true, PHOTOMETRIC_RGB, 3, false, 16, 100, 40, 3},
    {"Rgb_CompleteStrips_MM", false, PHOTOMETRIC_RGB, 3, false, 8, 64, 20, 0},
    {"YCbCr_SharedTables_II", true, PHOTOMETRIC_YCBCR, 3, false, 16, 96, 48, 3},
    {"YCbCr_OddSize_MM", false, PHOTOMETRIC_YCBCR, 3, false, 32, 77, 45, 3},
    {"Gray_SharedTables_MM", false, PHOTOMETRIC_MINISBLACK, 1, false, 8, 50, 30, 3},
    {"Rgba_SharedTables_II", true, PHOTOMETRIC_RGB, 4, true, 16, 40, 32, 3},
};

INSTANTIATE_TEST_SUITE_P(Table, TiffJpegAgainstLibtiff, testing::ValuesIn(kJpegCases),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// Compression 6 with JPEGInterchangeFormat: one JFIF stream for the image.
TEST(TiffJpegInterchange, DecodesTheWholeStream)
{
    EncodeOptions o;
    o.width = 64;
    o.height = 24;
    o.components = 3;
    const std::vector<uint8_t> pixels = PhotoLike(o.width, o.height, 3);
    const std::vector<uint8_t> jpeg = EncodeWithLibjpeg(pixels, o);
    const std::vector<uint8_t> expected = DecodeWithLibjpeg(jpeg);

    for (bool little : {true, false}) {
        tiff_test::TiffBuilder b(little);
        const uint32_t at = b.Data(jpeg);
        b.Short(256, {64});
        b.Short(257, {24});
        b.Short(258, {8, 8, 8});
        b.Short(259, {6});
        b.Short(262, {6});
        b.Long(273, {at});
        b.Short(277, {3});
        b.Long(278, {24});
        b.Long(279, {static_cast<uint32_t>(jpeg.size())});
        b.Long(513, {at});
        b.Long(514, {static_cast<uint32_t>(jpeg.size())});
        const Bytes file = b.Build();
        tiff_test::Decoded d = tiff_test::DecodeTiff(file, 64 * 3 * 24, 64 * 3);
        ASSERT_EQ(d.result, 1) << little;
        const Difference diff = Compare(d.colour, Bytes(expected.begin(), expected.end()));
        EXPECT_LE(diff.max, 24);
        EXPECT_LT(diff.mean, 1.5);
    }
}

}  // namespace
