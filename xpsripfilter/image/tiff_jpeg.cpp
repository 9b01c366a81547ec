#include "xpsripfilter/image/tiff_jpeg.h"

#include <cstring>
#include <new>
#include <vector>

#include "xpsripfilter/image/jpeg_decoder.h"

namespace {

// Receives the JPEG decoder's lines of one strip (or of the whole image)
// and passes them on: whole to the colour sink, or split 3 + 1 into colour
// and alpha for images with an extra sample. It takes no more than the rows
// it was opened for.
class TiffJpegForwardSink final : public ImageLineSink {
public:
    TiffJpegForwardSink(uint32_t rows, uint32_t pixelBytes, uint32_t width, ImageLineSink* colour, ImageLineSink* alpha,
                        bool split)
        : ImageLineSink(rows * pixelBytes * width, pixelBytes * width), pixelBytes_(pixelBytes), colour_(colour),
          alpha_(alpha), split_(split)
    {
    }

    int WriteLines(const BYTE* bytes, int count) override
    {
        if (count <= 0 || failed_ != 1) return 0;
        const uint32_t missing = totalBytes_ - taken_;
        const uint32_t n = static_cast<uint32_t>(count) < missing ? static_cast<uint32_t>(count) : missing;
        if (n == 0) return 0;
        if (!split_) {
            if (colour_->WriteLines(bytes, static_cast<int>(n)) != static_cast<int>(n)) return Fail();
        } else {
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
            if (alpha_ != nullptr && alpha_->WriteLines(alphaPart_.data(), static_cast<int>(pixels)) != static_cast<int>(pixels))
                return Fail();
        }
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
    std::unique_ptr<IDecodedImageInformation> owned(info);
    if (sink->Failure() != 1) return sink->Failure();
    if (r != 1) return r;
    if (static_cast<uint32_t>(owned->GetWidth()) != width || static_cast<uint32_t>(owned->GetChannels()) != components)
        return 0;
    return sink->Complete() ? 1 : 0;
}

}  // namespace

struct TiffJPEG::OldStyle {};

TiffJPEG::TiffJPEG() = default;
TiffJPEG::~TiffJPEG() = default;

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
        tables.resize(tables.size() - 2);
    }
    std::vector<BYTE> joined;
    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        const uint32_t rows = fields_.RowsInStrip(s);
        if (rows == 0) continue;
        if (uint64_t{rows} * fields_.imageWidth * components > 0xFFFFFFFFu) return kTiffUnsupported;
        TiffJpegForwardSink sink(rows, components, fields_.imageWidth, colour_, alpha_, split);
        const uint32_t offset = fields_.stripOffsets[s];
        int r;
        if (!tables.empty()) {
            // Tables, then the strip without its start-of-image marker.
            if (offset > reader_->streamSize) return 0;
            const uint32_t inStream = reader_->streamSize - offset;
            const uint32_t bytes = fields_.StripBytes(s) < inStream ? fields_.StripBytes(s) : inStream;
            if (bytes < 2) return 0;
            try {
                joined.assign(tables.begin(), tables.end());
                joined.resize(tables.size() + bytes - 2);
            } catch (const std::bad_alloc&) {
                return kImageDecodeNoBuffer;
            }
            if (int read = TiffReadAt(reader_, offset + 2, bytes - 2, joined.data() + tables.size()); read != 1) return read;
            ImageStreamReader memory(joined.data(), static_cast<DWORD>(joined.size()));
            r = RunJpeg(&memory, kind, &sink, fields_.imageWidth, components, stop_);
        } else {
            if (!TiffSeek(reader_, offset)) return 0;
            r = RunJpeg(reader_, kind, &sink, fields_.imageWidth, components, stop_);
        }
        if (r != 1) return r;
    }
    return 1;
}

int TiffJPEG::DecodeOldStyle() { return kTiffUnsupported; }
