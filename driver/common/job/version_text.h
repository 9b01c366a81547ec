#pragma once
// The driver's version text, read from its version file ([Version] of the
// .VER file beside the driver's modules).

#include <string>

#include "platform/base/types.h"

// `out` (`size` characters) receives "OptionVer" when present (and not
// `driver_only`); else the dotted "DriverVer" ("01/29/2015,3.8.9.0") after
// its date, less its last component ("3.8.9"), followed by "InternalVer"
// after its second '-' outside double quotes (a leading quote and the
// value's last character dropped), that part only when it leaves ten
// characters free. Always 0; `out` is empty when nothing is found.
int ReadDriverVersionText(LPCWSTR version_file, LPWSTR out, DWORD size, BOOL driver_only);

// The part of an "InternalVer" value that the version texts append: what
// follows its second '-' outside double quotes, a leading quote dropped with
// the value's last character. `written` (when given) receives the length of
// that part as the file has it (0 without a second '-').
std::u16string InternalVersionPart(const std::u16string& internal_ver, size_t* written = nullptr);

// The full dotted version of "DriverVer" (at most 63 characters read): the
// text after the first comma within its first 32 characters, up to a double
// quote or the end, at most 32 characters ("10/01/2014,1.6.6.0" -> "1.6.6.0").
// Empty when the file or the comma is missing.
std::u16string ReadDriverVerVersion(LPCWSTR version_file);

// The last path of a double-NUL-ended list of dependent files whose name
// ends in ".ver" (any case); empty when none does.
std::u16string FindVersionFile(LPCWSTR dependent_files);
