#pragma once
// Changing INI files in place: the writer behind WritePrivateProfileStringW,
// the printer data and the registry store. A change keeps everything else of
// the file as it was (comments, order, line endings, spelling of untouched
// names), its encoding (UTF-16LE with a BOM, UTF-8 with or without one) and
// its permission bits; the new text replaces the file atomically while the
// folder is locked against other writers (flock), so two processes that
// change one file both keep their change.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ze::files {

struct IniEdit {
  enum Kind { kSet, kDeleteKey, kDeleteSection };
  Kind kind;
  std::u16string section;
  std::u16string key;    // kSet, kDeleteKey
  std::u16string value;  // kSet
};

// Applies the edits in order. A missing file is created (UTF-8, lines ending
// in `newline`) unless every edit deletes. ERROR_SUCCESS, or the Win32 error
// (ERROR_INVALID_PARAMETER for a name or value that could not be read back
// as written, ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND).
DWORD EditIniFile(const std::string& native, const std::vector<IniEdit>& edits, std::u16string_view newline);

// True when a section name, key or value reads back as written: no line
// break or NUL anywhere; keys and sections not empty and without blanks at
// their ends; keys without '=' and not starting a comment or a section;
// sections without ']'.
bool IsStorableIniSection(std::u16string_view section);
bool IsStorableIniKey(std::u16string_view key);
bool IsStorableIniValue(std::u16string_view value);

// The text of an INI file's bytes (UTF-16LE with a BOM, else UTF-8 with or
// without a BOM).
std::u16string DecodeIniText(const std::string& bytes);

}  // namespace ze::files
