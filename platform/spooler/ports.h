#pragma once
// The machine's ports and the monitor that serves each: the local ports
// (LPT1:, COM1:, FILE: of "Local Port"; USB001 of "USB Monitor"), then those
// of <machine root>/ports.ini ([Ports] NAME=MONITOR; a name there replaces
// a built-in one).

#include "platform/base/types.h"

struct PORT_INFO_1W {
  LPWSTR pName;
};

struct PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};

#define PORT_TYPE_WRITE 0x0001u
#define PORT_TYPE_READ 0x0002u

// Levels 1 and 2, the usual two-call form.
BOOL EnumPortsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
