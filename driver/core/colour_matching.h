#pragma once
// The two colour-matching data blocks of the DEVMODE (T at 1184, V at
// 1442, 256 bytes each, their lengths at 1440 and 1698), which travel with
// the job to the graphics module: from the two files the selected
// colour-matching mode names, or from hexadecimal text in the model's
// colour-matching settings file. Each block's data is followed by its check
// byte, 0x55 minus the 8-bit sum of the data, when there is room for it.

#include "driver/core/devmode.h"
#include "platform/base/types.h"

constexpr size_t kColourBlockBytes = 256;
// The longest settings value taken: its bytes and the check byte fit the
// block. A longer value is refused, not cut.
constexpr size_t kMaxColourSettingBytes = kColourBlockBytes - 1;

BYTE ColourCheckByte(const BYTE* data, size_t n);

// The files of mode 912 ("_NT" for T, "_NV" for V), bare names in the
// module's folder, at most 256 bytes read of each. 1 when both blocks got
// data.
BOOL LoadColorMatchingFiles(DriverDevmode& dm);
// Section "Gamma" (914 = 1) or "Color", keys "CCMNT<n>" and "CCMNV<n>"
// with n = 916. 1 when both blocks got data.
BOOL LoadColorMatchingSettings(DriverDevmode& dm);
