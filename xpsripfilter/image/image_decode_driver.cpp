/*
 * Turns one image stream into an ImageBuffer, and separately tells whether an image is gray.
 * DecodeImagePart first has an ImageColorInfo built from the image header, then checks its sniffed
 * kind, picks a transform key, decodes and frees the info. The profile case settled while the info
 * is built links these steps: it selects the key and the source profile, and it tells the cleanup
 * whether the profile must be closed. A profile that does not suit the image is dropped in favour
 * of a default case, while one whose header cannot be read fails the decode.
 */
#include "xpsripfilter/image/image_decode_driver.h"

#include <cstring>
#include <memory>
#include <vector>

#include "xpsripfilter/image/image_jxr_codec.h"
#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_pixel_convert.h"
#include "xpsripfilter/image/jpeg_decoder.h"

namespace {

struct StandInProfile {
    std::vector<BYTE> bytes;
};

// Colour channels without alpha, so they compare directly with a profile's channel count. Only the
// HD Photo branch sets the last two fields; the other kinds keep the defaults.
struct HeaderFacts {
    INT channels = 0;
    INT sampleFormat = kSampleUint8;
    bool threeChannel = false;
};

// Header facts of the image and, when asked, its embedded profile bytes.
HRESULT ReadImageHeaderAndProfile(ImageColorInfo* info, bool wantProfile, HeaderFacts* facts, BYTE** profile,
                                  DWORD* profileSize)
{
    *profile = nullptr;
    *profileSize = 0;
    switch (info->sniffedKind) {
    case kImageKindHdPhoto: {
        BYTE* data = nullptr;
        DWORD size = 0;
        HRESULT hr = ReadWholeStream(info->stream, &data, &size);
        if (FAILED(hr)) return hr;
        JxrImageDecoder decoder;
        // Stays -1 when the data does not open, the first 15 bytes of the format differ or the
        // last byte has no table row, and all three end in the same unknown-kind error.
        INT index = -1;
        if (decoder.Open(data, size)) {
            static const BYTE kPrefix[15] = {0x24, 0xC3, 0xDD, 0x6F, 0x03, 0x4E, 0xFE, 0x4B,
                                             0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9};
            if (std::memcmp(decoder.PixelFormat(), kPrefix, 15) == 0) index = FindJxrPixelFormat(decoder.PixelFormat()[15]);
        }
        FreeImageMemory(&data);
        if (index < 0) return kImageErrUnknownKind;
        const JxrPixelFormatRow& row = kJxrPixelFormats[index];
        // A four-channel row with alpha counts as 3, which lets it match an RGB profile.
        facts->channels = row.alpha ? row.channels - 1 : row.channels;
        facts->sampleFormat = row.sampleFormat;
        facts->threeChannel = row.layout == BM_G3CHTRIPLETS;
        return wantProfile ? ReadTiffIccProfile(info->stream, kImageKindHdPhoto, profile, profileSize) : S_OK;
    }
    case kImageKindTiffLittle:
    case kImageKindTiffBig:
    case kImageKindPng: {
        IDecodedImageInformation* raw = nullptr;
        const HRESULT hr = ReadImageInfo(info, &raw, profile, profileSize, wantProfile);
        // Takes ownership before the result is tested, so a header returned along with a failure
        // is still freed.
        std::unique_ptr<IDecodedImageInformation> header(raw);
        if (FAILED(hr)) return hr;
        facts->channels = header->GetChannels() - (header->GetHasAlpha() ? 1 : 0);
        return S_OK;
    }
    case kImageKindJpeg: {
        ImageStreamReader reader;
        HRESULT hr = RewindStream(info->stream);
        if (SUCCEEDED(hr)) hr = reader.Init(info->stream);
        if (FAILED(hr)) return hr;
        JpegDecoder decoder;
        decoder.SetSource(&reader, 0);
        IDecodedImageInformation* raw = nullptr;
        decoder.ReadInformation(&raw);
        std::unique_ptr<IDecodedImageInformation> header(raw);
        reader.Release();
        // The result of ReadInformation is not looked at; a null header is the failure signal.
        if (!header) return E_FAIL;
        facts->channels = header->GetChannels() == 1 ? 1 : 3;
        return wantProfile ? ReadJpegIccProfile(info->stream, profile, profileSize) : S_OK;
    }
    // An unknown kind succeeds here with zero channels. DecodeImagePart turns it into
    // kImageErrUnknownKind afterwards.
    default: return S_OK;
    }
}

// Clearing the pointer makes a second call harmless, which the error path of ReadImageColorInfo
// relies on. Without services the pointer is only cleared.
void DropProfile(ImageColorInfo* info, ImageProfileServices* profiles)
{
    if (info->profile != nullptr && profiles != nullptr) profiles->CloseProfile(info->profile);
    info->profile = nullptr;
}

// Compares each pixel with the first one, so a plane of zero or one pixel counts as uniform.
bool IsUniform(const BYTE* plane, SIZE_T pixels, int bytes)
{
    for (SIZE_T i = 1; i < pixels; ++i)
        if (std::memcmp(plane + i * bytes, plane, static_cast<size_t>(bytes)) != 0) return false;
    return true;
}

}  // namespace

// The result is compared with the image's colour channels. An unlisted space gives 0, which
// matches no image that has channels, so its profile is dropped.
INT ChannelsOfColorSpace(DWORD space)
{
    if (space == IccSignature("GRAY")) return 1;
    if (space == IccSignature("2CLR")) return 2;
    if (space == IccSignature("RGB ") || space == IccSignature("CMY ") || space == IccSignature("3CLR")) return 3;
    if (space == IccSignature("CMYK") || space == IccSignature("4CLR")) return 4;
    // Builds the signatures "5CLR" to "8CLR" in turn; for n = 6 the text is "6CLR" and the result
    // 6.
    for (int n = 5; n <= 8; ++n) {
        const char s[5] = {static_cast<char>('0' + n), 'C', 'L', 'R', 0};
        if (space == IccSignature(s)) return n;
    }
    return 0;
}

HPROFILE LayoutOnlyProfileServices::OpenProfileFromMemory(const BYTE* data, DWORD size)
{
    // An ICC header takes 128 bytes, so anything shorter cannot be a profile. The handle returned
    // is a heap object that must go back through CloseProfile.
    if (data == nullptr || size < 128) return nullptr;
    auto* p = new (std::nothrow) StandInProfile;
    if (p == nullptr) return nullptr;
    p->bytes.assign(data, data + size);
    return p;
}

void LayoutOnlyProfileServices::CloseProfile(HPROFILE profile) { delete static_cast<StandInProfile*>(profile); }

bool LayoutOnlyProfileServices::GetProfileHeader(HPROFILE profile, DWORD* deviceClass, DWORD* colorSpace)
{
    const auto* p = static_cast<const StandInProfile*>(profile);
    if (p == nullptr || p->bytes.size() < 128) return false;
    // ICC numbers are big-endian. The bytes 'R', 'G', 'B', ' ' at offset 16 give 0x52474220, the
    // value IccSignature("RGB ") produces, so the two compare directly.
    auto be = [&](size_t at) {
        return static_cast<DWORD>(p->bytes[at]) << 24 | p->bytes[at + 1] << 16 | p->bytes[at + 2] << 8 | p->bytes[at + 3];
    };
    *deviceClass = be(12);
    *colorSpace = be(16);
    return true;
}

HRESULT LayoutOnlyProfileServices::GetImageTransform(const std::u16string& key, HPROFILE, ImageTransformJob* job)
{
    // Each call overwrites lastKey, so it holds just the latest key. The source profile is
    // ignored, and the job points at a member, so this object must outlive the job.
    lastKey = key;
    job->transform = &transform_;
    job->doneEvent = nullptr;
    return S_OK;
}

// Closes the profile only in the embedded case, since a given one belongs to the caller. The
// Release pairs with the AddRef in ReadImageColorInfo, so use this only on an info created there.
void FreeImageColorInfo(ImageColorInfo* info, ImageProfileServices* profiles)
{
    if (info == nullptr) return;
    if (info->profileCase == kProfileEmbedded) DropProfile(info, profiles);
    if (info->stream != nullptr) info->stream->Release();
    delete info;
}

// A mismatch is not an error: it returns S_OK with matches false, and the caller falls back to a
// default. E_FAIL is kept for missing services or an unreadable header.
HRESULT CheckProfileMatchesImage(ImageProfileServices* profiles, ImageColorInfo* info, INT channels,
                                 bool threeChannelAllowed, bool* matches)
{
    *matches = false;
    DWORD deviceClass = 0, space = 0;
    if (profiles == nullptr || !profiles->GetProfileHeader(info->profile, &deviceClass, &space)) return E_FAIL;
    // These device classes do not describe an image's own colours, so they are refused whatever
    // their channel count.
    if (deviceClass == IccSignature("camp") || deviceClass == IccSignature("gmmp") ||
        deviceClass == IccSignature("link") || deviceClass == IccSignature("nmcl"))
        return S_OK;
    if (space == IccSignature("3CLR")) {
        info->threeChannelProfile = 1;
        // A generic three-channel space passes only for an image whose pixel layout is of that
        // sort; an ordinary RGB image is refused although 3 equals 3.
        if (!threeChannelAllowed) return S_OK;
    }
    *matches = ChannelsOfColorSpace(space) == channels;
    return S_OK;
}

// On success the caller owns the info and must pass it to FreeImageColorInfo with the same
// services. On failure everything held by the info is released here and out stays null.
HRESULT ReadImageColorInfo(IStream* stream, const ImageDecodeRequest& request, ImageColorInfo** out)
{
    *out = nullptr;
    auto* info = new (std::nothrow) ImageColorInfo;
    if (info == nullptr) return E_OUTOFMEMORY;
    info->stream = stream;
    stream->AddRef();
    info->wcs = 1;
    info->sniffedKind = SniffImageKind(stream);
    // A given profile takes precedence, so the embedded one is then not asked for.
    const bool wantEmbedded = request.givenProfile == nullptr;
    HeaderFacts facts;
    BYTE* bytes = nullptr;
    DWORD size = 0;
    HRESULT hr = ReadImageHeaderAndProfile(info, wantEmbedded, &facts, &bytes, &size);
    if (FAILED(hr)) {
        FreeImageColorInfo(info, request.profiles);
        return hr;
    }
    // Holds until a profile opens or a default is chosen below. Embedded bytes that do not open as
    // a profile are not an error; the image just gets a default.
    info->profileCase = -1;
    if (bytes != nullptr && request.profiles != nullptr) {
        info->profile = request.profiles->OpenProfileFromMemory(bytes, size);
        if (info->profile != nullptr) info->profileCase = kProfileEmbedded;
    }
    // The services copy the bytes when opening the profile, so the buffer can go whether or not
    // that worked.
    if (bytes != nullptr) FreeImageMemory(&bytes);
    if (request.givenProfile != nullptr) {
        info->profile = request.givenProfile;
        info->profileCase = kProfileGiven;
    }
    auto drop = [&] {
        // A given profile belongs to the caller; an embedded one is ours.
        if (info->profileCase == kProfileEmbedded) DropProfile(info, request.profiles);
        info->profile = nullptr;
    };
    // Depends on the order of the sample format constants: every format from kSampleFloat upwards
    // loses its profile, even a given one.
    if (info->profile != nullptr && facts.sampleFormat >= kSampleFloat) drop();
    if (info->profile != nullptr) {
        bool matches = false;
        hr = CheckProfileMatchesImage(request.profiles, info, facts.channels, facts.threeChannel, &matches);
        if (FAILED(hr)) {
            // drop() has to come first: it clears the pointer, so the free that follows finds
            // nothing left to close.
            drop();
            FreeImageColorInfo(info, request.profiles);
            return hr;
        }
        if (!matches) drop();
    }
    // A profile that survived keeps its given or embedded case. Otherwise the case is overwritten
    // with a default, and wcs keeps its initial 1.
    if (info->profile != nullptr) {
        info->wcs = request.profiles->IsWcsProfile(info->profile) ? 1 : 0;
    } else if (facts.channels >= 4) {
        info->profileCase = kProfileDefaultCmyk;
    } else if (facts.sampleFormat == kSampleUint8 || facts.sampleFormat == kSampleUint16) {
        info->profileCase = kProfileDefaultSrgb;
    } else {
        info->profileCase = Os6(request.colorParams) ? kProfileDefaultScRgb : kProfileDefaultSrgb;
    }
    *out = info;
    return S_OK;
}

// On success the buffer takes over the output and alpha planes; on failure image stays null and
// the planes still held are freed.
HRESULT DecodeImageToBuffer(const zepxps::PageColorParams& colorParams, ImageColorInfo* info,
                            const ImageTransformJob& job, ImageBuffer** image, ImageConversionContext* conversion,
                            bool alphaRequired)
{
    *image = nullptr;
    auto* context = new (std::nothrow) ImageDecodeContext;
    if (context == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = ImagePipeline(job, alphaRequired, context, colorParams, info, conversion);
    if (SUCCEEDED(hr)) hr = RunImageDecode(context);
    ImageDecodeContext::Release(context);
    const bool color = ColorOutput(colorParams);
    if (SUCCEEDED(hr) && context->output == nullptr) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        // The alpha plane is passed on when the pipeline kept it or the caller requires it;
        // otherwise it is freed at once, and the buffer is created without alpha.
        BYTE* alpha = context->alphaKept || alphaRequired ? context->alphaPlane : nullptr;
        if (alpha == nullptr && context->alphaPlane != nullptr) FreeImageMemory(&context->alphaPlane);
        try {
            *image = color ? ImageBuffer::CreateColor(context->output, alpha, context->width, context->height)
                           : ImageBuffer::CreateGray(context->output, alpha, context->width, context->height);
        } catch (const std::bad_alloc&) {
            *image = nullptr;
        }
        // A null result and a caught bad_alloc are reported alike, as out of memory.
        if (*image == nullptr) {
            hr = E_OUTOFMEMORY;
            if (alpha != nullptr) FreeImageMemory(&context->alphaPlane);
        } else {
            ImageBuffer* b = *image;
            b->planesInImageMemory = 1;
            // One factor is widened first, so the product is formed in SIZE_T. Only small images
            // are tested for uniformity: 16 by 16 gives 256 and is scanned, 16 by 17 gives 272 and
            // is marked not uniform unread. Colour pixels are compared as 4 bytes, gray ones as 1.
            const SIZE_T pixels = static_cast<SIZE_T>(context->width) * context->height;
            b->uniform = pixels <= 256 && IsUniform(context->output, pixels, color ? 4 : 1) &&
                                 (alpha == nullptr || IsUniform(alpha, pixels, 1))
                             ? 1
                             : 0;
            // A resolution of zero counts as not given and becomes 96.
            b->resolutionX = context->xResolution != 0 ? context->xResolution : 96.0;
            b->resolutionY = context->yResolution != 0 ? context->yResolution : 96.0;
            // The buffer owns the planes from here on; clearing the pointers ends the context's
            // hold on them.
            context->output = nullptr;
            context->alphaPlane = nullptr;
        }
    }
    if (FAILED(hr)) {
        if (context->output != nullptr) FreeImageMemory(&context->output);
        if (context->alphaPlane != nullptr) FreeImageMemory(&context->alphaPlane);
    }
    delete context;
    return hr;
}

HRESULT DecodeImagePart(const ImageDecodeRequest& request, IStream* partStream, ImageBuffer** image)
{
    *image = nullptr;
    if (partStream == nullptr || request.profiles == nullptr) return E_POINTER;
    ImageColorInfo* info = nullptr;
    HRESULT hr = ReadImageColorInfo(partStream, request, &info);
    if (FAILED(hr)) return hr;
    // The stream must hold the kind its content type promised. The one exception is big-endian
    // TIFF, which is accepted where the request names the little-endian kind, as the request may
    // use that for TIFF in general.
    if (info->sniffedKind == kImageKindUnknown) hr = kImageErrUnknownKind;
    else if (info->sniffedKind != request.contentKind &&
             !(info->sniffedKind == kImageKindTiffBig && request.contentKind == kImageKindTiffLittle))
        hr = E_FAIL;
    std::u16string key;
    HPROFILE source = nullptr;
    bool noTransform = false;
    if (SUCCEEDED(hr)) {
        // The key identifies the transform in the cache. A given profile is keyed by its own URI,
        // so "/a.icc" becomes "/a.icc:IAsso" and images sharing it share the key, while an
        // embedded one is keyed by its image's URI. The defaults use fixed keys and a null source.
        switch (info->profileCase) {
        case kProfileGiven: key = request.profileUri + u":IAsso", source = info->profile; break;
        case kProfileEmbedded: key = request.imageUri, source = info->profile; break;
        case kProfileDefaultSrgb:
            noTransform = SrgbDestination(request.colorParams);
            key = u":IsRGB";
            break;
        case kProfileDefaultScRgb: key = u":IscRGB"; break;
        case kProfileDefaultCmyk: key = u":ICMYK"; break;
        default: hr = E_FAIL; break;
        }
    }
    ImageTransformJob job;
    // With the sRGB default and an sRGB destination no transform is requested, and the decode
    // receives the job as default-constructed.
    if (SUCCEEDED(hr) && !noTransform) hr = request.profiles->GetImageTransform(key, source, &job);
    if (SUCCEEDED(hr)) hr = DecodeImageToBuffer(request.colorParams, info, job, image, request.conversion);
    // Runs after both success and failure, and only once the decode is over, because the info
    // holds the stream reference and any embedded profile.
    FreeImageColorInfo(info, request.profiles);
    return hr;
}

// Reads no profile and decodes no pixels; gray is written only on success.
HRESULT IsImageGray(IStream* stream, BYTE* gray)
{
    // This info lives on the stack and borrows the stream without AddRef, so it must not be handed
    // to FreeImageColorInfo.
    ImageColorInfo info;
    info.stream = stream;
    info.sniffedKind = SniffImageKind(stream);
    switch (info.sniffedKind) {
    case kImageKindUnknown: return kImageErrUnknownKind;
    case kImageKindHdPhoto: {
        BYTE* data = nullptr;
        DWORD size = 0;
        HRESULT hr = ReadWholeStream(stream, &data, &size);
        if (FAILED(hr)) return hr;
        JxrImageDecoder decoder;
        const bool opened = decoder.Open(data, size);
        const BYTE last = decoder.PixelFormat()[15];
        FreeImageMemory(&data);
        if (!opened) return kImageErrUnknownKind;
        static const BYTE kGray[] = {0x05, 0x06, 0x07, 0x08, 0x0B, 0x13, 0x3E, 0x3F, 0x11};
        *gray = std::memchr(kGray, last, sizeof kGray) != nullptr ? 1 : 0;
        return S_OK;
    }
    case kImageKindJpeg: {
        ImageStreamReader reader;
        HRESULT hr = RewindStream(stream);
        if (SUCCEEDED(hr)) hr = reader.Init(stream);
        if (FAILED(hr)) return hr;
        JpegDecoder decoder;
        decoder.SetSource(&reader, 0);
        IDecodedImageInformation* raw = nullptr;
        decoder.ReadInformation(&raw);
        std::unique_ptr<IDecodedImageInformation> header(raw);
        if (!header) return E_FAIL;
        *gray = header->GetChannels() == 1 ? 1 : 0;
        return S_OK;
    }
    default: {
        IDecodedImageInformation* raw = nullptr;
        const HRESULT hr = ReadImageInfo(&info, &raw, nullptr, nullptr, false);
        std::unique_ptr<IDecodedImageInformation> header(raw);
        if (FAILED(hr)) return hr;
        *gray = header->GetColorType() == 4 || header->GetColorType() == 5 ? 1 : 0;
        return S_OK;
    }
    }
}
