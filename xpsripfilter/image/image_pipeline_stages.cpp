// The source stages (alpha planes) and the format conversion stage.
#include <cstring>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_pipeline.h"
#include "xpsripfilter/image/image_pixel_convert.h"

namespace {

// Widening before the multiplication matters: 50000 x 50000 pixels is 2,500,000,000 bytes, more
// than an INT holds.
SIZE_T PlaneBytes(const ImageDecodeContext* c) { return static_cast<SIZE_T>(c->width) * static_cast<SIZE_T>(c->height); }

// When the page needs no alpha, this succeeds without making a plane, so S_OK doesn't promise that
// alphaPlane is set.
HRESULT OpaqueAlphaPlane(ImageDecodeContext* c)
{
    if (!c->alphaRequired) return S_OK;
    const HRESULT hr = AllocImageMemoryRaw(&c->alphaPlane, PlaneBytes(c));
    if (SUCCEEDED(hr)) std::memset(c->alphaPlane, 255, PlaneBytes(c));
    return hr;
}

// For these two profile cases gray lines are expanded to three channels; for the others gray stays
// one channel.
bool IsGrayToRgbCase(const ImageDecodeContext* c)
{
    const INT p = c->colorInfo->profileCase;
    return p == kProfileDefaultSrgb || p == kProfileDefaultScRgb;
}

// Treatments that don't go through a LineConverter. Both keep 16 bits per sample, so the context's
// sampleFormat is left alone.
enum class Special { None, ExpandGray16, SwapBytes };

// The converter of the normal chain, with the context's layout and
// channels updated to what it produces.
LineConverter ChooseConverter(ImageDecodeContext* c, Special* special)
{
    *special = Special::None;
    // Taken once, before the context is changed. The choice reads the same layout it rewrites, so
    // a second call would find BM_BGRTRIPLETS where BM_GRAY was and choose differently.
    const bool toRgb = IsGrayToRgbCase(c);
    const INT u = c->unpack;
    // Each path through this block returns, so the tests after it apply only to the other image
    // kinds.
    if (c->colorInfo->sniffedKind == kImageKindHdPhoto) {
        // The converted line has four samples, so the context stops reporting alpha here.
        // JxrAlphaStage runs ahead of the conversion and has read the alpha from the line by then.
        if (u == kUnpackCmykAlpha8 || u == kUnpackCmykAlpha16) {
            c->channels = 4;
            c->layout = BM_KYMCQUADS;
            c->hasAlpha = 0;
            return u == kUnpackCmykAlpha8 ? CmykAlpha8ToCmyk8 : CmykAlpha16ToCmyk8;
        }
        if (u == kUnpackBgr101010) return Bgr101010ToRgb8;
        if (u == kUnpackBgr555) return Bgr555ToRgb8;
        if (u == kUnpackBgr565) return Bgr565ToRgb8;
        if (u == kUnpackRgbe) return RgbeToRgb8;
        if (u == kUnpackPbgra8 || u == kUnpackPrgba16 || u == kUnpackPrgbaFloat) {
            c->channels = 3;
            c->hasAlpha = 0;
            return u == kUnpackPbgra8 ? Pbgra8ToBgr8 : u == kUnpackPrgba16 ? Prgba16ToRgb8 : PrgbaFloatToRgb8;
        }
        // Tested before the general gray case because that one chooses by sample format, which
        // doesn't single out the packed 1-bit lines.
        if (u == kUnpackGray1) {
            if (!toRgb) return Gray1ToGray8;
            c->channels = 3;
            c->layout = BM_BGRTRIPLETS;
            return Gray1ToRgb8;
        }
        if (c->layout == BM_GRAY && toRgb) {
            c->channels = 3;
            c->layout = BM_BGRTRIPLETS;
            switch (c->sampleFormat) {
            case kSampleUint8: return Gray8ToRgb8;
            case kSampleUint16: return Gray16ToRgb8;
            case kSampleFloat: return GrayFloatToRgb8;
            case kSampleFixed16: return GrayFixed16ToRgb8;
            case kSampleHalf: return GrayHalfToRgb8;
            case kSampleFixed32: return GrayFixed32ToRgb8;
            default: return nullptr;
            }
        }
        switch (c->sampleFormat) {
        case kSampleUint16: return Uint16ToByte;
        case kSampleFloat: return FloatToByte;
        case kSampleFixed16: return Fixed16ToByte;
        case kSampleHalf: return HalfToByte;
        case kSampleFixed32: return Fixed32ToByte;
        // Plain 8-bit lines need no work: a null converter with Special::None passes them on
        // unchanged.
        case kSampleUint8: return u == kUnpackSkipSample ? StripExtraSample8 : nullptr;
        default: return nullptr;
        }
    }
    // The range test relies on the three gray codes being consecutive in ImageUnpack (1 to 3).
    if (u >= kUnpackGray1 && u <= kUnpackGray4) {
        if (c->layout == BM_GRAY && toRgb) {
            c->channels = 3;
            c->layout = BM_BGRTRIPLETS;
            return u == kUnpackGray1 ? Gray1ToRgb8 : u == kUnpackGray2 ? Gray2ToRgb8 : Gray4ToRgb8;
        }
        return u == kUnpackGray1 ? Gray1ToGray8 : u == kUnpackGray2 ? Gray2ToGray8 : Gray4ToGray8;
    }
    if (c->layout == BM_GRAY && toRgb) {
        c->channels = 3;
        c->layout = BM_BGRTRIPLETS;
        return Gray8ToRgb8;
    }
    // 16-bit gray keeps its depth. The null returned here doesn't mean there is nothing to do;
    // `special` carries the work.
    if (c->layout == BM_16b_GRAY) {
        if (toRgb) {
            c->channels = 3;
            c->layout = BM_16b_G3CH;
            *special = Special::ExpandGray16;
        } else {
            *special = Special::SwapBytes;
        }
        return nullptr;
    }
    if (c->layout == BM_16b_G3CH) {
        *special = Special::SwapBytes;
        return nullptr;
    }
    if (c->layout == BM_KYMCQUADS && c->sampleFormat == kSampleUint16) return Uint16BigEndianToByte;
    return nullptr;
}

// Swaps in place. `samples` counts 16-bit samples, not bytes: 100 pixels of three channels are 300
// samples, 600 bytes, and the pair 12 34 becomes 34 12.
void SwapLine(BYTE* line, SIZE_T samples)
{
    for (SIZE_T i = 0; i < samples; ++i) {
        const BYTE t = line[2 * i];
        line[2 * i] = line[2 * i + 1];
        line[2 * i + 1] = t;
    }
}

}  // namespace

DWORD WINAPI AlphaStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    // The stop before any alpha line means the image has none.
    INT available = WaitForLines(s, 0);
    // Only this first wait treats a stop as a normal end; the result is that of the opaque plane.
    // A stop after lines have arrived is a failure.
    if (available < 0) return FinishStage(s, OpaqueAlphaPlane(c));
    HRESULT hr = AllocImageMemory(&c->alphaPlane, PlaneBytes(c));
    INT done = 0;
    while (SUCCEEDED(hr)) {
        for (; done < available; ++done) {
            BYTE*& line = c->alphaLines[done];
            // A missing line leaves its row of the plane as it was allocated.
            if (line == nullptr) continue;
            BYTE* row = c->alphaPlane + static_cast<SIZE_T>(done) * c->width;
            if (c->sourceSampleFormat == kSampleUint8) {
                std::memcpy(row, line, static_cast<SIZE_T>(c->width));
            } else if (c->sourceSampleFormat == kSampleUint16) {
                // The own decoders deliver 16-bit samples big-endian.
                for (INT x = 0; x < c->width; ++x)
                    row[x] = Uint16SampleToByte(static_cast<uint16_t>(line[2 * x] << 8 | line[2 * x + 1]));
            }
            // The alpha lines end here: once the row is filled, nothing is handed to a successor,
            // so this stage frees them.
            FreeImageMemory(&line);
        }
        if (done >= c->height) break;
        available = WaitForLines(s, done);
        if (available < 0) hr = E_FAIL;
    }
    return FinishStage(s, hr);
}

// Reads the colour lines without freeing or replacing them. RunLineStage hands a line on only
// after its row is extracted, so the conversion stage can't swap the line away during the read.
DWORD WINAPI JxrAlphaStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    // The layout as the decoder left it: the format conversion after this
    // stage changes the context's sample counts once it has lines.
    INT samples = 0;
    const HRESULT hr = RunLineStage(
        s,
        [&]() -> HRESULT {
            // Safe to read at this point because no line has been handed on yet, so the next
            // stage's start step can't have run.
            samples = c->samplesPerPixel;
            return s->passThrough.load() ? OpaqueAlphaPlane(c) : AllocImageMemory(&c->alphaPlane, PlaneBytes(c));
        },
        [&](INT done) -> HRESULT {
            if (!s->passThrough.load())
                ExtractAlpha(c->colorLines[done], c->width, samples, c->sourceSampleFormat,
                             c->alphaPlane + static_cast<SIZE_T>(done) * c->width);
            return S_OK;
        });
    return FinishStage(s, hr);
}

// With alpha, counts of 4 channels and 4 samples become 3 and 3, and the skip of 1 accounts for
// the fourth sample. Without alpha the counts stay and only the skip is returned.
INT DropSkippedSample(ImageDecodeContext* c)
{
    if (c->unpack != kUnpackSkipSample) return 0;
    if (c->hasAlpha) {
        --c->channels;
        --c->samplesPerPixel;
        c->hasAlpha = 0;
    }
    return 1;
}

DWORD WINAPI FormatConversionStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    LineConverter convert = nullptr;
    Special special = Special::None;
    INT skip = 0;
    INT sourceSamples = 0;
    const HRESULT hr = RunLineStage(
        s,
        [&]() -> HRESULT {
            // The line format is known once the decoder has published lines.
            convert = ChooseConverter(c, &special);
            skip = DropSkippedSample(c);
            // Must follow the drop above and precede the update below. For gray expanded to RGB,
            // this keeps the source count of 1 while samplesPerPixel becomes 3.
            sourceSamples = c->samplesPerPixel;
            // Later stages read the format of the converted lines.
            if (convert != nullptr) {
                c->sampleFormat = kSampleUint8;
                c->samplesPerPixel = c->channels;
            }
            return S_OK;
        },
        [&](INT done) -> HRESULT {
            // A reference to the table slot, so that a replacement line is what the next stage
            // finds there.
            BYTE*& line = c->colorLines[done];
            HRESULT result = S_OK;
            if (special == Special::SwapBytes) {
                SwapLine(line, static_cast<SIZE_T>(c->width) * c->channels);
            } else if (special == Special::ExpandGray16) {
                BYTE* wide = nullptr;
                result = Gray16BigEndianToRgb16(line, c->width, 1, &wide, 0, c->os6, 0);
                // The old line is freed only after success. On failure the slot still holds it,
                // and ImageDecodeContext::Release frees the lines left.
                if (SUCCEEDED(result)) {
                    FreeImageMemory(&line);
                    line = wide;
                }
            } else if (convert != nullptr) {
                BYTE* out = nullptr;
                // Gets the source sample count, not the context's current one, which already
                // describes the converted line.
                result = convert(line, c->width, sourceSamples, &out, skip, c->os6, 0);
                if (SUCCEEDED(result)) {
                    FreeImageMemory(&line);
                    line = out;
                }
            }
            return result;
        });
    return FinishStage(s, hr);
}
