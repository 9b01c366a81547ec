// Raw DEFLATE decoding (RFC 1951): stored, fixed-Huffman and dynamic-Huffman
// blocks, pulled a byte at a time from a PDLUnzipFileIO and pushed back to it
// through its 64 KiB window. The zlib container is read around it.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_decoder_services.h"

// Results of PDLInflate::Inflate and BuildHuffmanTable. Any other non-zero
// value is what the I/O object answered (a refused Write, or ReadByte finding
// no byte where the stream still needed one).
enum InflateResult : int {
    kInflateOk = 0,
    kInflateNoMemory = 4,
    kInflateWindowWriteFailed = 9,  // Write refused during a length/distance copy
    kInflateBadData = 10,
};

constexpr DWORD kInflateInputBufferBytes = 32768;
constexpr DWORD kInflateWindowBytes = 65536;  // twice the largest distance

// Byte source and sink of the inflate. The derived class fills the input
// buffer; the inflate reads straight from it while bytes are left there and
// calls ReadByte only to have it refilled.
class PDLUnzipFileIO {
public:
    PDLUnzipFileIO() = default;
    PDLUnzipFileIO(const PDLUnzipFileIO&) = delete;
    PDLUnzipFileIO& operator=(const PDLUnzipFileIO&) = delete;
    virtual ~PDLUnzipFileIO();

    // Prepares the buffers for a new stream.
    virtual int Reset() = 0;
    // Takes count decoded bytes; 0 goes on, anything else stops the inflate.
    virtual int Write(const BYTE* data, DWORD count) = 0;
    // Delivers the next compressed byte: 0, or non-zero when there is none.
    virtual int ReadByte(BYTE* out) = 0;

    BYTE* Window() { return window_; }

    // Set from another thread; the derived Write polls it.
    ImageAbortFlag abortFlag;

protected:
    // Allocates the input buffer and the window once, then clears them.
    // false when an allocation fails.
    bool PrepareBuffers();

    BYTE* inputPtr_ = nullptr;     // next unread input byte
    BYTE* inputBuffer_ = nullptr;  // kInflateInputBufferBytes
    DWORD inputCount_ = 0;         // unread bytes at inputPtr_
    BYTE* window_ = nullptr;       // kInflateWindowBytes

    friend class PDLInflate;
};

// One entry of a decoding table. tag: 0..16 a length or distance base with
// tag extra bits; 31 end of block; 32 literal; 33..48 link to a sub-table of
// tag - 32 index bits at entry offset value; 99 invalid code.
struct HuffmanEntry {
    uint8_t tag;
    uint8_t bits;   // code bits this entry consumes at its table level
    uint16_t value;
};

enum HuffmanTag : uint8_t {
    kHuffmanEndOfBlock = 31,
    kHuffmanLiteral = 32,
    kHuffmanLinkBase = 32,
    kHuffmanInvalid = 99,
};

// Kinds of the non-simple codes of a table.
enum HuffmanKind : int {
    kHuffmanKindDistance = 0,
    kHuffmanKindLength = 1,
    kHuffmanKindSimple = 2,
};

// Builds a decoding table from n code lengths (0..15, 0 = unused); codes below
// simpleCount decode to themselves, the others by kind. lookupBits holds the
// wanted primary size on entry and the size used on return. An all-zero set
// gives a null table with 0 lookup bits. Answers 0, 4 or 10.
int BuildHuffmanTable(const BYTE* lengths, int n, int simpleCount, int kind, HuffmanEntry** table,
                      int* lookupBits);
void FreeHuffmanTable(HuffmanEntry* table);

class PDLInflate {
public:
    PDLInflate() = default;
    PDLInflate(const PDLInflate&) = delete;
    PDLInflate& operator=(const PDLInflate&) = delete;
    virtual ~PDLInflate();

    // Decodes one whole stream through io (whose Reset the owner has called).
    int Inflate();

    // Strict fill: at least n bits, or ReadByte's non-zero answer.
    int NeedBits(DWORD n);

    PDLUnzipFileIO* io = nullptr;

private:
    int InflateBlock(bool* last);
    int InflateStored();
    int InflateFixed();
    int InflateDynamic();
    int InflateCodes(const HuffmanEntry* tl, const HuffmanEntry* td, int bl, int bd);
    int InflateCodesFast(const HuffmanEntry* tl, const HuffmanEntry* td, int bl, int bd, bool* endOfBlock);
    int FlushWindow();

    // One byte from io, straight from its buffer while it has bytes.
    inline int NextByte(BYTE* out);

    HuffmanEntry* fixedLiteralTable_ = nullptr;
    HuffmanEntry* fixedDistanceTable_ = nullptr;
    int fixedLiteralBits_ = 0;
    int fixedDistanceBits_ = 0;
    DWORD windowPos_ = 0;
    uint64_t bitBuffer_ = 0;
    DWORD bitCount_ = 0;
    // Bytes decoded in this stream so far; a distance reaching before them
    // would copy stale window bytes and is refused.
    uint64_t produced_ = 0;
};
