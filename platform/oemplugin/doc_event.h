#pragma once
// The document events a printer's user-interface module (or a plug-in of
// it) sees in the application that prints, and the filter record by which
// it names the events it wants.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/spooler/printer_interface.h"  // the DOCUMENTEVENT_ codes

// DOCUMENTEVENT_QUERYFILTER's output: room for cElementsAllocated events.
struct DOCEVENT_FILTER {
  UINT cbSize;
  UINT cElementsAllocated;
  UINT cElementsNeeded;
  UINT cElementsReturned;
  DWORD aDocEventCall[1];
};
static_assert(sizeof(DOCEVENT_FILTER) == 20 && offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);
