#pragma once
// One fuzz input through the TIFF decoder's public entry: the information
// call, then a decode into counting sinks. Shared by the libFuzzer target
// and the bounded mutation test.

#include <cstddef>
#include <cstdint>

#include "xpsripfilter/image/fuzz/decoder_fuzz_entry.h"
#include "xpsripfilter/image/tiff_decoder.h"

namespace tiff_fuzz {

inline int RunOne(const uint8_t* data, size_t size)
{
    TiffDecoder decoder;
    return decoder_fuzz::RunDecoder(decoder, 1, data, size);
}

}  // namespace tiff_fuzz
