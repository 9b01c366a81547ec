// Our TIFF decoder against libtiff over images written by libtiff: every
// compression, photometric, depth, byte order and predictor the decoder
// serves, compared row by row after libtiff's own decode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "xpsripfilter/image/tests/tiff_test_support.h"

namespace {

using tiff_test::Bytes;

// The table below fills this by position, so a field moved or inserted here changes the meaning of
// its rows. The last two fields have defaults, and most rows leave them out.
struct Case {
    const char* name;
    bool little;
    uint16_t compression;
    uint16_t photometric;
    uint16_t bits;
    uint16_t spp;
    int extra;  // -1 none, else the ExtraSamples value
    uint16_t predictor;
    uint32_t rowsPerStrip;
    uint32_t width;
    uint32_t height;
    uint32_t faxOptions = 0;  // Group3Options
    uint16_t fillOrder = 1;
};

// Lets the test framework print a case by its name.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Rows are packed and rounded up to whole bytes: 77 pixels of 1 bit take (77 + 7) / 8 = 10.
uint32_t StoredRowBytes(const Case& c) { return (c.width * c.spp * c.bits + 7) / 8; }

struct Palette {
    std::vector<uint16_t> r, g, b;
    explicit Palette(uint16_t bits)
    {
        // Each channel follows another formula, so swapped channels show up. Red is a ramp from 0
        // to 65535, green wraps at 16 bits (entry 9 is 5735), and blue falls. At 1 bit the divisor
        // n - 1 is 1, so bits must be at least 1.
        const uint32_t n = 1u << bits;
        for (uint32_t i = 0; i < n; ++i) {
            r.push_back(static_cast<uint16_t>(i * 65535 / (n - 1)));
            g.push_back(static_cast<uint16_t>((i * 7919) & 0xFFFF));
            b.push_back(static_cast<uint16_t>(65535 - i * 131));
        }
    }
};

// Stored samples of row y in libtiff's host order.
Bytes MakeRow(const Case& c, uint32_t y)
{
    // Has to start as zeros, because the 1-bit and 4-bit cases OR their samples into shared bytes.
    Bytes row(StoredRowBytes(c), 0);
    const uint32_t colourSamples = c.extra >= 0 ? c.spp - 1u : c.spp;
    for (uint32_t x = 0; x < c.width; ++x) {
        // The low bit is forced on, so alpha is at least 1 and associated colour can be divided by
        // it again.
        const uint8_t alpha = static_cast<uint8_t>(tiff_test::Sample(x, y, 9) | 1);
        for (uint32_t s = 0; s < c.spp; ++s) {
            const bool isAlpha = c.extra >= 0 && s == colourSamples;
            uint32_t v = isAlpha ? alpha : tiff_test::Sample(x, y, s);
            // Colour 200 under alpha 101 is stored as 200 * 101 / 255 = 79.
            if (c.extra == 1 && !isAlpha) v = v * alpha / 255;  // associated: colour <= alpha
            const uint32_t i = x * c.spp + s;
            switch (c.bits) {
            case 1:
                // Palette images take the sample's low bit as index, the others a drawn pattern.
                // Bits fill from the top: sample 10 sets 0x20 in byte 1.
                if (c.photometric == 3 ? (v & 1) : tiff_test::Ink(x, y)) row[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
                break;
            case 4:
                // Keeps the upper four bits of the value; even samples go to the high nibble and
                // odd ones to the low nibble.
                row[i / 2] |= static_cast<uint8_t>((v >> 4) << ((i & 1) ? 0 : 4));
                break;
            case 8:
                row[i] = static_cast<uint8_t>(v);
                break;
            case 16: {
                // Alpha repeats its byte, 0x65 becoming 0x6565, while colour gets a low byte from
                // the position. The two bytes of a colour sample then usually differ, so a wrong
                // byte order is noticed.
                uint16_t w = static_cast<uint16_t>(isAlpha ? (alpha << 8) | alpha : (v << 8) | ((x + y) & 255));
                // Scaled again at full depth, because the low byte added above could lift a colour
                // above its alpha. The largest product, 65535 * 65535, still fits in 32 bits.
                if (c.extra == 1 && !isAlpha) w = static_cast<uint16_t>((static_cast<uint32_t>(w) * ((alpha << 8) | alpha)) / 65535);
                // Stored in the host's byte order; libtiff swaps the samples when the file has the
                // other order.
                std::memcpy(&row[2 * i], &w, 2);
                break;
            }
            }
        }
    }
    return row;
}

Bytes MakeFile(const Case& c, const Palette& palette)
{
    return tiff_test::WriteTiff(
        c.little,
        [&](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, c.width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, c.height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.spp);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
            // Has to come before the predictor and the Group 3 options, since libtiff knows those
            // tags only once the codec that owns them is chosen.
            TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
            // The two resolutions differ, so an exchange of X and Y would be caught.
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            // Set only where the case needs it, because the tag belongs to particular codecs such
            // as LZW and is unknown under the others.
            if (c.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, c.predictor);
            if (c.extra >= 0) {
                uint16_t v = static_cast<uint16_t>(c.extra);
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &v);
            }
            if (c.photometric == PHOTOMETRIC_PALETTE)
                TIFFSetField(t, TIFFTAG_COLORMAP, palette.r.data(), palette.g.data(), palette.b.data());
            if (c.photometric == PHOTOMETRIC_SEPARATED) {
                TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
                // Four inks even when a fifth sample is present: the extra sample is alpha and not
                // an ink.
                TIFFSetField(t, TIFFTAG_NUMBEROFINKS, 4);
            }
            if (c.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, c.faxOptions);
            if (c.fillOrder != 1) TIFFSetField(t, TIFFTAG_FILLORDER, c.fillOrder);
        },
        c.height, [&](uint32_t y) { return MakeRow(c, y); });
}

// What our decoder must deliver, built from libtiff's decoded rows.
void Expected(const Case& c, const Bytes& file, const Palette& palette, Bytes* colour, Bytes* alpha)
{
    // An ASSERT in here leaves only this function, which is why the test looks at HasFatalFailure
    // after the call.
    tiff_test::LibTiff lib(file);
    ASSERT_NE(lib.get(), nullptr);
    uint16_t compression = 0;
    TIFFGetField(lib.get(), TIFFTAG_COMPRESSION, &compression);
    ASSERT_EQ(compression, c.compression);
    const tmsize_t scan = TIFFScanlineSize(lib.get());
    Bytes raw(static_cast<size_t>(scan));
    const uint32_t sampleBytes = c.bits == 16 ? 2 : 1;
    const uint32_t colourSamples = c.extra >= 0 ? c.spp - 1u : c.spp;
    for (uint32_t y = 0; y < c.height; ++y) {
        ASSERT_EQ(TIFFReadScanline(lib.get(), raw.data(), y, 0), 1) << "row " << y;
        if (c.photometric == PHOTOMETRIC_PALETTE) {
            for (uint32_t x = 0; x < c.width; ++x) {
                // At 4 bits the even pixel is the high nibble; at 1 bit the first pixel is the top
                // bit. Pixel 9 of a 1-bit row is bit 6 of byte 1.
                uint32_t index = c.bits == 8 ? raw[x] : c.bits == 4 ? (raw[x / 2] >> ((x & 1) ? 0 : 4)) & 15 : (raw[x / 8] >> (7 - x % 8)) & 1;
                for (const auto* channel : {&palette.r, &palette.g, &palette.b}) {
                    // A palette pixel becomes three 16-bit values with the high byte first, six
                    // bytes in all, whatever the depth of the index.
                    colour->push_back(static_cast<uint8_t>((*channel)[index] >> 8));
                    colour->push_back(static_cast<uint8_t>((*channel)[index]));
                }
            }
            continue;
        }
        if (c.bits < 8) {
            // Rows below 8 bits stay packed. For WhiteIsZero whole bytes are inverted, so the
            // padding bits at the row end are inverted too and take part in the comparison.
            for (uint32_t i = 0; i < StoredRowBytes(c); ++i)
                colour->push_back(static_cast<uint8_t>(c.photometric == 0 ? ~raw[i] : raw[i]));
            continue;
        }
        for (uint32_t x = 0; x < c.width; ++x) {
            auto sample = [&](uint32_t s) {
                const uint8_t* p = &raw[(x * c.spp + s) * sampleBytes];
                // libtiff returns 16-bit samples in host order, read here low byte first as on a
                // little-endian machine. put writes them high byte first, the order expected from
                // our decoder.
                return sampleBytes == 2 ? static_cast<uint32_t>(p[0] | (p[1] << 8)) : p[0];
            };
            auto put = [&](Bytes* out, uint32_t v) {
                if (sampleBytes == 2) out->push_back(static_cast<uint8_t>(v >> 8));
                out->push_back(static_cast<uint8_t>(v));
            };
            const uint32_t a = c.extra >= 0 ? sample(colourSamples) : 0;
            const uint32_t max = sampleBytes == 2 ? 65535 : 255;
            for (uint32_t s = 0; s < colourSamples; ++s) {
                uint32_t v = sample(s);
                // Only colour is inverted; alpha is read separately and passed on as stored.
                if (c.photometric == 0) v = max - v;
                // Undoes the scaling by alpha: 79 * 255 / 101 gives 199, not the 200 from before,
                // as both divisions round down. MakeRow keeps colour at or below alpha, so the
                // mask changes nothing for these files.
                if (c.extra == 1 && c.photometric == 2) v = a == 0 ? 0 : (v * max / a) & max;
                put(colour, v);
            }
            if (c.extra >= 0) put(alpha, a);
        }
    }
}

uint32_t ColourRowBytes(const Case& c)
{
    // Has to agree with what Expected appends per row: 6 bytes a palette pixel, packed rows below
    // 8 bits, otherwise the colour samples without alpha. 24 pixels of 16-bit RGBA give 24 * 3 * 2
    // = 144.
    if (c.photometric == PHOTOMETRIC_PALETTE) return c.width * 6;
    if (c.bits < 8) return StoredRowBytes(c);
    const uint32_t colourSamples = c.extra >= 0 ? c.spp - 1u : c.spp;
    return c.width * colourSamples * (c.bits / 8);
}

class TiffAgainstLibtiff : public testing::TestWithParam<Case> {};

TEST_P(TiffAgainstLibtiff, DecodesRowByRow)
{
    const Case& c = GetParam();
    // Only palette images read the table, so the others get the smallest one.
    const Palette palette(c.photometric == PHOTOMETRIC_PALETTE ? c.bits : 1);
    const Bytes file = MakeFile(c, palette);
    ASSERT_FALSE(file.empty());
    Bytes colour, alpha;
    Expected(c, file, palette, &colour, &alpha);
    if (HasFatalFailure()) return;

    const uint32_t line = ColourRowBytes(c);
    const uint32_t alphaLine = c.extra >= 0 ? c.width * (c.bits / 8) : 0;
    tiff_test::Decoded d = tiff_test::DecodeTiff(file, line * c.height, line, alphaLine * c.height, alphaLine);
    ASSERT_EQ(d.result, 1);
    // Equal sizes are needed before the row loop, which steps through both buffers by the same
    // offsets.
    ASSERT_EQ(d.colour.size(), colour.size());
    for (uint32_t y = 0; y < c.height; ++y)
        ASSERT_TRUE(std::equal(colour.begin() + y * line, colour.begin() + (y + 1) * line, d.colour.begin() + y * line))
            << "colour row " << y;
    // Without an extra sample both sides must be empty.
    ASSERT_EQ(d.alpha, alpha);
    EXPECT_EQ(d.info->GetWidth(), static_cast<int>(c.width));
    EXPECT_EQ(d.info->GetHeight(), static_cast<int>(c.height));
    // Associated and unassociated alpha are both reported as 1.
    EXPECT_EQ(d.info->GetHasAlpha(), c.extra > 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(d.info->GetXResolution(), 300.0);
    EXPECT_DOUBLE_EQ(d.info->GetYResolution(), 150.0);
    // A file written in inches is reported as 0 and not as the tag's own value 2.
    EXPECT_EQ(d.info->GetResolutionUnit(), 0);
}

constexpr uint16_t kNone = COMPRESSION_NONE, kLzw = COMPRESSION_LZW, kPackBits = COMPRESSION_PACKBITS;

// Columns follow Case. Many widths do not fill whole bytes, and many strips do not divide the
// height: 23 rows in strips of 7 leave a last strip of 2. Some have a rowsPerStrip above the
// height, which makes one strip. The single strip of 4200 x 4100 is 17220000 bytes, just above 16
// MiB.
const Case kCases[] = {
    {"Bilevel_None_MM", false, kNone, 0, 1, 1, -1, 1, 7, 77, 23},
    {"Bilevel_PackBits_II", true, kPackBits, 1, 1, 1, -1, 1, 5, 301, 19},
    {"Bilevel_Lzw_II", true, kLzw, 0, 1, 1, -1, 1, 64, 130, 40},
    {"Fax_ModifiedHuffman_II", true, COMPRESSION_CCITTRLE, 0, 1, 1, -1, 1, 9, 1700, 30},
    {"Fax_ModifiedHuffman_FillOrder2_MM", false, COMPRESSION_CCITTRLE, 0, 1, 1, -1, 1, 30, 100, 30, 0, 2},
    {"Fax_T4_1D_MM", false, COMPRESSION_CCITTFAX3, 0, 1, 1, -1, 1, 8, 2600, 33},
    {"Fax_T4_1D_FillBits_BlackIsZero_II", true, COMPRESSION_CCITTFAX3, 1, 1, 1, -1, 1, 40, 301, 40, GROUP3OPT_FILLBITS},
    {"Fax_T4_2D_II", true, COMPRESSION_CCITTFAX3, 0, 1, 1, -1, 1, 16, 1728, 50, GROUP3OPT_2DENCODING},
    {"Fax_T4_2D_FillOrder2_MM", false, COMPRESSION_CCITTFAX3, 0, 1, 1, -1, 1, 50, 333, 50, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS, 2},
    {"Fax_T6_II", true, COMPRESSION_CCITTFAX4, 0, 1, 1, -1, 1, 64, 4961, 70},
    {"Fax_T6_Strips_BlackIsZero_MM", false, COMPRESSION_CCITTFAX4, 1, 1, 1, -1, 1, 7, 97, 29},
    {"Gray4_None_II", true, kNone, 1, 4, 1, -1, 1, 3, 33, 10},
    {"Gray8_None_WhiteIsZero_II", true, kNone, 0, 8, 1, -1, 1, 6, 50, 17},
    {"Gray8_Lzw_Predictor_MM", false, kLzw, 1, 8, 1, -1, 2, 5, 211, 31},
    {"Gray8_Lzw_OneStripOver16MiB_MM", false, kLzw, 1, 8, 1, -1, 2, 4100, 4200, 4100},
    {"Gray8_PackBits_II", true, kPackBits, 1, 8, 1, -1, 1, 8, 300, 20},
    {"Gray16_None_II", true, kNone, 1, 16, 1, -1, 1, 4, 40, 9},
    {"Gray16_Lzw_Predictor_II", true, kLzw, 1, 16, 1, -1, 2, 4, 40, 9},
    {"Gray16_Lzw_Predictor_MM", false, kLzw, 1, 16, 1, -1, 2, 4, 40, 9},
    {"GrayAlpha8_Lzw_II", true, kLzw, 1, 8, 2, 2, 1, 16, 64, 20},
    {"GrayAlpha16_None_MM", false, kNone, 0, 16, 2, 2, 1, 16, 30, 5},
    {"Palette1_None_MM", false, kNone, 3, 1, 1, -1, 1, 8, 10, 6},
    {"Palette4_PackBits_II", true, kPackBits, 3, 4, 1, -1, 1, 8, 31, 12},
    {"Palette8_Lzw_II", true, kLzw, 3, 8, 1, -1, 1, 8, 100, 30},
    {"Rgb8_None_MM", false, kNone, 2, 8, 3, -1, 1, 3, 45, 11},
    {"Rgb8_Lzw_Predictor_II", true, kLzw, 2, 8, 3, -1, 2, 9, 257, 41},
    {"Rgb8_PackBits_MM", false, kPackBits, 2, 8, 3, -1, 1, 10, 129, 21},
    {"Rgb16_None_II", true, kNone, 2, 16, 3, -1, 1, 2, 20, 7},
    {"Rgb16_Lzw_Predictor_MM", false, kLzw, 2, 16, 3, -1, 2, 3, 33, 7},
    {"Rgba8_Associated_None_II", true, kNone, 2, 8, 4, 1, 1, 4, 40, 10},
    {"Rgba8_Unassociated_Lzw_MM", false, kLzw, 2, 8, 4, 2, 1, 4, 40, 10},
    {"Rgba16_Associated_Lzw_II", true, kLzw, 2, 16, 4, 1, 2, 4, 24, 6},
    {"Cmyk8_Lzw_II", true, kLzw, 5, 8, 4, -1, 2, 6, 60, 12},
    {"Cmyk16_PackBits_MM", false, kPackBits, 5, 16, 4, -1, 1, 6, 20, 12},
    {"Cmyka8_None_II", true, kNone, 5, 8, 5, 2, 1, 6, 20, 6},
    {"Lab8_None_MM", false, kNone, 8, 8, 3, -1, 1, 5, 20, 6},
    {"Lab8_Lzw_II", true, kLzw, 8, 8, 3, -1, 1, 5, 20, 6},
    {"LabL8_PackBits_II", true, kPackBits, 8, 8, 1, -1, 1, 5, 20, 6},
};

// The case name becomes part of the test name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TiffAgainstLibtiff, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
