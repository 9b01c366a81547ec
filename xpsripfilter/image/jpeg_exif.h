#pragma once
// Reader of the TIFF structure inside an Exif APP1 payload: the resolution
// tags of the first IFD become additional-data entries of the image
// information (keys 25, 26, 27).

#include <cstdint>

class JpegImageInfo;

class ExifDecoder {
public:
  virtual ~ExifDecoder() = default;
  // 1 success, -1 out of memory, 5..9 malformed data.
  int ParseApp1(int length, const uint8_t* payload, JpegImageInfo* info);
};
