// The colour stages of the image pipeline: black finish, ICM, the direct
// RGB stage and the four output stages, with the stand-ins of the colour
// services they use.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/sync/sync.h"
#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_pipeline.h"
#include "xpsripfilter/image/image_pixel_convert.h"

namespace {

// Stages run on different threads and may ask for the conversion at the same moment. The mutex is
// shared by all contexts, so creations for different pages also wait for each other.
std::mutex g_conversionCreation;

// Bytes of a three-byte-per-pixel row rounded up to a multiple of 4: width 5 needs 15 bytes and
// gets 16, width 4 stays at 12. The gray and direct paths must all use it, or rows would be read
// at the wrong offset.
SIZE_T GrayStride(INT width) { return (static_cast<SIZE_T>(width) * 3 + 3) / 4 * 4; }

// About 100000 pixels per band but at least 128 lines: width 500 gives 200 lines, width 1000 gives
// 128 instead of 100. The inner maximum guards the division against width 0.
INT BandLines(INT width) { return std::max(128, 100000 / std::max(1, width)); }

// The page's maker conversion, made by the first stage that needs it.
ImageMakerConversion* MakerConversion(ImageDecodeContext* c)
{
    ImageConversionContext* context = c->conversionContext;
    if (context == nullptr) return nullptr;
    // Test and creation happen under one lock, so create cannot run twice for a context at the
    // same time. If it returns null, the next caller tries again.
    std::lock_guard<std::mutex> hold(g_conversionCreation);
    if (context->conversion == nullptr && context->create != nullptr)
        context->conversion = context->create(context->factoryData);
    return context->conversion;
}

// The weights add up to 256 and 128 rounds to nearest. White gives 65408 >> 8 = 255, so the result
// always fits a byte.
BYTE Luma(int r, int g, int b) { return static_cast<BYTE>((77 * r + 150 * g + 29 * b + 128) >> 8); }

// Runs the band schedule of an output stage: bands but the last as soon as
// they are through, the rest once the whole image is.
template <class Band>
HRESULT RunBands(PipelineStage* s, Band band)
{
    ImageDecodeContext* c = s->context;
    INT converted = 0;  // bands done
    INT done = 0;
    INT lines = 0, full = 0;
    // The image size is known once lines arrive.
    while (done == 0 || done < c->height) {
        // Passes the lines already seen and gets back how many are through; a negative answer ends
        // the stage.
        const INT available = WaitForLines(s, done);
        if (available < 0) return E_FAIL;
        done = available;
        lines = BandLines(c->width);
        full = c->height / lines;
        for (; converted + 1 < full && (converted + 1) * lines <= done; ++converted) {
            if (s->stop.load()) return E_FAIL;
            if (!band(converted * lines, lines)) return kImageErrConversion;
        }
    }
    const INT start = full > 0 ? lines * (full - 1) : 0;
    if (!band(start, c->height - start)) return kImageErrConversion;
    return S_OK;
}

LineConverter DirectConverter(ImageDecodeContext* c, bool* viaNormal)
{
    *viaNormal = false;
    // Picks the converter that turns a decoded line into R, G, B bytes, and may change the
    // context's channel count and alpha flag on the way. The caller must therefore run it before
    // it reads samplesPerPixel or drops a sample. The tests go from particular to general, so
    // their order matters.
    const INT u = c->unpack;
    if (c->colorInfo->sniffedKind == kImageKindHdPhoto) {
        const INT f = c->jxrFormatIndex;
        if (u == kUnpackBgr555) return Bgr555ToRgb8;
        if (u == kUnpackBgr565) return Bgr565ToRgb8;
        if (f == kJxr24bppBgr || f == kJxr32bppBgr || f == kJxr32bppBgra || f == kJxr32bpp3ChannelsAlpha)
            return SwapRedBlue8;
        if (f == kJxr24bppRgb || f == kJxr24bpp3Channels) return CopySamples;
        if (f == kJxr48bppRgb || f == kJxr64bppRgba || f == kJxr48bpp3Channels || f == kJxr64bpp3ChannelsAlpha)
            return Uint16ToByte;
        if (u == kUnpackBgr101010) return Bgr101010ToRgb8;
        if (u == kUnpackPbgra8 || u == kUnpackPrgba16) {
            // These converters deliver three colour bytes and no alpha, and the context has to say
            // so before the stage reads its sample counts.
            c->channels = 3;
            c->hasAlpha = 0;
            return u == kUnpackPbgra8 ? Pbgra8ToRgb8 : Prgba16ToRgb8;
        }
        if (c->layout != BM_GRAY) {
            // Wider linear samples are converted as in the normal chain
            // rather than copied as they stand.
            *viaNormal = true;
            switch (c->sampleFormat) {
            case kSampleFloat: return u == kUnpackRgbe ? RgbeToRgb8 : u == kUnpackPrgbaFloat ? PrgbaFloatToRgb8 : FloatToByte;
            case kSampleFixed16: return Fixed16ToByte;
            case kSampleHalf: return HalfToByte;
            case kSampleFixed32: return Fixed32ToByte;
            case kSampleUint16: return Uint16ToByte;
            // Plain bytes need no intermediate line, so the flag is taken back and the copy goes
            // straight into the output row.
            default: *viaNormal = false; return CopySamples;
            }
        }
        // Gray samples are repeated into three channels, because the output of this stage is R, G,
        // B whatever the source.
        c->channels = 3;
        if (u == kUnpackGray1) return Gray1ToRgb8;
        if (c->sampleFormat == kSampleUint8) return Gray8ToRgb8;
        if (c->sampleFormat == kSampleUint16) return Gray16ToRgb8;
        // Gray in any other sample format has no converter here, and null makes the stage fail.
        return nullptr;
    }
    if (c->layout == BM_GRAY) {
        c->channels = 3;
        // Any unpacking other than 1, 2 or 4 bits is treated as one byte per sample.
        return u == kUnpackGray1 ? Gray1ToRgb8 : u == kUnpackGray2 ? Gray2ToRgb8 : u == kUnpackGray4 ? Gray4ToRgb8 : Gray8ToRgb8;
    }
    if (c->layout == BM_16b_GRAY) {
        c->channels = 3;
        return Gray16BigEndianToRgb8;
    }
    if (c->layout == BM_16b_G3CH) return Uint16BigEndianToByte;
    // The source holds B, G, R and the output R, G, B.
    if (c->layout == BM_RGBTRIPLETS) return SwapRedBlue8;
    return CopySamples;
}

}  // namespace

bool LayoutOnlyColorTransform::TranslateBitmapBits(const BYTE* source, INT format, INT width, INT rows, DWORD sourceStride,
                                                   BYTE* destination, INT outFormat, DWORD destinationStride)
{
    // Only the two layouts the ICM stage asks for are supported; the rest is refused before a byte
    // is written.
    const int outBytes = outFormat == BM_xBGRQUADS ? 4 : outFormat == BM_RGBTRIPLETS ? 3 : 0;
    if (outBytes == 0) return false;
    for (INT y = 0; y < rows; ++y) {
        const BYTE* in = source + static_cast<SIZE_T>(y) * sourceStride;
        BYTE* out = destination + static_cast<SIZE_T>(y) * destinationStride;
        for (INT x = 0; x < width; ++x) {
            int r, g, b;
            switch (format) {
            case BM_RGBTRIPLETS: b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2]; break;
            case BM_BGRTRIPLETS:
            case BM_G3CHTRIPLETS: r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2]; break;
            case BM_GRAY: r = g = b = in[x]; break;
            case BM_KYMCQUADS: {
                // Black scales the light that each ink leaves over. With C = 100 and K = 55, k is
                // 200 and red is 155 * 200 / 255 = 121 after integer division.
                const int k = 255 - in[4 * x + 3];
                r = (255 - in[4 * x]) * k / 255, g = (255 - in[4 * x + 1]) * k / 255, b = (255 - in[4 * x + 2]) * k / 255;
                break;
            }
            case BM_16b_G3CH: {
                uint16_t v[3];
                // Copied out because the row is a byte pointer with no promise of 16-bit
                // alignment.
                std::memcpy(v, in + 6 * x, 6);
                r = Uint16SampleToByte(v[0]), g = Uint16SampleToByte(v[1]), b = Uint16SampleToByte(v[2]);
                break;
            }
            case BM_16b_GRAY: {
                uint16_t v;
                std::memcpy(&v, in + 2 * x, 2);
                r = g = b = Uint16SampleToByte(v);
                break;
            }
            default:
                if (format >= BM_5CHANNEL && format <= BM_5CHANNEL + 3) {
                    // The layout constants are consecutive, so the offset gives the pixel size:
                    // BM_5CHANNEL + 2 means 7 bytes per pixel. Only the first three channels are
                    // used.
                    const int n = format - BM_5CHANNEL + 5;
                    r = in[n * x], g = in[n * x + 1], b = in[n * x + 2];
                    break;
                }
                return false;
            }
            if (outBytes == 4) {
                out[4 * x] = static_cast<BYTE>(r), out[4 * x + 1] = static_cast<BYTE>(g);
                out[4 * x + 2] = static_cast<BYTE>(b), out[4 * x + 3] = 0;
            } else {
                out[3 * x] = static_cast<BYTE>(b), out[3 * x + 1] = static_cast<BYTE>(g), out[3 * x + 2] = static_cast<BYTE>(r);
            }
        }
    }
    return true;
}

bool ComplementInkConversion::ConvertColors(const BYTE* line, INT width, INT sampleSize, INT channels, BYTE* planeRow)
{
    // Luma needs three channels, so a gray line is refused.
    if (channels < 3) return false;
    for (INT x = 0; x < width; ++x) {
        // A pixel spans all its channels, also those that are not used: with 16-bit samples and 4
        // channels, pixel 2 starts at byte 16.
        const BYTE* p = line + static_cast<SIZE_T>(x) * channels * sampleSize;
        // The high byte of each sample (16-bit samples in native order).
        const int at = sampleSize == 2 ? 1 : 0;
        planeRow[x] = Luma(p[at], p[sampleSize + at], p[2 * sampleSize + at]);
    }
    return true;
}

bool ComplementInkConversion::ConvertImage(BYTE* rows, INT width, INT lines, const BYTE*)
{
    // The rows are packed without padding, so the whole band can be treated as one run of pixels.
    // The black-finish bytes are ignored, as K is 0 throughout.
    const SIZE_T n = static_cast<SIZE_T>(width) * lines;
    for (SIZE_T i = 0; i < n; ++i) {
        BYTE* p = rows + 4 * i;
        p[0] = static_cast<BYTE>(255 - p[0]);
        p[1] = static_cast<BYTE>(255 - p[1]);
        p[2] = static_cast<BYTE>(255 - p[2]);
        p[3] = 0;
    }
    return true;
}

bool ComplementInkConversion::TransformFloatColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                                   BYTE* output)
{
    const int inBytes = sourceType == 1 ? 3 : 4;
    for (INT y = 0; y < lines; ++y) {
        // Input rows may be padded and follow the stride, while output rows lie back to back at
        // four bytes per pixel.
        const BYTE* in = input + static_cast<SIZE_T>(y) * stride;
        BYTE* out = output + static_cast<SIZE_T>(y) * width * 4;
        for (INT x = 0; x < width; ++x) {
            out[4 * x] = static_cast<BYTE>(255 - in[inBytes * x]);
            out[4 * x + 1] = static_cast<BYTE>(255 - in[inBytes * x + 1]);
            out[4 * x + 2] = static_cast<BYTE>(255 - in[inBytes * x + 2]);
            out[4 * x + 3] = 0;
        }
    }
    return true;
}

bool ComplementInkConversion::TransformColors(INT sourceType, const BYTE* input, INT width, INT lines, DWORD stride,
                                              BYTE* output)
{
    // Type 2 has blue first, which ConvertImageToGray already reads in that order; everything else
    // is taken as R, G, B.
    if (sourceType == 2) return ConvertImageToGray(input, width, lines, stride, output);
    for (INT y = 0; y < lines; ++y) {
        const BYTE* in = input + static_cast<SIZE_T>(y) * stride;
        BYTE* out = output + static_cast<SIZE_T>(y) * width;
        for (INT x = 0; x < width; ++x) out[x] = static_cast<BYTE>(255 - Luma(in[3 * x], in[3 * x + 1], in[3 * x + 2]));
    }
    return true;
}

bool ComplementInkConversion::ConvertImageToGray(const BYTE* input, INT width, INT lines, DWORD stride, BYTE* output)
{
    for (INT y = 0; y < lines; ++y) {
        const BYTE* in = input + static_cast<SIZE_T>(y) * stride;
        BYTE* out = output + static_cast<SIZE_T>(y) * width;
        // The indexes run 2, 1, 0 because blue comes first in memory. White has luma 255 and gives
        // no ink, black gives 255.
        for (INT x = 0; x < width; ++x) out[x] = static_cast<BYTE>(255 - Luma(in[3 * x + 2], in[3 * x + 1], in[3 * x]));
    }
    return true;
}

DWORD WINAPI BlackFinishStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    bool active = false;
    ImageMakerConversion* conversion = nullptr;
    const HRESULT hr = RunLineStage(
        s,
        [&]() -> HRESULT {
            // Only a colour page with both the wcs flag and black finish needs the plane.
            // Otherwise the lines pass untouched, the plane is not allocated here, and
            // ColorOutputStage hands on null when there is none.
            active = c->colorInfo->wcs && BlackFinish(c->colorParams) && ColorOutput(c->colorParams);
            if (!active) return S_OK;
            conversion = MakerConversion(c);
            if (conversion == nullptr ||
                FAILED(AllocImageMemory(&c->blackFinishPlane, static_cast<SIZE_T>(c->width) * c->height)))
                return kImageErrConversion;
            return S_OK;
        },
        [&](INT done) -> HRESULT {
            // The colour line is only read, not converted or freed, so the following stage still
            // finds it.
            if (active && !conversion->ConvertColors(c->colorLines[done], c->width, BytesPerSample(c->sampleFormat),
                                                     c->channels,
                                                     c->blackFinishPlane + static_cast<SIZE_T>(done) * c->width))
                return kImageErrConversion;
            return S_OK;
        });
    return FinishStage(s, hr);
}

DWORD WINAPI IcmStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    // A transform still under construction is waited for, also when the
    // stage is stopped, so that its creator never outlives the decode.
    if (c->transformJob.doneEvent != nullptr) WaitForSingleObject(c->transformJob.doneEvent, INFINITE);
    // Read only after the wait, since the job may still be filling it in before the event is set.
    ImageColorTransform* transform = c->transformJob.transform;
    if (transform == nullptr) return FinishStage(s, E_FAIL);
    const bool color = ColorOutput(c->colorParams);
    SIZE_T rowBytes = 0;
    const HRESULT hr = RunLineStage(
        s,
        [&]() -> HRESULT {
            // A colour page gets packed four-byte pixels, a gray page B, G, R rows padded to 4
            // bytes, as the gray output stages expect.
            rowBytes = color ? static_cast<SIZE_T>(c->width) * 4 : GrayStride(c->width);
            return AllocImageMemoryRaw(&c->output, rowBytes * static_cast<SIZE_T>(c->height));
        },
        [&](INT done) -> HRESULT {
            // Decoded lines are packed: 100 pixels of three 16-bit samples make 600 bytes.
            const DWORD inStride = static_cast<DWORD>(BytesPerSample(c->sampleFormat) * c->channels * c->width);
            BYTE*& line = c->colorLines[done];
            // One row per call, so the padding comes from rowBytes and not from the destination
            // stride. For a gray page of width 5 the rows start 16 bytes apart while the stride
            // passed is 15.
            if (!transform->TranslateBitmapBits(line, c->layout, c->width, 1, inStride, c->output + rowBytes * done,
                                                color ? BM_xBGRQUADS : BM_RGBTRIPLETS,
                                                static_cast<DWORD>(color ? c->width * 4 : c->width * 3)))
                return E_FAIL;
            // The line is used up once translated. Freeing it here keeps the image from being held
            // in both forms at full size.
            FreeImageMemory(&line);
            return S_OK;
        });
    return FinishStage(s, hr);
}

DWORD WINAPI DirectRgbStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    bool viaNormal = false;
    LineConverter convert = nullptr;
    INT skip = 0, samples = 0;
    SIZE_T stride = 0;
    const HRESULT hr = RunLineStage(
        s,
        [&]() -> HRESULT {
            // Must come first in the setup: the channel changes it makes are what the next two
            // lines work from.
            convert = DirectConverter(c, &viaNormal);
            if (convert == nullptr) return E_FAIL;
            skip = DropSkippedSample(c);
            samples = c->samplesPerPixel;
            stride = GrayStride(c->width);
            return AllocImageMemory(&c->output, stride * static_cast<SIZE_T>(c->height));
        },
        [&](INT done) -> HRESULT {
            BYTE*& line = c->colorLines[done];
            BYTE* row = c->output + stride * done;
            HRESULT result;
            if (viaNormal) {
                // Starts as null, so that the converter supplies the line itself. The direct
                // branch passes the address of the output row and a final argument of 1 instead.
                BYTE* converted = nullptr;
                result = convert(line, c->width, samples, &converted, skip, c->os6, 0);
                if (SUCCEEDED(result)) {
                    const int n = c->channels >= 3 ? 3 : 1;
                    // Packs the converted samples to three per pixel. With 4 channels, pixel 2
                    // takes samples 8 to 10 into row bytes 6 to 8; with fewer than 3 channels the
                    // first sample is repeated three times.
                    for (INT x = 0; x < c->width; ++x)
                        for (int k = 0; k < 3; ++k) row[3 * x + k] = converted[x * c->channels + (n == 3 ? k : 0)];
                    FreeImageMemory(&converted);
                }
            } else {
                result = convert(line, c->width, samples, &row, skip, c->os6, 1);
            }
            // Freed on failure too, as the line has served its purpose either way.
            FreeImageMemory(&line);
            return result;
        });
    if (SUCCEEDED(hr)) {
        // From here on the context describes what this stage wrote and no longer the decoder's
        // samples. This waits until all lines are through, because the source layout decided the
        // converter.
        c->sampleFormat = kSampleUint8;
        c->layout = BM_BGRTRIPLETS;
    }
    return FinishStage(s, hr);
}

namespace {

// Ends an output stage that wrote a new plane: it replaces the decoded
// output when the stage succeeded, and goes when it failed.
DWORD FinishOutput(PipelineStage* s, HRESULT hr, BYTE* result)
{
    ImageDecodeContext* c = s->context;
    if (SUCCEEDED(hr)) {
        // The stage has read its last band by now, so the old plane can go. The swap comes before
        // FinishStage, so the new plane is in place when the stage is reported finished.
        FreeImageMemory(&c->output);
        c->output = result;
    } else if (result != nullptr) {
        FreeImageMemory(&result);
    }
    return FinishStage(s, hr);
}

}  // namespace

DWORD WINAPI ColorOutputStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    ImageMakerConversion* conversion = nullptr;
    // Converts inside the existing output plane, band by band, since device pixels take the same
    // four bytes as R, G, B, x. No plane is replaced, so it ends with FinishStage and not
    // FinishOutput.
    const HRESULT hr = RunBands(s, [&](INT start, INT lines) {
        if (conversion == nullptr) conversion = MakerConversion(c);
        // The black-finish plane has one byte per pixel, so its offset is start * width where the
        // image's is four times that.
        const BYTE* plane = c->blackFinishPlane != nullptr ? c->blackFinishPlane + static_cast<SIZE_T>(start) * c->width : nullptr;
        return conversion != nullptr &&
               conversion->ConvertImage(c->output + static_cast<SIZE_T>(start) * c->width * 4, c->width, lines, plane);
    });
    return FinishStage(s, hr);
}

DWORD WINAPI ColorTransformOutputStage(LPVOID p)
{
    auto* s = static_cast<PipelineStage*>(p);
    ImageDecodeContext* c = s->context;
    ImageMakerConversion* conversion = nullptr;
    BYTE* result = nullptr;
    HRESULT hr = RunBands(s, [&](INT start, INT lines) {
        // Allocated in the first band because the image size is known only once lines have
        // arrived. RunBands runs at least one band before it succeeds, so a successful stage
        // always has a result.
        if (result == nullptr && FAILED(AllocImageMemory(&result, static_cast<SIZE_T>(c->width) * c->height * 4))) return false;
        if (conversion == nullptr) conversion = MakerConversion(c);
        const bool direct = c->directChain != 0;
        // The direct chain left three-byte rows padded to 4, the ICM chain packed four-byte
        // pixels: for width 5 that is 16 against 20 bytes. Source type and stride must change
        // together.
        const SIZE_T stride = direct ? GrayStride(c->width) : static_cast<SIZE_T>(c->width) * 4;
        return conversion != nullptr &&
               conversion->TransformFloatColors(direct ? 1 : 2, c->output + stride * start, c->width, lines,
                                                static_cast<DWORD>(stride),
                                                result + static_cast<SIZE_T>(start) * c->width * 4);
    });
    return FinishOutput(s, hr, result);
}

template <bool kTransform>
DWORD GrayOutput(PipelineStage* s)
{
    // Shared body of the two gray stages; the template argument picks the conversion call. It
    // writes one ink byte per pixel into a new packed plane.
    ImageDecodeContext* c = s->context;
    ImageMakerConversion* conversion = nullptr;
    BYTE* result = nullptr;
    HRESULT hr = RunBands(s, [&](INT start, INT lines) {
        // Both chains leave gray pages in three-byte rows with this padding, so the stride does
        // not depend on the chain.
        const SIZE_T stride = GrayStride(c->width);
        if (result == nullptr && FAILED(AllocImageMemoryRaw(&result, static_cast<SIZE_T>(c->width) * c->height))) return false;
        if (conversion == nullptr) conversion = MakerConversion(c);
        if (conversion == nullptr) return false;
        const BYTE* in = c->output + stride * start;
        BYTE* out = result + static_cast<SIZE_T>(start) * c->width;
        // The direct chain wrote R, G, B (type 1) and ICM wrote B, G, R (type 2).
        // ConvertImageToGray takes no type and reads B, G, R.
        return kTransform ? conversion->TransformColors(c->directChain ? 1 : 2, in, c->width, lines, static_cast<DWORD>(stride), out)
                          : conversion->ConvertImageToGray(in, c->width, lines, static_cast<DWORD>(stride), out);
    });
    return FinishOutput(s, hr, result);
}

DWORD WINAPI GrayTransformOutputStage(LPVOID p) { return GrayOutput<true>(static_cast<PipelineStage*>(p)); }
DWORD WINAPI GrayOutputStage(LPVOID p) { return GrayOutput<false>(static_cast<PipelineStage*>(p)); }
