#pragma once
// Values of the TIFF tags that the decoder understands, shared by the
// directory reader, the row output and the compression decoders; and the
// byte-order and positioning helpers they all read the stream with.

#include <cstdint>

#include "xpsripfilter/image/image_decoder_services.h"

// Internal results beside the decoder results 1, 0, -1, -2, -3; every code
// from 2 up leaves the decoder's interface as 0.
enum TiffResult : int {
    kTiffNoReader = 2,
    kTiffUnreachable = 3,   // a value at a file offset could not be reached
    kTiffShortRead = 5,
    kTiffUnsupported = 9,
    kTiffMissingTag = 10,
    kTiffBadYCbCrSize = 11,
    kTiffShortWrite = 12,
};

enum TiffPixelModel : int32_t {
    kTiffModelNone = -1,
    kTiffModelBilevel = 1,
    kTiffModelGray = 2,
    kTiffModelPalette = 3,
    kTiffModelRgb = 4,
    kTiffModelCmyk = 5,
    kTiffModelYCbCr = 6,
    kTiffModelLab = 7,
};

// No decoded row may be larger than this: rows are buffered whole, and a
// header field alone must not size a buffer beyond it.
constexpr uint64_t kTiffMaxRowBytes = uint64_t{1} << 26;

struct TiffFieldBlock {
    uint32_t imageWidth = 0;
    uint32_t imageLength = 0;
    uint16_t bitsPerSample = 0;
    uint16_t fillOrder = 1;
    uint16_t samplesPerPixel = 0;
    uint16_t sampleFormat = 0;
    uint32_t rowsPerStrip = 0;
    const uint32_t* stripOffsets = nullptr;     // owned by the decoder
    const uint32_t* stripByteCounts = nullptr;  // owned by the decoder
    uint32_t stripCount = 0;
    uint32_t stripByteCountCount = 0;
    double xResolution = 0;
    double yResolution = 0;
    uint32_t t4Options = 0;
    uint32_t t6Options = 0;
    uint16_t predictor = 1;
    uint16_t resolutionUnit = 0;
    const uint16_t* colorMap = nullptr;  // owned by the decoder
    uint32_t colorMapCount = 0;
    uint32_t yCbCrCoefficients[6] = {};
    uint16_t yCbCrSubsampling[2] = {};
    uint32_t jpegInterchangeFormat = 0;
    uint32_t jpegInterchangeFormatLength = 0;
    uint16_t jpegProc = 0;
    uint16_t jpegRestartInterval = 0;
    uint32_t jpegQTables[4] = {};
    uint32_t jpegDcTables[4] = {};
    uint32_t jpegAcTables[4] = {};
    uint32_t jpegTablesOffset = 0;
    uint32_t jpegTablesLength = 0;
    uint16_t jpegLosslessPredictors[4] = {};
    uint16_t jpegPointTransforms[4] = {};
    int32_t compression = -1;
    int32_t photometric = -1;
    int32_t pixelModel = kTiffModelNone;
    uint8_t exifPresent = 0;
    int32_t extraSamples = -1;  // -1 absent, 0 unspecified, 1 associated, 2 unassociated

    // Rows held by strip `index` (the last strip holds the rest).
    uint32_t RowsInStrip(uint32_t index) const
    {
        const uint64_t before = uint64_t{index} * rowsPerStrip;
        if (before >= imageLength) return 0;
        const uint64_t left = imageLength - before;
        return static_cast<uint32_t>(left < rowsPerStrip ? left : rowsPerStrip);
    }
    // Strip byte count, 0 when the file gives none for the strip.
    uint32_t StripBytes(uint32_t index) const
    {
        return stripByteCounts != nullptr && index < stripByteCountCount ? stripByteCounts[index] : 0;
    }
    // YCbCr subsampling with 0 taken as 2 x 2.
    uint32_t SubsamplingH() const { return yCbCrSubsampling[0] == 0 ? 2 : yCbCrSubsampling[0]; }
    uint32_t SubsamplingV() const { return yCbCrSubsampling[1] == 0 ? 2 : yCbCrSubsampling[1]; }
};

// Bytes of one stored row, sub-byte rows rounded up to whole bytes; 0 when
// the row would exceed kTiffMaxRowBytes.
uint32_t TiffRowBytes(const TiffFieldBlock& fields);

// The stored size of one block row of V subsampled YCbCr rows, and the size
// of the same V rows as 3-byte pixels (the work buffer); false when the
// subsampling is not one of the six that the decoder serves.
bool TiffYCbCrBlockSizes(const TiffFieldBlock& fields, uint32_t* storedBytes, uint32_t* workBytes);

inline uint32_t TiffU16(const BYTE* p, bool little)
{
    return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
}

inline uint32_t TiffU32(const BYTE* p, bool little)
{
    return little ? p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24)
                  : (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

inline void TiffPutBe16(BYTE* p, uint32_t v)
{
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}

inline void TiffPutBe32(BYTE* p, uint32_t v)
{
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

// Puts the reader at an absolute stream offset (rewinding and skipping
// forward); false when the offset lies beyond the stream or the stream
// cannot be positioned.
bool TiffSeek(ImageStreamReader* reader, uint32_t offset);

// Reads n bytes at an absolute offset: 1, kTiffUnreachable when they do not
// lie wholly inside the stream or the reader cannot get there,
// kTiffShortRead when the read falls short.
int TiffReadAt(ImageStreamReader* reader, uint32_t offset, uint32_t n, void* destination);

// The bytes of one strip, read through the reader in chunks; reads end at
// the strip's byte count or the end of the stream, whichever comes first.
class TiffStripBytes {
public:
    TiffStripBytes() = default;
    TiffStripBytes(const TiffStripBytes&) = delete;
    TiffStripBytes& operator=(const TiffStripBytes&) = delete;

    // Positions the reader at the strip; false when it cannot get there.
    bool Begin(ImageStreamReader* reader, uint32_t offset, uint32_t byteCount);

    // The next byte, or -1 when the strip's bytes are used up.
    int Next()
    {
        if (cursor_ < fill_) return chunk_[cursor_++];
        return Refill() ? chunk_[cursor_++] : -1;
    }
    // Copies n bytes; false (with nothing promised about dst) when short.
    bool Copy(BYTE* dst, uint32_t n);
    uint32_t Consumed() const { return consumed_ - (fill_ - cursor_); }
    bool Exhausted() const { return cursor_ >= fill_ && left_ == 0; }

private:
    bool Refill();

    static constexpr uint32_t kChunk = 16384;
    ImageStreamReader* reader_ = nullptr;
    uint32_t left_ = 0;      // strip bytes not yet taken from the reader
    uint32_t consumed_ = 0;  // strip bytes taken from the reader
    uint32_t cursor_ = 0;
    uint32_t fill_ = 0;
    BYTE chunk_[kChunk];
};

// Owned C-heap buffer for the decoders' working memory (its failure is what
// result -1 reports).
class TiffBuffer {
public:
    TiffBuffer() = default;
    TiffBuffer(const TiffBuffer&) = delete;
    TiffBuffer& operator=(const TiffBuffer&) = delete;
    ~TiffBuffer() { std::free(p_); }
    bool Allocate(size_t n)
    {
        std::free(p_);
        p_ = static_cast<BYTE*>(AllocZeroedBytes(n));
        size_ = p_ != nullptr ? n : 0;
        return p_ != nullptr;
    }
    BYTE* get() const { return p_; }
    size_t size() const { return size_; }

private:
    BYTE* p_ = nullptr;
    size_t size_ = 0;
};
