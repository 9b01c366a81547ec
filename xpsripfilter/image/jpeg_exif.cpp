/*
 * Checks the TIFF header, follows its offset to the first directory and copies the resolution tags
 * found there into the image information. Multi-byte reads go through TiffView, whose offsets
 * count from the TIFF header and whose bounds check turns a corrupt offset into an error code. An
 * error part way through returns at once and leaves entries already added in place.
 */
#include "xpsripfilter/image/jpeg_exif.h"

#include <cstdlib>
#include <cstring>

#include "xpsripfilter/image/image_info.h"

namespace {

constexpr int kExifMalformedHeader = 5;
constexpr int kExifMalformedIfd = 6;
constexpr int kExifMalformedValue = 7;

struct TiffView {
  const uint8_t* p;
  uint32_t size;
  bool bigEndian;
  // Testing at > size first keeps size - at from wrapping, so an offset near 2^32 fails as well.
  bool U16(uint32_t at, uint32_t* v) const {
    if (at > size || size - at < 2) return false;
    *v = bigEndian ? (p[at] << 8) | p[at + 1] : p[at] | (p[at + 1] << 8);
    return true;
  }
  bool U32(uint32_t at, uint32_t* v) const {
    if (at > size || size - at < 4) return false;
    const uint8_t* b = p + at;
    *v = bigEndian ? (uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]
                   : (uint32_t{b[3]} << 24) | (b[2] << 16) | (b[1] << 8) | b[0];
    return true;
  }
};

// On 1 the malloc buffer stays with info; otherwise it is freed here and -1 returned.
int AddCopy(JpegImageInfo* info, const void* bytes, DWORD size, int key) {
  auto* data = static_cast<BYTE*>(std::malloc(size));
  if (!data) return -1;
  std::memcpy(data, bytes, size);
  int r = info->AddAdditionalEntry(data, size, key);
  if (r != 1) std::free(data);
  return r == 1 ? 1 : -1;
}

}  // namespace

int ExifDecoder::ParseApp1(int length, const uint8_t* payload, JpegImageInfo* info) {
  // "Exif" 0 0, then the TIFF header.
  if (length < 6 + 8 || std::memcmp(payload, "Exif", 4) != 0) return kExifMalformedHeader;
  TiffView t{payload + 6, static_cast<uint32_t>(length - 6), false};
  if (t.p[0] == 'I' && t.p[1] == 'I') t.bigEndian = false;
  else if (t.p[0] == 'M' && t.p[1] == 'M') t.bigEndian = true;
  else return kExifMalformedHeader;
  uint32_t magic = 0, ifd = 0, count = 0;
  if (!t.U16(2, &magic) || magic != 42 || !t.U32(4, &ifd)) return kExifMalformedHeader;
  if (!t.U16(ifd, &count)) return kExifMalformedIfd;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = ifd + 2 + 12 * i, tag = 0, type = 0, offset = 0;
    if (!t.U16(at, &tag) || !t.U16(at + 2, &type) || !t.U32(at + 8, &offset)) return kExifMalformedIfd;
    if ((tag == 282 || tag == 283) && type == 5) {
      uint32_t rational[2];
      // Once the first read passes, offset is at most size - 4, so offset + 4 cannot wrap.
      if (!t.U32(offset, &rational[0]) || !t.U32(offset + 4, &rational[1])) return kExifMalformedValue;
      int r = AddCopy(info, rational, 8, tag == 282 ? kKeyExifXResolution : kKeyExifYResolution);
      if (r != 1) return r;
    } else if (tag == 296 && type == 3) {
      uint32_t unit = 0;
      // A SHORT lies in the value field itself, not behind an offset.
      if (!t.U16(at + 8, &unit)) return kExifMalformedValue;
      // High byte first: unit 2 becomes 0, 2.
      uint8_t bytes[2] = {0, static_cast<uint8_t>(unit)};
      int r = AddCopy(info, bytes, 2, kKeyExifResolutionUnit);
      if (r != 1) return r;
    }
  }
  return 1;
}
