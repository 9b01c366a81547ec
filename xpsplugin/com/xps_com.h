#pragma once
// The XPS plug-in as an in-process COM server: its two classes, the module
// state the exports share, and the seams for work that other modules of the
// plug-in bring (the PrintTicket provider, the document event): until one is set, its slot answers E_NOTIMPL (the provider:
// E_NOINTERFACE).

#include "platform/base/types.h"
#include "platform/com/unknown.h"
#include "platform/oemplugin/oem_ui.h"
#include "xpsplugin/modeldata/xps_family.h"

// The user-interface plug-in class the XPS driver asks for, and the
// PrintTicket provider class.
inline constexpr GUID kXpsUiPluginClsid = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
inline constexpr GUID kXpsPtProviderClsid = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
constexpr DWORD kXpsUiSignature = 0x5A455549;  // 'ZEUI'

// The family of the module being built, one small source per module
// (com/family/): its entry selects it before anything else runs.
const XpsFamilyRecord& XpsModuleFamily();

struct XpsComSeams {
  HRESULT (*documentEvent)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID, PINT, IPrintCoreHelper*) = nullptr;
  // A new provider object asked for `riid`; adds to the live count itself.
  HRESULT (*createProvider)(REFIID riid, void** ppv) = nullptr;
};
XpsComSeams& XpsComSeamTable();

// The module's live objects and server locks.
LONG XpsLiveObjects();
void XpsObjectCreated();
void XpsObjectDestroyed();
