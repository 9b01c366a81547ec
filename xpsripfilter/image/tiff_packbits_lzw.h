#pragma once
// PackBits (compression 32773) and LZW (compression 5) strip decoders of the
// TIFF decoder; both hand whole rows to a row output of their own.

#include <cstdint>
#include <memory>

#include "xpsripfilter/image/tiff_fields.h"
#include "xpsripfilter/image/tiff_row_output.h"

class TiffPackBits {
public:
    TiffPackBits() = default;
    virtual ~TiffPackBits() = default;
    TiffPackBits(const TiffPackBits&) = delete;
    TiffPackBits& operator=(const TiffPackBits&) = delete;

    // 1, -1 (buffer) or -2 (row output).
    int Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
             bool little, const ImageAbortFlag* stop);
    // 1, or the first failing code.
    int Decode();

private:
    int DecodeStrip(uint32_t index);

    ImageStreamReader* reader_ = nullptr;
    ImageLineSink* colour_ = nullptr;
    ImageLineSink* alpha_ = nullptr;
    TiffFieldBlock fields_;
    bool little_ = false;
    const ImageAbortFlag* stop_ = nullptr;
    TiffBuffer row_;
    uint32_t rowBytes_ = 0;
    std::unique_ptr<TiffImageDataFixder> rowOutput_;
    TiffStripBytes strip_;
};

class TiffLZW {
public:
    TiffLZW() = default;
    virtual ~TiffLZW() = default;
    TiffLZW(const TiffLZW&) = delete;
    TiffLZW& operator=(const TiffLZW&) = delete;

    int Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
             bool little, const ImageAbortFlag* stop);
    int Decode();

private:
    static constexpr uint32_t kClear = 256;
    static constexpr uint32_t kEndOfInformation = 257;
    static constexpr uint32_t kTableSize = 4096;

    int DecodeStrip(uint32_t index);
    // Next code of the strip, or -1 when its bytes are used up.
    int ReadCode();
    void ClearTable();
    // Writes the string of `code`: 1, a private full-strip mark, or a code.
    int WriteString(uint32_t code);
    int FlushUnit();
    // Strips that fit in memory decode whole: every table string is then a
    // run of bytes already in the strip, copied instead of spelled.
    int DecodeStripInPlace();

    ImageStreamReader* reader_ = nullptr;
    ImageLineSink* colour_ = nullptr;
    ImageLineSink* alpha_ = nullptr;
    TiffFieldBlock fields_;
    bool little_ = false;
    const ImageAbortFlag* stop_ = nullptr;

    // The string table as prefix links: entry = string of prefix + suffix.
    std::unique_ptr<uint16_t[]> prefix_;
    std::unique_ptr<uint16_t[]> length_;
    std::unique_ptr<BYTE[]> suffix_;
    std::unique_ptr<BYTE[]> first_;
    std::unique_ptr<uint32_t[]> offset_;  // in-place strips: where the string stands
    TiffBuffer stripBuffer_;
    uint32_t lastCode_ = 0;

    uint32_t bitBuffer_ = 0;
    uint32_t bitCount_ = 0;
    TiffBuffer unit_;
    uint32_t unitSize_ = 0;
    uint32_t unitFill_ = 0;
    TiffBuffer work_;
    uint32_t workSize_ = 0;
    uint64_t decoded_ = 0;
    uint64_t expected_ = 0;
    uint32_t rowsLeft_ = 0;
    bool ycc_ = false;
    std::unique_ptr<TiffImageDataFixder> rowOutput_;
    TiffStripBytes strip_;
};
