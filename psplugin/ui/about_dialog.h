#pragma once
// The About dialog (template 117): the driver's name, its version, and the
// version and copyright lines of the printer's PPD file.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kAboutDialog = 117;

// The PPD beside the plug-in INI: its path up to and including the first
// '.', then "PPD". Empty for a path without a dot or with characters
// outside ASCII (the PPD is then not looked for).
std::u16string PpdPathOf(const std::u16string& plugin_ini);
// From the PPD's lines (up to 255 bytes each): the text between the first
// double quote and the next of the first line holding "FileVersion" and a
// quote; the text after the first blank of the first line holding
// "Copyright" and a blank. At most 256 characters each.
std::string PpdFileVersion(const std::u16string& ppd);
std::string PpdCopyright(const std::u16string& ppd);
// OptionVer when set; else the first five characters after DriverVer's
// first comma, followed by InternalVer after its second hyphen outside
// double quotes (without the quotes around that text).
std::u16string AboutVersionText(const std::u16string& version_file);

// lParam: the sheet state. 1 for OK, 0 for Cancel.
INT_PTR CALLBACK PsAboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
