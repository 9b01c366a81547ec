// Dumped planes read back with libtiff and compared pixel for pixel.

#include "xpsripfilter/image/image_dump.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files/paths.h"

namespace {

using Bytes = std::vector<BYTE>;

// What ReadTiff found in a file. A tag the file lacks leaves its field as it was, which is 0 in a
// fresh object.
struct TiffImage {
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, photometric = 0, compression = 0, unit = 0, inkSet = 0;
    uint16_t extraCount = 0, extraKind = 0;
    float xres = 0, yres = 0;
    uint32_t strips = 0;
    Bytes pixels;  // rows as read by TIFFReadScanline, back to back
};

// Collects the tags first and then the rows. False means that the file did not open or that a row
// could not be read; in the second case the fields and the rows before it are already filled in.
bool ReadTiff(const std::string& path, TiffImage& img) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return false;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &img.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &img.height);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &img.samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &img.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &img.photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &img.compression);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &img.unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &img.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &img.yres);
    TIFFGetField(tif, TIFFTAG_INKSET, &img.inkSet);
    uint16_t* extra = nullptr;
    // The array behind extra belongs to the TIFF handle, so its first value is copied out before
    // TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &img.extraCount, &extra) && img.extraCount > 0)
        img.extraKind = extra[0];
    img.strips = TIFFNumberOfStrips(tif);
    // Bytes of one row with all its samples: 700 pixels of four 8-bit samples give 2800.
    const tmsize_t line = TIFFScanlineSize(tif);
    img.pixels.resize(static_cast<size_t>(line) * img.height);
    bool ok = true;
    for (uint32_t y = 0; y < img.height && ok; ++y)
        ok = TIFFReadScanline(tif, img.pixels.data() + y * line, y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

class ImageDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/image-dump-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Native(const char* name) const { return dir_ + "/" + name; }
    // The name as the export hands it over: a Windows path.
    std::u16string Wide(const char* name) const { return ze::files::ToWindowsPath(Native(name)); }
    bool Exists(const char* name) const { return std::filesystem::exists(Native(name)); }

    std::string dir_;
};

// The plane only points into data, so the vector must outlive it and must not be resized
// afterwards. The bytes that resize adds are zero, and several tests use the plane in that state.
ImagePlane Plane(Bytes& data, INT w, INT h, INT bpp) {
    data.resize(static_cast<size_t>(w) * h * bpp);
    return ImagePlane{w, h, bpp, data.data()};
}

// Runs, gradients and noise, so that the compressor meets literals, short
// and long matches.
void FillPattern(Bytes& data, unsigned seed) {
    // The fixed seed makes the bytes the same in each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    for (size_t i = 0; i < data.size(); ++i) {
        // The content changes every 997 bytes: 0 to 996 are zeros, 997 to 1993 a ramp in steps of
        // 7 that wraps at 256, 1994 to 2990 noise, and then zeros again.
        const size_t band = (i / 997) % 3;
        data[i] = band == 0 ? 0 : band == 1 ? static_cast<BYTE>(i * 7) : static_cast<BYTE>(rng());
    }
}

TEST(ColorWordForDumpTest, ConvertsInkToViewableRgb) {
    // The input word holds cyan in its top byte, then magenta, yellow and black; the result holds
    // 0xFF, red, green and blue. Half cyan is 0x80 = 128, which leaves 255 - 128 = 127 = 0x7F of
    // red, while green and blue stay at 0xFF.
    struct Case {
        const char* name;
        DWORD cmyk, rgb;
    } cases[] = {
        {"no ink is white", 0x00000000, 0xFFFFFFFF},
        {"full black", 0x000000FF, 0xFF000000},
        {"black wins over colours", 0xFFFFFFFF, 0xFF000000},
        {"half cyan", 0x80000000, 0xFF7FFFFF},
        {"full cyan", 0xFF000000, 0xFF00FFFF},
        {"full magenta", 0x00FF0000, 0xFFFF00FF},
        {"full yellow", 0x0000FF00, 0xFFFFFF00},
        // k = 0.5, c = 1: v clamps to 1.
        {"cyan over half black", 0xFF000080, 0xFF007F7F},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorWordForDump(c.cmyk), c.rgb) << c.name;
}

TEST_F(ImageDumpTest, ColourPlaneIsWrittenAsCmykUnchanged) {
    // 700 x 150 x 4 bytes spans several strips.
    for (const auto& size : {std::pair{1, 1}, std::pair{3, 2}, std::pair{700, 150}}) {
        Bytes data;
        ImagePlane plane = Plane(data, size.first, size.second, 4);
        FillPattern(data, 1);
        // The copy tells two errors apart: a file with wrong pixels, and a dump that changed the
        // plane it was given.
        const Bytes before = data;
        // The three sizes share one file name, so the second and third dumps also have to replace
        // an existing file completely.
        ASSERT_TRUE(DumpPlaneTiff(Wide("c_r.tiff").c_str(), 300, 600, &plane));
        TiffImage img;
        ASSERT_TRUE(ReadTiff(Native("c_r.tiff"), img));
        EXPECT_EQ(img.width, static_cast<uint32_t>(size.first));
        EXPECT_EQ(img.height, static_cast<uint32_t>(size.second));
        EXPECT_EQ(img.samples, 4);
        EXPECT_EQ(img.bits, 8);
        EXPECT_EQ(img.photometric, PHOTOMETRIC_SEPARATED);
        EXPECT_EQ(img.inkSet, INKSET_CMYK);
        EXPECT_EQ(img.compression, COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(img.unit, RESUNIT_INCH);
        EXPECT_FLOAT_EQ(img.xres, 300);
        EXPECT_FLOAT_EQ(img.yres, 600);
        EXPECT_EQ(img.pixels, data);
        EXPECT_EQ(data, before);
        // This size holds 420000 bytes; the two small ones may well fit into a single strip, so
        // they are not asked for more.
        if (size.first == 700) {
            EXPECT_GT(img.strips, 1u);
        }
    }
}

TEST_F(ImageDumpTest, RunsAreCompressed) {
    Bytes data;
    ImagePlane plane = Plane(data, 1000, 500, 4);
    ASSERT_TRUE(DumpPlaneTiff(Wide("flat_r.tiff").c_str(), 300, 300, &plane));
    // The plane is still all zeros, 1000 x 500 x 4 = 2000000 bytes, and the limit is one hundredth
    // of that. Without working compression the file could not come near it.
    EXPECT_LT(std::filesystem::file_size(Native("flat_r.tiff")), 20000u);
    TiffImage img;
    ASSERT_TRUE(ReadTiff(Native("flat_r.tiff"), img));
    EXPECT_EQ(img.pixels, data);
}

TEST_F(ImageDumpTest, GreyPlaneShowsNoInkAsWhiteAndStaysUntouched) {
    Bytes data;
    ImagePlane plane = Plane(data, 5, 3, 1);
    ASSERT_TRUE(DumpPlaneTiff(Wide("zero_r.tiff").c_str(), 96, 96, &plane));
    TiffImage img;
    ASSERT_TRUE(ReadTiff(Native("zero_r.tiff"), img));
    EXPECT_EQ(img.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(img.samples, 1);
    // 5 x 3 pixels of ink 0 become 15 samples of 255, because in this photometric kind 0 is black.
    EXPECT_EQ(img.pixels, Bytes(15, 255));
    EXPECT_EQ(data, Bytes(15, 0));

    Bytes ramp;
    // 256 x 40 = 10240 bytes, enough for FillPattern to go through zeros, ramp and noise several
    // times.
    ImagePlane rampPlane = Plane(ramp, 256, 40, 1);
    FillPattern(ramp, 2);
    const Bytes before = ramp;
    // The fractional resolution shows that the value is not rounded to whole dots per inch; 150.5
    // can be held exactly in a float.
    ASSERT_TRUE(DumpPlaneTiff(Wide("ramp_r.tiff").c_str(), 150.5, 72, &rampPlane));
    ASSERT_TRUE(ReadTiff(Native("ramp_r.tiff"), img));
    ASSERT_EQ(img.pixels.size(), ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(img.pixels[i], 255 - ramp[i]) << i;
    EXPECT_EQ(ramp, before);
    EXPECT_FLOAT_EQ(img.xres, 150.5);
}

TEST_F(ImageDumpTest, AlphaPlaneGoesIntoTheBlackSample) {
    Bytes alpha;
    ImagePlane plane = Plane(alpha, 33, 17, 1);
    FillPattern(alpha, 3);
    ASSERT_TRUE(DumpAlphaPlaneTiff(Wide("a_o.tiff").c_str(), 200, 200, &plane));
    TiffImage img;
    ASSERT_TRUE(ReadTiff(Native("a_o.tiff"), img));
    EXPECT_EQ(img.photometric, PHOTOMETRIC_SEPARATED);
    // Each alpha byte becomes a pixel of four samples, so 33 x 17 = 561 bytes turn into 2244.
    ASSERT_EQ(img.pixels.size(), alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        const Bytes px(img.pixels.begin() + 4 * i, img.pixels.begin() + 4 * i + 4);
        // The extra parentheses are needed because the macro would otherwise split the braced list
        // at its commas.
        ASSERT_EQ(px, (Bytes{0, 0, 0, alpha[i]})) << i;
    }
}

TEST_F(ImageDumpTest, ColourBufferCombinesColourAndAlphaAsRgba) {
    for (INT bpp : {4, 1}) {
        Bytes colour, alpha;
        ImagePlane c = Plane(colour, 64, 9, bpp);
        ImagePlane a = Plane(alpha, 64, 9, 1);
        FillPattern(colour, 4);
        FillPattern(alpha, 5);
        alpha[0] = 0;  // transparent: alpha 0 whatever the colour
        // Colour under a fully transparent pixel must still be converted and written, since the
        // expected value below is worked out from it.
        colour[0] = 0x12;
        ASSERT_TRUE(DumpColorBufferTiff(&c, &a, Wide("b.tiff").c_str(), 300, 300));
        TiffImage img;
        ASSERT_TRUE(ReadTiff(Native("b.tiff"), img));
        EXPECT_EQ(img.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(img.samples, 4);
        EXPECT_EQ(img.extraCount, 1);
        // Unassociated alpha means that the colour samples are not multiplied by alpha, so they
        // can be compared without regard to it.
        EXPECT_EQ(img.extraKind, EXTRASAMPLE_UNASSALPHA);
        ASSERT_EQ(img.pixels.size(), alpha.size() * 4);
        for (size_t i = 0; i < alpha.size(); ++i) {
            DWORD rgb;
            if (bpp == 4) {
                const BYTE* p = &colour[4 * i];
                // The bytes are widened to DWORD before shifting: as a plain int, a first byte of
                // 128 or more would be shifted into the sign bit.
                rgb = ColorWordForDump(DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3]);
            } else {
                // Copies one inverted gray value into red, green and blue: ink 0x12 gives 255 - 18
                // = 237 = 0xED, and the product is 0xEDEDED.
                rgb = (255u - colour[i]) * 0x010101u;
            }
            // The top byte of the colour word is dropped here; the fourth sample comes from the
            // alpha plane alone.
            const Bytes want{static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb),
                             alpha[i]};
            ASSERT_EQ(Bytes(img.pixels.begin() + 4 * i, img.pixels.begin() + 4 * i + 4), want)
                << "bpp " << bpp << " pixel " << i;
        }
        EXPECT_EQ(img.pixels[3], 0);
    }
}

TEST_F(ImageDumpTest, RefusedDumpsAnswerFalseAndLeaveNoFile) {
    Bytes d4, d1, d2, small;
    ImagePlane colour = Plane(d4, 4, 4, 4);
    ImagePlane alpha = Plane(d1, 4, 4, 1);
    ImagePlane twoBytes = Plane(d2, 4, 4, 2);
    ImagePlane other = Plane(small, 3, 4, 1);
    ImagePlane empty{0, 0, 4, nullptr};
    const std::u16string name = Wide("x.tiff");
    const WCHAR* f = name.c_str();

    EXPECT_FALSE(DumpPlaneTiff(f, 300, 300, &twoBytes)) << "no pixel format for 2 bytes";
    EXPECT_FALSE(DumpPlaneTiff(f, 300, 300, nullptr));
    EXPECT_FALSE(DumpPlaneTiff(f, 300, 300, &empty));
    EXPECT_FALSE(DumpPlaneTiff(f, 0, 300, &colour)) << "zero resolution";
    // A NaN compares false with everything, so a check written only as "zero or less" would let it
    // through.
    EXPECT_FALSE(DumpPlaneTiff(f, 300, std::nan(""), &colour));
    EXPECT_FALSE(DumpPlaneTiff(nullptr, 300, 300, &colour));
    EXPECT_FALSE(DumpAlphaPlaneTiff(f, 300, 300, &colour)) << "alpha must be one byte";
    EXPECT_FALSE(DumpColorBufferTiff(&colour, nullptr, f, 300, 300));
    EXPECT_FALSE(DumpColorBufferTiff(nullptr, &alpha, f, 300, 300));
    EXPECT_FALSE(DumpColorBufferTiff(&colour, &other, f, 300, 300)) << "sizes differ";
    EXPECT_FALSE(DumpColorBufferTiff(&twoBytes, &alpha, f, 300, 300));
    // The calls above share one name, so this single check covers those that had a name to write
    // to.
    EXPECT_FALSE(Exists("x.tiff"));
}

TEST_F(ImageDumpTest, FileThatCannotBeCreatedAnswersFalse) {
    Bytes d4, d1;
    ImagePlane colour = Plane(d4, 4, 4, 4);
    ImagePlane alpha = Plane(d1, 4, 4, 1);
    const std::u16string missing = Wide("no/such/folder/x.tiff");
    EXPECT_FALSE(DumpPlaneTiff(missing.c_str(), 300, 300, &colour));
    EXPECT_FALSE(DumpAlphaPlaneTiff(missing.c_str(), 300, 300, &alpha));
    EXPECT_FALSE(DumpColorBufferTiff(&colour, &alpha, missing.c_str(), 300, 300));
    const std::u16string unc = u"\\\\server\\share\\x.tiff";
    EXPECT_FALSE(DumpPlaneTiff(unc.c_str(), 300, 300, &colour));
    // A folder in the file's place.
    std::filesystem::create_directory(Native("dir.tiff"));
    EXPECT_FALSE(DumpPlaneTiff(Wide("dir.tiff").c_str(), 300, 300, &colour));
    // A clean-up that removed the target's name after the failed dump could take the empty folder
    // with it, so the folder must still be there.
    EXPECT_TRUE(std::filesystem::is_directory(Native("dir.tiff")));
}

}  // namespace
