#pragma once
// The watermark list a document sheet holds while it is open: the None
// entry first, then up to 16 watermarks of the plug-in INI. The Watermarks
// dialog works on it between a snapshot (taken when it opens) and OK or
// Cancel; the INI is written only when the sheet is applied.

#include <string>
#include <vector>

#include "psplugin/ui/ps_watermark_records.h"

class PsWatermarkList {
 public:
  // The None entry's defaults (its text and font name by language) and the
  // INI the list lives in.
  PsWatermarkList(std::u16string ini, const PsWatermarkRecord& none);

  // The dialog opens: the list is read once per sheet session, the
  // selection taken from the DEVMODE part (none when above the count); the
  // snapshot is taken every time. The edit buffer gets the selected entry
  // (an empty text for None). False when the INI could not be read whole.
  bool Open(const PsOemDevmode& dm);
  // OK: the selected entry into the DEVMODE part; the None entry's flags
  // are kept for the next Cancel.
  void Accept(PsOemDevmode& dm);
  // Cancel: the list, count and selection as they were when the dialog
  // opened; the None entry's flags as of the last OK.
  void Cancel();
  // Apply of the sheet: the list into the INI when it was read, then read
  // again at the next opening. False when a write failed.
  bool Apply();

  // False (nothing added) when 16 watermarks are listed.
  bool Add(const PsWatermarkRecord& record);
  void Replace(DWORD index, const PsWatermarkRecord& record);
  // Removes watermark `index` (1..count); the later ones move up.
  void Remove(DWORD index);

  DWORD count() const { return static_cast<DWORD>(entries_.size() - 1); }
  DWORD selection() const { return selection_; }
  void select(DWORD index) { selection_ = index <= count() ? index : 0; }
  const PsWatermarkRecord& entry(DWORD index) const { return entries_[index]; }
  PsWatermarkRecord& entry(DWORD index) { return entries_[index]; }
  // The watermark font file the dialogs list and resolve fonts from.
  std::u16string fontFile;
  // The numeric edit's last valid text.
  WCHAR numberText[12] = {};
  PsWatermarkRecord& none() { return entries_[0]; }
  PsWatermarkRecord& edit() { return edit_; }
  const PsWatermarkRecord& edit() const { return edit_; }
  bool loaded() const { return loaded_; }

 private:
  std::u16string ini_;
  std::vector<PsWatermarkRecord> entries_;  // [0] the None entry
  PsWatermarkRecord edit_{};
  DWORD selection_ = 0;
  bool loaded_ = false;
  std::vector<PsWatermarkRecord> snapshot_;
  DWORD snapshotSelection_ = 0;
  BYTE savedFirstPageOnly_ = 0;
  WORD savedBackground_ = 0;
};
