#pragma once
// One fuzz input through an image decoder's public entry: the information
// call, then a decode into counting sinks. Shared by the libFuzzer targets
// of the decoders.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "xpsripfilter/image/image_decoder_services.h"

namespace decoder_fuzz {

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
// pipeline would refuse to hold them.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 24;

inline int RunDecoder(IImageDecoder& decoder, int sourceFlag, const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    ImageStreamReader reader(data, static_cast<DWORD>(size));
    decoder.SetSource(&reader, sourceFlag);
    IDecodedImageInformation* info = nullptr;
    int result = decoder.ReadInformation(&info);
    std::unique_ptr<IDecodedImageInformation> owned(info);
    if (result != 1 || !owned) return result;
    const uint64_t pixels = uint64_t(uint32_t(owned->GetWidth())) * uint32_t(owned->GetHeight());
    if (pixels > kMaxDecodedPixels) return result;
    ImageStreamReader again(data, static_cast<DWORD>(size));
    CountingSink colour, alpha;
    decoder.SetSource(&again, sourceFlag);
    decoder.SetLineSink(&colour);
    decoder.SetAlphaSink(&alpha);
    info = nullptr;
    result = decoder.Decode(&info);
    owned.reset(info);
    return result;
}

}  // namespace decoder_fuzz
