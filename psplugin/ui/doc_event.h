#pragma once
// The user-interface plug-in's document events: at the start of each
// document it hands the application's name to the rendering side.

#include <string>

#include "platform/base/types.h"
#include "platform/oemplugin/doc_event.h"

typedef struct HDC__* HDC;

// The DocumentEvent call: the filter lists STARTDOCPOST, CREATEDCPRE is
// answered 1, STARTDOCPOST hands the name over. Always S_OK.
HRESULT HandlePsDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG in_size, PVOID in, ULONG out_size, PVOID out,
                              ULONG* result);

// The name of the application that prints, as the job-information module
// gives it (its name, else its executable's), at most 60 characters.
std::u16string PrintingApplicationName(HANDLE printer);

// Leaves the name for the job in the named mapping, or, for a server's job
// that is not RAW and whenever the mapping cannot be made, starts the relay
// the capability value COLORAPEXE names (a bare name in the driver's
// folder) to write it into the rendering side's pipe. TRUE when the name is
// in the mapping or the relay runs. The mapping and its mutex stay open for
// the rest of the process's life.
BOOL HandOffApplicationName(HANDLE printer, DWORD job_id);

// Closes the mappings and mutexes kept open, as the end of the application
// process does.
void ReleaseHandedOffNames();
