/*
 * Decodes the palette chunk and the image data chunks of a PNG. For image data it collects the two
 * zlib header bytes, hands the rest of the stream to the zlib object and runs it. With interlace
 * method 1 the inflated bytes are then unfiltered pass by pass, merged into one full image and
 * sent row by row to the row formatter. The formatter looks palette colours up in the shared info
 * record, so a palette has to be read before the image data. The pass and image buffers are
 * members, which lets the interlaced path return early and leave their release to DecodeImageData.
 */
#include <cstdlib>
#include <cstring>

#include "xpsripfilter/image/png_chunks.h"

namespace {

constexpr BYTE kIdat[4] = {'I', 'D', 'A', 'T'};

}  // namespace

PngImageDataDecoder::~PngImageDataDecoder() { FreeImage(); }

void PngImageDataDecoder::FreeImage()
{
    std::free(passBuffers_);
    std::free(image_);
    passBuffers_ = nullptr;
    image_ = nullptr;
}

int PngImageDataDecoder::ReadPalette(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    PngImageAdditionalInfo* add = info->additional;
    BeginChunk(type);
    const int colorType = add->pngColorType;
    // Only whole red, green, blue triples are accepted, from 1 to 256 of them (768 / 3 = 256). The
    // greyscale types 0 and 4 may not carry a palette.
    if (length % 3 != 0 || length == 0 || length > 768 || (colorType != 2 && colorType != 3 && colorType != 6))
        return kPngBadPalette;
    auto* entries = static_cast<BYTE*>(AllocZeroedBytes(length));
    if (entries == nullptr) return kImageDecodeNoBuffer;
    // The CRC field is read only after all the data has arrived. A failure in either step frees
    // the block while info is still unchanged.
    int r = ReadData(entries, length) ? ReadCrcField(kPngBadPalette) : kPngShortRead;
    if (r != 1) {
        std::free(entries);
        return r;
    }
    if (colorType == 3) {
        // A repeated palette replaces the earlier one, so the old block is freed before its
        // pointer is overwritten.
        std::free(add->palette);
        add->palette = entries;
        add->paletteCount = static_cast<int>(length / 3);
        return 1;
    }
    // A suggested palette of a truecolour image.
    return AddEntry(entries, length, kPngKeyPalette);
}

// CMF and FLG may be split over the first IDAT chunks (even a first chunk of
// length 0): chunks are crossed until both bytes are in hand; the compressed
// length is what is left of the chunk holding FLG.
int PngImageDataDecoder::ReadZlibHeader(DWORD length, BYTE* cmf, BYTE* flg, DWORD* compressedLength)
{
    DWORD remaining = length;
    BYTE header[2];
    for (int got = 0; got < 2;) {
        // Example: a first chunk of length 1 gives CMF and leaves remaining at 0, so its CRC and
        // the next chunk header are read here. If that chunk has length 5, FLG is its first byte
        // and 4 is returned as the compressed length.
        if (remaining == 0) {
            if (const int r = ReadCrcField(kPngBadImageData); r != 1) return r;
            BYTE next[8];
            if (reader->Read(8, next) != 8) return kPngShortRead;
            // The eight bytes are a big-endian length followed by the type. Another chunk type
            // here means the image data ended before its zlib header was complete.
            if (std::memcmp(next + 4, kIdat, 4) != 0) return kPngBadImageData;
            remaining = ReadBigEndian(next, 4);
            if (remaining > 0x7FFFFFFF) return kPngBadImageData;
            BeginChunk(next + 4);
            continue;
        }
        if (!ReadData(&header[got], 1)) return kPngShortRead;
        ++got;
        --remaining;
    }
    *cmf = header[0];
    *flg = header[1];
    *compressedLength = remaining;
    return 1;
}

int PngImageDataDecoder::DecodeImageData(const BYTE type[4], DWORD length)
{
    FreeImage();
    if (info == nullptr || info->additional == nullptr || zlib == nullptr || reader == nullptr)
        return kImageDecodeNoObject;
    if (length > 0x7FFFFFFF) return kPngBadImageData;
    BeginChunk(type);
    BYTE cmf, flg;
    DWORD compressed = 0;
    if (const int r = ReadZlibHeader(length, &cmf, &flg, &compressed); r != 1) return r;

    if (const int r = zlib->Reset(); r != 1) return r;
    // CMF and FLG are already consumed, so they are passed on together with the running crc and
    // the count of bytes left in the current chunk.
    if (zlib->SetHeader(kIdat, cmf, flg, static_cast<int32_t>(compressed), crc) != 1) return kPngBadImageData;
    zlib->reader = reader;
    zlib->colorSink = colorSink;
    zlib->alphaSink = alphaSink;
    zlib->info = info;
    if (const int r = zlib->Run(); r != 1) return r;

    const int interlace = info->additional->interlaceMethod;
    if (interlace == 1) {
        const int r = DecodeInterlaced();
        // Frees the buffers on success and failure alike, since DecodeInterlaced returns from
        // several places without releasing them.
        FreeImage();
        if (r != 1) return r;
    } else if (interlace != 0) {
        return kPngBadImageData;
    }
    std::memcpy(nextChunkType, zlib->nextChunkType, 4);
    nextChunkLength = zlib->nextChunkLength;
    return 1;
}

int PngImageDataDecoder::DecodeInterlaced()
{
    const PngImageAdditionalInfo* add = info->additional;
    if (zlib->output == nullptr || zlib->outputLength <= 0) return kPngBadImageData;
    const DWORD width = static_cast<DWORD>(info->width), height = static_cast<DWORD>(info->height);
    bitsPerPixel_ = add->bitDepth * PngSamplesPerPixel(add->pngColorType);
    DWORD rowBytes = 0;
    if (!PngRowBytes(width, add->bitDepth, add->pngColorType, &rowBytes)) return kImageDecodeNoBuffer;

    // ComputePassSizes; the data must hold every pass before anything is
    // allocated for them.
    uint64_t passTotal = 0;
    for (int p = 0; p < 7; ++p) {
        passColumns_[p] = PngPassColumns(p, width);
        // A pass without columns has no rows in the stream either, not even filter bytes. Counting
        // its rows would make the unfilter loop consume bytes of the next pass.
        passRows_[p] = passColumns_[p] == 0 ? 0 : PngPassRows(p, height);
        passRowBytes_[p] = static_cast<DWORD>((static_cast<uint64_t>(passColumns_[p]) * bitsPerPixel_ + 7) / 8);
        passTotal += static_cast<uint64_t>(passRows_[p]) * passRowBytes_[p];
    }
    // This count includes one filter byte per row, which passTotal leaves out. Once it fits the
    // output, the unfilter loop cannot read past the inflated data.
    if (PngAdam7FilteredBytes(width, height, bitsPerPixel_) > static_cast<uint64_t>(zlib->outputLength))
        return kImageDecodeBadData;

    // UnfilterPasses.
    passBuffers_ = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(passTotal)));
    // Stands in for the row above the first row of each pass. It has the length of a full image
    // row, which no pass row exceeds.
    BYTE* zeroRow = static_cast<BYTE*>(AllocZeroedBytes(rowBytes));
    if (passBuffers_ == nullptr || zeroRow == nullptr) {
        std::free(zeroRow);
        return kImageDecodeNoBuffer;
    }
    // Filters work on whole bytes, so pixels narrower than a byte use a distance of 1.
    const DWORD filterBpp = bitsPerPixel_ < 8 ? 1 : static_cast<DWORD>(bitsPerPixel_ / 8);
    const BYTE* in = zlib->output;
    BYTE* passStart[7];
    BYTE* out = passBuffers_;
    for (int p = 0; p < 7; ++p) {
        passStart[p] = out;
        // Prediction restarts with every pass; the last row of one pass is never the row above in
        // the next.
        const BYTE* previous = zeroRow;
        for (DWORD y = 0; y < passRows_[p]; ++y) {
            if (!PngUnfilterRow(in[0], in + 1, previous, out, passRowBytes_[p], filterBpp)) {
                std::free(zeroRow);
                return kImageDecodeBadData;
            }
            previous = out;
            in += passRowBytes_[p] + 1;
            out += passRowBytes_[p];
        }
    }
    std::free(zeroRow);

    // MergePasses: pixel (x, y) is the next pixel of its pass.
    image_ = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(height) * rowBytes));
    if (image_ == nullptr) return kImageDecodeNoBuffer;
    const int bpp = bitsPerPixel_;
    for (int p = 0; p < 7; ++p) {
        const PngAdam7Pass& pass = kPngAdam7[p];
        for (DWORD r = 0; r < passRows_[p]; ++r) {
            const BYTE* src = passStart[p] + static_cast<size_t>(r) * passRowBytes_[p];
            BYTE* dst = image_ + static_cast<size_t>(pass.y0 + r * static_cast<DWORD>(pass.dy)) * rowBytes;
            for (DWORD c = 0; c < passColumns_[p]; ++c) {
                const DWORD x = static_cast<DWORD>(pass.x0) + c * static_cast<DWORD>(pass.dx);
                if (bpp >= 8) {
                    const DWORD n = static_cast<DWORD>(bpp / 8);
                    std::memcpy(dst + static_cast<size_t>(x) * n, src + static_cast<size_t>(c) * n, n);
                } else {
                    // Example with 2 bits per pixel in the pass with x0 = 1 and dx = 2: column 1
                    // lands at x = 3. Source bit 2 gives a right shift of 4, destination bit 6 a
                    // left shift of 0.
                    const uint64_t srcBit = static_cast<uint64_t>(c) * bpp, dstBit = static_cast<uint64_t>(x) * bpp;
                    const unsigned mask = (1u << bpp) - 1;
                    const unsigned v = (src[srcBit / 8] >> (8 - bpp - srcBit % 8)) & mask;
                    // OR is enough because image_ starts zeroed and each pixel belongs to exactly
                    // one pass.
                    dst[dstBit / 8] |= static_cast<BYTE>(v << (8 - bpp - dstBit % 8));
                }
            }
        }
    }

    // EmitRows.
    rowFormatter_.Bind(colorSink, alphaSink, info);
    for (DWORD y = 0; y < height; ++y) {
        // Polled before each row, so an abort may come after some lines have already reached the
        // sinks.
        if (stopFlag.IsSet()) return kImageDecodeAborted;
        const int r = rowFormatter_.FormatRow(rowBytes, image_ + static_cast<size_t>(y) * rowBytes);
        if (r != 1) return r;
    }
    return 1;
}
