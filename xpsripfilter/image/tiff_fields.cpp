/*
 * Computes row and block sizes from the tag values and gives the decoders positioned, bounded
 * access to the stream. Sizes are worked out in 64 bits and checked against the row limit before
 * they are narrowed. Each absolute read rewinds and skips forward, while a strip is read
 * sequentially in chunks from the position that Begin sets.
 */
#include "xpsripfilter/image/tiff_fields.h"

#include <climits>
#include <cstring>

uint32_t TiffRowBytes(const TiffFieldBlock& f)
{
    const uint64_t bits = f.bitsPerSample, spp = f.samplesPerPixel, width = f.imageWidth;
    if (bits == 0 || spp == 0) return 0;
    // Sub-byte rows round up: 10 one-bit pixels give (8 + 9) / 8 = 2 bytes. The product cannot
    // wrap, since two 16-bit factors and one 32-bit factor stay below 2^64.
    const uint64_t bytes = bits < 8 ? ((8 / bits) + width - 1) * spp * bits / 8 : spp * bits * width / 8;
    return bytes > kTiffMaxRowBytes ? 0 : static_cast<uint32_t>(bytes);
}

bool TiffYCbCrBlockSizes(const TiffFieldBlock& f, uint32_t* storedBytes, uint32_t* workBytes)
{
    const uint32_t h = f.SubsamplingH(), v = f.SubsamplingV();
    const bool served = (h == 1 && v == 1) || (h == 2 && (v == 1 || v == 2)) || (h == 4 && (v == 1 || v == 2 || v == 4));
    if (!served) return false;
    // A row whose width is not a multiple of H ends in a whole block whose
    // extra pixels are dropped after the conversion.
    const uint64_t blocks = (uint64_t{f.imageWidth} + h - 1) / h;
    const uint64_t stored = blocks * (h * v + 2);
    // For width 5 at 2 x 2 there are 3 blocks: 18 stored bytes and 36 work bytes. Stored size
    // never exceeds work size, so the one limit check below covers both.
    const uint64_t work = blocks * h * v * 3;
    if (blocks == 0 || work > kTiffMaxRowBytes) return false;
    *storedBytes = static_cast<uint32_t>(stored);
    *workBytes = static_cast<uint32_t>(work);
    return true;
}

namespace {

// The pipeline's reader can rewind its stream; the memory-only form is
// positioned through its cursor.
template <class R>
bool SeekReader(R* reader, uint32_t offset)
{
    if constexpr (requires(R& r) { r.Rewind(); }) {
        if (reader->Rewind() != 0) return false;
    } else {
        reader->bufferOffset = 0;
    }
    uint32_t left = offset;
    while (left > 0) {
        // Read takes an int, so an offset of 3000000000 is skipped in two steps, 2147483647 and
        // then 852516353 bytes.
        const int step = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        if (reader->Read(step, nullptr) != step) return false;
        left -= static_cast<uint32_t>(step);
    }
    return true;
}

}  // namespace

bool TiffSeek(ImageStreamReader* reader, uint32_t offset)
{
    if (reader == nullptr || offset > reader->streamSize) return false;
    return SeekReader(reader, offset);
}

int TiffReadAt(ImageStreamReader* reader, uint32_t offset, uint32_t n, void* destination)
{
    // The order of the tests matters: the subtraction is unsigned and would wrap if the offset
    // were not known to lie within the stream.
    if (reader == nullptr || offset > reader->streamSize || reader->streamSize - offset < n) return kTiffUnreachable;
    if (!TiffSeek(reader, offset)) return kTiffUnreachable;
    if (n > INT_MAX) return kTiffShortRead;
    return reader->Read(static_cast<int>(n), destination) == static_cast<int>(n) ? 1 : kTiffShortRead;
}

// Refill continues from the reader's current position, so nothing else may move the reader until
// the strip has been read. A failed Begin leaves no bytes available, and Next then returns -1.
bool TiffStripBytes::Begin(ImageStreamReader* reader, uint32_t offset, uint32_t byteCount)
{
    reader_ = reader;
    cursor_ = fill_ = consumed_ = 0;
    left_ = 0;
    if (!TiffSeek(reader, offset)) return false;
    const uint32_t inStream = reader->streamSize - offset;
    left_ = byteCount < inStream ? byteCount : inStream;
    return true;
}

bool TiffStripBytes::Refill()
{
    if (left_ == 0) return false;
    const uint32_t want = left_ < kChunk ? left_ : kChunk;
    const int got = reader_->Read(static_cast<int>(want), chunk_);
    // Dropping the remainder makes the end permanent: later calls return false without asking the
    // reader again.
    if (got <= 0) {
        left_ = 0;
        return false;
    }
    left_ -= static_cast<uint32_t>(got);
    consumed_ += static_cast<uint32_t>(got);
    cursor_ = 0;
    fill_ = static_cast<uint32_t>(got);
    return true;
}

bool TiffStripBytes::Copy(BYTE* dst, uint32_t n)
{
    while (n > 0) {
        // A copy may span chunks: 20000 bytes from a fresh strip arrive as 16384 and 3616 if the
        // reader fills each request.
        if (cursor_ >= fill_ && !Refill()) return false;
        const uint32_t piece = fill_ - cursor_ < n ? fill_ - cursor_ : n;
        std::memcpy(dst, chunk_ + cursor_, piece);
        cursor_ += piece;
        dst += piece;
        n -= piece;
    }
    return true;
}
