#pragma once
// The documents whose name a driver replaced for the spooler between
// STARTDOC and STARTDOCPOST: 32 slots per module, each with the
// application's DOCINFOW, its own name pointer and the replacement block.

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/memory.h"
#include "platform/spooler/printer_interface.h"

// The DOCINFOW's name becomes the locked `replacement`, which the slot then
// owns; false (nothing changed, the block still the caller's) when every
// slot is taken.
bool ReplaceDocumentName(HANDLE printer, HDC dc, DOCINFOW* doc, ze::GlobalBlock& replacement);
// Puts the application's own name pointer back and frees the replacement.
// `docStillValid` false: the DOCINFOW is gone (DELETEDC without
// STARTDOCPOST), so only the block is freed.
void ReleaseDocumentName(HANDLE printer, HDC dc, bool docStillValid);
