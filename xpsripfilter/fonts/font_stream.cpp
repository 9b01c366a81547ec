/*
 * Tracks a position over the wrapped stream and decodes big-endian values from it. The typed reads
 * all end in Read, which fills the whole buffer or fails, so position and XOR step are kept in one
 * place. Seek and SeekEnd store the position the stream reports, and Read relies on it to choose
 * the key bytes.
 */
#include "xpsripfilter/fonts/font_stream.h"

#include <cstring>

void FontStream::SetKey(const BYTE* key)
{
    keyed_ = key != nullptr;
    if (key != nullptr)
        std::memcpy(key_, key, sizeof key_);
    else
        std::memset(key_, 0, sizeof key_);
}

ResultPair FontStream::Seek(uint64_t position)
{
    // A larger position would turn negative in the signed cast below.
    if (position > static_cast<uint64_t>(INT64_MAX)) return {kFontNotFont, 0};
    ULONGLONG now = 0;
    HRESULT hr = stream_->Seek(static_cast<LONGLONG>(position), 0, &now);
    if (FAILED(hr)) return ResultFromHr(hr);
    position_ = now;
    return kResultOk;
}

ResultPair FontStream::SeekEnd(uint64_t* size)
{
    ULONGLONG end = 0;
    HRESULT hr = stream_->Seek(0, 2, &end);
    if (FAILED(hr)) return ResultFromHr(hr);
    position_ = end;
    *size = end;
    return kResultOk;
}

bool FontStream::Fits(uint64_t position, uint64_t count, uint64_t item_size) const
{
    // Keeps the subtraction below from wrapping.
    if (position > size_) return false;
    uint64_t room = size_ - position;
    // Dividing the room avoids the overflow that count * item_size could have: size 100 and
    // position 90 leave 10 bytes, so two 4-byte items fit and three do not.
    return item_size == 0 || count <= room / item_size;
}

ResultPair FontStream::Read(void* buffer, uint32_t size)
{
    BYTE* out = static_cast<BYTE*>(buffer);
    uint32_t done = 0;
    while (done < size) {
        ULONG got = 0;
        BOOL eof = FALSE;
        HRESULT hr = stream_->ReadBytes(out + done, size - done, &got, &eof);
        if (FAILED(hr)) return ResultFromHr(hr);
        // A larger count would make size - done wrap.
        if (got > size - done) return {kFontNotFont, 0};
        done += got;
        // The end flag may come with the last bytes, so it is tested after they are counted.
        if (got == 0 || eof) break;
    }
    if (done < size) {
        position_ += done;
        return {kFontNotFont, 0};
    }
    if (keyed_) {
        // position_ is still the start of this read: 4 bytes from position 30 XOR only the first
        // two, with key bytes 14 and 15.
        for (uint64_t i = position_; i < 32 && i < position_ + size; ++i)
            out[i - position_] ^= key_[i % 16];
    }
    position_ += size;
    return kResultOk;
}

ResultPair FontStream::ReadU8(uint8_t* v)
{
    return Read(v, 1);
}

ResultPair FontStream::ReadU16(uint16_t* v)
{
    BYTE b[2];
    ResultPair r = Read(b, 2);
    if (!Failed(r)) *v = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return r;
}

ResultPair FontStream::ReadI16(int16_t* v)
{
    uint16_t u = 0;
    ResultPair r = ReadU16(&u);
    if (!Failed(r)) *v = static_cast<int16_t>(u);
    return r;
}

ResultPair FontStream::ReadU32(uint32_t* v)
{
    BYTE b[4];
    ResultPair r = Read(b, 4);
    if (!Failed(r)) *v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return r;
}

ResultPair FontStream::ReadDate(uint32_t* v)
{
    // The high half comes first and is dropped.
    uint32_t high = 0;
    ResultPair r = ReadU32(&high);
    return Failed(r) ? r : ReadU32(v);
}
