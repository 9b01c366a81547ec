// libFuzzer target: a PNG file through the PNG decoder frame (chunk loop,
// chunk handlers, zlib stream, raw inflate, row formats, Adam7).

#include <memory>

#include "xpsripfilter/image/fuzz/decoder_fuzz_entry.h"
#include "xpsripfilter/image/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<IImageDecoder> decoder(CreateImageDecoder(1));
    if (decoder) decoder_fuzz::RunDecoder(*decoder, 0, data, size);
    return 0;
}
