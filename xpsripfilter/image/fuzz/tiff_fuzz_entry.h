#pragma once
// One fuzz input through the TIFF decoder's public entry: the information
// call, then a decode into counting sinks. Shared by the libFuzzer target
// and the bounded mutation test.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "xpsripfilter/image/tiff_decoder.h"

namespace tiff_fuzz {

// Takes every byte offered and keeps only a count, so that big images cost
// decoding time but no memory.
class CountingSink final : public ImageLineSink {
public:
    CountingSink() : ImageLineSink(0xFFFFFFFFu, 1) {}
    int WriteLines(const BYTE* bytes, int count) override
    {
        if (count > 0) last = bytes[count - 1];
        total += static_cast<uint64_t>(count);
        return count;
    }
    uint64_t total = 0;
    BYTE last = 0;
};

// Images above this many pixels are only read for their information, as the
// pipeline would refuse to hold them; the decode itself is bounded anyway.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 24;

inline int RunOne(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    ImageStreamReader reader(data, static_cast<DWORD>(size));
    TiffDecoder decoder;
    decoder.SetSource(&reader, 1);
    IDecodedImageInformation* info = nullptr;
    int result = decoder.ReadInformation(&info);
    std::unique_ptr<IDecodedImageInformation> owned(info);
    if (result != 1) return result;
    const uint64_t pixels = uint64_t(uint32_t(owned->GetWidth())) * uint32_t(owned->GetHeight());
    if (pixels > kMaxDecodedPixels) return result;
    CountingSink colour, alpha;
    decoder.SetSource(&reader, 1);
    decoder.SetLineSink(&colour);
    decoder.SetAlphaSink(&alpha);
    result = decoder.Decode(&info);
    owned.reset(info);
    return result;
}

}  // namespace tiff_fuzz
