#pragma once
// Row output of the TIFF decoder: turns decompressed rows into the rows the
// image pipeline expects (predictor undone, palettes expanded, gray in the
// black-is-zero sense, 16-bit samples big-endian, alpha split off and
// un-premultiplied, YCbCr converted to RGB) and hands them to the sinks in
// batches of at most 128 KiB.

#include <cstdint>

#include "xpsripfilter/image/tiff_fields.h"

class TiffImageDataFixder {
public:
    TiffImageDataFixder() = default;
    virtual ~TiffImageDataFixder() = default;
    TiffImageDataFixder(const TiffImageDataFixder&) = delete;
    TiffImageDataFixder& operator=(const TiffImageDataFixder&) = delete;

    // One decoded row of `length` bytes, changed in place; 1 or -1, 0, 9, 12.
    int WriteRow(BYTE* data, uint32_t length, bool little, ImageLineSink* colour, ImageLineSink* alpha,
                 const TiffFieldBlock& fields);

    // One stored block row of V subsampled YCbCr rows; `work` holds V rows of
    // 3-byte pixels (workSize bytes). 1 or -1, 9, 11, 12.
    int WriteYCbCrRows(uint32_t rowsLeftInStrip, const BYTE* data, uint32_t length, BYTE* work, uint32_t workSize,
                       ImageLineSink* colour, const TiffFieldBlock& fields);

    // Rows of the image not delivered yet (the image length before the first row).
    uint32_t RowsRemaining(const TiffFieldBlock& fields) const { return fresh_ ? fields.imageLength : rowsRemaining_; }

private:
    int Prepare(uint32_t colourRowBytes, uint32_t alphaRowBytes, uint32_t imageLength);
    BYTE* ColourSlot() const { return colourBatch_.get() + size_t{rowsInBatch_} * colourRowBytes_; }
    BYTE* AlphaSlot() const { return alphaBatch_.get() + size_t{rowsInBatch_} * alphaRowBytes_; }
    int Commit(ImageLineSink* colour, ImageLineSink* alpha);
    int WritePalette(const BYTE* data, const TiffFieldBlock& f, ImageLineSink* colour);
    int WriteGray(BYTE* data, uint32_t length, bool little, ImageLineSink* colour, ImageLineSink* alpha,
                  const TiffFieldBlock& f);
    int WriteColor(BYTE* data, uint32_t length, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& f);

    bool fresh_ = true;
    TiffBuffer colourBatch_;
    uint32_t colourRowBytes_ = 0;
    uint32_t rowsPerBatch_ = 0;
    uint32_t rowsInBatch_ = 0;
    uint32_t rowsRemaining_ = 0;
    TiffBuffer alphaBatch_;
    uint32_t alphaRowBytes_ = 0;
};

// Undoes horizontal differencing over the whole rows of `data` in place.
void TiffUndoHorizontalPredictor(BYTE* data, uint32_t length, uint32_t rowBytes, bool little, const TiffFieldBlock& f);

// Fixed-point YCbCr to RGB of one row of `width` (Y, Cb, Cr) pixels.
struct TiffYCbCrCoefficients {
    int32_t cr, cb, gb, gr;
    explicit TiffYCbCrCoefficients(const TiffFieldBlock& f);
};
void TiffConvertYCbCrRow(const BYTE* ycc, BYTE* rgb, uint32_t width, const TiffYCbCrCoefficients& k);
