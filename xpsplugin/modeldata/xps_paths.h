#pragma once
// Where the XPS plug-in finds its files: the numbered items of its data file
// beside the module (ZEXW.DAT, or ZEXV.DAT for ZEXV_UI), the per-machine
// folder and INI under the common application data, the help file, and the
// string, dialog and network option modules in the user's language.
// Values that name files are bare names; anything else reads as missing.

#include "platform/base/types.h"

// Item `item` of the data file, [section] (null: [General]) then [General].
// `modulePath` (512 characters) holds the module's file name and becomes
// the data file's path. The length read; 0 with an empty `out` for a
// missing item or a number that names no key.
DWORD XpsReadDataFileItem(int item, LPCWSTR section, LPWSTR out, DWORD size, LPWSTR modulePath);
// The same with this module's own file name.
DWORD XpsReadModuleDataItem(int item, LPCWSTR section, LPWSTR out, DWORD size);
// The key of an item number, or null.
LPCWSTR XpsDataItemKey(int item);

// This module's folder followed by `name`; empty when it does not fit.
void XpsModuleRelativePath(LPCWSTR name, LPWSTR out, DWORD size);
// <common application data>\Zepdata\Drv\ZEXW (ZEXV); 1.
int XpsGetCommonDataFolder(LPWSTR out, DWORD size);
// Sets the module INI (the common data folder and ZEXW.ini); its path.
LPCWSTR XpsInitIniPath();
LPCWSTR XpsIniPath();
// The help file of the model's pages: item 51 beside the module (at most
// 259 characters); empty when the data file names none.
void XpsGetHelpFilePath(LPCWSTR model, LPWSTR out, DWORD size);

// The candidate languages ended by -1 (room for 7); their number.
int XpsGetLanguageCandidates(LONG* out);
// A module by full path in the first candidate language that loads; the
// path may hold one "%s" (the language's abbreviation, then "LOC", replaced
// literally). A path without one is tried as it stands, twice per
// candidate. A registry value under the language key named by the path
// replaces the module's name (a bare name, same folder). Null when none
// loads.
HMODULE XpsLoadResourceLibrary(LPCWSTR path);
// Item 11 (12) of the model's section or [General], else ZEXWS511.DLL
// (ZEXWR511.DLL), beside the module.
HMODULE XpsLoadStringLibrary(LPCWSTR model);
HMODULE XpsLoadDialogLibrary(LPCWSTR model);
// Item 21, else ZRNETEXT.DLL, in the system folder; when that does not
// load, ZRNETEXT.DLL there.
HMODULE XpsLoadNetOptionModule(LPCWSTR model);
// The dialog template in the user's best language; `*locked` receives it.
const void* XpsFindResDialogResource(HMODULE module, WORD templateId, const void** locked);
