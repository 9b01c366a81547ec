#pragma once
// Picks the Exif values that the image pipeline uses (colour space, pixel
// dimensions, components configuration, compressed bits per pixel; and from
// a JPEG's IFD0 the resolution) and keeps them as additional information.
//
// Results: 1 done; 2 the directory has no entries; 3 a value could not be
// read; 5 a bad APP1 header or Exif entry count; 6 a known tag of the wrong
// field type; 7 of the wrong count; 8 no reader or no information; 9 a value
// outside the APP1 segment; -1 a buffer could not be allocated.

#include <cstdint>

#include "xpsripfilter/image/image_decoder_services.h"

enum ExifInfoKey : int {
    kExifKeyColorSpace = 20,
    kExifKeyPixelXDimension = 21,
    kExifKeyPixelYDimension = 22,
    kExifKeyComponents = 23,  // ComponentsConfiguration and CompressedBitsPerPixel
    kExifKeyXResolution = 25,
    kExifKeyYResolution = 26,
    kExifKeyResolutionUnit = 27,
};

class ExifDecoder {
public:
    explicit ExifDecoder(bool little = false) : little_(little) {}
    virtual ~ExifDecoder() = default;

    // The Exif sub-directory of a TIFF stream at an absolute offset, in the
    // TIFF file's byte order. The reader is left wherever the last read ended.
    int ParseIfd(uint32_t offset, ImageStreamReader* reader, IDecodedImageInformation* info);

    // A JPEG APP1 payload beginning "Exif": IFD0 and its Exif sub-directory.
    int ParseApp1(int length, const uint8_t* segment, IDecodedImageInformation* info);

private:
    bool little_;
    uint32_t segmentLength_ = 0;
};
