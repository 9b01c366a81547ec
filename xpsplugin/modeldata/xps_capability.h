#pragma once
// The capability file of the printer's driver (its first dependent file
// ending in ".CAP"): [Capability] names each model's section, whose keys
// name the model's run-time modules, data files and switches. Module and
// file values are bare names (anything else reads as missing), put in the
// module's folder or under the user's application data.

#include "platform/base/types.h"

BOOL XpsFindCapabilityFile(HANDLE printer, LPWSTR out /* 260 */);
// The characters read; 0 when the model has no section or the key is missing.
DWORD XpsReadCapabilityString(HANDLE printer, LPCWSTR model, LPCWSTR key, LPWSTR out, DWORD size);
LONG XpsReadCapabilityInt(HANDLE printer, LPCWSTR model, LPCWSTR key);

// Paths beside the module; empty when the key is missing.
void XpsGetColorInfoFilePath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
void XpsGetJobInfoWmkPath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
// 1 with the text (the path), 0 when missing.
BOOL XpsGetTabUrl(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
BOOL XpsGetSupportUrl(HANDLE printer, LPCWSTR model, LPWSTR out /* 261 */);
BOOL XpsGetSupportResourcePath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
BOOL XpsGetJobInfoModulePath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
BOOL XpsGetWcsPluginPath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
// The key's value or its default, beside the module.
void XpsGetIpModulePath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
void XpsGetUsbExtModulePath(HANDLE printer, LPCWSTR model, LPWSTR out /* 260 */);
// ANSI paths under the user's application data: the network option data
// file in the folder of data-file item 50 (else "ZepData"), created when
// missing; the USB option data file in the folder itself.
void XpsGetNetExtDataPath(HANDLE printer, LPCWSTR model, LPSTR out /* 260 bytes */);
void XpsGetUsbExtDataPath(HANDLE printer, LPCWSTR model, LPSTR out /* 260 bytes */);
