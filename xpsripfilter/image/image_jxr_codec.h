// The HD Photo (JPEG XR) decoder of the image pipeline, over jxrlib. Kept
// apart so that jxrlib's own Windows-like type names meet nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class JxrImageDecoder {
public:
    JxrImageDecoder() = default;
    ~JxrImageDecoder();
    JxrImageDecoder(const JxrImageDecoder&) = delete;
    JxrImageDecoder& operator=(const JxrImageDecoder&) = delete;

    // Opens a decoder on the bytes (which must outlive it); false when the
    // data is no HD Photo image jxrlib can read.
    bool Open(const uint8_t* data, size_t size);

    // The pixel format GUID of the image as stored.
    const uint8_t* PixelFormat() const { return format_; }
    // Size before orientation, resolution in dpi.
    int width = 0;
    int height = 0;
    float xResolution = 0;
    float yResolution = 0;

    // The container's orientation, applied to the decode; the value (4 or
    // more is a quarter turn).
    int ApplyContainerOrientation();
    void DecodeWithAlpha();
    bool ReadColorContext(std::vector<uint8_t>* profile);
    // Decodes rows [y, y + rows) of the oriented image into a buffer of the
    // given stride.
    bool Copy(int y, int rows, int orientedWidth, uint8_t* buffer, uint32_t stride);

private:
    void* factory_ = nullptr;
    void* decoder_ = nullptr;
    uint8_t format_[16] = {};
};
