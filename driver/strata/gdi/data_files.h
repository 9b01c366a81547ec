#pragma once
// The model data as the graphics module reads it: only from the caches the
// user interface writes, under the module lock, re-read when a version in
// the data files changes; and the paper record of a paper id.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

// Makes sure the model's record and the common tables are loaded from the
// caches and current. 0.
int LoadStrataDataFiles(LPCWSTR model);

// The paper record of `paperId` in the model's list (263 and 264 are the
// custom row 256, its sizes the custom limits of `caps`), and its printable
// size in 0.01 mm. FALSE when the list has no such paper.
BOOL FindStrataPaperRecord(const StrataModelCaps* caps, LONG paperId, PaperRow* record, StrataPaperSize* size);
// The paper's printable size less its built-in offsets: low 32 bits the
// width, high 32 bits the length (1/300 inch); 0 when it is not listed.
LONGLONG GetStrataPaperExtent(const StrataModelCaps* caps, SHORT orientation, LONG paperId);
