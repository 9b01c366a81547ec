#pragma once
// The driver's data files that the plug-in INI names in its DependentFiles
// section. They sit in the subfolder "3" of the local printer-driver
// directory, so a value is taken only as a bare file name there.

#include <string>

#include "psplugin/render/job_header.h"

// The local printer-driver directory with "\3"; empty when the spooler
// gives none.
std::u16string DriverFileDirectory();

// `directory` with "\3\" and `name` appended.
std::u16string AppendDriverSubdir(const std::u16string& directory, const std::u16string& name);

// The full path of the file a DependentFiles key names; empty when the key
// has no value or the value is not a bare file name.
std::u16string DependentFilePath(const std::u16string& plugin_ini, const char16_t* key);

// Sends the whole file, 1024 bytes at a time; false when it cannot be
// opened or read or a write takes fewer bytes than were read.
bool CopyFileToSpool(PsOutput& out, const std::u16string& path);

// Sends the file a DependentFiles key names; false for an empty key.
bool WriteDependentFile(PsOutput& out, const std::u16string& plugin_ini, const char16_t* key);
