// The PNG decoder frame: signature, chunk order, the information pass and
// the result mapping.
#include <gtest/gtest.h>

#include "xpsripfilter/image/png_decoder.h"
#include "xpsripfilter/image/tests/png_test_support.h"

using namespace pngtest;

namespace {

// Each row starts with filter byte 0, so its data is stored unfiltered. The row size comes from
// bytesPerRow alone, and the caller must match it to the format: 12 for four 8-bit RGB pixels, 3
// for five 4-bit grey ones.
Bytes Raw(int w, int h, int bytesPerRow)
{
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int i = 0; i < bytesPerRow; ++i) raw.push_back(static_cast<BYTE>(y * 3 + i));
    }
    (void)w;
    return raw;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// info comes from the information pass and is owned here. The one from the full decode is deleted
// in RunFrame.
struct Outcome {
    int information;
    int decode;
    std::unique_ptr<IDecodedImageInformation> info;
};

// One decoder object runs both passes. Each gets a new reader at byte 0, because the information
// pass has already consumed the start of the first one.
Outcome RunFrame(const Bytes& png)
{
    Outcome o{};
    std::unique_ptr<IImageDecoder> decoder(CreateImageDecoder(1));
    {
        ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
        decoder->SetSource(&reader, 0);
        // Starting from null keeps the reset valid, and the delete after the second pass too, when
        // a failing call sets no object.
        IDecodedImageInformation* info = nullptr;
        o.information = decoder->ReadInformation(&info);
        o.info.reset(info);
    }
    ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
    ImageFlatLineSink color(1 << 20, 1), alpha(1 << 20, 1);
    decoder->SetSource(&reader, 0);
    decoder->SetLineSink(&color);
    decoder->SetAlphaSink(&alpha);
    IDecodedImageInformation* info = nullptr;
    o.decode = decoder->Decode(&info);
    delete info;
    return o;
}

TEST(PngFrame, ChunkOrderAndCompleteness)
{
    const Bytes z = Zlib(Raw(4, 3, 12));
    const Bytes ihdr = Ihdr(4, 3, 8, 2);
    const Bytes idat = Chunk("IDAT", z);
    const Bytes iend = Chunk("IEND", {});
    const Bytes text = Chunk("tEXt", {'k', 0, 'v'});
    const Bytes gama = Chunk("gAMA", {0, 1, 0x86, 0xA0});
    // Index 7 is the last of the eight signature bytes, so everything before it still matches.
    Bytes wrongSignature = Join({Signature(), ihdr, idat, iend});
    wrongSignature[7] = 0x0B;
    // Case decides how an unknown chunk is treated: a lower-case first letter, as in teSt, marks
    // it ancillary and it is skipped, while TEST is critical and fails the file. Repeats depend on
    // the type: tEXt may occur again, gAMA may not.
    struct {
        const char* name;
        Bytes png;
        int decode;
    } cases[] = {
        {"complete", Join({Signature(), ihdr, idat, iend}), 1},
        {"no IEND", Join({Signature(), ihdr, idat}), 0},
        {"wrong signature", wrongSignature, 0},
        {"IDAT split by tEXt", Join({Signature(), ihdr, idat, text, idat, iend}), 0},
        {"two gAMA", Join({Signature(), ihdr, gama, gama, idat, iend}), 0},
        {"two tEXt", Join({Signature(), ihdr, text, text, idat, iend}), 1},
        {"ancillary unknown", Join({Signature(), ihdr, Chunk("teSt", {1, 2}), idat, iend}), 1},
        {"critical unknown", Join({Signature(), ihdr, Chunk("TEST", {1, 2}), idat, iend}), 0},
        // The loop ends at an accepted IEND: what follows is not read.
        {"bytes after IEND", Join({Signature(), ihdr, idat, iend, text}), 1},
        {"IHDR not first", Join({Signature(), text, ihdr, idat, iend}), 0},
        {"IEND with data", Join({Signature(), ihdr, idat, Chunk("IEND", {1})}), 0},
        {"palette without PLTE", Join({Signature(), Ihdr(4, 3, 8, 3), Chunk("IDAT", Zlib(Raw(4, 3, 4))), iend}), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RunFrame(c.png).decode, c.decode) << c.name;
}

TEST(PngFrame, InformationPassEndsAtTheFirstIdat)
{
    // Gray 4-bit with tRNS: two channels, alpha of 8 bits.
    const Bytes png = Join({Signature(), Ihdr(5, 2, 4, 0), Chunk("tRNS", {0, 3}), Chunk("IDAT", Zlib(Raw(5, 2, 3))),
                            Chunk("IEND", {})});
    Outcome o = RunFrame(png);
    ASSERT_EQ(o.information, 1);
    EXPECT_EQ(o.info->GetChannels(), 2);
    EXPECT_EQ(o.info->GetHasAlpha(), 1);
    EXPECT_EQ(o.info->GetAlphaBits(), 8);
    EXPECT_EQ(o.decode, 1);
    // Damage after the first IDAT is not seen by the information pass.
    const Bytes cut = Join({Signature(), Ihdr(5, 2, 8, 0), Chunk("IDAT", {1, 2, 3})});
    // The IDAT data is no valid zlib stream and there is no IEND, yet the information pass
    // succeeds because the header alone answers it. The full decode has to read on and fails.
    EXPECT_EQ(RunFrame(cut).information, 1);
    EXPECT_EQ(RunFrame(cut).decode, 0);
}

TEST(PngFrame, HistoryKeepsEveryRecognisedChunk)
{
    std::vector<Bytes> parts = {Signature(), Ihdr(2, 1, 8, 0)};
    for (int i = 0; i < 60; ++i) parts.push_back(Chunk("tEXt", {'k', 0, static_cast<BYTE>('a' + i % 26)}));
    Bytes png;
    for (const Bytes& p : parts) png.insert(png.end(), p.begin(), p.end());
    const Bytes tail = Join({Chunk("IDAT", Zlib(Raw(2, 1, 2))), Chunk("IEND", {})});
    png.insert(png.end(), tail.begin(), tail.end());
    // The chunk decoder is driven directly here because the test reads its history.
    PngChunkDecoder chunks;
    ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
    ImageFlatLineSink color(2, 2);
    chunks.reader = &reader;
    chunks.colorSink = &color;
    ASSERT_EQ(chunks.Begin(1, 1, 1), 1);
    // Run starts at a chunk, so the eight signature bytes must be consumed first. Without this
    // they would be taken for a chunk header.
    ASSERT_EQ(reader.Read(8, nullptr), 8);
    ASSERT_EQ(chunks.Run(), 1);
    // One IHDR, 60 tEXt, one IDAT and one IEND make 63 entries, so the last tEXt is at index 60.
    // Repeated chunks are each recorded.
    ASSERT_EQ(chunks.HistoryLength(), 63);
    EXPECT_EQ(chunks.History()[0], kPngCodeIhdr);
    EXPECT_EQ(chunks.History()[60], kPngCodeText);
    EXPECT_EQ(chunks.History()[61], kPngCodeIdat);
    EXPECT_EQ(chunks.History()[62], kPngCodeIend);
}

TEST(PngFrame, AbortStopsBeforeTheNextChunk)
{
    const Bytes png = Join({Signature(), Ihdr(4, 3, 8, 2), Chunk("IDAT", Zlib(Raw(4, 3, 12))), Chunk("IEND", {})});
    std::unique_ptr<IImageDecoder> decoder(CreateImageDecoder(1));
    ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
    PngChunkDecoder chunks;
    chunks.reader = &reader;
    ASSERT_EQ(chunks.Begin(1, 1, 1), 1);
    // Abort comes after Begin and before Run, so the request must still be standing when the loop
    // starts. The reader is still at the signature, which is no chunk, so the aborted result shows
    // that the request is seen before any chunk is parsed.
    chunks.Abort();
    EXPECT_EQ(chunks.Run(), kImageDecodeAborted);
}

}  // namespace
