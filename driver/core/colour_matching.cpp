#include "driver/core/colour_matching.h"

#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kSettingChars = 1024;  // 1023 characters and the terminator

void Store(BYTE* block, ze::LeI16& length, const BYTE* data, size_t n) {
  std::memcpy(block, data, n);
  if (n < kColourBlockBytes) block[n] = ColourCheckByte(data, n);
  length.set(static_cast<SHORT>(n));
}

// One block from a file of the module's folder: its first 256 bytes.
void LoadFile(const WCHAR* name, BYTE* block, ze::LeI16& length) {
  length.set(0);
  if (!name[0] || !ze::files::IsSafeFileName(std::u16string_view(name))) return;
  const std::u16string path = std::u16string(DriverModuleFolder()) + name;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BYTE data[kColourBlockBytes];
  DWORD read = 0;
  const BOOL ok = ReadFile(file, data, sizeof data, &read, nullptr);
  CloseHandle(file);
  if (ok) Store(block, length, data, read);
}

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// One block from the hexadecimal text of a settings key: two digits a
// byte, high digit first. A value that is missing, holds anything but
// pairs of digits, or gives more bytes than the block holds with its check
// byte leaves the block empty.
bool LoadSetting(const std::u16string& file, LPCWSTR section, const std::u16string& key, BYTE* block,
                 ze::LeI16& length) {
  length.set(0);
  WCHAR text[kSettingChars];
  const DWORD chars = GetPrivateProfileStringW(section, key.c_str(), u"", text, kSettingChars, file.c_str());
  if (chars == 0) return false;
  BYTE data[kMaxColourSettingBytes];
  size_t n = 0;
  for (DWORD i = 0; i < chars; i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);  // an odd count meets the terminator
    if (high < 0 || low < 0 || n == sizeof data) return false;
    data[n++] = static_cast<BYTE>(high << 4 | low);
  }
  Store(block, length, data, n);
  return true;
}

}  // namespace

BYTE ColourCheckByte(const BYTE* data, size_t n) {
  BYTE sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<BYTE>(sum + data[i]);
  return static_cast<BYTE>(0x55 - sum);
}

BOOL LoadColorMatchingFiles(DriverDevmode& dm) {
  WCHAR model[32];
  ModelNameOf(dm, model);
  WCHAR fileT[MAX_PATH] = {}, fileV[MAX_PATH] = {};
  GetColorMatchingFiles(model, dm.colorAdjustOption.get(), fileT, fileV, MAX_PATH);
  LoadFile(fileT, dm.cmBlockT, dm.cmLengthT);
  LoadFile(fileV, dm.cmBlockV, dm.cmLengthV);
  return dm.cmLengthT.get() && dm.cmLengthV.get() ? TRUE : FALSE;
}

BOOL LoadColorMatchingSettings(DriverDevmode& dm) {
  WCHAR model[32], path[MAX_PATH];
  ModelNameOf(dm, model);
  GetColorInfoFilePathByDriver(model, path, MAX_PATH);
  const std::u16string file = path;
  LPCWSTR section = dm.cmSettingsKind.get() == 1 ? u"Gamma" : u"Color";
  const std::u16string number = ze::Utf8ToUtf16(std::to_string(dm.cmSettingsNumber.get()));
  dm.cmLengthV.set(0);
  if (!LoadSetting(file, section, u"CCMNT" + number, dm.cmBlockT, dm.cmLengthT)) return FALSE;
  return LoadSetting(file, section, u"CCMNV" + number, dm.cmBlockV, dm.cmLengthV) ? TRUE : FALSE;
}
