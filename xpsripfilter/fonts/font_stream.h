#pragma once
// The font part's read stream as the font readers use it: big-endian reads
// at the current position, every one complete or a failure, and the XPS
// de-obfuscation of the first 32 bytes applied on the way.

#include <cstdint>

#include "platform/pipeline/filter_pipeline.h"
#include "xpsripfilter/fonts/font_result.h"

class FontStream {
public:
    explicit FontStream(IPrintReadStream* stream) : stream_(stream) {}
    IPrintReadStream* Raw() const { return stream_; }

    // The 16-byte obfuscation key: part byte i (i < 32) is XORed with key
    // byte i mod 16. Null clears it.
    void SetKey(const BYTE* key);

    ResultPair Seek(uint64_t position);
    ResultPair SeekEnd(uint64_t* size);
    uint64_t Tell() const { return position_; }

    // Fewer bytes than asked is kFontNotFont: a font never reads past its end.
    ResultPair Read(void* buffer, uint32_t size);
    ResultPair ReadU8(uint8_t* v);
    ResultPair ReadU16(uint16_t* v);
    ResultPair ReadI16(int16_t* v);
    ResultPair ReadU32(uint32_t* v);
    // Keeps the low 32 bits of the 64-bit date.
    ResultPair ReadDate(uint32_t* v);

    // The part's size once known; until then 0 and no bound applies.
    void SetSize(uint64_t size) { size_ = size; }
    uint64_t Size() const { return size_; }
    // True when count items of item_size bytes from position lie in the part.
    bool Fits(uint64_t position, uint64_t count, uint64_t item_size) const;

private:
    IPrintReadStream* stream_;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    BYTE key_[16] = {};
    bool keyed_ = false;
};
