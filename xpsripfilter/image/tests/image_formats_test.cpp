// JPEG and HD Photo parts through the image pipeline: JPEG against
// libjpeg-turbo's decode of the same file, HD Photo against a lossless
// round trip through jxrlib's encoder and decoder tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <tiffio.h>
#include <unistd.h>

#include "xpsripfilter/image/tests/image_test_support.h"
#include "xpsripfilter/image/tests/jpeg_test_support.h"
#include "xpsripfilter/image/tests/tiff_test_support.h"

using namespace imgtest;

namespace {

// Returns the largest difference between the first three ink bytes of a pixel, turned back into
// light as 255 - ink, and the expected samples; 0 means an exact match. With ink 55 and an
// expected 203 the difference is |200 - 203| = 3. For one component the same gray sample is
// compared with all three inks. The fourth byte is not looked at, and the plane must have 4 bytes
// per pixel.
int MaxInkError(const ImagePlane* ink, const std::vector<uint8_t>& rgb, int components)
{
    int worst = 0;
    const size_t n = static_cast<size_t>(ink->width) * ink->height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const int v = components == 1 ? rgb[i] : rgb[3 * i + c];
            worst = std::max(worst, std::abs((255 - ink->data[4 * i + c]) - v));
        }
    return worst;
}

TEST(JpegThroughPipeline, MatchesLibjpegWithinIdctRounding)
{
    for (int components : {1, 3}) {
        for (bool progressive : {false, true}) {
            EncodeOptions o;
            // Neither side is a multiple of the 8-pixel block: 150 = 18 x 8 + 6 and 301 = 37 x 8 +
            // 5. Blocks cut off at the right and bottom edges are therefore part of the
            // comparison.
            o.width = 150, o.height = 301, o.components = components;
            o.inSpace = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
            o.jpegSpace = components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
            // A gray file has no chroma to subsample, so its only component gets sampling factors
            // of 1.
            if (components == 1) o.h0 = o.v0 = 1;
            o.progressive = progressive;
            const auto jpeg = EncodeWithLibjpeg(PhotoLike(o.width, o.height, components), o);
            const auto expected = DecodeWithLibjpeg(jpeg);
            for (bool direct : {false, true}) {
                // Each decode gets a stream of its own, so that it starts at the first byte
                // whatever the previous one consumed.
                auto stream = MemoryStream(jpeg);
                PipelineRun run;
                PageOptions page;
                // Both settings are held to the same reference and the same tolerance below.
                page.srgbDestination = direct;
                Decode(stream.Get(), kImageKindJpeg, page, &run);
                ASSERT_EQ(run.hr, S_OK) << components << progressive << direct;
                ASSERT_EQ(run.image->colorPlane->width, o.width);
                ASSERT_EQ(run.image->colorPlane->height, o.height);
                // The decoders differ by the rounding of the IDCT and of the colour
                // transform, as the JPEG decoder tests allow.
                EXPECT_LE(MaxInkError(run.image->colorPlane, expected, components), 3);
                EXPECT_EQ(run.image->alphaPlane, nullptr);
            }
        }
    }
}

// An LZW RGB TIFF of both byte orders through the pipeline against libtiff's
// own reading of the same file.
TEST(TiffThroughPipeline, MatchesLibtiff)
{
    // 203 rows in strips of 16 give twelve full strips and a last one of 11 rows, and 97 pixels
    // make an odd row length of 291 bytes.
    const uint32_t w = 97, h = 203;
    for (bool little : {true, false}) {
        const auto file = tiff_test::WriteTiff(
            little,
            [&](TIFF* t) {
                TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
                TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
                TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
                TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
                TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
                // Predictor 2 stores each sample as the difference from the pixel to its left,
                // which the decoder has to add up again. libtiff knows this tag only once a codec
                // that supports it is chosen, so it must follow the compression tag.
                TIFFSetField(t, TIFFTAG_PREDICTOR, 2);
                TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            },
            h,
            [&](uint32_t y) {
                tiff_test::Bytes row(3 * w);
                for (uint32_t x = 0; x < w; ++x)
                    for (uint32_t c = 0; c < 3; ++c) row[3 * x + c] = tiff_test::Sample(x, y, c);
                return row;
            });
        ASSERT_FALSE(file.empty());
        // Filled from the same Sample function as the rows written above, so the comparison needs
        // no second decoder.
        std::vector<uint8_t> expected(3 * w * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < 3; ++c) expected[3 * (y * w + x) + c] = tiff_test::Sample(x, y, c);
        auto stream = MemoryStream(file);
        PipelineRun run;
        // The kind passed in has to agree with the byte order in which the file was written.
        Decode(stream.Get(), little ? kImageKindTiffLittle : kImageKindTiffBig, PageOptions{}, &run);
        ASSERT_EQ(run.hr, S_OK) << little;
        ASSERT_EQ(run.image->colorPlane->width, static_cast<LONG>(w));
        ASSERT_EQ(run.image->colorPlane->height, static_cast<LONG>(h));
        // LZW loses nothing and the samples are already RGB, so no tolerance is given, unlike for
        // JPEG.
        EXPECT_EQ(MaxInkError(run.image->colorPlane, expected, 3), 0) << little;
    }
}

TEST(JpegThroughPipeline, MalformedSegmentsAndTruncationFailCleanly)
{
    EncodeOptions o;
    o.width = 64, o.height = 200;
    const auto good = EncodeWithLibjpeg(PhotoLike(o.width, o.height, 3), o);
    std::vector<std::vector<uint8_t>> bad;
    // The first cut leaves only the two-byte start marker, the last removes just the two-byte end
    // marker. The pipeline is expected to fail even then, although all the scan data is there.
    for (size_t cut : {size_t{2}, size_t{30}, good.size() / 2, good.size() - 2}) bad.emplace_back(good.begin(), good.begin() + cut);
    // A segment length below its minimum: each of DQT, SOF0, DHT and SOS
    // gets length 1.
    for (uint8_t marker : {0xDB, 0xC0, 0xC4, 0xDA}) {
        auto b = good;
        // Starts behind the start marker and stops early enough that both length bytes lie inside
        // the file. Only the first match is changed.
        for (size_t i = 2; i + 3 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == marker) {
                // The length is stored high byte first and counts its own two bytes, so 2 is the
                // least valid value; a decoder that subtracts 2 from 1 without checking would go
                // below zero.
                b[i + 2] = 0, b[i + 3] = 1;
                break;
            }
        bad.push_back(b);
    }
    // A frame of 0 lines.
    auto zero = good;
    for (size_t i = 2; i + 8 < zero.size(); ++i)
        if (zero[i] == 0xFF && zero[i + 1] == 0xC0) {
            // After the two marker bytes come two length bytes and one for the sample precision,
            // so the number of lines is at offsets 5 and 6.
            zero[i + 5] = zero[i + 6] = 0;
            break;
        }
    bad.push_back(zero);
    for (size_t k = 0; k < bad.size(); ++k) {
        auto stream = MemoryStream(bad[k]);
        PipelineRun run;
        Decode(stream.Get(), kImageKindJpeg, {}, &run);
        // Cases 0 to 3 are the cuts, 4 to 7 the DQT, SOF0, DHT and SOS lengths in that order, and
        // 8 is the frame of 0 lines.
        EXPECT_NE(run.hr, S_OK) << "case " << k;
        EXPECT_EQ(run.image, nullptr);
    }
}

struct Pnm {
    int width, height, channels, maxval;
    std::vector<uint8_t> bytes;  // samples as stored (16-bit big-endian)
};

// Makes a picture whose samples follow from position and channel alone, so that a shifted row,
// column or channel shows up.
Pnm MakePnm(int w, int h, int channels, int maxval)
{
    Pnm p{w, h, channels, maxval, {}};
    const int bps = maxval > 255 ? 2 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // Weights differ for column, row and channel, and the sum wraps at the sample
                // range. In 16 bits, x = y = c = 1 gives 2011 + 977 + 5003 = 7991 = 0x1F37, stored
                // as 1F and then 37.
                const unsigned v = maxval > 255 ? (x * 2011u + y * 977u + c * 5003u) % 65536u : (x * 5u + y * 3u + c * 71u) % 256u;
                if (bps == 2) p.bytes.push_back(static_cast<uint8_t>(v >> 8));
                p.bytes.push_back(static_cast<uint8_t>(v));
            }
    return p;
}

// The process id keeps test processes that run side by side apart. Within a process the names
// repeat, so callers remove their files when done.
std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/xps_image_jxr_" + std::to_string(getpid()) + "_" + name;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    // The stream closes the file when the function returns, so an encoder started afterwards can
    // read it.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

// A file that cannot be opened gives an empty vector and no error; JxrRoundTrip relies on this
// when a tool has failed.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The image encoded losslessly by JxrEncApp, and JxrDecApp's decode of it.
bool JxrRoundTrip(const Pnm& p, std::vector<uint8_t>* jxr, Pnm* decoded)
{
    const std::string in = TempPath("in.pnm"), out = TempPath("out.jxr"), back = TempPath("back.pnm");
    // P5 is the binary gray form and P6 the RGB one. The RGB fixture of 61 x 150 with 8 bits
    // starts with "P6", "61 150" and "255" on separate lines, directly followed by the samples.
    std::string head = std::string(p.channels == 1 ? "P5" : "P6") + "\n" + std::to_string(p.width) + " " +
                       std::to_string(p.height) + "\n" + std::to_string(p.maxval) + "\n";
    std::vector<uint8_t> file(head.begin(), head.end());
    file.insert(file.end(), p.bytes.begin(), p.bytes.end());
    if (!WriteFile(in, file)) return false;
    // The decoder runs only if the encoder returned 0. The tools' output is discarded, so a
    // missing tool shows up only as a false result.
    const bool ok = std::system(("JxrEncApp -i " + in + " -o " + out + " -q 1 >/dev/null 2>&1").c_str()) == 0 &&
                    std::system(("JxrDecApp -i " + out + " -o " + back + " >/dev/null 2>&1").c_str()) == 0;
    *jxr = ReadFile(out);
    // Results are read and the files removed before success is judged, so a failed run leaves no
    // files behind.
    const auto round = ReadFile(back);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(back.c_str());
    if (!ok || round.size() < p.bytes.size()) return false;
    *decoded = p;
    // The samples are the last thing in the file, so they are taken from its end. This works
    // whatever length of header the decoder tool writes.
    decoded->bytes.assign(round.end() - static_cast<long>(p.bytes.size()), round.end());
    return true;
}

struct JxrCase {
    const char* name;
    int channels, maxval;
    BYTE formatByte;
};

class HdPhotoThroughPipeline : public ::testing::TestWithParam<JxrCase> {};

TEST_P(HdPhotoThroughPipeline, MatchesJxrlibRoundTrip)
{
    const JxrCase& c = GetParam();
    const Pnm source = MakePnm(61, 150, c.channels, c.maxval);
    std::vector<uint8_t> jxr;
    Pnm reference;
    ASSERT_TRUE(JxrRoundTrip(source, &jxr, &reference)) << "JxrEncApp / JxrDecApp (libjxr-tools) failed";
    // Makes sure that the encoder chose the pixel format the case is meant to cover; with another
    // one the comparison would test something else.
    ASSERT_EQ(jxr[23], c.formatByte) << "pixel format of the fixture";
    // Once this holds, a difference found below comes from the pipeline and not from the encoding.
    ASSERT_EQ(reference.bytes, source.bytes) << "the lossless round trip is exact";
    // The two lowest bits give the four combinations: bit 0 chooses a colour page, bit 1 the sRGB
    // destination. Variant 2, for example, is a monochrome page with the sRGB destination.
    for (int variant = 0; variant < 4; ++variant) {
        const bool colorPage = variant & 1, direct = variant & 2;
        auto stream = MemoryStream(jxr);
        PipelineRun run;
        PageOptions page;
        page.color = colorPage;
        page.srgbDestination = direct;
        Decode(stream.Get(), kImageKindHdPhoto, page, &run);
        ASSERT_EQ(run.hr, S_OK) << "colour page " << colorPage << " direct " << direct;
        const ImagePlane* plane = run.image->colorPlane;
        ASSERT_EQ(plane->width, source.width);
        ASSERT_EQ(plane->height, source.height);
        const size_t n = static_cast<size_t>(source.width) * source.height;
        for (size_t i = 0; i < n; ++i) {
            BYTE rgb[3];
            for (int k = 0; k < 3; ++k) {
                // The jxrlib tools move 16-bit PNM samples without swapping
                // them: the file holds them in the byte order of the PNM.
                const size_t s = i * c.channels + (c.channels == 1 ? 0 : k);
                // The first byte is taken as the low one although a PNM stores the high one first:
                // the bytes 1F 37 are read as 0x371F.
                rgb[k] = c.maxval > 255 ? Uint16SampleToByte(static_cast<uint16_t>(reference.bytes[2 * s] | reference.bytes[2 * s + 1] << 8))
                                        : reference.bytes[s];
            }
            if (colorPage) {
                for (int k = 0; k < 3; ++k) ASSERT_EQ(plane->data[4 * i + k], 255 - rgb[k]) << "pixel " << i;
            } else {
                // The weights add up to 256 and the 128 rounds to nearest. White gives (65280 +
                // 128) >> 8 = 255 and so no ink; pure red gives (19635 + 128) >> 8 = 77 and so ink
                // 178.
                ASSERT_EQ(plane->data[i], 255 - ((77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2] + 128) >> 8)) << "pixel " << i;
            }
        }
    }
    // Kind, header facts and the gray test.
    auto stream = MemoryStream(jxr);
    // The same stream goes on to IsImageGray without being rewound here, so this also checks that
    // the two calls work one after the other.
    EXPECT_EQ(SniffImageKind(stream.Get()), kImageKindHdPhoto);
    // Starts at 2, which is neither answer, so a result that was never written cannot pass.
    BYTE gray = 2;
    EXPECT_EQ(IsImageGray(stream.Get(), &gray), S_OK);
    EXPECT_EQ(gray, c.channels == 1 ? 1 : 0);
}

// The case names become part of the test names, so they may contain only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Formats, HdPhotoThroughPipeline,
                         ::testing::Values(JxrCase{"Rgb24", 3, 255, 0x0D}, JxrCase{"Gray8", 1, 255, 0x08},
                                           JxrCase{"Rgb48", 3, 65535, 0x15}),
                         [](const auto& info) { return std::string(info.param.name); });

// RGBA: the encoder reads an RGBA TIFF (written by libtiff) into 32bppBGRA
// or 64bppRGBA; alpha comes out as the alpha plane.
TEST(HdPhotoThroughPipeline, AlphaFormatsGiveAlphaPlanes)
{
    for (int bits : {8, 16}) {
        const int w = 23, h = 140, bps = bits / 8;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4 * bps);
        // The slow second term keeps the sequence from simply repeating every 256 bytes: byte 97
        // is 97 x 13 + 1 = 1262, which leaves 238.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13 + i / 97);
        const std::string in = TempPath("rgba.tif"), out = TempPath("rgba.jxr");
        TIFF* t = TIFFOpen(in.c_str(), "wl");
        ASSERT_NE(t, nullptr);
        // libtiff takes this tag as a count and a pointer, so the value needs a variable of its
        // own.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        for (int y = 0; y < h; ++y) TIFFWriteScanline(t, pixels.data() + static_cast<size_t>(y) * w * 4 * bps, y, 0);
        TIFFClose(t);
        const int rc = std::system(("JxrEncApp -i " + in + " -o " + out + " -q 1 >/dev/null 2>&1").c_str());
        const auto jxr = ReadFile(out);
        std::remove(in.c_str());
        std::remove(out.c_str());
        ASSERT_EQ(rc, 0) << "JxrEncApp (libjxr-tools)";
        // Guards the access to byte 23 below, since ReadFile returns an empty vector when there is
        // no file.
        ASSERT_GT(jxr.size(), 32u);
        ASSERT_EQ(jxr[23], bits == 8 ? 0x0F : 0x16) << "pixel format of the fixture";
        auto stream = MemoryStream(jxr);
        PipelineRun run;
        Decode(stream.Get(), kImageKindHdPhoto, {}, &run);
        ASSERT_EQ(run.hr, S_OK);
        ASSERT_NE(run.image->alphaPlane, nullptr);
        auto sample = [&](size_t i) -> BYTE {
            if (bps == 1) return pixels[i];
            uint16_t v;
            // libtiff took the 16-bit samples in the machine's own byte order, so they are read
            // back the same way; memcpy avoids an unaligned read through a cast pointer.
            std::memcpy(&v, pixels.data() + 2 * i, 2);
            return Uint16SampleToByte(v);
        };
        for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
            // The expected inks ignore alpha: colour has to arrive unmultiplied, with the fourth
            // sample going to the alpha plane as it is, not inverted.
            for (int k = 0; k < 3; ++k) ASSERT_EQ(run.image->colorPlane->data[4 * p + k], 255 - sample(4 * p + k)) << p;
            ASSERT_EQ(run.image->alphaPlane->data[p], sample(4 * p + 3)) << p;
        }
    }
}

TEST(HdPhotoThroughPipeline, DamagedPartsFail)
{
    const Pnm source = MakePnm(40, 300, 3, 255);
    std::vector<uint8_t> jxr;
    Pnm reference;
    ASSERT_TRUE(JxrRoundTrip(source, &jxr, &reference));
    // The cuts fall after 4 bytes, after 40 and in the middle of the file. For these any failure
    // will do, as long as no image is returned.
    for (size_t cut : {size_t{4}, size_t{40}, jxr.size() / 2}) {
        std::vector<uint8_t> part(jxr.begin(), jxr.begin() + static_cast<long>(cut));
        auto stream = MemoryStream(part);
        PipelineRun run;
        Decode(stream.Get(), kImageKindHdPhoto, {}, &run);
        EXPECT_NE(run.hr, S_OK) << cut;
        EXPECT_EQ(run.image, nullptr);
    }
    // An unknown pixel format GUID.
    auto odd = jxr;
    // The same byte that the format cases check. The rest of the file stays intact, so here the
    // exact error for an unknown kind is expected and not just some failure.
    odd[23] = 0x77;
    auto stream = MemoryStream(odd);
    PipelineRun run;
    Decode(stream.Get(), kImageKindHdPhoto, {}, &run);
    EXPECT_EQ(run.hr, kImageErrUnknownKind);
}

}  // namespace
