// What every image path of a page shares: opening an image part with its
// kind, a seekable IStream over it (small parts read into memory), format
// sniffing, exact reads, the ICC profiles embedded in JPEG and TIFF files,
// the colour description of one decode and the line copy of the own
// decoders.
#pragma once

#include "platform/base/types.h"
#include "platform/com/stream.h"
#include "platform/pipeline/filter_pipeline.h"

enum ImageKind : INT {
    kImageKindUnknown = 0,
    kImageKindHdPhoto = 1,
    kImageKindTiffLittle = 2,
    kImageKindTiffBig = 3,
    kImageKindJpeg = 4,
    kImageKindPng = 5,
};

// Parts up to this size are copied into memory once, so that sniffing,
// header, profile and decode passes do not go back to the pipeline.
constexpr ULONGLONG kImageSmallPartLimit = 102400;

// Opaque ICM profile handle (the page's profile set owns the real ones).
typedef void* HPROFILE;

enum ImageProfileCase : INT {
    kProfileGiven = 0,
    kProfileEmbedded = 1,
    kProfileDefaultSrgb = 2,
    kProfileDefaultScRgb = 3,
    kProfileDefaultCmyk = 4,
};

struct ImageColorInfo {
    IStream* stream = nullptr;  // one reference, released by the owner
    INT wcs = 1;
    HPROFILE profile = nullptr;
    INT profileCase = kProfileDefaultSrgb;
    INT sniffedKind = kImageKindUnknown;
    BYTE threeChannelProfile = 0;
};

// Kind of a content type, compared exactly; 0 when unrecognised.
INT ImageKindFromContentType(const WCHAR* contentType);
// Kind of the first bytes (count may be below 4); 0 when unrecognised.
INT ImageKindFromSignature(const BYTE* bytes, DWORD count);

// The page part by URI, its read stream and the kind of its content type.
HRESULT OpenImagePartWithKind(IFixedPage* page, const WCHAR* uri, IPrintReadStream** stream, INT* kind);
// A seekable IStream over a pipeline read stream (which is rewound).
HRESULT OpenImagePartStream(IPrintReadStream* part, IStream** stream);
// The IStream face of a pipeline read stream, without copying.
HRESULT CreateXpsStreamToIStream(IPrintReadStream* part, IStream** stream);

INT SniffImageKind(IStream* stream);
HRESULT GetStreamSize(IStream* stream, ULONGLONG* size);
HRESULT RewindStream(IStream* stream);
// Exactly n bytes into shared image memory (freed with FreeImageMemory);
// E_FAIL when fewer arrive.
HRESULT ReadExact(IStream* stream, DWORD n, BYTE** data);
HRESULT ReadExactInto(IStream* stream, void* destination, DWORD n);
// The whole stream from its start into shared image memory.
HRESULT ReadWholeStream(IStream* stream, BYTE** data, DWORD* size);

// The embedded ICC profile in shared image memory, or null data and S_OK
// when the container holds none.
HRESULT ReadJpegIccProfile(IStream* stream, BYTE** data, DWORD* size);
HRESULT ReadTiffIccProfile(IStream* stream, INT kind, BYTE** data, DWORD* size);

// The line copy of the own decoders' sinks.
void CopyLineAtRow(BYTE** rows, DWORD row, DWORD offset, const BYTE* source, DWORD length);

// Shared-exponent pixel to bytes.
void RgbeToBytes(const BYTE pixel[4], BYTE* r, BYTE* g, BYTE* b);
