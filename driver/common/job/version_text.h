#pragma once
// The driver's version text, read from its version file ([Version] of the
// .VER file beside the driver's modules).

#include "platform/base/types.h"

// `out` (`size` characters) receives "OptionVer" when present (and not
// `driver_only`); else the dotted "DriverVer" ("01/29/2015,3.8.9.0") after
// its date, less its last component ("3.8.9"), followed by "InternalVer"
// after its second '-' outside double quotes (a leading quote and the
// value's last character dropped), that part only when it leaves ten
// characters free. Always 0; `out` is empty when nothing is found.
int ReadDriverVersionText(LPCWSTR version_file, LPWSTR out, DWORD size, BOOL driver_only);
