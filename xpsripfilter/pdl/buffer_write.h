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

// The petit-page writers build a layer with its own alpha plane: OR writers
// mark the pixel opaque, the others lay the value over the destination with
// its alpha.
class ORPetitPageMonoBufferWrite : public BufferWrite {
public:
    ORPetitPageMonoBufferWrite() : BufferWrite(1) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class ORPetitPageColorBufferWrite : public BufferWrite {
public:
    ORPetitPageColorBufferWrite() : BufferWrite(4) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class PetitPageMonoBufferWrite : public BufferWrite {
public:
    PetitPageMonoBufferWrite() : BufferWrite(1) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};

class PetitPageColorBufferWrite : public BufferWrite {
public:
    PetitPageColorBufferWrite() : BufferWrite(4) {}
    void WritePixel(UINT value, BYTE* pixel, BYTE coverage, BYTE* alpha) const override;
};
