// A PDLUnzipFileIO over a byte array, collecting the output: drives the raw
// inflate without a PNG around it.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "xpsripfilter/image/inflate_raw.h"

class MemoryUnzipIO : public PDLUnzipFileIO {
public:
    MemoryUnzipIO(const BYTE* data, size_t size, size_t refill = kInflateInputBufferBytes)
        : data_(data), size_(size), refill_(std::min<size_t>(refill, kInflateInputBufferBytes)) {}

    int Reset() override
    {
        pos_ = 0;
        output.clear();
        writes.clear();
        return PrepareBuffers() ? 1 : -1;
    }

    int Write(const BYTE* data, DWORD count) override
    {
        writes.push_back(count);
        if (refuseWriteAt >= 0 && static_cast<int>(writes.size()) > refuseWriteAt) return 7;
        output.insert(output.end(), data, data + count);
        return 0;
    }

    int ReadByte(BYTE* out) override
    {
        if (pos_ >= size_) return 1;
        const size_t n = std::min(refill_, size_ - pos_);
        std::memcpy(inputBuffer_, data_ + pos_, n);
        pos_ += n;
        inputPtr_ = inputBuffer_ + 1;
        inputCount_ = static_cast<DWORD>(n - 1);
        *out = inputBuffer_[0];
        return 0;
    }

    // Input bytes not consumed by the inflate.
    size_t Unread() const { return size_ - pos_ + inputCount_; }

    std::vector<BYTE> output;
    std::vector<DWORD> writes;
    int refuseWriteAt = -1;  // refuse writes after this many

private:
    const BYTE* data_;
    size_t size_;
    size_t refill_;
    size_t pos_ = 0;
};
