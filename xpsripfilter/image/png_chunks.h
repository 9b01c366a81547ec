// The chunk handlers of the PNG decoder. The chunk loop reads each chunk's
// 8-byte header and hands the chunk to one of these; a handler reads the data
// and the CRC field, validates them, fills the image information and stores
// the chunk's content under its key in the additional information.
//
// Results: 1 accepted; 3 short read; -1 no buffer; -2 no information object;
// otherwise the chunk's refusal code below (all reported outward as 0).
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/png_image_info.h"
#include "xpsripfilter/image/png_row_format.h"
#include "xpsripfilter/image/png_zlib.h"

enum PngChunkResult : int {
    kPngChunkOk = 1,
    kPngShortRead = 3,
    kPngBadHeader = 4,
    kPngBadTransparency = 5,
    kPngBadChromaticities = 6,
    kPngBadGamma = 7,
    kPngBadRenderingIntent = 8,
    kPngBadBackground = 9,
    kPngBadPhysicalSize = 10,
    kPngBadSignificantBits = 11,
    kPngBadSuggestedPalette = 12,
    kPngBadHistogram = 13,
    kPngBadIccProfile = 14,
    kPngBadPalette = 15,
    kPngBadImageData = 16,
    kPngBadText = 17,
    kPngBadCompressedText = 18,
    kPngBadInternationalText = 19,
    kPngBadTime = 20,
    kPngBadEnd = 21,
};

// The value of 1 to 4 bytes, most significant first.
uint32_t ReadBigEndian(const BYTE* p, int n);

class PngBaseDecoder {
public:
    PngBaseDecoder() = default;
    PngBaseDecoder(const PngBaseDecoder&) = delete;
    PngBaseDecoder& operator=(const PngBaseDecoder&) = delete;
    virtual int Prepare(PngZlibInflate* zlib, PngImageInfo* info);
    virtual ~PngBaseDecoder() = default;

    // Whether the finished crc differs from the chunk's CRC field.
    bool CheckChunkCrc() const;

    uint32_t crc = 0;
    BYTE storedCrc[4] = {};
    ImageStreamReader* reader = nullptr;
    ImageLineSink* colorSink = nullptr;
    ImageLineSink* alphaSink = nullptr;
    ImageAbortFlag stopFlag;
    PngZlibInflate* zlib = nullptr;
    PngImageInfo* info = nullptr;

protected:
    bool Verifying() const { return info != nullptr && info->skipChecksums == 0; }
    // crc starts over the chunk type.
    void BeginChunk(const BYTE type[4]);
    // Reads n data bytes (CRC-counted); false on a short read.
    bool ReadData(BYTE* to, DWORD n);
    // Reads the whole data of a chunk into a new block (freed by the caller);
    // a length beyond what the stream holds is a short read, so nothing is
    // allocated from an unchecked length. 1, 3 or -1.
    int ReadWholeChunk(DWORD length, BYTE** data);
    // Reads the CRC field: 1, 3, or failCode when verifying finds a mismatch.
    int ReadCrcField(int failCode);
    // Reads a 0-terminated Latin-1 name of at most maxLength printable bytes,
    // ending within limit bytes; the terminator is read too. 1, 3, or
    // failCode for a name that is not printable, too long or unterminated.
    int ReadName(char* name, int maxLength, int64_t limit, int* nameLength, int failCode);
    // Inflates a compressed field of compressedLength bytes (after CMF and
    // FLG) through the shared zlib stream. 1; refusedHeader for a bad zlib
    // header; otherwise the stream's failure.
    int InflateField(const BYTE type[4], int64_t compressedLength, int refusedHeader);
    // Appends an entry; frees the block when it could not be taken over.
    int AddEntry(BYTE* data, DWORD size, int key);
};

class PngImageValueDecoder : public PngBaseDecoder {
public:
    int ReadHeader(const BYTE type[4], DWORD length);
    int ReadTransparency(const BYTE type[4], DWORD length);
    int ReadChromaticities(const BYTE type[4], DWORD length);
    int ReadGamma(const BYTE type[4], DWORD length);
    int ReadRenderingIntent(const BYTE type[4], DWORD length);
    int ReadBackground(const BYTE type[4], DWORD length);
    int ReadPhysicalSize(const BYTE type[4], DWORD length);
    int ReadSignificantBits(const BYTE type[4], DWORD length);
    int ReadSuggestedPalette(const BYTE type[4], DWORD length);
    int ReadHistogram(const BYTE type[4], DWORD length);
    int ReadIccProfile(const BYTE type[4], DWORD length);

private:
    // A chunk of a checked length stored whole under key, optionally after
    // the PNG colour type byte; with a limit, its first byte must be below it.
    int ReadFixed(const BYTE type[4], DWORD length, bool lengthOk, int key, int failCode, bool prefixColorType,
                  int paletteIndexLimit = -1);
};

class PngImageTextTimeDecoder : public PngBaseDecoder {
public:
    int ReadText(const BYTE type[4], DWORD length);
    int ReadCompressedText(const BYTE type[4], DWORD length);
    int ReadInternationalText(const BYTE type[4], DWORD length);
    int ReadTime(const BYTE type[4], DWORD length);
};

class PngImageEndDecoder : public PngBaseDecoder {
public:
    int ReadEnd(const BYTE type[4], DWORD length);
};

// PLTE and the IDAT sequence.
class PngImageDataDecoder : public PngBaseDecoder {
public:
    PngImageDataDecoder() = default;
    ~PngImageDataDecoder() override;

    int ReadPalette(const BYTE type[4], DWORD length);
    // Called at the first IDAT chunk of a full decode, after its header; on
    // success nextChunkType and nextChunkLength hold the header of the chunk
    // after the sequence. 1; 3 stream ended; 16 refused zlib header or image
    // data; -1, -2, -3; or the stream's or formatter's failure.
    int DecodeImageData(const BYTE type[4], DWORD length);

    BYTE nextChunkType[4] = {};
    uint32_t nextChunkLength = 0;

private:
    int ReadZlibHeader(DWORD length, BYTE* cmf, BYTE* flg, DWORD* compressedLength);
    int DecodeInterlaced();
    void FreeImage();

    DWORD passRows_[7] = {};
    DWORD passColumns_[7] = {};
    DWORD passRowBytes_[7] = {};
    int bitsPerPixel_ = 0;
    BYTE* passBuffers_ = nullptr;  // the seven unfiltered passes, one after another
    BYTE* image_ = nullptr;        // the de-interlaced image
    PngImageDataFixder rowFormatter_;
};
