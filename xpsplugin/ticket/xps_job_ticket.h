#pragma once
// The job information of the job ticket: the PJL job-information lines of
// the job-information module and the density text of the density-
// calibration module, each Base64 in a private string parameter that the
// XPS render filters decode.

#include <string>

#include "driver/common/printschema/schema_doc.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/oemplugin/print_properties.h"
#include "xpsplugin/devmode/xps_devmode.h"

class OemPtProvider;

// Base64 of the bytes up to `count` or the first zero byte, whichever comes first.
std::u16string EncodeBase64Text(const BYTE* data, size_t count);

// The pages per sheet for the job-information request: the N-up count of a
// ticket whose layout is pages per sheet, else 1.
LONG GetTicketPagesPerSheet(printschema::SchemaDoc* sd);

// The module's Base64 answer for the job (kind 2, with the printing
// application); empty when there is none. `moduleBytes` (may be null)
// receives the size the module answered.
std::u16string GetJobInfoPjlText(HANDLE printer, DWORD jobId, LONG pagesPerSheet, DWORD* moduleBytes = nullptr);
// The density module's Base64 text for the job; empty when there is none.
std::u16string GetJobDcsInfoText(HANDLE printer, DWORD jobId);

// The two parameters into a ticket that lacks them (the density first;
// nothing more once it is there).
HRESULT AddJobInfoParameters(printschema::SchemaDoc* sd, HANDLE printer, DWORD jobId, LONG pagesPerSheet,
                             bool stopAfterDcs);

// The ticket text with the job information added: UTF-8 with its byte-order
// mark, in global memory the caller frees; null when the text does not load.
// Without a print core the layer makes its own namespace manager.
HGLOBAL JobTicketAddJobInfo(HANDLE printer, DWORD jobId, LPCWSTR ticket, IPrintCoreHelperUni* core, DWORD* count);

// Event 7's input: the job id (0 when absent) and a new copy of the ticket
// (empty when there is none).
void ReadXpsJobEventProperties(const PrintPropertiesCollection* in, DWORD* jobId, std::u16string* ticket);
// The output collection holding the ticket bytes (taken over on success);
// null, with nothing of it left allocated, when it cannot be made.
PrintPropertiesCollection* MakePrintTicketPropertyCollection(DWORD count, HGLOBAL bytes);
void FreePrintTicketPropertyCollection(PrintPropertiesCollection* collection);

// The DEVMODE-to-ticket conversion's step: for a spooling RAW job whose id
// the part holds.
HRESULT TicketWriteJobInfo(OemPtProvider* p, printschema::SchemaDoc* sd, const OemDevmodePart* part);
