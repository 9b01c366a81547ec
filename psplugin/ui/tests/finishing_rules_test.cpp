// The finishing rules as one table: what the page opening does to the bind
// position, staple and punch for each paper, duplex, layout, orientation
// and punch unit.

#include <gtest/gtest.h>

#include "psplugin/ui/finishing_rules.h"
#include "psplugin/ui/tests/sheet_items_fixture.h"

namespace {

// One row of the table: the inputs of a page opening, then the three selections before it and the
// three expected after it. The what text is printed with a failed check, since all rows share the
// same EXPECT lines.
struct Opening {
  const char* what;
  const char* paper;
  const char* duplex;
  BYTE layout;
  bool portrait;
  int unit;
  LONG orientationSel;
  LONG bind, staple, punch;                 // before
  LONG bindAfter, stapleAfter, punchAfter;  // after
};

// The part remembers this paper and signature, so only the rules act.
PsOemDevmode Remembered(const Opening& o) {
  PsOemDevmode part{};
  // Equal to the paper size 9 given in the inputs below; any other value would count as a new
  // paper and reset the selections before the rules under test could show.
  part.lastPaperSize.set(9);
  part.lastLayoutCode = LayoutSignature(o.layout, o.orientationSel, o.unit);
  return part;
}

TEST(FinishingRules, TheTableOfOpenings) {
  // The last six numbers of a row are bind, staple, punch before and then after. In the second row
  // 0, 1, 1 becomes 0, 1, 0: bind position 0 turns the punch off but leaves the staple.
  const Opening cases[] = {
      {"A4 two-sided portrait, bind kept", "A4", "DuplexNoTumble", 0, true, 1, 0, 2, 1, 1, 2, 1, 1},
      {"A4 two-sided, bind 0 stops the punch", "A4", "DuplexNoTumble", 0, true, 1, 0, 0, 1, 1, 0, 1, 0},
      {"Letter one-sided, bind 4", "Letter", "None", 0, true, 2, 0, 4, 1, 1, 2, 1, 1},
      {"A3 one-sided portrait, bind 3", "A3", "None", 0, true, 3, 0, 3, 1, 1, 0, 1, 1},
      {"booklet on A4 two-sided", "A4", "DuplexNoTumble", 6, true, 2, 0, 2, 1, 1, 4, 1, 0},
      {"booklet on B5 landscape item", "B5", "DuplexNoTumble", 6, true, 0, 1, 4, 1, 1, 2, 0, 0},
      {"booklet, signature exactly 6", "B5", "DuplexNoTumble", 6, true, 0, 0, 2, 1, 1, 4, 0, 0},
      {"custom paper", "Postcard", "DuplexNoTumble", 0, true, 2, 0, 0, 1, 1, 2, 0, 0},
      {"Legal landscape one-sided", "Legal", "None", 0, false, 1, 0, 1, 1, 1, 2, 1, 1},
      {"B4 turned layout portrait", "B4", "DuplexTumble", 1, true, 0, 0, 1, 1, 1, 2, 1, 0},
  };
  for (const Opening& o : cases) {
    // The order here fixes the indexes 0 to 4 assigned to the map below. The orientation item has
    // no keyword and is known by its DMPUB number.
    DriverItems items({{"OutputBin"}, {"ZEStaple"}, {"ZEPunch"}, {"ZEBindPosition"}, {nullptr, DMPUB_ORIENTATION, 3, o.orientationSel}});
    PsUiSheetState s{};
    // A zeroed state would point every unmapped entry at item 0, the output bin, so all are first
    // marked as having no item.
    for (DWORD& i : s.itemIndex) i = kNoItem;
    s.param = &items.param();
    s.itemIndex[kMapOutputBin] = 0, s.itemIndex[kMapStaple] = 1, s.itemIndex[kMapPunch] = 2;
    s.itemIndex[kMapBindPosition] = 3, s.itemIndex[kMapOrientation] = 4;
    s.itemSel[kMapBindPosition] = o.bind, s.itemSel[kMapStaple] = o.staple, s.itemSel[kMapPunch] = o.punch;
    // No row has a finisher, and the output bin selection stays 0, so the bin rule has nothing to
    // change here.
    FinishingInputs in{o.paper, o.duplex, o.unit, false, o.layout, o.portrait, 9};
    PsOemDevmode part = Remembered(o);
    ApplyFinishingRules(s, in, part);
    EXPECT_EQ(s.itemSel[kMapBindPosition], o.bindAfter) << o.what;
    EXPECT_EQ(s.itemSel[kMapStaple], o.stapleAfter) << o.what;
    EXPECT_EQ(s.itemSel[kMapPunch], o.punchAfter) << o.what;
  }
}

TEST(FinishingRules, ANewPaperOrLayoutResetsAndTheBinFollowsTheFinisher) {
  DriverItems items({{"OutputBin"}, {"ZEStaple"}, {"ZEPunch"}, {"ZEBindPosition"}, {nullptr, DMPUB_ORIENTATION, 3, 0}});
  PsUiSheetState s{};
  for (DWORD& i : s.itemIndex) i = kNoItem;
  s.param = &items.param();
  s.itemIndex[kMapOutputBin] = 0, s.itemIndex[kMapStaple] = 1, s.itemIndex[kMapPunch] = 2;
  s.itemIndex[kMapBindPosition] = 3, s.itemIndex[kMapOrientation] = 4;
  const FinishingInputs in{"A4", "DuplexNoTumble", 2, true, 0, true, 9};
  PsOemDevmode part{};
  // The signature on the next line matches the inputs, so the difference between 8 and 9 alone
  // causes this reset.
  part.lastPaperSize.set(8);  // the paper changed elsewhere
  part.lastLayoutCode = LayoutSignature(0, 0, 2);
  s.itemSel[kMapBindPosition] = 0, s.itemSel[kMapStaple] = 1, s.itemSel[kMapPunch] = 1, s.itemSel[kMapOutputBin] = 1;
  ApplyFinishingRules(s, in, part);
  // The reset does not clear everything to 0: bind position goes from 0 to 2, while staple and
  // punch drop to 0.
  EXPECT_EQ(s.itemSel[kMapBindPosition], 2);
  EXPECT_EQ(s.itemSel[kMapStaple], 0);
  EXPECT_EQ(s.itemSel[kMapPunch], 0);
  EXPECT_EQ(s.itemSel[kMapOutputBin], 0);  // bin 1 goes with a finisher
  // The new size is remembered, so the following calls no longer see a changed paper.
  EXPECT_EQ(part.lastPaperSize.get(), 9);
  // Only the orientation item changed: the signature resets them again.
  s.itemSel[kMapStaple] = 1;
  // The driver's item is changed and not s.itemSel, because the signature takes the orientation
  // from the item itself.
  items.item(4).Sel = 2;
  ApplyFinishingRules(s, in, part);
  EXPECT_EQ(s.itemSel[kMapStaple], 0);
  EXPECT_EQ(part.lastLayoutCode, LayoutSignature(0, 2, 2));
  // Without a finisher, bins 2 and 3 go.
  FinishingInputs bare = in;
  bare.finisher = false;
  // Paper and signature are both remembered by now, so each pass shows the bin rule on its own.
  for (LONG bin : {2, 3}) {
    s.itemSel[kMapOutputBin] = bin;
    ApplyFinishingRules(s, bare, part);
    EXPECT_EQ(s.itemSel[kMapOutputBin], 0);
  }
  // Layout 6, orientation 1 and unit 3 pack into one number, 128 + 6 + 24 = 158.
  EXPECT_EQ(LayoutSignature(6, 1, 3), 0x80 + 6 + 24);
}

}  // namespace
