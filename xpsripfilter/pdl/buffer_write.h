// The innermost pixel writers: one source value and one coverage byte
// combined with one destination pixel.
#pragma once

#include "platform/base/types.h"

class BufferWrite {
public:
    explicit BufferWrite(INT bytesPerPixel) : bytesPerPixel_(bytesPerPixel) {}
    virtual ~BufferWrite() = default;
    virtual void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const {}
    void SetBytesPerPixel(INT n) { bytesPerPixel_ = n; }
    INT GetBytesPerPixel() const { return bytesPerPixel_; }

private:
    INT bytesPerPixel_;
};

class MonoBufferWrite : public BufferWrite {
public:
    MonoBufferWrite() : BufferWrite(1) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class ColorBufferWrite : public BufferWrite {
public:
    ColorBufferWrite() : BufferWrite(4) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class ORMonoBufferWrite : public BufferWrite {
public:
    ORMonoBufferWrite() : BufferWrite(1) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class ORColorBufferWrite : public BufferWrite {
public:
    ORColorBufferWrite() : BufferWrite(4) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};
