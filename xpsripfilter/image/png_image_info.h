// The information record of a PNG decode and its keyed additional-information
// list, which also carries the header values and the palette that the chunk
// decoders and the row formatter share.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/image/image_decoder_services.h"

// Keys of the PNG entries of the additional information.
enum PngInfoKey : int {
    kPngKeyIccProfile = 2,
    kPngKeyTransparency = 41,
    kPngKeyChromaticities = 42,
    kPngKeyGamma = 43,
    kPngKeyRenderingIntent = 44,
    kPngKeyBackground = 45,
    kPngKeySignificantBits = 46,
    kPngKeyHistogram = 47,
    kPngKeySuggestedPalette = 48,
    kPngKeyText = 49,
    kPngKeyCompressedText = 50,
    kPngKeyInternationalText = 51,
    kPngKeyTime = 52,
    kPngKeyPhysicalSize = 53,
    kPngKeyPalette = 54,
};

// One entry: key, byte count and a C-heap block it owns.
class PngImageAddData : public PDLCloneableObject {
public:
    PngImageAddData(int key, DWORD size, BYTE* data) : key(key), size(size), data(data) {}
    ~PngImageAddData() override { std::free(data); }
    int Clone(PDLCloneableObject** out) override;

    int key;
    DWORD size;
    BYTE* data;
};

class PngImageAdditionalInfo : public IDecodedImageAdditionalInfo {
public:
    PngImageAdditionalInfo() = default;
    PngImageAdditionalInfo(const PngImageAdditionalInfo&) = delete;
    PngImageAdditionalInfo& operator=(const PngImageAdditionalInfo&) = delete;
    ~PngImageAdditionalInfo() override { std::free(palette); }

    int CountEntries(int key) override;
    // Keys 2 and 48..51 may repeat and are found by n; the others answer
    // for their first entry whatever n is.
    int GetValue(int key, int n, int* value) override;
    int GetData(int key, int n, BYTE** data) override;
    int TakeValue(int key, int n, BYTE** data) override;
    // Takes over data: 1; 0 for null data; -2 when the entry cannot be made
    // (the caller then still owns data).
    int AddEntry(BYTE* data, DWORD size, int key) override;
    int Clone(IDecodedImageAdditionalInfo** copy) override;

    // The n-th entry (from 1) of a key, counted strictly.
    int CopyEntryData(int key, int n, BYTE** out);
    int GetEntrySize(int key, int n, DWORD* out);

    // Header values written by the IHDR decoder.
    int interlaceMethod = 0;
    int pngColorType = 0;
    int bitDepth = 0;
    BYTE* palette = nullptr;  // 3 bytes per entry: red, green, blue; owned
    int paletteCount = 0;

private:
    PngImageAddData* Find(int key, int n);

    AdditionalInfoList entries_;
};

class PngImageInfo : public IDecodedImageInformation {
public:
    PngImageInfo();
    ~PngImageInfo() override { delete additional; }

    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int GetResolutionUnit() override { return resolutionUnit; }
    double GetXResolution() override { return xResolution; }
    double GetYResolution() override { return yResolution; }
    int GetTone() override { return grey; }
    int GetColorType() override { return colorType; }
    int GetHasAlpha() override { return hasAlpha; }
    int GetBitsPerSample() override { return bitsPerSample; }
    int GetChannels() override { return channels; }
    int GetSampleType() override { return sampleType; }
    int CloneAdditionalInfo(IDecodedImageAdditionalInfo** copy) override;
    int AddAdditionalEntry(BYTE* data, DWORD size, int key) override;
    int GetAlphaBits() override { return alphaBits; }
    int GetAlphaSampleType() override { return alphaSampleType; }

    int width = 0;
    int height = 0;
    int resolutionUnit = 2;  // 1 = per centimetre, 2 = none
    double xResolution = 0;
    double yResolution = 0;
    int grey = 0;
    int colorType = 12;  // 0 colour, 4 grey, 12 not yet read
    int hasAlpha = 0;
    int bitsPerSample = 0;
    int channels = 0;
    int sampleType = 0;
    PngImageAdditionalInfo* additional;  // owned; null when it could not be made
    int keepAlpha = 0;
    int skipChecksums = 0;
    int alphaBits = 0;
    int alphaSampleType = 0;
};
