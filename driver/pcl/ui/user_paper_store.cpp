/*
 * Writes an edited paper list to the machine INI and then brings the rest of the sheet in line
 * with it. BeginPaperListResult records the papers before the list dialog edits them, and the two
 * Store functions take the finished result. Both kinds of paper share one path, Store, with a flag
 * that picks the table, the query and the reload. The order there matters: file, process list,
 * combo box, DEVMODE, then preview and summary.
 */
#include "driver/pcl/ui/user_paper_store.h"

#include <utility>

#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/paper_lists.h"
#include "driver/pcl/ui/summaries.h"
#include "driver/core/language.h"

namespace {

constexpr WORD kLastUserPaperId = 612, kLastLongPaperId = 656;
constexpr UINT kNoFreeIdText = 1916;

std::u16string ModuleString(UINT id) {
  WCHAR text[64] = {};
  LoadModuleString(id, text, 64);
  return text;
}

// What differs between the two kinds for the shared StorePaperList: INI names, id range, record
// size and value formatter.
PaperStoreTable TableOf(bool longPapers) {
  if (longPapers)
    return {ModuleString(kStrLongPaperSection), ModuleString(kStrLongPaperCount), ModuleString(kStrLongPaperEntry),
            ModuleString(kStrLongPaperKey),     ModuleString(kStrLongPaperUpdate), kFirstLongPaperId,
            kLastLongPaperId,                   kLongPaperRecordSize,              FormatLongPaperValue,
            u"ZEBJ UserDefLong"};
  return {ModuleString(kStrUserPaperSection), ModuleString(kStrUserPaperCount), ModuleString(kStrUserPaperEntry),
          ModuleString(kStrUserPaperKey),     ModuleString(kStrUserPaperUpdate), kFirstUserPaperId,
          kLastUserPaperId,                   kUserPaperRecordSize,              FormatUserPaperValue,
          u"ZEBJ UserDefPaper"};
}

// Both lists take the same operation codes, with filter bits ORed in; only the user paper query
// also needs the strings module.
WORD Query(UiState* s, bool longPapers, WORD operation, WORD* out, WORD id) {
  return longPapers ? QueryLongPaperList(&s->caps, operation, out, id)
                    : QueryUserPaperList(&s->caps, operation, out, id, s->strings);
}

// Asks for the unfiltered count first, which also bounds a filtered list, then for the ids. The
// extra element keeps the buffer non-empty when the count is 0. With 5 papers of which 2 pass the
// filter, 6 slots are made and cut to 2; a return of 0xFFFF gives an empty list.
std::vector<WORD> Ids(UiState* s, bool longPapers, WORD filter) {
  WORD count[2] = {};
  Query(s, longPapers, static_cast<WORD>(1 | kQueryNoFilter), count, 0);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const WORD n = Query(s, longPapers, static_cast<WORD>(2 | filter), ids.data(), 0);
  ids.resize(std::min<size_t>(n == 0xFFFF ? 0 : n, count[0]));
  return ids;
}

PaperStoreStatus Store(HWND window, UiState* s, const PaperListResult& result, bool longPapers) {
  const PaperStoreOutcome o = StorePaperList(MachineIniPath(), TableOf(longPapers), result);
  if (o.status == PaperStoreStatus::kNoFreeId) {
    ShowPageWarning(window, s, kNoFreeIdText);
    return o.status;
  }
  // A failed write still goes on to the refresh, so the lists shown follow what the file now
  // holds. Other statuses return with the sheet untouched.
  if (o.status != PaperStoreStatus::kStored && o.status != PaperStoreStatus::kWriteFailed) return o.status;
  // The process list is rebuilt from the file under the module lock.
  if (longPapers) ReloadLongPaperList();
  else ReloadUserPaperList();
  DriverDevmode& dm = *s->working;
  // A deleted document paper gives way to the model's default.
  FillPaperSizeCombo(window, s);
  // Read only after the combo is filled, since that may have replaced the paper.
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  // User paper ids end where long paper ids begin. A document on a paper of the other kind keeps
  // its size.
  const bool ours = longPapers ? paper >= kFirstLongPaperId : paper >= kFirstUserPaperId && paper < kFirstLongPaperId;
  if (ours) {
    if (!longPapers) {
      WORD envelope = 0;
      Query(s, false, 9 | kQueryNoFilter, &envelope, paper);
      dm.paper264Option.set(static_cast<SHORT>(envelope));
      WCHAR text[64] = {};
      LoadResString(s->strings, envelope ? 2101 : 2100, text, 64);
      if (GetDlgItem(window, 2525)) SetDlgItemTextW(window, 2525, text);
    }
    WORD size[2] = {};
    Query(s, longPapers, 5 | kQueryNoFilter, size, paper);
    // The sizes change places unless the orientation is 1: 1000 and 2000 become width 2000 and
    // length 1000 for landscape.
    if (dm.pub.dmOrientation.get() != 1) std::swap(size[0], size[1]);
    dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
  }
  UpdateLayoutPreview(window, s);
  ShowPaperSizeSummary(window, s);
  // A saved setting without paper information is not affected by this change.
  if (DriverSettingHasPaperInfo(s)) MarkDriverSettingModified(window, s);
  return o.status;
}

}  // namespace

void BeginPaperListResult(UiState* s, bool longPapers, PaperListResult& r) {
  r.startIds = Ids(s, longPapers, kQueryNoFilter);
  r.outside = Ids(s, longPapers, kQueryInvertFilter);
  r.highestId = Query(s, longPapers, 11, nullptr, 0);
  // 0xFFFF stands for no id, so the first id of the range is used in its place.
  if (r.highestId == 0xFFFF) r.highestId = longPapers ? kFirstLongPaperId : kFirstUserPaperId;
}

PaperStoreStatus StoreUserPaperList(HWND window, UiState* s, const PaperListResult& r) { return Store(window, s, r, false); }
PaperStoreStatus StoreLongPaperList(HWND window, UiState* s, const PaperListResult& r) { return Store(window, s, r, true); }
