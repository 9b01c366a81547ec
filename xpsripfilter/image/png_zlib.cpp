/*
 * Decodes a single zlib stream out of PNG chunk data and checks the CRC-32 and Adler-32 along the
 * way. PngZlibInflate::Run passes its settings to the I/O object, and the inflate then pulls
 * compressed bytes through ReadByte and pushes output through Write. Rows of a non-interlaced
 * image go from Write to TakeRow and on to the row formatter, while other output is collected in
 * output_. The order is Reset, SetHeader, Run, because Reset clears the chunk type, length and CRC
 * that SetHeader stores. FinishStream then moves the reader past the stream's data, and only after
 * that is storedAdler complete.
 */
#include "xpsripfilter/image/png_zlib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each entry is the CRC effect of one byte value, worked out bit by bit with the reflected
// polynomial. For n = 128 seven shifts bring the value down to 1, and the eighth yields
// 0xEDB88320.
struct Crc32Table {
    uint32_t entries[256];
    Crc32Table()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};

const Crc32Table kCrc32;

constexpr BYTE kIdat[4] = {'I', 'D', 'A', 'T'};

uint32_t BigEndian32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

// Running form: start at 0; the value after the last byte is the CRC itself.
uint32_t PngCrc32Update(uint32_t crc, const BYTE* data, size_t n)
{
    // The inversions on entry and exit cancel between consecutive calls, so data may be split at
    // any point without changing the result.
    uint32_t c = ~crc;
    for (size_t i = 0; i < n; ++i) c = kCrc32.entries[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// The low half is the byte sum and the high half the sum of those sums. From the start value 1,
// the single byte 97 gives a = 98 and b = 98, so the result is 0x00620062.
uint32_t PngAdler32Update(uint32_t adler, const BYTE* data, size_t n)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        // 5552 bytes is the most that cannot overflow b before the modulo.
        const size_t block = n < 5552 ? n : 5552;
        for (size_t i = 0; i < block; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += block;
        n -= block;
    }
    return b << 16 | a;
}

PngUnzipFileIO::~PngUnzipFileIO()
{
    std::free(output_);
    FreeRows();
}

// The pointers are nulled so that PrepareRows can call this before each allocation and the
// destructor can call it again.
void PngUnzipFileIO::FreeRows()
{
    std::free(previousRow_);
    std::free(currentRow_);
    std::free(partialRow_);
    previousRow_ = currentRow_ = partialRow_ = nullptr;
}

// Must run before each stream. The output buffer is kept with whatever capacity earlier streams
// gave it, and only its contents and length are reset.
int PngUnzipFileIO::Reset()
{
    if (!PrepareBuffers()) return kImageDecodeNoBuffer;
    if (output_ == nullptr) {
        output_ = static_cast<BYTE*>(std::malloc(kInflateWindowBytes));
        if (output_ == nullptr) return kImageDecodeNoBuffer;
        outputCapacity_ = kInflateWindowBytes;
    }
    std::memset(output_, 0, outputCapacity_);
    crc = 0;
    adler = 1;
    std::memset(chunkType_, 0, 4);
    std::memset(nextChunkType, 0, 4);
    std::memset(storedAdler, 0, 4);
    nextChunkLength = 0;
    outputLength_ = 0;
    partialLength_ = 0;
    heldCount_ = 0;
    sequenceEnded_ = false;
    refillFailed_ = false;
    // The abort flag is left alone: an abort that came between two streams
    // of the decode still stops the next one.
    return 1;
}

// A negative length counts as zero, so the first refill of a single-chunk field fails and no read
// gets a negative size.
void PngUnzipFileIO::SetChunk(const BYTE type[4], int32_t compressedLength)
{
    std::memcpy(chunkType_, type, 4);
    isImageData_ = std::memcmp(type, kIdat, 4) == 0;
    chunkRemaining_ = compressedLength < 0 ? 0 : compressedLength;
}

// Needs SetChunk first, since isImageData_ decides how much is set up: a compressed field only
// gets its output limit, an interlaced image gets a limit from its passes, and a non-interlaced
// one gets row buffers and a bound formatter.
int PngUnzipFileIO::PrepareRows()
{
    if (info == nullptr) return 0;
    if (info->additional == nullptr) return kImageDecodeNoObject;
    const PngImageAdditionalInfo* add = info->additional;
    interlaceMethod_ = add->interlaceMethod;
    const int samples = PngSamplesPerPixel(add->pngColorType);
    if (samples == 0) return 0;
    const int bitsPerPixel = add->bitDepth * samples;
    outputLimit_ = kPngMaxFieldBytes;
    if (!isImageData_) return 1;

    DWORD rowBytes = 0;
    if (!PngRowBytes(static_cast<uint64_t>(info->width), add->bitDepth, add->pngColorType, &rowBytes))
        return kImageDecodeNoBuffer;
    rowBytes_ = rowBytes;
    // PNG filters work on whole bytes, so pixels below 8 bits use a distance of 1. 16-bit RGBA has
    // 64 bits per pixel and gives 8.
    filterBytesPerPixel_ = bitsPerPixel < 8 ? 1 : static_cast<DWORD>(bitsPerPixel / 8);
    if (interlaceMethod_ != 0) {
        // The passes are collected whole; nothing past them is kept.
        const uint64_t expected =
            PngAdam7FilteredBytes(static_cast<DWORD>(info->width), static_cast<DWORD>(info->height), bitsPerPixel);
        // The cap keeps the collected length within the int32_t that Run reports it in.
        outputLimit_ = expected > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(expected);
        return 1;
    }
    // Fresh zeroed buffers matter here: previousRow_ has to be all zeros for the first row of the
    // image, because the filters refer to the row above it.
    FreeRows();
    previousRow_ = static_cast<BYTE*>(AllocZeroedBytes(rowBytes_ + 1));
    currentRow_ = static_cast<BYTE*>(AllocZeroedBytes(rowBytes_ + 1));
    partialRow_ = static_cast<BYTE*>(AllocZeroedBytes(rowBytes_ + 1));
    if (previousRow_ == nullptr || currentRow_ == nullptr || partialRow_ == nullptr) return kImageDecodeNoBuffer;
    rowFormatter_.Bind(colorSink, alphaSink, info);
    return 1;
}

// Takes rowBytes_ + 1 bytes, the filter type first. Returns 0 to go on or a nonzero Write result
// that stops the decode.
int PngUnzipFileIO::TakeRow(const BYTE* filtered)
{
    if (abortFlag.IsSet()) return kPngWriteAborted;
    if (!PngUnfilterRow(filtered[0], filtered + 1, previousRow_, currentRow_, rowBytes_, filterBytesPerPixel_))
        return kPngWriteRowFailed;
    // The row just unfiltered becomes the row above for the next one. Swapping the pointers saves
    // a copy, and the old previous row is overwritten next time.
    BYTE* done = currentRow_;
    currentRow_ = previousRow_;
    previousRow_ = done;
    return rowFormatter_.FormatRow(rowBytes_, done) == 1 ? 0 : kPngWriteRowFailed;
}

// Output arrives in pieces that need not match row boundaries. Returns 0 when the whole piece was
// taken.
int PngUnzipFileIO::Write(const BYTE* data, DWORD count)
{
    if (abortFlag.IsSet()) return kPngWriteAborted;
    if (isImageData_ && interlaceMethod_ == 0) {
        if (Verifying()) adler = PngAdler32Update(adler, data, count);
        const DWORD filteredBytes = rowBytes_ + 1;
        while (count > 0) {
            // Whole rows are used straight from the caller's data, and only split ones pass
            // through partialRow_. With 11 filtered bytes per row, 4 already held and 20 arriving,
            // 7 bytes finish the held row, 11 go directly and 2 wait for the next call.
            if (partialLength_ == 0 && count >= filteredBytes) {
                if (const int r = TakeRow(data)) return r;
                data += filteredBytes;
                count -= filteredBytes;
                continue;
            }
            const DWORD piece = filteredBytes - partialLength_ < count ? filteredBytes - partialLength_ : count;
            std::memcpy(partialRow_ + partialLength_, data, piece);
            partialLength_ += piece;
            data += piece;
            count -= piece;
            if (partialLength_ == filteredBytes) {
                partialLength_ = 0;
                if (const int r = TakeRow(partialRow_)) return r;
            }
        }
        return 0;
    }

    // The checksum covers all the inflated data, so it is taken before count is cut down to the
    // room left.
    if (Verifying()) adler = PngAdler32Update(adler, data, count);
    const DWORD room = outputLimit_ - outputLength_;
    if (count > room) {
        if (!isImageData_) return kPngWriteTooLong;
        count = room;  // image data past the passes is not kept
    }
    if (outputLength_ + count > outputCapacity_) {
        DWORD capacity = outputCapacity_;
        while (capacity < outputLength_ + count) capacity += kInflateWindowBytes;
        // The old buffer is freed only after the copy, so when the allocation fails output_ still
        // holds valid data and the destructor can release it.
        auto* grown = static_cast<BYTE*>(std::malloc(capacity));
        if (grown == nullptr) return kPngWriteNoMemory;
        std::memcpy(grown, output_, outputLength_);
        std::free(output_);
        output_ = grown;
        outputCapacity_ = capacity;
    }
    std::memcpy(output_ + outputLength_, data, count);
    outputLength_ += count;
    return 0;
}

// Compressed data passes through here so that the running CRC sees each byte once and in order,
// the Adler-32 bytes included.
bool PngUnzipFileIO::ReadChunkData(BYTE* to, DWORD n)
{
    if (n == 0) return true;
    if (reader == nullptr || reader->Read(static_cast<int>(n), to) != static_cast<int>(n)) return false;
    if (Verifying()) crc = PngCrc32Update(crc, to, n);
    return true;
}

// At the end of an IDAT chunk's data: its CRC, then the next chunk's header.
bool PngUnzipFileIO::NextSequenceChunk()
{
    BYTE field[4], header[8];
    if (reader->Read(4, field) != 4) return false;
    // At this point crc covers the chunk's type and data, which is what the stored value was
    // computed over.
    if (Verifying() && crc != BigEndian32(field)) return false;
    if (reader->Read(8, header) != 8) return false;
    const uint32_t length = BigEndian32(header);
    // The header of the following chunk has now been consumed from the reader, so its length and
    // type are kept for the caller, who cannot read them again.
    if (std::memcmp(header + 4, kIdat, 4) != 0) {
        sequenceEnded_ = true;
        nextChunkLength = length;
        std::memcpy(nextChunkType, header + 4, 4);
        return true;
    }
    if (length > 0x7FFFFFFF) return false;
    chunkRemaining_ = length;
    // A PNG chunk CRC starts at the type field and leaves out the length, so the new running value
    // begins with those four bytes.
    crc = Verifying() ? PngCrc32Update(0, header + 4, 4) : 0;
    return true;
}

// The inflate gets the IDAT data without its last four bytes (the Adler-32):
// the last four bytes read are always held back until more data follows.
bool PngUnzipFileIO::RefillFromSequence()
{
    if (sequenceEnded_ || reader == nullptr) return false;
    BYTE* buffer = inputBuffer_;
    std::memcpy(buffer, heldBytes_, heldCount_);
    DWORD fill = heldCount_;
    // Fills across chunk borders, so the Adler-32 may itself be split between two IDAT chunks. An
    // empty chunk just leads to the next header.
    while (fill < kInflateInputBufferBytes && !sequenceEnded_) {
        if (chunkRemaining_ > 0) {
            const DWORD room = kInflateInputBufferBytes - fill;
            const DWORD n = chunkRemaining_ < room ? static_cast<DWORD>(chunkRemaining_) : room;
            if (!ReadChunkData(buffer + fill, n)) return false;
            fill += n;
            chunkRemaining_ -= n;
        } else if (!NextSequenceChunk()) {
            return false;
        }
    }
    // If the sequence ends with 10 bytes in the buffer, 6 go to the inflate and 4 become the
    // stored Adler-32. If only the held bytes are left, nothing remains to hand out and the refill
    // fails.
    const DWORD keep = fill < 4 ? fill : 4;
    heldCount_ = keep;
    std::memcpy(heldBytes_, buffer + fill - keep, keep);
    if (sequenceEnded_) std::memcpy(storedAdler + 4 - keep, heldBytes_, keep);
    inputPtr_ = buffer;
    inputCount_ = fill - keep;
    return inputCount_ > 0;
}

// A single chunk's field: its last four compressed bytes are the Adler-32.
bool PngUnzipFileIO::RefillFromChunk()
{
    if (chunkRemaining_ <= 4) return false;
    const int64_t left = chunkRemaining_ - 4;
    const DWORD n = left < kInflateInputBufferBytes ? static_cast<DWORD>(left) : kInflateInputBufferBytes;
    if (!ReadChunkData(inputBuffer_, n)) return false;
    chunkRemaining_ -= n;
    inputPtr_ = inputBuffer_;
    inputCount_ = n;
    return true;
}

// Returns 0 with a byte, or 1 when there is no more input. A failed refill is remembered, so the
// reader is not touched again by later calls.
int PngUnzipFileIO::ReadByte(BYTE* out)
{
    if (inputCount_ == 0) {
        if (refillFailed_) return 1;
        const bool ok = isImageData_ ? RefillFromSequence() : RefillFromChunk();
        if (!ok) {
            refillFailed_ = true;
            return 1;
        }
    }
    --inputCount_;
    *out = *inputPtr_++;
    return 0;
}

// Call it once the inflate has succeeded. For a field it reads up to the end of the chunk data but
// not the chunk's CRC; for image data it also consumes the next chunk's header.
bool PngUnzipFileIO::FinishStream()
{
    if (reader == nullptr) return false;
    if (!isImageData_) {
        // Skip compressed bytes the inflate did not need; the last (up to)
        // four are the Adler-32.
        BYTE scratch[512];
        while (chunkRemaining_ > 4) {
            const int64_t left = chunkRemaining_ - 4;
            const DWORD n = left < static_cast<int64_t>(sizeof scratch) ? static_cast<DWORD>(left) : sizeof scratch;
            if (!ReadChunkData(scratch, n)) return false;
            chunkRemaining_ -= n;
        }
        const DWORD last = static_cast<DWORD>(chunkRemaining_);
        BYTE tail[4] = {};
        if (!ReadChunkData(tail, last)) return false;
        // Fewer than four bytes are placed at the end of storedAdler, leaving zeros in front.
        std::memcpy(storedAdler + 4 - last, tail, last);
        chunkRemaining_ = 0;
        return true;
    }
    // A zlib stream that ends before the image's last row is a short image,
    // not a success with lines missing.
    if (interlaceMethod_ == 0 && !rowFormatter_.ImageComplete()) return false;
    // Data after the zlib stream's end is read past up to the next chunk
    // header; the Adler-32 is then the sequence's last four bytes.
    while (!sequenceEnded_) {
        if (chunkRemaining_ > 0) {
            BYTE scratch[4096];
            const DWORD n = chunkRemaining_ < static_cast<int64_t>(sizeof scratch) ? static_cast<DWORD>(chunkRemaining_)
                                                                                    : sizeof scratch;
            if (!ReadChunkData(scratch, n)) return false;
            chunkRemaining_ -= n;
            // Keep the last four bytes seen.
            BYTE joined[8];
            // Joins the held bytes with the end of the new piece and keeps the last four. With 4
            // held and 2 new there are 6 in joined, and bytes 2 to 5 are kept.
            std::memcpy(joined, heldBytes_, heldCount_);
            const DWORD tailN = n < 4 ? n : 4;
            std::memcpy(joined + heldCount_, scratch + n - tailN, tailN);
            const DWORD total = heldCount_ + tailN;
            heldCount_ = total < 4 ? total : 4;
            std::memcpy(heldBytes_, joined + total - heldCount_, heldCount_);
        } else if (!NextSequenceChunk()) {
            return false;
        }
    }
    std::memset(storedAdler, 0, 4);
    std::memcpy(storedAdler + 4 - heldCount_, heldBytes_, heldCount_);
    return true;
}

// Allocation failures leave null members instead of throwing; Reset and Run report them as
// kImageDecodeNoObject.
PngZlibInflate::PngZlibInflate()
    : io_(new (std::nothrow) PngUnzipFileIO), inflate_(new (std::nothrow) PDLInflate)
{
    if (inflate_ != nullptr) inflate_->io = io_;
}

// The inflate holds a pointer to the I/O object, so it goes first.
PngZlibInflate::~PngZlibInflate()
{
    delete inflate_;
    delete io_;
}

// Only sets a flag. Write tests it on each call and TakeRow before each row, so decoding stops at
// the next of these points.
void PngZlibInflate::Abort()
{
    if (io_ != nullptr) io_->abortFlag.Set();
}

int PngZlibInflate::Reset()
{
    output = nullptr;
    outputLength = 0;
    crc = 0;
    compressedLength_ = 0;
    nextChunkLength = 0;
    std::memset(chunkType_, 0, 4);
    std::memset(nextChunkType, 0, 4);
    if (io_ == nullptr || inflate_ == nullptr) return kImageDecodeNoObject;
    return io_->Reset() == 1 ? 1 : 0;
}

// The chunk data is stored even when the header is refused. runningCrc is the CRC so far, which
// Run carries on from.
int PngZlibInflate::SetHeader(const BYTE chunkType[4], BYTE cmf, BYTE flg, int32_t compressedLength,
                              uint32_t runningCrc)
{
    std::memcpy(chunkType_, chunkType, 4);
    compressedLength_ = compressedLength;
    crc = runningCrc;
    const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
    // CMF and FLG read as one big-endian number must be a multiple of 31: 0x78 0x9C is 30876, or
    // 31 times 996.
    const bool check = ((cmf << 8) | flg) % 31 == 0;
    // A preset dictionary cannot be honoured (PNG never uses one), so such a
    // stream is refused rather than decoded wrong.
    const bool dictionary = (flg & 0x20) != 0;
    return deflate && check && !dictionary ? 1 : 0;
}

// Public members are copied to the I/O object here, so reader, sinks and info have to be set
// before the call.
int PngZlibInflate::Run()
{
    if (io_ == nullptr || inflate_ == nullptr) return kImageDecodeNoObject;
    io_->crc = crc;
    io_->SetChunk(chunkType_, compressedLength_);
    io_->reader = reader;
    io_->colorSink = colorSink;
    io_->alphaSink = alphaSink;
    io_->info = info;
    if (const int r = io_->PrepareRows(); r != 1) return r;

    switch (inflate_->Inflate()) {
    case kInflateOk: break;
    case kPngWriteNoMemory: return kImageDecodeNoBuffer;
    case kPngWriteAborted: return kImageDecodeAborted;
    default: return kImageDecodeBadData;
    }
    if (!io_->FinishStream()) return kImageDecodeBadData;
    crc = io_->crc;
    // Compared only after FinishStream, which puts the last bytes of the stream into storedAdler.
    if (info != nullptr && info->skipChecksums == 0 && io_->adler != BigEndian32(io_->storedAdler))
        return kImageDecodeBadData;
    std::memcpy(nextChunkType, io_->nextChunkType, 4);
    nextChunkLength = io_->nextChunkLength;
    // The pointer stays usable until the next Reset or Run, or the destruction of this object. For
    // a non-interlaced image the length is 0, as its rows went to the sinks.
    output = io_->Output();
    outputLength = static_cast<int32_t>(io_->OutputLength());
    return 1;
}
