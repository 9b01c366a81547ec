#pragma once
// Windows paths on this system.
//
// One machine root (env ZE_MACHINE_ROOT, else $XDG_DATA_HOME/coraltype, else
// ~/.local/share/coraltype; created on first use) holds what Windows keeps
// on its drives: "C:\x\y" is <root>/drives/c/x/y. A rooted path without a
// drive ("\usr\lib\x.so") is the native absolute path with its slashes
// turned round: that is how native locations (module files, printer folders
// given by path) travel through code that splits paths at backslashes.
// Relative paths are relative to the current folder. Either slash separates.
//
// Lookup is case-insensitive: where a component exists only in another case,
// the existing name is used.

#include <string>
#include <string_view>

#include "platform/base/types.h"

#define MAX_PATH 260

namespace ze::files {

// The machine root (native, no trailing slash), created on first use.
std::string MachineRoot();
// For tests: a new root for the process (null goes back to the environment).
void SetMachineRoot(const char* native);

// False for a path that cannot be mapped: UNC paths, device paths, an empty
// path, or ".." that climbs above a drive's root.
bool ToNativePath(std::u16string_view windows_path, std::string& native);
bool ToNativePath(std::string_view windows_path, std::string& native);  // ANSI (CP_ACP)
// The inverse: a drive path for what lies under the root's drives, else the
// rooted backslash form of the native path.
std::u16string ToWindowsPath(std::string_view native);

// True when `name` is a bare file name: not empty, not "." or "..", no
// separator, drive colon, control character, or wildcard, at most 255
// characters. Use it wherever a name read from a file, a ticket or printer
// data is joined to a folder.
bool IsSafeFileName(std::u16string_view name);
bool IsSafeFileName(std::string_view name);

// `folder`/`name` where the name is looked up without regard to case; the
// name as given when nothing matches.
std::string FindNoCase(const std::string& folder, std::string_view name);

// Creates the folder and its parents (native). True when it exists after.
bool MakeFolders(const std::string& native);

}  // namespace ze::files
