// Test support for the PNG decoder: PNG files built chunk by chunk, and a
// small chunk loop that drives the chunk handlers the way the decoder frame
// does (information pass, then full decode into flat line sinks).
#pragma once

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/image/png_chunks.h"
#include "xpsripfilter/image/png_image_info.h"

namespace pngtest {

using Bytes = std::vector<BYTE>;

// Appends v most significant byte first, the order PNG uses for its integers: 0x010D becomes 00 00
// 01 0D.
inline void Put32(Bytes& b, uint32_t v)
{
    // The counter is signed so that the step from 0 to -8 ends the loop; an unsigned one would
    // wrap and stay >= 0.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(v >> s));
}

// Lays out length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data but not the length. type must hold at least four characters; a terminator is not
// copied.
inline Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes c;
    Put32(c, static_cast<uint32_t>(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // An empty vector may return a null data(), and zlib's crc32 answers a null buffer with its
    // start value, which would discard the CRC of the type. Chunks without data, such as IEND,
    // rely on this check.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    Put32(c, static_cast<uint32_t>(crc));
    return c;
}

inline Bytes Signature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

// Builds the 13 data bytes of the header without checking them, so a test can ask for a depth and
// colour type that do not belong together. The two fixed zeros are the compression and filter
// methods.
inline Bytes Ihdr(uint32_t w, uint32_t h, int depth, int colorType, int interlace = 0)
{
    Bytes d;
    Put32(d, w);
    Put32(d, h);
    d.push_back(static_cast<BYTE>(depth));
    d.push_back(static_cast<BYTE>(colorType));
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<BYTE>(interlace));
    return Chunk("IHDR", d);
}

inline Bytes Zlib(const Bytes& raw, int level = 6)
{
    // n goes in as the worst-case capacity and comes back as the length used, so the buffer is cut
    // to it afterwards. Empty input still gives a non-empty stream, because zlib adds its header
    // and checksum.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), level);
    out.resize(n);
    return out;
}

// A PNG from its parts: IHDR, other chunks before the data, the zlib stream
// cut into IDAT chunks of at most idatSize bytes, IEND.
inline Bytes Png(const Bytes& ihdr, const std::vector<Bytes>& before, const Bytes& zlibStream,
                 size_t idatSize = 1 << 30)
{
    Bytes png = Signature();
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    for (const Bytes& c : before) png.insert(png.end(), c.begin(), c.end());
    // The at == 0 test lets an empty stream still produce one empty IDAT. Ten bytes with idatSize
    // 4 give chunks of 4, 4 and 2. idatSize must be above zero, or at would not advance over a
    // non-empty stream.
    for (size_t at = 0; at < zlibStream.size() || at == 0; at += idatSize) {
        const size_t n = std::min(idatSize, zlibStream.size() - at);
        const Bytes c = Chunk("IDAT", Bytes(zlibStream.begin() + static_cast<long>(at),
                                            zlibStream.begin() + static_cast<long>(at + n)));
        png.insert(png.end(), c.begin(), c.end());
        if (zlibStream.empty()) break;
    }
    const Bytes end = Chunk("IEND", {});
    png.insert(png.end(), end.begin(), end.end());
    return png;
}

// What Decode hands back. If the information pass or the sizing pass fails, only result is set and
// info stays null; once the last pass has run, the other fields are filled whatever its result.
struct Decoded {
    int result = 0;  // the chunk loop's result (handler codes inside)
    std::unique_ptr<PngImageInfo> info;
    Bytes color, alpha;
    int colorWrites = 0, alphaWrites = 0;
};

// Bytes of one colour line and one alpha line as the formatter writes them.
inline void LineBytes(PngImageInfo& info, DWORD* color, DWORD* alpha)
{
    PngImageAdditionalInfo& a = *info.additional;
    const DWORD w = static_cast<DWORD>(info.width);
    // Bytes per sample where lines are counted in whole samples: 2 for 16-bit images, 1 for the
    // others.
    const DWORD bps = a.bitDepth == 16 ? 2 : 1;
    DWORD row = 0;
    // Types 0 and 2 take row as their colour line unchanged. The other types are worked out from
    // the width, because palette entries grow to three bytes and interleaved alpha moves to its
    // own line.
    PngRowBytes(w, a.bitDepth, a.pngColorType, &row);
    const bool trns = a.CountEntries(kPngKeyTransparency) > 0;
    if (info.keepAlpha == 0 && a.CountEntries(kPngKeyBackground) > 0) {
        // Transparency resolved against the background: colour lines only.
        *color = a.pngColorType == 3 ? w * 3 : a.pngColorType == 4 ? w * bps : a.pngColorType == 6 ? w * 3 * bps : row;
        *alpha = 0;
        return;
    }
    // Gray below 8 bits stays packed in colour but gets a whole alpha byte per pixel: 10 pixels of
    // 1 bit with tRNS need 10 alpha bytes. RGBA at 16 bits and width 5 needs 30 colour and 10
    // alpha bytes.
    switch (a.pngColorType) {
    case 0:
        *color = row;
        *alpha = !trns ? 0 : a.bitDepth < 8 ? w : row;
        break;
    case 2: *color = row, *alpha = trns ? w * bps : 0; break;
    case 3: *color = w * 3, *alpha = trns ? w : 0; break;
    case 4: *color = w * bps, *alpha = w * bps; break;
    default: *color = w * 3 * bps, *alpha = w * bps;
    }
}

// Four handlers share one inflater, and Run passes each chunk to the handler that knows its type.
// Run returns 1 on success, 0 for a file the loop itself refuses, and otherwise the code a handler
// or a failed read gave.
class ChunkLoop {
public:
    ChunkLoop()
    {
        for (int i = 0; i < 4; ++i) Handlers()[i]->Prepare(&zlib, nullptr);
    }

    PngBaseDecoder* const* Handlers()
    {
        // The table is refilled on each call, so it needs no set-up before the constructor body
        // makes the first call. The pointers lead into this object and end with it.
        handlers_[0] = &value;
        handlers_[1] = &data;
        handlers_[2] = &text;
        handlers_[3] = &end;
        return handlers_;
    }

    // mode 0: information pass, ending at the first IDAT; mode 1: decode.
    int Run(ImageStreamReader* reader, PngImageInfo* info, int mode, ImageLineSink* color, ImageLineSink* alpha)
    {
        for (int i = 0; i < 4; ++i) {
            PngBaseDecoder* d = Handlers()[i];
            d->Prepare(&zlib, info);
            d->reader = reader;
            d->colorSink = color;
            d->alphaSink = alpha;
        }
        BYTE sig[8];
        if (reader->Read(8, sig) != 8 || std::memcmp(sig, Signature().data(), 8) != 0) return 0;
        bool haveNext = false, sawEnd = false;
        BYTE type[4];
        DWORD length = 0;
        while (true) {
            // Looking at one handler's flag is enough here, since Abort sets the flag of all four.
            // The check comes once per chunk.
            if (value.stopFlag.IsSet()) return kImageDecodeAborted;
            // To learn where the run of IDAT chunks ends, the data handler has already read the
            // header of the chunk after it. That header must be used here; reading eight more
            // bytes would start inside the chunk's data.
            if (haveNext) {
                std::memcpy(type, data.nextChunkType, 4);
                length = data.nextChunkLength;
                haveNext = false;
            } else {
                BYTE h[8];
                const int got = reader->Read(8, h);
                // The one good ending is no byte at all after IEND. One to seven further bytes
                // count as a short read, a whole further header returns 0 below, and a file that
                // stops before IEND is a short read too.
                if (got == 0 && sawEnd) return 1;
                if (got != 8) return kPngShortRead;
                length = ReadBigEndian(h, 4);
                std::memcpy(type, h + 4, 4);
            }
            if (sawEnd) return 0;
            const std::string t(reinterpret_cast<char*>(type), 4);
            int r;
            if (t == "IHDR") r = value.ReadHeader(type, length);
            else if (t == "IDAT") {
                if (mode == 0) return 1;
                r = data.DecodeImageData(type, length);
                if (r == 1) {
                    // The handler reported success although another IDAT follows, so there is more
                    // image data than the image took. Such a file is refused.
                    if (std::memcmp(data.nextChunkType, "IDAT", 4) == 0) return 0;
                    haveNext = true;
                }
            } else if (t == "IEND") {
                r = length != 0 ? kPngBadEnd : end.ReadEnd(type, length);
                if (r == 1) sawEnd = true;
            } else if (t == "PLTE" && mode == 1) r = data.ReadPalette(type, length);
            else if (t == "iCCP" && mode == 0) r = value.ReadIccProfile(type, length);
            else if (t == "pHYs") r = value.ReadPhysicalSize(type, length);
            else if (mode == 1 && t == "tRNS") r = value.ReadTransparency(type, length);
            else if (mode == 1 && t == "bKGD") r = value.ReadBackground(type, length);
            else if (mode == 1 && t == "cHRM") r = value.ReadChromaticities(type, length);
            else if (mode == 1 && t == "gAMA") r = value.ReadGamma(type, length);
            else if (mode == 1 && t == "sRGB") r = value.ReadRenderingIntent(type, length);
            else if (mode == 1 && t == "sBIT") r = value.ReadSignificantBits(type, length);
            else if (mode == 1 && t == "sPLT") r = value.ReadSuggestedPalette(type, length);
            else if (mode == 1 && t == "hIST") r = value.ReadHistogram(type, length);
            else if (mode == 1 && t == "tEXt") r = text.ReadText(type, length);
            else if (mode == 1 && t == "zTXt") r = text.ReadCompressedText(type, length);
            else if (mode == 1 && t == "iTXt") r = text.ReadInternationalText(type, length);
            else if (mode == 1 && t == "tIME") r = text.ReadTime(type, length);
            else if (!(type[0] & 0x20) && t != "PLTE" && t != "iCCP" && t != "tRNS" && t != "bKGD" && t != "cHRM" &&
                     t != "gAMA" && t != "sRGB" && t != "sBIT" && t != "sPLT" && t != "hIST" && t != "tEXt" &&
                     t != "zTXt" && t != "iTXt" && t != "tIME")
                return 0;  // unknown critical chunk
            else {
                // Reached by ancillary chunks (bit 0x20 set in the first letter) and by known
                // types this pass does not handle. The skip covers the data and the four CRC
                // bytes; the limit keeps length + 4 within an int, as 0x7FFFFFFB + 4 is
                // 0x7FFFFFFF.
                if (length > 0x7FFFFFFB || reader->Read(static_cast<int>(length) + 4, nullptr) != static_cast<int>(length) + 4)
                    return kPngShortRead;
                r = 1;
            }
            if (r != 1) return r;
        }
    }

    void Abort()
    {
        // All handlers and the inflater are told, because the loop looks at its flag only between
        // chunks and a long IDAT run stays inside one call.
        for (int i = 0; i < 4; ++i) Handlers()[i]->stopFlag.Set();
        zlib.Abort();
    }

    // Declared before the handlers and so destroyed after them, since they are given its address.
    PngZlibInflate zlib;
    PngImageValueDecoder value;
    PngImageDataDecoder data;
    PngImageTextTimeDecoder text;
    PngImageEndDecoder end;

private:
    PngBaseDecoder* handlers_[4];
};

// Information pass, then a full decode into sinks sized from what a first
// decode without sinks learnt (the line sizes depend on tRNS, which only
// the full decode reads).
inline Decoded Decode(const Bytes& png, bool verify = false, bool keepAlpha = true)
{
    Decoded out;
    // Each pass gets its own reader and loop, so it starts at the signature with no state from the
    // pass before. Note the inversion: verify true means skipChecksums 0.
    auto run = [&](PngImageInfo* info, int mode, ImageLineSink* color, ImageLineSink* alpha) {
        ImageStreamReader reader(png.data(), static_cast<DWORD>(png.size()));
        ChunkLoop loop;
        info->skipChecksums = verify ? 0 : 1;
        info->keepAlpha = keepAlpha ? 1 : 0;
        return loop.Run(&reader, info, mode, color, alpha);
    };
    PngImageInfo first;
    out.result = run(&first, 0, nullptr, nullptr);
    if (out.result != 1) return out;
    PngImageInfo sizing;
    out.result = run(&sizing, 1, nullptr, nullptr);
    if (out.result != 1) return out;
    DWORD c = 0, a = 0;
    LineBytes(sizing, &c, &a);
    const uint64_t h = static_cast<uint64_t>(sizing.height);
    // A 3 x 2 RGB image of 8 bits without tRNS gives c = 9 and a colour sink of 18 bytes. Its
    // alpha sink holds 0 bytes, with 1 passed as line size so that the size is not zero.
    ImageFlatLineSink color(static_cast<DWORD>(c * h), c == 0 ? 1 : c);
    ImageFlatLineSink alpha(static_cast<DWORD>(a * h), a == 0 ? 1 : a);
    // The last pass fills a new object, so nothing the sizing pass recorded is mixed into the
    // result.
    out.info = std::make_unique<PngImageInfo>();
    out.result = run(out.info.get(), 1, &color, &alpha);
    out.color = color.Data();
    out.alpha = alpha.Data();
    out.colorWrites = color.Writes();
    out.alphaWrites = alpha.Writes();
    return out;
}

}  // namespace pngtest
