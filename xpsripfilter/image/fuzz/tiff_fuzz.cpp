// libFuzzer target: a TIFF file through the TIFF decoder (information, then
// decode), every compression and the Exif reader included.

#include "xpsripfilter/image/fuzz/tiff_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tiff_fuzz::RunOne(data, size);
    return 0;
}
