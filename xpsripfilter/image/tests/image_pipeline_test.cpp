// The image pipeline end to end: PNG parts decoded into ImageBuffers and
// compared with libpng's decode, on colour and gray pages, through the
// normal and the direct chain; malformed parts fail cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <thread>

#include "xpsripfilter/image/tests/image_test_support.h"

using namespace imgtest;

namespace {

// The name becomes part of the generated test name, so it must be unique and hold only characters
// that GoogleTest accepts there.
struct PngCase {
    const char* name;
    PngSpec spec;
};

std::vector<PngCase> PngCases()
{
    // Builds a spec from the values that vary between cases; the other PngSpec fields keep their
    // defaults.
    auto s = [](int w, int h, int depth, int type, bool interlace = false, bool trns = false) {
        PngSpec p;
        p.width = w, p.height = h, p.depth = depth, p.colorType = type, p.interlace = interlace, p.trns = trns;
        return p;
    };
    // The odd widths make packed lines end inside a byte: 45 pixels of one bit fill five bytes and
    // five bits of a sixth. Mixing up the line's byte count and its pixel count therefore shows in
    // the comparison.
    return {
        {"Rgb8", s(37, 29, 8, PNG_COLOR_TYPE_RGB)},
        {"Rgb16", s(31, 17, 16, PNG_COLOR_TYPE_RGB)},
        {"Rgba8", s(33, 21, 8, PNG_COLOR_TYPE_RGBA)},
        {"Rgba16", s(19, 23, 16, PNG_COLOR_TYPE_RGBA)},
        {"Gray1", s(45, 13, 1, PNG_COLOR_TYPE_GRAY)},
        {"Gray2", s(43, 11, 2, PNG_COLOR_TYPE_GRAY)},
        {"Gray4", s(41, 9, 4, PNG_COLOR_TYPE_GRAY)},
        {"Gray8", s(40, 30, 8, PNG_COLOR_TYPE_GRAY)},
        {"Gray16", s(29, 31, 16, PNG_COLOR_TYPE_GRAY)},
        {"GrayAlpha8", s(27, 14, 8, PNG_COLOR_TYPE_GRAY_ALPHA)},
        {"GrayAlpha16", s(26, 15, 16, PNG_COLOR_TYPE_GRAY_ALPHA)},
        {"Palette8", s(35, 18, 8, PNG_COLOR_TYPE_PALETTE)},
        {"Palette4Trns", s(35, 18, 4, PNG_COLOR_TYPE_PALETTE, false, true)},
        {"Gray4Trns", s(39, 12, 4, PNG_COLOR_TYPE_GRAY, false, true)},
        {"Rgb8Trns", s(23, 19, 8, PNG_COLOR_TYPE_RGB, false, true)},
        {"Rgb8Interlaced", s(37, 29, 8, PNG_COLOR_TYPE_RGB, true)},
        {"Gray16Interlaced", s(17, 33, 16, PNG_COLOR_TYPE_GRAY, true)},
        // Several bands and hand-offs of 128 lines.
        {"Rgb8Tall", s(300, 700, 8, PNG_COLOR_TYPE_RGB)},
        {"GrayTall", s(1000, 150, 8, PNG_COLOR_TYPE_GRAY)},
    };
}

// A page setup to run each PNG through. In the initializers below, the first flag is color and the
// second is srgbDestination, which selects the direct chain.
struct Chain {
    const char* name;
    PageOptions page;
};

class PngThroughPipeline : public ::testing::TestWithParam<std::tuple<PngCase, Chain>> {};

// libpng's decode of the same bytes is the reference. The pipeline's planes hold ink, so the
// expected values are complements of the reference samples.
TEST_P(PngThroughPipeline, MatchesLibpng)
{
    const auto& [c, chain] = GetParam();
    const Bytes file = WritePng(c.spec);
    const Reference ref = ReadPngWithLibpng(file);
    auto stream = MemoryStream(file);
    PipelineRun run;
    Decode(stream.Get(), kImageKindPng, chain.page, &run);
    ASSERT_EQ(run.hr, S_OK);
    ASSERT_NE(run.image, nullptr);
    // The key depends on the destination alone: a gray page gets the same suffix as a colour page.
    EXPECT_EQ(run.key, chain.page.srgbDestination ? u"" : u":IsRGB");
    const ImagePlane* color = run.image->colorPlane;
    ASSERT_NE(color, nullptr);
    ASSERT_EQ(color->width, ref.width);
    ASSERT_EQ(color->height, ref.height);
    ASSERT_EQ(color->bytesPerPixel, chain.page.color ? 4 : 1);
    // Stops after five bad pixels, so that a broken converter doesn't flood the log.
    int mismatches = 0;
    for (int i = 0; i < ref.width * ref.height && mismatches < 5; ++i) {
        const BYTE r = ToByte(ref, ref.rgba[4 * i]), g = ToByte(ref, ref.rgba[4 * i + 1]), b = ToByte(ref, ref.rgba[4 * i + 2]);
        if (chain.page.color) {
            const BYTE* ink = color->data + 4 * i;
            // Ink is 255 minus light in the order r, g, b, and the fourth byte stays 0. White
            // becomes 0, 0, 0, 0.
            const bool same = ink[0] == 255 - r && ink[1] == 255 - g && ink[2] == 255 - b && ink[3] == 0;
            // The unary plus promotes a BYTE to int; otherwise it would print as a character.
            if (!same) ADD_FAILURE() << "pixel " << i << " ink " << +ink[0] << "," << +ink[1] << "," << +ink[2] << " rgb " << +r << "," << +g << "," << +b;
            mismatches += !same;
        } else {
            // The weights add up to 256, so the shift by 8 divides by their sum, and 128 rounds.
            // Pure red gives (77 * 255 + 128) >> 8 = 77 and thus ink 178; white gives 255 and ink
            // 0. The pipeline has to use the same integer formula, since the comparison allows no
            // tolerance.
            const BYTE expected = static_cast<BYTE>(255 - ((77 * r + 150 * g + 29 * b + 128) >> 8));
            if (color->data[i] != expected) {
                ADD_FAILURE() << "pixel " << i << " gray " << +color->data[i] << " expected " << +expected;
                ++mismatches;
            }
        }
    }
    // Alpha is kept as coverage, not inverted like the ink. Without alpha the plane must be null,
    // not a plane filled with 255.
    if (ref.alpha) {
        ASSERT_NE(run.image->alphaPlane, nullptr);
        for (int i = 0; i < ref.width * ref.height; ++i)
            ASSERT_EQ(run.image->alphaPlane->data[i], ToByte(ref, ref.rgba[4 * i + 3])) << "alpha " << i;
    } else {
        EXPECT_EQ(run.image->alphaPlane, nullptr);
    }
    EXPECT_EQ(run.image->resolutionX, 96.0);
}

// Combine runs each of the 19 formats through the four chains, 76 tests in all.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngThroughPipeline,
    ::testing::Combine(::testing::ValuesIn(PngCases()),
                       ::testing::Values(Chain{"ColorPage", {true, false}}, Chain{"GrayPage", {false, false}},
                                         Chain{"ColorDirect", {true, true}}, Chain{"GrayDirect", {false, true}})),
    [](const auto& info) {
        // Gives names such as Rgb8_ColorPage, which can be used to run a single combination.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(ImagePipeline, LargePartStreamsThroughTheReaderBuffer)
{
    // Above the small-part limit and above the reader's buffer: the part is
    // read through the pipeline stream in refills.
    PngSpec spec;
    spec.width = 700, spec.height = 400, spec.compression = 0;
    const Bytes file = WritePng(spec);
    // Requires more than 819200 bytes. If the writer's output shrank below that, the test would no
    // longer exercise the refills, so it stops here.
    ASSERT_GT(file.size(), 409600u * 2);
    const Reference ref = ReadPngWithLibpng(file);
    auto* part = new MemoryReadStream(file, 4093);
    ComPtr<IStream> stream;
    ASSERT_EQ(OpenImagePartStream(part, stream.ReleaseAndGetAddressOf()), S_OK);
    // The test gives up its reference before decoding. This part is too large to be copied, so the
    // opened stream has to keep it alive by itself.
    part->Release();
    PipelineRun run;
    Decode(stream.Get(), kImageKindPng, {}, &run);
    ASSERT_EQ(run.hr, S_OK);
    const BYTE* ink = run.image->colorPlane->data;
    // One ink byte per pixel is enough to expose lost or shifted data. The reference is used
    // without ToByte, so the spec has to stay at 8 bits per sample.
    for (int i = 0; i < ref.width * ref.height; ++i) ASSERT_EQ(ink[4 * i + 1], 255 - ref.rgba[4 * i + 1]) << i;
}

TEST(ImagePipeline, ContentTypeMustMatchTheSignature)
{
    const Bytes file = WritePng({});
    auto stream = MemoryStream(file);
    PipelineRun run;
    // The file is a valid PNG, but the caller declares JPEG. The pipeline must refuse it instead
    // of following the signature.
    Decode(stream.Get(), kImageKindJpeg, {}, &run);
    EXPECT_EQ(run.hr, E_FAIL);
    EXPECT_EQ(run.image, nullptr);
    PipelineRun unknown;
    const Bytes junk(100, 0x42);
    auto junkStream = MemoryStream(junk);
    // Here the declared kind is supported but the bytes carry no known signature. Any result other
    // than S_OK will do.
    Decode(junkStream.Get(), kImageKindPng, {}, &unknown);
    EXPECT_NE(unknown.hr, S_OK);
}

TEST(ImagePipeline, UniformFlagOnlyForSmallOneColourImages)
{
    // Writes a one-colour RGB PNG by hand, so that each pixel value is known exactly.
    auto make = [](int w, int h) {
        Bytes raw;
        for (int y = 0; y < h; ++y) {
            // Each line starts with its filter type; 0 means the bytes are stored unfiltered.
            raw.push_back(0);
            for (int x = 0; x < w; ++x) raw.insert(raw.end(), {10, 20, 30});
        }
        PngSpec s;
        s.width = w, s.height = h;
        Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        auto chunk = [&](const char* t, const Bytes& d) {
            // Chunk lengths are big-endian and count only the data, not the type or the CRC.
            for (int sh = 24; sh >= 0; sh -= 8) png.push_back(static_cast<BYTE>(d.size() >> sh));
            png.insert(png.end(), t, t + 4);
            png.insert(png.end(), d.begin(), d.end());
            png.insert(png.end(), {0, 0, 0, 0});  // CRCs are not compared
        };
        Bytes ihdr;
        for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
            for (int sh = 24; sh >= 0; sh -= 8) ihdr.push_back(static_cast<BYTE>(v >> sh));
        // Depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
        // interlacing.
        ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
        chunk("IHDR", ihdr);
        uLongf n = compressBound(static_cast<uLong>(raw.size()));
        Bytes z(n);
        compress(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
        // compressBound gives only an upper limit. compress puts the real size into n, and without
        // this cut the IDAT chunk would end in stray zeros.
        z.resize(n);
        chunk("IDAT", z);
        chunk("IEND", {});
        return png;
    };
    // 16 x 16 is the largest size flagged here; 17 x 16 is refused although it has one colour as
    // well. The flag therefore says "small and uniform", and 0 doesn't prove that the colours
    // differ.
    for (auto [w, h, uniform] : {std::tuple{2, 2, 1}, std::tuple{16, 16, 1}, std::tuple{17, 16, 0}}) {
        auto stream = MemoryStream(make(w, h));
        PipelineRun run;
        Decode(stream.Get(), kImageKindPng, {}, &run);
        ASSERT_EQ(run.hr, S_OK);
        EXPECT_EQ(run.image->uniform, uniform) << w << "x" << h;
    }
}

// Cutting a PNG anywhere must fail the image (never succeed with lines that
// were not filled), and every stage thread must end.
TEST(ImagePipelineRobustness, TruncatedPngsFailCleanly)
{
    PngSpec spec;
    spec.width = 200, spec.height = 300;
    const Bytes file = WritePng(spec);
    // 8 leaves the signature alone, 20 ends inside IHDR after the width, and 33 ends right behind
    // IHDR (8 + 25). IEND takes 12 bytes, so size - 13 also removes the last CRC byte of the chunk
    // before it: the image has to fail even when all compressed data has arrived.
    for (size_t cut : {size_t{8}, size_t{20}, size_t{33}, size_t{60}, file.size() / 3, file.size() / 2,
                       file.size() - 40, file.size() - 13}) {
        const Bytes part(file.begin(), file.begin() + static_cast<long>(cut));
        auto stream = MemoryStream(part);
        for (bool direct : {false, true}) {
            PipelineRun run;
            PageOptions page;
            page.srgbDestination = direct;
            Decode(stream.Get(), kImageKindPng, page, &run);
            EXPECT_NE(run.hr, S_OK) << "cut at " << cut;
            EXPECT_EQ(run.image, nullptr);
        }
    }
}

// The header alone has to be enough to refuse these images.
TEST(ImagePipelineRobustness, DeclaredSizesBeyondTheLimitsFailWithoutAllocating)
{
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic and would slip past a
    // limit checked after the multiplication. 1 x 0x7FFFFFFF shows that one small side doesn't
    // help, and a width of 0 is refused too.
    for (auto [w, h] : {std::pair{0x7FFFFFFFu, 0x7FFFFFFFu}, std::pair{1u, 0x7FFFFFFFu}, std::pair{65536u, 65536u},
                        std::pair{0u, 10u}}) {
        Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        Bytes ihdr;
        for (uint32_t v : {w, h})
            for (int sh = 24; sh >= 0; sh -= 8) ihdr.push_back(static_cast<BYTE>(v >> sh));
        // Colour type 6 is RGBA, so each pixel needs four bytes on top of the huge counts.
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        Bytes chunk = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        chunk.insert(chunk.end(), ihdr.begin(), ihdr.end());
        chunk.insert(chunk.end(), {0, 0, 0, 0});
        png.insert(png.end(), chunk.begin(), chunk.end());
        // The IDAT holds just the two-byte zlib header, so no pixel ever follows.
        const Bytes idat = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0};
        png.insert(png.end(), idat.begin(), idat.end());
        auto stream = MemoryStream(png);
        PipelineRun run;
        Decode(stream.Get(), kImageKindPng, {}, &run);
        EXPECT_NE(run.hr, S_OK) << w << "x" << h;
    }
}

}  // namespace
