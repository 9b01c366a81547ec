/*
 * Holds the working copy of the watermark records between the INI and the DEVMODE part, with entry
 * 0 reserved for None so that a selection of 0 means no watermark. The first Open fills the list
 * and each Open takes a snapshot, which Accept drops and Cancel puts back. Apply writes the
 * records and clears the loaded flag, so the next Open reads them and the DEVMODE selection
 * afresh.
 */
#include "psplugin/ui/ps_watermark_list.h"

#include <utility>

PsWatermarkList::PsWatermarkList(std::u16string ini, const PsWatermarkRecord& none)
    : ini_(std::move(ini)), entries_{none} {}

bool PsWatermarkList::Open(const PsOemDevmode& dm) {
  bool ok = true;
  if (!loaded_) {
    std::vector<PsWatermarkRecord> records;
    ok = LoadPsWatermarkRecords(ini_, records);
    entries_.resize(1);
    entries_.insert(entries_.end(), records.begin(), records.end());
    loaded_ = true;
    selection_ = dm.watermarkIndex.get();
  }
  snapshot_.assign(entries_.begin() + 1, entries_.end());
  // Taken before the range check below, so Cancel has to check the stored index against the count
  // itself.
  snapshotSelection_ = selection_;
  if (selection_ > count()) selection_ = 0;
  edit_ = entries_[selection_];
  if (selection_ == 0) edit_.text[0] = u'\0';
  return ok;
}

void PsWatermarkList::Accept(PsOemDevmode& dm) {
  snapshot_.clear();
  StorePsWatermarkInDevmode(dm, entries_[selection_], selection_);
  savedFirstPageOnly_ = entries_[0].firstPageOnly;
  savedBackground_ = entries_[0].background;
}

void PsWatermarkList::Cancel() {
  entries_.resize(1);
  entries_.insert(entries_.end(), snapshot_.begin(), snapshot_.end());
  snapshot_.clear();
  selection_ = snapshotSelection_ <= count() ? snapshotSelection_ : 0;
  entries_[0].firstPageOnly = savedFirstPageOnly_;
  entries_[0].background = savedBackground_;
}

bool PsWatermarkList::Apply() {
  if (!loaded_) return true;
  const std::vector<PsWatermarkRecord> records(entries_.begin() + 1, entries_.end());
  const bool ok = SavePsWatermarkRecords(ini_, records);
  entries_.resize(1);
  loaded_ = false;
  return ok;
}

bool PsWatermarkList::Add(const PsWatermarkRecord& record) {
  if (count() >= kMaxPsWatermarks) return false;
  entries_.push_back(record);
  return true;
}

void PsWatermarkList::Replace(DWORD index, const PsWatermarkRecord& record) {
  if (index >= 1 && index <= count()) entries_[index] = record;
}

void PsWatermarkList::Remove(DWORD index) {
  if (index < 1 || index > count()) return;
  entries_.erase(entries_.begin() + index);
  // Indexes above the removed one shift down: with 3 selected, removing 2 makes the selection 2,
  // still the same record.
  if (selection_ == index)
    selection_ = 0;
  else if (selection_ > index)
    --selection_;
}
