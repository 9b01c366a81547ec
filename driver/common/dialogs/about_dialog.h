#pragma once
// The about box (template 1800): the driver's version, the model, the
// versions of its data files, a notice and the logo. Ctrl+Shift and a
// double click on the version show the internal version for a moment. Each
// module hands the files and texts it found.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct AboutRequest {
  HMODULE strings = nullptr;  // 2001, 2007, 2210, 2800
  HMODULE dialogs = nullptr;  // the logo, bitmap 1
  WPARAM font = 0;
  std::u16string model;
  std::u16string versionFile;  // the driver's .VER file, or empty
  std::u16string defaultFile;  // the model's data file, with its folder
  std::u16string commonFile;   // the common data file, with its folder
  std::u16string notice;       // item 1813
  bool logo = true;            // false: the model's logo id is -1
  int logoBitmap = 1;          // the module's logo of the model
};

INT_PTR CALLBACK DriverAboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Items 1812, 1811, 1814 and 1813 and the logo; 1.
BOOL InitAboutDlg(HWND dialog, const AboutRequest* request);
// "Ver" of [VERSION] of a data file (255 characters), empty when missing.
std::u16string DataFileVersion(const std::u16string& file);
