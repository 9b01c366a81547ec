#pragma once
// The JPEG decoder's byte source: the stream reader plus the marker that the
// entropy decoders met inside the entropy-coded data and left for the marker
// scan (the reader cannot step back).

#include "xpsripfilter/image/image_decoder_services.h"

struct JpegByteSource {
  ImageStreamReader* reader = nullptr;
  int heldMarker = 0;  // second byte of a marker met in the entropy data, 0 none

  int Next() { return reader->ReadByte(); }
  int TakeHeldMarker() {
    int m = heldMarker;
    heldMarker = 0;
    return m;
  }
};
