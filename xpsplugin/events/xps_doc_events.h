#pragma once
// The XPS plug-in's document events: the process's table of the printer
// DCs an application created on an XPS printer, with the DEVMODE each was
// created or reset with; the job id stamped into that DEVMODE's private
// part at the start of each document (the DC reset with it); and, for XPS
// documents, the job information added to the job ticket.

#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/oemplugin/oem_ui.h"

// The DC handle of an XPS document's events.
inline HDC const kXpsDocumentDc = reinterpret_cast<HDC>(~static_cast<uintptr_t>(0));

// Runs under the module lock; 0. `result` is 1 for every event handled and
// every XPS event, 0 for the other events of a GDI DC.
INT OemDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out, PINT result,
                     IPrintCoreHelper* core);

// For tests and hosts: the DCs the printer's table holds, in order, and
// the DEVMODE copy of one (null without an entry).
std::vector<HDC> XpsDcTableDcs(HANDLE printer);
const DEVMODEW* XpsDcTableDevmode(HANDLE printer, HDC dc);
