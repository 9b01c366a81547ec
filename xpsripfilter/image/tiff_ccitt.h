#pragma once
// CCITT fax decoder of the TIFF decoder: Modified Huffman (compression 2),
// T.4 one- and two-dimensional (compression 3) and T.6 (compression 4).
// Packed 1-bit rows go straight to the colour sink in batches.

#include <cstdint>

#include "xpsripfilter/image/tiff_fields.h"

class TiffCCITT {
public:
    TiffCCITT() = default;
    virtual ~TiffCCITT() = default;
    TiffCCITT(const TiffCCITT&) = delete;
    TiffCCITT& operator=(const TiffCCITT&) = delete;

    // 1; 0 for a width of 0; -1 when the batch cannot be allocated.
    int Init(ImageStreamReader* reader, ImageLineSink* colour, const TiffFieldBlock& fields, const ImageAbortFlag* stop);
    int DecodeModifiedHuffman();
    int DecodeT4OneD(bool allowUncompressed);
    int DecodeT4TwoD(bool allowUncompressed);
    int DecodeT6(bool allowUncompressed);

private:
    struct Bits;
    int Prepare();
    int BeginStrip(uint32_t index, Bits& bits);
    int OutputRuns(const uint32_t* changes, bool invert);
    int OutputRow(const BYTE* row, bool invert);
    int CommitRow();
    int Finish();
    int DecodeOneDRow(Bits& bits, uint32_t* changes);
    int DecodeTwoDRow(Bits& bits, const uint32_t* reference, uint32_t* changes);
    int DecodeUncompressedRow(Bits& bits, BYTE* row);

    ImageStreamReader* reader_ = nullptr;
    ImageLineSink* colour_ = nullptr;
    TiffFieldBlock fields_;
    const ImageAbortFlag* stop_ = nullptr;
    uint32_t width_ = 0;
    TiffBuffer current_;    // changing elements, width + 4 entries of 32 bits
    TiffBuffer reference_;
    TiffBuffer row_;
    TiffBuffer batch_;
    uint32_t rowBytes_ = 0;
    uint32_t rowsPerBatch_ = 0;
    uint32_t rowsInBatch_ = 0;
    uint32_t rowsRemaining_ = 0;
};
