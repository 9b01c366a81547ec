/*
 * Serves the bytes of an IStream through one buffer in image memory, or straight from buffer_ when
 * there is no stream behind it. Init measures the stream and makes the first fill; Read copies out
 * of the buffer and calls Refill when it runs dry, while ReadDirect takes long reads and skips.
 * The position lives in bufferStart and bufferOffset rather than in the stream, so Refill and
 * ReadDirect seek before they read.
 */
#include <algorithm>

#include "platform/com/stream.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/image_memory.h"

namespace {

bool SeekStream(IStream* stream, ULONGLONG to)
{
    LARGE_INTEGER move;
    move.QuadPart = static_cast<LONGLONG>(to);
    return SUCCEEDED(stream->Seek(move, STREAM_SEEK_SET, nullptr));
}

}  // namespace

// Release runs first, so a reader can be initialised again, and a null stream still drops the old
// one. The reader holds its own reference; if a later step here fails, that reference stays until
// Release.
HRESULT ImageStreamReader::Init(IStream* stream)
{
    Release();
    if (stream == nullptr) return E_POINTER;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end)) || !SeekStream(stream, 0)) return E_FAIL;
    // The decoders keep 32-bit positions; a larger part reads as its first
    // 4 GiB less one byte, which no image of a page needs.
    streamSize = end.QuadPart > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(end.QuadPart);
    stream_ = stream;
    stream_->AddRef();
    bufferStart = bufferOffset = bufferFill_ = 0;
    capacity_ = std::min(kCapacity, streamSize);
    if (capacity_ == 0) return S_OK;
    if (FAILED(AllocImageMemoryRaw(&ownBuffer_, capacity_))) return E_OUTOFMEMORY;
    buffer_ = ownBuffer_;
    return Refill();
}

void ImageStreamReader::Release()
{
    if (ownBuffer_ != nullptr) FreeImageMemory(&ownBuffer_);
    if (stream_ != nullptr) {
        stream_->Release();
        stream_ = nullptr;
        buffer_ = nullptr;
        bufferFill_ = 0;
    }
    capacity_ = 0;
}

HRESULT ImageStreamReader::Refill()
{
    if (stream_ == nullptr) return bufferOffset >= bufferFill_ && !AtEnd() ? E_FAIL : S_OK;
    const DWORD at = Position();
    // Near the end the request shrinks to what is left, so a short read counts as a failure. With
    // a capacity of 4096, a size of 10000 and position 8192, it asks for 1808 bytes.
    const DWORD want = std::min(capacity_, streamSize - at);
    bufferStart = at;
    bufferOffset = 0;
    bufferFill_ = 0;
    if (want == 0) return S_OK;
    if (!SeekStream(stream_, at)) return E_FAIL;
    ULONG got = 0;
    const HRESULT hr = stream_->Read(ownBuffer_, want, &got);
    bufferFill_ = got;
    return FAILED(hr) || got != want ? E_FAIL : S_OK;
}

// The position moves past the n bytes and the buffer is emptied before the stream is touched, so
// this holds after a failed read too.
bool ImageStreamReader::ReadDirect(void* destination, DWORD n)
{
    const DWORD at = Position();
    bufferStart = at + n;
    bufferOffset = 0;
    bufferFill_ = 0;
    if (destination == nullptr) return true;
    if (!SeekStream(stream_, at)) return false;
    ULONG got = 0;
    return SUCCEEDED(stream_->Read(destination, n, &got)) && got == n;
}

int ImageStreamReader::Read(int n, void* destination)
{
    if (n <= 0) return 0;
    // The inner min keeps the unsigned subtraction from wrapping. Near the end Read returns fewer
    // than n bytes, and 0 at the end; -1 means failure.
    const DWORD left = streamSize - std::min(streamSize, Position());
    const DWORD count = std::min(static_cast<DWORD>(n), left);
    BYTE* out = static_cast<BYTE*>(destination);
    DWORD done = 0;
    while (done < count) {
        const DWORD buffered = bufferFill_ - bufferOffset;
        const DWORD piece = std::min(buffered, count - done);
        if (piece > 0) {
            if (out != nullptr) std::memcpy(out + done, buffer_ + bufferOffset, piece);
            bufferOffset += piece;
            done += piece;
            continue;
        }
        if (stream_ == nullptr) return -1;  // memory form: the buffer is the stream
        const DWORD rest = count - done;
        if (rest > capacity_ || out == nullptr) {
            // Large reads bypass the buffer; skips only move the position.
            if (!ReadDirect(out != nullptr ? out + done : nullptr, rest)) return -1;
            done += rest;
            if (out != nullptr && !AtEnd() && Refill() != S_OK) return -1;
        } else if (Refill() != S_OK) {
            return -1;
        }
    }
    return static_cast<int>(count);
}

int ImageStreamReader::Rewind()
{
    bufferStart = 0;
    bufferOffset = 0;
    // Without a stream the buffer keeps its fill, as nothing could load it again.
    if (stream_ == nullptr) return 0;
    bufferFill_ = 0;
    return Refill() == S_OK ? 0 : -1;
}
