#pragma once
// Storing what a user-paper list dialog left: new papers numbered, changed
// ones written, deleted ones emptied, the order list, count and update
// number of the machine INI rewritten. Each driver module hands a table of
// its list (INI names, id range, record value format, cross-process lock).
//
// The whole store runs under a named mutex, and re-reads the section under
// it before numbering, so two processes storing at once keep both their
// papers: a paper another process stored since the dialog opened stays in
// the list. Nothing is written unless every new paper gets an id of the
// range and every edited record can be written.

#include <string>
#include <vector>

#include "platform/base/types.h"

struct PaperStoreTable {
  // INI names (from the module's own strings): section, "numDefine",
  // "PaperEntry", "Paper%d", "UpdateNo".
  std::u16string section, countKey, entryKey, paperKeyFormat, updateKey;
  WORD firstId, lastId;  // new papers take ids of this range
  size_t recordSize;     // of the edited records
  // The INI value of one record ("%s,%d,..."); false when it cannot be
  // written so that it reads back (a comma or line break in the name).
  bool (*formatRecord)(const BYTE* record, std::u16string& value);
  std::u16string mutexName;  // held across the read-modify-write
};

// What the dialog leaves (its three result blocks) and what it started
// from.
struct PaperListResult {
  // The final list in the dialog's order; a new paper has a negative id.
  std::vector<int> finalIds;
  // Every added or changed record, found by the id at its offset 0 (a new
  // one by its negative id as a signed 16-bit number).
  std::vector<std::vector<BYTE>> edited;
  std::vector<WORD> deleted;
  // The stored papers the dialog was not shown (outside the model's
  // limits): kept, after the dialog's own.
  std::vector<WORD> outside;
  // Every stored id the dialog started from, shown or not.
  std::vector<WORD> startIds;
  // The highest id the process list knew.
  WORD highestId = 0;
};

enum class PaperStoreStatus {
  kStored,
  kNoFreeId,    // a new paper found no free id of the range: nothing written
  kBadRecord,   // an edited record cannot be written: nothing written
  kNotLocked,   // the cross-process lock could not be taken: nothing written
  kWriteFailed,  // the INI refused a write (the list may be partly written)
  kNoMemory      // the caller could not take the memory of the new list: nothing written
};

struct PaperStoreOutcome {
  PaperStoreStatus status = PaperStoreStatus::kNotLocked;
  std::vector<WORD> ids;  // the stored order list
  WORD updateNo = 0;
};

PaperStoreOutcome StorePaperList(LPCWSTR ini, const PaperStoreTable& table, const PaperListResult& result);

// The two record layouts' values: a user paper (90 bytes: id, name of 40
// wide characters, width, length, envelope flag, unit) as
// "%s,%d,%d,%d,%d"; a long paper (128 bytes) as "%s" and its seventeen
// fields from offset 82, each ",%d".
bool FormatUserPaperValue(const BYTE* record, std::u16string& value);
bool FormatLongPaperValue(const BYTE* record, std::u16string& value);
constexpr size_t kUserPaperRecordSize = 90;
constexpr size_t kLongPaperRecordSize = 128;
