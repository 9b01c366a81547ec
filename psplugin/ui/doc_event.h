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

// Leaves the name for the job in the named mapping; TRUE when it is there.
// The mapping and its mutex stay open for the rest of the process's life.
// The pipe route of printers on a server is not offered here: such a job
// carries no application name.
BOOL HandOffApplicationName(HANDLE printer, DWORD job_id);

// Closes the mappings and mutexes kept open, as the end of the application
// process does.
void ReleaseHandedOffNames();
