// What the image decoders (PNG, JPEG) need of the image pipeline: the decoder
// and information interfaces, the keyed additional-information list, the
// stream reader they pull bytes from and the line sink they push lines into.
//
// The pipeline owns the full forms of the reader and the sink; the forms here
// are the least the decoders rely on, so that the pipeline can replace their
// insides without touching a decoder.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/types.h"

// Results of every image decoder at its boundary.
enum ImageDecodeResult : int {
    kImageDecodeOk = 1,
    kImageDecodeBadData = 0,       // bad, unsupported or truncated data
    kImageDecodeNoBuffer = -1,     // a data buffer could not be allocated
    kImageDecodeNoObject = -2,     // an object could not be created
    kImageDecodeAborted = -3,      // stopped by Abort
};

// n bytes from the run-time heap, cleared; null when no memory is left. Blocks
// are released with free(); entries of the keyed lists own such blocks.
inline void* AllocZeroedBytes(size_t n) { return std::calloc(n == 0 ? 1 : n, 1); }

// Abort convention: Abort runs on another thread and only sets flags, which the
// decoder polls at fixed points (before each PNG chunk, at every output write
// or row; before every JPEG output line and at each MCU row end). Relaxed
// atomics give exactly "a plain flag" without making the race undefined.
class ImageAbortFlag {
public:
    void Set() { flag_.store(1, std::memory_order_relaxed); }
    void Clear() { flag_.store(0, std::memory_order_relaxed); }
    bool IsSet() const { return flag_.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<int> flag_{0};
};

// Base of list entries: Clone answers 1, -1 (data buffer) or -2 (object).
class PDLCloneableObject {
public:
    virtual ~PDLCloneableObject() = default;
    virtual int Clone(PDLCloneableObject** out) = 0;
};

// Insertion-ordered list of entries, owned by the list that holds it.
class AdditionalInfoList {
public:
    AdditionalInfoList() = default;
    AdditionalInfoList(const AdditionalInfoList&) = delete;
    AdditionalInfoList& operator=(const AdditionalInfoList&) = delete;
    ~AdditionalInfoList() { DeleteAll(); }

    // A node allocation failure raises std::bad_alloc.
    void Append(PDLCloneableObject* entry) { entries_.push_back(entry); }

    // Unlinks every node holding the entry; the entry itself is not deleted.
    void Remove(PDLCloneableObject* entry)
    {
        std::erase(entries_, entry);
    }

    // out = a new list holding a clone of every entry in order; -2 without
    // memory for the list; the failing clone's result with out null; else 1.
    int Clone(AdditionalInfoList** out) const
    {
        *out = nullptr;
        auto* copy = new (std::nothrow) AdditionalInfoList;
        if (copy == nullptr) return kImageDecodeNoObject;
        try {
            copy->entries_.reserve(entries_.size());
        } catch (const std::bad_alloc&) {
            delete copy;
            return kImageDecodeNoObject;
        }
        for (PDLCloneableObject* entry : entries_) {
            PDLCloneableObject* cloned = nullptr;
            const int result = entry->Clone(&cloned);
            if (result != 1) {
                delete copy;
                return result;
            }
            copy->entries_.push_back(cloned);
        }
        *out = copy;
        return 1;
    }

    void DeleteAll()
    {
        for (PDLCloneableObject* entry : entries_) delete entry;
        entries_.clear();
    }

    size_t Count() const { return entries_.size(); }
    PDLCloneableObject* At(size_t i) const { return entries_[i]; }

private:
    std::vector<PDLCloneableObject*> entries_;
};

// The keyed list interface; the n-th entry of a key counts from 1 among the
// entries with that key, in insertion order.
class IDecodedImageAdditionalInfo {
public:
    virtual int CountEntries(int key) = 0;
    virtual int GetValue(int key, int n, int* value) = 0;
    virtual int GetData(int key, int n, BYTE** data) = 0;
    virtual int TakeValue(int key, int n, BYTE** data) = 0;
    virtual int AddEntry(BYTE* data, DWORD size, int key) = 0;
    virtual int Clone(IDecodedImageAdditionalInfo** copy) = 0;
    virtual ~IDecodedImageAdditionalInfo() = default;
};

// The decoded-image information, in the interface's order of operations.
class IDecodedImageInformation {
public:
    virtual ~IDecodedImageInformation() = default;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetResolutionUnit() = 0;  // 0 per inch, 1 per centimetre, 2 none
    virtual double GetXResolution() = 0;
    virtual double GetYResolution() = 0;
    virtual int GetTone() = 0;            // 1 for a one-component image
    virtual int GetColorType() = 0;       // 0 RGB, 3 CMYK, 4 grey, 12 not set
    virtual int GetHasAlpha() = 0;
    virtual int GetBitsPerSample() = 0;
    virtual int GetChannels() = 0;
    virtual int GetSampleType() = 0;      // 0 below 8 bits, 1 one byte, 2 two bytes
    virtual int CloneAdditionalInfo(IDecodedImageAdditionalInfo** copy) = 0;
    virtual int AddAdditionalEntry(BYTE* data, DWORD size, int key) = 0;
    virtual int GetAlphaBits() = 0;
    virtual int GetAlphaSampleType() = 0;
};

struct IStream;

// The buffered reader over an image part's stream. The decoders read its
// position fields but never write them. It serves either bytes held in
// memory (the whole stream is the buffer) or an IStream through a buffer of
// at most 409600 bytes of shared image memory.
class ImageStreamReader {
public:
    static constexpr DWORD kCapacity = 409600;

    ImageStreamReader() = default;
    ImageStreamReader(const BYTE* data, DWORD size)
        : streamSize(size), buffer_(data), bufferFill_(size) {}
    ImageStreamReader(const ImageStreamReader&) = delete;
    ImageStreamReader& operator=(const ImageStreamReader&) = delete;
    ~ImageStreamReader() { Release(); }

    // Reads the stream from its start (holding a reference to it); 0, or
    // E_FAIL when its size cannot be learnt or the first fill fails.
    HRESULT Init(IStream* stream);
    void Release();

    // Copies up to n bytes (clipped to the bytes left) into destination, or
    // skips them when destination is null; the count copied, -1 when a refill
    // fails. Decoders treat any count other than n as a short read.
    int Read(int n, void* destination);

    // The next byte as 0..255, or -1 at the end of the stream.
    int ReadByte()
    {
        if (bufferOffset < bufferFill_) return buffer_[bufferOffset++];
        if (AtEnd() || Refill() != 0 || bufferOffset >= bufferFill_) return -1;
        return buffer_[bufferOffset++];
    }

    // The bytes buffered from the cursor on: a decoder may look at them and
    // step over those it takes with Skip, as if it had read them one by one.
    const BYTE* Buffered(DWORD* count) const
    {
        *count = bufferOffset < bufferFill_ ? bufferFill_ - bufferOffset : 0;
        return buffer_ + bufferOffset;
    }
    void Skip(DWORD n) { bufferOffset += n; }  // n at most the buffered count

    // Back to the start of the stream; 0 or -1.
    int Rewind();

    DWORD Position() const { return bufferStart + bufferOffset; }
    bool AtEnd() const { return Position() >= streamSize; }

    DWORD bufferStart = 0;   // stream offset of the first buffered byte
    DWORD streamSize = 0;
    DWORD bufferOffset = 0;  // cursor within the buffer

private:
    // Fills the buffer from the stream at Position(); 0 when filled or the
    // data ends at the stream size, E_FAIL for a short read before it.
    HRESULT Refill();
    // Reads or skips n bytes straight from the stream at Position().
    bool ReadDirect(void* destination, DWORD n);

    const BYTE* buffer_ = nullptr;
    DWORD bufferFill_ = 0;   // valid bytes in the buffer
    IStream* stream_ = nullptr;
    BYTE* ownBuffer_ = nullptr;
    DWORD capacity_ = 0;
};

// Receiver of decoded lines; knows the byte count of the whole image and the
// length of one line. WriteLines sets up its line storage on the first call
// (answering 0 when that fails), takes at most the bytes still missing from
// the image and answers the number taken. Decoders offer whole lines.
class ImageLineSink {
public:
    ImageLineSink(DWORD totalBytes, DWORD lineBytes)
        : totalBytes_(totalBytes), lineBytes_(lineBytes) {}
    virtual ~ImageLineSink() = default;

    virtual int WriteLines(const BYTE* bytes, int count) = 0;

    DWORD TotalBytes() const { return totalBytes_; }
    DWORD LineBytes() const { return lineBytes_; }

protected:
    DWORD totalBytes_;
    DWORD lineBytes_;
};

// A sink that keeps the whole image in one flat buffer (tests, and decoders
// that want an image of their own).
class ImageFlatLineSink : public ImageLineSink {
public:
    using ImageLineSink::ImageLineSink;

    int WriteLines(const BYTE* bytes, int count) override
    {
        if (count <= 0) return 0;
        // Grows with the lines that arrive, not with the size announced.
        const size_t missing = totalBytes_ - data_.size();
        const size_t taken = static_cast<size_t>(count) < missing ? static_cast<size_t>(count) : missing;
        try {
            data_.insert(data_.end(), bytes, bytes + taken);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        ++writes_;
        return static_cast<int>(taken);
    }

    const std::vector<BYTE>& Data() const { return data_; }
    int Writes() const { return writes_; }

private:
    std::vector<BYTE> data_;
    int writes_ = 0;
};

// The abstract image decoder, operations in slot order. SetLineSink and
// SetAlphaSink are shared by every decoder.
class IImageDecoder {
public:
    virtual ~IImageDecoder() = default;
    virtual void SetSource(ImageStreamReader* reader, int flag) = 0;
    virtual void SetLineSink(ImageLineSink* sink) { lineSink_ = sink; }
    virtual void SetAlphaSink(ImageLineSink* sink) { alphaSink_ = sink; }
    virtual int ReadInformation(IDecodedImageInformation** information) = 0;
    virtual int Decode(IDecodedImageInformation** information) = 0;
    virtual void Abort() = 0;

protected:
    ImageLineSink* lineSink_ = nullptr;
    ImageLineSink* alphaSink_ = nullptr;
};
