#pragma once
// The driver files both PostScript plug-ins find through the printer's
// driver: the plug-in INI and the capability file, and the capability values
// of the printer's model.

#include <string>

#include "platform/base/types.h"

struct PsDriverIniFiles {
  std::u16string pluginIni;       // keeps its last value when none is found
  std::u16string capabilityFile;  // cleared at each search
};

// Walks the driver's dependent files: the last ".ini" naming OEMConfigFile1
// in [OEMFiles] is the plug-in INI, the last ".cap" the capability file.
// TRUE when a file of either kind was seen.
BOOL FindDriverIniFiles(HANDLE printer, PsDriverIniFiles& files);

// The value of `key` in the model's section of the capability file
// ([Capability] maps the driver's name to it); empty when the driver, the
// section or the key is missing.
std::u16string ReadCapabilityString(HANDLE printer, const std::u16string& capability_file, LPCWSTR key);

// The capability value Compression as an integer; 0 when missing.
UINT ReadCompressionCapability(HANDLE printer, const std::u16string& capability_file);
