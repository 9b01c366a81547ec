/*
 * Checks the functions that put default settings into a sheet's public DEVMODE and its private
 * part, page by page and for the whole sheet. A test lists custom-file keys, Open() writes them,
 * loads the model and wires the sheet state to the fixture's two structures, and a reset function
 * then fills those. The second argument of the page resets picks the source: 0 takes the model's
 * own defaults, 1 the ones saved in the sheet state. Since the structures are fixture members,
 * values from one reset are still there at the next, and some checks rely on that.
 */
#include <memory>

#include "driver/common/dialogs/watermark_store.h"
#include "driver/core/handle_list.h"
#include "driver/core/model_layout.h"
#include "platform/memory/memory.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/settings/xps_page_defaults.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;

class XpsPageDefaultsTest : public ze::testing::XpsTest {
 protected:
  // The model's defaults as its custom file gives them, then a sheet on it.
  void Open(LPCWSTR model, const char* file) {
    // The keys have to be in the custom file before XpsLoadModelData reads it.
    for (const auto& [section, key, value] : keys_) SetKey(file, section, key, value);
    XpsLoadModelData(model, nullptr, FALSE);
    ASSERT_TRUE(XpsGetModelCaps(model));
    state_ = std::make_unique<XpsSheetState>();
    // This is a copy, so a test can change the capability flags of its sheet without touching the
    // loaded model.
    state_->modelCaps = *XpsGetModelCaps(model);
    part_.modelName.set(model);
    // The state only points at the fixture's structures, so a test sees the result of a reset in
    // part_ and pub_ directly.
    param_.pOEMDM = &part_;
    param_.pPublicDM = &pub_;
    state_->psParam = &param_;
  }
  struct Key {
    const char* section;
    const char* key;
    const char* value;
  };
  std::vector<Key> keys_;
  std::unique_ptr<XpsSheetState> state_;
  OemDevmodePart part_{};
  DEVMODEW pub_{};
  OEMUIPSPARAM param_{};
};

TEST_F(XpsPageDefaultsTest, LayoutDuplexAndBindingFollowTheInstalledUnit) {
  keys_ = {{"LAYOUTTYPE", "UDdwFinishingMode", "1"}, {"LAYOUTTYPE", "UDmultipage", "7"},
           {"ETC", "UDBandArea_Nup", "11"},         {"ETC", "UDBandArea_BookLet", "22"},
           {"DUPLEX", "UDdmDuplex", "3"}};
  Open(kA3Model, "ZEXW9600.CUS");
  for (bool unit : {false, true}) {
    SCOPED_TRACE(unit);
    // Bit 0x8 of the installed options is the duplex unit. The keys ask for a booklet and duplex 3
    // in both rounds; without the unit they fall back to layout 0 and duplex 1.
    part_.installedOptions.set(unit ? 0x8 : 0);
    XpsResetSetupPageDefaults(state_.get(), 0);
    EXPECT_EQ(part_.dwFinishingMode.get(), unit ? 1 : 0);  // a booklet needs the duplex unit
    EXPECT_EQ(part_.bandArea.get(), unit ? 22 : 11);        // the binding of the layout in effect
    EXPECT_EQ(pub_.dmDuplex.get(), unit ? 3 : 1);
    // N-up index 7 names no grid: one page, 1 by 1, the index kept.
    EXPECT_EQ(part_.multipage.get(), 7);
    EXPECT_EQ(part_.pagesPerSheet.get(), 1);
    EXPECT_EQ(part_.nupColumns.get(), 1);
    EXPECT_EQ(part_.nupRows.get(), 1);
  }
}

TEST_F(XpsPageDefaultsTest, CustomPaperSetsTheSizeFieldsAndAStandardOneClearsThem) {
  Open(kA3Model, "ZEXW9600.CUS");
  // A saved setting with paper information, its paper the custom row.
  state_->savedCaps = state_->modelCaps;
  state_->savedDefaults = *XpsGetModelDefaults(kA3Model);
  // Default 276 says whether the saved setting carries paper information; 264 and 266 hold its
  // custom width and length.
  SetXpsDefault(state_->savedDefaults, 276, 1);
  SetXpsDefault(state_->savedDefaults, 264, 1234);
  SetXpsDefault(state_->savedDefaults, 266, 2345);
  // The default paper is kept as a row index, not as a paper id, so the id has to be looked up
  // first.
  state_->savedCaps.papers.defaultIndex.set(XpsFindPaperSizeIndex(&state_->modelCaps, 256));
  XpsResetSetupPageDefaults(state_.get(), 1);
  EXPECT_EQ(pub_.dmPaperSize.get(), 256);
  EXPECT_EQ(pub_.dmFields.get() & (DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_EQ(pub_.dmPaperWidth.get(), 1234);
  EXPECT_EQ(part_.customLength.get(), 2345);
  // Without paper information the paper stays.
  SetXpsDefault(state_->savedDefaults, 276, 0);
  state_->savedCaps.papers.defaultIndex.set(XpsFindPaperSizeIndex(&state_->modelCaps, 9));
  XpsResetSetupPageDefaults(state_.get(), 1);
  // The saved paper is now 9, but the 256 left by the reset before remains, because default 276 is
  // 0.
  EXPECT_EQ(pub_.dmPaperSize.get(), 256);
  // The model's own default: a standard paper; the size bits go.
  XpsResetSetupPageDefaults(state_.get(), 0);
  EXPECT_EQ(pub_.dmPaperSize.get(), static_cast<SHORT>(XpsDefaultPaperId(&state_->modelCaps)));
  // Width and length bits left set would make a standard paper look like a custom one to a reader
  // of dmFields. The width itself is still filled in.
  EXPECT_EQ(pub_.dmFields.get() & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
  EXPECT_GT(pub_.dmPaperWidth.get(), 0);
}

TEST_F(XpsPageDefaultsTest, ColourAndBlackFinishByModel) {
  struct Case {
    const char* what;
    bool mono, mkk;
    const char* blackFinish;
    SHORT dmColor, colorMode, finishMode;
    WORD nibble;
  } cases[] = {
      {"colour model, true black", false, false, "2", 2, 1, 3, 0},
      {"a black-flags model takes the flags instead", false, true, "2", 2, 1, -1, 4},
      {"a monochrome model whatever the colour mode says", true, false, "1", 1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys_ = {{"BLACKFINISH", "UDBlackFinish", c.blackFinish}, {"COLORMODE", "UDcolormode", "1"}};
    Open(c.mono ? kMonoModel : kA3Model, c.mono ? "ZEXW2400.CUS" : "ZEXW9600.CUS");
    // The flag is set on the sheet's copy of the capabilities, after Open() has made it.
    if (c.mkk) state_->modelCaps.flags.set(state_->modelCaps.flags.get() | kCapMKK);
    // All four low bits start out set, so the expected 0 or 4 shows that the reset rewrote the
    // whole nibble and did not just add to it.
    part_.colorFlags.set(0xF);
    XpsResetImagePageDefaults(state_.get(), 0);
    EXPECT_EQ(pub_.dmColor.get(), c.dmColor);
    EXPECT_EQ(part_.colorMode.get(), c.colorMode);
    EXPECT_EQ(part_.colorFlags.get() & 0xF, c.nibble);
    if (c.finishMode >= 0 && !c.mkk) {
      EXPECT_EQ(part_.blackGeneration.get(), 0);
    }
    Detach();
    Attach();
  }
}

TEST_F(XpsPageDefaultsTest, JobOptionsAndTheSheetWideReset) {
  keys_ = {{"COPIES", "UDCopies", "3"}, {"COPIES", "UDfCollate", "1"}, {"ETC", "UDdmScale", "90"}};
  Open(kA3Model, "ZEXW9600.CUS");
  XpsResetJobOptionDefaults(state_.get(), 0);
  EXPECT_EQ(pub_.dmCopies.get(), 3);
  EXPECT_EQ(pub_.dmCollate.get(), 1);
  EXPECT_TRUE(pub_.dmFields.get() & DM_COLLATE);
  EXPECT_EQ(part_.scalePercent.get(), 90);
  EXPECT_EQ(pub_.dmScale.get(), 90);
  EXPECT_EQ(part_.printMode.get() == 1, part_.printModeClass.get() == 1);
  // The sheet-wide reset is the six loaders with the model's defaults.
  OemDevmodePart once = part_;
  DEVMODEW pubOnce = pub_;
  // Both structures are wiped first, so that matching values must come from the sheet-wide reset
  // and not from the call above. The model name goes back in because the reset starts from a part
  // that names its model.
  part_ = OemDevmodePart{};
  part_.modelName.set(kA3Model);
  pub_ = DEVMODEW{};
  XpsResetAllPagesToDefaults(state_.get());
  const OemDevmodePart all = part_;
  EXPECT_EQ(all.scalePercent.get(), once.scalePercent.get());
  EXPECT_EQ(pub_.dmCopies.get(), pubOnce.dmCopies.get());
  EXPECT_EQ(all.overlayMode.get(), static_cast<SHORT>(XpsDefault(*XpsGetModelDefaults(kA3Model), 604)));
}

// The list a sheet would rebuild from the machine INI: "draft" ahead of
// "Draft" to show the match is case-sensitive.
int TwoDrafts(XpsSheetState* s) {
  HandleListClear(&s->watermarkList);
  HandleListInit(&s->watermarkList, sizeof(WatermarkListEntry));
  for (const auto* id : {u"draft", u"Draft"}) {
    HGLOBAL h = HandleListAddItem(&s->watermarkList);
    if (!h) return 1;
    auto* e = static_cast<WatermarkListEntry*>(GlobalLock(h));
    // The count of 6 takes in the terminating null, as do the 11 and 6 below.
    std::char_traits<char16_t>::copy(e->id, id, 6);
    std::char_traits<char16_t>::copy(e->text, u"DRAFT COPY", 11);
    std::char_traits<char16_t>::copy(e->faceName, u"Arial", 6);
    // "Draft" gets 72 and "draft" gets 10, so a match that ignored case would stop at the first
    // entry and give 10.
    e->size = id[0] == u'D' ? 72 : 10;
    e->angle = -45;
    e->color = 0x00FF0000;
    e->offsetX = -20;
    e->offsetY = 30;
    e->weight = 700;
    e->italic = 1;
    e->charSet = 2;
    e->basePosition = 4;
    e->trim = 3;
    e->infoItems = 0x5;
    GlobalUnlock(h);
  }
  return 0;
}

TEST_F(XpsPageDefaultsTest, ANamedWatermarkTakesItsDefinitionsDrawingFields) {
  Open(kA3Model, "ZEXW9600.CUS");
  state_->loadWatermarkList = TwoDrafts;
  struct Case {
    WORD flags;
    const char16_t* name;
    WORD size;  // 0: the drawing fields left alone
  };
  // The drawing fields are expected only with flags 0x3 and an exact name. 0x2 lacks the low bit,
  // and "DRAFT" equals neither entry.
  for (const Case& c : {Case{0x3, u"Draft", 72}, Case{0x2, u"Draft", 0}, Case{0x1, u"DRAFT", 0}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    part_ = OemDevmodePart{};
    part_.modelName.set(kA3Model);
    // 99 is a marker that neither list entry uses, so finding it again proves the size was not
    // written.
    part_.watermarkSize.set(99);
    SetXpsDefault(state_->savedDefaults, 440, c.flags);
    // The name sits at byte 442 as 20 two-byte characters, low byte first. Writing only the even
    // bytes of a zeroed field is enough for these ASCII names and leaves them terminated.
    BYTE* name = reinterpret_cast<BYTE*>(&state_->savedDefaults) + 442;
    std::fill(name, name + 40, BYTE{0});
    for (size_t i = 0; c.name[i]; ++i) name[2 * i] = static_cast<BYTE>(c.name[i]);
    XpsResetWatermarkDefaults(state_.get(), 1);
    EXPECT_EQ(part_.watermarkFlags.get(), c.flags);
    WCHAR got[20] = {};
    part_.watermarkName.copy(got, 20);
    EXPECT_EQ(std::u16string(got), c.name);
    if (!c.size) {
      EXPECT_EQ(part_.watermarkSize.get(), 99);
      continue;
    }
    WCHAR text[64] = {}, face[32] = {};
    part_.watermarkText.copy(text, 64);
    part_.watermarkFace.copy(face, 32);
    EXPECT_EQ(std::u16string(text), u"DRAFT COPY");
    EXPECT_EQ(std::u16string(face), u"Arial");
    EXPECT_EQ(part_.watermarkSize.get(), 72);
    EXPECT_EQ(part_.watermarkAngle.get(), -45);
    EXPECT_EQ(part_.watermarkColor.get(), 0x00FF0000u);
    EXPECT_EQ(part_.watermarkOffsetX.get(), -20);
    EXPECT_EQ(part_.watermarkOffsetY.get(), 30);
    EXPECT_EQ(part_.watermarkWeight.get(), 700);
    EXPECT_EQ(part_.watermarkItalic, 1);
    EXPECT_EQ(part_.watermarkCharSet, 2);
    EXPECT_EQ(part_.watermarkPosition.get(), 4);
    EXPECT_EQ(part_.watermarkTrim.get(), 3);
    EXPECT_EQ(part_.watermarkOptions.get(), 0x5);
  }
  HandleListClear(&state_->watermarkList);
}

}  // namespace
