#pragma once
// The capability INI (the driver's dependent file ending in .CAP) and the
// version file (.VER): the modules and files the capability INI names for a
// model, always in the folder of the running module, the colour-matching
// settings, and the small text and platform routines the driver shares.

#include "platform/base/types.h"

// The first dependent file of the printer's driver longer than four
// characters whose name ends in .CAP (.VER), in any case; 1 and its path.
BOOL FindDriverCapFile(HANDLE printer, LPWSTR out, DWORD size);
BOOL FindVersionFile(HANDLE printer, LPWSTR out, DWORD size);
// The same through the registry's "Dependent Files" of the driver (the
// module's folder ahead of the name).
BOOL FindCapFileByRegistry(LPCWSTR driverName, LPWSTR out, DWORD size);

// Module folder + the model section's value (bare names only); empty when
// missing. GetColorInfoFilePath leaves the folder alone when it is missing.
void GetColorInfoFilePath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
void GetColorInfoFilePathByDriver(LPCWSTR driverName, LPWSTR out, DWORD size);
void GetJobInfoWmkPath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
void GetUserAuthDllPath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
void GetUaDllPath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
void GetJobInfoDllPath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
// The support page's module ("AskZepRES"), only when the model's section
// also names its address ("AskZepURL").
void GetSupportModulePath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size);
void GetPreviewProgramPath(LPWSTR out, DWORD size);
// The model's "Compression" number; 0 when missing.
DWORD ReadCompressionCap(LPCWSTR driverName);

// Colour and gamma settings of the colour-matching information file: 0
// when "SettingID<n>" is missing (n below 104), else 1 with `id` and the
// "SettingName<id>" text.
constexpr int kColorSettings = 104;
BOOL ReadColorSetting(HANDLE printer, LPCWSTR model, int n, LONG* id, LPWSTR name, DWORD size);
BOOL ReadGammaSetting(HANDLE printer, LPCWSTR model, int n, LONG* id, LPWSTR name, DWORD size);
// The ids the last reads stored, -1 where none.
LONG ColorSettingId(int n);
LONG GammaSettingId(int n);
// Kind 0 to 5: the files of the "_NT" and "_NV" presets of [COLORMATCHING].
void GetColorMatchingFiles(LPCWSTR model, int kind, LPWSTR file1, LPWSTR file2, DWORD size);
// The first preset word of the text (D, L, N, S, V ... in either case)
// looked up in [COLORMATCHING_FILE]; a misspelt word, or none, leaves `out`.
void ResolveColorMatchingPreset(LPCWSTR model, LPCWSTR preset, LPWSTR out, DWORD size);

BOOL FileExists(LPCWSTR path);
// CSIDL_LOCAL_APPDATA\Zepdata\Drv\<family>, created when missing.
BOOL GetUserSettingsFolder(LPWSTR out, DWORD size);
HGLOBAL GetPrinterDriverAlloc(HANDLE printer, DWORD level);
// The driver's help file in a buffer of the calling thread, or "".
LPCWSTR GetDriverHelpFile(HANDLE printer);
// Major version in the low byte, minor in the next.
DWORD GetPlatformVersion();
int ClassifyTestAccount(LPCWSTR user);
int IntToDecimalW(LONG value, LPWSTR out);
LONG ParseIntW(LPCWSTR text);
// The text up to `stop` (128 characters at most) in a buffer of the calling
// thread.
LPCWSTR CopyUpToChar(LPCWSTR text, WCHAR stop);
// Removes leading and trailing blanks and tabs in place (1023 characters
// at most are looked at).
BOOL TrimWhitespaceW(LPWSTR text);
