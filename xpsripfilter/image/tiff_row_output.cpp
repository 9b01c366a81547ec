/*
 * Converts each decoded row to the output layout inside a batch buffer and passes full batches to
 * the sinks. WriteRow undoes the predictor, then picks the palette, gray or colour path;
 * WriteYCbCrRows expands subsampled blocks and converts them itself. Either way a row goes through
 * Prepare, which fixes row sizes and batch size on its first success, then is written at the
 * current slot, then Commit counts it and flushes when due. The slots depend on the counters these
 * two keep, so the order matters. A result of 1 means go on; other values end the row with an
 * error.
 */
#include "xpsripfilter/image/tiff_row_output.h"

#include <cstring>

namespace {

// Bounds the colour batch at 131072 bytes; a single row longer than that still gets a batch of one
// row. The alpha batch follows the same row count.
constexpr uint32_t kBatchBytes = 0x20000;

// Row bytes of the stored layout, as the strip loops size their rows.
uint32_t StoredRowBytes(const TiffFieldBlock& f) { return TiffRowBytes(f); }

// Reverses the bytes of each sample in place. Sizes other than 2 and 4 leave the data alone, and
// the loop bounds leave an incomplete last sample untouched.
void SwapSamples(BYTE* p, uint32_t length, uint32_t sampleBytes)
{
    if (sampleBytes == 2) {
        for (uint32_t i = 0; i + 1 < length; i += 2) std::swap(p[i], p[i + 1]);
    } else if (sampleBytes == 4) {
        for (uint32_t i = 0; i + 3 < length; i += 4) {
            std::swap(p[i], p[i + 3]);
            std::swap(p[i + 1], p[i + 2]);
        }
    }
}

BYTE Clamp255(int32_t v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// Each row starts afresh, because its first pixel is stored as a plain value and not as a
// difference. A tail shorter than rowBytes is not touched.
void TiffUndoHorizontalPredictor(BYTE* data, uint32_t length, uint32_t rowBytes, bool little, const TiffFieldBlock& f)
{
    // With a zero step the loop below would never advance.
    if (rowBytes == 0) return;
    const uint32_t spp = f.samplesPerPixel;
    for (uint32_t start = 0; start + rowBytes <= length; start += rowBytes) {
        BYTE* row = data + start;
        switch (f.bitsPerSample) {
        case 1:
            // Running exclusive-or from the most significant bit down, per byte.
            for (uint32_t i = 0; i < rowBytes; ++i) {
                uint32_t b = row[i];
                // For example 0x80 becomes 0xC0, then 0xF0, then 0xFF: one set difference bit
                // turns on all the bits after it.
                b ^= b >> 1;
                b ^= b >> 2;
                b ^= b >> 4;
                row[i] = static_cast<BYTE>(b);
            }
            break;
        case 4: {
            // Two samples share a byte, so a width of 5 needs 3 bytes; the cap keeps the loop
            // inside the row.
            const uint32_t n = (f.imageWidth + 1) / 2 < rowBytes ? (f.imageWidth + 1) / 2 : rowBytes;
            uint32_t left = 0;
            for (uint32_t i = 0; i < n; ++i) {
                // The sum wraps at 16, and left carries the low sample into the next byte. Bytes
                // 0x12 0x31 become 0x13 0x67: 1, 1+2=3, 3+3=6, 6+1=7.
                const uint32_t hi = ((row[i] >> 4) + left) & 15;
                const uint32_t lo = ((row[i] & 15) + hi) & 15;
                row[i] = static_cast<BYTE>((hi << 4) | lo);
                left = lo;
            }
            break;
        }
        case 8:
            // Runs forward because row[i - spp] must already be restored. Sums wrap at 256:
            // one-sample values 10, 5, 250 become 10, 15, 9.
            for (uint32_t i = spp; i < rowBytes; ++i) row[i] = static_cast<BYTE>(row[i] + row[i - spp]);
            break;
        case 16:
            for (uint32_t i = 2 * spp; i + 1 < rowBytes; i += 2) {
                // The sum is stored in the byte order it was read in, since the swap to big-endian
                // comes later in WriteRow or WriteGray.
                const uint32_t v = TiffU16(row + i, little) + TiffU16(row + i - 2 * spp, little);
                if (little) {
                    row[i] = static_cast<BYTE>(v);
                    row[i + 1] = static_cast<BYTE>(v >> 8);
                } else {
                    TiffPutBe16(row + i, v);
                }
            }
            break;
        default:
            break;
        }
    }
}

// Derives the four factors as integers scaled by 1024. The default weights give cr 1436, cb 1815,
// gb 352 and gr 731.
TiffYCbCrCoefficients::TiffYCbCrCoefficients(const TiffFieldBlock& f)
{
    const uint32_t* c = f.yCbCrCoefficients;
    double lr = 0.299, lg = 0.587, lb = 0.114;
    // A zero denominator (or a zero LumaGreen) leaves nothing to convert
    // with; the defaults stand in, as for an absent tag.
    if (c[0] != 0 && c[1] != 0 && c[2] != 0 && c[3] != 0 && c[5] != 0) {
        lr = static_cast<double>(c[0]) / c[1];
        lg = static_cast<double>(c[2]) / c[3];
        lb = static_cast<double>(c[4]) / c[5];
    }
    auto fix = [](double v) {
        v = v * 1024.0 + 0.5;
        // Keeps (sample - 128) x coefficient inside 32 bits for odd ratios.
        if (v > 1048576.0) v = 1048576.0;
        // The limit stands for a factor of 1024; times a chroma offset of at most 128 it gives
        // 134217728, well below 2^31.
        if (v < -1048576.0) v = -1048576.0;
        return static_cast<int32_t>(v);
    };
    cr = fix(2 - 2 * lr);
    cb = fix(2 - 2 * lb);
    gb = fix((2 - 2 * lb) * lb / lg);
    gr = fix((2 - 2 * lr) * lr / lg);
}

// Chroma is centred on 128 and the shift by 10 removes the factor scale. With default factors, Y
// 100, Cb 128, Cr 228 gives red 100+140=240, green 100-71=29 and blue 100.
void TiffConvertYCbCrRow(const BYTE* ycc, BYTE* rgb, uint32_t width, const TiffYCbCrCoefficients& k)
{
    for (uint32_t x = 0; x < width; ++x, ycc += 3, rgb += 3) {
        const int32_t y = ycc[0], cb = ycc[1] - 128, cr = ycc[2] - 128;
        rgb[0] = Clamp255(y + ((cr * k.cr) >> 10));
        rgb[1] = Clamp255(y - ((cr * k.gr) >> 10) - ((cb * k.gb) >> 10));
        rgb[2] = Clamp255(y + ((cb * k.cb) >> 10));
    }
}

// The first success fixes the row sizes for the whole image; a later row of another size gets 0,
// because the slots are computed from the stored sizes. The fields are set only after the
// allocations succeed, so a failure (-1) leaves the object fresh.
int TiffImageDataFixder::Prepare(uint32_t colourRowBytes, uint32_t alphaRowBytes, uint32_t imageLength)
{
    if (!fresh_) return colourRowBytes == colourRowBytes_ && alphaRowBytes == alphaRowBytes_ ? 1 : 0;
    if (colourRowBytes == 0 || imageLength == 0) return 0;
    uint64_t rows = imageLength;
    // A small image fits in one batch. Otherwise 100 rows of 6000 bytes go out 21 at a time, and a
    // row of 200000 bytes goes alone. The product is taken in 64 bits so that it cannot wrap.
    if (uint64_t{colourRowBytes} * imageLength > kBatchBytes) rows = colourRowBytes > kBatchBytes ? 1 : kBatchBytes / colourRowBytes;
    if (!colourBatch_.Allocate(rows * colourRowBytes)) return -1;
    if (alphaRowBytes != 0 && !alphaBatch_.Allocate(rows * alphaRowBytes)) return -1;
    colourRowBytes_ = colourRowBytes;
    alphaRowBytes_ = alphaRowBytes;
    rowsPerBatch_ = static_cast<uint32_t>(rows);
    rowsInBatch_ = 0;
    rowsRemaining_ = imageLength;
    fresh_ = false;
    return 1;
}

// Call once for each row written to the slots, and only while rows remain, or the counter would
// wrap; both public write methods test this first.
int TiffImageDataFixder::Commit(ImageLineSink* colour, ImageLineSink* alpha)
{
    ++rowsInBatch_;
    --rowsRemaining_;
    // The last image row flushes a batch that is only partly filled.
    if (rowsInBatch_ < rowsPerBatch_ && rowsRemaining_ != 0) return 1;
    const uint32_t n = rowsInBatch_;
    rowsInBatch_ = 0;
    const uint64_t colourBytes = uint64_t{n} * colourRowBytes_;
    // A missing colour sink counts as a short write, whereas a missing alpha sink merely drops the
    // alpha rows.
    if (colour == nullptr || colour->WriteLines(colourBatch_.get(), static_cast<int>(colourBytes)) != static_cast<int>(colourBytes))
        return kTiffShortWrite;
    if (alphaRowBytes_ != 0 && alpha != nullptr) {
        const uint64_t alphaBytes = uint64_t{n} * alphaRowBytes_;
        if (alpha->WriteLines(alphaBatch_.get(), static_cast<int>(alphaBytes)) != static_cast<int>(alphaBytes))
            return kTiffShortWrite;
    }
    return 1;
}

int TiffImageDataFixder::WriteRow(BYTE* data, uint32_t length, bool little, ImageLineSink* colour, ImageLineSink* alpha,
                                  const TiffFieldBlock& f)
{
    if (!fresh_ && rowsRemaining_ == 0) return 1;  // rows beyond the image length
    // Must come before any byte swap or sample split, since the differences run between samples as
    // stored.
    if (f.predictor == 2 && f.compression == 5) TiffUndoHorizontalPredictor(data, length, StoredRowBytes(f), little, f);
    if (f.pixelModel == kTiffModelPalette) return WritePalette(data, f, colour);
    if (f.photometric == 0 || f.photometric == 1) return WriteGray(data, length, little, colour, alpha, f);
    // Gray rows have already returned: WriteGray swaps its own samples, and a second swap would
    // undo the first.
    if (little && (f.bitsPerSample == 16 || f.bitsPerSample == 32) && length % (f.bitsPerSample / 8) == 0)
        SwapSamples(data, length, f.bitsPerSample / 8);
    return WriteColor(data, length, colour, alpha, f);
}

int TiffImageDataFixder::WritePalette(const BYTE* data, const TiffFieldBlock& f, ImageLineSink* colour)
{
    const uint32_t bits = f.bitsPerSample;
    if (bits != 1 && bits != 4 && bits != 8) return kTiffUnsupported;
    // The map holds all reds, then all greens, then all blues, so 4 bits means 16 entries in each
    // part and 48 values in all.
    const uint32_t n = 1u << bits;
    // Every index the depth can hold must have its entry.
    if (f.colorMap == nullptr || f.colorMapCount < 3 * n) return kTiffUnsupported;
    // Three 16-bit values per pixel; the 64-bit product keeps a large width from wrapping before
    // the limit is checked.
    const uint64_t rowBytes = uint64_t{f.imageWidth} * 6;
    if (rowBytes > kTiffMaxRowBytes) return kTiffUnsupported;
    if (int r = Prepare(static_cast<uint32_t>(rowBytes), 0, f.imageLength); r != 1) return r;
    const uint16_t* red = f.colorMap;
    const uint16_t* green = red + n;
    const uint16_t* blue = green + n;
    BYTE* out = ColourSlot();
    for (uint32_t x = 0; x < f.imageWidth; ++x, out += 6) {
        uint32_t index;
        // Packed indexes start at the high end of a byte: at 4 bits pixel 3 is the low half of
        // data[1], at 1 bit pixel 10 is bit 5 of data[1].
        if (bits == 8) index = data[x];
        else if (bits == 4) index = (data[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        else index = (data[x >> 3] >> (7 - (x & 7))) & 1;
        TiffPutBe16(out, red[index]);
        TiffPutBe16(out + 2, green[index]);
        TiffPutBe16(out + 4, blue[index]);
    }
    return Commit(colour, nullptr);
}

int TiffImageDataFixder::WriteGray(BYTE* data, uint32_t length, bool little, ImageLineSink* colour, ImageLineSink* alpha,
                                   const TiffFieldBlock& f)
{
    const bool withAlpha = f.extraSamples != -1;
    // Gray and alpha samples have the same size, so each takes exactly half of the row.
    const uint32_t colourBytes = withAlpha ? length / 2 : length;
    if (withAlpha && (length & 1) != 0) return 0;
    // The row output keeps only whole bytes of gray beside whole bytes of
    // alpha; sub-byte gray with alpha has no such split.
    if (withAlpha && f.bitsPerSample != 8 && f.bitsPerSample != 16) return kTiffUnsupported;
    if (int r = Prepare(colourBytes, withAlpha ? colourBytes : 0, f.imageLength); r != 1) return r;
    if (little && f.bitsPerSample == 16 && (length & 1) == 0) SwapSamples(data, length, 2);
    // Flipping every bit turns v into the maximum minus v at any depth, packed bits included, so
    // 0x1234 becomes 0xEDCB. Alpha is never flipped.
    const BYTE invert = f.photometric == 0 ? 0xFF : 0x00;
    BYTE* out = ColourSlot();
    if (!withAlpha) {
        for (uint32_t i = 0; i < length; ++i) out[i] = data[i] ^ invert;
        return Commit(colour, alpha);
    }
    BYTE* a = AlphaSlot();
    if (f.bitsPerSample == 8) {
        for (uint32_t i = 0; i < colourBytes; ++i) {
            out[i] = data[2 * i] ^ invert;
            a[i] = data[2 * i + 1];
        }
    } else {
        // Four input bytes make a pixel, two of gray then two of alpha; i = 2 reads data[4] to
        // data[7].
        for (uint32_t i = 0; i + 1 < colourBytes; i += 2) {
            out[i] = data[2 * i] ^ invert;
            out[i + 1] = data[2 * i + 1] ^ invert;
            a[i] = data[2 * i + 2];
            a[i + 1] = data[2 * i + 3];
        }
    }
    return Commit(colour, alpha);
}

int TiffImageDataFixder::WriteColor(BYTE* data, uint32_t length, ImageLineSink* colour, ImageLineSink* alpha,
                                    const TiffFieldBlock& f)
{
    if (length == 0 || data == nullptr) return 0;
    const uint32_t bits = f.bitsPerSample;
    if (bits != 8 && bits != 16) return kTiffUnsupported;
    if (f.extraSamples == -1) {
        if (int r = Prepare(length, 0, f.imageLength); r != 1) return r;
        std::memcpy(ColourSlot(), data, length);
        return Commit(colour, alpha);
    }
    // Colour samples per pixel, not counting the one alpha sample that follows them. Combinations
    // not listed here are refused.
    uint32_t c;
    const uint32_t spp = f.samplesPerPixel;
    if (f.pixelModel == kTiffModelRgb && spp == 4) c = 3;
    else if (f.pixelModel == kTiffModelCmyk && spp == 5) c = 4;
    else if (f.pixelModel == kTiffModelLab && spp == 2) c = 1;
    else if (f.pixelModel == kTiffModelLab && spp == 4) c = 3;
    else return kTiffUnsupported;
    const uint32_t sampleBytes = bits / 8;
    const uint32_t pixelBytes = (c + 1) * sampleBytes;
    if (length % pixelBytes != 0) return 0;
    const uint32_t pixels = length / pixelBytes;
    if (int r = Prepare(pixels * c * sampleBytes, pixels * sampleBytes, f.imageLength); r != 1) return r;
    BYTE* out = ColourSlot();
    BYTE* a = AlphaSlot();
    // Only RGB with extraSamples 1 is divided by alpha: at 8 bits, sample 64 with alpha 128
    // becomes 64*255/128 = 127. Zero alpha gives 0 and avoids the division.
    const bool unpremultiply = f.pixelModel == kTiffModelRgb && f.extraSamples == 1;
    for (uint32_t p = 0; p < pixels; ++p) {
        const BYTE* in = data + size_t{p} * pixelBytes;
        if (sampleBytes == 1) {
            const uint32_t alphaValue = in[c];
            for (uint32_t s = 0; s < c; ++s)
                out[s] = unpremultiply ? static_cast<BYTE>(alphaValue == 0 ? 0 : in[s] * 255u / alphaValue) : in[s];
            a[0] = in[c];
        } else {
            // Read as big-endian, because WriteRow has already swapped little-endian rows.
            const uint32_t alphaValue = TiffU16(in + 2 * c, false);
            for (uint32_t s = 0; s < c; ++s) {
                uint32_t v = TiffU16(in + 2 * s, false);
                // The largest product, 65535*65535 = 4294836225, still fits in 32 unsigned bits.
                if (unpremultiply) v = alphaValue == 0 ? 0 : (v * 65535u / alphaValue) & 0xFFFF;
                TiffPutBe16(out + 2 * s, v);
            }
            a[0] = in[2 * c];
            a[1] = in[2 * c + 1];
        }
        out += c * sampleBytes;
        a += sampleBytes;
    }
    return Commit(colour, alpha);
}

int TiffImageDataFixder::WriteYCbCrRows(uint32_t rowsLeftInStrip, const BYTE* data, uint32_t length, BYTE* work,
                                        uint32_t workSize, ImageLineSink* colour, const TiffFieldBlock& f)
{
    if (!fresh_ && rowsRemaining_ == 0) return 1;
    uint32_t stored = 0, workBytes = 0;
    if (!TiffYCbCrBlockSizes(f, &stored, &workBytes)) return kTiffUnsupported;
    if (length != stored || workSize < workBytes) return kTiffBadYCbCrSize;
    // A block stores h*v luma bytes, then one Cb and one Cr. With 2 by 2, 6 stored bytes become 4
    // pixels, or 12 work bytes.
    const uint32_t h = f.SubsamplingH(), v = f.SubsamplingV();
    const uint32_t blocks = workBytes / (h * v * 3);
    const uint32_t stride = blocks * h * 3;
    const BYTE* in = data;
    for (uint32_t b = 0; b < blocks; ++b, in += h * v + 2) {
        const BYTE cb = in[h * v], cr = in[h * v + 1];
        for (uint32_t row = 0; row < v; ++row) {
            BYTE* out = work + size_t{row} * stride + size_t{b} * h * 3;
            for (uint32_t col = 0; col < h; ++col, out += 3) {
                out[0] = in[row * h + col];
                out[1] = cb;
                out[2] = cr;
            }
        }
    }
    // Here the differences are undone after unpacking, over full work rows of three samples per
    // pixel, not on the stored blocks.
    if (f.predictor == 2 && f.compression == 5) {
        TiffFieldBlock unpacked = f;
        unpacked.samplesPerPixel = 3;
        TiffUndoHorizontalPredictor(work, workBytes, stride, false, unpacked);
    }
    // Sized by the image width and not by stride, so pixels that only fill up the last block are
    // left behind in work.
    const uint64_t rgbBytes = uint64_t{f.imageWidth} * 3;
    if (int r = Prepare(static_cast<uint32_t>(rgbBytes), 0, f.imageLength); r != 1) return r;
    const TiffYCbCrCoefficients k(f);
    // The last blocks of a strip may hold fewer real rows: with v = 4 and one row left, only one
    // is delivered.
    const uint32_t rows = rowsLeftInStrip < v ? rowsLeftInStrip : v;
    for (uint32_t row = 0; row < rows && rowsRemaining_ != 0; ++row) {
        TiffConvertYCbCrRow(work + size_t{row} * stride, ColourSlot(), f.imageWidth, k);
        if (int r = Commit(colour, nullptr); r != 1) return r;
    }
    return 1;
}
