#include "psplugin/ui/color_settings.h"

#include <cstring>

#include "platform/files/profile.h"
#include "platform/strings/format.h"

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// One block from its value (at most 1019 characters).
template <size_t N>
void ReadBlock(const std::u16string& file, const std::u16string& section, const std::u16string& key, ze::Le16& length,
               BYTE (&data)[N]) {
  WCHAR value[1020] = {};
  const DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value, 1020, file.c_str());
  BYTE bytes[N];
  size_t count = 0;
  if (!DecodeHexBytes(std::u16string_view(value, n), bytes, N, count)) {
    length.set(0);
    return;
  }
  std::memcpy(data, bytes, count);
  length.set(static_cast<WORD>(count));
}

}  // namespace

bool DecodeHexBytes(std::u16string_view text, BYTE* out, size_t capacity, size_t& count) {
  count = 0;
  size_t n = 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    if (hi < 0) break;
    // A pair whose second character is not a digit still counts its first.
    const int lo = HexDigit(text[i + 1]);
    if (n == capacity) return false;
    out[n++] = static_cast<BYTE>(hi * 16 + (lo < 0 ? 0 : lo));
  }
  count = n;
  return true;
}

std::vector<PsGammaSetting> ReadPsGammaSettings(const std::u16string& halftone_file) {
  std::vector<PsGammaSetting> settings;
  const int num = static_cast<int>(GetPrivateProfileIntW(u"PSGamma", u"SettingNum", 0, halftone_file.c_str()));
  for (int i = 0; i < num && i < 256; ++i) {
    const int id = static_cast<int>(
        GetPrivateProfileIntW(u"PSGamma", ze::FormatW(u"SettingID%d", i).c_str(), 0, halftone_file.c_str()));
    WCHAR name[66] = {};
    GetPrivateProfileStringW(u"PSGamma", ze::FormatW(u"SettingName%d", id).c_str(), u"", name, 66,
                             halftone_file.c_str());
    if (name[0]) settings.push_back({static_cast<BYTE>(id), name});
  }
  return settings;
}

int SelectPsGamma(const std::vector<PsGammaSetting>& settings, DWORD& gamma_word) {
  if (settings.empty()) return -1;
  for (size_t i = 0; i < settings.size(); ++i)
    if (settings[i].id == (gamma_word & 0xFFFF)) return static_cast<int>(i);
  gamma_word = settings[0].id;
  return 0;
}

void WritePsColorSettings(PsOemDevmode& dm, DWORD gamma_word, DWORD correction_word,
                          const std::u16string& ccm_info_file) {
  dm.colorPageWord.set(0);
  dm.appearanceSelect.set(correction_word);
  dm.toneCurve.set(gamma_word);
  // The blocks belong to the colour-correction setting, not to the gamma.
  if ((correction_word >> 16) == 0 || ccm_info_file.empty()) return;
  const int n = static_cast<int>(correction_word & 0xFF);
  const std::u16string section = (correction_word & 0x100) ? u"Gamma" : u"Color";
  ReadBlock(ccm_info_file, section, ze::FormatW(u"CCMNT%d", n), dm.appearanceNtLength, dm.appearanceNtData);
  ReadBlock(ccm_info_file, section, ze::FormatW(u"CCMNV%d", n), dm.appearanceNvLength, dm.appearanceNvData);
}
