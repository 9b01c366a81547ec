#pragma once
// The Strata driver's numbered data-file items, installed options, colour-
// matching choices, colour and gamma settings, version text and device-font
// directory.

#include "driver/core/data_items.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/types.h"

// Item `item` of ZEHS.DAT from [section], else [General] (emptied first);
// the length read, 0 for an unknown item or a missing key. Items that name
// a file or module give bare names only (anything else reads as missing).
DWORD StrataReadDataItem(int item, HMODULE module, LPCWSTR section, LPWSTR out, DWORD size);

// This module's folder with its trailing backslash into `out`; its length,
// 0 when it does not fit.
DWORD GetUiModuleDirectory(LPWSTR out, DWORD size);
// The help file of the printer's driver (driver information level 3) in a
// buffer of the module's; empty when it cannot be read.
LPCWSTR StrataGetDriverHelpFile(HANDLE printer);
// The help file the pages open: item 51 of the model's section (else
// [General]) in the module folder, its "%s" filled by the first language
// candidate whose file exists, then "LOC"; else the driver's help file. Kept
// as the module-wide path (StrataHelpFilePath) and returned.
LPCWSTR StrataResolveHelpFile(HANDLE printer, LPCWSTR model);
LPCWSTR StrataHelpFilePath();

// The installed options of the printer into the DEVMODE (installedOptions
// masked with 0x2B, sourceOption with 0x107, envDocContents, the first of
// envChecks); a value missing writes the DEVMODE's own values instead.
void StrataApplyDeviceOptions(HANDLE printer, StrataDevmode* dm);
void StrataWriteDeviceOptions(HANDLE printer, const StrataDevmode* dm);

// The [COLORMATCHING_FILE] numbers of a choice's "_NT" and "_NV" entries;
// an unknown choice or name leaves the outputs as they were.
void ReadColorMatchingPair(LPCWSTR model, int choice, LONG* first, LONG* second);

// 1 with the setting's name when [Color] / [Gamma] has its id, else 0.
BOOL StrataReadColorSetting(HANDLE printer, LPCWSTR model, int index, LPWSTR out, DWORD size);
BOOL StrataReadGammaSetting(HANDLE printer, LPCWSTR model, int index, LPWSTR out, DWORD size);

// The version text of the pages from the version file; 0.
int StrataReadDriverVersionText(LPCWSTR versionFile, LPWSTR out, DWORD size);

// The device-font directory of the printer's driver data module, its rows
// matched against the model's substitution rows; null when the resource is
// missing or its sizes disagree (the module is unloaded in every case).
UiFontDirectory* StrataLoadUiFontDirectory(LPCWSTR printer, const StrataModelRecord* record);
