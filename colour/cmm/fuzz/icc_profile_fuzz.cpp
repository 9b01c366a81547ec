// libFuzzer target: an ICC profile through the public loader; a profile that
// loads is then used both ways between its device space and Lab.

#include <cstddef>
#include <cstdint>

#include "colour/cmm/icc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu) return 0;
    ICC_Profile profile;
    if (profile.Load(data, -1, static_cast<uint32_t>(size)) != 0) return 0;
    float pixels[16];
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<float>(data[i % size]) / 255.0f;
    profile.DeviceToPCS(profile.GetDeviceSpace(), pixels, 4, icc_sig::kLab);
    profile.PCSToDevice(icc_sig::kLab, pixels, 4, profile.GetDeviceSpace());
    return 0;
}
