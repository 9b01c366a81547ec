// The staged image pipeline: one image part becomes a device plane (4 bytes
// per pixel on a colour page, 1 on a gray page) and an optional alpha plane.
// The decoder runs on the calling thread and publishes finished lines; each
// stage runs on a thread of its own, works on the lines published to it and
// publishes its progress to the next, every 128 lines and at the last.
#pragma once

#include <atomic>

#include "platform/base/handles.h"
#include "platform/base/types.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/image/image_colour_services.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/image_part_stream.h"

// Renderer codes of the image path.
constexpr HRESULT kImageErrUnknownKind = static_cast<HRESULT>(0xA0010011u);
constexpr HRESULT kImageErrNoInformation = static_cast<HRESULT>(0xA0010012u);
constexpr HRESULT kImageErrConversion = static_cast<HRESULT>(0xA0010031u);

// Sample format codes of the lines.
enum ImageSampleFormat : INT {
    kSamplePacked = 0,
    kSampleUint8 = 1,
    kSampleUint16 = 2,
    kSampleFloat = 3,
    kSampleFixed16 = 4,
    kSampleHalf = 5,
    kSampleFixed32 = 6,
};
INT BytesPerSample(INT sampleFormat);

// Source layouts that need their own unpacking.
enum ImageUnpack : INT {
    kUnpackNone = 0,
    kUnpackGray1 = 1,
    kUnpackGray2 = 2,
    kUnpackGray4 = 3,
    kUnpackCmykAlpha8 = 4,
    kUnpackCmykAlpha16 = 5,
    kUnpackBgr555 = 6,
    kUnpackBgr565 = 7,
    kUnpackBgr101010 = 8,
    kUnpackRgbe = 9,
    kUnpackPbgra8 = 10,
    kUnpackPrgba16 = 11,
    kUnpackPrgbaFloat = 12,
    kUnpackSkipSample = 13,
};

struct ImageDecodeContext;
typedef DWORD(WINAPI* PipelineStageProc)(LPVOID stage);

struct PipelineStage {
    HANDLE thread = nullptr;
    HANDLE event = nullptr;              // auto-reset
    std::atomic<INT> published{0};       // written by the stage before this one
    ImageDecodeContext* context = nullptr;
    std::atomic<INT> stop{0};
    // The HD Photo source stage without alpha: it only passes counts on.
    std::atomic<INT> passThrough{0};
    HRESULT result = S_OK;               // written by the stage's thread before it ends
    PipelineStage* next = nullptr;
};

struct ImageDecodeContext {
    BYTE** colorLines = nullptr;
    BYTE** alphaLines = nullptr;
    BYTE* output = nullptr;
    BYTE* alphaPlane = nullptr;
    INT width = 0;
    INT height = 0;
    double yResolution = 0;
    double xResolution = 0;
    INT layout = 0;
    INT channels = 0;
    INT samplesPerPixel = 0;
    BYTE hasAlpha = 0;
    BYTE alphaKept = 0;
    INT sampleFormat = 0;
    BYTE* blackFinishPlane = nullptr;
    ImageColorInfo* colorInfo = nullptr;      // not owned
    ImageTransformJob transformJob;
    INT unpack = 0;
    INT sourceSampleFormat = 0;
    zepxps::PageColorParams colorParams;
    BYTE alphaRequired = 0;
    INT processorCount = 1;
    INT os6 = 0;
    INT jxrFormatIndex = -1;
    ImageConversionContext* conversionContext = nullptr;  // not owned
    PipelineStage* firstStage = nullptr;
    PipelineStage* blackFinishStage = nullptr;
    PipelineStage* icmStage = nullptr;
    PipelineStage* outputStage = nullptr;
    PipelineStage* sourceStage = nullptr;
    // The direct chain: no format conversion or ICM stage.
    BYTE directChain = 0;

    // Stops every stage still there and frees the lines left; the output and
    // alpha planes stay (their owner is the image buffer made from them).
    static void Release(ImageDecodeContext* context);
};

// The line sink of the own decoders: fills a table of lines and publishes
// each completed line to its stage. The colour sink's table is made by the
// pipeline; the alpha sink makes its own on its first bytes.
class PipelineLineSink final : public ImageLineSink {
public:
    PipelineLineSink(BYTE** table, bool prepared, DWORD totalBytes, DWORD lineBytes, PipelineStage* stage,
                     BYTE*** tableSlot)
        : ImageLineSink(totalBytes, lineBytes), table_(table), prepared_(prepared), stage_(stage),
          tableSlot_(tableSlot) {}

    int WriteLines(const BYTE* bytes, int count) override;

    bool Prepared() const { return prepared_; }
    DWORD Accepted() const { return accepted_; }
    bool Complete() const { return accepted_ == totalBytes_; }

private:
    BYTE** table_;
    bool prepared_;
    PipelineStage* stage_;
    BYTE*** tableSlot_;  // where a table made here is recorded
    DWORD accepted_ = 0;
    DWORD offset_ = 0;
    DWORD line_ = 0;
};

// Shared-image-memory line table of n lines, all null.
HRESULT AllocLineTable(BYTE*** table, INT lines);

void HandOffLines(INT count, PipelineStage* stage);
HRESULT CreatePipelineStage(ImageDecodeContext* context, PipelineStageProc procedure, PipelineStage** stage);
void StopPipelineStage(PipelineStage** stage);

// Records the arguments and starts the stage threads (nothing is decoded).
HRESULT ImagePipeline(const ImageTransformJob& job, bool alphaRequired, ImageDecodeContext* context,
                      const zepxps::PageColorParams& colorParams, ImageColorInfo* colorInfo,
                      ImageConversionContext* conversion);
// Decodes on the calling thread while the stages work.
HRESULT RunImageDecode(ImageDecodeContext* context);

// The own decoders' header (and embedded profile in image memory).
HRESULT ReadImageInfo(ImageColorInfo* colorInfo, IDecodedImageInformation** info, BYTE** profile, DWORD* profileSize,
                      bool wantProfile);
HRESULT ReadPngIccProfile(IDecodedImageAdditionalInfo* additional, BYTE** profile, DWORD* size);
HRESULT FillDecodeContext(IDecodedImageInformation* info, ImageDecodeContext* context);

// Stage procedures. Each ends its successor before it ends.
DWORD WINAPI FormatConversionStage(LPVOID stage);
DWORD WINAPI AlphaStage(LPVOID stage);
DWORD WINAPI JxrAlphaStage(LPVOID stage);
DWORD WINAPI BlackFinishStage(LPVOID stage);
DWORD WINAPI IcmStage(LPVOID stage);
DWORD WINAPI DirectRgbStage(LPVOID stage);
DWORD WINAPI ColorTransformOutputStage(LPVOID stage);
DWORD WINAPI ColorOutputStage(LPVOID stage);
DWORD WINAPI GrayTransformOutputStage(LPVOID stage);
DWORD WINAPI GrayOutputStage(LPVOID stage);

// Shared by the stage procedures: waits until lines past `done` are
// published (or the image is through); the count available, or -1 when the
// stage was stopped.
INT WaitForLines(PipelineStage* stage, INT done);
// Ends a stage: on failure stops and releases the successor first, then
// joins it and records the result.
DWORD FinishStage(PipelineStage* stage, HRESULT result);

// The loop of a stage that works line by line: `start` once the first lines
// are published (their format is known then), then `line` (index) for each
// line as it arrives, each handed on to the successor once done. The first
// failure ends it.
template <class Start, class Line>
HRESULT RunLineStage(PipelineStage* stage, Start start, Line line)
{
    const ImageDecodeContext* c = stage->context;
    HRESULT hr = S_OK;
    INT done = 0;
    bool started = false;
    while (SUCCEEDED(hr) && (done == 0 || done < c->height)) {
        const INT available = WaitForLines(stage, done);
        if (available < 0) return E_FAIL;
        if (!started) {
            started = true;
            hr = start();
        }
        for (; done < available && SUCCEEDED(hr); ++done) {
            hr = line(done);
            if (SUCCEEDED(hr)) HandOffLines(done + 1, stage->next);
        }
    }
    return hr;
}

// Lines that carry a sample to skip: the skip count for the converters, the
// alpha channel dropped from the context when the skipped sample was it.
INT DropSkippedSample(ImageDecodeContext* context);
