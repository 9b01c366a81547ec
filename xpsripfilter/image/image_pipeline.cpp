/*
 * Decodes a page image into line tables while a chain of worker threads converts the lines already
 * finished. ImagePipeline creates and links the stages, RunImageDecode then picks the decoder and
 * runs it on the calling thread, and ImageDecodeContext::Release stops the stages and frees the
 * lines. Decoder and stages share the context: the decoder fills line slots, HandOffLines
 * publishes how many are ready, and WaitForLines picks that count up. A stop flag is stored before
 * the count that wakes a stage, so a failed decode is not taken for finished lines.
 */
#include "xpsripfilter/image/image_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sync/sync.h"
#include "xpsripfilter/image/image_jxr_codec.h"
#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_pixel_convert.h"
#include "xpsripfilter/image/jpeg_decoder.h"
#include "xpsripfilter/image/png_decoder.h"

namespace {

// Both the publishing interval and the strip height of the JPEG XR decode. They have to agree,
// because HandOffLines ignores counts that are neither a multiple of this nor the full height.
constexpr INT kHandOffStep = 128;
// Limits of a decodable image: a header cannot make the pipeline reserve
// more than its line table of 8 MiB or a 1 GiB device plane.
constexpr INT kMaxImageSide = 1 << 20;
// Needed beside the side limit, which alone would admit 2^40 pixels.
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// The sides are 64-bit so that the product cannot overflow. 16384 x 16384 is exactly 2^28 and
// passes; 20000 x 20000 is refused although both sides are in range.
bool SizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The processors this process may run on (an affinity mask narrows them).
INT ProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // Fallback when the affinity mask cannot be read; the library may answer 0 for unknown, which
    // counts as one processor.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<INT>(n);
}

// Takes tables that were only partly filled, since null slots are skipped. The line count must be
// the one the table was allocated with.
void FreeLineTable(BYTE*** table, INT lines)
{
    if (*table == nullptr) return;
    for (INT i = 0; i < lines; ++i)
        if ((*table)[i] != nullptr) FreeImageMemory(&(*table)[i]);
    FreeImageMemory(table);
}

// Waits without closing the handle. An ended thread stays signalled, so StopPipelineStage can wait
// on it again later.
void WaitThread(PipelineStage* stage)
{
    if (stage != nullptr && stage->thread != nullptr) WaitForSingleObject(stage->thread, INFINITE);
}

// Publishes the whole image to a stage whatever the processor count.
void HandOffAll(PipelineStage* stage)
{
    if (stage == nullptr) return;
    // The full height passes the publish test for one processor and for several, so this call
    // always sets the event and wakes a waiting stage.
    HandOffLines(stage->context->height, stage);
}

// Kinds other than PNG and TIFF give a null decoder and a result of 0, and leave sourceFlag as it
// was.
int CreateOwnDecoder(INT kind, IImageDecoder** decoder, int* sourceFlag)
{
    *decoder = nullptr;
    if (kind == kImageKindPng) {
        *decoder = CreateImageDecoder(1);
        *sourceFlag = 0;
    } else if (kind == kImageKindTiffLittle || kind == kImageKindTiffBig) {
        *decoder = CreateImageDecoder(2);
        *sourceFlag = 1;
    }
    return *decoder != nullptr;
}

HRESULT DecodeImageLines(ImageColorInfo* colorInfo, ImageStreamReader* reader, ImageLineSink* colorSink,
                         ImageLineSink* alphaSink)
{
    IImageDecoder* raw = nullptr;
    int flag = 0;
    if (!CreateOwnDecoder(colorInfo->sniffedKind, &raw, &flag)) return E_FAIL;
    std::unique_ptr<IImageDecoder> decoder(raw);
    decoder->SetSource(reader, flag);
    decoder->SetLineSink(colorSink);
    decoder->SetAlphaSink(alphaSink);
    IDecodedImageInformation* info = nullptr;
    decoder->Decode(&info);
    // Success is judged by the information object alone; the caller finds missing lines through
    // the sinks' Complete().
    const bool ok = info != nullptr;
    delete info;
    return ok ? S_OK : E_FAIL;
}

// Own decoders: PNG and TIFF.
HRESULT DecodeWithOwnDecoder(ImageDecodeContext* c)
{
    IDecodedImageInformation* raw = nullptr;
    HRESULT hr = ReadImageInfo(c->colorInfo, &raw, nullptr, nullptr, false);
    // Ownership is taken before the result is looked at, because ReadImageInfo can return an
    // information object together with a failed profile read.
    std::unique_ptr<IDecodedImageInformation> info(raw);
    if (SUCCEEDED(hr)) hr = FillDecodeContext(info.get(), c);
    int64_t lineLength = 0;
    if (SUCCEEDED(hr)) {
        const int bits = info->GetBitsPerSample();
        // Samples below 8 bits stay packed: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
        // Otherwise a line is sample size times channels times width, so 3 channels of 2 bytes
        // make 60 for the same width.
        if (c->sampleFormat == kSampleUint8 && c->unpack >= kUnpackGray1 && c->unpack <= kUnpackGray4)
            lineLength = (static_cast<int64_t>(c->width) * bits + 7) / 8;
        else
            lineLength = static_cast<int64_t>(BytesPerSample(c->sampleFormat)) * c->channels * c->width;
        // Also catches an unknown sample format, for which BytesPerSample gives 0. The upper bound
        // keeps the totals passed to the sinks within a DWORD.
        if (lineLength <= 0 || lineLength * c->height > 0x7FFFFFFF) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = AllocLineTable(&c->colorLines, c->height);
    if (SUCCEEDED(hr)) hr = AllocImageMemory(&c->colorLines[0], static_cast<SIZE_T>(lineLength) + 1);
    if (FAILED(hr)) {
        // Nothing was decoded: every waiting stage ends without work.
        for (PipelineStage* s : {c->firstStage, c->sourceStage}) {
            if (s == nullptr) continue;
            // The flag comes before the count: a stage woken by the count reads the flag again and
            // must find it set.
            s->stop.store(1);
            HandOffAll(s);
        }
        WaitThread(c->firstStage);
        WaitThread(c->sourceStage);
        return hr;
    }
    // One alpha sample per pixel, in the format of the source.
    const DWORD alphaLine = static_cast<DWORD>(BytesPerSample(c->sourceSampleFormat)) * static_cast<DWORD>(c->width);
    PipelineLineSink colorSink(c->colorLines, true, static_cast<DWORD>(lineLength * c->height),
                               static_cast<DWORD>(lineLength), c->firstStage, &c->colorLines);
    // Starts without a line table and makes one when the first alpha bytes arrive, so Prepared()
    // later tells whether the image delivered alpha.
    PipelineLineSink alphaSink(nullptr, false, alphaLine * static_cast<DWORD>(c->height), alphaLine, c->sourceStage,
                               &c->alphaLines);
    ImageStreamReader reader;
    hr = reader.Init(c->colorInfo->stream);
    if (SUCCEEDED(hr)) hr = DecodeImageLines(c->colorInfo, &reader, &colorSink, &alphaSink);
    reader.Release();
    // A decode that reports success with lines missing would leave slots
    // unfilled: it fails like a truncated one.
    if (SUCCEEDED(hr) && (!colorSink.Complete() || (alphaSink.Prepared() && !alphaSink.Complete()))) hr = E_FAIL;
    if (FAILED(hr)) {
        if (c->firstStage != nullptr) c->firstStage->stop.store(1);
        if (c->sourceStage != nullptr) c->sourceStage->stop.store(1);
    }
    // Publishes the last line as well. The sink publishes a line only when the next one begins, so
    // the final one waits for this call, after the completeness test.
    HandOffAll(c->firstStage);
    // Without alpha lines the source stage has nothing to read, so it is stopped instead of being
    // given a full count.
    if (!alphaSink.Prepared() && c->sourceStage != nullptr) c->sourceStage->stop.store(1);
    HandOffAll(c->sourceStage);
    // The stages read the line tables, and RunImageDecode reads their results next, so both must
    // have ended before this returns.
    WaitThread(c->firstStage);
    WaitThread(c->sourceStage);
    if (SUCCEEDED(hr)) c->hasAlpha = c->alphaKept = alphaSink.Prepared() ? 1 : 0;
    return hr;
}

// JPEG parts: our JPEG decoder in place of the platform's imaging library,
// delivering B, G, R lines as that library's 24-bit read would.
class JpegBgrSink final : public ImageLineSink {
public:
    // Collects the decoder's bytes into one line buffer, as a write may begin or end in the middle
    // of a line.
    JpegBgrSink(ImageDecodeContext* c, int channels)
        : ImageLineSink(static_cast<DWORD>(c->width) * channels * static_cast<DWORD>(c->height),
                        static_cast<DWORD>(c->width) * channels),
          c_(c), channels_(channels), line_(static_cast<size_t>(c->width) * channels) {}

    int WriteLines(const BYTE* bytes, int count) override
    {
        if (count <= 0) return 0;
        // Bytes beyond the announced image size are not taken, which keeps row_ inside the line
        // table.
        const DWORD take = std::min<DWORD>(static_cast<DWORD>(count), totalBytes_ - accepted_);
        DWORD used = 0;
        while (used < take) {
            const DWORD piece = std::min(take - used, lineBytes_ - filled_);
            std::memcpy(line_.data() + filled_, bytes + used, piece);
            filled_ += piece;
            used += piece;
            if (filled_ == lineBytes_ && !EmitLine()) break;
        }
        accepted_ += used;
        return static_cast<int>(used);
    }

    bool Complete() const { return row_ == c_->height; }
    bool failed = false;

private:
    bool EmitLine()
    {
        filled_ = 0;
        BYTE* out = nullptr;
        if (FAILED(AllocImageMemoryRaw(&out, static_cast<SIZE_T>(c_->width) * 3 + 1))) {
            // Tells a lack of memory apart from bad data; DecodeWithJpeg turns it into
            // E_OUTOFMEMORY.
            failed = true;
            return false;
        }
        const BYTE* in = line_.data();
        for (INT x = 0; x < c_->width; ++x) {
            BYTE r, g, b;
            if (channels_ == 1) {
                r = g = b = in[x];
            } else if (channels_ == 3) {
                r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            } else {
                // Four-component samples are ink amounts: each colour is its complement scaled by
                // the complement of black. With both samples at 55 this gives 200 * 200 / 255 =
                // 156; with all four at 0 the pixel is white.
                const int k = 255 - in[4 * x + 3];
                r = static_cast<BYTE>((255 - in[4 * x]) * k / 255);
                g = static_cast<BYTE>((255 - in[4 * x + 1]) * k / 255);
                b = static_cast<BYTE>((255 - in[4 * x + 2]) * k / 255);
            }
            out[3 * x] = b, out[3 * x + 1] = g, out[3 * x + 2] = r;
        }
        out[static_cast<SIZE_T>(c_->width) * 3] = 0;
        // The slot is filled before the count grows, so HandOffLines never announces a line that
        // is still missing.
        c_->colorLines[row_++] = out;
        HandOffLines(row_, c_->firstStage);
        return true;
    }

    ImageDecodeContext* c_;
    int channels_;
    std::vector<BYTE> line_;
    DWORD filled_ = 0;
    DWORD accepted_ = 0;
    INT row_ = 0;
};

// Runs two decoders over the stream. The first reads the header, because the line table and the
// sink need width, height and channel count before the second can deliver lines.
HRESULT DecodeWithJpeg(ImageDecodeContext* c)
{
    HRESULT hr = S_OK;
    int channels = 0;
    {
        ImageStreamReader reader;
        hr = reader.Init(c->colorInfo->stream);
        JpegDecoder probe;
        IDecodedImageInformation* info = nullptr;
        if (SUCCEEDED(hr)) {
            probe.SetSource(&reader, 0);
            if (probe.ReadInformation(&info) != 1 || info == nullptr) hr = E_FAIL;
        }
        if (SUCCEEDED(hr)) {
            c->width = info->GetWidth();
            c->height = info->GetHeight();
            channels = info->GetChannels();
            // Values per centimetre become values per inch, so 100 turns into 254. Unit 2 means
            // that no unit was given, and the resolution becomes 0.
            double scale = info->GetResolutionUnit() == 1 ? 2.54 : 1.0;
            if (info->GetResolutionUnit() == 2) scale = 0;
            c->xResolution = info->GetXResolution() * scale;
            c->yResolution = info->GetYResolution() * scale;
            if (!SizeAcceptable(c->width, c->height) || (channels != 1 && channels != 3 && channels != 4)) hr = E_FAIL;
        }
        delete info;
    }
    // These describe what JpegBgrSink writes, not the file: grey and four-component images also
    // come out as three 8-bit channels.
    c->layout = BM_RGBTRIPLETS;
    c->channels = c->samplesPerPixel = 3;
    c->sampleFormat = c->sourceSampleFormat = kSampleUint8;
    c->hasAlpha = 0;
    if (SUCCEEDED(hr)) hr = AllocLineTable(&c->colorLines, c->height);
    bool complete = false;
    if (SUCCEEDED(hr)) {
        ImageStreamReader reader;
        hr = reader.Init(c->colorInfo->stream);
        JpegBgrSink sink(c, channels);
        JpegDecoder decoder;
        IDecodedImageInformation* info = nullptr;
        if (SUCCEEDED(hr)) {
            decoder.SetSource(&reader, 0);
            decoder.SetLineSink(&sink);
            const int r = decoder.Decode(&info);
            if (r == kImageDecodeNoBuffer || r == kImageDecodeNoObject || sink.failed) hr = E_OUTOFMEMORY;
            else if (r != 1) hr = E_FAIL;
        }
        delete info;
        complete = sink.Complete();
        // A decoder result of 1 is not enough; a missing line would leave a null slot for the
        // stages to read.
        if (SUCCEEDED(hr) && !complete) hr = E_FAIL;
    }
    if (FAILED(hr) && c->firstStage != nullptr) c->firstStage->stop.store(1);
    HandOffAll(c->firstStage);
    // Stopped on success as well, since no alpha lines will ever be published to it.
    if (c->sourceStage != nullptr) c->sourceStage->stop.store(1);  // no alpha
    HandOffAll(c->sourceStage);
    WaitThread(c->firstStage);
    WaitThread(c->sourceStage);
    return hr;
}

// Reads the whole container into memory and decodes it in strips. Unlike the other paths, it hands
// its lines to the source stage only, because ImagePipeline puts that stage at the head of the
// chain for this kind.
HRESULT DecodeWithJxr(ImageDecodeContext* c)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    HRESULT hr = ReadWholeStream(c->colorInfo->stream, &data, &size);
    JxrImageDecoder decoder;
    const JxrPixelFormatRow* row = nullptr;
    INT bytesPerPixel = 0;
    if (SUCCEEDED(hr) && !decoder.Open(data, size)) hr = kImageErrUnknownKind;
    if (SUCCEEDED(hr)) {
        // Only the published pixel-format GUIDs {6FDDC324-4E03-4BFE-B185-3D77768DC9xx}.
        static const BYTE kPrefix[15] = {0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B,
                                         0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9};
        const BYTE* guid = decoder.PixelFormat();
        // The first fifteen bytes must match the common prefix; the last one selects the row of
        // the format table.
        c->jxrFormatIndex = std::memcmp(guid, kPrefix, 15) == 0 ? FindJxrPixelFormat(guid[15]) : -1;
        if (c->jxrFormatIndex < 0) hr = kImageErrUnknownKind;
    }
    if (SUCCEEDED(hr)) {
        row = &kJxrPixelFormats[c->jxrFormatIndex];
        const int orientation = decoder.ApplyContainerOrientation();
        c->width = decoder.width;
        c->height = decoder.height;
        c->xResolution = decoder.xResolution;
        c->yResolution = decoder.yResolution;
        // The decoder reports the size before orientation, so a quarter turn swaps the sides here.
        // All later steps, the line table and Copy included, use the turned size.
        if (orientation >= 4) {
            std::swap(c->width, c->height);
            std::swap(c->xResolution, c->yResolution);
        }
        bytesPerPixel = row->bytesPerPixel;
        if (!SizeAcceptable(c->width, c->height) || bytesPerPixel == 0) hr = kImageErrUnknownKind;
    }
    if (SUCCEEDED(hr)) {
        if (row->alpha) {
            decoder.DecodeWithAlpha();
            c->hasAlpha = c->alphaKept = 1;
        } else if (c->sourceStage != nullptr) {
            // The stage stands in front of the conversion chain, so it has to keep forwarding
            // lines even when there is no alpha to take out. The flag is set before the first
            // lines are published.
            c->sourceStage->passThrough.store(1);
        }
        c->layout = row->layout;
        c->channels = row->channels;
        c->samplesPerPixel = row->channels;
        c->sampleFormat = c->sourceSampleFormat = row->sampleFormat;
        const INT bps = BytesPerSample(row->sampleFormat);
        const INT f = c->jxrFormatIndex;
        // The tests go from special to general. Packed and premultiplied formats are matched by
        // name first; what remains falls to the last test if it has alpha or padding, such as 3
        // channels of 1 byte in a 4-byte pixel.
        if (row->channels > 4 && c->colorInfo->profileCase == kProfileDefaultCmyk)
            c->unpack = bps == 1 ? kUnpackCmykAlpha8 : kUnpackCmykAlpha16;
        else if (f == kJxr16bppBgr555) c->unpack = kUnpackBgr555;
        else if (f == kJxr16bppBgr565) c->unpack = kUnpackBgr565;
        else if (f == kJxr32bppBgr101010) c->unpack = kUnpackBgr101010;
        else if (f == kJxr32bppRgbe) c->unpack = kUnpackRgbe;
        else if (f == kJxr32bppPbgra) c->unpack = kUnpackPbgra8;
        else if (f == kJxr64bppPrgba) c->unpack = kUnpackPrgba16;
        else if (f == kJxr128bppPrgbaFloat) c->unpack = kUnpackPrgbaFloat;
        else if (f == kJxrBlackWhite) c->unpack = kUnpackGray1;
        else if (row->alpha || row->channels * bps < bytesPerPixel) c->unpack = kUnpackSkipSample;
        hr = AllocLineTable(&c->colorLines, c->height);
    }
    PipelineStage* source = c->sourceStage;
    if (SUCCEEDED(hr)) {
        const SIZE_T lineBytes = static_cast<SIZE_T>(bytesPerPixel) * c->width;
        // jxrlib decodes into one buffer with a stride; strips of 128 rows
        // are copied into the lines and published as they come.
        std::vector<BYTE> strip;
        // The exception is turned into a result here, so that the shutdown of the source stage
        // below still runs.
        try {
            strip.resize(lineBytes * kHandOffStep + 16);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        for (INT y = 0; SUCCEEDED(hr) && y < c->height; y += kHandOffStep) {
            // The last strip may be shorter: a height of 300 gives strips of 128, 128 and 44 rows.
            const INT rows = std::min(kHandOffStep, c->height - y);
            if (!decoder.Copy(y, rows, c->width, strip.data(), static_cast<uint32_t>(lineBytes))) {
                hr = kImageErrUnknownKind;
                break;
            }
            for (INT r = 0; r < rows && SUCCEEDED(hr); ++r) {
                hr = AllocImageMemoryRaw(&c->colorLines[y + r], lineBytes + 1);
                if (SUCCEEDED(hr)) {
                    std::memcpy(c->colorLines[y + r], strip.data() + r * lineBytes, lineBytes);
                    c->colorLines[y + r][lineBytes] = 0;
                }
            }
            // The last strip is left to HandOffAll below, once the outcome is known. For 300 rows
            // the loop publishes 128 and 256, and the call after it 300.
            if (SUCCEEDED(hr) && y + rows < c->height) HandOffLines(y + rows, source);
        }
    }
    FreeImageMemory(&data);
    if (source != nullptr) {
        // The source stage passes a stop on down the chain.
        if (FAILED(hr)) source->stop.store(1);
        HandOffAll(source);
        WaitThread(source);
    }
    return hr;
}

}  // namespace

INT BytesPerSample(INT sampleFormat)
{
    // An unknown format gives 0 instead of reading outside the table.
    static constexpr INT kBytes[7] = {0, 1, 2, 4, 2, 2, 4};
    return sampleFormat >= 0 && sampleFormat < 7 ? kBytes[sampleFormat] : 0;
}

// The table comes zero-filled, and FreeLineTable relies on that to recognise lines that were never
// decoded.
HRESULT AllocLineTable(BYTE*** table, INT lines)
{
    return AllocImageMemory(table, sizeof(BYTE*) * static_cast<SIZE_T>(lines));
}

// Copies decoder output into lines allocated on demand and returns how many bytes it took. Less
// than count means that the image is full or memory ran out.
int PipelineLineSink::WriteLines(const BYTE* bytes, int count)
{
    if (count <= 0 || lineBytes_ == 0) return 0;
    if (!prepared_) {
        const DWORD lines = totalBytes_ / lineBytes_;
        if (FAILED(AllocLineTable(&table_, static_cast<INT>(lines)))) return 0;
        *tableSlot_ = table_;
        if (FAILED(AllocImageMemory(&table_[0], static_cast<SIZE_T>(lineBytes_) + 1))) return 0;
        prepared_ = true;
    }
    const DWORD take = std::min<DWORD>(static_cast<DWORD>(count), totalBytes_ - accepted_);
    DWORD used = 0;
    while (used < take) {
        if (offset_ == lineBytes_) {
            ++line_;
            offset_ = 0;
            HandOffLines(static_cast<INT>(line_), stage_);
            if (FAILED(AllocImageMemory(&table_[line_], static_cast<SIZE_T>(lineBytes_) + 1))) return static_cast<int>(used);
        }
        const DWORD piece = std::min(take - used, lineBytes_ - offset_);
        CopyLineAtRow(table_, line_, offset_, bytes + used, piece);
        offset_ += piece;
        used += piece;
        accepted_ += piece;
    }
    return static_cast<int>(take);
}

void HandOffLines(INT count, PipelineStage* stage)
{
    if (stage == nullptr) return;
    const ImageDecodeContext* c = stage->context;
    // With one processor the stages are woken once, at the full height. With more, an image of 300
    // lines is published at 128, 256 and 300; other counts return without effect.
    const bool publish = c->processorCount <= 1 ? count == c->height : count % kHandOffStep == 0 || count == c->height;
    if (!publish) return;
    // The release store pairs with the acquire load in WaitForLines, so a stage that sees the
    // count also sees the line pointers and pixels written before it. The event follows the store,
    // so a woken stage finds the new count.
    stage->published.store(count, std::memory_order_release);
    SetEvent(stage->event);
}

HRESULT CreatePipelineStage(ImageDecodeContext* context, PipelineStageProc procedure, PipelineStage** out)
{
    *out = nullptr;
    auto* stage = new (std::nothrow) PipelineStage;
    if (stage == nullptr) return E_OUTOFMEMORY;
    stage->context = context;
    // An auto-reset event: a signal sent before the stage waits is kept, and several signals may
    // merge into one. WaitForLines therefore goes by the count and not by the number of wake-ups.
    stage->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (stage->event == nullptr) {
        delete stage;
        return E_OUTOFMEMORY;
    }
    // Comes last because the thread may run at once and use the context and event. The next link
    // is set later by ImagePipeline, before any lines are published.
    stage->thread = CreateThread(nullptr, 0, procedure, stage, 0, nullptr);
    if (stage->thread == nullptr) {
        CloseHandle(stage->event);
        delete stage;
        return E_OUTOFMEMORY;
    }
    *out = stage;
    return S_OK;
}

// Works for a stage that is waiting, running or already ended. The record may be deleted only
// after the wait, since the thread uses it until it returns.
void StopPipelineStage(PipelineStage** slot)
{
    PipelineStage* stage = *slot;
    if (stage == nullptr) return;
    stage->stop.store(1);
    SetEvent(stage->event);
    WaitForSingleObject(stage->thread, INFINITE);
    CloseHandle(stage->thread);
    CloseHandle(stage->event);
    delete stage;
    *slot = nullptr;
}

INT WaitForLines(PipelineStage* stage, INT done)
{
    for (;;) {
        if (stage->stop.load()) return -1;
        const INT available = stage->published.load(std::memory_order_acquire);
        // The stop flag is written before the count that goes with it.
        if (available > done) return stage->stop.load() ? -1 : available;
        WaitForSingleObject(stage->event, INFINITE);
    }
}

// Ends a stage: a failure is passed on to the next one as a stop, and that stage is then awaited.
// Because of this wait, joining the head of a chain covers the stages behind it that end the same
// way.
DWORD FinishStage(PipelineStage* stage, HRESULT result)
{
    PipelineStage* next = stage->next;
    if (next != nullptr) {
        if (FAILED(result)) {
            // Stop before count, as in the decoders; the count is needed to wake a stage that
            // sleeps on its event.
            next->stop.store(1);
            HandOffAll(next);
        }
        WaitThread(next);
    }
    stage->result = result;
    return 0;
}

void ImageDecodeContext::Release(ImageDecodeContext* c)
{
    if (c == nullptr) return;
    // A stage still waiting passes the stop on down its chain; stopping in
    // chain order lets each end before its record goes.
    StopPipelineStage(&c->firstStage);
    StopPipelineStage(&c->blackFinishStage);
    StopPipelineStage(&c->icmStage);
    StopPipelineStage(&c->outputStage);
    StopPipelineStage(&c->sourceStage);
    // Freed only after the stages have ended, since they read these lines. The height must still
    // be the one the tables were allocated with.
    FreeLineTable(&c->colorLines, c->height);
    FreeLineTable(&c->alphaLines, c->height);
    if (c->blackFinishPlane != nullptr) FreeImageMemory(&c->blackFinishPlane);
}

HRESULT ImagePipeline(const ImageTransformJob& job, bool alphaRequired, ImageDecodeContext* c,
                      const zepxps::PageColorParams& colorParams, ImageColorInfo* colorInfo,
                      ImageConversionContext* conversion)
{
    // All of these fields are set before the first stage is created, because its thread gets the
    // context at once.
    c->transformJob = job;
    c->alphaRequired = alphaRequired ? 1 : 0;
    c->colorParams = colorParams;
    c->colorInfo = colorInfo;
    c->conversionContext = conversion;
    c->processorCount = ProcessorCount();
    c->os6 = Os6(colorParams) ? 1 : 0;
    const bool color = ColorOutput(colorParams);
    const bool srgb = SrgbDestination(colorParams);
    const bool jxr = colorInfo->sniffedKind == kImageKindHdPhoto;
    const PipelineStageProc source = jxr ? JxrAlphaStage : AlphaStage;
    // Default sRGB input going to an sRGB destination needs no profile conversion, so a single
    // stage replaces format conversion, black finish and ICM.
    c->directChain = colorInfo->profileCase == kProfileDefaultSrgb && srgb ? 1 : 0;
    HRESULT hr;
    if (c->directChain) {
        hr = CreatePipelineStage(c, DirectRgbStage, &c->firstStage);
        if (SUCCEEDED(hr)) hr = CreatePipelineStage(c, source, &c->sourceStage);
        if (SUCCEEDED(hr))
            hr = CreatePipelineStage(c, color ? ColorTransformOutputStage : GrayTransformOutputStage, &c->outputStage);
        // Stages created so far stay in the context, where Release stops and deletes them.
        if (FAILED(hr)) return hr;
        c->firstStage->next = c->outputStage;
    } else {
        const PipelineStageProc output = color ? (srgb ? ColorTransformOutputStage : ColorOutputStage)
                                               : (srgb ? GrayTransformOutputStage : GrayOutputStage);
        hr = CreatePipelineStage(c, FormatConversionStage, &c->firstStage);
        if (SUCCEEDED(hr)) hr = CreatePipelineStage(c, BlackFinishStage, &c->blackFinishStage);
        if (SUCCEEDED(hr)) hr = CreatePipelineStage(c, IcmStage, &c->icmStage);
        if (SUCCEEDED(hr)) hr = CreatePipelineStage(c, source, &c->sourceStage);
        if (SUCCEEDED(hr)) hr = CreatePipelineStage(c, output, &c->outputStage);
        if (FAILED(hr)) return hr;
        c->firstStage->next = c->blackFinishStage;
        c->blackFinishStage->next = c->icmStage;
        c->icmStage->next = c->outputStage;
    }
    // For JPEG XR the alpha comes within the colour lines, so the source stage runs first and
    // feeds the chain. For the other kinds the decoder serves both stages itself and they stay
    // unlinked.
    if (jxr) c->sourceStage->next = c->firstStage;
    return S_OK;
}

HRESULT RunImageDecode(ImageDecodeContext* c)
{
    const INT kind = c->colorInfo != nullptr ? c->colorInfo->sniffedKind : kImageKindUnknown;
    HRESULT hr;
    // No lines are published in this case, so the stages go on waiting until Release stops them.
    if (kind < kImageKindHdPhoto || kind > kImageKindPng) {
        hr = kImageErrUnknownKind;
    } else {
        hr = RewindStream(c->colorInfo->stream);
        if (SUCCEEDED(hr)) {
            switch (kind) {
            case kImageKindHdPhoto: hr = DecodeWithJxr(c); break;
            case kImageKindJpeg: hr = DecodeWithJpeg(c); break;
            default: hr = DecodeWithOwnDecoder(c); break;
            }
        }
    }
    if (SUCCEEDED(hr)) {
        // The decoder can succeed while a conversion stage fails, so the results of the stages
        // count too.
        for (PipelineStage* s : {c->firstStage, c->blackFinishStage, c->icmStage, c->outputStage})
            if (s != nullptr && FAILED(s->result)) return E_FAIL;
    }
    // Tested even after a failed decode, so a failure of this stage replaces the decoder's own
    // code with E_FAIL.
    if (c->sourceStage != nullptr && FAILED(c->sourceStage->result)) return E_FAIL;
    return hr;
}

HRESULT ReadPngIccProfile(IDecodedImageAdditionalInfo* additional, BYTE** profile, DWORD* size)
{
    *profile = nullptr;
    *size = 0;
    if (additional == nullptr || additional->CountEntries(kPngKeyIccProfile) == 0) return S_OK;
    int value = 0;
    BYTE* data = nullptr;
    // The value of the entry is the byte length of its data, and entries count from 1. GetData
    // hands over a buffer that is freed here on both paths.
    additional->GetValue(kPngKeyIccProfile, 1, &value);
    additional->GetData(kPngKeyIccProfile, 1, &data);
    if (value <= 0 || data == nullptr) {
        std::free(data);
        return E_FAIL;
    }
    BYTE* copy = nullptr;
    // Copied into shared image memory so that the caller frees a PNG profile in the same way as a
    // TIFF one.
    const HRESULT hr = AllocImageMemory(&copy, static_cast<SIZE_T>(value));
    if (SUCCEEDED(hr)) {
        std::memcpy(copy, data, static_cast<size_t>(value));
        *profile = copy;
        *size = static_cast<DWORD>(value);
    }
    std::free(data);
    return hr;
}

HRESULT ReadImageInfo(ImageColorInfo* colorInfo, IDecodedImageInformation** info, BYTE** profile, DWORD* profileSize,
                      bool wantProfile)
{
    *info = nullptr;
    if (profile != nullptr) *profile = nullptr;
    if (profileSize != nullptr) *profileSize = 0;
    IImageDecoder* raw = nullptr;
    int flag = 0;
    // JPEG and JPEG XR images have no decoder here and end with E_FAIL.
    if (!CreateOwnDecoder(colorInfo->sniffedKind, &raw, &flag)) return E_FAIL;
    std::unique_ptr<IImageDecoder> decoder(raw);
    HRESULT hr = RewindStream(colorInfo->stream);
    if (FAILED(hr)) return hr;
    {
        ImageStreamReader reader;
        hr = reader.Init(colorInfo->stream);
        if (FAILED(hr)) return hr;
        decoder->SetSource(&reader, flag);
        decoder->ReadInformation(info);
    }
    if (*info == nullptr) return kImageErrNoInformation;
    // The header is already read at this point. If the profile then fails, the information object
    // is still handed out and the caller must delete it.
    if (wantProfile && profile != nullptr && profileSize != nullptr) {
        if (colorInfo->sniffedKind == kImageKindPng) {
            IDecodedImageAdditionalInfo* additional = nullptr;
            if ((*info)->CloneAdditionalInfo(&additional) == 1) {
                hr = ReadPngIccProfile(additional, profile, profileSize);
                delete additional;
            }
        } else {
            hr = ReadTiffIccProfile(colorInfo->stream, colorInfo->sniffedKind, profile, profileSize);
        }
    }
    RewindStream(colorInfo->stream);
    return hr;
}

// Turns the decoder's description into context fields and refuses combinations that have no
// layout. Width and height are written before the size test, so a refused image leaves them set.
HRESULT FillDecodeContext(IDecodedImageInformation* info, ImageDecodeContext* c)
{
    c->width = info->GetWidth();
    c->height = info->GetHeight();
    if (!SizeAcceptable(c->width, c->height)) return E_FAIL;
    const double scale = info->GetResolutionUnit() == 1 ? 2.54 : 1.0;
    c->xResolution = info->GetXResolution() * scale;
    c->yResolution = info->GetYResolution() * scale;
    const int colorType = info->GetColorType();
    int channels = info->GetChannels();
    // The layout choice below expects three channels for colour type 0, so a reported single
    // channel is raised to three.
    if (colorType == 0 && channels == 1) channels = 3;
    c->hasAlpha = 0;
    if (info->GetHasAlpha()) {
        // Alpha arrives through its own sink and is not part of the colour lines: four channels
        // with alpha leave three.
        --channels;
        c->hasAlpha = 1;
    }
    c->channels = channels;
    const int sampleCode = info->GetSampleType();
    c->unpack = kUnpackNone;
    switch (sampleCode) {
    case 1: c->sampleFormat = kSampleUint8; break;
    case 2: c->sampleFormat = kSampleUint16; break;
    // Packed samples of 1, 2 or 4 bits are treated as 8-bit with an unpack mode that tells how to
    // spread them; other depths under this code are refused.
    case 0: {
        c->sampleFormat = kSampleUint8;
        const int bits = info->GetBitsPerSample();
        c->unpack = bits == 1 ? kUnpackGray1 : bits == 2 ? kUnpackGray2 : bits == 4 ? kUnpackGray4 : kUnpackNone;
        if (c->unpack == kUnpackNone) return E_FAIL;
        break;
    }
    default: return E_FAIL;
    }
    c->samplesPerPixel = channels;
    c->sourceSampleFormat = c->sampleFormat;
    // Channel count, colour type and sample code must agree. A four-channel image, for example,
    // passes only as colour type 3 with sample code 1 or 2.
    if (channels == 3 && colorType == 0 && (sampleCode == 0 || sampleCode == 1)) c->layout = BM_BGRTRIPLETS;
    else if (channels == 3 && colorType == 0 && sampleCode == 2) c->layout = BM_16b_G3CH;
    else if (channels == 1 && colorType == 5 && sampleCode == 0) c->layout = BM_GRAY;
    else if (channels == 1 && colorType == 4 && (sampleCode == 0 || sampleCode == 1)) c->layout = BM_GRAY;
    else if (channels == 1 && colorType == 4 && sampleCode == 2) c->layout = BM_16b_GRAY;
    else if (channels == 4 && colorType == 3 && (sampleCode == 1 || sampleCode == 2)) c->layout = BM_KYMCQUADS;
    else return E_FAIL;
    return S_OK;
}
