// The PNG zlib stream across IDAT chunk boundaries, its header and checksum
// checks, abort, and damaged files fed to the decoder.
#include <gtest/gtest.h>

#include <random>

#include "xpsripfilter/image/tests/png_test_support.h"

namespace {

using namespace pngtest;

// filtered is what gets compressed, h * (w + 1) bytes, and rows is the expected output, h * w
// bytes.
struct Raw {
    int w, h, colorType, depth;
    Bytes filtered;  // rows with their filter bytes
    Bytes rows;      // the unfiltered rows, as the colour sink gets them for grey
};

// A grey 8-bit image whose rows use every filter type in turn.
Raw GreyImage(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    Raw r{w, h, 0, 8, {}, {}};
    // PNG treats the row above the first as all zeros, so the filters that look up start from
    // this.
    Bytes previous(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        Bytes row(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = static_cast<BYTE>(x + y * 3 + (rng() % 8 == 0 ? rng() : 0));
        const int filter = y % 5;
        r.filtered.push_back(static_cast<BYTE>(filter));
        for (int x = 0; x < w; ++x) {
            // a is the left neighbour, b the one above and c the one above left, all from
            // unfiltered rows. Neighbours left of the image count as 0.
            const int a = x > 0 ? row[static_cast<size_t>(x) - 1] : 0, b = previous[static_cast<size_t>(x)],
                      c = x > 0 ? previous[static_cast<size_t>(x) - 1] : 0;
            int p = 0;
            if (filter == 1) p = a;
            if (filter == 2) p = b;
            if (filter == 3) p = (a + b) / 2;
            // This is the Paeth predictor with ties going to a, then b, then c. For a = 10, b =
            // 20, c = 12 the distances are 8, 2 and 6, so b is chosen.
            if (filter == 4) {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The difference wraps modulo 256, as the decoder's addition does: a value of 5 with
            // prediction 250 is stored as 11.
            r.filtered.push_back(static_cast<BYTE>(row[static_cast<size_t>(x)] - p));
        }
        r.rows.insert(r.rows.end(), row.begin(), row.end());
        previous = row;
    }
    return r;
}

// IDAT chunks of the given sizes in turn (the last size repeats).
Bytes PngWithIdats(const Raw& r, const Bytes& stream, const std::vector<size_t>& sizes)
{
    Bytes png = Signature();
    const Bytes ihdr = Ihdr(static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h), r.depth, r.colorType);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    size_t at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        // Both the index and the size are clamped, so {1, 1, n} on an n-byte stream gives chunks
        // of 1, 1 and n - 2 bytes. sizes must not be empty and its last entry must not be 0, or
        // the loop would never advance.
        const size_t n = std::min(sizes[std::min(i, sizes.size() - 1)], stream.size() - at);
        const Bytes c = Chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n)));
        png.insert(png.end(), c.begin(), c.end());
        at += n;
    }
    const Bytes end = Chunk("IEND", {});
    png.insert(png.end(), end.begin(), end.end());
    return png;
}

TEST(PngStreamTest, IdatSplitsDecodeLikeOneChunk)
{
    const Raw r = GreyImage(300, 400, 1);
    const Bytes stream = Zlib(r.filtered);
    const size_t n = stream.size();
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
    };
    // The zlib stream ends with its four Adler-32 bytes, so a first chunk of n - 3 leaves one of
    // them in that chunk and three in the next. The other cases move the boundary around the two
    // header bytes and multiples of the input buffer.
    const Case cases[] = {
        {"one chunk", {n}},
        {"1-byte chunks", {1}},
        {"CMF and FLG in 1-byte chunks", {1, 1, n}},
        {"CMF and FLG alone in the first chunk", {2, n}},
        {"Adler-32 split 1 + 3", {n - 3, 3}},
        {"Adler-32 split 2 + 2", {n - 2, 2}},
        {"Adler-32 split 3 + 1", {n - 1, 1}},
        {"ends 4 bytes after a full input buffer", {32768 + 4, n}},
        {"ends 3 bytes after a full input buffer", {32768 + 3, n}},
        {"ends 5 bytes after a full input buffer", {32768 + 5, n}},
        {"ends at a full input buffer", {32768, n}},
        {"odd sizes", {7, 32771, 3, 65536, 1}},
    };
    for (const Case& c : cases) {
        // Verification is on, so the checksum too must come out right across each split.
        const Decoded d = Decode(PngWithIdats(r, stream, c.sizes), true);
        ASSERT_EQ(d.result, 1) << c.name;
        EXPECT_EQ(d.color, r.rows) << c.name;
    }
}

TEST(PngStreamTest, EmptyFirstIdatChunk)
{
    const Raw r = GreyImage(10, 10, 2);
    const Bytes stream = Zlib(r.filtered);
    Bytes png = Signature();
    // The first IDAT brings no bytes at all, so the zlib header has to be taken from the second
    // one.
    for (const Bytes& c : {Ihdr(10, 10, 8, 0), Chunk("IDAT", {}), Chunk("IDAT", stream), Chunk("IEND", {})})
        png.insert(png.end(), c.begin(), c.end());
    const Decoded d = Decode(png, true);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.color, r.rows);
}

TEST(PngStreamTest, WideRowsAssembleAcrossWrites)
{
    // A row of 70001 bytes with its filter byte is larger than the 32 KB DEFLATE window and than a
    // stored block, so no single piece of output can hold it.
    const Raw r = GreyImage(70000, 3, 3);
    for (int level : {0, 9}) {
        const Decoded d = Decode(PngWithIdats(r, Zlib(r.filtered, level), {5000}), true);
        ASSERT_EQ(d.result, 1) << level;
        EXPECT_EQ(d.color, r.rows);
    }
}

TEST(PngStreamTest, ZlibHeaderAndChecksums)
{
    const Raw r = GreyImage(16, 4, 4);
    Bytes stream = Zlib(r.filtered);
    // Only the two header bytes change. The compressed data and its Adler-32 stay valid, so a
    // failure comes from the header.
    auto withHeader = [&](BYTE cmf, BYTE flg) {
        Bytes s = stream;
        s[0] = cmf;
        s[1] = flg;
        return PngWithIdats(r, s, {s.size()});
    };
    // CMF * 256 + FLG must be a multiple of 31. For 0x78 and 0x80 the remainder is 3, so 28 is
    // added and FLG becomes 0x9C. The outer modulo adds nothing when the remainder is already 0.
    // At most 30 is added, which leaves the flag bits above the low five unchanged.
    auto flgFor = [](BYTE cmf, BYTE flags) { return static_cast<BYTE>(flags + (31 - (cmf * 256 + flags) % 31) % 31); };
    EXPECT_EQ(Decode(withHeader(0x78, flgFor(0x78, 0x80))).result, 1);
    EXPECT_EQ(Decode(withHeader(0x08, flgFor(0x08, 0))).result, 1);  // a 256-byte window is still DEFLATE
    EXPECT_EQ(Decode(withHeader(0x88, flgFor(0x88, 0))).result, kPngBadImageData);  // CINFO 8
    EXPECT_EQ(Decode(withHeader(0x79, flgFor(0x79, 0))).result, kPngBadImageData);  // method 9
    EXPECT_EQ(Decode(withHeader(0x78, 0x9D)).result, kPngBadImageData);            // check not a multiple of 31
    EXPECT_EQ(Decode(withHeader(0x78, flgFor(0x78, 0x20))).result, kPngBadImageData);  // preset dictionary

    Bytes badAdler = stream;
    // The IDAT chunk is built after this change, so its CRC is right and only the Adler-32 is
    // wrong.
    badAdler.back() ^= 1;
    const Bytes png = PngWithIdats(r, badAdler, {badAdler.size()});
    EXPECT_EQ(Decode(png, true).result, 0);
    EXPECT_EQ(Decode(png, false).result, 1);

    // An IDAT CRC is checked only when verifying.
    Bytes badCrc = PngWithIdats(r, stream, {stream.size()});
    // The offset skips the 8-byte signature, the 25-byte IHDR chunk, the length and type of the
    // IDAT and its data, which leads to the first CRC byte.
    badCrc[8 + 25 + 8 + stream.size()] ^= 1;
    EXPECT_EQ(Decode(badCrc, true).result, 0);
    EXPECT_EQ(Decode(badCrc, false).result, 1);
}

TEST(PngStreamTest, BadImageDataFails)
{
    const Raw r = GreyImage(16, 8, 5);
    Bytes badFilter = r.filtered;
    // A filtered row is 17 bytes, so this is the filter byte of the fourth row. PNG defines types
    // 0 to 4 only.
    badFilter[17 * 3] = 5;
    EXPECT_EQ(Decode(PngWithIdats(r, Zlib(badFilter), {1 << 20})).result, 0);

    // Interlaced data too short for its passes.
    Bytes png = Signature();
    // The seven passes of a 16x8 image need 143 bytes, 128 pixels and 15 filter bytes. The 40
    // given end just after the fifth pass.
    for (const Bytes& c : {Ihdr(16, 8, 8, 0, 1), Chunk("IDAT", Zlib(Bytes(40, 0))), Chunk("IEND", {})})
        png.insert(png.end(), c.begin(), c.end());
    EXPECT_EQ(Decode(png).result, 0);

    // More rows than the header declares: the rest is not formatted.
    Raw tall = GreyImage(16, 12, 6);
    Raw shortHeader = tall;
    shortHeader.h = 8;
    const Decoded d = Decode(PngWithIdats(shortHeader, Zlib(tall.filtered), {1 << 20}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.color, Bytes(tall.rows.begin(), tall.rows.begin() + 16 * 8));

    // A palette index beyond the palette reads no further than the palette.
    Bytes pal = Signature();
    // The palette has two entries, so the indices 2 and 255 lie beyond it and come out as black,
    // without failing the decode.
    for (const Bytes& c : {Ihdr(4, 1, 8, 3), Chunk("PLTE", {1, 2, 3, 4, 5, 6}), Chunk("IDAT", Zlib({0, 0, 1, 2, 255})),
                           Chunk("IEND", {})})
        pal.insert(pal.end(), c.begin(), c.end());
    const Decoded p = Decode(pal);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.color, (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
}

TEST(PngStreamTest, HugeDeclaredSizesAllocateNothingLarge)
{
    // Header sizes far beyond the data: refused, or failed on the short
    // data, without buffers sized from the header.
    struct Case {
        uint32_t w, h;
        int depth, colorType, interlace;
    };
    // 0x7FFFFFFF is the largest dimension PNG allows. The 5000 bytes supplied cover only a
    // fraction of each image: at one pixel per row, two bytes each, they end after 2500 rows.
    const Case cases[] = {
        {0x7FFFFFFF, 1, 16, 6, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 8, 0, 1}, {1, 0x7FFFFFFF, 8, 0, 0},
        {1 << 20, 1 << 20, 8, 2, 1}, {60000000, 2, 1, 3, 0},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> before;
        // Without a PLTE the palette case would fail for that reason and not for its size.
        if (c.colorType == 3) before.push_back(Chunk("PLTE", Bytes(6, 1)));
        const Bytes png = Png(Ihdr(c.w, c.h, c.depth, c.colorType, c.interlace), before, Zlib(Bytes(5000, 0)));
        const int r = Decode(png).result;
        EXPECT_NE(r, 1) << c.w << "x" << c.h;
    }
}

// A sink that asks the decode to stop at its first write.
class AbortingSink : public ImageLineSink {
public:
    AbortingSink(DWORD total, DWORD line, ChunkLoop* loop) : ImageLineSink(total, line), loop_(loop) {}
    // All lines are reported as written, so the stop can come only from the Abort call and not
    // from a failed write.
    int WriteLines(const BYTE*, int count) override
    {
        loop_->Abort();
        return count;
    }

private:
    ChunkLoop* loop_;
};

TEST(PngStreamTest, AbortStopsTheDecode)
{
    for (int interlace = 0; interlace < 2; ++interlace) {
        Raw r = GreyImage(2000, 300, 7);  // batches of 65 rows, so writes come early
        Bytes stream;
        if (interlace == 0) {
            stream = Zlib(r.filtered, 0);  // stored blocks: the window flushes outside any copy
        } else {
            Bytes adam7;
            // Each pass is a small image of its own, with a filter byte before each row. At
            // 2000x300 no pass is empty, so each row has pixels after that byte.
            for (int p = 0; p < 7; ++p)
                for (DWORD y = 0; y < PngPassRows(p, 300); ++y) {
                    adam7.push_back(0);
                    adam7.insert(adam7.end(), PngPassColumns(p, 2000), 0x33);
                }
            stream = Zlib(adam7);
        }
        Bytes png = Signature();
        for (const Bytes& c : {Ihdr(2000, 300, 8, 0, interlace), Chunk("IDAT", stream), Chunk("IEND", {})})
            png.insert(png.end(), c.begin(), c.end());
        ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
        // The loop is run directly because the sink needs a pointer to it, and it is declared
        // first so that it outlives the sink.
        ChunkLoop loop;
        PngImageInfo info;
        info.skipChecksums = 1;
        AbortingSink color(2000 * 300, 2000, &loop);
        EXPECT_EQ(loop.Run(&reader, &info, 1, &color, nullptr), kImageDecodeAborted) << interlace;
    }
}

TEST(PngStreamTest, DamagedFilesFailCleanly)
{
    std::vector<Bytes> files;
    {
        const Raw r = GreyImage(50, 40, 8);
        files.push_back(PngWithIdats(r, Zlib(r.filtered), {300}));
    }
    for (int colorType : {2, 3, 4, 6})
        for (int interlace : {0, 1}) {
            const int depth = colorType == 3 ? 2 : 8;
            DWORD rowBytes = 0;
            PngRowBytes(33, depth, colorType, &rowBytes);
            Bytes raw;
            std::mt19937 rng(static_cast<uint32_t>(colorType * 2 + interlace));
            // Interlaced data has a filter byte for each row of each pass, so its size differs
            // from the plain count. Without interlacing, 33 palette pixels of 2 bits take 9 bytes
            // plus the filter byte, times 21 rows.
            const uint64_t n = interlace ? PngAdam7FilteredBytes(33, 21, depth * PngSamplesPerPixel(colorType))
                                         : static_cast<uint64_t>(rowBytes + 1) * 21;
            // Values stay between 0 and 4, so whichever byte lands in a filter position is a valid
            // filter type and the undamaged file decodes.
            for (uint64_t i = 0; i < n; ++i) raw.push_back(static_cast<BYTE>(rng() % 5));
            // The zTXt chunk holds a complete zlib stream of empty text, which gives the damage
            // below a second compressed stream to hit.
            std::vector<Bytes> before = {Chunk("tEXt", Bytes{'k', 0, 'v'}), Chunk("zTXt", Bytes{'z', 0, 0, 0x78, 0x9C, 3, 0, 0, 0, 0, 1})};
            if (colorType == 3) before.push_back(Chunk("PLTE", Bytes(12, 9))), before.push_back(Chunk("tRNS", {1, 2}));
            files.push_back(Png(Ihdr(33, 21, depth, colorType, interlace), before, Zlib(raw), 200));
        }
    std::mt19937 rng(99);
    for (const Bytes& file : files) {
        // The intact file must decode first, otherwise the failures below would prove nothing
        // about the damage.
        ASSERT_EQ(Decode(file).result, 1);
        // The cuts start with an empty file and stop short of the full size, so IEND is never
        // complete and success is never right.
        for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 60) {
            const int r = Decode(Bytes(file.begin(), file.begin() + static_cast<long>(cut))).result;
            EXPECT_NE(r, 1) << cut;
        }
        for (int i = 0; i < 400; ++i) {
            Bytes damaged = file;
            // One to six bytes are changed, and none in the signature, so that the damage reaches
            // the chunks. XOR with a nonzero value changes the byte it hits.
            for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k)
                damaged[8 + rng() % (damaged.size() - 8)] ^= static_cast<BYTE>(1 + rng() % 255);
            // With verification off in every other round, damaged data can get past the checksums
            // and into the later stages.
            const int r = Decode(damaged, i % 2 == 0).result;
            // Damage may go unnoticed, so success is accepted too. The check is that the result
            // stays within the range of codes.
            EXPECT_TRUE(r >= -3 && r <= 21) << r;
        }
    }
}

}  // namespace
