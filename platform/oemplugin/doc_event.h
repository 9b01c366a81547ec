#pragma once
// The document events a printer's user-interface module (or a plug-in of
// it) sees in the application that prints, and the filter record by which
// it names the events it wants.

#include <cstddef>

#include "platform/base/types.h"

#define DOCUMENTEVENT_CREATEDCPRE 1u
#define DOCUMENTEVENT_CREATEDCPOST 2u
#define DOCUMENTEVENT_RESETDCPRE 3u
#define DOCUMENTEVENT_RESETDCPOST 4u
#define DOCUMENTEVENT_STARTDOC 5u
#define DOCUMENTEVENT_STARTPAGE 6u
#define DOCUMENTEVENT_ENDPAGE 7u
#define DOCUMENTEVENT_ENDDOC 8u
#define DOCUMENTEVENT_ABORTDOC 9u
#define DOCUMENTEVENT_DELETEDC 10u
#define DOCUMENTEVENT_ESCAPE 11u
#define DOCUMENTEVENT_ENDDOCPOST 12u
#define DOCUMENTEVENT_STARTDOCPOST 13u
#define DOCUMENTEVENT_QUERYFILTER 14u

// DOCUMENTEVENT_QUERYFILTER's output: room for cElementsAllocated events.
struct DOCEVENT_FILTER {
  UINT cbSize;
  UINT cElementsAllocated;
  UINT cElementsNeeded;
  UINT cElementsReturned;
  DWORD aDocEventCall[1];
};
static_assert(sizeof(DOCEVENT_FILTER) == 20 && offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);
