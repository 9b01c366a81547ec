#include "driver/strata/ui/paper_feed.h"

#include <algorithm>
#include <utility>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/summaries.h"
#include "platform/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kFitToPage = 611, kOutputLabel = 612, kOutputList = 613, kCoverPrint = 621, kCoverTray = 623,
              kCoverMedia = 625, kSwitchA = 631, kFeedBit0 = 632, kFeedBit3 = 635, kSwitchB = 641, kLongEdge = 642,
              kFeedBit2 = 643, kUserPapers = 650, kDefaults = 20, kHelpButton = 50;
constexpr WORD kChangePaper = 1, kChangeFeed = 9, kChangeCoverTray = 14, kChangeCoverMedia = 15,
               kChangeCoverPrint = 16, kChangeCoverAgainstFeed = 17;
constexpr UINT kRangeFull = 1916, kNotStored = 1918;

const StrataItemText kTexts[] = {{610, 4800}, {611, 4801}, {612, 5307}, {620, 4400},  {621, 4213}, {622, 2317},
                                 {624, 2306}, {630, 9701}, {633, 9703}, {634, 2307},  {631, 4002}, {632, 7808},
                                 {635, 4803}, {640, 10900}, {641, 10901}, {642, 2313}, {643, 10902}, {650, 10003},
                                 {20, 2207},  {50, 2209},  {IDOK, 2210}, {IDCANCEL, 2211}, {-1, 0}};

const ContextHelpId kHelp[] = {{610, 5040}, {611, 5040}, {612, 5040}, {613, 5040}, {620, 5048}, {621, 5048},
                               {622, 5021}, {623, 5021}, {624, 5022}, {625, 5022}, {630, 5042}, {631, 5042},
                               {632, 5043}, {635, 5043}, {640, 5045}, {641, 5045}, {642, 5044}, {643, 5049},
                               {650, 5046}, {20, 5027},  {50, 5047},  {1, 5011},   {2, 5012},   {0, 0}};

struct Context {
  StrataUiState* state;
  StrataDevmode cancelCopy;
  bool papersStored = false;  // a user paper list written while the dialog was open
};

Context* ContextOf(HWND dialog) { return reinterpret_cast<Context*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
bool A3Printer(const StrataUiState* s) { return (s->caps.flags.get() & kCapA3Printer) != 0; }

void ShowCoverControls(HWND dialog, StrataUiState* s) {
  const bool on = s->working->coverPrint.get() != 0;
  for (int id = 622; id <= 625; ++id) StrataShowItem(dialog, id, on);
}

void ShowOutputControls(HWND dialog, StrataUiState* s) {
  StrataFillOutputPaperCombo(dialog, s, kOutputList);
  StrataShowItem(dialog, kOutputLabel, true);
  StrataShowItem(dialog, kOutputList, true);
}

SHORT CoverTrayOfList(HWND dialog, StrataUiState* s) {
  const LRESULT row = StrataSelectedData(dialog, kCoverTray);
  return row < 0 ? s->working->coverSource.get() : StrataGetPaperSourceId(&s->caps, static_cast<LONG>(row));
}

SHORT CoverMediaOfList(HWND dialog, StrataUiState* s) {
  const LRESULT k = StrataSelectedData(dialog, kCoverMedia);
  const std::vector<LONG> media = StrataBuildMediaTypeList(s);
  if (k < 0 || k >= static_cast<LRESULT>(media.size())) return s->working->coverPrintThick.get();
  return static_cast<SHORT>(StrataGetMediaTypeId(&s->caps, media[static_cast<size_t>(k)]));
}

// A change offered with the current values but one; refused, the working
// DEVMODE is exactly what it was before the change began.
bool Offer(HWND dialog, StrataUiState* s, const StrataDevmode& before, WORD kind, DWORD detail,
           const StrataProposal& p) {
  if (StrataOffer(dialog, s, kind, detail, p)) return true;
  *s->working = before;
  return false;
}

void OnFitToPage(HWND dialog, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const StrataDevmode before = dm;
  dm.fitPageFlags.set(dm.fitPageFlags.get() ^ 1u);
  const bool on = dm.fitPageFlags.get() & 1u;
  const StrataProposal p = StrataCurrentProposal(s);
  if (Offer(dialog, s, before, kChangePaper, static_cast<DWORD>(on ? dm.fitPaperSize.get() : dm.pub.dmPaperSize.get()), p))
    StrataRefreshPaperFeedDlg(dialog, s);
  StrataCheckItem(dialog, kFitToPage, (dm.fitPageFlags.get() & 1u) != 0);
  ShowOutputControls(dialog, s);
}

void OnOutputPaper(HWND dialog, StrataUiState* s) {
  const LRESULT id = StrataSelectedData(dialog, kOutputList);
  if (id < 0) return;
  const StrataDevmode before = *s->working;
  StrataProposal p = StrataCurrentProposal(s);
  p.output = static_cast<LONG>(id);
  if (Offer(dialog, s, before, kChangePaper, static_cast<DWORD>(id), p)) {
    s->working->fitPaperSize.set(static_cast<LONG>(id));
    StrataRefreshPaperFeedDlg(dialog, s);
  } else {
    StrataFillOutputPaperCombo(dialog, s, kOutputList);
  }
}

void OnCoverPrint(HWND dialog, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const StrataDevmode before = dm;
  const SHORT next = dm.coverPrint.get() ? 0 : 1;
  if (A3Printer(s)) {
    s->changeCode = (static_cast<DWORD>(next) << 16) | kChangeCoverPrint;
    if (StrataCheckCoverPrintConflict(dialog, s, next, (dm.paperCheckFlags.get() & 0x2) ? 1 : 0) == 1) dm.coverPrint.set(next);
    StrataCheckItem(dialog, kLongEdge, (dm.paperCheckFlags.get() & 0x2) != 0);
  } else {
    dm.coverPrint.set(next);
  }
  ShowCoverControls(dialog, s);
  StrataCheckItem(dialog, kCoverPrint, dm.coverPrint.get() != 0);
  if (!dm.coverPrint.get()) return;
  const SHORT tray = CoverTrayOfList(dialog, s);
  StrataProposal p = StrataCurrentProposal(s);
  p.source = tray;
  p.media = CoverMediaOfList(dialog, s);
  if (Offer(dialog, s, before, kChangeCoverPrint, static_cast<WORD>(tray), p)) {
    StrataRefreshPaperFeedDlg(dialog, s);
  } else {
    ShowCoverControls(dialog, s);
    StrataCheckItem(dialog, kCoverPrint, false);
  }
}

void OnCoverTray(HWND dialog, StrataUiState* s) {
  const SHORT tray = CoverTrayOfList(dialog, s);
  const StrataDevmode before = *s->working;
  StrataProposal p = StrataCurrentProposal(s);
  p.source = tray;
  p.media = CoverMediaOfList(dialog, s);
  if (Offer(dialog, s, before, kChangeCoverTray, static_cast<WORD>(tray), p)) {
    s->working->coverSource.set(tray);
    StrataRefreshPaperFeedDlg(dialog, s);
  } else {
    StrataFillPaperSourceCombo(dialog, s, s->modules.strings, 1);
  }
}

void OnCoverMedia(HWND dialog, StrataUiState* s) {
  const SHORT media = CoverMediaOfList(dialog, s);
  const StrataDevmode before = *s->working;
  StrataProposal p = StrataCurrentProposal(s);
  p.source = CoverTrayOfList(dialog, s);
  p.media = media;
  if (Offer(dialog, s, before, kChangeCoverMedia, static_cast<WORD>(media), p)) {
    s->working->coverPrintThick.set(media);
    StrataRefreshPaperFeedDlg(dialog, s);
  } else {
    StrataFillMediaTypeCombo(dialog, s, 1);
  }
}

void OnLongEdge(HWND dialog, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const WORD was = dm.paperCheckFlags.get();
  const WORD next = static_cast<WORD>(was ^ 0x2);
  const StrataDevmode before = dm;
  StrataProposal p = StrataCurrentProposal(s);
  p.feed = next;
  if (Offer(dialog, s, before, kChangeFeed, next, p)) {
    s->changeCode = (static_cast<DWORD>((was & 0x2) ? 1 : 0) << 16) | kChangeCoverAgainstFeed;
    if (StrataCheckCoverPrintConflict(dialog, s, dm.coverPrint.get(), (next & 0x2) ? 1 : 0) == 1) {
      dm.paperCheckFlags.set(static_cast<WORD>(dm.paperCheckFlags.get() ^ 0x2));
      ShowCoverControls(dialog, s);
      StrataCheckItem(dialog, kCoverPrint, dm.coverPrint.get() != 0);
    }
    StrataRefreshPaperFeedDlg(dialog, s);
  }
  StrataCheckItem(dialog, kLongEdge, (dm.paperCheckFlags.get() & 0x2) != 0);
}

void Toggle(HWND dialog, ze::LeI16& word, int id) {
  word.set(word.get() ? 0 : 1);
  StrataCheckItem(dialog, id, word.get() != 0);
}

void ToggleFeedBit(HWND dialog, StrataUiState* s, WORD bit, int id) {
  StrataDevmode& dm = *s->working;
  dm.paperCheckFlags.set(static_cast<WORD>(dm.paperCheckFlags.get() ^ bit));
  StrataCheckItem(dialog, id, (dm.paperCheckFlags.get() & bit) != 0);
}

void OnOk(HWND dialog, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT data = StrataSelectedData(dialog, kOutputList);
  const LONG paper = data < 0 ? dm.fitPaperSize.get() : static_cast<LONG>(data);
  dm.fitPaperSize.set(paper);
  WORD size[2] = {};
  if (paper == 256 || paper == 263 || paper == 264) {
    size[0] = static_cast<WORD>(dm.customWidth.get());
    size[1] = static_cast<WORD>(dm.customLength.get());
  } else if (paper < kStrataHighestBuiltInPaper) {
    const LONG row = StrataFindPaperSizeIndex(&s->caps, paper);
    StrataGetPaperDimensions(&s->caps, row >= 0 ? row : static_cast<LONG>(s->caps.papers.defaultIndex.get()), size);
  } else {
    UserPaperRecord r{};
    if (StrataQueryUserPaperList(&s->caps, 7 | kStrataQueryNoFilter, &r, static_cast<WORD>(paper), nullptr) != -1) {
      size[0] = r.width.get();
      size[1] = r.length.get();
    }
  }
  dm.defaultPaperWidth.set(static_cast<SHORT>(size[0]));
  dm.defaultPaperLength.set(static_cast<SHORT>(size[1]));
  const bool envelope = StrataIsEnvelopePaper(&s->caps, paper, dm.paperKind.get() != 0) != 0;
  dm.fitPageFlags.set(envelope ? (dm.fitPageFlags.get() | 0x10u) : (dm.fitPageFlags.get() & ~0x10u));
  StrataMarkDriverSettingModified(dialog, s);
  dm.coverSource.set(CoverTrayOfList(dialog, s));
  dm.coverPrintThick.set(CoverMediaOfList(dialog, s));
  EndDialog(dialog, IDOK);
}

WORD QueryLoadedList(const UserPaperRequest& q, WORD operation, WORD* out, WORD paperId) {
  return QueryUserPaperBlock(StrataUserPaperList(), q.limits, operation, out, paperId, q.strings);
}

std::u16string ModuleString(UINT id) {
  WCHAR text[64] = {};
  LoadModuleString(id, text, 64);
  return text;
}

void OnUserPapers(HWND dialog, Context* x) {
  StrataUiState* s = x->state;
  PaperListResult result;
  StrataBeginPaperListResult(s, result);
  UserPaperRequest q;
  q.caps = nullptr;
  q.query = QueryLoadedList;
  q.limits = StrataGetCustomSizeLimits(&s->caps);
  q.strings = s->modules.strings;
  q.maxPapers = static_cast<WORD>(kStrataListedUserPapers);
  q.result = &result;
  q.envelopes = StrataFindPaperSizeIndex(&s->caps, 264) >= 0;
  q.widerThanLong = (s->caps.flags.get() & kCapWideUserDefinePaper) != 0;
  q.strataForm = true;
  const LONG rows = std::min<LONG>(s->caps.papers.count.get(), kMaxPapers);
  for (LONG r = 0; r < rows; ++r) {
    WCHAR name[128] = {};
    StrataFormatPaperSizeName(&s->caps, r, name, sizeof name, 0, 0, FALSE, nullptr);
    q.modelPaperNames.push_back(name);
  }
  const INT_PTR answer = ResDialogBox(s->modules.dialogs, 2000, dialog, DialogDm_UdefPaper, reinterpret_cast<LPARAM>(&q));
  if (answer != IDOK) return;
  const PaperStoreStatus stored = StrataCommitUserPapers(dialog, s, result);
  if (stored == PaperStoreStatus::kStored || stored == PaperStoreStatus::kWriteFailed) x->papersStored = true;
  StrataRefreshPaperFeedDlg(dialog, s);
}

INT_PTR Command(HWND dialog, Context* x, int id, int code) {
  StrataUiState* s = x->state;
  StrataDevmode& dm = *s->working;
  if (code == CBN_SELCHANGE) {
    if (id == kOutputList) OnOutputPaper(dialog, s);
    else if (id == kCoverTray) OnCoverTray(dialog, s);
    else if (id == kCoverMedia) OnCoverMedia(dialog, s);
    return FALSE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kFitToPage: OnFitToPage(dialog, s); break;
    case kCoverPrint: OnCoverPrint(dialog, s); break;
    case kSwitchA: Toggle(dialog, dm.autoTray, id); break;
    case kSwitchB: Toggle(dialog, dm.mpfIsManual, id); break;
    case kFeedBit0: ToggleFeedBit(dialog, s, 0x1, id); break;
    case kFeedBit2: ToggleFeedBit(dialog, s, 0x4, id); break;
    case kFeedBit3: ToggleFeedBit(dialog, s, 0x8, id); break;
    case kLongEdge: OnLongEdge(dialog, s); break;
    case kUserPapers: OnUserPapers(dialog, x); break;
    case kDefaults:
      StrataResetPaperFeedDefaults(s, kStrataModelSource);
      StrataRefreshPaperFeedDlg(dialog, s);
      break;
    case kHelpButton: HtmlHelpW(dialog, StrataHelpFilePath(), HH_HELP_CONTEXT, 5023); break;
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL:
      // The conflict dialog may have changed more than this dialog's own
      // fields; all of it goes back. A stored user paper list stays stored,
      // so the document paper follows it again.
      dm = x->cancelCopy;
      if (x->papersStored) StrataFollowStoredUserPapers(dialog, s);
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default: break;
  }
  return FALSE;
}

}  // namespace

PaperStoreTable StrataUserPaperTable() {
  return {ModuleString(kStrUserPaperSection), ModuleString(kStrUserPaperCount), ModuleString(kStrUserPaperEntry),
          ModuleString(kStrUserPaperKey),     ModuleString(kStrUserPaperUpdate), kStrataFirstUserPaperId,
          kStrataLastUserPaperId,             kUserPaperRecordSize,              FormatUserPaperValue,
          u"ZEHS UserDefPaper"};
}

void StrataBeginPaperListResult(StrataUiState* s, PaperListResult& r) {
  auto ids = [&](WORD filter) {
    WORD count[2] = {};
    StrataQueryUserPaperList(&s->caps, 1 | kStrataQueryNoFilter, count, 0, nullptr);
    std::vector<WORD> out(static_cast<size_t>(count[0]) + 1, 0);
    const SHORT n = StrataQueryUserPaperList(&s->caps, static_cast<WORD>(2 | filter), out.data(), 0, nullptr);
    out.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), count[0]));
    return out;
  };
  r.startIds = ids(kStrataQueryNoFilter);
  r.outside = ids(kStrataQueryOutside);
  // The dialog lists the first 32 papers within the limits; any further
  // ones are kept as the papers it does not show.
  const std::vector<WORD> inside = ids(0);
  if (inside.size() > kStrataListedUserPapers)
    r.outside.insert(r.outside.end(), inside.begin() + kStrataListedUserPapers, inside.end());
  const SHORT highest = StrataQueryUserPaperList(&s->caps, 11, nullptr, 0, nullptr);
  r.highestId = highest < static_cast<SHORT>(kStrataHighestBuiltInPaper) ? kStrataHighestBuiltInPaper
                                                                          : static_cast<WORD>(highest);
}

PaperStoreStatus StrataCommitUserPapers(HWND dialog, StrataUiState* s, const PaperListResult& result) {
  // The new list's memory first: without it nothing is written.
  const size_t records = result.finalIds.size() + result.outside.size();
  ze::GlobalBlock reserve(
      GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(UserPaperHeader) + records * sizeof(UserPaperRecord)));
  if (!reserve) {
    MessageBoxW(dialog, StrataString(s, kNotStored, 256).c_str(), nullptr, MB_OK | MB_ICONWARNING);
    return PaperStoreStatus::kNoMemory;
  }
  const PaperStoreOutcome o = StorePaperList(MachineIniPath(), StrataUserPaperTable(), result);
  reserve.reset();
  if (o.status == PaperStoreStatus::kNoFreeId) {
    MessageBoxW(dialog, StrataString(s, kRangeFull, 256).c_str(), nullptr, MB_OK | MB_ICONWARNING);
    return o.status;
  }
  if (o.status != PaperStoreStatus::kStored && o.status != PaperStoreStatus::kWriteFailed) {
    MessageBoxW(dialog, StrataString(s, kNotStored, 256).c_str(), nullptr, MB_OK | MB_ICONWARNING);
    return o.status;
  }
  RefreshUserPaperList();
  StrataFollowStoredUserPapers(dialog, s);
  StrataUpdateLayoutPreview(dialog, s);
  StrataShowPaperSizeSummary(dialog, s);
  if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(dialog, s);
  return o.status;
}

void StrataFollowStoredUserPapers(HWND dialog, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  // A paper no longer offered (a deleted user paper) gives way to the default.
  StrataFillPaperSizeCombo(dialog, s);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  if (StrataFindPaperSizeIndex(&s->caps, paper) == -2) {
    WORD envelope = 0, size[2] = {};
    StrataQueryUserPaperList(&s->caps, 9 | kStrataQueryNoFilter, &envelope, paper, nullptr);
    StrataQueryUserPaperList(&s->caps, 5 | kStrataQueryNoFilter, size, paper, nullptr);
    if (dm.pub.dmOrientation.get() != 1) std::swap(size[0], size[1]);
    dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    dm.userDefPaper.set(envelope ? 1 : 0);
    if (GetDlgItem(dialog, 2525)) SetDlgItemTextW(dialog, 2525, StrataString(s, envelope ? 2101 : 2100, 96).c_str());
  }
}

void StrataRefreshPaperFeedDlg(HWND dialog, StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  StrataCheckItem(dialog, kFitToPage, (dm.fitPageFlags.get() & 1u) != 0);
  ShowOutputControls(dialog, s);
  StrataCheckItem(dialog, kCoverPrint, dm.coverPrint.get() != 0);
  ShowCoverControls(dialog, s);
  StrataFillPaperSourceCombo(dialog, s, s->modules.strings, 1);
  StrataFillMediaTypeCombo(dialog, s, 1);
  StrataCheckItem(dialog, kSwitchA, dm.autoTray.get() != 0);
  StrataCheckItem(dialog, kFeedBit0, (dm.paperCheckFlags.get() & 0x1) != 0);
  StrataCheckItem(dialog, kFeedBit3, (dm.paperCheckFlags.get() & 0x8) != 0);
  StrataCheckItem(dialog, kFeedBit2, (dm.paperCheckFlags.get() & 0x4) != 0);
  StrataShowItem(dialog, kLongEdge, A3Printer(s));
  if (A3Printer(s)) StrataCheckItem(dialog, kLongEdge, (dm.paperCheckFlags.get() & 0x2) != 0);
  StrataCheckItem(dialog, kSwitchB, dm.mpfIsManual.get() != 0);
}

INT_PTR CALLBACK StrataPaperFeedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Context* x = ContextOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<StrataUiState*>(lparam);
      if (!s || !s->working) return FALSE;
      x = new Context{s, *s->working};
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(x));
      const std::u16string title = StrataString(s, 9701, 512);
      if (!title.empty()) SetWindowTextW(dialog, title.c_str());
      StrataSetItemTexts(dialog, kTexts, s->modules.strings);
      StrataRefreshPaperFeedDlg(dialog, s);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      ShowContextHelpPopup(reinterpret_cast<HWND>(wparam), kHelp, StrataHelpFilePath());
      return FALSE;
    case WM_COMMAND: return x ? Command(dialog, x, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_DESTROY:
      delete x;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}
