/*
 * Checks how a choice of paper, tray, media, duplex, bin, layout, finishing and cover is turned
 * into two conflict masks. ComputeOptionConflicts returns the masks and may correct the bin and
 * finishing in the DEVMODE. EvaluateOptionConstraints stores the masks in the UI state and runs a
 * dialog only when one of them is not zero; the density and resolution checks do the same with the
 * second mask alone. The remaining tests cover the cover bits' move into the second mask, paper
 * sizes against trays, and the choice of the output paper row. These tests have no dialog
 * template, so a conflict answers 0.
 */
#include "driver/pcl/ui/option_constraints.h"

#include <memory>

#include <gtest/gtest.h>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

// The colour sample's paper rows and their source masks: 0 Letter (small,
// every bit), 1 paper 5 (every bit), 6 paper 8 (0x508D: trays 1 and MPT,
// auto, face-up and the second finisher bin), 7 paper 20 (0x108C, no duplex),
// 9 paper 256 (0x1CC), 11 the long paper 278 (0x180: auto and duplex).
// Media 0 (0xF1FF: no staple or punch), 1 (every bit), 2 (0x8D).
class OptionConstraintsTest : public ze::testing::UiStateTest {};

// Each row gives a choice, the cover settings and the last changed setting, then the masks and
// corrections expected. With changed setting 17 the main and cover trays swap places: main tray
// 260 cannot feed paper 8, yet the bit is 0x100 in `b`, the same as when 260 is the cover tray.
TEST_F(OptionConstraintsTest, MasksAndCorrectionsFollowTheRules) {
  struct Case {
    const char* what;
    LONG row;
    WORD tray, media;
    SHORT duplex, bin;
    LONG layout;
    DWORD finishing;
    SHORT cover;
    WORD coverTray, coverMedia, changed;
    DWORD q, b;
    SHORT binAfter;
    DWORD finishingAfter;
  } cases[] = {
      {"all allowed", 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"stapling into finisher bin 1 moves to bin 2", 0, 1, 1, 1, 17, 0, 0x10, 0, 0, 0, 0, 0, 0, 18, 0x10},
      {"changed setting 5 drops the finishing instead", 0, 1, 1, 1, 17, 0, 0x10, 0, 0, 0, 5, 0, 0, 0, 0},
      {"staple on a media that cannot be stapled", 0, 1, 0, 1, 17, 0, 0x10, 0, 0, 0, 0, 0x10000, 0, 18, 0x10},
      {"portrait staple position on a large paper", 1, 1, 1, 1, 0, 0, 0x10, 0, 0, 0, 0, 0x8000000, 0, 18, 0x10},
      {"cover tray cannot feed the paper", 6, 1, 1, 1, 1, 0, 0, 1, 260, 1, 0, 0, 0x100, 1, 0},
      {"cover media not from the cover tray nor to the bin", 0, 1, 1, 1, 1, 0, 0, 1, 260, 2, 0, 0, 0x8400, 1, 0},
      {"a cover change tests the main tray in the cover bits' place", 6, 260, 1, 1, 1, 0, 0, 1, 0, 0, 17, 0, 0x100,
       1, 0},
      {"long paper to the face-down bin", 11, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x8, 0, 0, 0},
      {"booklet on a paper that cannot be duplexed", 7, 7, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0x10, 0, 1, 0},
      {"duplex on a paper that cannot be duplexed", 7, 7, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0x4, 0, 1, 0},
      {"poster on a custom paper not to the face-up bin", 9, 7, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0x800008, 0, 0, 0},
      {"a tray the model lacks", 0, 999, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x21, 0, 0, 0},
      {"a bin the model lacks", 0, 1, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0x408, 0, 0, 0},
      {"a paper row the model lacks", 40, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x9, 0x80, 0, 0},
      {"negative cover print skips every check", 0, 999, 0, 1, 5, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
      {"option tray refuses paper 20", 7, 512, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0x1, 0, 1, 0},
      {"tray 528 takes user papers only", 1, 528, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x1, 0x1, 0, 0},
  };
  for (const Case& c : cases) {
    // Everything a row depends on is set again, because the call corrects the DEVMODE in place and
    // the next row would otherwise inherit the corrected bin and finishing.
    dm_->coverPrint.set(c.cover);
    dm_->coverSource.set(static_cast<SHORT>(c.coverTray));
    dm_->coverThickness.set(static_cast<SHORT>(c.coverMedia));
    dm_->pub.dmDefaultSource.set(1);
    dm_->mediaType = 1;
    dm_->outputBin.set(0);
    dm_->finishing.set(c.finishing);
    state_.changedSetting = c.changed;
    OptionChoice choice{c.row, c.tray, c.media, c.duplex, c.bin, c.layout, dm_->installedOptions.get(), 0, c.finishing};
    // The masks start at 1, so the rows expecting 0 fail if the function only adds bits and never
    // clears what it was given.
    DWORD q = 1, b = 1;
    ComputeOptionConflicts(&state_, choice, &q, &b);
    EXPECT_EQ(q, c.q) << c.what;
    EXPECT_EQ(b, c.b) << c.what;
    // The bin was set to 0 above, so the 18 expected for stapling into bin 17 can only come from a
    // correction written to the DEVMODE.
    EXPECT_EQ(dm_->outputBin.get(), c.binAfter) << c.what;
    EXPECT_EQ(dm_->finishing.get(), c.finishingAfter) << c.what;
    // Without a conflict the check answers 1 and shows nothing; with one the
    // dialog runs (here no template: 0) with the masks stored.
    EXPECT_EQ(EvaluateOptionConstraints(nullptr, &state_, choice), c.q || c.b ? 0 : 1) << c.what;
    // This second call ran on the DEVMODE already corrected by the first and must still arrive at
    // the same masks.
    EXPECT_EQ(state_.conflictQ, c.q) << c.what;
    EXPECT_EQ(state_.conflictB, c.b) << c.what;
  }
}

// Eleven bits of the first mask and four of the second move to the fifteen places from 0x100 to
// 0x400000, so no two share a place. Bit 0x8 of the first mask and 0x1 of the second have no cover
// place and stay where they are.
TEST_F(OptionConstraintsTest, CoverBitsMoveToTheSecondMask) {
  DWORD q = 0, b = 0;
  ShiftCoverConflictBits(0x1 | 0x2 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x10000 | 0x1000000 | 0x8,
                         0x2 | 0x4 | 0x8 | 0x80 | 0x1, &q, &b);
  EXPECT_EQ(q, 0x8u) << "bits without a cover place stay";
  EXPECT_EQ(b, 0x1u | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 |
                   0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000);
  // `q` and `b` still hold the first call's results, so the exact value also shows that the
  // outputs are replaced and not merged.
  ShiftCoverConflictBits(0, 0x80, &q, &b);
  EXPECT_EQ(b, 0x400000u) << "a moved B bit is cleared where it was";
}

// Sizes are in tenths of a millimetre. With both the flag and fit to page on, 1049 x 1479 counts
// as 1050 x 1480 and just fits tray 1; with fit to page off it is taken as it stands and is too
// short. The other rows sit on a limit or one tenth beyond it.
TEST_F(OptionConstraintsTest, PaperSizesAgainstTrays) {
  struct Case {
    bool a3;
    LONG width, length;
    WORD tray;
    BOOL flag, fit, fits;
  } cases[] = {
      {false, 1049, 1479, 1, TRUE, TRUE, TRUE},    // 105.0 x 148.0 mm entered in tenths, rounded up
      {false, 1049, 1479, 259, TRUE, TRUE, FALSE},  // too narrow for tray 2
      {false, 1049, 1479, 1, TRUE, FALSE, FALSE},   // without fit to page 1479 stays too short
      {true, 1049, 1479, 1, TRUE, TRUE, TRUE},
      {false, 2159, 3556, 1, FALSE, FALSE, TRUE},
      {false, 2160, 3556, 1, FALSE, FALSE, FALSE},
      {false, 1480, 2100, 260, FALSE, FALSE, TRUE},
      {false, 1480, 2099, 260, FALSE, FALSE, FALSE},
      {true, 1000, 1480, 259, FALSE, FALSE, TRUE},
      {true, 3280, 4572, 1, FALSE, FALSE, TRUE},
      {true, 3281, 4572, 1, FALSE, FALSE, FALSE},
      {true, 999, 1480, 1, FALSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    DWORD flags = state_.caps.flags.get();
    // Sets or clears only the A3 bit and keeps the sample's other flags; the saved value is put
    // back at the end of each row.
    state_.caps.flags.set(c.a3 ? flags | kCapA3Printer : flags & ~kCapA3Printer);
    dm_->fitFlags.set(c.fit ? 1 : 0);
    EXPECT_EQ(CheckPaperSizeForTray(&state_, c.width, c.length, c.tray, c.flag), c.fits)
        << c.a3 << " " << c.width << "x" << c.length << " tray " << c.tray;
    state_.caps.flags.set(flags);
  }
  // A custom paper takes the size fit to page uses, and the flag at 2394.
  Use(kMonoModel);
  dm_->fitFlags.set(1);
  dm_->fitPaperWidth.set(1049);
  dm_->fitPaperLength.set(1479);
  dm_->customWidth.set(3000);
  dm_->customLength.set(3000);
  dm_->letterCountry.set(1);
  // Passes only if the fit size 1049 x 1479 is used, since the custom size of 3000 x 3000 is too
  // wide for the tray.
  EXPECT_TRUE(CheckPaperTrayLimits(&state_, 256, 1));
  EXPECT_FALSE(CheckPaperTrayLimits(&state_, 256, 259));
  dm_->fitFlags.set(0);
  EXPECT_FALSE(CheckPaperTrayLimits(&state_, 256, 1)) << "3000 wide does not fit tray 1";
  EXPECT_TRUE(CheckPaperTrayLimits(&state_, 9, 259)) << "standard papers always fit";
}

// GetOutputPaperRow gives a row in the model's paper table and GetPaperSizeId turns it into a
// paper id. The last argument is the fit to page target: it counts only while fitting is on, and
// even then not for a long paper such as 620. An id the table does not list gives the default row.
TEST_F(OptionConstraintsTest, OutputPaperRows) {
  const ModelCaps* caps = &state_.caps;
  dm_->fitFlags.set(0);
  EXPECT_EQ(GetPaperSizeId(caps, GetOutputPaperRow(&state_, 620, 9)), 278) << "a long paper";
  EXPECT_EQ(GetPaperSizeId(caps, GetOutputPaperRow(&state_, 400, 9)), 256) << "a user paper";
  EXPECT_EQ(GetOutputPaperRow(&state_, 70, 9), static_cast<LONG>(caps->papers.defaultIndex.get())) << "unlisted";
  dm_->fitFlags.set(1);
  EXPECT_EQ(GetPaperSizeId(caps, GetOutputPaperRow(&state_, 1, 9)), 9) << "fit to page";
  EXPECT_EQ(GetPaperSizeId(caps, GetOutputPaperRow(&state_, 620, 9)), 278) << "long papers are not fitted";
}

// Both checks look at a pair of values. Density conflicts only when both are 1. For the
// resolution, -3 conflicts with 0 but not with 1 or -1, while -4 conflicts with 2.
TEST_F(OptionConstraintsTest, DensityAndResolutionChecksSetTheSecondMask) {
  struct Case {
    LONG a, b;
    bool density;  // else resolution
    DWORD mask;
  } cases[] = {
      {1, 1, true, 16},  {1, 0, true, 0},  {0, 1, true, 0},       {-3, 0, false, 0x800000}, {-4, 2, false, 0x800000},
      {-3, 1, false, 0}, {-3, -1, false, 0}, {600, 0, false, 0}, {-2, 0, false, 0},
  };
  for (const Case& c : cases) {
    // A leftover value that matches no expected mask: a check that finds no conflict must still
    // store 0 and not leave the old mask standing.
    state_.conflictB = 0xDEAD;
    const INT_PTR r = c.density ? CheckDensitySuperColorConflict(nullptr, &state_, c.a, c.b)
                                : CheckResolutionConflict(nullptr, &state_, c.a, c.b);
    EXPECT_EQ(state_.conflictB, c.mask) << c.a << " " << c.b;
    EXPECT_EQ(r, c.mask ? 0 : 1) << "the dialog runs only for a conflict (no template here)";
  }
}

}  // namespace
