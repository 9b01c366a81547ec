#pragma once
// The colour swatch program of the image pages: its folder from the
// registry, and the start of a program by its full path.

#include <string>

#include "platform/base/types.h"

// Value "Install" of the HKEY_LOCAL_MACHINE key `keyPath`; empty when the
// key or the value is missing or empty.
std::u16string ReadSwatchFolder(const std::u16string& keyPath);
// `program` started by its full path with the quoted path as the whole
// command line, so a blank in it never names another program and no shell
// reads it; `folder` (may be null) is its working folder. False when it
// did not start.
bool StartProgramByPath(const std::u16string& program, LPCWSTR folder);
