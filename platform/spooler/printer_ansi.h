#pragma once
// GetPrinterA: the ANSI side of a printer's information (level 2), its
// strings in the ANSI code page. Outside modules that take a printer's name
// as char text (the option modules) are given the name from here.

#include "platform/base/types.h"

struct DEVMODEA;

struct PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  DEVMODEA* pDevMode;  // always null here: the ANSI DEVMODE is not kept
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

// Level 2 only (others: ERROR_INVALID_LEVEL). The strings are packed after
// the structure; a buffer smaller than *needed: FALSE with
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
