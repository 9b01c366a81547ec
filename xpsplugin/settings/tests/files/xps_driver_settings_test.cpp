/*
 * Exercises the saved driver settings from end to end: the numbered list in an ini section, the
 * setting file of an entry, the capture of the sheet's current settings, the name dialog, and the
 * check for changed settings. The fixture loads the family's model and ties a sheet state to a
 * DEVMODE part it owns. A test sets fields in that part, calls the settings code with the state,
 * and reads the results back from the ini section, the file, the combo or the part. Tests that use
 * the list fill the combo first, because that creates the two fixed entries.
 */
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/settings/xps_driver_settings.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// Each family's fixture model and modules.
struct FamilyFixture {
  const char16_t* model;
  // Goes into both the ini section's name and the names of the setting files: ZEXW9600 gives files
  // such as ZEXW9600.B4.
  const char16_t* base;
  const char16_t* strings;
  const char16_t* dialogs;
  const char* printer;
};
// Picks the row by the size of the family's references: 4 bytes means the PCL family, anything
// else the wide one. The constants below call it while statics are being initialised, so the rows
// are function statics, built on that first call.
const FamilyFixture& Fixture() {
  static const FamilyFixture wide{ze::testing::kA3Model, u"ZEXW9600", u"ZEXWS511.DLL", u"ZEXWR511.DLL", "xc9600"};
  static const FamilyFixture pcl{ze::testing::kPclModel, u"ZEXV5500", u"ZEXVS531.DLL", u"ZEXVR531.DLL", "xv5500"};
  return ze::testing::TestFamily().referenceBytes == 4 ? pcl : wide;
}
const char16_t* const kModel = Fixture().model;
const char16_t* const kBase = Fixture().base;
const char16_t* const kStrings = Fixture().strings;
const char16_t* const kDialogs = Fixture().dialogs;
const char* const kPrinter = Fixture().printer;
// Size of the capability record in the family's setting file: 1984 bytes in the wide build, 1720
// in the narrow one. The block offsets in the file checks are written in terms of it.
const size_t kCaps = ze::testing::TestFamily().referenceBytes == 4 ? sizeof(XpsNarrowModelCaps) : sizeof(XpsModelCaps);

// A capability record as the family's setting file holds it.
std::vector<BYTE> CapsFileBytes(const XpsModelCaps& caps) {
  std::vector<BYTE> bytes(kCaps);
  // The two record types differ in size, so the size is enough to tell the families apart. The PCL
  // family's file holds the narrow form, so the record is converted before its bytes are compared.
  if (kCaps == sizeof(XpsModelCaps)) {
    std::memcpy(bytes.data(), &caps, kCaps);
  } else {
    XpsNarrowModelCaps narrow;
    XpsNarrowCaps(caps, narrow);
    std::memcpy(bytes.data(), &narrow, kCaps);
  }
  return bytes;
}

// Handles no message, so the page keeps the default dialog behaviour and the combo's content comes
// from the calls under test.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A sheet state with what the settings code reads, plus a page that holds just the settings combo,
// 141. state_ points at param_, which points at part_, so the code under test sees what a test
// writes to part_.
class XpsDriverSettingsTest : public ze::testing::XpsTest {
 protected:
  // The model data is loaded before its capabilities are looked up, and the section is asked for
  // last, when the state has its model name and parameter block.
  void SetUp() override {
    XpsTest::SetUp();
    XpsLoadModelData(kModel, nullptr, FALSE);
    state_ = std::make_unique<XpsSheetState>();
    // Copies the characters without their terminator, so the name relies on the new state's buffer
    // being zero behind them.
    std::copy(kModel, kModel + std::u16string_view(kModel).size(), state_->modelName);
    // Ends the set-up on a null result, which the next line would dereference.
    ASSERT_TRUE(XpsGetModelCaps(kModel));
    state_->modelCaps = *XpsGetModelCaps(kModel);
    param_.pOEMDM = &part_;
    state_->psParam = &param_;
    state_->stringModule = LoadLibraryW(kStrings);
    state_->dialogModule = LoadLibraryW(kDialogs);
    ze::ui::DialogTemplate t;
    t.cx = 100;
    t.cy = 50;
    ze::ui::DialogItem combo;
    combo.id = 141;
    combo.window_class.ordinal = ZE_CLASS_COMBOBOX;
    combo.style = WS_CHILD | WS_VISIBLE;
    t.items = {combo};
    bytes_ = ze::ui::BuildDialogTemplate(t);
    page_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()), nullptr, Quiet, 0);
    ASSERT_TRUE(page_);
    ASSERT_TRUE(XpsGetDriverSettingSection(state_.get(), &section_, nullptr));
  }
  // Queued dialog answers and recorded message boxes live outside the fixture, so they are cleared
  // here to keep them from the next test.
  void TearDown() override {
    DestroyWindow(page_);
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    FreeLibrary(state_->stringModule);
    FreeLibrary(state_->dialogModule);
    XpsTest::TearDown();
  }
  std::u16string Ini(const char16_t* key) {
    WCHAR text[128] = {};
    // A missing key reads as "-", which tells it from a key that exists with no text.
    GetPrivateProfileStringW(section_.c_str(), key, u"-", text, 128, XpsIniPath());
    return text;
  }
  void Name(const char16_t* name) { part_.settingName.set(name); }
  LRESULT ComboCount() { return SendDlgItemMessageW(page_, 141, CB_GETCOUNT, 0, 0); }
  std::unique_ptr<XpsSheetState> state_;
  OemDevmodePart part_{};
  OEMUIPSPARAM param_{};
  std::vector<BYTE> bytes_;
  HWND page_ = nullptr;
  std::u16string section_;
};

TEST_F(XpsDriverSettingsTest, FirstUseThenSmallestFreeNumberAndDeletion) {
  EXPECT_NE(section_.find(u", " + std::u16string(kBase) + u", Driver Setting File"), std::u16string::npos)
      << ze::Utf16ToUtf8(section_);
  // On an unused section the first fill writes the two fixed entries, numbers 1 and 2, and returns
  // how many entries the list has.
  EXPECT_EQ(XpsFillDriverSettingCombo(page_, state_.get()), 2);
  EXPECT_EQ(Ini(u"FILE1"), u"Printer Defaults");
  EXPECT_EQ(Ini(u"FILE2"), u"Current Settings");
  EXPECT_EQ(Ini(u"Entry"), u"1,2,");
  EXPECT_EQ(Ini(u"numDefine"), u"2");
  EXPECT_EQ(ComboCount(), 2);
  // Numbers 1, 2, 3 and 5 in use: the next is 4.
  for (const char16_t* n : {u"Three", u"Four"}) {
    Name(n);
    XpsAddDriverSettingEntry(state_.get());
  }
  Name(u"Five");
  // The result is the entry's number: with 1 to 4 in use it is 5.
  EXPECT_EQ(XpsAddDriverSettingEntry(state_.get()), 5);
  // The index counts from zero, so 3 is the fourth entry, the one named Four.
  part_.settingIndex.set(3);
  Name(u"Four");
  XpsRemoveDriverSettingEntry(state_.get());
  EXPECT_EQ(Ini(u"Entry"), u"1,2,3,5,");
  EXPECT_EQ(Ini(u"FILE4"), u"Four");  // the key stays
  EXPECT_EQ(Ini(u"numDefine"), u"4");
  Name(u"Mine");
  // The freed 4 is taken before 6, yet it goes to the end of Entry: the list keeps the order of
  // adding, not of numbers.
  EXPECT_EQ(XpsAddDriverSettingEntry(state_.get()), 4);
  EXPECT_EQ(Ini(u"Entry"), u"1,2,3,5,4,");
  const std::u16string path = XpsGetDriverSettingFilePath(state_.get());
  // The extension is B followed by the entry's number, in a folder named after the family.
  const std::u16string tail = u"\\ZepData\\Drv\\" + std::u16string(XpsFamily().family) + u"\\" + kBase + u".B4";
  // Without this the subtraction below would wrap for a path shorter than the tail.
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  EXPECT_EQ(XpsDriverSettingNameExists(state_.get(), u"Mine"), 1);
  // This look-up tells upper from lower case; the name dialog does not, and refuses MINE when Mine
  // exists.
  EXPECT_EQ(XpsDriverSettingNameExists(state_.get(), u"mine"), 0);
  EXPECT_EQ(XpsDriverSettingNameExists(state_.get(), u"Four"), 0);  // deleted
  EXPECT_EQ(XpsFillDriverSettingCombo(page_, state_.get()), 5);
  EXPECT_EQ(ComboCount(), 5);
  // The fixed entries are never removed.
  part_.settingIndex.set(1);
  Name(u"Current Settings");
  XpsRemoveDriverSettingEntry(state_.get());
  EXPECT_EQ(Ini(u"Entry"), u"1,2,3,5,4,");
}

// Writes one setting file, checks its bytes, has a separate script decode it, then feeds altered
// copies to the reader. The marker 7 at offset 276 of the defaults shows whether the file's second
// block reached the state.
TEST_F(XpsDriverSettingsTest, SettingFilesRoundTripAndAreReadWithinTheirBytes) {
  XpsFillDriverSettingCombo(page_, state_.get());
  Name(u"Mine");
  XpsAddDriverSettingEntry(state_.get());
  const XpsModelEntry* entry = XpsFindModelEntry(kModel);
  state_->savedCaps = entry->caps;
  state_->savedDefaults = entry->defaults;
  ze::StoreLe<int16_t>(reinterpret_cast<BYTE*>(&state_->savedDefaults) + 276, 7);  // a captured value
  XpsWriteDriverSettingFile(state_.get());
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(XpsGetDriverSettingFilePath(state_.get())), native));
  const std::vector<BYTE> file = ReadBytes(native);
  // 4406 bytes (4142 in the PCL-family build, its record 1720).
  ASSERT_EQ(file.size(), kCaps == 1984 ? 4406u : 4142u);
  // The file is a 2-byte block count, then for each block its type, its size and its data. In the
  // wide build that makes 2 + (4 + 1984) + (4 + 2412) = 4406 bytes.
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data()), 2);
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data() + 2), 1);
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data() + 4), static_cast<int16_t>(kCaps));
  EXPECT_EQ(file[8], 'Z');  // the record's model name at its offset 2
  EXPECT_EQ(0, std::memcmp(file.data() + 6, CapsFileBytes(entry->caps).data(), kCaps));
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data() + 6 + kCaps), 2);
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data() + 8 + kCaps), 2412);
  // The second block's data starts after the count, two 4-byte block heads and the first record,
  // hence 10 + kCaps.
  EXPECT_EQ(ze::LoadLe<int16_t>(file.data() + 10 + kCaps + 276), 7);

  // The oracle, from the layout's own table.
  {
    const std::string out = root_ + "/oracle.txt";
    const std::string command = "python3 '" + ze::testing::SourceDir() +
                                "/xpsplugin/settings/tests/files/xps_settings_oracle.py' setting '" + native + "' > '" +
                                out + "'";
    // The script reports the fields by name, so this check does not rest on the offsets written in
    // this test.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("UDDriverSetting_Pinfof=7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("defaultsModel=" + ze::Utf16ToUtf8(kModel) + "\n"), std::string::npos) << text;
  }
  auto defaultsWord = [&] { return ze::LoadLe<int16_t>(reinterpret_cast<const BYTE*>(&state_->savedDefaults) + 276); };
  // Drops the marker from the state first, so that the 7 has to come from the file.
  state_->savedDefaults = entry->defaults;
  EXPECT_EQ(XpsLoadDriverSettingFile(state_.get()), 1);
  EXPECT_EQ(defaultsWord(), 7);
  struct Case {
    const char* what;
    size_t size;
    void (*spoil)(std::vector<BYTE>&);
    // What the reader returns: 0 when the bytes are too few for a setting file, 1 in the other
    // rows, even where the walk stops early.
    int result;
    // Whether the defaults, the second block, still reach the state. A bad first block that ends
    // the walk keeps them out; one that is skipped does not.
    bool taken;
  } cases[] = {
      {"one byte short counts as missing", file.size() - 1, nullptr, 0, false},
      {"a block beyond the file ends the walk", file.size(),
       [](std::vector<BYTE>& b) { ze::StoreLe<int16_t>(&b[8 + kCaps], 2413); }, 1, false},
      {"a block of another model ends the walk", file.size(), [](std::vector<BYTE>& b) { b[8] = 'Q'; }, 1, false},
      {"a count beyond the blocks", file.size(), [](std::vector<BYTE>& b) { ze::StoreLe<int16_t>(&b[0], 30000); }, 1,
       true},
      {"an unknown block type is skipped", file.size(), [](std::vector<BYTE>& b) { ze::StoreLe<int16_t>(&b[2], 9); }, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> b = file;
    b.resize(c.size);
    if (c.spoil) c.spoil(b);
    state_->savedDefaults = entry->defaults;
    // A second marker, 3, stands for a state the reader left alone, while the file's block still
    // holds 7.
    ze::StoreLe<int16_t>(reinterpret_cast<BYTE*>(&state_->savedDefaults) + 276, 3);
    EXPECT_EQ(XpsReadDriverSettingBytes(state_.get(), b.data(), b.size()), c.result);
    // Three outcomes: 7 if the block was taken, 3 if the walk ended before it, and the model's own
    // value after a result of 0, because a file that counts as missing puts the model's defaults
    // back.
    EXPECT_EQ(defaultsWord(), c.taken ? 7 : c.result ? 3 : ze::LoadLe<int16_t>(reinterpret_cast<const BYTE*>(&entry->defaults) + 276));
  }
}

// The capture translates values rather than copying them all: multiPort 4 becomes UDmultiPort 2,
// landscapeNormal 0 becomes UDLandDirect 1, and blackFinishMode 3 becomes UDBlackFinish 2. Paper
// and source are kept as row indexes in the saved capabilities.
TEST_F(XpsDriverSettingsTest, CaptureTakesTheCurrentSettingsIntoTheSavedCopies) {
  DEVMODEW pub{};
  param_.pPublicDM = &pub;
  const XpsModelEntry* entry = XpsFindModelEntry(kModel);
  const LONG letter = XpsFindPaperSizeIndex(&entry->caps, 1);
  ASSERT_GE(letter, 0);
  pub.dmPaperSize.set(1);
  pub.dmCopies.set(3);
  // Takes the id of source row 0, so the capture has to find its way back from the id to index 0.
  pub.dmDefaultSource.set(XpsGetPaperSourceId(&entry->caps, 0));
  part_.multiPort.set(4);
  part_.landscapeNormal.set(0);
  part_.blackGeneration.set(0);
  part_.blackFinishMode.set(3);
  part_.paperCheckFlags.set(0x2 | 0x8);
  part_.watermarkName.set(u"A long watermark name here");
  part_.fitPaperSize.set(9);
  XpsCaptureCurrentSettings(state_.get());
  // Reads a saved default by its model-file name through the key table's offset and width, so the
  // rows below need no offsets.
  auto key = [&](std::u16string_view name) -> LONG {
    size_t n = 0;
    const XpsDefaultKey* keys = XpsDefaultKeys(&n);
    for (size_t i = 0; i < n; ++i)
      if (name == keys[i].key) return XpsDefault(state_->savedDefaults, keys[i].offset, keys[i].width);
    ADD_FAILURE() << "no key";
    // A value that no row expects, so an unknown name fails the comparison as well.
    return -99L;
  };
  struct Row {
    const char16_t* key;
    LONG value;
  } rows[] = {{u"UDCopies", 3},     {u"UDmultiPort", 2},  {u"UDLandDirect", 1}, {u"UDBlackFinish", 2},
              {u"UDLongEdge", 1},   {u"UDMPTsizechk", 1}, {u"UDsizechk", 0},    {u"UDfitpage", 0}};
  for (const Row& r : rows) EXPECT_EQ(key(r.key), r.value) << ze::Utf16ToUtf8(r.key);
  // The fit paper id is stored unchanged, 4 bytes at offset 260, even though UDfitpage is 0.
  EXPECT_EQ(XpsDefault(state_->savedDefaults, 260, 4), 9);
  EXPECT_EQ(state_->savedCaps.papers.defaultIndex.get(), letter);
  EXPECT_EQ(state_->savedCaps.sources.defaultIndex.get(), 0);
  // The watermark name keeps 19 characters and its terminator.
  const BYTE* name = reinterpret_cast<const BYTE*>(&state_->savedDefaults) + 442;
  EXPECT_EQ(name[0], 'A');
  // Character 18 is the a of "name"; the m that would be character 19 gives way to the terminator.
  EXPECT_EQ(ze::LoadLe<uint16_t>(name + 2 * 18), u'a');
  EXPECT_EQ(ze::LoadLe<uint16_t>(name + 2 * 19), 0);
  // The model's own records stay as loaded.
  EXPECT_NE(XpsDefault(entry->defaults, 286), 3);
}

TEST_F(XpsDriverSettingsTest, SaveAndDeleteThroughTheNameDialog) {
  DEVMODEW pub{};
  param_.pPublicDM = &pub;
  XpsFillDriverSettingCombo(page_, state_.get());
  // The user's steps are queued before the save is called, because the save runs a modal dialog
  // and returns when it closes. A refused name leaves the dialog open after OK, so thenCancel is
  // needed to end it.
  auto save = [&](std::u16string name, bool thenCancel) {
    ze::ui::QueueDialogAnswer([name, thenCancel](const ze::ui::ModalDialog& d) {
      ze::ui::TypeText(d.window, 2111, name);
      ze::ui::PressButton(d.window, 2112);
      ze::ui::PressButton(d.window, IDOK);
      if (thenCancel) ze::ui::PressButton(d.window, IDCANCEL);
    });
    XpsSaveDriverSettingAs(page_, state_.get());
  };
  save(u"Mine", false);
  EXPECT_EQ(Ini(u"FILE3"), u"Mine");
  EXPECT_EQ(ComboCount(), 3);
  // Index 2 is the third entry: saving selects the new setting and brings the count up to date.
  EXPECT_EQ(part_.settingIndex.get(), 2);
  EXPECT_EQ(part_.settingCount.get(), 3);
  EXPECT_EQ(part_.driverSettingInfo.get(), 1);  // the paper switch turned on
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(XpsGetDriverSettingFilePath(state_.get())), native));
  EXPECT_EQ(ReadBytes(native).size(), XpsDriverSettingFileBytes());
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  // A name that differs only in case, and an empty one: refused, the dialog stays.
  for (const char16_t* name : {u"MINE", u""}) {
    save(name, true);
    const auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, *name ? u"A setting of that name exists." : u"Enter a name.");
    EXPECT_EQ(ComboCount(), 3);
  }
  // A full list refuses before the dialog.
  part_.settingCount.set(16);
  // No dialog answer is queued here: with 16 settings counted, the refusal has to come before a
  // dialog opens.
  XpsSaveDriverSettingAs(page_, state_.get());
  auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"No more settings can be saved.");
  // Back to the true count, which the deletion below lowers to 2.
  part_.settingCount.set(3);
  // Delete, confirmed: the entry leaves the list and the combo; its key and file stay.
  SendDlgItemMessageW(page_, 141, CB_SETCURSEL, 2, 0);
  ze::ui::QueueMessageBoxAnswer(IDYES);
  XpsDeleteDriverSetting(page_, state_.get());
  EXPECT_EQ(Ini(u"Entry"), u"1,2,");
  EXPECT_EQ(Ini(u"FILE3"), u"Mine");
  EXPECT_EQ(ComboCount(), 2);
  // The selection moves from the deleted entry to index 1, the last one left.
  EXPECT_EQ(part_.settingIndex.get(), 1);
  EXPECT_EQ(part_.settingCount.get(), 2);
  EXPECT_EQ(ReadBytes(native).size(), XpsDriverSettingFileBytes());
  // The fixed entries cannot be deleted.
  ze::ui::QueueMessageBoxAnswer(IDYES);
  // Index 1 is now selected and is a fixed entry, so the list stays as it is even with Yes queued.
  XpsDeleteDriverSetting(page_, state_.get());
  EXPECT_EQ(ComboCount(), 2);
}

// The index in the part chooses what the sheet is compared with: 0 the model's defaults, 2, a
// saved setting, the saved copies in the state. Index 1 counts as changed whatever the values are.
TEST_F(XpsDriverSettingsTest, ChangedAgainstTheModelsDefaultsOrTheSavedCopies) {
  DEVMODEW pub{};
  pub.dmSize.set(sizeof pub);
  OEMDMPARAM p{};
  p.hPrinter = Register(kPrinter);
  p.pPublicDMOut = &pub;
  p.pOEMDMOut = &part_;
  p.cbBufSize = sizeof part_;
  // Fills the public DEVMODE and the part together, so the tests set the index after it.
  ASSERT_TRUE(BuildDefaultOemDevmode(&p));
  param_.pPublicDM = &pub;
  // The printer's default DEVMODE is the model's defaults.
  part_.settingIndex.set(0);
  EXPECT_EQ(IsXpsDriverSettingChanged(state_.get()), 0);
  // One copy more counts as a change and taking it back clears it: the values are compared, not
  // whether they were touched.
  pub.dmCopies.set(static_cast<SHORT>(pub.dmCopies.get() + 1));
  EXPECT_NE(IsXpsDriverSettingChanged(state_.get()), 0);
  pub.dmCopies.set(static_cast<SHORT>(pub.dmCopies.get() - 1));
  EXPECT_EQ(IsXpsDriverSettingChanged(state_.get()), 0);
  // The current-settings entry always differs.
  part_.settingIndex.set(1);
  EXPECT_NE(IsXpsDriverSettingChanged(state_.get()), 0);
  // A saved setting, with and without its paper settings.
  part_.settingIndex.set(2);
  for (SHORT withPaper : {1, 0}) {
    SCOPED_TRACE(withPaper);
    part_.driverSettingInfo.set(withPaper);
    // Runs after the flag is set, because the capture stores the flag with the values, as the next
    // line checks.
    XpsCaptureCurrentSettings(state_.get());
    EXPECT_EQ(XpsDriverSettingHasPaperInfo(state_.get()), withPaper);
    EXPECT_EQ(IsXpsDriverSettingChanged(state_.get()), 0);
    const SHORT paper = pub.dmPaperSize.get();
    // Picks a size that differs from the present one: 9 becomes 1, anything else becomes 9.
    pub.dmPaperSize.set(paper == 9 ? 1 : 9);
    EXPECT_EQ(IsXpsDriverSettingChanged(state_.get()) != 0, withPaper == 1);
    pub.dmPaperSize.set(paper);
    const LONG multipage = part_.multipage.get();
    // Multipage is not a paper setting, so changing it counts in both rounds.
    part_.multipage.set(multipage == 2 ? 1 : 2);
    EXPECT_NE(IsXpsDriverSettingChanged(state_.get()), 0);
    part_.multipage.set(multipage);
  }
}

}  // namespace
