#pragma once
// The printer's forms against the model's papers: the sheet's form paper
// list, the process's user paper table made from it, and the core driver's
// capability arrays they are read from.

#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/modeldata/xps_layout.h"

// One form of the core driver, paired with a model paper id (a user id from
// 356 when the model lacks it).
struct XpsFormPaperEntry {
  ze::Le16 formId;   // DC_PAPERS
  ze::Le16 paperId;
  ze::Le16 width;    // 0.1 mm, the low 16 bits of DC_PAPERSIZE
  ze::Le16 height;
  ze::LeText<64> name;
};
static_assert(sizeof(XpsFormPaperEntry) == 136);
static_assert(offsetof(XpsFormPaperEntry, paperId) == 2 && offsetof(XpsFormPaperEntry, name) == 8);

constexpr WORD kFirstUserPaperId = 356;

// DeviceCapabilitiesW for the printer's name, port and DEVMODE: the count
// into *count, the elements into a zero-filled fixed global block of
// count x elementSize bytes (the caller frees it); null when the count is
// -1 or the block cannot be had.
HGLOBAL GetDeviceCapabilityArray(const PRINTER_INFO_2W* info, WORD capability, DWORD* count, DWORD elementSize);

// The core driver's forms in its order, each named and numbered after the
// first model paper of the same name (any case), else the next user id and
// its own name; a fixed global block the caller frees, its entry count in
// *count. Null when the printer information or a capability array cannot be
// had.
HGLOBAL MakeFormPaperList(HANDLE printer, const XpsModelCaps* caps, DWORD* count);

// Replaces the process's user paper table by the entries of `list` whose
// paper id is above 355: {u16 highest id (at least 356), u16 count}, then
// 138-byte rows {id, name, width, height, 0, 2}. The previous table is
// freed; when the new one cannot be allocated there is none.
void PublishUserPaperTable(const XpsFormPaperEntry* list, DWORD count);

// Frees the process's user paper table, if any (the module's unload).
void FreeUserPaperTable();
