/*
 * Checks how the sheet finds and settles conflicts between its settings. A combination of paper,
 * source, media, duplex, bin, layout and finishing gives a 64-bit mask of broken rules; the mask
 * and the setting changed last give proposals in two words, p and q; and accepted proposals are
 * written into the DEVMODE. The stages are tested one by one, then together through
 * CheckOptionConflicts with a scripted dialog. The fixture's state points at DEVMODE parts that
 * the fixture owns, so what the code changes can be read there.
 */
#include <memory>
#include <string>
#include <vector>

#include "driver/common/controls/bitmap_control.h"
#include "platform/ui/list_view.h"

#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_conflict_dialog.h"
#include "xpsplugin/settings/xps_conflicts.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

using ze::testing::kA3Model;

// The A3 fixture model's rows, by their model-file terms:
//   A4 (9), Letter (1): "TRAY.12345AMPD_ + STK.UD + FIN.UD + EJS23L23PS"
//   A3 (8): "TRAY.1____A____ + STK.UD" (no finisher)
//   Double Postcard (69): "TRAY.____5_M___ + STK.U_ + FIN.__" (one-sided only)
//   User Defined Size (256): "TRAY.12345AMPDF + STK.UD"
//   media 3: "TRAY.1___5_M___ + STK.UD"; every other media the full default.
class XpsConflictsTest : public ze::testing::XpsTest {
 protected:
  // The model data has to be loaded before its capabilities are looked up, and the null check
  // stands before the copy that dereferences them.
  void SetUp() override {
    XpsTest::SetUp();
    printer_ = Register("xc9600");
    XpsLoadModelData(kA3Model, nullptr, FALSE);
    const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
    ASSERT_TRUE(caps);
    state_ = std::make_unique<XpsSheetState>();
    // A copy, so that a test can change the flags or the model id without touching the loaded
    // model.
    state_->modelCaps = *caps;
    // No multipurpose-tray duplex unless a row says so.
    state_->modelCaps.flags.set(caps->flags.get() & ~kCapMPTDuplex);
    param_.hPrinter = printer_;
    param_.pPublicDM = &pub_;
    param_.pOEMDM = &part_;
    state_->psParam = &param_;
  }
  // The conflict functions take a paper's row in the model's table, while the tests are written in
  // paper ids.
  LONG Row(LONG paperId) { return XpsFindPaperSizeIndex(&state_->modelCaps, paperId); }
  HANDLE printer_ = nullptr;
  DEVMODEW pub_{};
  OemDevmodePart part_{};
  // Points at pub_ and part_, and the state points at it, so proposals applied through the state
  // show up in those two members.
  OEMUIPSPARAM param_{};
  std::unique_ptr<XpsSheetState> state_;
};

// Each row names the whole mask, so a bit too many fails as well as one too few. For example,
// media 3 lists only 1, 5 and M as its trays, so source 259 gives 0x20 even though A4 itself may
// come from there.
TEST_F(XpsConflictsTest, OneRowPerRule) {
  // The cases look papers up by id, so a paper missing from the model has to stop the test before
  // a negative row is used.
  for (LONG id : {9L, 1L, 8L, 69L, 256L}) ASSERT_GE(Row(id), 0) << id;
  struct Case {
    const char* what;
    LONG paper;
    // DEVMODE values: duplex 1 is one-sided and 2 two-sided, and the source is an id, not a tray
    // number, with 4 the multipurpose tray and 7 automatic selection.
    SHORT source, media, duplex, bin;
    int layout;
    // 0x2 means long-edge feed. For A4 from the multipurpose tray, finishing 1 gives 0x20000
    // without it and no conflict with it, while the second punch conflicts with it.
    WORD feed;
    DWORD finishing;
    // Gives the model duplex from the multipurpose tray; with it the same combination goes from
    // 0x40 to no conflict.
    bool mptDuplex;
    // Bits add up when several rules break at once: the poster row expects 0x2800000 | 0x8000,
    // which is bits 25, 23 and 15.
    ULONGLONG mask;
  } cases[] = {
      {"nothing wrong", 9, 1, 0, 1, 0, kLayoutPages, 0, 0, false, 0},
      {"booklet on a custom size", 256, 7, 0, 1, 0, kLayoutBooklet, 0, 0, false, 0x10},
      {"booklet with finishing", 9, 7, 0, 1, 1, kLayoutBooklet, 0, 1, false, 0x200000},
      {"booklet from the multipurpose tray", 9, 4, 0, 1, 1, kLayoutBooklet, 0, 0, false, 0x100},
      {"duplex from the multipurpose tray", 9, 4, 0, 2, 1, kLayoutPages, 0, 0, false, 0x40},
      {"a tray that takes duplex", 9, 4, 0, 2, 1, kLayoutPages, 0, 0, true, 0},
      {"duplex on a one-sided paper", 69, 262, 0, 2, 1, kLayoutPages, 0, 0, false, 0x4},
      {"duplex on a one-sided media", 9, 1, 3, 2, 1, kLayoutPages, 0, 0, false, 0x200},
      {"staple on A4, short-edge feed", 9, 4, 0, 1, 1, kLayoutPages, 0, 1, false, 0x20000},
      {"staple on A4, long-edge feed", 9, 4, 0, 1, 1, kLayoutPages, 0x2, 1, false, 0},
      {"second punch, long-edge feed", 9, 4, 0, 1, 1, kLayoutPages, 0x2, 0x20000, false, 0x20000},
      {"a source no row names", 9, 2, 0, 1, 1, kLayoutPages, 0, 0, false, 0x21},
      {"media not from the source", 9, 259, 3, 1, 1, kLayoutPages, 0, 0, false, 0x20},
      {"paper not from the source, no automatic fallback", 69, 1, 0, 1, 1, kLayoutPages, 0, 0, false,
       0x1 | kConflictAutoFallback},
      {"bin 17 for a paper without the finisher", 8, 7, 0, 1, 17, kLayoutPages, 0, 0, false, 0x400000},
      {"bin 0 for a paper that stacks face up only", 69, 4, 0, 1, 0, kLayoutPages, 0, 0, false, 0x8},
      {"an unknown bin", 9, 1, 0, 1, 5, kLayoutPages, 0, 0, false, 0x408},
      {"finishing on bin 0 needs another bin", 9, 1, 0, 1, 0, kLayoutPages, 0, 1, false, 0x40000},
      {"staple on a paper without the finisher", 8, 7, 0, 1, 0, kLayoutPages, 0, 1, false, 0x8000},
      {"bin 18 from the multipurpose tray, short-edge feed", 9, 4, 0, 1, 18, kLayoutPages, 0, 0, false, 0x80000},
      {"poster on a custom size with finishing", 256, 7, 0, 1, 0, kLayoutPoster, 0, 1, false, 0x2800000 | 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD flags = state_->modelCaps.flags.get();
    // Set or cleared for each row, because the rows share one state and the flag would otherwise
    // carry over.
    state_->modelCaps.flags.set(c.mptDuplex ? (flags | kCapMPTDuplex) : (flags & ~kCapMPTDuplex));
    const XpsConflictCase k{Row(c.paper), c.source, c.media, c.duplex, c.bin, c.layout, 0, c.feed, c.finishing};
    EXPECT_EQ(ComputeConflictMask(state_.get(), k), c.mask);
  }
}

// Sizes are in tenths of a millimetre, so tray 1's least width of 1050 is 105.0 mm. The tenth that
// inches are allowed helps 1049 at source 1 but not at source 259.
TEST_F(XpsConflictsTest, CustomSizesWithinTheTraysLimits) {
  state_->modelCaps.modelId.set(5);  // tray 1: 1050-2970 x 1480-4318
  struct Case {
    LONG width, length;
    SHORT source;
    BOOL inch;
    int ok;
  } cases[] = {
      {1049, 2000, 1, TRUE, 1},   // 104.9 mm shown in inches passes 105.0
      {1049, 2000, 1, FALSE, 0},  // in millimetres it does not
      {1050, 1480, 1, FALSE, 1}, {2971, 2000, 1, FALSE, 0}, {1049, 2000, 259, TRUE, 0},
      {100, 100, 7, FALSE, 1},    // no limit for automatic selection
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPaperSizeForSource(state_.get(), c.width, c.length, c.source, c.inch), c.ok)
        << c.width << " " << c.source;
  // A fit-to length of 147.9 mm counts as 148.0.
  part_.fitPageFlags.set(1);
  EXPECT_EQ(CheckPaperSizeForSource(state_.get(), 1500, 1479, 1, FALSE), 1);
  // The custom size of the DEVMODE, for the custom ids; fixed sizes pass.
  part_.fitPageFlags.set(0);
  part_.customWidth.set(1000);
  part_.customLength.set(2000);
  // The custom width of 100.0 mm is below the tray's 105.0, so id 256 fails, while id 9 passes
  // with the same fields set because it does not use them.
  EXPECT_EQ(CheckSelectedPaperForSource(state_.get(), 256, 1), 0);
  EXPECT_EQ(CheckSelectedPaperForSource(state_.get(), 9, 1), 1);
  // User papers by their own size in the process's table.
  XpsFormPaperEntry users[2] = {};
  users[0].paperId.set(356);
  users[0].width.set(1000);
  users[0].height.set(2000);
  users[1].paperId.set(357);
  users[1].width.set(1500);
  users[1].height.set(2000);
  // The table belongs to the process, not to the state, so it is emptied again below to keep these
  // papers out of other tests.
  PublishUserPaperTable(users, 2);
  // The entry's own size decides: 356 is 1000 wide and fails, while 357 is 1500 wide and passes
  // although the DEVMODE's custom width is still 1000.
  EXPECT_EQ(CheckSelectedPaperForSource(state_.get(), 356, 1), 0);
  EXPECT_EQ(CheckSelectedPaperForSource(state_.get(), 357, 1), 1);
  EXPECT_EQ(CheckSelectedPaperForSource(state_.get(), 358, 1), 1);  // not in the table: passes
  PublishUserPaperTable(nullptr, 0);
  // The tray check joins the mask: a custom size out of tray 1's limits.
  state_->lastChange = (256ull << 16) | kChangePaper;
  // lastChange holds the new paper id from bit 16 up and the kind of change below it. Paper 256
  // may come from source 1 and nothing else is wrong, so bit 0 comes from the size check, with
  // customWidth still 1000.
  const XpsConflictCase k{Row(256), 1, 0, 1, 0, kLayoutPages, 0, 0, 0};
  EXPECT_EQ(ComputeConflictMask(state_.get(), k), 0x1u);
}

TEST_F(XpsConflictsTest, TheCoverPageLandsInTheUpperHalf) {
  ULONGLONG acc = 0x4;
  // Bits 0, 5 and 24 come out as 32, 34 and 39, while bit 3 keeps its place. The 0x4 already in
  // the accumulator stays, so the main pass's conflicts are not lost.
  MoveCoverPageConflictBits(0x1 | 0x8 | 0x20 | 0x1000000, &acc);
  EXPECT_EQ(acc, 0x4 | 0x8 | (1ull << 32) | (1ull << 34) | (1ull << 39));
  // Cover page off or negative: one pass, no conflict; negative skips even a conflicting one.
  part_.coverPrint.set(-1);
  // Source 2 with these settings gives mask 0x21 in the first test, yet the result is 1, the value
  // of IDOK, and no dialog answer is needed.
  EXPECT_EQ(CheckOptionConflicts(nullptr, state_.get(), Row(9), 2, 0, 1, 1, kLayoutPages, 0, 0, 0), 1);
  part_.coverPrint.set(1);
  part_.coverSource.set(1);
  part_.coverPrintThick.set(0);
  // With the cover page on, its source is checked as well. Source 1 suits A4 for both the pages
  // and the cover, so the result is again 1 and the mask stays empty.
  EXPECT_EQ(CheckOptionConflicts(nullptr, state_.get(), Row(9), 1, 0, 1, 1, kLayoutPages, 0, 0, 0), 1);
  EXPECT_EQ(state_->conflictMask, 0u);
}

// The setting changed last is kept and the other one gives way. Mask 0x4 proposes p bit 5, duplex
// off, after a change of paper, but p bit 0, the default paper, after a change of duplex.
TEST(XpsConflictProposals, RowsFollowTheMaskAndTheChangedSetting) {
  struct Case {
    const char* what;
    ULONGLONG mask;
    // The setting changed last, such as 1 for paper, 4 for duplex or 5 for the bin, and its new
    // value. Both can matter: mask 0x40000 gives p bit 12 for a change of bin, but bits 12 and 13
    // for a change of paper.
    WORD code, value;
    // The expected proposals, one bit each. Mask bits that no row covers, such as 33 and 39, leave
    // both words zero.
    DWORD p, q;
  } cases[] = {
      {"duplex bit, paper changed", 0x4, 1, 9, 1u << 5, 0},
      {"duplex bit, duplex changed", 0x4, 4, 2, 1u << 0, 0},
      {"office mode and super colour, office changed", 0x8000000, 12, 1, 0, 1u << 3},
      {"office mode and super colour, super colour changed", 0x8000000, 13, 1, 0, 1u << 2},
      {"fit to page", 1u << 26, 1, 9, 1u << 1, 0},
      {"media from the source", 0x20, 1, 9, (1u << 2) | (1u << 4), 0},
      {"bin 18 by the bin", 0x40000, 5, 18, 1u << 12, 0},
      {"bin 18 by the paper", 0x40000, 1, 2, (1u << 13) | (1u << 12), 0},
      {"cover media", 1ull << 34, 1, 9, 0, (1u << 8) | (1u << 10)},
      {"no row for bits 33 and 39", (1ull << 33) | (1ull << 39), 1, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No state is needed here: for these rows the mask, the code and the value decide the outcome.
    const XpsConflictProposals r = XpsDeriveConflictProposals(nullptr, c.mask, c.code, c.value);
    EXPECT_EQ(r.p, c.p);
    EXPECT_EQ(r.q, c.q);
  }
}

// Each setting starts away from the value proposed for it, so a value read back proves that it was
// written.
TEST_F(XpsConflictsTest, ProposalsGoIntoTheDevmodeInOrder) {
  pub_.dmDuplex.set(2);
  pub_.dmDefaultSource.set(259);
  part_.mediaType.set(3);
  part_.outputBin.set(17);
  part_.installedOptions.set(1);
  part_.finishingOption.set(1);
  part_.superColor.set(1);
  part_.colorDensity.set(1);
  part_.dwFinishingMode.set(1);
  part_.multipage.set(2);
  XpsConflictProposals r;
  r.p = (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 12);
  r.q = 1u << 3;
  XpsApplyConflictProposals(state_.get(), r);
  EXPECT_EQ(pub_.dmDefaultSource.get(), 4);
  EXPECT_EQ(part_.mediaType.get(), 0);
  EXPECT_EQ(part_.outputBin.get(), 0);  // the finisher's face-up bin goes back to the stacker
  EXPECT_EQ(part_.dwFinishingMode.get(), 0);
  EXPECT_EQ(part_.multipage.get(), 0);
  EXPECT_EQ(part_.pagesPerSheet.get(), 1);
  // Duplex goes off although p bit 5, its own proposal, is not set: one of the other proposals
  // brings it along.
  EXPECT_EQ(pub_.dmDuplex.get(), 1);
  EXPECT_EQ(part_.finishingOption.get(), 0u);
  EXPECT_EQ(part_.superColor.get(), 0);
  EXPECT_EQ(part_.colorDensity.get(), 1);  // Q2 not proposed
  // The default paper, into the public part without fit to page.
  r = {};
  // p bit 0 replaces paper 69 with the model's default, and the public part gets the paper's width
  // along with its id.
  r.p = 1u << 0;
  pub_.dmPaperSize.set(69);
  XpsApplyConflictProposals(state_.get(), r);
  EXPECT_EQ(pub_.dmPaperSize.get(), static_cast<SHORT>(XpsDefaultPaperId(&state_->modelCaps)));
  EXPECT_GT(pub_.dmPaperWidth.get(), 0);
}

// The dialog as a user meets it: the rows it lists, then OK or Cancel.
TEST_F(XpsConflictsTest, TheDialogListsTheChangesAndAppliesThemOnOk) {
  // The dialog needs both modules: the texts come from this one, the template and the warning
  // picture from the other.
  state_->stringModule = LoadLibraryW(u"ZEXWS511.DLL");
  state_->dialogModule = LoadLibraryW(u"ZEXWR511.DLL");
  ASSERT_TRUE(state_->stringModule && state_->dialogModule);
  // The sheet's picture controls, as the template places them.
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, state_->dialogModule, kStrataPreviewClasses));
  // With duplex on and no cover page, the change to a one-sided paper below breaks one rule in a
  // single pass.
  pub_.dmDuplex.set(2);
  part_.coverPrint.set(0);
  // Cancel comes first because it leaves duplex at 2. After OK duplex is 1, and a further round
  // would find no conflict to show.
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    std::vector<std::vector<std::u16string>> rows;
    std::u16string text;
    BitmapCtlContent warning{};
    // Queued before the check, which runs the dialog and returns when it closes. The lambda writes
    // to this round's locals, which are compared after the check has returned.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      EXPECT_TRUE(ReadBitmapCtl(GetDlgItem(d.window, 2210), &warning));
      WCHAR t[128] = {};
      GetDlgItemTextW(d.window, 2211, t, 128);
      text = t;
      const LRESULT n = SendDlgItemMessageW(d.window, 2212, LVM_GETITEMCOUNT, 0, 0);
      for (LRESULT r = 0; r < n; ++r) {
        std::vector<std::u16string> row;
        // The columns are the setting, its present value and the proposed one.
        for (int c = 0; c < 3; ++c) {
          WCHAR cell[64] = {};
          LVITEMW item{LVIF_TEXT, 0, c, 0, 0, cell, 64, 0, 0};
          // The row to read goes in wParam; the item itself carries the column as its subitem and
          // the buffer for the text.
          SendDlgItemMessageW(d.window, 2212, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
          row.push_back(cell);
        }
        rows.push_back(row);
      }
      ze::ui::PressButton(d.window, button);
    });
    // The paper changed to a one-sided one while duplex is on: bit 2, code 1.
    state_->lastChange = (69ull << 16) | kChangePaper;
    // Source 262 is one the postcard may come from, so the duplex rule is the only one broken.
    const INT_PTR result =
        CheckOptionConflicts(nullptr, state_.get(), Row(69), 262, 0, pub_.dmDuplex.get(), 1, kLayoutPages, 0, 0, 0);
    // The check hands back the button that closed the dialog, so its caller can tell accepted
    // changes from a cancelled one.
    EXPECT_EQ(result, button);
    // The mask keeps what was found, even after OK has settled the conflict.
    EXPECT_EQ(state_->conflictMask, 0x4u);
    EXPECT_EQ(text, u"Changing Paper Size needs these changes too:");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::u16string>{u"2-Sided Printing", u"Long Edge", u"Off"}));
    EXPECT_EQ(pub_.dmDuplex.get(), button == IDOK ? 1 : 2);
    EXPECT_EQ(warning.module, state_->dialogModule);
    EXPECT_EQ(warning.pictureId, 294);
  }
  ze::ui::ClearDialogAnswers();
  // The classes were registered with pictures from dialogModule, so they go before that module is
  // freed.
  UnregisterPreviewControlClasses(nullptr, kStrataPreviewClasses);
  FreeLibrary(state_->stringModule);
  FreeLibrary(state_->dialogModule);
}

// A second sheet's dialog, of no proposals, opened over the first and closed
// again leaves the first its own: the first one's OK still makes its changes.
TEST_F(XpsConflictsTest, ADialogKeepsItsProposalsWhileAnotherComesAndGoes) {
  state_->stringModule = LoadLibraryW(u"ZEXWS511.DLL");
  state_->dialogModule = LoadLibraryW(u"ZEXWR511.DLL");
  ASSERT_TRUE(state_->stringModule && state_->dialogModule);
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, state_->dialogModule, kStrataPreviewClasses));
  // Both endings of the second dialog are tried, because OK applies proposals and Cancel does not,
  // and neither may disturb the first.
  for (int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    pub_.dmDuplex.set(2);
    DEVMODEW otherPub = pub_;
    OemDevmodePart otherPart = part_;
    // Copied from the first sheet, then pointed at DEVMODE parts of its own; otherwise both sheets
    // would write to the same settings and the last check could not tell them apart.
    OEMUIPSPARAM otherParam = param_;
    otherParam.pPublicDM = &otherPub;
    otherParam.pOEMDM = &otherPart;
    auto other = std::make_unique<XpsSheetState>();
    other->modelCaps = state_->modelCaps;
    other->psParam = &otherParam;
    other->stringModule = state_->stringModule;
    other->dialogModule = state_->dialogModule;
    // An empty mask gives the second dialog nothing to propose, so even its OK has to leave
    // otherPub as it is.
    other->conflictMask = 0;
    other->lastChange = (69ull << 16) | kChangePaper;
    // Runs while the first dialog is open: it queues the answer for the second, opens that one
    // over the first, and presses OK in the first once the second has ended.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& e) { ze::ui::PressButton(e.window, secondEnd); });
      // Opened directly with the second state as its parameter, not through the check, so that the
      // empty mask set above is the one it works from.
      EXPECT_EQ(ResDialogBox(other->dialogModule, 2200, d.window, XpsSettingConflictDlgProc,
                             reinterpret_cast<LPARAM>(other.get())),
                secondEnd);
      ze::ui::PressButton(d.window, IDOK);
    });
    state_->lastChange = (69ull << 16) | kChangePaper;
    EXPECT_EQ(CheckOptionConflicts(nullptr, state_.get(), Row(69), 262, 0, pub_.dmDuplex.get(), 1, kLayoutPages, 0, 0, 0),
              IDOK);
    // The first sheet gets its change and the second keeps duplex at 2. Proposals held in one
    // place for both dialogs would be replaced by the second one's empty set, and duplex would
    // stay 2 here.
    EXPECT_EQ(pub_.dmDuplex.get(), 1);
    EXPECT_EQ(otherPub.dmDuplex.get(), 2);
  }
  ze::ui::ClearDialogAnswers();
  UnregisterPreviewControlClasses(nullptr, kStrataPreviewClasses);
  FreeLibrary(state_->stringModule);
  FreeLibrary(state_->dialogModule);
}

}  // namespace
