/*
 * Holds the PNG row arithmetic, the row unfilter and the formatter that turns unfiltered rows into
 * colour and alpha lines. After Bind, the first FormatRow call reads the header values,
 * transparency and background from the info record and sizes the batches; rows then collect there
 * until FlushBatches writes them to the sinks. Transparency either becomes separate alpha lines
 * or, when a background is present and alpha need not be kept, is blended into the colour. Rows
 * must arrive from top to bottom, because batch positions and the final flush depend on row
 * counters alone.
 */
#include "xpsripfilter/image/png_row_format.h"

#include <cstdlib>
#include <cstring>

int PngSamplesPerPixel(int pngColorType)
{
    switch (pngColorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    // Zero marks an unknown colour type; PngRowBytes and BeginImage both refuse it.
    default: return 0;
    }
}

// Per pass: first column, first row, column step, row step. Together the seven passes cover each
// pixel of an 8 by 8 tile once.
const PngAdam7Pass kPngAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint64_t PngAdam7FilteredBytes(DWORD width, DWORD height, int bitsPerPixel)
{
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const uint64_t columns = PngPassColumns(p, width), rows = PngPassRows(p, height);
        // An empty pass takes no bytes at all; without the skip, the + 1 below would count filter
        // bytes for rows that are not in the stream.
        if (columns == 0 || rows == 0) continue;
        // Each row is rounded up to whole bytes and gains one filter byte. An 8 by 8 image at 8
        // bits has 64 pixel bytes in 15 pass rows, so the total is 79.
        total += rows * ((columns * static_cast<uint64_t>(bitsPerPixel) + 7) / 8 + 1);
    }
    return total;
}

bool PngRowBytes(uint64_t width, int bitDepth, int pngColorType, DWORD* rowBytes)
{
    const int samples = PngSamplesPerPixel(pngColorType);
    if (samples == 0 || bitDepth <= 0) return false;
    // Computed in 64 bits so that a huge width is caught by the limit instead of wrapping. Ten
    // 1-bit grey pixels give (10 + 7) / 8 = 2 bytes.
    const uint64_t bytes = (width * static_cast<uint64_t>(bitDepth * samples) + 7) / 8;
    if (bytes > kPngMaxRowBytes) return false;
    *rowBytes = static_cast<DWORD>(bytes);
    return true;
}

// Rebuilds one row from its filtered bytes, the finished row above and the part of out already
// written. Sums wrap modulo 256, so 200 + 100 gives 44. The loops must run from left to right, and
// previous must hold at least rowBytes bytes, zeros for a first row. An unknown filter type
// returns false with out untouched.
bool PngUnfilterRow(int filterType, const BYTE* in, const BYTE* previous, BYTE* out, DWORD rowBytes,
                    DWORD bytesPerPixel)
{
    // Keeps the loops over the first pixel inside a row that is shorter than one pixel distance.
    const DWORD bpp = bytesPerPixel < rowBytes ? bytesPerPixel : rowBytes;
    switch (filterType) {
    case 0: std::memcpy(out, in, rowBytes); return true;
    case 1:
        std::memcpy(out, in, bpp);
        for (DWORD i = bpp; i < rowBytes; ++i) out[i] = static_cast<BYTE>(in[i] + out[i - bpp]);
        return true;
    case 2:
        for (DWORD i = 0; i < rowBytes; ++i) out[i] = static_cast<BYTE>(in[i] + previous[i]);
        return true;
    case 3:
        // The first pixel has no left neighbour, which counts as 0, so only half of the byte above
        // is added.
        for (DWORD i = 0; i < bpp; ++i) out[i] = static_cast<BYTE>(in[i] + (previous[i] >> 1));
        for (DWORD i = bpp; i < rowBytes; ++i)
            out[i] = static_cast<BYTE>(in[i] + ((out[i - bpp] + previous[i]) >> 1));
        return true;
    case 4:
        // Paeth with a = left, b = above, c = above-left; ties go a, b, c.
        for (DWORD i = 0; i < bpp; ++i) out[i] = static_cast<BYTE>(in[i] + previous[i]);
        for (DWORD i = bpp; i < rowBytes; ++i) {
            const int a = out[i - bpp], b = previous[i], c = previous[i - bpp];
            // Distances of a + b - c from a, b and c. With a = 10, b = 20, c = 12 they are 8, 2
            // and 6, so b is the predictor.
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            out[i] = static_cast<BYTE>(in[i] + predictor);
        }
        return true;
    default: return false;
    }
}

PngImageDataFixder::~PngImageDataFixder() { FreeBatches(); }

void PngImageDataFixder::FreeBatches()
{
    std::free(colorBatch_);
    std::free(alphaBatch_);
    colorBatch_ = nullptr;
    alphaBatch_ = nullptr;
}

// Prepares for a new image but reads nothing from info yet; that waits for the first row. The
// sinks and info are kept as plain pointers and must stay alive until the last FormatRow call.
void PngImageDataFixder::Bind(ImageLineSink* colorSink, ImageLineSink* alphaSink, PngImageInfo* info)
{
    colorSink_ = colorSink;
    alphaSink_ = alphaSink;
    info_ = info;
    firstRow_ = true;
    FreeBatches();
}

namespace {

// Takes the whole image as one batch if it fits the limit, otherwise as many whole rows as fit,
// and at least one. With a limit of 1000 bytes, rows of 300 bytes would go out three at a time.
DWORD RowsPerBatch(uint64_t totalBytes, DWORD rowBytes, DWORD height)
{
    if (totalBytes <= kPngBatchBytes) return height;
    const DWORD rows = rowBytes == 0 ? 1 : kPngBatchBytes / rowBytes;
    return rows == 0 ? 1 : rows;
}

}  // namespace

// Fixes the line layout and allocates the batches for the bound image. Everything it takes from
// info is read once here, so header values, transparency and background must be in place before
// the first row.
int PngImageDataFixder::BeginImage(DWORD rowBytes)
{
    PngImageAdditionalInfo* add = info_->additional;
    colorType_ = add->pngColorType;
    bitDepth_ = add->bitDepth;
    width_ = static_cast<DWORD>(info_->width);
    const DWORD height = static_cast<DWORD>(info_->height);
    const int channels = PngSamplesPerPixel(colorType_);
    if (channels == 0) return 3;

    hasTransparency_ = false;
    transparencySize_ = 0;
    DWORD size = 0;
    // An entry larger than the local buffer is ignored as if it were absent. In a stored entry the
    // values start at index 1, which is why the row methods never use byte 0.
    if (add->GetEntrySize(kPngKeyTransparency, 1, &size) == 1 && size <= sizeof transparency_) {
        BYTE* copy = nullptr;
        if (add->CopyEntryData(kPngKeyTransparency, 1, &copy) != 1) return kImageDecodeNoBuffer;
        std::memcpy(transparency_, copy, size);
        std::free(copy);
        transparencySize_ = size;
        // An empty tRNS makes no pixel transparent but still gives alpha.
        hasTransparency_ = colorType_ == 0 || colorType_ == 2 || colorType_ == 3;
    }

    blend_ = false;
    // Blending needs both a stored background and permission to drop alpha. Two bytes are the
    // least that hold a value, namely a palette index at position 1.
    if (info_->keepAlpha == 0 && add->GetEntrySize(kPngKeyBackground, 1, &size) == 1 &&
        size <= sizeof background_ && size >= 2) {
        BYTE* copy = nullptr;
        if (add->CopyEntryData(kPngKeyBackground, 1, &copy) != 1) return kImageDecodeNoBuffer;
        // A short entry leaves the rest zero, so missing channels of the background read as 0.
        std::memset(background_, 0, sizeof background_);
        std::memcpy(background_, copy, size);
        std::free(copy);
        blend_ = true;
    }

    const DWORD bytesPerSample = bitDepth_ == 16 ? 2 : 1;
    // Palette rows are measured in expanded form, three bytes per pixel, because the batch stores
    // colours and not indices.
    sourceRowBytes_ = colorType_ == 3 ? width_ * 3 : rowBytes;
    separateAlphaBatch_ = false;
    alphaRowBytes_ = 0;
    switch (colorType_) {
    case 0:
        colorRowBytes_ = sourceRowBytes_;
        if (hasTransparency_) {
            if (bitDepth_ < 8) {
                // One alpha byte per pixel, not per sample slot of the
                // packed row: the pipeline's alpha lines are width bytes.
                alphaRowBytes_ = width_;
                // Colour and alpha lines differ in length here: ten 1-bit pixels are 2 colour
                // bytes but 10 alpha bytes. Alpha therefore gets its own batch size and row
                // counters.
                separateAlphaBatch_ = true;
            } else {
                alphaRowBytes_ = sourceRowBytes_;
            }
        }
        break;
    case 2:
        colorRowBytes_ = sourceRowBytes_;
        if (hasTransparency_) alphaRowBytes_ = width_ * bytesPerSample;
        break;
    case 3:
        colorRowBytes_ = width_ * 3;
        if (hasTransparency_) alphaRowBytes_ = width_;
        break;
    default:
        // Splits the interleaved row into colour and alpha shares. Ten 8-bit pixels of type 6 are
        // 40 bytes: 40 * 3 / 4 = 30 for colour and 40 / 4 = 10 for alpha.
        colorRowBytes_ = sourceRowBytes_ * static_cast<DWORD>(channels - 1) / static_cast<DWORD>(channels);
        alphaRowBytes_ = sourceRowBytes_ / static_cast<DWORD>(channels);
        break;
    }

    if (blend_) {
        // Blended images produce no alpha lines; a zero length here also keeps the alpha batch
        // from being allocated.
        alphaRowBytes_ = 0;
        separateAlphaBatch_ = false;
    }

    totalBytes_ = static_cast<uint64_t>(sourceRowBytes_) * height;
    rowsPerBatch_ = RowsPerBatch(totalBytes_, sourceRowBytes_, height);
    rowsLeft_ = static_cast<int32_t>(height);
    rowsInBatch_ = 0;
    alphaTotalBytes_ = static_cast<uint64_t>(alphaRowBytes_) * height;
    // Without a batch of its own, alpha is positioned by rowsInBatch_, so it needs room for
    // exactly as many rows as the colour batch.
    alphaRowsPerBatch_ = separateAlphaBatch_ ? RowsPerBatch(alphaTotalBytes_, alphaRowBytes_, height) : rowsPerBatch_;
    alphaRowsLeft_ = static_cast<int32_t>(height);
    alphaRowsInBatch_ = 0;

    colorBatch_ = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(rowsPerBatch_) * colorRowBytes_));
    if (colorBatch_ == nullptr) return kImageDecodeNoBuffer;
    if (alphaRowBytes_ > 0) {
        alphaBatch_ = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(alphaRowsPerBatch_) * alphaRowBytes_));
        if (alphaBatch_ == nullptr) return kImageDecodeNoBuffer;
    }
    // Cleared only at the end, once the layout and both batches are ready.
    firstRow_ = false;
    return 1;
}

int PngImageDataFixder::FormatGrayRow(const BYTE* row)
{
    BYTE* out = colorBatch_ + static_cast<size_t>(rowsInBatch_) * colorRowBytes_;
    std::memcpy(out, row, colorRowBytes_);
    if (!hasTransparency_) return 1;
    // Without a complete value the key becomes 0x10000, which no 16-bit sample can equal.
    const unsigned key = transparencySize_ >= 3 ? (transparency_[1] << 8 | transparency_[2]) : 0x10000;
    if (blend_) {
        // Samples equal to the tRNS value take the background grey.
        const unsigned bg = background_[1] << 8 | background_[2];
        if (bitDepth_ == 16) {
            for (DWORD x = 0; x < width_; ++x)
                if (static_cast<unsigned>(out[2 * x] << 8 | out[2 * x + 1]) == key) {
                    out[2 * x] = static_cast<BYTE>(bg >> 8);
                    out[2 * x + 1] = static_cast<BYTE>(bg);
                }
            return 1;
        }
        const int perByte = 8 / bitDepth_;
        const unsigned mask = (1u << bitDepth_) - 1;
        for (DWORD x = 0; x < width_; ++x) {
            // The leftmost pixel sits in the highest bits. At depth 2, x = 5 is the second pixel
            // of byte 1, so the shift is 8 - 2 * 2 = 4. Depth 8 also works, with a shift of 0.
            const int shift = 8 - bitDepth_ * (1 + static_cast<int>(x % static_cast<DWORD>(perByte)));
            BYTE& b = out[x / static_cast<DWORD>(perByte)];
            if (((b >> shift) & mask) == (key & 0xFF))
                b = static_cast<BYTE>((b & ~(mask << shift)) | ((bg & mask) << shift));
        }
        return 1;
    }
    if (bitDepth_ < 8) {
        // Positioned by the alpha row counter, since this batch may fill and empty at other times
        // than the colour batch.
        BYTE* alpha = alphaBatch_ + static_cast<size_t>(alphaRowsInBatch_) * alphaRowBytes_;
        std::memset(alpha, 0, alphaRowBytes_);
        const unsigned low = key & 0xFF;
        const int perByte = 8 / bitDepth_;
        const unsigned mask = (1u << bitDepth_) - 1;
        for (DWORD x = 0; x < width_; ++x) {
            const int shift = 8 - bitDepth_ * (1 + static_cast<int>(x % static_cast<DWORD>(perByte)));
            const unsigned sample = (row[x / static_cast<DWORD>(perByte)] >> shift) & mask;
            // The range test is needed because the low byte of 0x10000 is 0 and would otherwise
            // turn black samples transparent.
            alpha[x] = key <= 0xFFFF && sample == low ? 0 : 255;
        }
    } else if (bitDepth_ == 8) {
        BYTE* alpha = alphaBatch_ + static_cast<size_t>(rowsInBatch_) * alphaRowBytes_;
        const unsigned low = key & 0xFF;
        for (DWORD x = 0; x < width_; ++x) alpha[x] = key <= 0xFFFF && row[x] == low ? 0 : 255;
    } else {
        BYTE* alpha = alphaBatch_ + static_cast<size_t>(rowsInBatch_) * alphaRowBytes_;
        for (DWORD x = 0; x < width_; ++x) {
            const unsigned sample = row[2 * x] << 8 | row[2 * x + 1];
            const BYTE a = sample == key ? 0 : 255;
            // Alpha has the depth of the samples, so both bytes are set, giving 0 or 65535.
            alpha[2 * x] = a;
            alpha[2 * x + 1] = a;
        }
    }
    rowMadeAlpha_ = true;
    return 1;
}

int PngImageDataFixder::FormatRgbRow(const BYTE* row)
{
    BYTE* out = colorBatch_ + static_cast<size_t>(rowsInBatch_) * colorRowBytes_;
    std::memcpy(out, row, colorRowBytes_);
    if (!hasTransparency_) return 1;
    // Index 0 plus three 16-bit fields make 7 bytes; with fewer there is no colour to compare and
    // every pixel counts as opaque.
    const bool haveKey = transparencySize_ >= 7;
    if (blend_) {
        // Pixels equal to the tRNS colour take the background colour.
        if (!haveKey) return 1;
        for (DWORD x = 0; x < width_; ++x) {
            if (bitDepth_ == 8) {
                BYTE* p = out + 3 * x;
                // At 8 bits only the low byte of each big-endian field matters, hence indexes 2, 4
                // and 6.
                if (p[0] == transparency_[2] && p[1] == transparency_[4] && p[2] == transparency_[6])
                    p[0] = background_[2], p[1] = background_[4], p[2] = background_[6];
            } else {
                BYTE* p = out + 6 * x;
                // At 16 bits row and entry share the same big-endian byte order, so the six bytes
                // compare and copy directly.
                if (std::memcmp(p, transparency_ + 1, 6) == 0) std::memcpy(p, background_ + 1, 6);
            }
        }
        return 1;
    }
    BYTE* alpha = alphaBatch_ + static_cast<size_t>(rowsInBatch_) * alphaRowBytes_;
    if (bitDepth_ == 8) {
        for (DWORD x = 0; x < width_; ++x) {
            const BYTE* p = row + 3 * x;
            const bool clear = haveKey && p[0] == transparency_[2] && p[1] == transparency_[4] && p[2] == transparency_[6];
            alpha[x] = clear ? 0 : 255;
        }
    } else {
        for (DWORD x = 0; x < width_; ++x) {
            const BYTE* p = row + 6 * x;
            const bool clear = haveKey && std::memcmp(p, transparency_ + 1, 6) == 0;
            alpha[2 * x] = alpha[2 * x + 1] = clear ? 0 : 255;
        }
    }
    rowMadeAlpha_ = true;
    return 1;
}

int PngImageDataFixder::FormatPaletteRow(const BYTE* row)
{
    const PngImageAdditionalInfo* add = info_->additional;
    const DWORD entries = add->palette != nullptr ? static_cast<DWORD>(add->paletteCount) : 0;
    BYTE* out = colorBatch_ + static_cast<size_t>(rowsInBatch_) * colorRowBytes_;
    BYTE* alpha = hasTransparency_ && !blend_ ? alphaBatch_ + static_cast<size_t>(rowsInBatch_) * alphaRowBytes_ : nullptr;
    // The background is itself a palette index. One outside the palette turns blending off for the
    // row, so bg never points past the entries.
    const bool blendPixels = hasTransparency_ && blend_ && background_[1] < entries;
    const BYTE* bg = blendPixels ? add->palette + 3 * background_[1] : nullptr;
    // One alpha byte per leading palette entry: a stored size of 3 covers indexes 0 and 1, and
    // higher indexes are opaque.
    const DWORD alphaEntries = transparencySize_ > 0 ? transparencySize_ - 1 : 0;
    const int perByte = 8 / bitDepth_;
    const unsigned mask = (1u << bitDepth_) - 1;
    for (DWORD x = 0; x < width_; ++x) {
        const int shift = 8 - bitDepth_ * (1 + static_cast<int>(x % static_cast<DWORD>(perByte)));
        const DWORD index = (row[x / static_cast<DWORD>(perByte)] >> shift) & mask;
        // An index beyond the palette gives black rather than a read past it.
        if (index < entries) std::memcpy(out + 3 * x, add->palette + 3 * index, 3);
        else std::memset(out + 3 * x, 0, 3);
        const BYTE a = index < alphaEntries ? transparency_[1 + index] : 255;
        if (alpha != nullptr) alpha[x] = a;
        // The colour was written to out just above, so the blend reads it back from there and
        // overwrites it in place.
        if (blendPixels)
            for (int k = 0; k < 3; ++k)
                out[3 * x + static_cast<DWORD>(k)] =
                    static_cast<BYTE>(BlendOverBackground(bg[k], out[3 * x + static_cast<DWORD>(k)], a, 255));
    }
    rowMadeAlpha_ = alpha != nullptr;
    return 1;
}

int PngImageDataFixder::FormatAlphaRow(const BYTE* row)
{
    const DWORD bytesPerSample = bitDepth_ == 16 ? 2 : 1;
    const DWORD colourBytes = (colorType_ == 6 ? 3 : 1) * bytesPerSample;
    // Alpha follows the colour samples of each pixel. Type 6 at 16 bits has 6 + 2 = 8 bytes per
    // pixel.
    const DWORD pixelBytes = colourBytes + bytesPerSample;
    BYTE* out = colorBatch_ + static_cast<size_t>(rowsInBatch_) * colorRowBytes_;
    if (blend_) {
        // Over the bKGD grey or colour: per channel the low byte of each
        // 16-bit field at 8 bits, both bytes at 16.
        const unsigned m = bitDepth_ == 16 ? 65535 : 255;
        const int channels = colorType_ == 6 ? 3 : 1;
        for (DWORD x = 0; x < width_; ++x) {
            const BYTE* p = row + x * pixelBytes;
            BYTE* o = out + x * colourBytes;
            const unsigned a = bitDepth_ == 16 ? (p[colourBytes] << 8 | p[colourBytes + 1]) : p[colourBytes];
            for (int c = 0; c < channels; ++c) {
                // Channel c uses bytes 1 + 2c and 2 + 2c; blue, c = 2, is at 5 and 6.
                const unsigned field = background_[1 + 2 * c] << 8 | background_[2 + 2 * c];
                if (bitDepth_ == 16) {
                    const unsigned v = BlendOverBackground(field, p[2 * c] << 8 | p[2 * c + 1], a, m);
                    o[2 * c] = static_cast<BYTE>(v >> 8);
                    o[2 * c + 1] = static_cast<BYTE>(v);
                } else {
                    o[c] = static_cast<BYTE>(BlendOverBackground(field & 0xFF, p[c], a, m));
                }
            }
        }
        return 1;
    }
    BYTE* alpha = alphaBatch_ + static_cast<size_t>(rowsInBatch_) * alphaRowBytes_;
    for (DWORD x = 0; x < width_; ++x) {
        const BYTE* p = row + x * pixelBytes;
        // Separates the interleaved pixel without changing a value, so alpha keeps the depth of
        // the colour samples.
        std::memcpy(out + x * colourBytes, p, colourBytes);
        std::memcpy(alpha + x * bytesPerSample, p + colourBytes, bytesPerSample);
    }
    rowMadeAlpha_ = true;
    return 1;
}

// Mixes two samples by alpha a out of a maximum m. Each share is rounded down on its own:
// background 100, pixel 200, a = 128, m = 255 give 49 + 100 = 149. The two early returns keep
// fully clear and fully opaque pixels exact.
unsigned PngImageDataFixder::BlendOverBackground(unsigned background, unsigned pixel, unsigned a, unsigned m)
{
    if (a == 0) return background;
    if (a >= m) return pixel;
    return static_cast<unsigned>(uint64_t{background} * (m - a) / m + uint64_t{pixel} * a / m);
}

// Writes out whichever batch is full, or partly filled after the last row. It expects the counters
// to include the row just formatted. A sink that accepts fewer bytes than offered ends the decode
// with 3; a null sink just discards the lines.
int PngImageDataFixder::FlushBatches()
{
    const bool lastRow = rowsLeft_ == 0;
    if (rowsInBatch_ == rowsPerBatch_ || lastRow) {
        const DWORD bytes = rowsInBatch_ * colorRowBytes_;
        if (colorSink_ != nullptr && static_cast<DWORD>(colorSink_->WriteLines(colorBatch_, static_cast<int>(bytes))) != bytes)
            return 3;
        if (rowMadeAlpha_ && !separateAlphaBatch_ && alphaSink_ != nullptr) {
            const DWORD alphaBytes = rowsInBatch_ * alphaRowBytes_;
            if (static_cast<DWORD>(alphaSink_->WriteLines(alphaBatch_, static_cast<int>(alphaBytes))) != alphaBytes)
                return 3;
        }
        // Reset only after the alpha write, which takes its byte count from the same counter.
        rowsInBatch_ = 0;
    }
    // Runs on its own counters, so a call may write alpha lines without colour lines or the
    // reverse.
    if (separateAlphaBatch_ && (alphaRowsInBatch_ == alphaRowsPerBatch_ || alphaRowsLeft_ == 0)) {
        const DWORD alphaBytes = alphaRowsInBatch_ * alphaRowBytes_;
        if (alphaSink_ != nullptr &&
            static_cast<DWORD>(alphaSink_->WriteLines(alphaBatch_, static_cast<int>(alphaBytes))) != alphaBytes)
            return 3;
        alphaRowsInBatch_ = 0;
    }
    return 1;
}

int PngImageDataFixder::FormatRow(DWORD rowBytes, const BYTE* row)
{
    if (info_ == nullptr) return 3;
    if (info_->additional == nullptr) return kImageDecodeNoObject;
    if (firstRow_) {
        const int r = BeginImage(rowBytes);
        if (r != 1) return r;
    }
    // Data beyond the rows the header declared is not formatted.
    if (rowsLeft_ <= 0) return 1;

    // Set anew by the row method; a value left from an earlier row would make the flush and the
    // info update below act on alpha that this row did not produce.
    rowMadeAlpha_ = false;
    int r;
    switch (colorType_) {
    case 0: r = FormatGrayRow(row); break;
    case 2: r = FormatRgbRow(row); break;
    case 3: r = FormatPaletteRow(row); break;
    case 4:
    case 6: r = FormatAlphaRow(row); break;
    default: return 3;
    }
    if (r != 1) return r;
    // Counted after formatting, because the row methods use the old value as the position of the
    // current row, and before the flush, which needs the new one.
    ++rowsInBatch_;
    --rowsLeft_;
    if (separateAlphaBatch_) {
        ++alphaRowsInBatch_;
        --alphaRowsLeft_;
    }
    if (const int f = FlushBatches(); f != 1) return f;

    if (blend_ && (colorType_ == 4 || colorType_ == 6)) {
        // The alpha channel has been blended away, so the record now describes plain grey or
        // colour output.
        info_->hasAlpha = 0;
        info_->channels = colorType_ == 4 ? 1 : 3;
    }
    if (rowMadeAlpha_ && colorType_ != 4 && colorType_ != 6) {
        // Here alpha came from the transparency entry and not from the pixel data, so the record
        // gains one channel: grey becomes 2, colour and palette become 4.
        info_->hasAlpha = 1;
        info_->channels = colorType_ == 0 ? 2 : 4;
        if (colorType_ == 0 && bitDepth_ < 8) {
            // Packed grey has samples of fewer than 8 bits while its alpha lines use a full byte
            // per pixel, so the alpha depth is recorded separately.
            info_->alphaBits = 8;
            info_->alphaSampleType = 1;
        }
    }
    return 1;
}
