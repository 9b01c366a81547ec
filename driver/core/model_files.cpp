/*
 * Turns a model name into the full paths of its two data files and reads keys from them, with the
 * CustomFile overriding the DefaultFile. GetModelFiles comes first; its result feeds the two-file
 * readers, while the single-file readers take one path. An empty path counts as a missing file
 * throughout, so callers need no check of their own.
 */
#include "driver/core/model_files.h"

#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"

namespace {

// What a missing key reads as: no data file holds this character.
constexpr char16_t kAbsent[] = u"\x01";

}  // namespace

ValueBuffer::ValueBuffer(const std::u16string& value) {
  size_t n = value.size() < kValueChars - 1 ? value.size() : kValueChars - 1;
  std::char_traits<char16_t>::copy(text, value.data(), n);
  text[n] = 0;
}

std::u16string DriverFilePath(const std::u16string& name) {
  if (!ze::files::IsSafeFileName(name)) return {};
  return std::u16string(DriverModuleFolder()) + name;
}

ModelFiles GetModelFiles(LPCWSTR model) {
  ModelFiles files;
  WCHAR name[kValueChars];
  if (ReadDriverDataString(model, u"DefaultFile", name, kValueChars, FALSE)) files.defaultFile = DriverFilePath(name);
  if (ReadDriverDataString(model, u"CustomFile", name, kValueChars, FALSE)) files.customFile = DriverFilePath(name);
  return files;
}

bool ReadFileKey(const std::u16string& file, LPCWSTR section, LPCWSTR key, std::u16string& out) {
  out.clear();
  if (file.empty()) return false;
  WCHAR buf[kValueChars];
  GetPrivateProfileStringW(section, key, kAbsent, buf, kValueChars, file.c_str());
  // A key that is present but empty passes this test and returns true with an empty string, so an
  // empty CustomFile value still hides the DefaultFile's.
  if (buf[0] == kAbsent[0] && buf[1] == 0) return false;
  out = buf;
  return true;
}

bool ReadModelKey(const ModelFiles& files, LPCWSTR section, LPCWSTR key, std::u16string& out) {
  return ReadFileKey(files.customFile, section, key, out) || ReadFileKey(files.defaultFile, section, key, out);
}

INT ReadModelInt(const ModelFiles& files, LPCWSTR section, LPCWSTR key, INT fallback) {
  INT v = files.defaultFile.empty() ? fallback
                                    : static_cast<INT>(GetPrivateProfileIntW(section, key, fallback, files.defaultFile.c_str()));
  // The DefaultFile's result becomes the default of this read: with fallback 1, a 5 there and no
  // custom key, the answer is 5.
  return files.customFile.empty() ? v : static_cast<INT>(GetPrivateProfileIntW(section, key, v, files.customFile.c_str()));
}

WORD ReadFileVersion(const std::u16string& file) {
  if (file.empty()) return 0;
  return static_cast<WORD>(GetPrivateProfileIntW(u"VERSION", u"Ver", 0, file.c_str()));
}
