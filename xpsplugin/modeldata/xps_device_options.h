#pragma once
// The installed options of an XPS-driver printer (printer data, mirrored in
// the module INI's "<printer>, Device Option" section), the driver's
// version text, the model's colour-matching choices and the numbered colour
// and gamma settings of its colour information file.

#include "platform/base/types.h"

struct XpsDeviceOptions {
  WORD deviceOption;  // 0x1 finisher, 0x2 hard disk, 0x8 duplex unit, 0x20 job spool
  WORD sourceOption;  // optional trays, as stored
  WORD envButtonEnable;
  WORD envDocContents;
  WORD envWarningDisplay;
  WORD thresholds[6];  // free disk, memory, GDI resources: general use, then DTP
};
constexpr WORD kXpsDeviceOptionBits = 0x2B;

// The record for the printer; stored values first, the model's defaults
// for what is missing (the thresholds always from the defaults). The last
// threshold; 0 (fields not found unchanged) when the model is not loaded.
WORD XpsReadDeviceOptions(HANDLE printer, XpsDeviceOptions* options, LPCWSTR model);
void XpsWriteDeviceOptions(HANDLE printer, const XpsDeviceOptions* options);

// The driver's .VER dependent file; 1 and its name, or 0.
BOOL XpsFindVersionFile(HANDLE printer, LPWSTR out, DWORD size);
// The about dialog's version text (256 characters); 0.
int XpsReadDriverVersionText(LPCWSTR versionFile, LPWSTR out);

// The [COLORMATCHING_FILE] numbers of choice 0..5's "_NT" and "_NV" kinds;
// an unknown choice or kind word leaves the outputs unchanged.
void XpsReadColorMatchingChoice(LPCWSTR model, int choice, LONG* nt, LONG* nv);

// [Color] and [Gamma] of the colour information file.
LONG XpsGetColorSettingCount(HANDLE printer, LPCWSTR model);
LONG XpsGetGammaSettingCount(HANDLE printer, LPCWSTR model);
// 1 with the id at `position` (stored at the same place of `ids`) and its
// name (64 characters), 0 when the position has no "SettingI" key.
BOOL XpsReadColorSetting(HANDLE printer, LPCWSTR model, int position, LPWSTR name, LPVOID reserved, LONG* ids);
BOOL XpsReadGammaSetting(HANDLE printer, LPCWSTR model, int position, LPWSTR name, LPVOID reserved, LONG* ids);
// 1 with the setting's two data texts (512 characters each), 0 when the
// position has no id.
BOOL XpsReadColorSettingData(HANDLE printer, LPCWSTR model, int position, LPWSTR nt, LPVOID reserved, LPWSTR nv);
BOOL XpsReadGammaSettingData(HANDLE printer, LPCWSTR model, int position, LPWSTR nt, LPVOID reserved, LPWSTR nv);
// ZEXV_UI: [Config] "Update" of the colour information file set to "0".
void XpsClearColorInfoUpdateFlag(HANDLE printer, LPCWSTR model);
