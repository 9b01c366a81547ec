#pragma once
// DrvDocumentEvent: ZEHS_UI's part in every GDI document event on a printer
// DC of this driver, inside the printing application. A record per DC
// keeps the DC's own Strata DEVMODE; once per document (at its start, or at
// the latest on its first page) the graphics module gets the job-level
// escapes.

#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_interface.h"

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID pvIn,
                                                 ULONG cbOut, PVOID pvOut);

// The record of one printer DC, all zero when free.
struct StrataDcRecord {
  LONG serial;    // 0: free; counts up from 1, skipping 0
  LONG useCount;  // events under way on the record; 0 between documents
  HDC dc;
  StrataDevmode dm;
  LONG downloads;  // 0 until the job-level escapes went out
  LONG pages;
  LONG counter3;
  LONG counter4;
  LONG docState;  // -1 at creation and at each start and end of a document
  LONG jobTypeChosen;
  LONG jobTypeShown;
  LONG jobTypeFlags;  // bit 0 document started, 1 asked at start, 2 asked at a reset
  LONG askAtReset;
  WCHAR documentName[256];
  LONG selectPrintProcessor;
  LONG downloadResult;  // 1 until the user cancels
};

// The records in use (for tests: two live DCs keep theirs across documents).
extern "C" ZE_EXPORT int WINAPI StrataDcRecordsInUse();
