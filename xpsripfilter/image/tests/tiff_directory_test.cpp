// Directory rules, information, damaged files and the row output's
// conversions, over hand-made TIFF files.

#include <gtest/gtest.h>

#include <cstring>

#include "xpsripfilter/image/exif_decoder.h"
#include "xpsripfilter/image/tests/tiff_test_support.h"
#include "xpsripfilter/image/tiff_row_output.h"

namespace {

using tiff_test::Bytes;
using tiff_test::TiffBuilder;

// The defaults describe a 4 x 2 gray image of 8 bits without compression. strip is not checked
// against the dimensions, which lets a test store too little data.
struct Image {
    uint32_t width = 4, height = 2;
    uint16_t bits = 8, spp = 1, photometric = 1, compression = 1;
    Bytes strip;
};

// An uncompressed image with its required tags, in ascending order; `more`
// adds further tags at their place (tag order is kept by the caller).
Bytes Make(const Image& im, bool little, const std::function<void(TiffBuilder&, int stage)>& more = nullptr)
{
    TiffBuilder b(little);
    // The pixels go in first, because the StripOffsets tag needs their position.
    const uint32_t at = b.Data(im.strip);
    // The callback runs at three places: stage 0 before tag 256, stage 1 between 262 and 273,
    // stage 2 after 279. A caller picks the stage that keeps tags ascending, so 254 belongs to 0,
    // 266 to 1 and 320 to 2.
    auto stage = [&](int s) {
        if (more) more(b, s);
    };
    stage(0);
    b.Long(256, {im.width});
    b.Long(257, {im.height});
    // BitsPerSample has one value for each sample, so three samples give 8, 8, 8.
    std::vector<uint32_t> bits(im.spp, im.bits);
    b.Short(258, bits);
    b.Short(259, {im.compression});
    b.Short(262, {im.photometric});
    stage(1);
    b.Long(273, {at});
    b.Short(277, {im.spp});
    b.Long(278, {im.height});
    // The real size of the strip, so a strip that is too short is declared as short and lies
    // wholly in the file.
    b.Long(279, {static_cast<uint32_t>(im.strip.size())});
    stage(2);
    return b.Build();
}

Bytes Gray8(uint32_t width, uint32_t height)
{
    // width counts bytes, so an RGB row of 4 pixels is asked for as 12. The values step by 7 and
    // wrap, byte 37 being 259 - 256 = 3.
    Bytes b(width * height);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

// The default sink of 1 MiB with 1-byte lines serves the calls that expect a refusal. Calls that
// expect success give the real sizes.
int DecodeResult(const Bytes& file, uint32_t bytes = 1 << 20, uint32_t line = 1)
{
    return tiff_test::DecodeTiff(file, bytes, line).result;
}

TEST(TiffHeader, RefusesWhatIsNotAClassicTiff)
{
    Image im;
    im.strip = Gray8(4, 2);
    Bytes big = Make(im, true);
    big[2] = 43;  // BigTIFF
    Bytes noIfd = Make(im, true);
    // Bytes 4 to 7 hold the offset of the first directory; zero means that there is none.
    noIfd[4] = noIfd[5] = noIfd[6] = noIfd[7] = 0;
    Bytes farIfd = Make(im, false);
    // This file is big-endian, so byte 4 is the top byte and the offset lands far beyond the end.
    farIfd[4] = 0x7F;
    Bytes emptyIfd = Make(im, true);
    // The low two bytes are enough for the offset in so small a file. The same offset serves
    // cutIfd, which is built from the same input.
    const uint32_t ifd = emptyIfd[4] | (emptyIfd[5] << 8);
    emptyIfd[ifd] = emptyIfd[ifd + 1] = 0;
    Bytes cutIfd = Make(im, true);
    // The entry count stays as it was, but the file ends after three entries of 12 bytes.
    cutIfd.resize(ifd + 2 + 12 * 3);
    for (const Bytes* f : {&big, &noIfd, &farIfd, &emptyIfd, &cutIfd}) {
        // Starts at a value that is neither success nor refusal, so the check for 0 shows that the
        // call wrote it.
        int info = 9;
        EXPECT_EQ(tiff_test::ReadInfo(*f, &info), nullptr);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(DecodeResult(*f), 0);
    }
    // Too short even for the 8-byte header.
    EXPECT_EQ(DecodeResult(Bytes{'I', 'I'}), 0);
    EXPECT_EQ(DecodeResult(Bytes{}), 0);
}

TEST(TiffHeader, SmallValidFilesDecode)
{
    // Six tags only: BitsPerSample, Compression and RowsPerStrip come from
    // the defaults.
    TiffBuilder b(true);
    // Two rows of 8 pixels at the default depth of 1 bit, one byte each.
    const uint32_t at = b.Data({0xF0, 0x0F});
    b.Short(256, {8});
    b.Short(257, {2});
    b.Short(262, {1});
    b.Long(273, {at});
    b.Long(279, {2});
    b.Short(277, {1});
    tiff_test::Decoded d = tiff_test::DecodeTiff(b.Build(), 2, 1);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.colour, (Bytes{0xF0, 0x0F}));
    EXPECT_EQ(d.info->GetColorType(), 5);
    EXPECT_EQ(d.info->GetTone(), 2);
}

TEST(TiffHeader, SourceKindAndAbort)
{
    Image im;
    im.strip = Gray8(4, 2);
    const Bytes file = Make(im, true);
    ImageStreamReader reader(file.data(), static_cast<DWORD>(file.size()));
    ImageFlatLineSink sink(8, 4);
    TiffDecoder decoder;
    IDecodedImageInformation* info = nullptr;
    // The file is valid, so the 0 below comes from the second argument alone.
    decoder.SetSource(&reader, 0);
    EXPECT_EQ(decoder.ReadInformation(&info), 0);
    decoder.SetSource(&reader, 1);
    decoder.SetLineSink(&sink);
    // An abort before the decode starts must still be honoured, and no information is handed out.
    decoder.Abort();
    EXPECT_EQ(decoder.Decode(&info), -3);
    EXPECT_EQ(info, nullptr);
    // A new SetSource does not clear the abort: the next call still answers -3.
    decoder.SetSource(&reader, 1);
    EXPECT_EQ(decoder.ReadInformation(&info), -3);
}

// Tags that only the decode refuses.
TEST(TiffDirectory, DecodeRefusesWhatInformationAccepts)
{
    struct Row {
        const char* name;
        uint16_t tag;
        uint32_t value;
        // Where Make must call back so that the extra tag stands in ascending order.
        int stage;
    };
    const Row rows[] = {
        {"SubfileType2", 255, 2, 0}, {"FillOrder3", 266, 3, 1}, {"Planar2", 284, 2, 2},
        {"InkSet2", 332, 2, 2},      {"NumberOfInks3", 334, 3, 2},
    };
    for (const Row& r : rows) {
        Image im;
        im.strip = Gray8(4, 2);
        const Bytes file = Make(im, false, [&](TiffBuilder& b, int s) {
            if (s == r.stage) b.Short(r.tag, {r.value});
        });
        int info = 0;
        // Information succeeds on the very file whose decode is then refused, so a caller cannot
        // take the first as a promise of the second.
        EXPECT_NE(tiff_test::ReadInfo(file, &info), nullptr) << r.name;
        EXPECT_EQ(info, 1) << r.name;
        EXPECT_EQ(DecodeResult(file), 0) << r.name;
    }
}

TEST(TiffDirectory, BitsPerSampleMustAgree)
{
    Image im;
    im.spp = 3;
    im.photometric = 2;
    im.strip = Gray8(12, 2);
    EXPECT_EQ(tiff_test::DecodeTiff(Make(im, true), 24, 12).result, 1);
    TiffBuilder b(true);
    b.Short(256, {4});
    b.Short(258, {8, 8, 16});
    int info = 0;
    EXPECT_EQ(tiff_test::ReadInfo(b.Build(), &info), nullptr);
}

TEST(TiffDirectory, InformationOfPaletteAndAlpha)
{
    Image palette;
    palette.photometric = 3;
    palette.strip = Gray8(4, 2);
    const Bytes withMap = Make(palette, true, [](TiffBuilder& b, int s) {
        if (s == 2) {
            // A ColorMap for 8 bits has 3 * 256 values: all reds, then all greens, then all blues.
            // The largest, 767 * 85 = 65195, still fits in 16 bits.
            std::vector<uint32_t> map(768);
            for (uint32_t i = 0; i < 768; ++i) map[i] = i * 85;
            b.Short(320, map);
        }
    });
    int result = 0;
    auto info = tiff_test::ReadInfo(withMap, &result);
    ASSERT_NE(info, nullptr);
    // The information describes the expanded output, three channels of 16 bits, and not the stored
    // 8-bit index.
    EXPECT_EQ(info->GetBitsPerSample(), 16);
    EXPECT_EQ(info->GetChannels(), 3);
    EXPECT_EQ(info->GetSampleType(), 2);
    // 4 pixels of 6 bytes make a line of 24, and two lines make 48.
    tiff_test::Decoded d = tiff_test::DecodeTiff(withMap, 48, 24);
    ASSERT_EQ(d.result, 1);
    // Index 7 of the second pixel: red 7 x 85, green (256 + 7) x 85.
    EXPECT_EQ(d.colour[6] << 8 | d.colour[7], 7 * 85);
    EXPECT_EQ(d.colour[8] << 8 | d.colour[9], (256 + 7) * 85);

    // Without ColorMap the palette image has nothing to expand.
    EXPECT_EQ(DecodeResult(Make(palette, true)), 0);

    Image rgba;
    rgba.spp = 4;
    rgba.photometric = 2;
    rgba.strip = Gray8(16, 2);
    info = tiff_test::ReadInfo(Make(rgba, true), &result);
    ASSERT_NE(info, nullptr);
    // A fourth sample in an RGB image is not reported as alpha unless ExtraSamples says so.
    EXPECT_EQ(info->GetHasAlpha(), 0);
    auto extra = [](uint32_t v) {
        // v is captured by value, because the returned function is called after the outer one has
        // ended.
        return [v](TiffBuilder& b, int s) {
            if (s == 2) b.Short(338, {v});
        };
    };
    info = tiff_test::ReadInfo(Make(rgba, true, extra(2)), &result);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetHasAlpha(), 1);
    EXPECT_EQ(info->GetAlphaBits(), 8);
    EXPECT_EQ(info->GetAlphaSampleType(), 1);
    // ExtraSamples 3 is ignored and the walk goes on.
    info = tiff_test::ReadInfo(Make(rgba, true, extra(3)), &result);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetHasAlpha(), 0);
}

TEST(TiffDirectory, RowsPerStripMeaningAllRows)
{
    // More rows than a SHORT can state. Taken literally, 65535 rows per strip would need a second
    // strip for the other 4465 rows, but the file has one; both spellings must therefore mean the
    // whole image.
    const uint32_t height = 70000;
    for (bool asShort : {true, false}) {
        TiffBuilder b(true);
        // 8 pixels of 1 bit are one byte per row, so the strip has as many bytes as the image has
        // rows.
        const uint32_t at = b.Data(Bytes(height, 0x5A));
        b.Long(256, {8});
        b.Long(257, {height});
        b.Short(258, {1});
        b.Short(259, {1});
        b.Short(262, {1});
        b.Long(273, {at});
        b.Short(277, {1});
        if (asShort) b.Short(278, {65535});
        else b.Long(278, {0xFFFFFFFFu});
        b.Long(279, {height});
        tiff_test::Decoded d = tiff_test::DecodeTiff(b.Build(), height, 1);
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.colour, Bytes(height, 0x5A));
    }
}

TEST(TiffDirectory, KeepsMetadataAsAdditionalInformation)
{
    Image im;
    im.strip = Gray8(4, 2);
    const Bytes file = Make(im, false, [](TiffBuilder& b, int s) {
        if (s == 0) b.Long(254, {0});
        // Raw takes tag, type, count and bytes. Type 2 is text, and its count of 6 includes the
        // terminating zero.
        if (s == 1) b.Raw(271, 2, 6, Bytes{'M', 'a', 'k', 'e', 'r', 0});
        if (s == 2) b.Raw(34675, 7, 5, Bytes{1, 2, 3, 4, 5});
    });
    tiff_test::Decoded d = tiff_test::DecodeTiff(file, 8, 4);
    ASSERT_EQ(d.result, 1);
    IDecodedImageAdditionalInfo* copy = nullptr;
    ASSERT_EQ(d.info->CloneAdditionalInfo(&copy), 1);
    // The clone belongs to the caller, so it is put under a unique_ptr at once.
    std::unique_ptr<IDecodedImageAdditionalInfo> list(copy);
    BYTE* data = nullptr;
    int size = 0;
    ASSERT_EQ(list->GetValue(kTiffKeyMake, 1, &size), 1);
    EXPECT_EQ(size, 6);
    ASSERT_EQ(list->GetData(kTiffKeyIccProfile, 1, &data), 1);
    EXPECT_EQ(std::memcmp(data, "\1\2\3\4\5", 5), 0);
    // GetData hands out a buffer that the caller has to release with free, and it is released
    // before data is used again.
    std::free(data);
    ASSERT_EQ(list->GetData(kTiffKeyNewSubfileType, 1, &data), 1);
    // Zero in all four bytes reads the same in either byte order.
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0", 4), 0);
    std::free(data);
}

// Exif sub-directory of a TIFF: colour space rules.
Bytes WithExif(const Image& im, bool little, std::vector<std::pair<uint16_t, uint32_t>> exif)
{
    TiffBuilder probe(little);
    // The Exif directory stands as data before the main one.
    Bytes dir;
    // Writes in the byte order of the file, as the directory is passed to the builder as finished
    // bytes.
    auto put16 = [&](uint32_t v) {
        if (little) dir.insert(dir.end(), {uint8_t(v), uint8_t(v >> 8)});
        else dir.insert(dir.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    put16(static_cast<uint32_t>(exif.size()));
    for (auto [tag, value] : exif) {
        put16(tag);
        put16(3);
        // The 32-bit count 1 is written as two halves, the low half first in a little-endian file
        // and the high half first otherwise.
        put16(little ? 1 : 0);
        put16(little ? 0 : 1);
        // A SHORT stands at the start of its 4-byte value field in both byte orders, so the
        // padding follows it.
        put16(value);
        put16(0);
    }
    return Make(im, little, [&](TiffBuilder& b, int s) {
        if (s == 2) {
            // Storing the directory gives the offset that tag 34665 needs. Stage 2 puts the tag
            // after 279 and so keeps the order.
            const uint32_t at = b.Data(dir);
            b.Long(34665, {at});
        }
    });
}

TEST(TiffExif, ColorSpaceDecidesSrgb)
{
    Image rgb;
    rgb.spp = 3;
    rgb.photometric = 2;
    rgb.strip = Gray8(12, 2);
    tiff_test::Decoded d = tiff_test::DecodeTiff(WithExif(rgb, true, {{40961, 1}}), 24, 12);
    ASSERT_EQ(d.result, 1);
    // ColorSpace 1 makes the image type 1; the cases below, where it is absent or not reached,
    // give 0.
    EXPECT_EQ(d.info->GetColorType(), 1);
    IDecodedImageAdditionalInfo* copy = nullptr;
    ASSERT_EQ(d.info->CloneAdditionalInfo(&copy), 1);
    std::unique_ptr<IDecodedImageAdditionalInfo> list(copy);
    BYTE* data = nullptr;
    ASSERT_EQ(list->GetData(kExifKeyColorSpace, 1, &data), 1);
    // The value is kept high byte first although this file is little-endian.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 1);
    std::free(data);

    Image cmyk;
    cmyk.spp = 4;
    cmyk.photometric = 5;
    cmyk.strip = Gray8(16, 2);
    // ColorSpace 1 stands for sRGB, which contradicts four CMYK samples, so the decode is refused.
    // 65535, uncalibrated, goes with any model and is accepted.
    EXPECT_EQ(DecodeResult(WithExif(cmyk, false, {{40961, 1}})), 0);
    EXPECT_EQ(tiff_test::DecodeTiff(WithExif(cmyk, false, {{40961, 65535}}), 32, 16).result, 1);
    // An Exif block without ColorSpace is accepted; so is one whose tags
    // run out of order (it ends at the first tag past the known ones).
    d = tiff_test::DecodeTiff(WithExif(rgb, false, {{40962, 4}}), 24, 12);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info->GetColorType(), 0);
    d = tiff_test::DecodeTiff(WithExif(rgb, true, {{41728, 1}, {40961, 1}}), 24, 12);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info->GetColorType(), 0);
}

// APP1 payloads of JPEG files.
Bytes App1(bool little, std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> ifd0,
           std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> exif)
{
    Bytes t = {uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')};
    auto p16 = [&](uint32_t v) {
        if (little) t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8)});
        else t.insert(t.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    // Built from two halves so that p16 alone decides the byte order.
    auto p32 = [&](uint32_t v) {
        if (little) {
            p16(v & 0xFFFF);
            p16(v >> 16);
        } else {
            p16(v >> 16);
            p16(v & 0xFFFF);
        }
    };
    p16(42);
    p32(8);
    // 8 bytes of header, 2 of count, 12 per entry and 4 for the link to the next directory. The +
    // 1 is the Exif pointer added below. With one entry in ifd0 this is 8 + 2 + 24 + 4 = 38.
    const uint32_t exifAt = 8 + 2 + 12 * static_cast<uint32_t>(ifd0.size() + 1) + 4;
    p16(static_cast<uint32_t>(ifd0.size() + 1));
    for (auto [tag, type, value] : ifd0) {
        p16(tag);
        p16(type);
        p32(1);
        // Type 3 fills half of the value field and is padded; any other type is written as a
        // 32-bit value.
        if (type == 3) {
            p16(value);
            p16(0);
        } else {
            p32(value);
        }
    }
    // The Exif pointer comes last, so tags passed in ifd0 should be below 34665 to keep the
    // directory ascending.
    p16(34665);
    p16(4);
    p32(1);
    p32(exifAt);
    p32(0);
    p16(static_cast<uint32_t>(exif.size()));
    for (auto [tag, type, value] : exif) {
        p16(tag);
        p16(type);
        p32(1);
        if (type == 3) {
            p16(value);
            p16(0);
        } else {
            p32(value);
        }
    }
    // The signature is put in front only now, because offsets count from the byte-order mark and
    // not from the start of the segment.
    Bytes segment = {'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), t.begin(), t.end());
    return segment;
}

// Returns the stored bytes of the first value under key, or nothing if the list or the value
// cannot be had. Tests use the empty result to show that a tag was not kept.
Bytes Entry(TiffImageInfo& info, int key)
{
    IDecodedImageAdditionalInfo* copy = nullptr;
    if (info.CloneAdditionalInfo(&copy) != 1) return {};
    std::unique_ptr<IDecodedImageAdditionalInfo> list(copy);
    int size = 0;
    BYTE* data = nullptr;
    // Both calls are needed: GetValue gives the size and GetData the bytes, and data is read only
    // if both succeed.
    if (list->GetValue(key, 1, &size) != 1 || list->GetData(key, 1, &data) != 1) return {};
    Bytes out(data, data + size);
    std::free(data);
    return out;
}

TEST(ExifApp1, KeepsTheValuesItKnows)
{
    for (bool little : {true, false}) {
        const Bytes seg = App1(little, {{296, 3, 2}}, {{40961, 3, 65535}, {40962, 4, 4000}, {40963, 3, 300}});
        TiffImageInfo info;
        ExifDecoder exif;
        ASSERT_EQ(exif.ParseApp1(static_cast<int>(seg.size()), seg.data(), &info), 1);
        // The same bytes are expected for both byte orders, so values are kept high byte first:
        // 4000 is 00 00 0F A0 as a LONG, and 300 is 01 2C as a SHORT.
        EXPECT_EQ(Entry(info, kExifKeyColorSpace), (Bytes{0xFF, 0xFF}));
        EXPECT_EQ(Entry(info, kExifKeyPixelXDimension), (Bytes{0, 0, 0x0F, 0xA0}));
        EXPECT_EQ(Entry(info, kExifKeyPixelYDimension), (Bytes{0x01, 0x2C}));
        EXPECT_EQ(Entry(info, kExifKeyResolutionUnit), (Bytes{0, 2}));
    }
}

TEST(ExifApp1, RefusesDamagedSegments)
{
    const Bytes good = App1(true, {}, {{40961, 3, 1}});
    TiffImageInfo info;
    ExifDecoder exif;
    // Leaves the 6 signature bytes and 6 of the 8 bytes of the TIFF header.
    Bytes shortSeg(good.begin(), good.begin() + 12);
    EXPECT_EQ(exif.ParseApp1(static_cast<int>(shortSeg.size()), shortSeg.data(), &info), 9);
    Bytes badSig = good;
    badSig[0] = 'X';
    EXPECT_EQ(exif.ParseApp1(static_cast<int>(badSig.size()), badSig.data(), &info), 5);
    Bytes farIfd = good;
    // Byte 10 is the low byte of the offset, after 6 bytes of signature and 4 of header. The
    // offset becomes 240 in a segment of 46 bytes.
    farIfd[10] = 0xF0;  // IFD0 offset beyond the segment
    EXPECT_EQ(exif.ParseApp1(static_cast<int>(farIfd.size()), farIfd.data(), &info), 9);
    // ColorSpace written as a LONG; the wrong type has a result code of its own.
    const Bytes wrongType = App1(false, {}, {{40961, 4, 1}});
    EXPECT_EQ(exif.ParseApp1(static_cast<int>(wrongType.size()), wrongType.data(), &info), 6);
    const Bytes outOfOrder = App1(true, {}, {{41728, 3, 1}, {40961, 3, 1}});
    // A new object, so the missing entry below can only be the outcome of this parse.
    TiffImageInfo fresh;
    EXPECT_EQ(exif.ParseApp1(static_cast<int>(outOfOrder.size()), outOfOrder.data(), &fresh), 1);
    EXPECT_TRUE(Entry(fresh, kExifKeyColorSpace).empty());
}

// Damaged strips: nothing short of every row is a success.
TEST(TiffStrips, ShortAndMisplacedStripsFail)
{
    Image im;
    im.width = 8;
    im.height = 4;
    // 24 bytes where 8 x 4 needs 32.
    im.strip = Gray8(8, 3);  // one row short
    EXPECT_EQ(DecodeResult(Make(im, true)), 0);
    im.compression = 32773;
    // The control byte 7 copies 8 bytes, and 0xF9, read as -7, repeats the 9 eight times: 16
    // bytes, or two rows.
    im.strip = {7, 1, 2, 3, 4, 5, 6, 7, 8, 0xF9, 9};  // two of four rows
    EXPECT_EQ(DecodeResult(Make(im, true)), 0);

    im.compression = 1;
    im.strip = Gray8(8, 4);
    Bytes far = Make(im, false, nullptr);
    const Bytes good = far;
    // StripOffsets beyond the end of the file.
    TiffBuilder b(false);
    b.Long(256, {8});
    b.Long(257, {4});
    b.Short(259, {1});
    b.Short(262, {1});
    // The offset is positive even as a signed number, so a test for its sign would not stop it;
    // the comparison with the file size has to.
    b.Long(273, {0x7FFFFFF0});
    b.Short(277, {1});
    b.Long(279, {32});
    EXPECT_EQ(DecodeResult(b.Build()), 0);
    // Offsets array said to hold more values than the file has bytes.
    TiffBuilder c(true);
    c.Long(256, {8});
    c.Long(257, {4});
    c.Short(262, {1});
    // 0x40000000 values of 4 bytes are 2^32 bytes, a size that becomes 0 in 32-bit arithmetic.
    c.Raw(273, 4, 0x40000000, Bytes{0x10, 0, 0, 0});
    c.Short(277, {1});
    EXPECT_EQ(DecodeResult(c.Build()), 0);
    // Fewer strips than the rows need.
    TiffBuilder d(true);
    const uint32_t at = d.Data(Gray8(8, 2));
    d.Long(256, {8});
    d.Long(257, {4});
    d.Short(262, {1});
    d.Long(273, {at});
    d.Short(277, {1});
    // Four rows at 2 per strip need two strips, but one offset and one byte count are given.
    d.Long(278, {2});
    d.Long(279, {16});
    EXPECT_EQ(DecodeResult(d.Build()), 0);
    // The undamaged image decodes, which shows that the refusals above come from the damage and
    // not from the set-up.
    EXPECT_EQ(DecodeResult(good, 32, 8), 1);
}

TEST(TiffStrips, PackBitsRuns)
{
    Image im;
    im.width = 4;
    im.height = 2;
    im.compression = 32773;
    // A literal of 4, a no-op, a repeat of 4.
    im.strip = {3, 1, 2, 3, 4, 0x80, 0xFD, 9};
    // 3 copies four bytes, 0x80 does nothing, and 0xFD, read as -3, repeats the 9 four times.
    tiff_test::Decoded d = tiff_test::DecodeTiff(Make(im, true), 8, 4);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.colour, (Bytes{1, 2, 3, 4, 9, 9, 9, 9}));
    // Two copied bytes, four times 9 and two times 7 make exactly the 8 bytes of two rows. The
    // refusal is thus due to the repeat, which begins with two bytes left in the row and runs into
    // the next.
    im.strip = {1, 1, 2, 0xFD, 9, 0xFF, 7};  // a repeat crossing the row end
    EXPECT_EQ(DecodeResult(Make(im, true)), 0);
}

// LZW codes written MSB first, 9 bits each.
Bytes Codes9(std::initializer_list<uint32_t> codes)
{
    // New codes enter acc from below, and bits counts those not yet written; older bits above them
    // are cut off by the cast. The codes 256 and 'a' give 80 18 40, the last byte padded with
    // zeros. The width never grows, so this suits short lists only.
    Bytes out;
    uint32_t acc = 0, bits = 0;
    for (uint32_t c : codes) {
        acc = (acc << 9) | c;
        bits += 9;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
            bits -= 8;
        }
    }
    if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return out;
}

TEST(TiffStrips, LzwCodes)
{
    Image im;
    im.width = 4;
    im.height = 1;
    im.compression = 5;
    struct Row {
        const char* name;
        Bytes data;
        int result;
        Bytes colour;
    };
    // 256 clears the table, 257 ends the data, and 258 is the first string built after a clear.
    // After 'a' and 'b' it stands for "ab", so the plain row gives a, b, ab. 300 is not in the
    // table yet, and 258 directly after a clear does not exist either.
    const Row rows[] = {
        {"Plain", Codes9({256, 'a', 'b', 258, 257}), 1, {'a', 'b', 'a', 'b'}},
        {"MoreThanTheRowNeeds", Codes9({256, 'a', 'b', 258, 258, 257}), 1, {'a', 'b', 'a', 'b'}},
        {"NoClearFirst", Codes9({'a', 'b', 'c', 'd', 257}), 0, {}},
        {"CodePastTheTable", Codes9({256, 'a', 300, 257}), 0, {}},
        {"StringCodeAfterClear", Codes9({256, 258, 257}), 0, {}},
        {"EndsEarly", Codes9({256, 'a', 257}), 0, {}},
    };
    for (const Row& r : rows) {
        im.strip = r.data;
        tiff_test::Decoded d = tiff_test::DecodeTiff(Make(im, true), 4, 4);
        EXPECT_EQ(d.result, r.result) << r.name;
        // Pixels are compared only for the rows that succeed; a refused strip promises nothing
        // about the sink.
        if (r.result == 1 && r.colour.size() == 4) { EXPECT_EQ(d.colour, r.colour) << r.name; }
    }
    im.width = 3;
    // 258 is used in the very step that defines it. It then means the previous string plus its own
    // first byte, "aa", which gives three times 'a' in all.
    im.strip = Codes9({256, 'a', 258, 257});
    EXPECT_EQ(tiff_test::DecodeTiff(Make(im, true), 3, 3).colour, (Bytes{'a', 'a', 'a'}));
}

TEST(TiffRowOutput, PredictorOfSubByteSamples)
{
    TiffFieldBlock f;
    f.samplesPerPixel = 1;
    f.bitsPerSample = 1;
    f.imageWidth = 8;
    BYTE bits[] = {0b10000001};
    // With 1-bit samples the running sum is a running XOR: 1 0 0 0 0 0 0 1 turns into 1 1 1 1 1 1
    // 1 0.
    TiffUndoHorizontalPredictor(bits, 1, 1, false, f);
    EXPECT_EQ(bits[0], 0b11111110);
    f.bitsPerSample = 4;
    f.imageWidth = 3;
    // The nibbles 1, 2, F, 0 sum up to 1, 3, 18 and 18, kept modulo 16 as 1, 3, 2, 2.
    BYTE nibbles[] = {0x12, 0xF0};
    TiffUndoHorizontalPredictor(nibbles, 2, 2, false, f);
    EXPECT_EQ(nibbles[0], 0x13);
    EXPECT_EQ(nibbles[1], 0x22);  // the padding nibble takes the running sum
}

TEST(TiffRowOutput, AssociatedAlphaAndBatches)
{
    TiffFieldBlock f;
    f.imageWidth = 1;
    f.imageLength = 2;
    f.bitsPerSample = 8;
    f.samplesPerPixel = 4;
    f.photometric = 2;
    f.pixelModel = kTiffModelRgb;
    f.extraSamples = 1;
    f.compression = 1;
    ImageFlatLineSink colour(6, 3), alpha(2, 1);
    TiffImageDataFixder out;
    // Colour is divided by alpha and rounded down: 64 * 255 / 128 gives 127, and 128 gives 255.
    BYTE row[] = {64, 128, 0, 128};
    ASSERT_EQ(out.WriteRow(row, 4, false, &colour, &alpha, f), 1);
    EXPECT_EQ(colour.Writes(), 0);  // a small image goes in one write, at its last row
    // With alpha 0 there is nothing to divide by, so the colour must come out as 0, whatever is
    // stored.
    BYTE row2[] = {10, 20, 30, 0};
    ASSERT_EQ(out.WriteRow(row2, 4, false, &colour, &alpha, f), 1);
    EXPECT_EQ(colour.Writes(), 1);
    EXPECT_EQ(colour.Data(), (Bytes{127, 255, 0, 0, 0, 0}));
    EXPECT_EQ(alpha.Data(), (Bytes{128, 0}));
}

// Uncompressed subsampled YCbCr against libtiff's RGBA conversion.
TEST(TiffYCbCr, SubsampledBlocksAgainstLibtiff)
{
    const uint16_t sampling[][2] = {{1, 1}, {2, 1}, {2, 2}, {4, 1}, {4, 2}, {4, 4}};
    for (auto [h, v] : sampling) {
        // 16 is a multiple of each horizontal factor and 13 is not. At factor 4, width 13 takes 4
        // blocks, and the last 3 columns of the fourth are outside the image.
        for (uint32_t width : {16u, 13u}) {
            // 8 divides by each vertical factor, so the last row of blocks is whole.
            const uint32_t height = 8;
            const uint32_t blocks = (width + h - 1) / h;
            Bytes data;
            for (uint32_t by = 0; by < height / v; ++by)
                for (uint32_t bx = 0; bx < blocks; ++bx) {
                    // A block is h * v luma samples followed by one sample of each chroma channel,
                    // so a 2 x 2 block takes 6 bytes.
                    for (uint32_t i = 0; i < uint32_t{h} * v; ++i) data.push_back(static_cast<uint8_t>(40 + bx * 9 + by * 13 + i * 3));
                    data.push_back(static_cast<uint8_t>(100 + bx * 5));
                    data.push_back(static_cast<uint8_t>(160 - by * 7));
                }
            TiffBuilder b(true);
            const uint32_t at = b.Data(data);
            b.Long(256, {width});
            b.Long(257, {height});
            b.Short(258, {8, 8, 8});
            b.Short(259, {1});
            b.Short(262, {6});
            b.Long(273, {at});
            b.Short(277, {3});
            b.Long(278, {height});
            b.Long(279, {static_cast<uint32_t>(data.size())});
            b.Short(530, {h, v});
            const Bytes file = b.Build();
            tiff_test::Decoded d = tiff_test::DecodeTiff(file, width * height * 3, width * 3);
            ASSERT_EQ(d.result, 1) << h << "x" << v << " width " << width;

            tiff_test::LibTiff lib(file);
            ASSERT_NE(lib.get(), nullptr);
            std::vector<uint32_t> rgba(width * height);
            // Top-left orientation is asked for because libtiff's plain RGBA call starts at the
            // bottom row, while our decoder starts at the top.
            ASSERT_EQ(TIFFReadRGBAImageOriented(lib.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
            int worst = 0;
            for (uint32_t i = 0; i < width * height; ++i)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int((rgba[i] >> (8 * c)) & 255) - int(d.colour[i * 3 + c])));
            // The two conversions may round differently, so a difference of up to 2 per channel is
            // accepted. The packed pixel has red in its low byte, hence the shift by 8 * c.
            EXPECT_LE(worst, 2) << h << "x" << v << " width " << width;
        }
    }
    // Y 100 with neutral chroma is gray 100.
    TiffFieldBlock f;
    // The coefficients come from a field block that sets nothing, so this checks the defaults.
    // Chroma 128 is the zero point and must add nothing to any channel.
    const TiffYCbCrCoefficients k(f);
    const BYTE ycc[] = {100, 128, 128};
    BYTE rgb[3];
    TiffConvertYCbCrRow(ycc, rgb, 1, k);
    EXPECT_EQ(rgb[0], 100);
    EXPECT_EQ(rgb[1], 100);
    EXPECT_EQ(rgb[2], 100);
}

}  // namespace

namespace {

// Fax data written bit by bit from a string of '0' and '1'.
Bytes FaxBits(const std::string& bits)
{
    // The first character becomes the top bit of the first byte. An unfinished last byte keeps
    // zeros in its low bits.
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

Bytes FaxFile(const Bytes& strip, uint32_t height, uint16_t compression, uint16_t photometric, uint16_t optionsTag,
              uint32_t options)
{
    // The image is 8 pixels wide, so each row decodes to one byte and a test can state it as one
    // value.
    TiffBuilder b(true);
    const uint32_t at = b.Data(strip);
    b.Long(256, {8});
    b.Long(257, {height});
    b.Short(258, {1});
    b.Short(259, {compression});
    b.Short(262, {photometric});
    b.Long(273, {at});
    b.Short(277, {1});
    b.Long(278, {height});
    b.Long(279, {static_cast<uint32_t>(strip.size())});
    // Tag 0 leaves the options out. 292 carries the T4 options and 293 the T6 options, and both
    // stand after 279 in order.
    if (optionsTag) b.Long(optionsTag, {options});
    return b.Build();
}

TEST(TiffFax, DamagedT4RowBecomesBlankAndDecodingGoesOn)
{
    // The end-of-line code, eleven zeros and a one. It is the mark at which the decoder can pick
    // up again after a damaged row.
    const std::string eol = "000000000001";
    // Row 1: white 8. Row 2: white 3, black 6 (past the width). Row 3:
    // white 2, black 6.
    const Bytes strip = FaxBits(eol + "10011" + eol + "1000" + "0010" + eol + "0111" + "0010" + eol);
    tiff_test::Decoded d = tiff_test::DecodeTiff(FaxFile(strip, 3, 3, 0, 292, 0), 3, 1);
    ASSERT_EQ(d.result, 1);
    // White comes out as 1 bits, so row 1 is FF and row 3, with 2 white pixels, is C0. Row 2 would
    // reach pixel 9 of 8; it is given out as 00, and row 3 after it is still right.
    EXPECT_EQ(d.colour, (Bytes{0xFF, 0x00, 0xC0}));
}

TEST(TiffFax, ModifiedHuffmanWhiteIsOneEitherWay)
{
    // White 2, black 6, byte-aligned rows.
    const Bytes strip = FaxBits("01110010" "01110010");
    // The codes 0111 and 0010 fill exactly one byte, so no padding is needed between rows. Both
    // photometric values must give C0, unlike the other fax schemes, where the tag decides.
    for (uint16_t photometric : {0, 1}) {
        tiff_test::Decoded d = tiff_test::DecodeTiff(FaxFile(strip, 2, 2, photometric, 0, 0), 2, 1);
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.colour, (Bytes{0xC0, 0xC0}));
    }
}

TEST(TiffFax, T6UncompressedMode)
{
    const std::string eol = "000000000001";
    // Entry, 4 white + black, 2 white + black, exit with no whites (tag 0).
    const Bytes strip = FaxBits("0000001111" "00001" "001" "00000010" + eol + eol);
    tiff_test::Decoded d = tiff_test::DecodeTiff(FaxFile(strip, 1, 4, 1, 293, 2), 1, 1);
    ASSERT_EQ(d.result, 1);
    // Four white and a black, then two white and a black, are 00001 and 001: together the 8 pixels
    // 00001001, with black as 1.
    EXPECT_EQ(d.colour, (Bytes{0x09}));
    // Without the option the entry code is no mode of a coded row.
    EXPECT_EQ(tiff_test::DecodeTiff(FaxFile(strip, 1, 4, 1, 293, 0), 1, 1).result, 0);
    // A fax image whose data ends before its last row is not a success.
    const Bytes oneRow = FaxBits("1" + eol + eol);  // V0 over a white reference: a white row
    // The same strip is complete for a height of 1.
    EXPECT_EQ(tiff_test::DecodeTiff(FaxFile(oneRow, 1, 4, 1, 0, 0), 1, 1).result, 1);
    // With a height of 2 the end marks come where the second row should start.
    EXPECT_EQ(tiff_test::DecodeTiff(FaxFile(oneRow, 2, 4, 1, 0, 0), 2, 1).result, 0);
}

}  // namespace
