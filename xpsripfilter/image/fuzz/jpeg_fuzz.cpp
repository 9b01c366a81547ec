// libFuzzer target: a JPEG file through the JPEG decoder (markers, segments,
// Huffman and arithmetic entropy decoding, reconstruction, Exif). The first
// byte chooses the colour flag.

#include "xpsripfilter/image/fuzz/decoder_fuzz_entry.h"
#include "xpsripfilter/image/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    JpegDecoder decoder;
    decoder_fuzz::RunDecoder(decoder, data[0] % 3, data + 1, size - 1);
    return 0;
}
