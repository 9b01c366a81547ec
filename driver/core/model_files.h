#pragma once
// Reading one model's keys: every per-model key is read from the model's
// CustomFile first and from its DefaultFile when the CustomFile lacks it.
// Data-file values are read into buffers of 1024 characters.

#include <string>

#include "platform/base/types.h"

constexpr DWORD kValueChars = 1024;

struct ModelFiles {
  std::u16string defaultFile;  // full paths; empty when ZEBJ.DAT names none
  std::u16string customFile;   // (or a name that is not a bare file name)
};

// A value in a writable buffer for the field parsers (cut to the buffer).
struct ValueBuffer {
  WCHAR text[kValueChars];
  explicit ValueBuffer(const std::u16string& value);
};

ModelFiles GetModelFiles(LPCWSTR model);
// The folder of the module followed by a bare file name; empty for a name
// that is not one (a path, "..", a device).
std::u16string DriverFilePath(const std::u16string& name);

// A key of one file: false when the file lacks it.
bool ReadFileKey(const std::u16string& file, LPCWSTR section, LPCWSTR key, std::u16string& out);
// CustomFile first, then DefaultFile.
bool ReadModelKey(const ModelFiles& files, LPCWSTR section, LPCWSTR key, std::u16string& out);
// An integer key (the profile's decimal reading), CustomFile first.
INT ReadModelInt(const ModelFiles& files, LPCWSTR section, LPCWSTR key, INT fallback);
// A "Ver" of [VERSION], 0 when the file or key is missing.
WORD ReadFileVersion(const std::u16string& file);
