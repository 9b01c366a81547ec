// The zlib streams (RFC 1950) of a PNG file: the image data spread over the
// IDAT chunks and the compressed fields of iCCP, zTXt and iTXt. The I/O object
// reads compressed bytes straight out of the chunk data and, for the image
// data of a non-interlaced image, unfilters rows as they are inflated and
// hands them to the row formatter; otherwise it collects the output.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/inflate_raw.h"
#include "xpsripfilter/image/png_image_info.h"
#include "xpsripfilter/image/png_row_format.h"

// CRC-32 of PNG (ISO 3309) and Adler-32 of RFC 1950, running forms: start
// CRC-32 at 0 and Adler-32 at 1.
uint32_t PngCrc32Update(uint32_t crc, const BYTE* data, size_t n);
uint32_t PngAdler32Update(uint32_t adler, const BYTE* data, size_t n);

// Collected output of a compressed chunk field is capped here: a small field
// can inflate a thousandfold.
constexpr DWORD kPngMaxFieldBytes = DWORD{1} << 26;

// Results of PngUnzipFileIO::Write beyond the inflate's own.
enum PngUnzipWriteResult : int {
    kPngWriteRowFailed = 1,  // the row formatter refused a row, or a bad filter type
    kPngWriteNoMemory = 4,
    kPngWriteAborted = 6,
    kPngWriteTooLong = 8,    // a compressed field beyond kPngMaxFieldBytes
};

class PngUnzipFileIO : public PDLUnzipFileIO {
public:
    PngUnzipFileIO() = default;
    ~PngUnzipFileIO() override;

    int Reset() override;
    int Write(const BYTE* data, DWORD count) override;
    int ReadByte(BYTE* out) override;

    void SetChunk(const BYTE type[4], int32_t compressedLength);
    // Row layout from info; 1, 0 without info or for another colour type,
    // -2 without the additional information, -1 when a buffer cannot be had.
    int PrepareRows();
    // After the inflate: reads what is left of the stream's compressed data
    // (and, for IDAT, up to the next chunk header) so the reader stands where
    // the chunk decoder expects. false when the stream ends first.
    bool FinishStream();

    const BYTE* Output() const { return output_; }
    DWORD OutputLength() const { return outputLength_; }

    ImageStreamReader* reader = nullptr;
    ImageLineSink* colorSink = nullptr;
    ImageLineSink* alphaSink = nullptr;
    PngImageInfo* info = nullptr;
    uint32_t crc = 0;
    uint32_t adler = 1;
    BYTE storedAdler[4] = {};
    BYTE nextChunkType[4] = {};
    uint32_t nextChunkLength = 0;

private:
    bool Verifying() const { return info != nullptr && info->skipChecksums == 0; }
    bool RefillFromSequence();
    bool RefillFromChunk();
    bool ReadChunkData(BYTE* to, DWORD n);
    bool NextSequenceChunk();
    int TakeRow(const BYTE* filtered);
    void FreeRows();

    BYTE chunkType_[4] = {};
    int64_t chunkRemaining_ = 0;
    bool isImageData_ = false;
    bool sequenceEnded_ = false;
    bool refillFailed_ = false;
    BYTE* output_ = nullptr;
    DWORD outputCapacity_ = 0;
    DWORD outputLength_ = 0;
    DWORD outputLimit_ = kPngMaxFieldBytes;
    BYTE heldBytes_[4] = {};
    DWORD heldCount_ = 0;
    int interlaceMethod_ = 0;
    DWORD rowBytes_ = 0;
    DWORD filterBytesPerPixel_ = 1;
    BYTE* previousRow_ = nullptr;
    BYTE* currentRow_ = nullptr;
    BYTE* partialRow_ = nullptr;  // filter byte + row bytes
    DWORD partialLength_ = 0;
    PngImageDataFixder rowFormatter_;
};

class PngZlibInflate {
public:
    PngZlibInflate();
    PngZlibInflate(const PngZlibInflate&) = delete;
    PngZlibInflate& operator=(const PngZlibInflate&) = delete;
    virtual ~PngZlibInflate();

    // 1, 0 when the I/O object could not prepare, -2 without it.
    int Reset();
    // 1 when CMF, FLG form a zlib header for DEFLATE with a window of at
    // most 32 KiB and no preset dictionary; otherwise 0.
    int SetHeader(const BYTE chunkType[4], BYTE cmf, BYTE flg, int32_t compressedLength, uint32_t runningCrc);
    // Decodes one stream: 1; -1 memory; -3 aborted; 0 any other failure.
    int Run();
    void Abort();

    const BYTE* output = nullptr;  // collected bytes, owned by the I/O object
    int32_t outputLength = 0;
    uint32_t crc = 0;
    BYTE nextChunkType[4] = {};
    uint32_t nextChunkLength = 0;
    ImageStreamReader* reader = nullptr;
    ImageLineSink* colorSink = nullptr;
    ImageLineSink* alphaSink = nullptr;
    PngImageInfo* info = nullptr;

private:
    PngUnzipFileIO* io_;
    PDLInflate* inflate_;
    BYTE chunkType_[4] = {};
    int32_t compressedLength_ = 0;
};
