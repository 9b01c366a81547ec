#pragma once
// Saved driver settings: the list of a user's saved settings in the module
// INI (section "<user>, <base>, Driver Setting File": numDefine, Entry
// "1,2,...", FILE%d), and one file per setting ("<base>.B<n>" in the local
// application data's ZepData\Drv\ZEXW) holding the sheet's saved copies of
// the capability record and the defaults block.

#include <string>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"
#include "xpsplugin/modeldata/xps_layout.h"

struct XpsSheetState;

// The setting file: two blocks, each {s16 type, s16 size, record}.
struct XpsDriverSettingFile {
  ze::LeI16 blockCount;  // 2
  ze::LeI16 capsType;    // 1
  ze::LeI16 capsSize;
  XpsModelCaps caps;
  ze::LeI16 defaultsType;  // 2
  ze::LeI16 defaultsSize;
  XpsModelDefaults defaults;
};
static_assert(sizeof(XpsDriverSettingFile) == 4406);
static_assert(offsetof(XpsDriverSettingFile, defaultsType) == 1990 && offsetof(XpsDriverSettingFile, defaults) == 1994);
static_assert(offsetof(XpsDriverSettingFile, caps) == 6);

// The PCL-family module's file, its record in the narrow layout.
struct XpsNarrowDriverSettingFile {
  ze::LeI16 blockCount;
  ze::LeI16 capsType;
  ze::LeI16 capsSize;
  XpsNarrowModelCaps caps;
  ze::LeI16 defaultsType;
  ze::LeI16 defaultsSize;
  XpsModelDefaults defaults;
};
static_assert(sizeof(XpsNarrowDriverSettingFile) == 4142);
static_assert(offsetof(XpsNarrowDriverSettingFile, defaultsType) == 1726 &&
              offsetof(XpsNarrowDriverSettingFile, defaults) == 1730);
static_assert(offsetof(XpsNarrowDriverSettingFile, caps) == 6);

// The running family's setting-file size.
size_t XpsDriverSettingFileBytes();

constexpr int kMaxDriverSettings = 16;  // the two fixed entries included

// The INI section of the user's list and the base (the DefaultFile name up
// to its '.', at most 31 characters); false when the model names no DefaultFile.
bool XpsGetDriverSettingSection(const XpsSheetState* sheet, std::u16string* section, std::u16string* base);
// The entry numbers of the list in its order (at most 16, each followed by a comma).
int XpsReadDriverSettingEntries(const XpsSheetState* sheet, int* numbers);
// The list's first use writes the two fixed entries; combo 141 of `dialog`
// gets the fixed entries and the saved names. settingCount.
int XpsFillDriverSettingCombo(HWND dialog, XpsSheetState* sheet);
// 1 when an entry of the list has that name (exactly, or in any case).
int XpsDriverSettingNameExists(const XpsSheetState* sheet, LPCWSTR name, bool anyCase = false);
// settingName as a new entry with the smallest free number (16 when all
// are used); that number.
int XpsAddDriverSettingEntry(XpsSheetState* sheet);
// The entry named settingName leaves the list (its FILE key and file stay).
void XpsRemoveDriverSettingEntry(XpsSheetState* sheet);
// The file of the entry named settingName, its folder created; empty when none.
std::u16string XpsGetDriverSettingFilePath(const XpsSheetState* sheet);
// The saved copies from the file of the selected entry: 1, or 1 without a
// path; 0 (the model's own records taken) when the file is missing or not
// exactly of the setting-file size. Only blocks that lie wholly in the file
// and name this model are taken; a block of another model ends the walk.
int XpsLoadDriverSettingFile(XpsSheetState* sheet);
// The saved copies into the selected entry's file.
void XpsWriteDriverSettingFile(const XpsSheetState* sheet);
// The sheet's saved copies: the model's own records with the current
// settings of the DEVMODE being edited in their fields.
void XpsCaptureCurrentSettings(XpsSheetState* sheet);
// Nonzero when the current settings differ from the selected entry's (the
// model's own for entry 0, the saved copies otherwise; always for entry 1).
int IsXpsDriverSettingChanged(const XpsSheetState* sheet);
// 1 for entry 0, 0 for entry 1, else whether the saved copy says it holds paper settings.
int XpsDriverSettingHasPaperInfo(const XpsSheetState* sheet);

// The setup page's buttons: save the current settings under a new name
// (the name dialog, template 2100), delete the selected setting; and the
// current-settings entry chosen when the user changes anything.
void XpsSaveDriverSettingAs(HWND page, XpsSheetState* sheet);
void XpsDeleteDriverSetting(HWND page, XpsSheetState* sheet);
void XpsSelectCurrentSettingEntry(HWND page, XpsSheetState* sheet);
// The combo's choice: entry 0 puts every page back to the model's
// defaults, entry 2 and later load that setting into the pages; 1 when the
// pages were reloaded (from a setting file read in full or in part).
int XpsOnDriverSettingSelected(HWND page, XpsSheetState* sheet);
// The name dialog: lParam at WM_INITDIALOG the sheet state; at IDOK
// settingName holds the name and driverSettingInfo the paper switch.
INT_PTR CALLBACK XpsDriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The walk of the loader over the bytes of a setting file; 1 when they are
// of the file's size.
int XpsReadDriverSettingBytes(XpsSheetState* sheet, const BYTE* bytes, size_t size);
