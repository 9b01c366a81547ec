#pragma once
// A printer's forms and the core driver's device capabilities.
//
// Forms: forms/forms.ini of the printer's folder, section [Forms], one line
// per form in the spooler's order: Name=width,length (0.001 mm), the
// imageable area the whole sheet. A printer without the file has no forms.
//
// Device capabilities: the answers of the printer's core driver, from
// devcaps.ini of the printer's folder: [Papers] lines number=name,width,length
// (0.1 mm) in the driver's order; [Bins] lines number=name; [Values]
// Code=number for the codes that answer a number alone (DC_DUPLEX 7 as
// "7=1"). A code the file does not answer gives -1.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

struct DEVMODEW;

struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;            // 0.001 mm
  RECTL ImageableArea;   // 0.001 mm
};
#define FORM_USER 0x00000000u
#define FORM_BUILTIN 0x00000001u
#define FORM_PRINTER 0x00000002u

// Level 1 only (ERROR_INVALID_LEVEL). The names are packed after the
// records; a buffer smaller than *needed: FALSE with ERROR_INSUFFICIENT_BUFFER
// (*returned 0). *needed and *returned are set on every path that gets a printer.
BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed, LPDWORD returned);

// The core driver's answer for the printer `device` (the port is not
// consulted): DC_PAPERS (WORD numbers), DC_PAPERNAMES (64-character names),
// DC_PAPERSIZE (POINT pairs, 0.1 mm), DC_BINS (WORD numbers), DC_BINNAMES
// (24-character names) fill `output` when it is not null; every code answers
// its count or number, -1 when unknown or the printer cannot be found.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);
