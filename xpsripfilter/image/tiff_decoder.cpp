/*
 * Turns a TIFF stream into image information and, in decode mode, into rows for the colour and
 * alpha sinks. Run resets the state, ReadHeader settles the byte order, and ProcessIfd hands each
 * directory entry to DispatchTag, which fills fields_ and info_. AfterWalk then supplies values
 * the file left out; decoding goes on through Validate, which checks the combination, to
 * DecodeImage, which picks the codec. Entries are handled in file order, and several tags rely on
 * fields set by lower-numbered ones. Internally 1 means carry on, and another result ends the work
 * and travels back to Run.
 */
#include "xpsripfilter/image/tiff_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xpsripfilter/image/exif_decoder.h"
#include "xpsripfilter/image/tiff_ccitt.h"
#include "xpsripfilter/image/tiff_jpeg.h"
#include "xpsripfilter/image/tiff_packbits_lzw.h"
#include "xpsripfilter/image/tiff_row_output.h"

namespace {

enum FieldType : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kIfd = 13 };

// Bytes per value. An unknown type gives 0, which makes Entry::Bytes 0 too, so ReadBytes refuses
// such an entry instead of guessing a size.
uint32_t TypeSize(uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

// Values of tags that a file may leave out, as the lookup reports them.
constexpr TiffDirectoryEntry kDefaults[] = {
    {258, kShort, 1, 1}, {259, kShort, 1, 1}, {266, kShort, 1, 1}, {277, kShort, 1, 1},
    {278, kLong, 1, 4294967295u}, {284, kShort, 1, 1}, {292, kLong, 1, 0}, {293, kLong, 1, 0},
    {296, kShort, 1, 2}, {332, kShort, 1, 1}, {334, kShort, 1, 4}, {518, kShort, 1, 0},
    {530, kShort, 2, (2u << 16) | 2u}, {531, kShort, 1, 1},
};

// Public results: the codes from 2 up are failures of the data.
int Interface(int result) { return result >= 2 ? 0 : result; }

// Maps a sample depth to the sample type code of the information object. For other depths *out is
// left untouched, so callers must test the result first.
int SampleTypeOfBits(uint32_t bits, int* out)
{
    switch (bits) {
    case 1: case 4: *out = 0; return 1;
    case 8: *out = 1; return 1;
    case 16: *out = 2; return 1;
    case 32: *out = 3; return 1;
    default: return kTiffUnsupported;
    }
}

}  // namespace

// One 12-byte directory entry. The numbers are already in host order, but field keeps the raw file
// bytes, because how to read them depends on type and count.
struct TiffDecoder::Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    BYTE field[4];
    uint32_t fieldOffset;  // file offset of the 4-byte value field
    bool little;

    // The product is formed in 64 bits: a count of 0x20000001 with 8-byte values would wrap to 8
    // in 32 bits and pass the size checks.
    uint64_t Bytes() const { return uint64_t{TypeSize(type)} * count; }
    bool InField() const { return Bytes() <= 4; }
    // All four bytes as one number: a LONG value, or the file offset of values that do not fit. It
    // is wrong for a SHORT in a big-endian file, where 00 05 00 00 reads as 0x00050000 instead of
    // 5.
    uint32_t Value() const { return TiffU32(field, little); }
    // Offset of the values: the field itself when they fit, else what it holds.
    uint32_t ValuesAt() const { return InField() ? fieldOffset : Value(); }
    // Small values are left-justified in the field in both byte orders, so the first two bytes
    // hold a SHORT.
    uint32_t Short() const { return TiffU16(field, little); }
    // A SHORT or LONG single value.
    uint32_t Scalar() const { return type == kShort ? Short() : Value(); }
};

TiffDecoder::TiffDecoder() = default;
TiffDecoder::~TiffDecoder() = default;

// Returns null when memory runs out; otherwise the caller owns the object.
IImageDecoder* CreateTiffDecoder() { return new (std::nothrow) TiffDecoder; }

// Stores the reader without taking ownership. Run drops it at the end, so another pass needs
// another call here, or ReadHeader gives up with kTiffNoReader.
void TiffDecoder::SetSource(ImageStreamReader* reader, int kind)
{
    reader_ = reader;
    kind_ = kind;
}

// Raises a flag and returns at once. The work ends at the next poll, between directory entries,
// strips or rows; the codecs get the same flag through Init.
void TiffDecoder::Abort() { stop_.Set(); }

int TiffDecoder::ReadInformation(IDecodedImageInformation** information) { return Run(information, false); }

int TiffDecoder::Decode(IDecodedImageInformation** information) { return Run(information, true); }

int TiffDecoder::Run(IDecodedImageInformation** information, bool decode)
{
    *information = nullptr;
    // Another kind of source is turned away before anything is touched, so the reader and the
    // sinks stay set.
    if (kind_ != 1) return 0;
    // Must be set before ReadHeader, since DispatchTag and Record consult it for each entry.
    decodeMode_ = decode;
    int result = Reset();
    if (result == 1) result = ReadHeader();
    if (result == 1) {
        *information = info_;
    } else {
        // Covers a failed Reset as well: info_ is null then, and deleting null does nothing.
        delete info_;
    }
    // The object now belongs to the caller or is gone, so the member must not keep pointing at it.
    info_ = nullptr;
    reader_ = nullptr;
    // An information pass keeps the sinks, so a decode that follows it can still use them.
    if (decode) lineSink_ = alphaSink_ = nullptr;
    return Interface(result);
}

// Clears what an earlier run left behind. The fresh field block matters to AfterWalk, which takes
// 0 or -1 as the sign that a tag did not occur.
int TiffDecoder::Reset()
{
    little_ = false;
    directory_.clear();
    fields_ = TiffFieldBlock{};
    stripOffsets_.clear();
    stripByteCounts_.clear();
    colorMap_.clear();
    info_ = new (std::nothrow) TiffImageInfo;
    return info_ != nullptr ? 1 : kImageDecodeNoObject;
}

int TiffDecoder::ReadHeader()
{
    if (reader_ == nullptr) return kTiffNoReader;
    BYTE header[8];
    if (!TiffSeek(reader_, 0)) return 0;
    if (reader_->Read(8, header) != 8) return kTiffShortRead;
    // Both marks consist of two equal bytes, so they can be recognised before the byte order is
    // known.
    if (header[0] == 'I' && header[1] == 'I') little_ = true;
    else if (header[0] == 'M' && header[1] == 'M') little_ = false;
    else return 0;
    // Read in the order just chosen: 2A 00 after II and 00 2A after MM. A mark that contradicts
    // the rest of the header fails here.
    if (TiffU16(header + 2, little_) != 42) return 0;
    const uint32_t ifd = TiffU32(header + 4, little_);
    if (ifd == 0) return 0;
    if (Stopped()) return kImageDecodeAborted;
    return ProcessIfd(ifd);
}

// Walks a single directory; the link to a following one, stored after the entries, is not read, so
// further pages are ignored.
int TiffDecoder::ProcessIfd(uint32_t offset)
{
    BYTE countBytes[2];
    if (int r = TiffReadAt(reader_, offset, 2, countBytes); r != 1) return 0;
    const uint32_t count = TiffU16(countBytes, little_);
    if (count == 0) return 0;
    // The whole directory lies in the stream or the file is refused; it is
    // held in memory so that values at offsets need no return trip.
    std::vector<BYTE> ifd;
    try {
        // The count has 16 bits, so this asks for at most 65535 * 12 = 786420 bytes.
        ifd.resize(size_t{count} * 12);
    } catch (const std::bad_alloc&) {
        return kImageDecodeNoBuffer;
    }
    if (TiffReadAt(reader_, offset + 2, count * 12, ifd.data()) != 1) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (Stopped()) return kImageDecodeAborted;
        const BYTE* p = ifd.data() + size_t{i} * 12;
        Entry e{};
        e.tag = static_cast<uint16_t>(TiffU16(p, little_));
        e.type = static_cast<uint16_t>(TiffU16(p + 2, little_));
        e.count = TiffU32(p + 4, little_);
        std::memcpy(e.field, p + 8, 4);
        // Position of the value field in the file. With the directory at 8, entry 1 starts at 8 +
        // 2 + 12 = 22 and its field lies at 30.
        e.fieldOffset = offset + 2 + i * 12 + 8;
        e.little = little_;
        if (int r = DispatchTag(e); r != 1) return r;
    }
    // Runs in both modes, because info_ needs the default values too.
    if (int r = AfterWalk(); r != 1) return r;
    // An information pass ends here, so a file whose compression or strips cannot be decoded may
    // still report its size and colour type.
    if (!decodeMode_) return 1;
    if (int r = Validate(); r != 1) return r;
    return DecodeImage();
}

// Notes the entry for FindTag, which is used in decode mode alone. A repeated tag is appended
// again; FindTag then returns the first one, while fields_ holds what the last one set.
int TiffDecoder::Record(const Entry& e)
{
    if (!decodeMode_) return 1;
    try {
        directory_.push_back({e.tag, e.type, e.count, e.Value()});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int TiffDecoder::ReadShorts(const Entry& e, uint32_t n, uint16_t* out)
{
    if (e.type != kShort) return kTiffUnsupported;
    BYTE buffer[16];
    if (n > 8) return kTiffUnsupported;
    const BYTE* p = e.field;
    // Two values fill the 4-byte field; three or more lie at an offset. The test uses n and not
    // the entry's count, so a caller that caps n must stay on the same side of that limit: a count
    // of 9 capped to 8 is still out of the field.
    if (uint64_t{n} * 2 > 4) {
        if (int r = TiffReadAt(reader_, e.Value(), n * 2, buffer); r != 1) return r;
        p = buffer;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(TiffU16(p + 2 * i, little_));
    return 1;
}

int TiffDecoder::ReadLongs(const Entry& e, uint32_t n, uint32_t* out)
{
    if (e.type != kLong) return kTiffUnsupported;
    BYTE buffer[32];
    if (n > 8) return kTiffUnsupported;
    const BYTE* p = e.field;
    // A single LONG already fills the field, so two or more are stored elsewhere.
    if (n > 1) {
        if (int r = TiffReadAt(reader_, e.Value(), n * 4, buffer); r != 1) return r;
        p = buffer;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = TiffU32(p + 4 * i, little_);
    return 1;
}

// count bytes of the entry into a new C-heap buffer.
int TiffDecoder::ReadBytes(const Entry& e, BYTE** out)
{
    *out = nullptr;
    const uint64_t n = e.Bytes();
    // Zero covers both an empty entry and an unknown type. The upper bound comes before the
    // allocation, so a false count cannot ask for more memory than the stream has bytes.
    if (n == 0 || n > reader_->streamSize) return kTiffUnreachable;
    auto* data = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(n)));
    if (data == nullptr) return kImageDecodeNoBuffer;
    // The comma expression copies the field and then yields 1, so both branches deliver the same
    // kind of result.
    const int r = e.InField() ? (std::memcpy(data, e.field, static_cast<size_t>(n)), 1)
                              : TiffReadAt(reader_, e.Value(), static_cast<uint32_t>(n), data);
    // A failed read leaves nothing to the caller, and *out stays null. On success the caller owns
    // the buffer and must release it with free.
    if (r != 1) {
        std::free(data);
        return r;
    }
    *out = data;
    return 1;
}

int TiffDecoder::ReadRational(const Entry& e, double* out)
{
    // A RATIONAL takes 8 bytes and so never fits the field, which is why the value is read at an
    // offset without asking InField.
    if (e.type != kRational || e.count != 1) return kTiffUnsupported;
    BYTE bytes[8];
    if (int r = TiffReadAt(reader_, e.Value(), 8, bytes); r != 1) return r;
    const uint32_t numerator = TiffU32(bytes, little_), denominator = TiffU32(bytes + 4, little_);
    // A zero denominator says nothing about the resolution: 0, never inf/NaN.
    *out = denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    return 1;
}

int TiffDecoder::AddKeyed(int key, const BYTE* bytes, uint32_t size)
{
    // The bytes are copied to the C heap because info_ keeps the buffer once AddAdditionalEntry
    // returns 1; after another result it is still ours and is freed below.
    auto* data = static_cast<BYTE*>(AllocZeroedBytes(size));
    if (data == nullptr) return kImageDecodeNoBuffer;
    std::memcpy(data, bytes, size);
    const int r = info_->AddAdditionalEntry(data, size, key);
    if (r != 1) std::free(data);
    return r;
}

int TiffDecoder::Photometric(uint32_t value)
{
    // The depth as known so far: in a directory sorted by tag, 258 has been handled before 262.
    const uint32_t bits = fields_.bitsPerSample;
    switch (value) {
    case 0:
    case 1:
        // A depth of 0 means no usable BitsPerSample was seen and counts as 1, the value AfterWalk
        // fills in later.
        if (bits <= 1) {
            info_->SetBitsPerSample(1);
            info_->SetColorType(5);
            info_->SetTone(2);
        } else if (bits == 4 || bits == 8 || bits == 16) {
            info_->SetColorType(4);
            info_->SetTone(1);
        } else {
            return kTiffUnsupported;
        }
        break;
    case 2:
    case 6:
        info_->SetColorType(0);
        info_->SetTone(0);
        break;
    case 3:
        info_->SetColorType(0);
        info_->SetTone(0);
        // The information describes the looked-up colours, whose map entries have 16 bits, and not
        // the stored indexes. A 4-bit palette image reports 16 here while fields_.bitsPerSample
        // stays 4.
        info_->SetBitsPerSample(16);
        info_->SetSampleType(2);
        // Marks the sample format as settled, so that tag 339 and AfterWalk leave the sample type
        // set above alone.
        fields_.sampleFormat = 1;
        break;
    case 5:
        info_->SetColorType(3);
        info_->SetTone(0);
        break;
    case 8:
        // The tone is left open, since it depends on the number of samples; tag 277 or AfterWalk
        // sets it.
        info_->SetColorType(7);
        break;
    default:
        return kTiffUnsupported;
    }
    // Stored only for an accepted value, so -1 still tells tag 277 that no photometric has been
    // seen.
    fields_.photometric = static_cast<int32_t>(value);
    return 1;
}

int TiffDecoder::DispatchTag(const Entry& e)
{
    // Tags that do not affect the basic information are passed over before any check, so errors in
    // them cannot fail an information pass.
    const bool skipped = !decodeMode_;
    const bool isShort1 = e.type == kShort && e.count == 1;
    const bool isLong1 = e.type == kLong && e.count == 1;
    const bool isScalar = (e.type == kShort || e.type == kLong) && e.count == 1;
    switch (e.tag) {
    case 254: {
        if (skipped) return 1;
        if (!isLong1) return kTiffUnsupported;
        BYTE v[4];
        // Written big-endian whatever the order of the file, so a reader of the entry need not
        // know it.
        TiffPutBe32(v, e.Value());
        return AddKeyed(kTiffKeyNewSubfileType, v, 4);
    }
    case 255: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        if (e.Short() != 1) return 0;
        const BYTE v[2] = {0, 1};
        return AddKeyed(kTiffKeySubfileType, v, 2);
    }
    case 256:
    case 257: {
        if (!isScalar) return kTiffUnsupported;
        const uint32_t v = e.Scalar();
        if (v == 0) return 0;
        if (e.tag == 256) {
            info_->SetWidth(static_cast<int>(v));
            fields_.imageWidth = v;
        } else {
            info_->SetHeight(static_cast<int>(v));
            fields_.imageLength = v;
        }
        return Record(e);
    }
    case 258: {
        if (e.type != kShort || e.count == 0) return kTiffUnsupported;
        // More samples than a pixel can hold are not worth reading.
        const uint32_t n = e.count < 8 ? e.count : 8;
        uint16_t values[8];
        if (int r = ReadShorts(e, n, values); r != 1) return r;
        // fields_ has one depth for the whole pixel, so 8, 8, 8 passes and 5, 6, 5 is refused.
        for (uint32_t i = 1; i < n; ++i)
            if (values[i] != values[0]) return kTiffUnsupported;
        // A lone 0 is accepted but not stored; AfterWalk then turns a depth still at 0 into 1.
        if (values[0] == 0) {
            if (e.count > 1) return kTiffUnsupported;
        } else {
            info_->SetBitsPerSample(values[0]);
            fields_.bitsPerSample = values[0];
        }
        return Record(e);
    }
    case 259: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        // Checks the code by itself; whether it suits the pixel model is decided in Validate, once
        // all tags are known.
        if (!((v >= 1 && v <= 7) || v == 32773)) return kTiffUnsupported;
        fields_.compression = static_cast<int32_t>(v);
        return Record(e);
    }
    case 262: {
        if (!isShort1) return kTiffUnsupported;
        if (int r = Photometric(e.Short()); r != 1) return r;
        return Record(e);
    }
    case 266: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        if (v != 1 && v != 2) return 0;
        fields_.fillOrder = static_cast<uint16_t>(v);
        return Record(e);
    }
    case 271: case 272: case 305: case 306: case 315: case 316: case 33432: {
        if (skipped) return 1;
        if (e.type != kAscii || e.count == 0) return kTiffUnsupported;
        static constexpr uint16_t kOrder[] = {271, 272, 305, 306, 315, 316, 33432};
        // The keys from kTiffKeyMake on must run in the order of kOrder: tag 306 stands at index 3
        // and gets kTiffKeyMake + 3.
        const int key = kTiffKeyMake + static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), e.tag) - kOrder);
        BYTE* data = nullptr;
        if (int r = ReadBytes(e, &data); r != 1) return r;
        const int r = info_->AddAdditionalEntry(data, e.count, key);
        if (r != 1) std::free(data);
        return r;
    }
    case 273:
    case 279: {
        if (skipped) return 1;
        if ((e.type != kShort && e.type != kLong) || e.count == 0) return kTiffUnsupported;
        // Compares with the count stored by tag 273, so the offsets have to come before the byte
        // counts, as they do in a sorted directory.
        if (e.tag == 279 && e.count != fields_.stripCount) return kTiffUnsupported;
        // The array is read from the stream, so its size is bounded by it.
        const uint64_t bytes = e.Bytes();
        if (bytes > reader_->streamSize) return kTiffUnreachable;
        std::vector<BYTE> raw;
        std::vector<uint32_t>& values = e.tag == 273 ? stripOffsets_ : stripByteCounts_;
        try {
            raw.resize(static_cast<size_t>(bytes));
            values.resize(e.count);
        } catch (const std::bad_alloc&) {
            return kImageDecodeNoBuffer;
        }
        // One LONG or up to two SHORTs sit in the entry itself, so a file with a single strip
        // usually needs no further read.
        if (e.InField()) std::memcpy(raw.data(), e.field, static_cast<size_t>(bytes));
        else if (int r = TiffReadAt(reader_, e.Value(), static_cast<uint32_t>(bytes), raw.data()); r != 1) return r;
        for (uint32_t i = 0; i < e.count; ++i)
            values[i] = e.type == kShort ? TiffU16(raw.data() + 2 * i, little_) : TiffU32(raw.data() + 4 * i, little_);
        if (e.tag == 273) {
            // Points into the vector, so it must be set after the resize and holds until the
            // vector is resized or cleared again.
            fields_.stripOffsets = stripOffsets_.data();
            fields_.stripCount = e.count;
        } else {
            fields_.stripByteCounts = stripByteCounts_.data();
            fields_.stripByteCountCount = e.count;
        }
        return Record(e);
    }
    case 277: {
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        info_->SetChannels(static_cast<int>(v));
        fields_.samplesPerPixel = static_cast<uint16_t>(v);
        // The meaning of the sample count depends on the photometric, so tag 262 must have been
        // handled by now.
        if (fields_.photometric == -1) return kTiffMissingTag;
        if (fields_.photometric == 8) {
            if (v == 0) return kTiffUnsupported;
            info_->SetTone(v == 1 ? 1 : 0);
        }
        // A palette pixel is stored as one index but comes out as three colours;
        // fields_.samplesPerPixel keeps the stored number.
        if (fields_.photometric == 3) info_->SetChannels(3);
        if (int r = Record(e); r != 1) return r;
        // Provisional: tag 338 sorts after 277 and can still set this to 1.
        info_->SetHasAlpha(0);
        return 1;
    }
    case 278: {
        if (skipped) return 1;
        if (!isScalar) return kTiffUnsupported;
        uint32_t v = e.Scalar();
        // All ones means that the whole image is one strip. The height takes its place; if that is
        // not known yet, the 0 stored here is replaced in AfterWalk.
        if ((e.type == kShort && v == 65535) || (e.type == kLong && v == 4294967295u)) v = fields_.imageLength;
        fields_.rowsPerStrip = v;
        return Record(e);
    }
    case 282:
    case 283: {
        double v = 0;
        if (int r = ReadRational(e, &v); r != 1) return r;
        if (e.tag == 282) info_->SetXResolution(v);
        else info_->SetYResolution(v);
        if (!decodeMode_) return 1;
        (e.tag == 282 ? fields_.xResolution : fields_.yResolution) = v;
        // Recorded with the whole part of the value.
        const double clamped = v < 4294967295.0 ? v : 4294967295.0;
        // Record would store the offset of the fraction, so the entry is added directly: 145/2
        // gives 72.5 and is kept as 72.
        try {
            directory_.push_back({e.tag, e.type, e.count, static_cast<uint32_t>(clamped)});
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return 1;
    }
    case 284: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        // Planar files, with a separate plane for each sample, are refused; the row code expects
        // the samples of a pixel side by side.
        if (e.Short() != 1) return 0;
        return Record(e);
    }
    case 292:
    case 293: {
        if (skipped) return 1;
        if (!isLong1) return kTiffUnsupported;
        (e.tag == 292 ? fields_.t4Options : fields_.t6Options) = e.Value();
        return Record(e);
    }
    case 296: {
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        if (v < 1 || v > 3) return kTiffUnsupported;
        // The file counts 1 for no unit, 2 for inch and 3 for centimetre; the information object
        // uses 2, 0 and 1 for these.
        info_->SetResolutionUnit(v == 1 ? 2 : v == 2 ? 0 : 1);
        if (!decodeMode_) return 1;
        fields_.resolutionUnit = static_cast<uint16_t>(v);
        return Record(e);
    }
    case 317: {
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        if (v != 1 && v != 2) return kTiffUnsupported;
        if (!decodeMode_) return 1;
        fields_.predictor = static_cast<uint16_t>(v);
        return Record(e);
    }
    case 320: {
        if (skipped) return 1;
        // Three colours times two to the power of the depth: 6 for 1 bit, 48 for 4 bits, 768 for 8
        // bits. The check also keeps the read within raw, and even the smallest map, 12 bytes, is
        // too large for the field.
        if (e.type != kShort || (e.count != 6 && e.count != 48 && e.count != 768)) return kTiffUnsupported;
        BYTE raw[768 * 2];
        if (int r = TiffReadAt(reader_, e.Value(), e.count * 2, raw); r != 1) return r;
        try {
            colorMap_.resize(e.count);
        } catch (const std::bad_alloc&) {
            return kImageDecodeNoBuffer;
        }
        for (uint32_t i = 0; i < e.count; ++i) colorMap_[i] = static_cast<uint16_t>(TiffU16(raw + 2 * i, little_));
        fields_.colorMap = colorMap_.data();
        fields_.colorMapCount = e.count;
        return Record(e);
    }
    case 332:
    case 334: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        const uint32_t want = e.tag == 332 ? 1 : 4;
        if (e.Short() != want) return 0;
        if (int r = Record(e); r != 1) return r;
        const BYTE v[2] = {0, static_cast<BYTE>(want)};
        return AddKeyed(e.tag == 332 ? kTiffKeyInkSet : kTiffKeyNumberOfInks, v, 2);
    }
    case 338: {
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        // An unknown kind of extra sample is ignored, so AfterWalk treats the file as if the tag
        // were absent.
        if (v > 2) return 1;
        fields_.extraSamples = static_cast<int32_t>(v);
        info_->SetHasAlpha(1);
        return Record(e);
    }
    case 339: {
        // Already settled, in particular for palette images, where Photometric chose the type of
        // the output.
        if (fields_.sampleFormat == 1) return 1;
        if (e.type != kShort || e.count == 0) return kTiffUnsupported;
        uint16_t v = 0;
        // Up to two values lie in the field. With three or more, the first one is read at the
        // offset and stands for all samples.
        if (e.InField()) {
            v = static_cast<uint16_t>(e.Short());
        } else {
            BYTE b[2];
            if (int r = TiffReadAt(reader_, e.Value(), 2, b); r != 1) return r;
            v = static_cast<uint16_t>(TiffU16(b, little_));
        }
        if (v == 3) {
            // Floating point is accepted at 32 bits only, so BitsPerSample must have been handled
            // before this tag.
            if (fields_.bitsPerSample != 32) return kTiffUnsupported;
            info_->SetSampleType(4);
        } else if (v == 1 || v == 2 || v == 4) {
            int type = 0;
            if (int r = SampleTypeOfBits(fields_.bitsPerSample, &type); r != 1) return r;
            info_->SetSampleType(type);
        } else {
            return kTiffUnsupported;
        }
        fields_.sampleFormat = v;
        return 1;
    }
    case 342: {
        if (skipped) return 1;
        if (e.type != kShort || e.count != 6) return kTiffUnsupported;
        BYTE raw[12], out[12];
        if (int r = TiffReadAt(reader_, e.Value(), 12, raw); r != 1) return r;
        for (int i = 0; i < 6; ++i) TiffPutBe16(out + 2 * i, TiffU16(raw + 2 * i, little_));
        return AddKeyed(kTiffKeyTransferRange, out, 12);
    }
    case 347: {
        if (skipped) return 1;
        if (e.type != kUndefined || e.count == 0) return kTiffUnsupported;
        // The tables are not loaded here, just located for the JPEG codec. ValuesAt gives the
        // position of the field itself when four bytes or fewer are stored, which is why Entry
        // keeps fieldOffset.
        fields_.jpegTablesOffset = e.ValuesAt();
        fields_.jpegTablesLength = e.count;
        return Record(e);
    }
    case 512: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        const uint32_t v = e.Short();
        if (v != 1 && v != 14) return kTiffUnsupported;
        fields_.jpegProc = static_cast<uint16_t>(v);
        return Record(e);
    }
    case 513:
    case 514: {
        if (skipped) return 1;
        if (!isLong1) return kTiffUnsupported;
        (e.tag == 513 ? fields_.jpegInterchangeFormat : fields_.jpegInterchangeFormatLength) = e.Value();
        return 1;
    }
    case 515: {
        if (skipped) return 1;
        if (!isShort1) return kTiffUnsupported;
        fields_.jpegRestartInterval = static_cast<uint16_t>(e.Short());
        return Record(e);
    }
    case 517:
    case 518: {
        if (skipped) return 1;
        // One value per component. The check also limits how many elements are written to the
        // array in fields_.
        if (e.count != 1 && e.count != 3 && e.count != 4) return kTiffUnsupported;
        uint16_t* out = e.tag == 517 ? fields_.jpegLosslessPredictors : fields_.jpegPointTransforms;
        if (int r = ReadShorts(e, e.count, out); r != 1) return r;
        return Record(e);
    }
    case 519: case 520: case 521: {
        if (skipped) return 1;
        if (e.count != 1 && e.count != 3 && e.count != 4) return kTiffUnsupported;
        uint32_t* out = e.tag == 519 ? fields_.jpegQTables : e.tag == 520 ? fields_.jpegDcTables : fields_.jpegAcTables;
        if (int r = ReadLongs(e, e.count, out); r != 1) return r;
        return Record(e);
    }
    case 529: {
        if (skipped) return 1;
        if (e.type != kRational || e.count != 3) return kTiffUnsupported;
        BYTE raw[24];
        if (int r = TiffReadAt(reader_, e.Value(), 24, raw); r != 1) return r;
        // Three fractions kept as six raw numbers, numerator and denominator in turn, so no
        // precision is lost here.
        for (int i = 0; i < 6; ++i) fields_.yCbCrCoefficients[i] = TiffU32(raw + 4 * i, little_);
        return Record(e);
    }
    case 530: {
        if (skipped) return 1;
        if (e.type != kShort || e.count != 2) return kTiffUnsupported;
        const uint32_t h = TiffU16(e.field, little_), v = TiffU16(e.field + 2, little_);
        auto ok = [](uint32_t s) { return s == 1 || s == 2 || s == 4; };
        // Horizontal subsampling must be at least as strong as vertical: 2 by 1 passes and 1 by 2
        // does not.
        if (!ok(h) || !ok(v) || h < v) return kTiffUnsupported;
        fields_.yCbCrSubsampling[0] = static_cast<uint16_t>(h);
        fields_.yCbCrSubsampling[1] = static_cast<uint16_t>(v);
        return Record(e);
    }
    case 531:
        return skipped ? 1 : Record(e);
    case 34665: {
        if (skipped) return 1;
        if (e.count != 1 || (e.type != kLong && e.type != kIfd)) return kTiffUnsupported;
        return ReadExifIfd(e);
    }
    case 34675: {
        if (skipped) return 1;
        if (e.count == 0 || TypeSize(e.type) == 0) return kTiffUnsupported;
        BYTE* data = nullptr;
        if (int r = ReadBytes(e, &data); r != 1) return r;
        // The size is passed in bytes, not as the count, because the profile may be stored with a
        // type wider than one byte.
        const int r = info_->AddAdditionalEntry(data, static_cast<DWORD>(e.Bytes()), kTiffKeyIccProfile);
        if (r != 1) std::free(data);
        return r;
    }
    default:
        return 1;
    }
}

int TiffDecoder::ReadExifIfd(const Entry& e)
{
    // Frees the previous decoder before the new one is allocated, so the two never exist together.
    exif_.reset();
    exif_.reset(new (std::nothrow) ExifDecoder(little_));
    if (!exif_) return kImageDecodeNoObject;
    const int r = exif_->ParseIfd(e.Value(), reader_, info_);
    if (r != 1) return r;
    // Set only after a successful parse, so Validate looks for a colour space just when the Exif
    // entries are in info_.
    fields_.exifPresent = 1;
    return 1;
}

int TiffDecoder::AfterWalk()
{
    // The depth comes first, because the alpha and sample type steps below depend on it.
    if (fields_.bitsPerSample == 0) {
        fields_.bitsPerSample = 1;
        info_->SetBitsPerSample(1);
    }
    if (fields_.samplesPerPixel == 0) {
        fields_.samplesPerPixel = 1;
        info_->SetChannels(1);
        if (fields_.photometric == 8) info_->SetTone(1);
        if (fields_.photometric == 3) info_->SetChannels(3);
    }
    if (fields_.resolutionUnit == 0) {
        fields_.resolutionUnit = 2;
        info_->SetResolutionUnit(0);
    }
    // Without tag 338, a fourth RGB or fifth CMYK sample is still accounted for, so that Validate
    // accepts the sample count; the image is nevertheless reported as having no alpha.
    if (fields_.extraSamples == -1) {
        if ((fields_.photometric == 2 && fields_.samplesPerPixel == 4) ||
            (fields_.photometric == 5 && fields_.samplesPerPixel == 5))
            fields_.extraSamples = 0;
        info_->SetHasAlpha(0);
    }
    if (fields_.extraSamples != -1) {
        int type = 0;
        const uint32_t bits = fields_.bitsPerSample;
        // 32 bits are refused explicitly, since SampleTypeOfBits would accept them.
        if (bits == 32 || SampleTypeOfBits(bits, &type) != 1) return kTiffUnsupported;
        info_->SetAlphaBits(static_cast<int>(bits));
        info_->SetAlphaSampleType(type);
    }
    // Keeps the divisor in Validate from being 0. If the height is absent too, Validate returns
    // for the tag before it divides.
    if (fields_.rowsPerStrip == 0) fields_.rowsPerStrip = fields_.imageLength;
    // Compression is optional: its default, as the tag lookup reports it.
    if (fields_.compression == -1) fields_.compression = 1;
    if (fields_.sampleFormat == 0) {
        int type = 0;
        if (int r = SampleTypeOfBits(fields_.bitsPerSample, &type); r != 1) return r;
        info_->SetSampleType(type);
    }
    return 1;
}

// Entries of the file win over kDefaults, and null means that neither has the tag. The pointer may
// refer into directory_, so it does not survive a later Record.
const TiffDirectoryEntry* TiffDecoder::FindTag(uint16_t tag) const
{
    // Directories are searched whole, whatever their size and order: a
    // small valid file has fewer than eight tags, and some writers do not
    // sort them.
    for (const TiffDirectoryEntry& d : directory_)
        if (d.tag == tag) return &d;
    for (const TiffDirectoryEntry& d : kDefaults)
        if (d.tag == tag) return &d;
    return nullptr;
}

int TiffDecoder::Validate()
{
    if (Stopped()) return kImageDecodeAborted;
    // Tag 278 has an entry in kDefaults and therefore passes when absent; the other four must be
    // in the file.
    for (uint16_t tag : {256, 257, 278, 273, 279})
        if (FindTag(tag) == nullptr) return kTiffMissingTag;
    TiffFieldBlock& f = fields_;
    const uint32_t bits = f.bitsPerSample;
    switch (f.photometric) {
    case 0: case 1: f.pixelModel = bits == 1 ? kTiffModelBilevel : kTiffModelGray; break;
    case 2: f.pixelModel = kTiffModelRgb; break;
    case 3: f.pixelModel = kTiffModelPalette; break;
    case 5: f.pixelModel = kTiffModelCmyk; break;
    case 6: f.pixelModel = kTiffModelYCbCr; break;
    case 8: f.pixelModel = kTiffModelLab; break;
    default: return kTiffUnsupported;
    }
    const bool extra = f.extraSamples != -1;
    const int32_t c = f.compression;
    auto in = [](int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); };
    const uint32_t spp = f.samplesPerPixel;
    bool ok = false;
    switch (f.pixelModel) {
    case kTiffModelBilevel:
        // The fax codes 2, 3 and 4 are allowed for this model alone, so the CCITT decoder gets
        // one-bit, one-sample images.
        ok = bits == 1 && in(c, {1, 2, 3, 4, 5, 32773}) && spp == 1;
        break;
    case kTiffModelGray:
        // An extra sample adds one to the count each model expects: gray has 1 or 2, RGB 3 or 4,
        // CMYK 4 or 5.
        ok = in(bits, {4, 8, 16}) && in(c, {1, 5, 6, 7, 32773}) && spp == (extra ? 2u : 1u);
        break;
    case kTiffModelPalette:
        ok = in(bits, {1, 4, 8}) && in(c, {1, 5, 32773}) && spp == 1;
        if (ok && FindTag(320) == nullptr) return kTiffMissingTag;
        break;
    case kTiffModelRgb:
        ok = in(bits, {8, 16}) && in(c, {1, 5, 6, 7, 32773}) && spp == (extra ? 4u : 3u);
        break;
    case kTiffModelCmyk:
        ok = in(bits, {8, 16}) && in(c, {1, 5, 6, 7, 32773}) && spp == (extra ? 5u : 4u);
        if (ok && (FindTag(332) == nullptr || FindTag(334) == nullptr)) return kTiffMissingTag;
        break;
    case kTiffModelYCbCr:
        ok = bits == 8 && in(c, {1, 5, 6, 7}) && spp == 3;
        break;
    case kTiffModelLab:
        // Lab may consist of lightness alone, so 1 and 3 samples are valid, or 2 and 4 with an
        // extra one.
        ok = bits == 8 && in(c, {1, 5, 6, 7, 32773}) && (extra ? (spp == 4 || spp == 2) : (spp == 3 || spp == 1));
        break;
    default:
        break;
    }
    if (!ok) return kTiffUnsupported;
    if (f.exifPresent) {
        IDecodedImageAdditionalInfo* copy = nullptr;
        if (int r = info_->CloneAdditionalInfo(&copy); r != 1) return r;
        // Takes over the clone so that each return below releases it.
        std::unique_ptr<IDecodedImageAdditionalInfo> owned(copy);
        BYTE* data = nullptr;
        int size = 0;
        // An Exif block need not carry a colour space; without one there is
        // nothing to check.
        if (owned->GetValue(20, 1, &size) == 1 && size == 2) {
            if (int r = owned->GetData(20, 1, &data); r != 1) return r;
            // Read as big-endian regardless of little_, which describes the file and not this
            // entry.
            const uint32_t space = TiffU16(data, false);
            std::free(data);
            // 1 is the Exif code for sRGB. It makes sense for RGB and YCbCr data only, and it
            // replaces the plain colour type 0 set by Photometric.
            if (space == 1) {
                if (f.pixelModel != kTiffModelRgb && f.pixelModel != kTiffModelYCbCr) return kTiffUnsupported;
                info_->SetColorType(1);
            }
        }
    }
    const bool jpegModel = f.pixelModel == kTiffModelGray || f.pixelModel == kTiffModelRgb ||
                           f.pixelModel == kTiffModelCmyk || f.pixelModel == kTiffModelYCbCr;
    if (c == 6 && f.jpegInterchangeFormat == 0) {
        // With no embedded JPEG stream to rely on, the tags alone must describe the data: process
        // 1 is baseline and 14 is lossless.
        if (bits != 8 || extra || !jpegModel || (f.jpegProc != 1 && f.jpegProc != 14)) return kTiffUnsupported;
    }
    if (c == 7 && !jpegModel) return kTiffUnsupported;
    if (f.stripCount == 0 || f.stripByteCountCount != f.stripCount) return kTiffMissingTag;
    // Every row must have a strip to come from.
    const uint64_t stripsNeeded = (uint64_t{f.imageLength} + f.rowsPerStrip - 1) / f.rowsPerStrip;
    // Rounded up: 100 rows at 30 per strip need (100 + 29) / 30 = 4 strips. Surplus strips are
    // allowed, and the 64-bit sum cannot wrap even with a huge strip height.
    if (stripsNeeded > f.stripCount) return kTiffUnsupported;
    if (TiffRowBytes(f) == 0) return kTiffUnsupported;
    return 1;
}

// Expects the fields as Validate left them. Each codec object is held by a member, so it stays
// alive after the call until a later decode with the same codec replaces it.
int TiffDecoder::DecodeImage()
{
    TiffFieldBlock& f = fields_;
    switch (f.compression) {
    case 1:
        rowOutput_.reset(new (std::nothrow) TiffImageDataFixder);
        if (!rowOutput_) return kImageDecodeNoObject;
        return DecodeUncompressed();
    case 2:
    case 3:
    case 4: {
        if ((f.photometric != 0 && f.photometric != 1) || f.bitsPerSample != 1) return 0;
        ccitt_.reset(new (std::nothrow) TiffCCITT);
        if (!ccitt_) return kImageDecodeNoObject;
        if (int r = ccitt_->Init(reader_, lineSink_, f, &stop_); r != 1) return r;
        if (f.compression == 2) return ccitt_->DecodeModifiedHuffman();
        if (f.compression == 3) {
            // Bit 0 of the T.4 options selects two-dimensional coding and bit 1 permits
            // uncompressed mode, so a value of 3 means both. The T.6 options use bit 1 in the same
            // way.
            const bool uncompressed = (f.t4Options & 2) != 0;
            return (f.t4Options & 1) ? ccitt_->DecodeT4TwoD(uncompressed) : ccitt_->DecodeT4OneD(uncompressed);
        }
        return ccitt_->DecodeT6((f.t6Options & 2) != 0);
    }
    case 5:
        lzw_.reset(new (std::nothrow) TiffLZW);
        if (!lzw_) return kImageDecodeNoObject;
        if (int r = lzw_->Init(reader_, lineSink_, alphaSink_, f, little_, &stop_); r != 1) return r;
        return lzw_->Decode();
    case 6:
    case 7:
        jpeg_.reset(new (std::nothrow) TiffJPEG);
        if (!jpeg_) return kImageDecodeNoObject;
        if (int r = jpeg_->Init(reader_, lineSink_, alphaSink_, f, little_, &stop_); r != 1) return r;
        if (f.compression == 7) return jpeg_->DecodeNewStyle();
        // The embedded stream can be used only if both its offset and its length are known.
        if (f.jpegInterchangeFormat != 0 && f.jpegInterchangeFormatLength != 0) return jpeg_->DecodeInterchange();
        return jpeg_->DecodeOldStyle();
    case 32773:
        packBits_.reset(new (std::nothrow) TiffPackBits);
        if (!packBits_) return kImageDecodeNoObject;
        if (int r = packBits_->Init(reader_, lineSink_, alphaSink_, f, little_, &stop_); r != 1) return r;
        return packBits_->Decode();
    default:
        return 0;
    }
}

int TiffDecoder::DecodeUncompressed()
{
    const TiffFieldBlock& f = fields_;
    const uint32_t rowBytes = TiffRowBytes(f);
    const bool ycc = f.pixelModel == kTiffModelYCbCr;
    // Bytes fetched per read. This is one row, except for YCbCr, where TiffYCbCrBlockSizes
    // replaces it with the size of a group of subsampled rows and also gives the size of the work
    // buffer.
    uint32_t stored = rowBytes, work = 0;
    if (ycc && !TiffYCbCrBlockSizes(f, &stored, &work)) return kTiffUnsupported;
    TiffBuffer row, workBuffer;
    if (!row.Allocate(stored) || (ycc && !workBuffer.Allocate(work))) return kImageDecodeNoBuffer;
    for (uint32_t s = 0; s < f.stripCount; ++s) {
        if (Stopped()) return kImageDecodeAborted;
        uint32_t rows = f.RowsInStrip(s);
        // A surplus strip past the last image row has nothing to deliver, and its offset is not
        // even visited.
        if (rows == 0) continue;
        if (!TiffSeek(reader_, f.stripOffsets[s])) return 0;
        // The strip must hold its rows: reading on would take bytes of
        // whatever follows it.
        const uint32_t v = f.SubsamplingV();
        // YCbCr rows are stored in groups of v, and a partial group takes full space: 5 rows with
        // v = 2 need (5 + 1) / 2 = 3 groups.
        const uint64_t needed = ycc ? uint64_t{(rows + v - 1) / v} * stored : uint64_t{rows} * rowBytes;
        if (f.StripBytes(s) < needed) return kTiffShortRead;
        if (!ycc) {
            for (uint32_t y = 0; y < rows; ++y) {
                if (Stopped()) return kImageDecodeAborted;
                if (reader_->Read(static_cast<int>(rowBytes), row.get()) != static_cast<int>(rowBytes)) return kTiffShortRead;
                if (int r = rowOutput_->WriteRow(row.get(), rowBytes, little_, lineSink_, alphaSink_, f); r != 1) return r;
            }
        } else {
            while (rows > 0) {
                if (Stopped()) return kImageDecodeAborted;
                if (reader_->Read(static_cast<int>(stored), row.get()) != static_cast<int>(stored)) return kTiffShortRead;
                // Gets the number of rows still due, so that the last group can deliver fewer than
                // v rows.
                if (int r = rowOutput_->WriteYCbCrRows(rows, row.get(), stored, workBuffer.get(), work, lineSink_, f); r != 1)
                    return r;
                // The count is unsigned, so it is set to 0 rather than allowed to wrap: with v =
                // 2, 5 rows go 5, 3, 1, 0.
                rows = rows > v ? rows - v : 0;
            }
        }
    }
    // Success requires that the output has received every row of the image, not merely that all
    // strips were read.
    return rowOutput_->RowsRemaining(f) == 0 ? 1 : 0;
}
