/*
 * Decodes JPEG-compressed TIFF data along several paths and passes the pixels to line sinks.
 * Interchange and new-style streams go to JpegDecoder through a forwarding sink that caps and
 * checks the byte count. Old-style strips, whose tables lie at file offsets, are entropy-decoded
 * and reconstructed here, then leave row by row through TiffImageDataFixder. Init must run first,
 * because it stores the reader, sinks, fields and abort flag that the paths use. They share one
 * reader and position it before decoding; a result other than 1 ends the decode.
 */
#include "xpsripfilter/image/tiff_jpeg.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "xpsripfilter/image/jpeg_decoder.h"
#include "xpsripfilter/image/jpeg_tables.h"
#include "xpsripfilter/image/tiff_row_output.h"

namespace {

// Receives the JPEG decoder's lines of one strip (or of the whole image)
// and passes them on: whole to the colour sink, or split 3 + 1 into colour
// and alpha for images with an extra sample. It takes no more than the rows
// it was opened for.
class TiffJpegForwardSink final : public ImageLineSink {
public:
    // The base class gets the total and the line size in bytes: 100 rows of 200 three-byte pixels
    // make 60000 and 600. The products are 32-bit, so the caller must make sure that the total
    // fits.
    TiffJpegForwardSink(uint32_t rows, uint32_t pixelBytes, uint32_t width, ImageLineSink* colour, ImageLineSink* alpha,
                        bool split)
        : ImageLineSink(rows * pixelBytes * width, pixelBytes * width), pixelBytes_(pixelBytes), colour_(colour),
          alpha_(alpha), split_(split)
    {
    }

    // Count is in bytes, not lines. After a failure further data is refused, so the first failure
    // code is the one that RunJpeg sees.
    int WriteLines(const BYTE* bytes, int count) override
    {
        if (count <= 0 || failed_ != 1) return 0;
        const uint32_t missing = totalBytes_ - taken_;
        // Surplus is cut off: with 600 bytes missing, a delivery of 1200 passes on 600, and later
        // ones return 0. A frame taller than its strip thus cannot spill into the next strip's
        // rows.
        const uint32_t n = static_cast<uint32_t>(count) < missing ? static_cast<uint32_t>(count) : missing;
        if (n == 0) return 0;
        if (!split_) {
            if (colour_->WriteLines(bytes, static_cast<int>(n)) != static_cast<int>(n)) return Fail();
        } else {
            // Splitting relies on deliveries of whole four-byte pixels, since a remainder would be
            // counted in taken_ but reach neither sink.
            const uint32_t pixels = n / pixelBytes_;
            try {
                colourPart_.resize(size_t{pixels} * 3);
                alphaPart_.resize(pixels);
            } catch (const std::bad_alloc&) {
                return Fail(kImageDecodeNoBuffer);
            }
            for (uint32_t p = 0; p < pixels; ++p) {
                std::memcpy(&colourPart_[size_t{p} * 3], bytes + size_t{p} * 4, 3);
                alphaPart_[p] = bytes[size_t{p} * 4 + 3];
            }
            if (colour_->WriteLines(colourPart_.data(), static_cast<int>(pixels * 3)) != static_cast<int>(pixels * 3))
                return Fail();
            // Without an alpha sink the fourth sample is dropped and the colour still goes
            // through.
            if (alpha_ != nullptr && alpha_->WriteLines(alphaPart_.data(), static_cast<int>(pixels)) != static_cast<int>(pixels))
                return Fail();
        }
        // Counted only after the sinks have accepted the data, so Complete cannot report bytes
        // that were refused.
        taken_ += n;
        return static_cast<int>(n);
    }

    bool Complete() const { return taken_ == totalBytes_; }
    int Failure() const { return failed_; }

private:
    int Fail(int code = kTiffShortWrite)
    {
        failed_ = code;
        return 0;
    }

    uint32_t pixelBytes_;
    ImageLineSink* colour_;
    ImageLineSink* alpha_;
    bool split_;
    uint32_t taken_ = 0;
    // Holds 1 while nothing has failed, the same value as a successful result, and otherwise the
    // code to return.
    int failed_ = 1;
    std::vector<BYTE> colourPart_, alphaPart_;
};

// Runs one JPEG stream from the reader's position into the sink; 1 when it
// decoded a frame of the expected width and components and filled the sink.
int RunJpeg(ImageStreamReader* reader, int kind, TiffJpegForwardSink* sink, uint32_t width, uint32_t components,
            const ImageAbortFlag* stop)
{
    if (stop->IsSet()) return kImageDecodeAborted;
    std::unique_ptr<JpegDecoder> decoder(new (std::nothrow) JpegDecoder);
    if (!decoder) return kImageDecodeNoObject;
    decoder->SetSource(reader, kind);
    decoder->SetLineSink(sink);
    IDecodedImageInformation* info = nullptr;
    const int r = decoder->Decode(&info);
    // Takes ownership at once, so the information object is freed on each of the returns below.
    std::unique_ptr<IDecodedImageInformation> owned(info);
    // Checked before the decoder's own result, because a refused write may also make the decoder
    // fail, and the sink's code names the real cause.
    if (sink->Failure() != 1) return sink->Failure();
    if (r != 1) return r;
    if (static_cast<uint32_t>(owned->GetWidth()) != width || static_cast<uint32_t>(owned->GetChannels()) != components)
        return 0;
    // A frame with too few rows decodes without error but leaves the sink unfilled, which counts
    // as failure here.
    return sink->Complete() ? 1 : 0;
}

}  // namespace

namespace {

// Inverse DCT of one dequantised block, rows then columns, in 32-bit
// integers with 10 fractional bits: each pass pre-scales its inputs by the
// AAN factors (cos(k pi / 16) / 2, and 1 / (2 sqrt 2) for k = 0), so that
// the butterflies need only four constants.
constexpr int32_t kPrescale[8] = {362, 502, 473, 426, 362, 284, 196, 100};
// These are sqrt 2, 1.8478, 1.0824 and 2.6131 multiplied by 1024 and rounded, to match the shift
// by 10 in Mul.
constexpr int32_t kSqrt2 = 1448, kC1847 = 1892, kC1082 = 1108, kC2613 = 2676;

// The product is formed in 64 bits before the shift, and the result rounds down: Mul(100, kSqrt2)
// = 144800 >> 10 = 141.
inline int32_t Mul(int32_t a, int32_t c) { return static_cast<int32_t>((static_cast<int64_t>(a) * c) >> 10); }

// `shift` drops the pre-scale's fraction: the row pass keeps three more
// bits, which the column pass's rounding removes.
void Idct1D(const int32_t* in, int stride, int32_t* out, int outStride, int shift)
{
    int32_t t[8];
    for (int k = 0; k < 8; ++k) t[k] = static_cast<int32_t>((static_cast<int64_t>(in[k * stride]) * kPrescale[k]) >> shift);
    // Inputs 0, 2, 4 and 6 form the even half, which is the same for an output and its mirror
    // image; the odd half below changes sign between the two.
    int32_t tmp10 = t[0] + t[4], tmp11 = t[0] - t[4];
    int32_t tmp13 = t[2] + t[6], tmp12 = Mul(t[2] - t[6], kSqrt2) - tmp13;
    const int32_t e0 = tmp10 + tmp13, e3 = tmp10 - tmp13, e1 = tmp11 + tmp12, e2 = tmp11 - tmp12;
    const int32_t z13 = t[5] + t[3], z10 = t[5] - t[3], z11 = t[1] + t[7], z12 = t[1] - t[7];
    const int32_t o7 = z11 + z13;
    tmp11 = Mul(z11 - z13, kSqrt2);
    const int32_t z5 = Mul(z10 + z12, kC1847);
    tmp10 = Mul(z12, kC1082) - z5;
    tmp12 = z5 - Mul(z10, kC2613);
    // Each odd term is built from the one before it (o7, o6, o5, o4), so these declarations cannot
    // be reordered.
    const int32_t o6 = tmp12 - o7, o5 = tmp11 - o6, o4 = tmp10 + o5;
    out[0] = e0 + o7;
    out[7 * outStride] = e0 - o7;
    out[1 * outStride] = e1 + o6;
    out[6 * outStride] = e1 - o6;
    out[2 * outStride] = e2 + o5;
    out[5 * outStride] = e2 - o5;
    // The middle pair has its signs the other way round from the pairs above: o4 is added to
    // output 4 and subtracted from output 3.
    out[4 * outStride] = e3 + o4;
    out[3 * outStride] = e3 - o4;
}

// The results are centred on zero, and the caller adds 128. For a block with only DC 80, the row
// pass gives 80 * 362 >> 7 = 226, the column pass 226 * 362 >> 10 = 79, and the rounding (79 + 4)
// >> 3 = 10, which is 80 / 8.
void InverseDct(const int32_t* coefficients, int32_t* samples)
{
    int32_t rows[64];
    for (int r = 0; r < 8; ++r) Idct1D(coefficients + 8 * r, 1, rows + 8 * r, 1, 7);
    for (int c = 0; c < 8; ++c) Idct1D(rows + c, 8, samples + c, 8, 10);
    for (int i = 0; i < 64; ++i) samples[i] = (samples[i] + 4) >> 3;
}

}  // namespace

// Working state of one old-style decode, shared by the baseline and the lossless path.
// LoadOldStyleTables replaces it whole, so nothing carries over from an earlier decode.
struct TiffJPEG::OldStyle {
    std::unique_ptr<JpegQuantTable> quant[4];
    std::unique_ptr<JpegHuffmanTable> dc[4], ac[4];
    int32_t prediction[4] = {};
    // The bit state shared by every table, moved in and out around a symbol.
    int32_t bitsLeft = 0;
    uint8_t bitByte = 0;
    // One band of each component at full resolution. Chroma is enlarged as it is stored, so the
    // planes share one stride and one index.
    std::vector<int32_t> samples[4];
    // The factors h and v stay 1 unless the image is YCbCr. Stride is the width rounded up to
    // whole MCUs, and bandRows is the height of one MCU row.
    uint32_t components = 0, h = 1, v = 1, mcusPerRow = 0, stride = 0, bandRows = 8;
    bool ycc = false;
    std::unique_ptr<TiffImageDataFixder> output;
    TiffFieldBlock outFields;
    std::vector<BYTE> row;
};

TiffJPEG::TiffJPEG() = default;
// Defined here because OldStyle is a complete type only in this translation unit.
TiffJPEG::~TiffJPEG() = default;

// Keeps the reader, sinks and flag by pointer without owning them. The field block is copied, but
// its strip arrays are still those of the caller, so they must live until decoding ends.
int TiffJPEG::Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
                   bool little, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    alpha_ = alpha;
    fields_ = fields;
    little_ = little;
    stop_ = stop;
    return 1;
}

// Treats the image as one JPEG stream at the interchange offset and ignores the strip table. The
// sink therefore spans the full image height, and no alpha is split off.
int TiffJPEG::DecodeInterchange()
{
    if (stop_->IsSet()) return kImageDecodeAborted;
    if (reader_ == nullptr || colour_ == nullptr) return 0;
    if (fields_.bitsPerSample != 8) return kTiffUnsupported;
    const uint32_t components = fields_.samplesPerPixel;
    if (components == 0 || components > 4 || uint64_t{fields_.imageWidth} * components * fields_.imageLength > 0xFFFFFFFFu)
        return kTiffUnsupported;
    if (!TiffSeek(reader_, fields_.jpegInterchangeFormat)) return 0;
    TiffJpegForwardSink sink(fields_.imageLength, components, fields_.imageWidth, colour_, nullptr, false);
    return RunJpeg(reader_, 0, &sink, fields_.imageWidth, components, stop_);
}

int TiffJPEG::DecodeNewStyle()
{
    if (reader_ == nullptr || colour_ == nullptr) return 0;
    // The JPEG decoder delivers 8-bit samples only.
    if (fields_.bitsPerSample != 8) return kTiffUnsupported;
    const uint32_t components = fields_.samplesPerPixel;
    // The mere presence of the ExtraSamples tag requests the split, even with value 0
    // (unspecified). It needs exactly four components, as the sink divides pixels 3 + 1.
    const bool split = fields_.extraSamples != -1;
    if (split && components != 4) return kTiffUnsupported;
    if (uint64_t{fields_.imageWidth} * components > kTiffMaxRowBytes) return kTiffUnsupported;
    const int kind = fields_.photometric == 2 ? 2 : 0;

    // The JPEGTables stream without its end-of-image marker.
    std::vector<BYTE> tables;
    if (fields_.jpegTablesLength > 2) {
        // The tables are read from the stream, so they must lie in it.
        if (fields_.jpegTablesOffset > reader_->streamSize ||
            reader_->streamSize - fields_.jpegTablesOffset < fields_.jpegTablesLength)
            return kTiffUnreachable;
        try {
            tables.resize(fields_.jpegTablesLength);
        } catch (const std::bad_alloc&) {
            return kImageDecodeNoBuffer;
        }
        if (int r = TiffReadAt(reader_, fields_.jpegTablesOffset, fields_.jpegTablesLength, tables.data()); r != 1) return r;
        // The last two bytes are removed without a look at their value, so 574 bytes of tables
        // leave 572. An end-of-image marker left in the middle would end the joined stream before
        // the strip's data.
        tables.resize(tables.size() - 2);
    }
    std::vector<BYTE> joined;
    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        const uint32_t rows = fields_.RowsInStrip(s);
        // Strips past the image's end hold no rows: with length 100 and 40 rows per strip, the
        // first three hold 40, 40 and 20, and a fourth is skipped.
        if (rows == 0) continue;
        // Width times components is at most 2^26 after the check above, so this 64-bit product
        // cannot wrap.
        if (uint64_t{rows} * fields_.imageWidth * components > 0xFFFFFFFFu) return kTiffUnsupported;
        TiffJpegForwardSink sink(rows, components, fields_.imageWidth, colour_, alpha_, split);
        const uint32_t offset = fields_.stripOffsets[s];
        int r;
        if (!tables.empty()) {
            // Tables, then the strip without its start-of-image marker.
            if (offset > reader_->streamSize) return 0;
            const uint32_t inStream = reader_->streamSize - offset;
            const uint32_t bytes = fields_.StripBytes(s) < inStream ? fields_.StripBytes(s) : inStream;
            // A missing byte count reads as 0 and fails here, so strips that rely on shared tables
            // need a count. The branch without tables does not use it.
            if (bytes < 2) return 0;
            try {
                joined.assign(tables.begin(), tables.end());
                // With 572 table bytes and a strip of 5000, the stream is 572 + 4998 = 5570 bytes
                // long and keeps the start marker of the tables.
                joined.resize(tables.size() + bytes - 2);
            } catch (const std::bad_alloc&) {
                return kImageDecodeNoBuffer;
            }
            // Since bytes is at least 2 and lies within the stream, offset + 2 cannot pass the
            // stream's end.
            if (int read = TiffReadAt(reader_, offset + 2, bytes - 2, joined.data() + tables.size()); read != 1) return read;
            ImageStreamReader memory(joined.data(), static_cast<DWORD>(joined.size()));
            r = RunJpeg(&memory, kind, &sink, fields_.imageWidth, components, stop_);
        } else {
            // The decoder may stop anywhere in or after a strip, so the position is set anew for
            // each one.
            if (!TiffSeek(reader_, offset)) return 0;
            r = RunJpeg(reader_, kind, &sink, fields_.imageWidth, components, stop_);
        }
        if (r != 1) return r;
    }
    return 1;
}

// Builds the tables that an ordinary JPEG stream would carry in its headers, one set per
// component. Lossless data has neither quantisation nor AC codes, so only the DC tables are
// required and loaded.
int TiffJPEG::LoadOldStyleTables(bool lossless)
{
    old_.reset(new (std::nothrow) OldStyle);
    if (!old_) return kImageDecodeNoObject;
    OldStyle& o = *old_;
    o.components = fields_.samplesPerPixel;
    if (o.components == 0 || o.components > 4) return kTiffUnsupported;
    for (uint32_t i = 0; i < o.components; ++i) {
        // Components without tables of their own have nothing to decode with.
        if (fields_.jpegDcTables[i] == 0 || (!lossless && (fields_.jpegQTables[i] == 0 || fields_.jpegAcTables[i] == 0)))
            return 0;
        if (!lossless) {
            BYTE q[64];
            if (int r = TiffReadAt(reader_, fields_.jpegQTables[i], 64, q); r != 1) return r;
            o.quant[i].reset(new (std::nothrow) JpegQuantTable);
            if (!o.quant[i]) return kImageDecodeNoObject;
            JpegQuantTable::Load(q, o.quant[i].get(), 64);
        }
        for (int kind = 0; kind < (lossless ? 1 : 2); ++kind) {
            const uint32_t at = kind == 0 ? fields_.jpegDcTables[i] : fields_.jpegAcTables[i];
            BYTE counts[16], values[256];
            if (int r = TiffReadAt(reader_, at, 16, counts); r != 1) return r;
            uint32_t total = 0;
            for (BYTE c : counts) total += c;
            // This test must precede the next read, which fills the 256-byte array: sixteen count
            // bytes can add up to 4080. A DC table has at most 17 symbols, the difference
            // categories 0 to 16.
            if (total > 256 || (kind == 0 && total > 17)) return 0;
            if (int r = TiffReadAt(reader_, at + 16, total, values); r != 1) return r;
            // The id packs class and component as in a JPEG table segment: the AC table of
            // component 2 gets 0x12.
            auto* table = new (std::nothrow) JpegHuffmanTable(reader_, (kind << 4) | static_cast<int>(i));
            if (table == nullptr) return kImageDecodeNoObject;
            (kind == 0 ? o.dc[i] : o.ac[i]).reset(table);
            // Build expects the counts indexed by code length, 1 to 16, while the file stores them
            // from index 0.
            for (int l = 0; l < 16; ++l) table->counts[l + 1] = counts[l];
            if (!table->Build(static_cast<int>(total), values)) return kImageDecodeNoBuffer;
        }
    }
    return 1;
}

// Decodes one block of component c into dequantised coefficients; 1 on success, 0 when either
// table fails to decode. The reader must stand where the previous block stopped, with the leftover
// bits in the shared state.
int TiffJPEG::DecodeOldStyleBlock(uint32_t c, int32_t* block)
{
    OldStyle& o = *old_;
    // Each table has its own bit state, but the codes follow each other without gaps. If a DC code
    // ends three bits into a byte, the AC table must start with the other five, so the state is
    // lent to the table and taken back afterwards.
    auto with = [&](JpegHuffmanTable& t, auto&& decode) {
        t.bitsLeft = o.bitsLeft;
        t.bitByte = o.bitByte;
        const int r = decode(t);
        o.bitsLeft = t.bitsLeft;
        o.bitByte = t.bitByte;
        return r;
    };
    int diff = 0;
    if (with(*o.dc[c], [&](JpegHuffmanTable& t) { return t.DecodeDifference(&diff); }) != kJpegBitsOk) return 0;
    if (with(*o.ac[c], [&](JpegHuffmanTable& t) { return t.DecodeAcBlock(block); }) != kJpegBitsOk) return 0;
    // DC values are coded as differences: 5 and then -2 give 5 and 3. The sum is kept in quantised
    // units, so it has to be stored before the block is dequantised.
    o.prediction[c] += diff;
    block[0] = o.prediction[c];
    JpegDequantizeBlock(block, *o.quant[c]);
    return 1;
}

int TiffJPEG::DecodeOldStyle()
{
    if (reader_ == nullptr || colour_ == nullptr) return 0;
    // Process 14 is lossless coding with Huffman codes and 1 is the baseline process; no others
    // are decoded.
    if (fields_.jpegProc == 14) return DecodeOldStyleLossless();
    if (fields_.jpegProc != 1) return kTiffUnsupported;
    if (int r = LoadOldStyleTables(false); r != 1) return r;
    OldStyle& o = *old_;
    o.ycc = fields_.pixelModel == kTiffModelYCbCr;
    if (o.ycc) {
        o.h = fields_.SubsamplingH();
        o.v = fields_.SubsamplingV();
        if (o.components != 3) return kTiffUnsupported;
    }
    const uint32_t mcuWidth = 8 * o.h;
    // Rounds up to whole MCUs: width 100 with h = 2 gives 16-pixel MCUs, 7 per row and a stride of
    // 112.
    o.mcusPerRow = (fields_.imageWidth + mcuWidth - 1) / mcuWidth;
    o.stride = o.mcusPerRow * mcuWidth;
    o.bandRows = 8 * o.v;
    if (uint64_t{o.stride} * o.bandRows * 4 > kTiffMaxRowBytes) return kTiffUnsupported;
    try {
        for (uint32_t c = 0; c < o.components; ++c) o.samples[c].assign(size_t{o.stride} * o.bandRows, 0);
        // Sized by the real image width, so the padding columns of the last MCU are not copied
        // out.
        o.row.resize(size_t{fields_.imageWidth} * (o.ycc ? 3 : o.components));
    } catch (const std::bad_alloc&) {
        return kImageDecodeNoBuffer;
    }
    o.output.reset(new (std::nothrow) TiffImageDataFixder);
    if (!o.output) return kImageDecodeNoObject;
    // Rows leave as stored (or as RGB): the row output only batches them.
    o.outFields = fields_;
    // The copied fields describe the rows as they leave: YCbCr has become RGB by then. Predictor 1
    // and absent extra samples keep the row output from undoing differences or splitting off
    // alpha.
    o.outFields.photometric = o.components == 1 && !o.ycc ? 1 : 2;
    o.outFields.pixelModel = o.components == 1 && !o.ycc ? kTiffModelGray : kTiffModelRgb;
    o.outFields.extraSamples = -1;
    o.outFields.predictor = 1;
    const TiffYCbCrCoefficients k(fields_);

    int32_t block[64], pixels[64];
    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        const uint32_t rows = fields_.RowsInStrip(s);
        if (rows == 0) continue;
        if (!TiffSeek(reader_, fields_.stripOffsets[s])) return 0;
        // Twenty rows in bands of 16 need two MCU rows; only four rows of the second are handed
        // on.
        const uint32_t mcuRows = (rows + o.bandRows - 1) / o.bandRows;
        const uint64_t mcus = uint64_t{mcuRows} * o.mcusPerRow;
        // Without a restart interval, the whole strip is a single run and no marker is expected.
        const uint64_t interval = fields_.jpegRestartInterval != 0 ? fields_.jpegRestartInterval : mcus;
        uint64_t done = 0;
        uint32_t rowsLeft = rows;
        while (done < mcus) {
            if (done != 0) {
                BYTE marker[2];
                // Leftover bits of the last byte are padding, so the marker is read from the next
                // whole byte. Each of the eight restart codes is accepted, whatever its number in
                // the sequence.
                if (reader_->Read(2, marker) != 2) return kTiffShortRead;
                if (marker[0] != 0xFF || marker[1] < 0xD0 || marker[1] > 0xD7) return 0;
            }
            // Each run decodes independently: DC sums start at zero and no bits carry over from
            // before the marker.
            for (uint32_t c = 0; c < 4; ++c) o.prediction[c] = 0;
            o.bitsLeft = 0;
            o.bitByte = 0;
            // The last run may be shorter: 14 MCUs at an interval of 4 end at 4, 8, 12 and 14.
            const uint64_t runEnd = std::min(mcus, done + interval);
            for (; done < runEnd; ++done) {
                if (stop_->IsSet()) return kImageDecodeAborted;
                // Derived from the strip's running count, because a run may start or end in the
                // middle of an MCU row.
                const uint32_t column = static_cast<uint32_t>(done % o.mcusPerRow);
                for (uint32_t c = 0; c < o.components; ++c) {
                    const bool luma = !o.ycc || c == 0;
                    // An MCU holds h x v luma blocks and then one block per chroma component:
                    // four, one and one at 2 x 2.
                    const uint32_t blocks = luma ? o.h * o.v : 1;
                    for (uint32_t b = 0; b < blocks; ++b) {
                        if (DecodeOldStyleBlock(c, block) != 1) return 0;
                        InverseDct(block, pixels);
                        int32_t* plane = o.samples[c].data();
                        if (luma) {
                            // Blocks run left to right, then down. In column 3 at 2 x 2, block 3
                            // starts at x = 48 + 8 = 56 and y = 8.
                            const uint32_t x0 = column * 8 * o.h + (b % o.h) * 8, y0 = (b / o.h) * 8;
                            for (uint32_t y = 0; y < 8; ++y)
                                for (uint32_t x = 0; x < 8; ++x) plane[(y0 + y) * o.stride + x0 + x] = pixels[y * 8 + x] + 128;
                        } else {
                            // Chroma of subsampled YCbCr: each sample covers H x V pixels.
                            const uint32_t x0 = column * 8 * o.h;
                            // Enlarges by repetition: at 2 x 2, the pixel at x = 5, y = 9 of the
                            // MCU takes sample 4 * 8 + 2 = 34.
                            for (uint32_t y = 0; y < 8 * o.v; ++y)
                                for (uint32_t x = 0; x < 8 * o.h; ++x)
                                    plane[y * o.stride + x0 + x] = pixels[(y / o.v) * 8 + x / o.h] + 128;
                        }
                    }
                }
                if (column + 1 < o.mcusPerRow) continue;
                // A band of MCU rows is complete: hand on the rows the strip holds.
                const uint32_t band = std::min(rowsLeft, o.bandRows);
                for (uint32_t y = 0; y < band; ++y) {
                    BYTE* out = o.row.data();
                    // The transform can overshoot the byte range, so 261 becomes 255 and -4
                    // becomes 0; a plain cast would wrap.
                    auto clamp = [](int32_t value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); };
                    if (o.ycc) {
                        for (uint32_t x = 0; x < fields_.imageWidth; ++x)
                            for (uint32_t c = 0; c < 3; ++c) out[x * 3 + c] = clamp(o.samples[c][y * o.stride + x]);
                        // Source and destination are the same row, so the conversion must read a
                        // pixel's three samples before it writes them.
                        TiffConvertYCbCrRow(out, out, fields_.imageWidth, k);
                    } else {
                        for (uint32_t x = 0; x < fields_.imageWidth; ++x)
                            for (uint32_t c = 0; c < o.components; ++c)
                                out[x * o.components + c] = clamp(o.samples[c][y * o.stride + x]);
                    }
                    const int r = o.output->WriteRow(out, static_cast<uint32_t>(o.row.size()), little_, colour_, nullptr, o.outFields);
                    if (r != 1) return r;
                }
                rowsLeft -= band;
            }
        }
    }
    // Succeeds only if the strips together supplied the expected rows; a strip table that ends
    // early gives 0.
    return o.output->RowsRemaining(o.outFields) == 0 ? 1 : 0;
}


// Decodes a row of differences for all components, turns them into samples from their neighbours,
// and scales them to bytes. No transform or quantisation takes part.
int TiffJPEG::DecodeOldStyleLossless()
{
    if (int r = LoadOldStyleTables(true); r != 1) return r;
    OldStyle& o = *old_;
    const uint32_t width = fields_.imageWidth, n = o.components;
    const uint32_t precision = fields_.bitsPerSample;
    if (precision < 2 || precision > 16) return 0;
    // Eight bytes per sample cover the two int32_t rows, current and previous, that each component
    // needs.
    if (uint64_t{width} * n * 8 > kTiffMaxRowBytes) return kTiffUnsupported;
    std::vector<int32_t> current[4], previous[4];
    try {
        for (uint32_t c = 0; c < n; ++c) {
            current[c].assign(width, 0);
            previous[c].assign(width, 0);
        }
        o.row.resize(size_t{width} * n);
    } catch (const std::bad_alloc&) {
        return kImageDecodeNoBuffer;
    }
    o.output.reset(new (std::nothrow) TiffImageDataFixder);
    if (!o.output) return kImageDecodeNoObject;
    o.outFields = fields_;
    o.outFields.photometric = n == 1 ? 1 : 2;
    o.outFields.pixelModel = n == 1 ? kTiffModelGray : kTiffModelRgb;
    o.outFields.extraSamples = -1;
    o.outFields.predictor = 1;
    const uint32_t maxValue = (1u << precision) - 1;

    // Differences of a row become samples by the predictor (T.81 H.1).
    auto reconstruct = [&](bool firstRow) {
        for (uint32_t c = 0; c < n; ++c) {
            int32_t* cur = current[c].data();
            const int32_t* up = previous[c].data();
            const uint32_t pt = fields_.jpegPointTransforms[c];
            const uint32_t selection = fields_.jpegLosslessPredictors[c];
            if (!firstRow && selection > 7) return false;
            // Must go from left to right, because cur[x - 1] has to be a finished sample while
            // cur[x] is still a difference.
            for (uint32_t x = 0; x < width; ++x) {
                int32_t p;
                if (firstRow) {
                    // The first sample is predicted at half the range, 128 for 8 bits without a
                    // point transform; later ones in the row take their left neighbour. The inner
                    // test avoids a negative shift count.
                    p = x == 0 ? (pt + 1 < precision ? 1 << (precision - pt - 1) : 0) : cur[x - 1];
                } else if (x == 0) {
                    // The first column has no left neighbour and takes the sample above, whatever
                    // the selection.
                    p = up[0];
                } else {
                    // With ra = 100, rb = 110 and rc = 104, selections 4 to 7 predict 106, 103,
                    // 108 and 105.
                    const int32_t ra = cur[x - 1], rb = up[x], rc = up[x - 1];
                    switch (selection) {
                    case 0: p = 0; break;
                    case 1: p = ra; break;
                    case 2: p = rb; break;
                    case 3: p = rc; break;
                    case 4: p = ra + rb - rc; break;
                    case 5: p = ra + ((rb - rc) >> 1); break;
                    case 6: p = rb + ((ra - rc) >> 1); break;
                    default: p = (ra + rb) / 2; break;
                    }
                }
                // Sums are taken modulo 65536, as lossless JPEG defines them: prediction 2 with
                // difference -5 gives 65533.
                cur[x] = (cur[x] + p) & 0xFFFF;
            }
        }
        return true;
    };

    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        const uint32_t rows = fields_.RowsInStrip(s);
        if (rows == 0) continue;
        if (!TiffSeek(reader_, fields_.stripOffsets[s])) return 0;
        // Counts pixel positions, not single values: each position carries one difference per
        // component, interleaved.
        const uint64_t samples = uint64_t{width} * rows;
        const uint64_t interval = fields_.jpegRestartInterval != 0 ? fields_.jpegRestartInterval : samples;
        uint64_t done = 0;
        bool firstRow = true;
        while (done < samples) {
            if (done != 0) {
                BYTE marker[2];
                if (reader_->Read(2, marker) != 2) return kTiffShortRead;
                if (marker[0] != 0xFF || marker[1] < 0xD0 || marker[1] > 0xD7) return 0;
            }
            o.bitsLeft = 0;
            o.bitByte = 0;
            // A restart also resets prediction, so the next finished row is predicted from the
            // left like the first row of a strip.
            firstRow = true;
            const uint64_t runEnd = std::min(samples, done + interval);
            for (; done < runEnd; ++done) {
                const uint32_t x = static_cast<uint32_t>(done % width);
                for (uint32_t c = 0; c < n; ++c) {
                    JpegHuffmanTable& t = *o.dc[c];
                    // The components' tables read one continuous bit stream, so the state moves
                    // through each of them as in DecodeOldStyleBlock.
                    t.bitsLeft = o.bitsLeft;
                    t.bitByte = o.bitByte;
                    int diff = 0;
                    const int r = t.DecodeDifference(&diff);
                    o.bitsLeft = t.bitsLeft;
                    o.bitByte = t.bitByte;
                    if (r != kJpegBitsOk) return 0;
                    current[c][x] = diff;
                }
                // Prediction waits for the full row, when the differences of each component are in
                // place.
                if (x + 1 < width) continue;
                if (stop_->IsSet()) return kImageDecodeAborted;
                if (!reconstruct(firstRow)) return 0;
                firstRow = false;
                BYTE* out = o.row.data();
                for (uint32_t px = 0; px < width; ++px)
                    for (uint32_t c = 0; c < n; ++c) {
                        const uint32_t v = static_cast<uint32_t>(current[c][px]);
                        // Scales to 8 bits, rounding down: at 12 bits, 2048 becomes 2048 * 255 /
                        // 4095 = 127. Values beyond the precision or above 65280 become 255.
                        out[px * n + c] = static_cast<BYTE>(v > maxValue || v > 65280 ? 255 : v * 255 / maxValue);
                    }
                if (int r = o.output->WriteRow(out, static_cast<uint32_t>(o.row.size()), little_, colour_, nullptr, o.outFields); r != 1)
                    return r;
                // The finished samples become the row above for the next pass. The old row moves
                // into current, where new differences overwrite it.
                for (uint32_t c = 0; c < n; ++c) previous[c].swap(current[c]);
            }
        }
    }
    return o.output->RowsRemaining(o.outFields) == 0 ? 1 : 0;
}
