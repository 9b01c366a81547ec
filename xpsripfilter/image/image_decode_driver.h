// The decode driver: one image part into a colour-managed ImageBuffer. It
// checks the format against the content type, reads the header and any
// embedded profile, decides which profile describes the image, gets the ICM
// transform for it and runs the staged pipeline.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/image_colour_services.h"
#include "xpsripfilter/image/image_part_stream.h"
#include "xpsripfilter/image/image_pipeline.h"

// What the driver needs of the page's colour profiles and transforms.
class ImageProfileServices {
public:
    virtual ~ImageProfileServices() = default;
    // A profile over the bytes (copied), or null.
    virtual HPROFILE OpenProfileFromMemory(const BYTE* data, DWORD size) = 0;
    virtual void CloseProfile(HPROFILE profile) = 0;
    // The header's device class and data colour space signatures.
    virtual bool GetProfileHeader(HPROFILE profile, DWORD* deviceClass, DWORD* colorSpace) = 0;
    virtual bool IsWcsProfile(HPROFILE profile) = 0;
    // The transform cached under the key, its creation started when it is
    // not (the source is the profile, or null for the key's default). The
    // job stays valid for the page.
    virtual HRESULT GetImageTransform(const std::u16string& key, HPROFILE source, ImageTransformJob* job) = 0;
    // The colour profile part of the markup: a failure ends the decode; S_OK
    // with a null profile counts as no given profile.
    virtual HRESULT OpenProfilePart(const std::u16string& uri, HPROFILE* profile)
    {
        (void)uri;
        *profile = nullptr;
        return S_OK;
    }
};

// Stand-in until the page's profile set is there: embedded profiles are
// read and checked from their header bytes, and every transform is the
// layout-only one (the samples are taken as sRGB).
class LayoutOnlyProfileServices final : public ImageProfileServices {
public:
    HPROFILE OpenProfileFromMemory(const BYTE* data, DWORD size) override;
    void CloseProfile(HPROFILE profile) override;
    bool GetProfileHeader(HPROFILE profile, DWORD* deviceClass, DWORD* colorSpace) override;
    bool IsWcsProfile(HPROFILE) override { return false; }
    HRESULT GetImageTransform(const std::u16string& key, HPROFILE source, ImageTransformJob* job) override;

    // The keys asked for, in order (what a test looks at).
    std::u16string lastKey;

private:
    LayoutOnlyColorTransform transform_;
};

struct ImageDecodeRequest {
    std::u16string imageUri;
    std::u16string profileUri;
    HPROFILE givenProfile = nullptr;  // the markup's profile, opened by the caller
    INT contentKind = kImageKindUnknown;
    zepxps::PageColorParams colorParams;
    ImageProfileServices* profiles = nullptr;
    ImageConversionContext* conversion = nullptr;
};

// ICC signatures.
constexpr DWORD IccSignature(const char s[5]) {
    return static_cast<DWORD>(static_cast<BYTE>(s[0])) << 24 | static_cast<DWORD>(static_cast<BYTE>(s[1])) << 16 |
           static_cast<DWORD>(static_cast<BYTE>(s[2])) << 8 | static_cast<BYTE>(s[3]);
}

// The channels of an ICC data colour space; 0 for one that is not listed.
INT ChannelsOfColorSpace(DWORD space);

HRESULT DecodeImagePart(const ImageDecodeRequest& request, IStream* partStream, ImageBuffer** image);
HRESULT ReadImageColorInfo(IStream* stream, const ImageDecodeRequest& request, ImageColorInfo** info);
HRESULT CheckProfileMatchesImage(ImageProfileServices* profiles, ImageColorInfo* info, INT channels,
                                 bool threeChannelAllowed, bool* matches);
HRESULT DecodeImageToBuffer(const zepxps::PageColorParams& colorParams, ImageColorInfo* info,
                            const ImageTransformJob& job, ImageBuffer** image, ImageConversionContext* conversion,
                            bool alphaRequired = false);
// Whether the image is gray (its own colour type, or its HD Photo format).
HRESULT IsImageGray(IStream* stream, BYTE* gray);
void FreeImageColorInfo(ImageColorInfo* info, ImageProfileServices* profiles);
