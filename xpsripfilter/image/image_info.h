#pragma once
// Image information and keyed additional-data lists of the JPEG and TIFF
// decodes. Entry data buffers come from the C run-time allocator and are
// owned by their entry.

#include <cstdint>
#include <memory>

#include "xpsripfilter/image/image_decoder_services.h"

// Keys of the additional data (the same space for every decoder).
enum ImageInfoKey : int {
  kKeyApp0 = 0,
  kKeyApp1 = 1,
  kKeyIccProfile = 2,
  kKeyApp14 = 14,
  kKeyApp2Other = 16,
  kKeyExifXResolution = 25,
  kKeyExifYResolution = 26,
  kKeyExifResolutionUnit = 27,
};

// One keyed entry (TiffMetadataInfo and JpegAppData are this with their
// list's name).
class ImageKeyedEntry : public PDLCloneableObject {
public:
  ImageKeyedEntry(int key, DWORD size, BYTE* data) : key(key), size(size), data(data) {}
  ~ImageKeyedEntry() override;
  ImageKeyedEntry(const ImageKeyedEntry&) = delete;
  ImageKeyedEntry& operator=(const ImageKeyedEntry&) = delete;
  // 1, -1 no memory for the data, -2 no memory for the entry.
  int Clone(PDLCloneableObject** out) override;

  int key;
  DWORD size;
  BYTE* data;  // owned, C run-time heap
};

using JpegAppData = ImageKeyedEntry;
using TiffMetadataInfo = ImageKeyedEntry;

// The insertion-ordered keyed list; the n-th entry of a key counts from 1.
class ImageKeyedList : public IDecodedImageAdditionalInfo {
public:
  ~ImageKeyedList() override = default;
  int CountEntries(int key) override;
  int GetValue(int key, int n, int* out) override;
  int GetData(int key, int n, BYTE** out) override;
  int TakeValue(int key, int n, BYTE** out) override;
  int AddEntry(BYTE* data, DWORD size, int key) override;
  int Clone(IDecodedImageAdditionalInfo** out) override;

protected:
  virtual ImageKeyedList* NewEmpty() const = 0;
  // TiffAdditionalInfo clears the out value of a failed TakeValue.
  virtual bool ClearsOutOnMissingTake() const = 0;
  ImageKeyedEntry* Find(int key, int n) const;

  // Every entry is an ImageKeyedEntry; the list always exists.
  std::unique_ptr<AdditionalInfoList> entries_{new AdditionalInfoList};
};

class JpegDecAppInfo final : public ImageKeyedList {
protected:
  ImageKeyedList* NewEmpty() const override;
  bool ClearsOutOnMissingTake() const override { return false; }
};

class TiffAdditionalInfo final : public ImageKeyedList {
protected:
  ImageKeyedList* NewEmpty() const override;
  bool ClearsOutOnMissingTake() const override { return true; }
};

// Frame and scan values as the JPEG decoder reads them from the markers.
struct JpegFrameValues {
  int precision = 0;  // P
  int lines = 0;      // Y
  int samples = 0;    // X
  int components = 0; // Nf
  struct Component {
    int id = 0, h = 0, v = 0, tq = 0, td = 0, ta = 0;
  } component[4];
  int scanComponents = 0;  // Ns
  int ss = 0, se = 0, ah = 0, al = 0;
  int restartInterval = 0;  // Ri
  int eh = 0, ev = 0;       // EXP factors
};

class JpegImageInfo final : public IDecodedImageInformation {
public:
  JpegImageInfo() = default;
  ~JpegImageInfo() override = default;
  int GetWidth() override { return width; }
  int GetHeight() override { return height; }
  int GetResolutionUnit() override { return resolutionUnit; }
  double GetXResolution() override { return resolutionX; }
  double GetYResolution() override { return resolutionY; }
  int GetTone() override { return grey; }
  int GetColorType() override { return colourType; }
  int GetHasAlpha() override { return 0; }
  int GetBitsPerSample() override { return bitsPerSample; }
  int GetChannels() override { return channels; }
  int GetSampleType() override { return 1; }
  int CloneAdditionalInfo(IDecodedImageAdditionalInfo** out) override { return appInfo.Clone(out); }
  int AddAdditionalEntry(BYTE* data, DWORD size, int key) override { return appInfo.AddEntry(data, size, key); }
  int GetAlphaBits() override { return 0; }
  int GetAlphaSampleType() override { return 0; }

  int width = 0;
  int height = 0;
  int resolutionUnit = 2;  // 0 per inch, 1 per centimetre, 2 none
  double resolutionX = 0.0;
  double resolutionY = 0.0;
  int grey = 0;
  int colourType = 12;  // 0 three components, 3 four, 4 one, 12 not set
  int bitsPerSample = 0;
  int channels = 0;
  JpegFrameValues frame;
  JpegDecAppInfo appInfo;
};
