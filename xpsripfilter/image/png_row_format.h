// The PNG row formatter: turns unfiltered rows into the output layout of their
// colour type (palette lookup, separate alpha, tRNS transparency as alpha) and
// hands batches of lines to the colour and alpha sinks.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/png_image_info.h"

// Lines reach the sinks in batches of at most this many bytes (a single
// larger row goes alone).
constexpr DWORD kPngBatchBytes = 131072;

// Samples per pixel of a PNG colour type; 0 for a type PNG does not define.
int PngSamplesPerPixel(int pngColorType);

// Rows longer than this are refused before anything is allocated for them:
// the width comes straight from the file.
constexpr uint64_t kPngMaxRowBytes = uint64_t{1} << 26;

// Bytes of one row of width pixels (without the filter byte); false for an
// unknown colour type or a row above kPngMaxRowBytes.
bool PngRowBytes(uint64_t width, int bitDepth, int pngColorType, DWORD* rowBytes);

// The seven passes of Adam7: first column and row, column and row steps.
struct PngAdam7Pass {
    int x0, y0, dx, dy;
};
extern const PngAdam7Pass kPngAdam7[7];

// Columns and rows of pass p of a width x height image.
inline DWORD PngPassColumns(int p, DWORD width)
{
    const DWORD x0 = static_cast<DWORD>(kPngAdam7[p].x0), dx = static_cast<DWORD>(kPngAdam7[p].dx);
    return width > x0 ? (width - x0 + dx - 1) / dx : 0;
}
inline DWORD PngPassRows(int p, DWORD height)
{
    const DWORD y0 = static_cast<DWORD>(kPngAdam7[p].y0), dy = static_cast<DWORD>(kPngAdam7[p].dy);
    return height > y0 ? (height - y0 + dy - 1) / dy : 0;
}

// Bytes of the filtered data of an interlaced image (filter bytes included;
// empty passes take none).
uint64_t PngAdam7FilteredBytes(DWORD width, DWORD height, int bitsPerPixel);

// Undoes one row's PNG filter (types 0..4) into out; previous is the row
// above, unfiltered (zeros before the first row). false for a type above 4.
bool PngUnfilterRow(int filterType, const BYTE* in, const BYTE* previous, BYTE* out, DWORD rowBytes,
                    DWORD bytesPerPixel);

class PngImageDataFixder {
public:
    PngImageDataFixder() = default;
    PngImageDataFixder(const PngImageDataFixder&) = delete;
    PngImageDataFixder& operator=(const PngImageDataFixder&) = delete;
    virtual ~PngImageDataFixder();

    // Starts a new image: sinks and info (none owned); the batch layout is
    // fixed again at the next first row.
    void Bind(ImageLineSink* colorSink, ImageLineSink* alphaSink, PngImageInfo* info);

    // One unfiltered row without its filter byte. 1; -1 when a batch buffer
    // cannot be had; -2 without the additional information; 3 when a sink
    // takes fewer bytes than handed or for another colour type.
    int FormatRow(DWORD rowBytes, const BYTE* row);

    // Every row the header declared has been formatted.
    bool ImageComplete() const { return !firstRow_ && rowsLeft_ <= 0; }

private:
    int BeginImage(DWORD rowBytes);
    int FormatGrayRow(const BYTE* row);
    int FormatRgbRow(const BYTE* row);
    int FormatPaletteRow(const BYTE* row);
    int FormatAlphaRow(const BYTE* row);
    int FlushBatches();
    // keep-alpha off: channel value of a pixel with alpha a (of max m) over
    // the background value.
    static unsigned BlendOverBackground(unsigned background, unsigned pixel, unsigned a, unsigned m);
    void FreeBatches();

    ImageLineSink* colorSink_ = nullptr;
    ImageLineSink* alphaSink_ = nullptr;
    PngImageInfo* info_ = nullptr;
    bool firstRow_ = true;
    BYTE* colorBatch_ = nullptr;
    DWORD sourceRowBytes_ = 0;
    DWORD colorRowBytes_ = 0;
    uint64_t totalBytes_ = 0;
    DWORD rowsPerBatch_ = 0;
    DWORD rowsInBatch_ = 0;
    int32_t rowsLeft_ = 0;
    BYTE* alphaBatch_ = nullptr;
    DWORD alphaRowBytes_ = 0;
    uint64_t alphaTotalBytes_ = 0;
    DWORD alphaRowsPerBatch_ = 0;
    DWORD alphaRowsInBatch_ = 0;
    int32_t alphaRowsLeft_ = 0;

    // Of the image being formatted, read once at its first row.
    int colorType_ = 0;
    int bitDepth_ = 0;
    DWORD width_ = 0;
    bool hasTransparency_ = false;
    BYTE transparency_[257] = {};  // colour type byte, then the tRNS data
    DWORD transparencySize_ = 0;
    bool rowMadeAlpha_ = false;
    // keep-alpha off with a bKGD chunk: transparency is resolved against the
    // background and no alpha lines are made.
    bool blend_ = false;
    BYTE background_[7] = {};  // colour type byte, then the bKGD data
    bool separateAlphaBatch_ = false;  // grey below 8 bits: own alpha counters
};
