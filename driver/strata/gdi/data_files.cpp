/*
 * Loads a model's data and answers paper queries from its capabilities. A model lists its papers
 * as row numbers into one shared table, and both queries walk that list through ListCount and
 * ListRow. Paper ids 263 and 264 have no lookup of their own: they are searched as 256, the custom
 * row.
 */
#include "driver/strata/gdi/data_files.h"

#include <cstring>
#include <string>

#include "driver/core/model_data.h"
#include "driver/strata/modeldata/strata_data_check.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"

namespace {

// A row number outside the shared table gives null, so callers must test each row before reading
// it.
const PaperRow* ListRow(const StrataModelCaps* caps, LONG entry) {
  const DWORD r = caps->papers.rows[entry].get();
  return r < kMaxPapers ? &StrataPaperRows()[r] : nullptr;
}
LONG ListCount(const StrataModelCaps* caps) {
  // The count is capped at the table size; a negative one passes through and simply makes the
  // loops run zero times.
  const LONG n = caps->papers.count.get();
  return n < static_cast<LONG>(kMaxPapers) ? n : static_cast<LONG>(kMaxPapers);
}

}  // namespace

int LoadStrataDataFiles(LPCWSTR model) {
  LoadStrataModelData(model, nullptr, FALSE);
  // The graphics module reads the model only from the caches the user
  // interface writes: a model without one is reported before the device
  // fails.
  if (model && *model && !StrataFindModelCaps(model)) {
    std::u16string cache = DataItemCachePath(model, u"DefaultFile");
    // Keeps only the file name. Without a backslash, find_last_of returns npos, and adding 1 wraps
    // to 0, which keeps the whole string.
    cache = cache.substr(cache.find_last_of(u'\\') + 1);
    ReportStrataDataFault((cache.empty() ? std::u16string(u"the model cache") : cache) +
                          u": no readable model data (model " + model + u")");
  }
  return 0;
}

// Takes the first listed row with the id. The record is meaningful only on TRUE, since a custom
// size without limits fails after part of it has been written.
BOOL FindStrataPaperRecord(const StrataModelCaps* caps, LONG paperId, PaperRow* record, StrataPaperSize* size) {
  if (!caps || !record) return FALSE;
  const LONG asked = paperId;
  if (paperId == 263 || paperId == 264) paperId = 256;
  const PaperRow* found = nullptr;
  for (LONG i = 0; i < ListCount(caps) && !found; ++i) {
    const PaperRow* r = ListRow(caps, i);
    if (r && r->paperId.get() == paperId) found = r;
  }
  if (!found) return FALSE;
  std::memset(record, 0, sizeof *record);
  record->paperId = found->paperId;
  record->nameId = found->nameId;
  std::memcpy(reinterpret_cast<BYTE*>(record) + 134, reinterpret_cast<const BYTE*>(found) + 134, 50);
  if (paperId == 256) {
    // The custom row's sizes are the largest the model takes.
    const SizeLimits* limits = StrataGetCustomSizeLimits(caps);
    if (!limits) return FALSE;
    BYTE* b = reinterpret_cast<BYTE*>(record);
    record->width.set(static_cast<WORD>(limits->maxWidthDots.get()));
    record->height.set(static_cast<WORD>(limits->maxHeightDots.get()));
    // Margins come off both sides: a limit of 5000 dots with a margin of 50 leaves 4900.
    record->portrait.width.set(static_cast<WORD>(limits->maxWidthDots.get() - 2 * record->portrait.marginX.get()));
    record->portrait.height.set(static_cast<WORD>(limits->maxHeightDots.get() - 2 * record->portrait.marginY.get()));
    // Bytes 144 to 160 are repeated 18 bytes further on, so the two blocks hold the same values.
    std::memcpy(b + 162, b + 144, 8);
    std::memcpy(b + 170, b + 152, 8);
    b[178] = b[160];
    // A request for 256 itself is answered as 264.
    record->paperId.set(asked == 263 ? 263 : 264);
    record->attributes.set(asked == 263 ? 1 : 7);
  }
  if (size) {
    size->paperId = record->paperId.get();
    // Multiplying before dividing keeps the precision: 300 dots become 2540.
    size->printableWidth = static_cast<SHORT>(record->portrait.width.get()) * 254 / 30;
    size->printableLength = static_cast<SHORT>(record->portrait.height.get()) * 254 / 30;
  }
  return TRUE;
}

LONGLONG GetStrataPaperExtent(const StrataModelCaps* caps, SHORT orientation, LONG paperId) {
  if (!caps) return 0;
  if (paperId == 263 || paperId == 264) paperId = 256;
  // The built-in offsets of the printable area are none: the extent is the
  // record's own pair.
  LONGLONG result = 0;
  for (LONG i = 0; i < ListCount(caps); ++i) {
    const PaperRow* r = ListRow(caps, i);
    if (!r || r->paperId.get() != paperId) continue;
    const PrintableArea& a = orientation == 1 ? r->portrait : r->landscape;
    const LONG x = static_cast<SHORT>(a.marginX.get()), y = static_cast<SHORT>(a.marginY.get());
    // X fills the low half and y the high half: margins 50 and 60 give 0x0000003C00000032. The
    // ULONG cast stops a negative x from spreading into y. The loop runs on, so the last matching
    // row wins; no match gives 0.
    result = static_cast<LONGLONG>(static_cast<ULONG>(x)) | (static_cast<LONGLONG>(y) << 32);
  }
  return result;
}
