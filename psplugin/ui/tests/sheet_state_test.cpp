// The document sheet's item map over driver items built like the PostScript
// driver's, and the ordered push of its selections into a driver that
// records them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/tests/sheet_items_fixture.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_state.h"

namespace {

LPWSTR Resource(ULONG_PTR id) { return reinterpret_cast<LPWSTR>(id); }

// Each test works on its own temporary machine root and on the process-wide UiState. The calls go
// in a fixed order: MakePrinter opens printer_ and fills in the file paths, then Map runs the
// plug-in over a set of driver items.
class SheetState : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_pssheet_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    // UiState outlives a test, so it is cleared before and after each one; otherwise paths and
    // flags of an earlier test would carry over.
    UiState() = PsUiState{};
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    UiState() = PsUiState{};
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A printer whose capability file gives `compression` and whose plug-in
  // INI holds `ini`; the driver files found as CommonUIProp finds them.
  void MakePrinter(int compression, const std::string& ini = "") {
    // The printer is a directory under the root. Its printer.ini names the driver and the two
    // dependent files; in the capability file the driver name leads to the section C750, and that
    // section holds the compression value.
    const std::string dir = root_ + "/printers/P1";
    Put(dir + "/printer.ini", "[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP\n");
    Put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n" + ini);
    Put(dir + "/driver/ZEPS.CAP",
        "[Capability]\nZE Colour PS=C750\n[C750]\nCompression=" + std::to_string(compression) + "\n");
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    std::u16string plugin_ini;
    ASSERT_TRUE(FindDriverIniFiles(printer_, plugin_ini));
    UiState().pluginIniPath = plugin_ini;
    UiState().helpFilePath = u"C:\\drivers\\3\\ZEPS.HLP";
  }
  // AddDocumentOptItems runs twice: first without an item array, then with room for the plug-in's
  // one item. The returned sheet is a block of the items' heap, so it must not be used after
  // `items` is gone.
  PsUiSheetState* Map(DriverItems& items, PsUiObjectState& object) {
    items.param().hPrinter = printer_;
    std::vector<OPTITEM> oem(1);
    items.param().pOEMOptItems = nullptr;
    EXPECT_EQ(AddDocumentOptItems(object, &items.param()), S_OK);
    EXPECT_EQ(items.param().cOEMOptItems, 0u);  // the count asked for first
    // The array is a member because the callback still uses it after Map has returned. The next
    // Map call replaces it, so items mapped earlier must not be passed to the callback after that.
    oem_ = std::vector<OPTITEM>(1);
    items.param().pOEMOptItems = oem_.data();
    items.param().cOEMOptItems = 1;
    EXPECT_EQ(AddDocumentOptItems(object, &items.param()), S_OK);
    return object.sheet;
  }
  std::map<int, std::pair<DWORD, LONG>> Filled(const PsUiSheetState& s) {
    std::map<int, std::pair<DWORD, LONG>> out;
    for (int e = 0; e < kItemMapEntries; ++e)
      if (s.itemIndex[e] != kNoItem) out[e] = {s.itemIndex[e], s.itemSel[e]};
    return out;
  }
  std::string root_;
  HANDLE printer_ = nullptr;
  std::vector<OPTITEM> oem_;
};

TEST_F(SheetState, TheMapHoldsPositionsAndSelectionsOfTheKnownItems) {
  MakePrinter(1);
  DriverItems items({
      {nullptr, DMPUB_ORIENTATION, 2, 1},       // 0
      {nullptr, DMPUB_SCALE, 1, 100},           // 1
      {nullptr, DMPUB_COPIES_COLLATE, 1, 3},    // 2
      {"ZEOutputMode", DMPUB_NONE, 3, 1},       // 3
      {"ZEOutputModeBlack", DMPUB_NONE, 2, 1},  // 4
      {"ZEOutputModeX", DMPUB_NONE, 2, 1},      // 5: no row of its own
      {"ZEPunch", DMPUB_NONE, 3, 1},            // 6
      {"ZEPunch", DMPUB_NONE, 3, 2},            // 7: the later one wins
      {nullptr, DMPUB_OUTPUTBIN, 2, 1},         // 8: no keyword, no row
      {"ZEMediaType", DMPUB_NONE, 2, 0},        // 9: help only
      {"PSOut", DMPUB_NONE, 3, 0, 25},          // 10
      {"Mirror", DMPUB_NONE, 2, 1, 0, Resource(423)},  // 11
      {nullptr, DMPUB_NUP, 7, 2},               // 12
      {nullptr, DMPUB_COLOR, 2, 1},             // 13
      {nullptr, DMPUB_PRINTQUALITY, 2, 1},      // 14
  });
  PsUiObjectState object;
  PsUiSheetState* s = Map(items, object);
  ASSERT_TRUE(s);
  // Each pair is item position and selection. Orientation, Nup and colour are recorded with
  // selection 0 although their items stand at 1, 2 and 1, while scale keeps its 100. Compression
  // has no driver item: it is filled because the capability file says 1, and it is absent in the
  // next test, where the file says 0.
  const std::map<int, std::pair<DWORD, LONG>> expected = {
      {kMapOrientation, {0, 0}}, {kMapScale, {1, 100}}, {kMapCopies, {2, 3}}, {kMapOutputMode, {3, 1}},
      {kMapOutputModeBlack, {4, 1}}, {kMapPunch, {7, 2}}, {kMapPsOutput, {10, 0}}, {kMapMirror, {11, 1}},
      {kMapNup, {12, 0}}, {kMapColor, {13, 0}}, {kMapPrintQuality, {14, 1}}, {kMapCompression, {0, 0}},
  };
  EXPECT_EQ(Filled(*s), expected);
  // Hidden: what the pages show; help topics with the plug-in's help file.
  for (size_t i : {1, 2, 3, 4, 6, 7, 11, 14}) EXPECT_TRUE(items.item(i).Flags & OPTIF_HIDE) << i;
  // A map entry does not by itself hide an item: orientation, PSOut, Nup and colour have one and
  // stay visible.
  for (size_t i : {0, 5, 8, 9, 10, 12, 13}) EXPECT_FALSE(items.item(i).Flags & OPTIF_HIDE) << i;
  EXPECT_EQ(items.item(3).HelpIndex, 850u);
  EXPECT_EQ(items.item(4).HelpIndex, 851u);
  EXPECT_EQ(items.item(9).HelpIndex, 429u);
  EXPECT_EQ(items.item(5).HelpIndex, 0u);
  ASSERT_TRUE(items.item(9).Flags & OPTIF_HAS_POIEXT);
  EXPECT_EQ(items.item(9).pOIExt, items.item(3).pOIExt);  // one block per walk
  EXPECT_EQ(items.item(9).pOIExt->cbSize, 56);
  EXPECT_EQ(std::u16string(items.item(9).pOIExt->pHelpFile), u"C:\\drivers\\3\\ZEPS.HLP");
  EXPECT_TRUE(HeapValidate(items.heap(), 0, s));
  EXPECT_EQ(items.param().pOEMUserData, &object);
  EXPECT_EQ(items.param().pOEMOptItems[0].cbSize, sizeof(OPTITEM));
}

TEST_F(SheetState, WithoutTheMakersFeaturesOnlyThePublicItemsAndNoCompression) {
  MakePrinter(0);
  DriverItems items({{nullptr, DMPUB_ORIENTATION}, {nullptr, DMPUB_FORMNAME, 3}, {"Duplex", DMPUB_DUPLEX}});
  PsUiObjectState object;
  PsUiSheetState* s = Map(items, object);
  const std::map<int, std::pair<DWORD, LONG>> expected = {{kMapOrientation, {0, 0}}, {kMapForm, {1, 0}}};
  EXPECT_EQ(Filled(*s), expected);
  // Flags are compared whole, so neither a hide flag nor a help extension may have been added.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(items.item(i).Flags, 0u);
}

TEST_F(SheetState, PaperNamesHiddenOnlyInJapaneseFormLists) {
  std::string names;
  for (int i = 1; i <= 13; ++i) names += (i > 1 ? "," : "") + std::string("P") + std::to_string(i);
  names += "," + std::string(70, 'L');
  MakePrinter(0, "[Plg_Feature]\nHidePaperName=" + names + "\n");
  for (bool japanese : {false, true}) {
    // The items are built anew for each pass, since hide flags set on the options in one would
    // still be there in the next.
    DriverItems items({{nullptr, DMPUB_FORMNAME, 15}});
    const char16_t* named[] = {u"P1", u"P12", u"P13", u"option"};
    for (size_t k = 0; k < 4; ++k) items.NameOption(0, k, named[k]);
    // One option name in katakana is the sole difference between the passes, and it decides
    // whether the list counts as Japanese.
    if (japanese) items.NameOption(0, 14, u"\u30ec\u30bf\u30fc");
    PsUiObjectState object;
    Map(items, object);
    EXPECT_EQ((items.option(0, 0).Flags & OPTPF_HIDE) != 0, japanese);
    EXPECT_EQ((items.option(0, 1).Flags & OPTPF_HIDE) != 0, japanese);
    EXPECT_FALSE(items.option(0, 2).Flags & OPTPF_HIDE);  // the 13th name is not read
    EXPECT_FALSE(items.option(0, 3).Flags & OPTPF_HIDE);
  }
}

TEST_F(SheetState, UserMediaNamesTakeTheLastOptionsFromCopies) {
  // User names fill the end of the list: with 20 options and two keys, USERTYPE1 goes to 20 - 2 =
  // 18 and USERTYPE2 to 19, while 17 keeps the driver's name. Reading stops at a missing key, so
  // USERTYPE2 alone changes nothing. An empty USERTYPE1 still counts as present: 18 keeps its name
  // and USERTYPE2 lands on 19.
  struct Case {
    std::string keys;
    std::vector<std::pair<size_t, std::u16string>> names;
  } cases[] = {
      {"USERTYPE1=Recycled\nUSERTYPE2=Card stock\n", {{18, u"Recycled"}, {19, u"Card stock"}, {17, u"option 7"}}},
      {"USERTYPE2=Card stock\n", {{18, u"option 8"}, {19, u"option 9"}}},  // no key 1: nothing
      {"USERTYPE1=\nUSERTYPE2=" + std::string(127, 'n') + "\n", {{18, u"option 8"}, {19, std::u16string(127, u'n')}}},
  };
  for (const Case& c : cases) {
    MakePrinter(0, "[Usertype]\n" + c.keys);
    DriverItems items({{nullptr, DMPUB_MEDIATYPE, 20}});
    // Kept before Map, because Map can point pData at another string; the check below needs the
    // address of the driver's own text.
    LPWSTR driver_text = items.option(0, 19).pData;
    const std::u16string before = driver_text;
    PsUiObjectState object;
    Map(items, object);
    for (const auto& [k, name] : c.names) EXPECT_EQ(std::u16string(items.option(0, k).pData), name) << k;
    EXPECT_EQ(std::u16string(driver_text), before);  // the driver's string is never written
    // MakePrinter overwrites printer_, so the old handle is closed first; clearing it keeps
    // TearDown from closing it a second time after the last case.
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

TEST_F(SheetState, TheCallbackCopiesPagesPerSheetOrientationAndThePluginItem) {
  MakePrinter(0);
  DriverItems items({{nullptr, DMPUB_NUP, 7, 3}, {nullptr, DMPUB_ORIENTATION, 2, 1}});
  PsOemDevmode dm{};
  items.param().pOEMDM = &dm;
  PsUiObjectState object;
  Map(items, object);
  items.param().pOEMOptItems[0].Sel = 7;
  CPSUICBPARAM cb{};
  cb.Reason = CPSUICB_REASON_APPLYNOW;
  EXPECT_EQ(DocumentItemCallback(&cb, &items.param()), 0);
  // The callback takes the selection from the driver's item and not from the map, which holds 0
  // for this entry, as the first test shows.
  EXPECT_EQ(dm.nupIndex, 3);
  EXPECT_EQ(dm.orientationIndex, 1);
  EXPECT_EQ(dm.oemItemValue.get(), 7);
  cb.Reason = CPSUICB_REASON_SETACTIVE;
  DocumentItemCallback(&cb, &items.param());
  EXPECT_TRUE(UiState().uiStateFlags & kUiPageActivated);
  // A driver without those items leaves the part's values.
  DriverItems bare({{"ZETone"}});
  PsOemDevmode untouched{};
  // A value other than 0 tells an untouched field from one that was reset.
  untouched.nupIndex = 5;
  bare.param().pOEMDM = &untouched;
  PsUiObjectState other;
  Map(bare, other);
  cb.Reason = CPSUICB_REASON_APPLYNOW;
  DocumentItemCallback(&cb, &bare.param());
  EXPECT_EQ(untouched.nupIndex, 5);
}

TEST_F(SheetState, SelectionsGoToTheDriverInTheirOrderAndARefusedOneIsRestored) {
  MakePrinter(0);
  DriverItems items({{"OutputBin", 0, 3, 0}, {"ZEStaple", 0, 3, 0}, {"ZEPunch", 0, 3, 0},
                     {"ZEOutputMode", 0, 3, 0}, {"ZEOutputModeBlack", 0, 2, 0}, {"ZEResolution", 0, 2, 0},
                     {"ZECollate", 0, 2, 0}, {"ZERotateSort", 0, 2, 0}, {"ZEOverlay", 0, 3, 0},
                     {"PSOut", 0, 3, 0, 25}});
  // Three selections decide the order. Output mode 1 sends the black mode, the output mode, then
  // the resolution; mode 2 reverses these three. Collate 1 goes before rotate-sort, collate 0
  // after it. With staple 1 the output bin precedes staple and punch, with 0 it follows them.
  struct Case {
    LONG outputMode, collate, staple;
    std::vector<std::string> order;
  } cases[] = {
      {1, 1, 1, {"ZEOutputModeBlack", "ZEOutputMode", "ZEResolution", "ZECollate", "ZERotateSort", "OutputBin",
                 "ZEStaple", "ZEPunch", "ZEOverlay", "PSOut"}},
      {2, 0, 0, {"ZEResolution", "ZEOutputMode", "ZEOutputModeBlack", "ZERotateSort", "ZECollate", "ZEStaple",
                 "ZEPunch", "OutputBin", "ZEOverlay", "PSOut"}},
  };
  for (const Case& c : cases) {
    RecordingDriver driver;
    PsUiObjectState object;
    object.driver = &driver;
    PsUiSheetState* s = Map(items, object);
    s->itemSel[kMapOutputMode] = c.outputMode;
    s->itemSel[kMapCollate] = c.collate;
    s->itemSel[kMapStaple] = c.staple;
    s->itemSel[kMapOverlay] = 2;  // the overlay's PostScript output follows
    s->itemSel[kMapOutputBin] = 2;
    // The recorder notes an update before it refuses it, so OutputBin still appears in the
    // expected order.
    driver.refused = {"OutputBin"};
    ApplyFeatureSelections(*s);
    std::vector<std::string> order;
    for (const auto& u : driver.updates) order.push_back(u.keyword);
    EXPECT_EQ(order, c.order);
    // A hidden item has to be visible while the driver is called: its flag is cleared for the call
    // and set again afterwards.
    for (const auto& u : driver.updates) EXPECT_FALSE(u.hiddenDuringCall) << u.keyword;
    EXPECT_TRUE(items.item(0).Flags & OPTIF_HIDE);  // hidden again after the call
    EXPECT_EQ(s->itemSel[kMapOutputBin], 0);        // refused: the previous option
    EXPECT_EQ(items.item(0).Sel, 0);
    // PSOut was given no selection of its own here; its 2 comes from the overlay entry set above.
    EXPECT_EQ(items.item(9).Sel, 2);
    EXPECT_TRUE(items.item(1).Flags & OPTIF_CHANGED);
  }
}

TEST_F(SheetState, PrinterItemsGetTheirOptionCodesAndTheOptionsFold) {
  MakePrinter(0);
  DriverItems items({{nullptr, 0, 0, 0, 0, Resource(IDS_CPSUI_INSTALLABLE_OPTION)}, {"ZEHDD"}, {"InstalledMemory"},
                     {"ZESpecialTonerInstalled"}, {"ZEHDDX"}});
  MapPsPrinterItems(items.heap(), items.param().pDrvOptItems, items.param().cDrvOptItems);
  EXPECT_TRUE(items.item(0).Flags & OPTIF_COLLAPSE);
  // Each pair is option code and help index. ZEHDDX gets neither although it begins with ZEHDD:
  // the keyword has to match as a whole.
  const std::pair<BYTE, DWORD> expected[] = {{0, 0}, {3, 2213}, {7, 2207}, {12, 1812}, {0, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(items.item(i).UserItemID, expected[i].first) << i;
    EXPECT_EQ(items.item(i).HelpIndex, expected[i].second) << i;
  }
}

}  // namespace
