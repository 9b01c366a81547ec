// The PNG chunk handlers: refusal codes, the entries they store under their
// keys, and the information they fill.
#include <gtest/gtest.h>

#include "xpsripfilter/image/tests/png_test_support.h"

namespace {

using namespace pngtest;

// Raw rows (filter byte 0) of a w x h image, zlib-compressed.
Bytes ImageData(int w, int h, int colorType, int depth)
{
    DWORD rowBytes = 0;
    PngRowBytes(static_cast<DWORD>(w), depth, colorType, &rowBytes);
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        // Palette rows hold only index 0, which is valid with any PLTE of at least one entry.
        // Other rows count up from the row number: a 4-pixel grey image at 8 bits gets 0 1 2 3,
        // then 1 2 3 4.
        for (DWORD i = 0; i < rowBytes; ++i) raw.push_back(static_cast<BYTE>(colorType == 3 ? 0 : i + static_cast<DWORD>(y)));
    }
    return Zlib(raw);
}

Bytes Grey(const std::vector<Bytes>& chunks) { return Png(Ihdr(4, 2, 8, 0), chunks, ImageData(4, 2, 0, 8)); }
Bytes Rgb(const std::vector<Bytes>& chunks) { return Png(Ihdr(4, 2, 8, 2), chunks, ImageData(4, 2, 2, 8)); }
// Adds no PLTE of its own, so the caller passes one among the chunks and thereby also chooses what
// comes before and after it.
Bytes Palette(const std::vector<Bytes>& chunks) { return Png(Ihdr(4, 2, 8, 3), chunks, ImageData(4, 2, 3, 8)); }

// The length is a multiple of 3 for any count, so Plte(257), with 771 bytes, can be refused only
// for having too many entries.
Bytes Plte(int entries) { return Chunk("PLTE", Bytes(static_cast<size_t>(entries) * 3, 0x40)); }

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A braced part is a list of byte values: {0, 8} adds two bytes, while Bytes(6, 0) adds six zeros.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The year is fixed and takes the first two bytes, high byte first. The other fields are not
// checked here, so a test can pass month 13 or hour 24.
Bytes Time(int month, int day, int hour, int minute, int second)
{
    return Chunk("tIME", {0x07, 0xE9, static_cast<BYTE>(month), static_cast<BYTE>(day), static_cast<BYTE>(hour),
                          static_cast<BYTE>(minute), static_cast<BYTE>(second)});
}

Bytes WithBadCrc(Bytes chunk)
{
    // A chunk ends with its CRC, so this changes the checksum and leaves length, type and data
    // intact. XOR with a nonzero value always gives a different byte.
    chunk.back() ^= 0x5A;
    return chunk;
}

// Each case is a whole PNG with at most one thing out of order, so the result code names the
// handler that refused it. Cases expecting 1 mark the accepted side of a limit.
TEST(PngChunksTest, RefusalCodes)
{
    struct Case {
        const char* name;
        Bytes png;
        bool verify;
        int result;
    };
    // A valid zlib stream, so the iTXt method and iCCP name cases that use it are not refused for
    // their compressed data.
    const Bytes z = Zlib(Str("a profile"));
    // Lengths follow the entry sizes. An sPLT entry takes 6 bytes at 8 bits and 10 at 16 bits, so
    // 7 bytes fail and 20 make two entries. hIST needs 2 bytes per palette entry, so 6 bytes do
    // not fit a palette of 2. A zlib header read as a 16-bit number must divide by 31: 0x789C does
    // and 0x789D leaves 1, so the broken-data case gets past the header and fails in the data. A
    // bad iCCP zlib header gives 0, not the profile code. Second 60 is a leap second and passes.
    const Case cases[] = {
        {"plain grey", Grey({}), true, 1},
        {"IHDR bit depth 3", Png(Ihdr(4, 2, 3, 0), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR RGB at 4 bits", Png(Ihdr(4, 2, 4, 2), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR colour type 5", Png(Ihdr(4, 2, 8, 5), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR zero width", Png(Ihdr(0, 2, 8, 0), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR width above 2^31 - 1", Png(Ihdr(0x80000000u, 2, 8, 0), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR interlace 2", Png(Ihdr(4, 2, 8, 0, 2), {}, ImageData(4, 2, 0, 8)), false, kPngBadHeader},
        {"IHDR bad CRC, verifying", Join({Signature(), WithBadCrc(Ihdr(4, 2, 8, 0))}), true, kPngBadHeader},
        {"PLTE in a grey image", Grey({Plte(4)}), false, kPngBadPalette},
        {"PLTE of 257 entries", Palette({Plte(257)}), false, kPngBadPalette},
        {"PLTE length not 3n", Palette({Chunk("PLTE", Bytes(7, 1))}), false, kPngBadPalette},
        {"tRNS before PLTE", Palette({Chunk("tRNS", {1, 2}), Plte(4)}), false, kPngBadTransparency},
        {"tRNS longer than the palette", Palette({Plte(2), Chunk("tRNS", {1, 2, 3})}), false, kPngBadTransparency},
        {"tRNS of 4 bytes in grey", Grey({Chunk("tRNS", {0, 1, 2, 3})}), false, kPngBadTransparency},
        {"cHRM of 31 bytes", Grey({Chunk("cHRM", Bytes(31, 0))}), false, kPngBadChromaticities},
        {"gAMA of 3 bytes", Grey({Chunk("gAMA", Bytes(3, 0))}), false, kPngBadGamma},
        {"gAMA bad CRC, verifying", Grey({WithBadCrc(Chunk("gAMA", Bytes(4, 0)))}), true, kPngBadGamma},
        {"gAMA bad CRC, not verifying", Grey({WithBadCrc(Chunk("gAMA", Bytes(4, 0)))}), false, 1},
        {"sRGB of 2 bytes", Grey({Chunk("sRGB", Bytes(2, 0))}), false, kPngBadRenderingIntent},
        {"bKGD index outside the palette", Palette({Plte(4), Chunk("bKGD", {4})}), false, kPngBadBackground},
        {"bKGD index inside the palette", Palette({Plte(4), Chunk("bKGD", {3})}), false, 1},
        {"bKGD of 6 bytes in grey", Grey({Chunk("bKGD", Bytes(6, 0))}), false, kPngBadBackground},
        {"pHYs of 8 bytes", Grey({Chunk("pHYs", Bytes(8, 0))}), false, kPngBadPhysicalSize},
        {"sBIT value 0", Grey({Chunk("sBIT", {0})}), false, kPngBadSignificantBits},
        {"sBIT value above the depth", Grey({Chunk("sBIT", {9})}), false, kPngBadSignificantBits},
        {"sBIT of a palette image", Palette({Chunk("sBIT", {8, 8, 8}), Plte(4)}), false, 1},
        {"sPLT name not printable", Grey({Chunk("sPLT", Join({Str("a\x01"), {0, 8}, Bytes(6, 0)}))}), false,
         kPngBadSuggestedPalette},
        {"sPLT entries not whole", Grey({Chunk("sPLT", Join({Str("pal"), {0, 8}, Bytes(7, 0)}))}), false,
         kPngBadSuggestedPalette},
        {"sPLT 16-bit entries", Grey({Chunk("sPLT", Join({Str("pal"), {0, 16}, Bytes(20, 0)}))}), false, 1},
        {"hIST odd", Palette({Plte(2), Chunk("hIST", Bytes(3, 0))}), false, kPngBadHistogram},
        {"hIST not one per entry", Palette({Plte(2), Chunk("hIST", Bytes(6, 0))}), false, kPngBadHistogram},
        {"tEXt keyword unterminated", Grey({Chunk("tEXt", Str("Title"))}), false, kPngBadText},
        {"tEXt keyword of 80 bytes", Grey({Chunk("tEXt", Join({Bytes(80, 'k'), {0}, Str("x")}))}), false, kPngBadText},
        {"zTXt bad zlib header", Grey({Chunk("zTXt", Join({Str("k"), {0, 0}, {0x78, 0x9D}, Bytes(8, 0)}))}), false,
         kPngBadCompressedText},
        {"zTXt broken data", Grey({Chunk("zTXt", Join({Str("k"), {0, 0}, {0x78, 0x9C, 0xFF, 0xFF}, Bytes(8, 0)}))}),
         false, kPngBadCompressedText},
        {"iTXt compression method 1", Grey({Chunk("iTXt", Join({Str("k"), {0, 1, 1}, {0, 0}, z}))}), false,
         kPngBadInternationalText},
        {"iTXt bad zlib header", Grey({Chunk("iTXt", Join({Str("k"), {0, 1, 0}, {0, 0}, {0x78, 0x00}, Bytes(6, 0)}))}),
         false, kPngBadInternationalText},
        {"tIME second 60", Grey({Time(12, 31, 23, 59, 60)}), false, 1},
        {"tIME month 13", Grey({Time(13, 1, 0, 0, 0)}), false, kPngBadTime},
        {"tIME hour 24", Grey({Time(1, 1, 24, 0, 0)}), false, kPngBadTime},
        {"iCCP name not printable", Grey({Chunk("iCCP", Join({Str("\x7F"), {0, 0}, z}))}), false, kPngBadIccProfile},
        {"iCCP bad zlib header", Grey({Chunk("iCCP", Join({Str("p"), {0, 0}, {0x79, 0x9C}, Bytes(6, 0)}))}), false, 0},
        {"IEND with data", Join({Signature(), Ihdr(4, 2, 8, 0), Chunk("IDAT", ImageData(4, 2, 0, 8)),
                                 Chunk("IEND", {1})}),
         false, kPngBadEnd},
        {"IEND bad CRC, verifying",
         Join({Signature(), Ihdr(4, 2, 8, 0), Chunk("IDAT", ImageData(4, 2, 0, 8)), WithBadCrc(Chunk("IEND", {}))}),
         true, kPngBadEnd},
        {"chunk data beyond the stream", Join({Signature(), Ihdr(4, 2, 8, 0), Bytes{0x7F, 0xFF, 0xFF, 0xF0}, Str("tEXt"),
                                              Str("abc")}),
         false, kPngShortRead},
    };
    // EXPECT rather than ASSERT, so one wrong code does not hide the cases after it.
    for (const Case& c : cases) EXPECT_EQ(Decode(c.png, c.verify).result, c.result) << c.name;
}

std::string EntryText(PngImageInfo& info, int key, int n)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    if (info.additional->GetEntrySize(key, n, &size) != 1 || info.additional->CopyEntryData(key, n, &data) != 1)
        return "<none>";
    // Built with the explicit size because entries contain zero bytes. The copy belongs to the
    // caller and is released with std::free.
    std::string s(reinterpret_cast<char*>(data), size);
    std::free(data);
    return s;
}

// One image carries several chunk kinds at once, to show that each is filed under its own key,
// that repeated kinds are numbered in stream order, and that the list and its clone can be read
// and emptied independently.
TEST(PngChunksTest, EntriesUnderTheirKeys)
{
    // Strings holding a zero byte are given with their length, since a plain literal would end at
    // the first zero: Title, 0, First is 5 + 1 + 5 = 11 bytes.
    const Bytes png = Rgb({
        Chunk("gAMA", {0, 0, 0xB1, 0x8F}),
        Chunk("sRGB", {1}),
        Plte(3),
        Chunk("tEXt", Str(std::string("Title\0First", 11))),
        Chunk("tEXt", Str(std::string("Author\0Second", 13))),
        Chunk("zTXt", Join({Str("Comment"), {0, 0}, Zlib(Str("squeezed text"))})),
        Chunk("iTXt", Join({Str("Note"), {0, 0, 0}, Str("en"), {0}, Str("Notiz"), {0}, Str("plain words")})),
        Chunk("iTXt", Join({Str("Zip"), {0, 1, 0}, Str("de"), {0}, {0}, Zlib(Str("gepackt"))})),
        Time(6, 15, 12, 30, 45),
        Chunk("tRNS", {0, 1, 0, 2, 0, 3}),
    });
    const Decoded d = Decode(png, true);
    // Must stop the test here, because info is dereferenced next.
    ASSERT_EQ(d.result, 1);
    PngImageInfo& info = *d.info;
    EXPECT_EQ(EntryText(info, kPngKeyGamma, 1), std::string("\0\0\xB1\x8F", 4));
    EXPECT_EQ(EntryText(info, kPngKeyRenderingIntent, 1), "\x01");
    EXPECT_EQ(EntryText(info, kPngKeyPalette, 1), std::string(9, '\x40'));
    EXPECT_EQ(EntryText(info, kPngKeyText, 1), std::string("Title\0First", 11));
    EXPECT_EQ(EntryText(info, kPngKeyText, 2), std::string("Author\0Second", 13));
    // The zTXt and iTXt chunks do not count as further tEXt entries.
    EXPECT_EQ(EntryText(info, kPngKeyText, 3), "<none>");
    // Stored inflated and without the compression method byte: 7 + 1 + 13 = 21 bytes.
    EXPECT_EQ(EntryText(info, kPngKeyCompressedText, 1), std::string("Comment\0squeezed text", 21));
    EXPECT_EQ(EntryText(info, kPngKeyInternationalText, 1), std::string("Note\0en\0Notiz\0plain words", 25));
    // The compression flag and method are dropped. The empty translated keyword leaves two zeros
    // side by side before the inflated text: 3 + 1 + 2 + 1 + 1 + 7 = 15.
    EXPECT_EQ(EntryText(info, kPngKeyInternationalText, 2), std::string("Zip\0de\0\0gepackt", 15));
    EXPECT_EQ(EntryText(info, kPngKeyTime, 1), std::string("\x07\xE9\x06\x0F\x0C\x1E\x2D", 7));
    // The entry has one byte, 2 here, ahead of the six bytes of the chunk, so a reader of the
    // samples starts at offset 1.
    EXPECT_EQ(EntryText(info, kPngKeyTransparency, 1), std::string("\x02\0\x01\0\x02\0\x03", 7));
    EXPECT_EQ(info.hasAlpha, 1);
    // The tRNS chunk adds an alpha channel to the three of the RGB image.
    EXPECT_EQ(info.channels, 4);

    // The list's own reading rules: single keys answer for their first entry.
    int value = -1;
    EXPECT_EQ(info.additional->GetValue(kPngKeyGamma, 2, &value), 1);
    // For an entry holding bytes, the value is their count, 4 for gAMA, not the gamma itself.
    EXPECT_EQ(value, 4);
    EXPECT_EQ(info.additional->GetValue(kPngKeyText, 3, &value), 0);
    // A miss also clears the output, which still held 4 from the call before.
    EXPECT_EQ(value, 0);
    BYTE* data = nullptr;
    EXPECT_EQ(info.additional->GetData(kPngKeyText, 2, &data), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 6), "Author");
    std::free(data);
    IDecodedImageAdditionalInfo* copy = nullptr;
    ASSERT_EQ(info.CloneAdditionalInfo(&copy), 1);
    EXPECT_EQ(copy->CountEntries(kPngKeyText), 2);
    // Removes the entry from the list and passes its buffer to the caller, so the count falls to 1
    // and the buffer has to be freed here even after the list is deleted.
    EXPECT_EQ(copy->TakeValue(kPngKeyText, 1, &data), 1);
    EXPECT_EQ(copy->CountEntries(kPngKeyText), 1);
    delete copy;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 5), "Title");  // outlives the list
    std::free(data);
    // The clone has its own entries: taking one from it and deleting it leaves the source list at
    // 2.
    EXPECT_EQ(info.additional->CountEntries(kPngKeyText), 2);
    EXPECT_EQ(info.additional->AddEntry(nullptr, 3, 60), 0);
}

TEST(PngChunksTest, HeaderAndPhysicalSizeFillTheInformation)
{
    struct Case {
        int colorType, depth;
        int grey, colorCode, channels, bits, alpha, sampleType;
    };
    // A row gives the file's colour type and depth, then the expected fields in the order of the
    // struct. Palette images are described as expanded, so type 3 at 2 bits reports 3 channels of
    // 8 bits. sampleType is 0 at 1 bit, 1 at 8 bits and 2 at 16 bits.
    const Case cases[] = {
        {0, 1, 1, 4, 1, 1, 0, 0},  {0, 16, 1, 4, 1, 16, 0, 2}, {2, 8, 0, 0, 3, 8, 0, 1},
        {3, 2, 0, 0, 3, 8, 0, 1},  {4, 8, 1, 4, 2, 8, 1, 1},   {6, 16, 0, 0, 4, 16, 1, 2},
    };
    for (const Case& c : cases) {
        // A palette image needs its PLTE, and four entries cover every 2-bit index. The gAMA chunk
        // only fills the slot for the other types. A width of 5 leaves the last byte of a 1-bit or
        // 2-bit row partly used.
        const Bytes png = Png(Ihdr(5, 3, c.depth, c.colorType), {c.colorType == 3 ? Plte(4) : Chunk("gAMA", Bytes(4, 0))},
                              ImageData(5, 3, c.colorType, c.depth));
        const Decoded d = Decode(png);
        ASSERT_EQ(d.result, 1) << c.colorType << "/" << c.depth;
        const PngImageInfo& i = *d.info;
        EXPECT_EQ(i.width, 5);
        EXPECT_EQ(i.height, 3);
        EXPECT_EQ(i.grey, c.grey);
        EXPECT_EQ(i.colorType, c.colorCode);
        EXPECT_EQ(i.channels, c.channels);
        EXPECT_EQ(i.bitsPerSample, c.bits);
        EXPECT_EQ(i.hasAlpha, c.alpha);
        EXPECT_EQ(i.sampleType, c.sampleType);
        // Follows the sample depth even for images without alpha.
        EXPECT_EQ(i.alphaBits, c.bits);
        // The additional information keeps the depth and colour type as the file has them, before
        // any expansion.
        EXPECT_EQ(i.additional->bitDepth, c.depth);
        EXPECT_EQ(i.additional->pngColorType, c.colorType);
    }

    Bytes perMetre;
    Put32(perMetre, 3780);
    Put32(perMetre, 11811);
    // Copied before the unit byte is added, so the two chunks differ only in that last byte.
    Bytes unknownUnit = perMetre;
    perMetre.push_back(1);
    unknownUnit.push_back(0);
    const Decoded metric = Decode(Grey({Chunk("pHYs", perMetre)}));
    ASSERT_EQ(metric.result, 1);
    EXPECT_EQ(metric.info->resolutionUnit, 1);
    // The file counts pixels per metre and the information per centimetre: 3780 / 100 = 37.8.
    EXPECT_DOUBLE_EQ(metric.info->xResolution, 37.8);
    EXPECT_DOUBLE_EQ(metric.info->yResolution, 118.11);
    const Decoded none = Decode(Grey({Chunk("pHYs", unknownUnit)}));
    ASSERT_EQ(none.result, 1);
    // Unit byte 0 gives only an aspect ratio, so the 3780 is not passed on as a resolution.
    EXPECT_EQ(none.info->resolutionUnit, 2);
    EXPECT_EQ(none.info->xResolution, 0);
}

// Calls the chunk loop directly with null for its last two arguments, and expects the profile in
// the list without any pixel output.
TEST(PngChunksTest, IccProfileIsReadInTheInformationPass)
{
    Bytes profile;
    // The values repeat every 256 bytes, so the profile deflates to far less than its 3000 bytes
    // and the reader has to grow well past the chunk's own length.
    for (int i = 0; i < 3000; ++i) profile.push_back(static_cast<BYTE>(i * 7));
    const Bytes png = Grey({Chunk("iCCP", Join({Str("Printer RGB"), {0, 0}, Zlib(profile)}))});
    ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
    ChunkLoop loop;
    PngImageInfo info;
    info.skipChecksums = 0;
    ASSERT_EQ(loop.Run(&reader, &info, 0, nullptr, nullptr), 1);
    BYTE* data = nullptr;
    ASSERT_EQ(info.additional->GetData(kPngKeyIccProfile, 1, &data), 1);
    int size = 0;
    info.additional->GetValue(kPngKeyIccProfile, 1, &size);
    // Checked before the comparison, which reads 3000 bytes from data and has no bound of its own.
    // The exact size also shows that the profile name is not part of the entry.
    ASSERT_EQ(size, 3000);
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), data));
    std::free(data);
}

// Passes false as the third argument of Decode and expects transparency to be resolved into the
// colour samples: blended where there is an alpha value, replaced where a pixel equals the tRNS
// key.
TEST(PngChunksTest, WithoutKeepAlphaTransparencyMeetsTheBackground)
{
    struct Case {
        const char* name;
        Bytes png;
        Bytes color;
        int channels, hasAlpha;
    };
    // The blends weight with alpha and 255 - alpha, divide by 256 and round down: 200 at alpha 128
    // over 10 gives (200 * 128 + 10 * 127) / 256 = 104. Alpha 0 yields the exact background and
    // 255 the exact pixel, without that loss. At 2 bits, 0x1B holds the pixels 0 1 2 3; the key 1
    // turns into 3, giving 0 3 2 3, or 0x3B. An RGB key must match in all three samples, so 1 2 4
    // stays. Palette entry 1 has no tRNS byte and is opaque.
    const Case cases[] = {
        {"RGBA 8 over bKGD", Png(Ihdr(3, 1, 8, 6), {Chunk("bKGD", {0, 10, 0, 20, 0, 30})},
                                 Zlib({0, 200, 100, 50, 128, 1, 2, 3, 0, 7, 8, 9, 255})),
         {104, 59, 39, 10, 20, 30, 7, 8, 9}, 3, 0},
        {"grey + alpha 16 over bKGD", Png(Ihdr(1, 1, 16, 4), {Chunk("bKGD", {0x10, 0x00})}, Zlib({0, 0x80, 0, 0x40, 0})),
         {0x2B, 0xFF}, 1, 0},
        {"grey 8 tRNS key takes the background", Png(Ihdr(2, 1, 8, 0), {Chunk("tRNS", {0, 5}), Chunk("bKGD", {1, 2})},
                                                   Zlib({0, 5, 6})),
         {2, 6}, 1, 0},
        {"grey 2 tRNS key takes the background's low bits",
         Png(Ihdr(4, 1, 2, 0), {Chunk("tRNS", {0, 1}), Chunk("bKGD", {0, 3})}, Zlib({0, 0x1B})), {0x3B}, 1, 0},
        {"RGB 8 tRNS key takes the background", Png(Ihdr(2, 1, 8, 2), {Chunk("tRNS", {0, 1, 0, 2, 0, 3}),
                                                                  Chunk("bKGD", {0, 9, 0, 8, 0, 7})},
                                                  Zlib({0, 1, 2, 3, 1, 2, 4})),
         {9, 8, 7, 1, 2, 4}, 3, 0},
        {"palette blends over the bKGD entry",
         Png(Ihdr(2, 1, 8, 3), {Chunk("PLTE", {100, 0, 0, 0, 200, 0}), Chunk("tRNS", {0x80}), Chunk("bKGD", {1})},
             Zlib({0, 0, 1})),
         {50, 99, 0, 0, 200, 0}, 3, 0},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.png, true, false);
        ASSERT_EQ(d.result, 1) << c.name;
        EXPECT_EQ(d.color, c.color) << c.name;
        // No alpha may come out separately either, since it is already worked into the colours.
        EXPECT_TRUE(d.alpha.empty()) << c.name;
        EXPECT_EQ(d.info->channels, c.channels) << c.name;
        EXPECT_EQ(d.info->hasAlpha, c.hasAlpha) << c.name;
    }
}

}  // namespace
