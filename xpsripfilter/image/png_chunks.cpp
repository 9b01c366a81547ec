/*
 * Reads the bodies of PNG chunks and files their contents in the image information under one key
 * per kind. A chunk method starts the CRC over the type with BeginChunk, pulls the data through
 * ReadData or InflateField, both of which carry the CRC on, and ends with ReadCrcField. Data
 * blocks then go to AddEntry, which takes them over whether or not it succeeds. The header has to
 * come first, since later chunks are judged by its colour type and bit depth, and several also by
 * the palette count. Methods return 1 on success and another code otherwise.
 */
#include "xpsripfilter/image/png_chunks.h"

#include <cstdlib>
#include <cstring>

namespace {

// Leaves out the control codes and 160, the no-break space.
bool IsPrintableLatin1(BYTE c) { return (c >= 32 && c <= 126) || c >= 161; }

}  // namespace

// n may be at most 4, or the leading bytes are shifted out. The bytes 00 00 01 2C give 300.
uint32_t ReadBigEndian(const BYTE* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Clears the reader and both sinks, so these have to be set after this call. The inflater and the
// information are only pointed to.
int PngBaseDecoder::Prepare(PngZlibInflate* zlibStream, PngImageInfo* information)
{
    crc = 0;
    std::memset(storedCrc, 0, 4);
    reader = nullptr;
    colorSink = nullptr;
    alphaSink = nullptr;
    stopFlag.Clear();
    zlib = zlibStream;
    info = information;
    return 1;
}

// True means the checksums differ. storedCrc must have been filled by ReadCrcField.
bool PngBaseDecoder::CheckChunkCrc() const { return crc != ReadBigEndian(storedCrc, 4); }

// A PNG CRC covers the type and the data but not the length, so it starts from the type. Call this
// before the first ReadData of a chunk.
void PngBaseDecoder::BeginChunk(const BYTE type[4]) { crc = Verifying() ? PngCrc32Update(0, type, 4) : 0; }

// Reads exactly n bytes or fails. Chunk data has to pass through here, or through the inflater, to
// be counted in the CRC.
bool PngBaseDecoder::ReadData(BYTE* to, DWORD n)
{
    if (n == 0) return true;
    // Read takes an int, hence the upper limit on n.
    if (reader == nullptr || n > 0x7FFFFFFF || reader->Read(static_cast<int>(n), to) != static_cast<int>(n)) return false;
    if (Verifying()) crc = PngCrc32Update(crc, to, n);
    return true;
}

// On success the caller owns the block and releases it with std::free; on failure the pointer
// stays null.
int PngBaseDecoder::ReadWholeChunk(DWORD length, BYTE** data)
{
    *data = nullptr;
    // Compared with what the stream still holds before allocating, so a false length cannot ask
    // for a huge block.
    if (reader == nullptr || length > reader->streamSize - reader->Position()) return kPngShortRead;
    auto* block = static_cast<BYTE*>(AllocZeroedBytes(length));
    if (block == nullptr) return kImageDecodeNoBuffer;
    if (!ReadData(block, length)) {
        std::free(block);
        return kPngShortRead;
    }
    *data = block;
    return 1;
}

// Call after the last data byte. The field is read directly, not with ReadData, because it must
// not enter the CRC it is compared with.
int PngBaseDecoder::ReadCrcField(int failCode)
{
    if (reader == nullptr || reader->Read(4, storedCrc) != 4) return kPngShortRead;
    if (Verifying() && CheckChunkCrc()) return failCode;
    return 1;
}

// Reads up to and including the 0 byte, so nameLength + 1 bytes are consumed on success. The name
// is not terminated in the buffer; limit counts the 0 as well.
int PngBaseDecoder::ReadName(char* name, int maxLength, int64_t limit, int* nameLength, int failCode)
{
    *nameLength = 0;
    for (int64_t i = 0;; ++i) {
        if (i >= limit) return failCode;
        BYTE c;
        if (!ReadData(&c, 1)) return kPngShortRead;
        if (c == 0) return 1;
        if (!IsPrintableLatin1(c) || *nameLength >= maxLength) return failCode;
        name[(*nameLength)++] = static_cast<char>(c);
    }
}

// Inflates the rest of a field whose next two bytes are the zlib header; compressedLength counts
// what follows those two. The result is left in zlib->output and zlib->outputLength for the caller
// to copy.
int PngBaseDecoder::InflateField(const BYTE type[4], int64_t compressedLength, int refusedHeader)
{
    if (zlib == nullptr) return kImageDecodeNoObject;
    const int reset = zlib->Reset();
    if (reset != 1) return reset;
    BYTE header[2];
    if (!ReadData(header, 2)) return kPngShortRead;
    // The CRC so far goes in with the header and is taken back after Run, so that ReadCrcField can
    // compare it over the whole chunk.
    if (compressedLength < 0 || compressedLength > 0x7FFFFFFF ||
        zlib->SetHeader(type, header[0], header[1], static_cast<int32_t>(compressedLength), crc) != 1)
        return refusedHeader;
    zlib->reader = reader;
    zlib->colorSink = colorSink;
    zlib->alphaSink = alphaSink;
    zlib->info = info;
    const int r = zlib->Run();
    if (r != 1) return r;
    crc = zlib->crc;
    return 1;
}

// Frees the block itself when the list refuses it, so callers must not touch data afterwards.
int PngBaseDecoder::AddEntry(BYTE* data, DWORD size, int key)
{
    const int r = info->additional->AddEntry(data, size, key);
    if (r != 1) std::free(data);
    return r == 1 ? 1 : kImageDecodeNoObject;
}

// Fills the information only after the CRC and every field have passed, so a rejected header
// leaves it unchanged.
int PngImageValueDecoder::ReadHeader(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    // Two 4-byte sizes and five single bytes: depth, colour type, compression, filter and
    // interlace.
    if (length != 13) return kPngBadHeader;
    BYTE d[13];
    if (!ReadData(d, 13)) return kPngShortRead;
    if (const int r = ReadCrcField(kPngBadHeader); r != 1) return r;
    const uint32_t width = ReadBigEndian(d, 4), height = ReadBigEndian(d + 4, 4);
    const int depth = d[8], colorType = d[9];
    // PNG limits both to 2^31 - 1; the information holds them as int32.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return kPngBadHeader;
    bool depthOk;
    switch (colorType) {
    case 0: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: depthOk = depth == 8 || depth == 16; break;
    default: depthOk = false;
    }
    // PNG defines only method 0 for compression and filtering, and 0 or 1 for interlacing.
    if (!depthOk || d[10] != 0 || d[11] != 0 || d[12] > 1) return kPngBadHeader;

    info->width = static_cast<int>(width);
    info->height = static_cast<int>(height);
    info->grey = colorType == 0 || colorType == 4 ? 1 : 0;
    info->colorType = info->grey ? 4 : 0;
    // A palette image is described as it looks once expanded to RGB. With depth 4 it reports 3
    // channels of 8 bits, while the additional information keeps the 4.
    info->channels = colorType == 3 ? 3 : PngSamplesPerPixel(colorType);
    info->bitsPerSample = colorType == 3 ? 8 : depth;
    info->hasAlpha = colorType == 4 || colorType == 6 ? 1 : 0;
    info->sampleType = info->bitsPerSample < 8 ? 0 : info->bitsPerSample == 8 ? 1 : 2;
    info->alphaBits = info->bitsPerSample;
    info->alphaSampleType = info->sampleType;
    PngImageAdditionalInfo* add = info->additional;
    add->pngColorType = colorType;
    add->bitDepth = depth;
    add->interlaceMethod = d[12];
    return 1;
}

// Common path for chunks stored as they are. The caller judges the length and passes the verdict
// in, so a wrong one is refused before anything is allocated.
int PngImageValueDecoder::ReadFixed(const BYTE type[4], DWORD length, bool lengthOk, int key, int failCode,
                                    bool prefixColorType, int paletteIndexLimit)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (!lengthOk) return failCode;
    // Leaves room for the colour type ahead of the data: a 6-byte RGB key becomes a 7-byte entry
    // starting with 2.
    const DWORD offset = prefixColorType ? 1 : 0;
    auto* block = static_cast<BYTE*>(AllocZeroedBytes(length + offset));
    if (block == nullptr) return kImageDecodeNoBuffer;
    int r = ReadData(block + offset, length) ? ReadCrcField(failCode) : kPngShortRead;
    if (r != 1) {
        std::free(block);
        return r;
    }
    if (prefixColorType) block[0] = static_cast<BYTE>(info->additional->pngColorType);
    // A negative limit turns this test off. Otherwise the first data byte is a palette index and
    // must be below the limit.
    if (paletteIndexLimit >= 0 && block[offset] >= paletteIndexLimit) {
        std::free(block);
        return failCode;
    }
    return AddEntry(block, length + offset, key);
}

// The entry starts with the colour type, by which a consumer can tell a key colour from a list of
// palette alphas.
int PngImageValueDecoder::ReadTransparency(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    const PngImageAdditionalInfo* add = info->additional;
    // Grey and RGB: one key value; otherwise at most one alpha per palette
    // entry (none before PLTE, none in grey + alpha or RGBA images).
    const bool lengthOk = add->pngColorType == 0   ? length == 2
                          : add->pngColorType == 2 ? length == 6
                                                   : length <= static_cast<DWORD>(add->paletteCount);
    return ReadFixed(type, length, lengthOk, kPngKeyTransparency, kPngBadTransparency, true);
}

// Eight 4-byte numbers, kept in the file's byte order.
int PngImageValueDecoder::ReadChromaticities(const BYTE type[4], DWORD length)
{
    return ReadFixed(type, length, length == 32, kPngKeyChromaticities, kPngBadChromaticities, false);
}

int PngImageValueDecoder::ReadGamma(const BYTE type[4], DWORD length)
{
    return ReadFixed(type, length, length == 4, kPngKeyGamma, kPngBadGamma, false);
}

int PngImageValueDecoder::ReadRenderingIntent(const BYTE type[4], DWORD length)
{
    return ReadFixed(type, length, length == 1, kPngKeyRenderingIntent, kPngBadRenderingIntent, false);
}

// The background is one palette index, three 2-byte samples or one grey 2-byte sample, depending
// on the colour type.
int PngImageValueDecoder::ReadBackground(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    const int colorType = info->additional->pngColorType;
    const DWORD expected = colorType == 3 ? 1 : colorType == 2 || colorType == 6 ? 6 : 2;
    // With 16 palette entries, index 15 passes and 16 is refused; a count of 0 refuses every
    // index.
    const int limit = colorType == 3 ? info->additional->paletteCount : -1;
    return ReadFixed(type, length, length == expected, kPngKeyBackground, kPngBadBackground, true, limit);
}

// Stores the chunk like the other fixed ones, then derives the resolution from it.
int PngImageValueDecoder::ReadPhysicalSize(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    const int r = ReadFixed(type, length, length == 9, kPngKeyPhysicalSize, kPngBadPhysicalSize, false);
    if (r != 1) return r;
    // ReadFixed has given its block away, so the data is fetched back as a copy, which is freed
    // below.
    BYTE* d = nullptr;
    const int n = info->additional->CountEntries(kPngKeyPhysicalSize);
    if (info->additional->CopyEntryData(kPngKeyPhysicalSize, n, &d) != 1) return kImageDecodeNoBuffer;
    if (d[8] == 1) {
        info->resolutionUnit = 1;
        // Pixels per metre become pixels per centimetre: 11811 gives 118.11, about 300 per inch.
        info->xResolution = static_cast<double>(ReadBigEndian(d, 4)) / 100.0;
        info->yResolution = static_cast<double>(ReadBigEndian(d + 4, 4)) / 100.0;
    } else {
        // Any other unit leaves only an aspect ratio, which is not reported as a resolution.
        info->resolutionUnit = 2;
        info->xResolution = 0;
        info->yResolution = 0;
    }
    std::free(d);
    return 1;
}

// One byte per channel, three for a palette image. The values are tested on the stack, so an
// allocation is made only for a chunk that will be kept.
int PngImageValueDecoder::ReadSignificantBits(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    const PngImageAdditionalInfo* add = info->additional;
    DWORD expected;
    switch (add->pngColorType) {
    case 0: expected = 1; break;
    case 2:
    case 3: expected = 3; break;
    case 4: expected = 2; break;
    default: expected = 4;
    }
    BeginChunk(type);
    if (length != expected) return kPngBadSignificantBits;
    BYTE block[5] = {static_cast<BYTE>(add->pngColorType)};
    if (!ReadData(block + 1, length)) return kPngShortRead;
    if (const int r = ReadCrcField(kPngBadSignificantBits); r != 1) return r;
    // Palette entries have 8-bit samples whatever the depth of the indices, so a 4-bit palette
    // image may state up to 8.
    const int depth = add->pngColorType == 3 ? 8 : add->bitDepth;
    for (DWORD i = 1; i <= length; ++i)
        if (block[i] == 0 || block[i] > depth) return kPngBadSignificantBits;
    auto* copy = static_cast<BYTE*>(AllocZeroedBytes(length + 1));
    if (copy == nullptr) return kImageDecodeNoBuffer;
    std::memcpy(copy, block, length + 1);
    return AddEntry(copy, length + 1, kPngKeySignificantBits);
}

// Keeps the chunk whole, name included, once its structure has been checked.
int PngImageValueDecoder::ReadSuggestedPalette(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length < 9) return kPngBadSuggestedPalette;
    BYTE* data = nullptr;
    if (const int r = ReadWholeChunk(length, &data); r != 1) return r;
    if (const int r = ReadCrcField(kPngBadSuggestedPalette); r != 1) {
        std::free(data);
        return r;
    }
    // Name: 1..79 printable Latin-1 bytes, then 0, then the sample depth.
    DWORD nameLength = 0;
    // Stops at the 0 or at the end of the chunk; the length test below catches a missing 0.
    while (nameLength < length && data[nameLength] != 0) {
        if (!IsPrintableLatin1(data[nameLength]) || nameLength >= 79) {
            std::free(data);
            return kPngBadSuggestedPalette;
        }
        ++nameLength;
    }
    // The entry order is not tested: PNG only recommends decreasing
    // frequency, and an out-of-order palette is still a palette.
    if (nameLength + 2 > length ||
        (length - nameLength - 2) % (data[nameLength + 1] == 8 ? 6u : 10u) != 0) {
        std::free(data);
        return kPngBadSuggestedPalette;
    }
    return AddEntry(data, length, kPngKeySuggestedPalette);
}

// Needs one 2-byte count per palette entry, so the palette must have been read already: 16 entries
// call for 32 bytes.
int PngImageValueDecoder::ReadHistogram(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    const DWORD entries = static_cast<DWORD>(info->additional->paletteCount);
    const bool lengthOk = length % 2 == 0 && length / 2 == entries && entries > 0;
    return ReadFixed(type, length, lengthOk, kPngKeyHistogram, kPngBadHistogram, false);
}

// Only the inflated profile is stored; the name is read to find where the compressed data starts
// and to have it in the CRC.
int PngImageValueDecoder::ReadIccProfile(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length < 3) return kPngBadIccProfile;
    char name[80];
    int nameLength = 0;
    // Name, its 0, the method byte and CMF, FLG must fit in the chunk.
    if (const int r = ReadName(name, 79, static_cast<int64_t>(length) - 3, &nameLength, kPngBadIccProfile); r != 1)
        return r;
    BYTE method;
    if (!ReadData(&method, 1)) return kPngShortRead;
    // Takes off the name, its 0, the method byte and the two zlib header bytes: length 100 with a
    // 3-byte name leaves 93.
    const int64_t compressed = static_cast<int64_t>(length) - nameLength - 4;
    if (const int r = InflateField(type, compressed, 0); r != 1) return r;
    if (const int r = ReadCrcField(kPngBadIccProfile); r != 1) return r;
    const DWORD profileLength = static_cast<DWORD>(zlib->outputLength);
    auto* block = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(nameLength) + profileLength + 1));
    if (block == nullptr) return kImageDecodeNoBuffer;
    if (profileLength > 0) std::memcpy(block, zlib->output, profileLength);
    return AddEntry(block, profileLength, kPngKeyIccProfile);
}

// Stores keyword, 0 and text as one block, exactly as they stand in the chunk.
int PngImageTextTimeDecoder::ReadText(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length < 2) return kPngBadText;
    BYTE* data = nullptr;
    if (const int r = ReadWholeChunk(length, &data); r != 1) return r;
    if (const int r = ReadCrcField(kPngBadText); r != 1) {
        std::free(data);
        return r;
    }
    DWORD keyword = 0;
    while (keyword < length && data[keyword] != 0) {
        // Leaving the loop here stops on a byte other than 0, so the single test below covers a
        // bad character, a keyword over 79 bytes and a missing 0.
        if (!IsPrintableLatin1(data[keyword]) || keyword >= 79) break;
        ++keyword;
    }
    if (keyword >= length || data[keyword] != 0) {
        std::free(data);
        return kPngBadText;
    }
    return AddEntry(data, length, kPngKeyText);
}

// Stores the text inflated, in the same layout as ReadText: keyword, 0, text.
int PngImageTextTimeDecoder::ReadCompressedText(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length < 3) return kPngBadCompressedText;
    char keyword[80];
    int keywordLength = 0;
    if (const int r = ReadName(keyword, 79, static_cast<int64_t>(length) - 3, &keywordLength, kPngBadCompressedText);
        r != 1)
        return r;
    BYTE method;
    if (!ReadData(&method, 1)) return kPngShortRead;
    const int r = InflateField(type, static_cast<int64_t>(length) - keywordLength - 4, kPngBadCompressedText);
    // Lack of memory, a missing object and an abort are passed on as they are, as is a short read;
    // other inflate failures are reported as a bad chunk.
    if (r == kImageDecodeNoBuffer || r == kImageDecodeNoObject || r == kImageDecodeAborted) return r;
    if (r != 1) return r == kPngShortRead ? r : kPngBadCompressedText;
    if (const int c = ReadCrcField(kPngBadCompressedText); c != 1) return c;
    const DWORD textLength = static_cast<DWORD>(zlib->outputLength);
    const DWORD size = static_cast<DWORD>(keywordLength) + 1 + textLength;
    auto* block = static_cast<BYTE*>(AllocZeroedBytes(size));
    if (block == nullptr) return kImageDecodeNoBuffer;
    // The 0 between keyword and text is not written, as the block is zeroed when allocated. A
    // 5-byte keyword and 20 bytes of text take 26.
    std::memcpy(block, keyword, static_cast<size_t>(keywordLength));
    if (textLength > 0) std::memcpy(block + keywordLength + 1, zlib->output, textLength);
    return AddEntry(block, size, kPngKeyCompressedText);
}

// Stores keyword, 0, language tag, 0, translated keyword, 0 and text as one block, with the text
// inflated where needed. The compression flag and method are left out.
int PngImageTextTimeDecoder::ReadInternationalText(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length < 6) return kPngBadInternationalText;
    const int64_t total = length;
    char keyword[80];
    int keywordLength = 0;
    if (const int r = ReadName(keyword, 79, total - 5, &keywordLength, kPngBadInternationalText); r != 1) return r;
    BYTE flags[2];
    if (!ReadData(flags, 2)) return kPngShortRead;
    // Counts the keyword, its 0 and the two flag bytes. used follows the position in the chunk,
    // and the text length is worked out from it.
    int64_t used = keywordLength + 3;

    // Language tag and translated keyword: to their 0 bytes, kept whole
    // (bounded by the chunk, which the stream has been checked to hold).
    if (total - used > static_cast<int64_t>(reader->streamSize - reader->Position())) return kPngShortRead;
    auto* tags = static_cast<BYTE*>(AllocZeroedBytes(static_cast<size_t>(total - used)));
    if (tags == nullptr) return kImageDecodeNoBuffer;
    int64_t tagBytes = 0;
    for (int zeros = 0; zeros < 2;) {
        // Tested before each byte, which also keeps tagBytes inside the block of total - used
        // bytes.
        if (used + tagBytes >= total) {
            std::free(tags);
            return kPngBadInternationalText;
        }
        if (!ReadData(tags + tagBytes, 1)) {
            std::free(tags);
            return kPngShortRead;
        }
        if (tags[tagBytes++] == 0) ++zeros;
    }
    used += tagBytes;

    const BYTE* text = nullptr;
    BYTE* plain = nullptr;
    DWORD textLength = 0;
    if (flags[0] != 0) {
        // The method byte matters only for compressed text, where 0 is the one accepted value.
        if (flags[1] != 0) {
            std::free(tags);
            return kPngBadInternationalText;
        }
        // The 2 is the zlib header InflateField reads itself: a total of 40 with 11 bytes used
        // leaves 27.
        const int r = InflateField(type, total - used - 2, kPngBadInternationalText);
        if (r != 1) {
            std::free(tags);
            return r;
        }
        text = zlib->output;
        textLength = static_cast<DWORD>(zlib->outputLength);
    } else {
        textLength = static_cast<DWORD>(total - used);
        plain = static_cast<BYTE*>(AllocZeroedBytes(textLength));
        if (plain == nullptr || !ReadData(plain, textLength)) {
            std::free(tags);
            std::free(plain);
            return plain == nullptr ? static_cast<int>(kImageDecodeNoBuffer) : static_cast<int>(kPngShortRead);
        }
        // text points either to plain or to the inflater's output, so at the end plain is freed
        // and text is not.
        text = plain;
    }
    // The CRC is settled before the entry is put together, so damaged text is not stored.
    int r = ReadCrcField(kPngBadInternationalText);
    if (r == 1) {
        const DWORD size = static_cast<DWORD>(keywordLength + 1 + tagBytes) + textLength;
        auto* block = static_cast<BYTE*>(AllocZeroedBytes(size));
        if (block == nullptr) {
            r = kImageDecodeNoBuffer;
        } else {
            std::memcpy(block, keyword, static_cast<size_t>(keywordLength));
            std::memcpy(block + keywordLength + 1, tags, static_cast<size_t>(tagBytes));
            if (textLength > 0) std::memcpy(block + keywordLength + 1 + tagBytes, text, textLength);
            AddEntry(block, size, kPngKeyInternationalText);
        }
    }
    std::free(tags);
    std::free(plain);
    return r;
}

int PngImageTextTimeDecoder::ReadTime(const BYTE type[4], DWORD length)
{
    if (info == nullptr || info->additional == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length != 7) return kPngBadTime;
    BYTE d[7];
    if (!ReadData(d, 7)) return kPngShortRead;
    if (const int r = ReadCrcField(kPngBadTime); r != 1) return r;
    // Month, day, hour, minute and second; 60 is allowed for a leap second. The day is not matched
    // to the month.
    if (d[2] < 1 || d[2] > 12 || d[3] < 1 || d[3] > 31 || d[4] > 23 || d[5] > 59 || d[6] > 60) return kPngBadTime;
    auto* block = static_cast<BYTE*>(AllocZeroedBytes(7));
    if (block == nullptr) return kImageDecodeNoBuffer;
    std::memcpy(block, d, 7);
    return AddEntry(block, 7, kPngKeyTime);
}

// The chunk has no data, so the CRC compared here covers the four type bytes alone.
int PngImageEndDecoder::ReadEnd(const BYTE type[4], DWORD length)
{
    if (info == nullptr) return kImageDecodeNoObject;
    BeginChunk(type);
    if (length != 0 || reader == nullptr) return kPngBadEnd;
    return ReadCrcField(kPngBadEnd);
}
