/*
 * Reads selected Exif and TIFF tags and stores each as a small heap block in the caller's
 * information list. Both entry points share ExifEntries and ExifEntry, templates over a value
 * source: one source reads a stream at absolute offsets, the other copies out of a bounded APP1
 * segment. Only the way bytes are fetched and the failure code differ between them. A result other
 * than 1 stops the parse at once, but values stored before it stay in the list. ParseApp1
 * overwrites the byte order given to the constructor with the one the segment declares.
 */
#include "xpsripfilter/image/exif_decoder.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "xpsripfilter/image/tiff_fields.h"

namespace {

// Success is a plain 1 and a failed allocation a plain -1, so neither value may be reused here.
constexpr int kExifEmpty = 2;
constexpr int kExifUnreadable = 3;
constexpr int kExifBadHeader = 5;
constexpr int kExifWrongType = 6;
constexpr int kExifWrongCount = 7;
constexpr int kExifNoTarget = 8;
constexpr int kExifOutsideSegment = 9;

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5, kUndefined = 7;
constexpr uint32_t kLastKnownTag = 40963;

// Where the values come from: absolute offsets of a TIFF stream, or offsets
// from the TIFF header inside an APP1 segment (every read bounded by it).
struct StreamValues {
    ImageStreamReader* reader;
    int Read(uint32_t at, uint32_t n, BYTE* out) const
    {
        return TiffReadAt(reader, at, n, out) == 1 ? 1 : kExifUnreadable;
    }
};

struct SegmentValues {
    const uint8_t* tiff;
    uint32_t size;
    int Read(uint32_t at, uint32_t n, BYTE* out) const
    {
        // The order matters: once at <= size is known, size - at cannot wrap. With size 100, at 96
        // and n 8, 4 bytes remain and the read is refused; adding at + n instead could overflow
        // for a large offset.
        if (at > size || size - at < n) return kExifOutsideSegment;
        std::memcpy(out, tiff + at, n);
        return 1;
    }
};

// Adds a copy of the bytes; the result of the add itself is not a failure of
// the parse, but a block the list did not take is freed.
int Keep(IDecodedImageInformation* info, const void* bytes, DWORD size, int key)
{
    auto* data = static_cast<BYTE*>(AllocZeroedBytes(size));
    if (data == nullptr) return -1;
    std::memcpy(data, bytes, size);
    // A result of 1 passes ownership of the block to the list; otherwise it is still ours to free.
    // Either way the caller sees 1 and goes on with the next tag.
    if (info->AddAdditionalEntry(data, size, key) != 1) std::free(data);
    return 1;
}

// One Exif-directory entry; 1 also for tags that are not kept.
template <class Values>
int ExifEntry(const Values& values, const BYTE* p, bool little, IDecodedImageInformation* info)
{
    // An entry is 12 bytes: tag, type, count, then four bytes holding either the value itself or
    // the offset of a longer one.
    const uint32_t tag = TiffU16(p, little), type = TiffU16(p + 2, little), count = TiffU32(p + 4, little);
    const BYTE* field = p + 8;
    switch (tag) {
    case 40961: {
        if (type != kShort) return kExifWrongType;
        if (count != 1) return kExifWrongCount;
        BYTE v[2];
        // A short fills the first two bytes of the value field in both byte orders. It is stored
        // big-endian whatever the source order, so little-endian 01 00 becomes 00 01.
        TiffPutBe16(v, TiffU16(field, little));
        return Keep(info, v, 2, kExifKeyColorSpace);
    }
    case 40962:
    case 40963: {
        if (type != kShort && type != kLong) return kExifWrongType;
        if (count != 1) return kExifWrongCount;
        const int key = tag == 40962 ? kExifKeyPixelXDimension : kExifKeyPixelYDimension;
        BYTE v[4];
        // The block's size, 2 or 4 bytes, is what tells a reader of the list which field type the
        // file used.
        if (type == kShort) {
            TiffPutBe16(v, TiffU16(field, little));
            return Keep(info, v, 2, key);
        }
        TiffPutBe32(v, TiffU32(field, little));
        return Keep(info, v, 4, key);
    }
    case 37121:
        if (type != kUndefined) return kExifWrongType;
        if (count != 4) return kExifWrongCount;
        // Four single bytes fit in the field itself and have no byte order, so they are copied as
        // they stand.
        return Keep(info, field, 4, kExifKeyComponents);
    case 37122: {
        if (type != kRational) return kExifWrongType;
        if (count != 1) return kExifWrongCount;
        BYTE raw[8];
        if (int r = values.Read(TiffU32(field, little), 8, raw); r != 1) return r;
        // Unlike the shorts and longs, rationals are stored as two host-order integers, numerator
        // first. This block shares its key with tag 37121 and differs from it in size, 8 bytes
        // against 4.
        const uint32_t rational[2] = {TiffU32(raw, little), TiffU32(raw + 4, little)};
        return Keep(info, rational, 8, kExifKeyComponents);
    }
    default:
        return 1;
    }
}

// The entries of an Exif directory whose count has been read; tags stand in
// ascending order, so one past the last known tag ends it.
template <class Values>
int ExifEntries(const Values& values, uint32_t at, uint32_t count, bool little, IDecodedImageInformation* info)
{
    std::vector<BYTE> entries;
    try {
        // The count comes from a 16-bit field, so this is at most 65535 * 12 = 786420 bytes and
        // count * 12 below cannot overflow.
        entries.resize(size_t{count} * 12);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The directory is read whole, once; it must lie inside the data.
    if (int r = values.Read(at, count * 12, entries.data()); r != 1) return r;
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* p = entries.data() + size_t{i} * 12;
        // Reaching a higher tag is a normal end: if entry 5 of 8 has tag 40965, entries 6 and 7
        // are not looked at.
        if (TiffU16(p, little) > kLastKnownTag) return 1;
        if (int r = ExifEntry(values, p, little, info); r != 1) return r;
    }
    return 1;
}

}  // namespace

int ExifDecoder::ParseIfd(uint32_t offset, ImageStreamReader* reader, IDecodedImageInformation* info)
{
    if (reader == nullptr || info == nullptr) return kExifNoTarget;
    const StreamValues values{reader};
    BYTE countBytes[2];
    if (int r = values.Read(offset, 2, countBytes); r != 1) return r;
    const uint32_t count = TiffU16(countBytes, little_);
    if (count == 0) return kExifEmpty;
    // Keeps offset + 2 from wrapping: 0xFFFFFFFD is the largest offset accepted, while 0xFFFFFFFE
    // would give 0.
    if (offset > 0xFFFFFFFFu - 2) return kExifUnreadable;
    return ExifEntries(values, offset + 2, count, little_, info);
}

int ExifDecoder::ParseApp1(int length, const uint8_t* segment, IDecodedImageInformation* info)
{
    if (segment == nullptr || info == nullptr) return kExifNoTarget;
    if (length < 4 || std::memcmp(segment, "Exif", 4) != 0) return kExifBadHeader;
    // Six bytes of identifier plus the 8-byte TIFF header must be present, which lets the reads of
    // t[0] to t[7] below go without checks of their own.
    if (length < 6 + 8) return kExifOutsideSegment;
    segmentLength_ = static_cast<uint32_t>(length);
    const SegmentValues values{segment + 6, segmentLength_ - 6};
    const uint8_t* t = values.tiff;
    if (t[0] == 'I' && t[1] == 'I') little_ = true;
    else if (t[0] == 'M' && t[1] == 'M') little_ = false;
    else return kExifBadHeader;
    if (TiffU16(t + 2, little_) != 42) return kExifBadHeader;
    const uint32_t ifd0 = TiffU32(t + 4, little_);
    BYTE countBytes[2];
    if (int r = values.Read(ifd0, 2, countBytes); r != 1) return r;
    const uint32_t count = TiffU16(countBytes, little_);
    if (count == 0) return kExifEmpty;
    bool exifDone = false;
    for (uint32_t i = 0; i < count; ++i) {
        BYTE p[12];
        // Entries are read one by one, so in a truncated IFD0 those before the cut are still
        // stored. ExifEntries differs: it stores nothing unless its whole directory can be read.
        // The offset cannot wrap, as ifd0 already lies inside a segment whose length fits an int.
        if (int r = values.Read(ifd0 + 2 + 12 * i, 12, p); r != 1) return r;
        const uint32_t tag = TiffU16(p, little_), type = TiffU16(p + 2, little_), n = TiffU32(p + 4, little_);
        const BYTE* field = p + 8;
        if (tag == 282 || tag == 283) {
            if (type != kRational) return kExifWrongType;
            if (n != 1) return kExifWrongCount;
            BYTE raw[8];
            if (int r = values.Read(TiffU32(field, little_), 8, raw); r != 1) return r;
            const uint32_t rational[2] = {TiffU32(raw, little_), TiffU32(raw + 4, little_)};
            if (int r = Keep(info, rational, 8, tag == 282 ? kExifKeyXResolution : kExifKeyYResolution); r != 1) return r;
        } else if (tag == 296) {
            if (type != kShort) return kExifWrongType;
            if (n != 1) return kExifWrongCount;
            BYTE v[2];
            TiffPutBe16(v, TiffU16(field, little_));
            if (int r = Keep(info, v, 2, kExifKeyResolutionUnit); r != 1) return r;
        } else if (tag == 34665 && !exifDone) {
            // One Exif directory per segment: repeated pointers would only
            // parse it again.
            if (type != kLong) return kExifWrongType;
            if (n != 1) return kExifWrongCount;
            exifDone = true;
            const uint32_t at = TiffU32(field, little_);
            BYTE exifCount[2];
            if (int r = values.Read(at, 2, exifCount); r != 1) return r;
            const uint32_t entries = TiffU16(exifCount, little_);
            // An empty sub-directory counts as a bad header here, whereas ParseIfd reports it as
            // kExifEmpty.
            if (entries == 0 || entries == 65535) return kExifBadHeader;
            if (int r = ExifEntries(values, at + 2, entries, little_, info); r != 1) return r;
        }
    }
    return 1;
}
