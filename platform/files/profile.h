#pragma once
// INI files with the Windows profile rules: sections and keys compared
// without regard to case, the first of duplicate sections and keys counts,
// keys and values trimmed, one pair of surrounding quotes dropped from a
// value, ';' starts a comment line. Files may be UTF-8 (with or without a
// BOM) or UTF-16LE with a BOM. Paths are Windows paths (platform/files/paths.h).

#include <map>
#include <string>
#include <vector>

#include "platform/base/types.h"

// Copies the value (or `default_value`) and answers the characters copied,
// at most size-1. With a null key: the section's key names, each
// terminated, the list ended by a second NUL; a null section: the section
// names so. A list that does not fit is cut and answers size-2.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD size,
                               LPCWSTR file);
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file);

namespace ze::files {

// One parsed INI file, in file order.
class IniFile {
 public:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
  };
  // From the bytes of a file (any of the encodings above).
  static IniFile Parse(const std::string& bytes);
  // False when the native file cannot be read.
  static bool Load(const std::string& native, IniFile& out);

  const Section* Find(std::u16string_view section) const;
  // Null when the section or key is absent.
  const std::u16string* Value(std::u16string_view section, std::u16string_view key) const;
  const std::vector<Section>& Sections() const { return sections_; }

 private:
  std::vector<Section> sections_;
};

}  // namespace ze::files

// Changes an INI file (platform/files/ini_edit.h keeps everything else of it):
// a null value deletes the key, a null key the section; all three null
// flush, which here has nothing to do (every read goes to the file). A
// missing file is created; its folder must exist. FALSE with
// ERROR_INVALID_PARAMETER for a name or value with a line break, which would
// add keys the caller never wrote.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
