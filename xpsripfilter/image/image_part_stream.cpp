/*
 * Opens the image parts of a page and reads from them what is needed around a decode: kind, size,
 * raw bytes and ICC profile. A part goes from OpenImagePartWithKind to OpenImagePartStream, which
 * yields a memory copy for small parts or a live wrapper over the pipeline stream for the rest.
 * The other readers work on that IStream and share its single position, so a caller that needs the
 * start rewinds first. Buffers handed out come from shared image memory and belong to the caller.
 */
#include "xpsripfilter/image/image_part_stream.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/stream_base.h"
#include "platform/memory/memory.h"
#include "xpsripfilter/image/image_memory.h"

namespace {

// The pipeline read stream as a read-only IStream. Its size is asked of the
// pipeline stream on every Stat or end-relative seek, since a part may still
// be arriving.
class CXpsStreamToIStream final : public ze::StreamBase {
public:
    // The wrapper holds its own reference on the part until its destructor, so the caller may
    // release the part earlier.
    explicit CXpsStreamToIStream(IPrintReadStream* part) : part_(part) { part_->AddRef(); }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        ULONG got = 0;
        HRESULT hr = S_OK;
        if (count > 0) {
            // Size() leaves the pipeline stream at its end, so the wrapper keeps its own position
            // and seeks there before reading.
            hr = part_->Seek(static_cast<LONGLONG>(pos_), STREAM_SEEK_SET, nullptr);
            BYTE* at = static_cast<BYTE*>(buffer);
            while (SUCCEEDED(hr) && got < count) {
                ULONG n = 0;
                BOOL end = FALSE;
                hr = part_->ReadBytes(at + got, count - got, &n, &end);
                if (FAILED(hr)) break;
                got += n;
                // The pipeline may deliver less than asked, so the loop gathers pieces until
                // count, the end or an empty answer. A short total is still a success; callers
                // that need all bytes must compare the count.
                if (end || n == 0) break;
            }
        }
        pos_ += got;
        if (read != nullptr) *read = got;
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG* written) override
    {
        if (written != nullptr) *written = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = Size();
        return S_OK;
    }

protected:
    ~CXpsStreamToIStream() override { part_->Release(); }
    ULONGLONG Size() override
    {
        ULONGLONG end = 0;
        if (FAILED(part_->Seek(0, STREAM_SEEK_END, &end))) return 0;
        return end;
    }

private:
    IPrintReadStream* part_;
};

HRESULT SeekTo(IStream* stream, LONGLONG offset, DWORD origin, ULONGLONG* position = nullptr)
{
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER at{};
    const HRESULT hr = stream->Seek(move, origin, &at);
    // Written on failure too; it is then 0 unless Seek stored something.
    if (position != nullptr) *position = at.QuadPart;
    return hr;
}

uint32_t Get16(const BYTE* p, bool little)
{
    return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}

uint32_t Get32(const BYTE* p, bool little)
{
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return little ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24
                  : static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Profile chunks are at most 65519 bytes each and at most 255 of them can
// be numbered, so the whole profile is bounded by its segments.
constexpr int kMaxIccSegments = 256;

}  // namespace

INT ImageKindFromContentType(const WCHAR* contentType)
{
    if (contentType == nullptr) return kImageKindUnknown;
    const std::u16string_view t(contentType);
    if (t == u"image/vnd.ms-photo") return kImageKindHdPhoto;
    // The content type does not tell the byte order, so it gives the little-endian kind; the
    // signature separates the two.
    if (t == u"image/tiff") return kImageKindTiffLittle;
    if (t == u"image/jpeg") return kImageKindJpeg;
    if (t == u"image/png") return kImageKindPng;
    return kImageKindUnknown;
}

INT ImageKindFromSignature(const BYTE* b, DWORD n)
{
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return kImageKindJpeg;
    if (n >= 4 && b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0x00) return kImageKindTiffLittle;
    if (n >= 4 && b[0] == 0x4D && b[1] == 0x4D && b[2] == 0x00 && b[3] == 0x2A) return kImageKindTiffBig;
    // Must come after the TIFF test, since little-endian TIFF starts with the same two bytes: 49
    // 49 2A 00 is TIFF, while 49 49 with other bytes behind it is HD Photo.
    if (n >= 2 && b[0] == 0x49 && b[1] == 0x49) return kImageKindHdPhoto;
    if (n >= 2 && b[0] == 0x89 && b[1] == 0x50) return kImageKindPng;
    return kImageKindUnknown;
}

HRESULT OpenImagePartWithKind(IFixedPage* page, const WCHAR* uri, IPrintReadStream** stream, INT* kind)
{
    *stream = nullptr;
    *kind = kImageKindUnknown;
    if (page == nullptr || uri == nullptr) return E_POINTER;
    ComPtr<IUnknown> part;
    HRESULT hr = page->GetPagePart(uri, part.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!part) return E_FAIL;
    ComPtr<IPartBase> base;
    hr = part.As(base);
    if (FAILED(hr)) return hr;
    hr = base->GetStream(stream);
    if (FAILED(hr)) return hr;
    ComPtr<IPartImage> image;
    // A part without the image interface still opens; its kind stays unknown and can be sniffed
    // from the bytes.
    if (SUCCEEDED(part.As(image))) {
        BSTR contentType = nullptr;
        if (SUCCEEDED(image->GetImageProperties(&contentType))) *kind = ImageKindFromContentType(contentType);
        SysFreeString(contentType);
    }
    return S_OK;
}

HRESULT CreateXpsStreamToIStream(IPrintReadStream* part, IStream** stream)
{
    *stream = nullptr;
    if (part == nullptr) return E_POINTER;
    auto* wrapper = new (std::nothrow) CXpsStreamToIStream(part);
    if (wrapper == nullptr) return E_OUTOFMEMORY;
    *stream = wrapper;
    return S_OK;
}

HRESULT OpenImagePartStream(IPrintReadStream* part, IStream** stream)
{
    *stream = nullptr;
    if (part == nullptr) return E_POINTER;
    // A part that is still arriving reports a growing size; wait for two equal
    // non-zero answers, at most ten times.
    ULONGLONG size = 0, previous = 0;
    // Answers of 0, 500, 900, 900 end the loop at the fourth. If no two agree, the tenth answer is
    // used as the size.
    for (int i = 0; i < 10; ++i) {
        const HRESULT hr = part->Seek(0, STREAM_SEEK_END, &size);
        if (FAILED(hr)) return hr;
        if (size != 0 && size == previous) break;
        previous = size;
    }
    HRESULT hr = part->Seek(0, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    ComPtr<IStream> wrapper;
    hr = CreateXpsStreamToIStream(part, wrapper.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // An empty answer or a part above the limit stays on the live wrapper: 102400 bytes are still
    // copied, 102401 are not.
    if (size == 0 || size > kImageSmallPartLimit) {
        *stream = wrapper.Detach();
        return S_OK;
    }
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
    if (block == nullptr) return E_OUTOFMEMORY;
    hr = ReadExactInto(wrapper.Get(), GlobalLock(block), static_cast<DWORD>(size));
    GlobalUnlock(block);
    // TRUE hands the block to the new stream, which frees it with its last reference. It is freed
    // here only when the read or the stream creation failed.
    if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(block, TRUE, stream);
    if (FAILED(hr)) GlobalFree(block);
    return hr;
}

INT SniffImageKind(IStream* stream)
{
    if (stream == nullptr || FAILED(RewindStream(stream))) return kImageKindUnknown;
    BYTE head[4] = {};
    ULONG got = 0;
    const HRESULT hr = stream->Read(head, 4, &got);
    // Rewound whatever the read gave, so the next reader starts at the first byte. Streams shorter
    // than four bytes are judged by the bytes that came.
    RewindStream(stream);
    if (FAILED(hr)) return kImageKindUnknown;
    return ImageKindFromSignature(head, got);
}

HRESULT GetStreamSize(IStream* stream, ULONGLONG* size)
{
    *size = 0;
    // The current position is kept and put back after the seek to the end, so asking for the size
    // does not disturb a read in progress.
    ULONGLONG here = 0;
    HRESULT hr = SeekTo(stream, 0, STREAM_SEEK_CUR, &here);
    if (SUCCEEDED(hr)) hr = SeekTo(stream, 0, STREAM_SEEK_END, size);
    if (SUCCEEDED(hr)) hr = SeekTo(stream, static_cast<LONGLONG>(here), STREAM_SEEK_SET);
    return hr;
}

HRESULT RewindStream(IStream* stream) { return SeekTo(stream, 0, STREAM_SEEK_SET); }

HRESULT ReadExactInto(IStream* stream, void* destination, DWORD n)
{
    ULONG got = 0;
    const HRESULT hr = stream->Read(destination, n, &got);
    if (FAILED(hr)) return hr;
    // Read reports success on a short read too, so the count decides whether the data is complete.
    return got == n ? S_OK : E_FAIL;
}

HRESULT ReadExact(IStream* stream, DWORD n, BYTE** data)
{
    *data = nullptr;
    BYTE* block = nullptr;
    HRESULT hr = AllocImageMemoryRaw(&block, n);
    if (FAILED(hr)) return hr;
    hr = ReadExactInto(stream, block, n);
    if (FAILED(hr)) {
        FreeImageMemory(&block);
        return hr;
    }
    *data = block;
    return S_OK;
}

HRESULT ReadWholeStream(IStream* stream, BYTE** data, DWORD* size)
{
    *data = nullptr;
    *size = 0;
    ULONGLONG total = 0;
    HRESULT hr = GetStreamSize(stream, &total);
    if (FAILED(hr)) return hr;
    // The limit keeps the size within a signed 32-bit value, so the casts to DWORD below lose
    // nothing.
    if (total > 0x7FFFFFFF) return E_OUTOFMEMORY;
    hr = RewindStream(stream);
    if (FAILED(hr)) return hr;
    hr = ReadExact(stream, static_cast<DWORD>(total), data);
    if (SUCCEEDED(hr)) *size = static_cast<DWORD>(total);
    return hr;
}

// Works in two passes. The first walks the markers and notes where profile segments start; the
// second reads each chunk into the slot of its sequence number, so the order in the file does not
// matter. Finding no profile is S_OK with null data.
HRESULT ReadJpegIccProfile(IStream* stream, BYTE** data, DWORD* size)
{
    *data = nullptr;
    *size = 0;
    struct Segment {
        ULONGLONG position;
    };
    std::vector<Segment> segments;
    ULONGLONG at = 0;
    // Offset 2 skips the start-of-image marker, which has no length field.
    if (SUCCEEDED(SeekTo(stream, 2, STREAM_SEEK_SET, &at))) {
        // The walk ends at the first short read, at SOS or at FF E9; a
        // position that does not advance ends it too.
        while (static_cast<int>(segments.size()) < kMaxIccSegments) {
            BYTE marker[2], length[2];
            if (FAILED(ReadExactInto(stream, marker, 2)) || marker[0] != 0xFF) break;
            if (marker[1] == 0xE9 || marker[1] == 0xDA) break;
            if (FAILED(ReadExactInto(stream, length, 2))) break;
            const DWORD l = Get16(length, false);
            // The length counts its own two bytes, so a smaller value is malformed.
            if (l < 2) break;
            // 16 bytes are the fixed part of a profile segment: 2 of length, 12 of identifier with
            // its closing zero, 1 of sequence number and 1 of chunk count.
            if (marker[1] == 0xE2 && l >= 16) {
                char id[11];
                if (SUCCEEDED(ReadExactInto(stream, id, 11)) && std::memcmp(id, "ICC_PROFILE", 11) == 0)
                    segments.push_back({at});
            }
            // The marker's two bytes are not in the length: a segment at 2 with length 16 is
            // followed by one at 20. The absolute seek also makes up for whatever part of the
            // identifier was read.
            at += l + 2;
            if (FAILED(SeekTo(stream, static_cast<LONGLONG>(at), STREAM_SEEK_SET))) break;
        }
    }
    RewindStream(stream);
    if (segments.empty()) return S_OK;

    std::vector<std::vector<BYTE>> chunks(segments.size());
    for (const Segment& s : segments) {
        // Read from just behind the marker, so the length is at 0, the identifier at 2 and the
        // sequence number at 14.
        BYTE head[2 + 12 + 2];
        if (FAILED(SeekTo(stream, static_cast<LONGLONG>(s.position + 2), STREAM_SEEK_SET)) ||
            FAILED(ReadExactInto(stream, head, sizeof head)))
            continue;
        const DWORD l = Get16(head, false);
        const int sequence = head[14];
        // Numbers start at 1 and may not exceed the segments found, which keeps the index inside
        // chunks: with three segments, number 4 is skipped. Of two segments with the same number
        // the later one replaces the earlier.
        if (sequence < 1 || sequence > static_cast<int>(segments.size()) || l < 16) continue;
        std::vector<BYTE>& chunk = chunks[sequence - 1];
        chunk.resize(l - 16);
        if (FAILED(ReadExactInto(stream, chunk.data(), l - 16))) chunk.clear();
    }
    RewindStream(stream);
    DWORD total = 0;
    // The sum fits a DWORD: 256 chunks of 65519 bytes make 16,772,864.
    for (const auto& c : chunks) total += static_cast<DWORD>(c.size());
    if (total == 0) return S_OK;
    BYTE* profile = nullptr;
    const HRESULT hr = AllocImageMemoryRaw(&profile, total);
    if (FAILED(hr)) return hr;
    DWORD offset = 0;
    for (const auto& c : chunks) {
        if (!c.empty()) std::memcpy(profile + offset, c.data(), c.size());
        offset += static_cast<DWORD>(c.size());
    }
    *data = profile;
    *size = total;
    return S_OK;
}

HRESULT ReadTiffIccProfile(IStream* stream, INT kind, BYTE** data, DWORD* size)
{
    *data = nullptr;
    *size = 0;
    if (kind != kImageKindHdPhoto && kind != kImageKindTiffLittle && kind != kImageKindTiffBig) return S_OK;
    // The HD Photo container is walked as a little-endian TIFF directory chain.
    const bool little = kind != kImageKindTiffBig;
    ULONGLONG streamSize = 0;
    HRESULT hr = GetStreamSize(stream, &streamSize);
    if (FAILED(hr)) return hr;
    hr = RewindStream(stream);
    if (FAILED(hr)) return hr;
    BYTE header[8];
    hr = ReadExactInto(stream, header, 8);
    if (FAILED(hr)) return hr;
    // Each directory is visited once: a chain that loops back ends the walk.
    std::vector<uint32_t> visited;
    // Bytes 4 to 7 of the header hold the offset of the first directory; offset 0 ends the chain.
    uint32_t next = Get32(header + 4, little);
    while (next != 0 && next < streamSize && visited.size() < 4096) {
        for (uint32_t v : visited)
            if (v == next) goto done;
        visited.push_back(next);
        {
            BYTE countField[2];
            if (FAILED(SeekTo(stream, next, STREAM_SEEK_SET)) || FAILED(ReadExactInto(stream, countField, 2))) break;
            const DWORD count = Get16(countField, little);
            for (DWORD i = 0; i < count; ++i) {
                // An entry is 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8.
                BYTE e[12];
                if (FAILED(ReadExactInto(stream, e, 12))) goto done;
                if (Get16(e, little) != 34675) continue;
                // The test below bounds n first, so streamSize - n cannot wrap: in a stream of
                // 1000 bytes, a 200-byte profile may start at 800 at the latest.
                const uint32_t n = Get32(e + 4, little), offset = Get32(e + 8, little);
                // Type UNDEFINED or BYTE: count is the byte count. Below 5
                // bytes the data would be in the entry itself; no profile is
                // that small.
                if (n < 5 || n > streamSize || offset > streamSize - n) goto done;
                hr = SeekTo(stream, offset, STREAM_SEEK_SET);
                // From here on a failure is returned, whereas a broken directory ends the walk as
                // an image without a profile.
                if (SUCCEEDED(hr)) hr = ReadExact(stream, n, data);
                if (SUCCEEDED(hr)) *size = n;
                RewindStream(stream);
                return hr;
            }
            BYTE link[4];
            if (FAILED(ReadExactInto(stream, link, 4))) break;
            next = Get32(link, little);
        }
    }
done:
    RewindStream(stream);
    return S_OK;
}

// The row must already be allocated and hold offset + length bytes; nothing is checked here.
void CopyLineAtRow(BYTE** rows, DWORD row, DWORD offset, const BYTE* source, DWORD length)
{
    std::memcpy(rows[row] + offset, source, length);
}

void RgbeToBytes(const BYTE p[4], BYTE* r, BYTE* g, BYTE* b)
{
    if (p[3] == 0) {
        *r = *g = *b = 0;
        return;
    }
    // 136 is the exponent bias of 128 plus 8 for the mantissa bits. A mantissa of 64 with exponent
    // 129 gives 64 / 128 = 0.5, and 0.5 * 255 is cut to 127.
    const float f = std::ldexp(1.0f, static_cast<int>(p[3]) - 136);
    auto one = [f](BYTE c) -> BYTE {
        const float v = c * f;
        if (v < 0.0f) return 0;
        if (v > 1.0f) return 255;
        return static_cast<BYTE>(static_cast<int>(v * 255.0f));
    };
    *r = one(p[0]);
    *g = one(p[1]);
    *b = one(p[2]);
}
