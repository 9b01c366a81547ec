#pragma once
// What the Colour page keeps in the DEVMODE part: the custom gamma from the
// HALFTONE file's list, and the colour-appearance blocks of the colour
// information file that the rendering plug-in sends with the job.

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "psplugin/common/ps_oem_devmode.h"

// Bits 0-15 the gamma setting's id (bits 0-7 its number, bit 8 the "Gamma"
// section), bits 16-31 the flag that the custom gamma is on.
inline constexpr DWORD kGammaFlag = 0x10000;

// Hexadecimal text into bytes, two digits a byte, high digit first; ends at
// the text's end or at a pair not starting with a digit, a last single
// digit not counted. False (and `count` 0) when the bytes would not fit
// in `capacity`.
bool DecodeHexBytes(std::u16string_view text, BYTE* out, size_t capacity, size_t& count);

struct PsGammaSetting {
  BYTE id;
  std::u16string name;
};
// Section "PSGamma" of the HALFTONE file: "SettingNum" entries, each id
// under "SettingID<i>" and its name under "SettingName<id>" (at most 65
// characters); entries without a name are left out.
std::vector<PsGammaSetting> ReadPsGammaSettings(const std::u16string& halftone_file);
// The entry the gamma word names; none named: entry 0, and the word becomes
// its id with the flag cleared. -1 for an empty list.
int SelectPsGamma(const std::vector<PsGammaSetting>& settings, DWORD& gamma_word);

// Leaving the page: the words into the DEVMODE part; with the colour
// correction's flag set and a colour information file, the blocks
// "CCMNT<n>" and "CCMNV<n>" of its setting n in section "Gamma" (bit 8) or
// "Color". A value that does not fit its block
// gives that block no bytes.
void WritePsColorSettings(PsOemDevmode& dm, DWORD gamma_word, DWORD correction_word,
                          const std::u16string& ccm_info_file);
