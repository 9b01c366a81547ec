// Image part streams: kinds, the small-part copy, the buffered reader over
// a stream, embedded ICC profiles of JPEG and TIFF files.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdio>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/tests/image_test_support.h"

using namespace imgtest;

namespace {

// The content type decides by exact text: another letter case or a trailing blank already gives
// kImageKindUnknown. It also can't tell a TIFF's byte order, so image/tiff maps to the
// little-endian kind, and only the signature bytes separate the two TIFF kinds.
TEST(ImagePartStream, KindsFromContentTypeAndSignature)
{
    EXPECT_EQ(ImageKindFromContentType(u"image/vnd.ms-photo"), kImageKindHdPhoto);
    EXPECT_EQ(ImageKindFromContentType(u"image/tiff"), kImageKindTiffLittle);
    EXPECT_EQ(ImageKindFromContentType(u"image/jpeg"), kImageKindJpeg);
    EXPECT_EQ(ImageKindFromContentType(u"image/png"), kImageKindPng);
    EXPECT_EQ(ImageKindFromContentType(u"image/PNG"), kImageKindUnknown);
    EXPECT_EQ(ImageKindFromContentType(u"image/png "), kImageKindUnknown);
    // The heads hold just the signature bytes, so sniffing needs no more than four. 4D 4D 2A 00
    // mixes the big-endian mark with a little-endian 42 and is rejected. A stream of one byte or
    // none is unknown, not an error.
    struct {
        Bytes head;
        INT kind;
    } cases[] = {{{0xFF, 0xD8, 0xFF, 0xE0}, kImageKindJpeg}, {{0x49, 0x49, 0x2A, 0x00}, kImageKindTiffLittle},
                 {{0x4D, 0x4D, 0x00, 0x2A}, kImageKindTiffBig},   {{0x49, 0x49, 0xBC, 0x01}, kImageKindHdPhoto},
                 {{0x89, 0x50, 0x4E, 0x47}, kImageKindPng},       {{0x4D, 0x4D, 0x2A, 0x00}, kImageKindUnknown},
                 {{0x89}, kImageKindUnknown},                     {{}, kImageKindUnknown}};
    for (const auto& c : cases) {
        auto stream = MemoryStream(c.head);
        EXPECT_EQ(SniffImageKind(stream.Get()), c.kind);
    }
}

TEST(ImagePartStream, SmallPartsAreCopiedIntoMemory)
{
    // The limit is inclusive: a part of 102400 bytes is copied, one byte more is not.
    for (auto [size, copied] : {std::pair{size_t{102400}, true}, std::pair{size_t{102401}, false}}) {
        Bytes data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>(i * 31);
        auto* part = new MemoryReadStream(data, 777);
        ComPtr<IStream> stream;
        ASSERT_EQ(OpenImagePartStream(part, stream.ReleaseAndGetAddressOf()), S_OK);
        HGLOBAL global = nullptr;
        // GetHGlobalFromStream succeeds only on a stream built over an HGLOBAL, so its result
        // shows whether the part was copied into memory.
        EXPECT_EQ(SUCCEEDED(GetHGlobalFromStream(stream.Get(), &global)), copied) << size;
        BYTE* whole = nullptr;
        DWORD n = 0;
        ASSERT_EQ(ReadWholeStream(stream.Get(), &whole, &n), S_OK);
        ASSERT_EQ(n, size);
        EXPECT_EQ(std::memcmp(whole, data.data(), size), 0);
        // ReadWholeStream hands the buffer over to the caller, who must give it back through
        // FreeImageMemory.
        FreeImageMemory(&whole);
        part->Release();
    }
}

TEST(ImageStreamReader, BuffersReadsSkipsAndLargeReads)
{
    Bytes data(1000000);
    // i * 7 alone repeats every 256 bytes. The added i >> 9 changes the pattern every 512 bytes,
    // so data taken from a wrong buffer offset doesn't compare equal by chance.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + (i >> 9));
    auto stream = MemoryStream(data);
    ImageStreamReader reader;
    ASSERT_EQ(reader.Init(stream.Get()), S_OK);
    EXPECT_EQ(reader.streamSize, data.size());
    Bytes got(500000);
    ASSERT_EQ(reader.Read(10, got.data()), 10);
    EXPECT_EQ(std::memcmp(got.data(), data.data(), 10), 0);
    // Beyond the buffer in one read: straight from the stream.
    ASSERT_EQ(reader.Read(450000, got.data()), 450000);
    // The expected data starts at 10 because the first read consumed ten bytes; a large read has
    // to continue from the reader's position, not from where the stream stands after filling the
    // buffer.
    EXPECT_EQ(std::memcmp(got.data(), data.data() + 10, 450000), 0);
    EXPECT_EQ(reader.ReadByte(), data[450010]);
    // A skip past the buffered data lands n bytes on.
    ASSERT_EQ(reader.Read(420000, nullptr), 420000);
    // 10 + 450000 bytes read, one ReadByte and 420000 skipped give 870011. A null destination
    // moves the position just as a copying read does.
    EXPECT_EQ(reader.Position(), 870011u);
    EXPECT_EQ(reader.ReadByte(), data[870011]);
    // The rest is clipped to the stream.
    EXPECT_EQ(reader.Read(500000, got.data()), static_cast<int>(data.size() - 870012));
    // 1000000 - 870012 leaves 129988 bytes, so a short count, not an error, marks the end of the
    // data.
    EXPECT_EQ(std::memcmp(got.data(), data.data() + 870012, data.size() - 870012), 0);
    EXPECT_TRUE(reader.AtEnd());
    // The end is reported as -1, which no byte value from 0 to 255 can collide with.
    EXPECT_EQ(reader.ReadByte(), -1);
    ASSERT_EQ(reader.Rewind(), 0);
    EXPECT_EQ(reader.ReadByte(), data[0]);
    // An empty stream delivers nothing.
    auto empty = MemoryStream({});
    ImageStreamReader none;
    // Init accepts a stream without data; the emptiness shows only in the reads that follow.
    ASSERT_EQ(none.Init(empty.Get()), S_OK);
    EXPECT_EQ(none.Read(5, got.data()), 0);
    EXPECT_EQ(none.ReadByte(), -1);
}

// Builds one APP2 segment carrying a piece of an ICC profile. The sequence number counts from 1,
// and count is the total number of pieces.
Bytes App2Icc(int sequence, int count, const Bytes& chunk)
{
    Bytes s = {0xFF, 0xE2};
    // The length counts its own two bytes, the 12-byte identifier and the two numbering bytes, but
    // not the FF E2 marker. A 300-byte chunk gives 316, stored as 01 3C. The field has 16 bits, so
    // a chunk may hold at most 65519 bytes.
    const size_t length = 2 + 12 + 2 + chunk.size();
    s.push_back(static_cast<BYTE>(length >> 8));
    s.push_back(static_cast<BYTE>(length));
    const char id[] = "ICC_PROFILE";
    // Twelve bytes take in the terminating zero, which belongs to the identifier.
    s.insert(s.end(), id, id + 12);
    s.push_back(static_cast<BYTE>(sequence));
    s.push_back(static_cast<BYTE>(count));
    s.insert(s.end(), chunk.begin(), chunk.end());
    return s;
}

TEST(ImagePartStream, JpegProfileChunksJoinInSequenceOrder)
{
    const Bytes a(300, 'a'), b(200, 'b'), c(100, 'c');
    Bytes jpeg = {0xFF, 0xD8};
    // The pieces are stored in the order 2, 3, 1. Joining them in file order would give b, c, a,
    // so the result proves that the sequence numbers are used.
    for (const Bytes& s : {App2Icc(2, 3, b), App2Icc(3, 3, c), App2Icc(1, 3, a)}) jpeg.insert(jpeg.end(), s.begin(), s.end());
    // A comment segment between, then the scan.
    const Bytes rest = {0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xDA, 0x00, 0x02};
    jpeg.insert(jpeg.end(), rest.begin(), rest.end());
    auto stream = MemoryStream(jpeg);
    BYTE* profile = nullptr;
    DWORD size = 0;
    ASSERT_EQ(ReadJpegIccProfile(stream.Get(), &profile, &size), S_OK);
    ASSERT_EQ(size, 600u);
    Bytes joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    joined.insert(joined.end(), c.begin(), c.end());
    EXPECT_EQ(Bytes(profile, profile + size), joined);
    FreeImageMemory(&profile);
    // Segment lengths below the minimum end the walk without a profile.
    const Bytes broken = {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x01, 0xFF, 0xDA};
    auto bad = MemoryStream(broken);
    // The length 1 is smaller than the length field itself. Finding no profile is still S_OK;
    // callers have to look at the pointer, not the result code.
    ASSERT_EQ(ReadJpegIccProfile(bad.Get(), &profile, &size), S_OK);
    EXPECT_EQ(profile, nullptr);
}

// Lets libtiff write a 4 x 2 RGB image to a temporary file and returns the file's bytes. A null
// profile leaves the ICC tag out.
Bytes TiffWithProfile(const Bytes* profile, bool bigEndian)
{
    char path[] = "/tmp/xps_image_tiff_XXXXXX";
    // mkstemp replaces the X characters in place, so path has to be a writable array. The
    // descriptor is closed because TIFFOpen opens the file again by name.
    const int fd = mkstemp(path);
    close(fd);
    // In libtiff's mode string b means big-endian, not binary, and l means little-endian.
    TIFF* t = TIFFOpen(path, bigEndian ? "wb" : "wl");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // TIFFSetField is variadic and converts nothing, so the count must be passed as exactly the
    // 32-bit type that libtiff reads.
    if (profile != nullptr) TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile->size()), profile->data());
    BYTE row[12] = {};
    for (int y = 0; y < 2; ++y) TIFFWriteScanline(t, row, y, 0);
    // Closing writes the directory out, so the file can be read back only after this.
    TIFFClose(t);
    FILE* f = std::fopen(path, "rb");
    Bytes out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(static_cast<BYTE>(ch));
    std::fclose(f);
    std::remove(path);
    return out;
}

TEST(ImagePartStream, TiffProfilesAndDirectoryChains)
{
    Bytes icc(500);
    for (size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<BYTE>(i);
    for (bool big : {false, true}) {
        const Bytes tiff = TiffWithProfile(&icc, big);
        auto stream = MemoryStream(tiff);
        const INT kind = SniffImageKind(stream.Get());
        EXPECT_EQ(kind, big ? kImageKindTiffBig : kImageKindTiffLittle);
        BYTE* profile = nullptr;
        DWORD size = 0;
        // The same stream was sniffed just before. TIFF offsets count from the start of the file,
        // so the walk can't depend on the position the stream was left at.
        ASSERT_EQ(ReadTiffIccProfile(stream.Get(), kind, &profile, &size), S_OK);
        ASSERT_EQ(size, icc.size());
        EXPECT_EQ(Bytes(profile, profile + size), icc);
        FreeImageMemory(&profile);
    }
    const Bytes plain = TiffWithProfile(nullptr, false);
    auto stream = MemoryStream(plain);
    BYTE* profile = nullptr;
    DWORD size = 0;
    EXPECT_EQ(ReadTiffIccProfile(stream.Get(), kImageKindTiffLittle, &profile, &size), S_OK);
    EXPECT_EQ(profile, nullptr);
    // A kind that isn't TIFF is answered like a TIFF without a profile: S_OK and a null pointer.
    EXPECT_EQ(ReadTiffIccProfile(stream.Get(), kImageKindPng, &profile, &size), S_OK);
    EXPECT_EQ(profile, nullptr);
    // A directory whose next link points back at itself ends the walk.
    Bytes loop = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 1, 0, 0x00, 0x01, 3, 0, 1, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0};
    // The directory at offset 8 has one entry, an image width of 4, and its next link at offset 22
    // holds 8 again. Without a guard the walk would never return.
    auto cyclic = MemoryStream(loop);
    EXPECT_EQ(ReadTiffIccProfile(cyclic.Get(), kImageKindTiffLittle, &profile, &size), S_OK);
    EXPECT_EQ(profile, nullptr);
    // A profile entry that points beyond the part is no profile.
    Bytes beyond = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 1, 0, 0x73, 0x87, 7, 0, 0x00, 0x10, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0};
    // The entry has the ICC tag 0x8773 and claims 0x1000 bytes at offset 26, which is exactly
    // where the 26-byte part ends.
    auto far = MemoryStream(beyond);
    EXPECT_EQ(ReadTiffIccProfile(far.Get(), kImageKindTiffLittle, &profile, &size), S_OK);
    EXPECT_EQ(profile, nullptr);
}

TEST(ImagePartStream, SharedExponentPixels)
{
    BYTE r, g, b;
    // An exponent byte of 0 means black, whatever the other three bytes hold.
    const BYTE black[4] = {200, 100, 50, 0};
    RgbeToBytes(black, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    const BYTE unit[4] = {128, 64, 255, 136};  // factor 1: 128 and 64 are above 1
    RgbeToBytes(unit, &r, &g, &b);
    EXPECT_EQ(r, 255);
    const BYTE half[4] = {128, 64, 32, 128};  // factor 2^-8
    RgbeToBytes(half, &r, &g, &b);
    // 128 / 256 is 0.5, and 0.5 * 255 = 127.5 is cut to 127, not rounded. In the same way 63.75
    // gives 63 and 31.875 gives 31.
    EXPECT_EQ(r, 127);
    EXPECT_EQ(g, 63);
    EXPECT_EQ(b, 31);
}

}  // namespace
