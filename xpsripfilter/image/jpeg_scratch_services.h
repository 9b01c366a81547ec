#pragma once
// Stand-in for the image pipeline's decoder services until the shared header
// lands; only what the JPEG decoder uses.

#include "platform/base/types.h"

class ImageStreamReader {
public:
  virtual ~ImageStreamReader() = default;
  // Copies up to n bytes (skips them when dst is null); fewer at the end of
  // the stream, -1 when a refill fails.
  virtual int Read(int n, void* dst) = 0;
  // 0..255, or -1 at the end of the stream.
  virtual int ReadByte() = 0;
};

class ImageLineSink {
public:
  virtual ~ImageLineSink() = default;
  // Returns the number of bytes taken.
  virtual int WriteLines(const BYTE* bytes, int n) = 0;
};

class PDLCloneableObject {
public:
  virtual ~PDLCloneableObject() = default;
  virtual int Clone(PDLCloneableObject** out) const = 0;
};

class IDecodedImageAdditionalInfo {
public:
  virtual int CountEntries(int key) const = 0;
  virtual int GetValue(int key, int n, DWORD* out) const = 0;
  virtual int GetData(int key, int n, BYTE** out) const = 0;
  virtual int TakeValue(int key, int n, BYTE** out) = 0;
  virtual int AddEntry(BYTE* data, DWORD size, int key) = 0;
  virtual int Clone(IDecodedImageAdditionalInfo** out) const = 0;
  virtual ~IDecodedImageAdditionalInfo() = default;
};

class IDecodedImageInformation {
public:
  virtual ~IDecodedImageInformation() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int ResolutionUnit() const = 0;
  virtual double ResolutionX() const = 0;
  virtual double ResolutionY() const = 0;
  virtual int IsGrey() const = 0;
  virtual int ColourType() const = 0;
  virtual int HasAlpha() const = 0;
  virtual int BitsPerSample() const = 0;
  virtual int Channels() const = 0;
  virtual int SampleSizeCode() const = 0;
  virtual int AdditionalInfo(IDecodedImageAdditionalInfo** out) const = 0;
  virtual int AddAdditionalData(BYTE* data, DWORD size, int key) = 0;
  virtual int AlphaBits() const = 0;
  virtual int AlphaSampleSizeCode() const = 0;
};

class IImageDecoder {
public:
  virtual ~IImageDecoder() = default;
  virtual void SetSource(ImageStreamReader* reader, int colourFlag) = 0;
  virtual void SetLineSink(ImageLineSink* sink) { lineSink_ = sink; }
  virtual void SetAlphaSink(ImageLineSink* sink) = 0;
  virtual int ReadInformation(IDecodedImageInformation** out) = 0;
  virtual int Decode(IDecodedImageInformation** out) = 0;
  virtual void Abort() = 0;

protected:
  ImageLineSink* lineSink_ = nullptr;
};
