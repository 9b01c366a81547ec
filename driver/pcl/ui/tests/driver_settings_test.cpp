/*
 * Tests the named driver settings from the list in the machine's ini file to the binary file that
 * holds one setting. A name goes in through the working DEVMODE, is given a number, and that
 * number appears in the section's Entry list, in the FILE<n> key and in the extension of the
 * setting file. Fill comes first in the tests that save, as it writes the two fixed entries 1 and
 * 2. Results are read back by Python scripts as well as by the driver's own routines, so that an
 * error shared by writer and reader would show.
 */
#include "driver/pcl/ui/driver_settings.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DriverSettingsTest : public ze::testing::UiStateTest {
 protected:
  // The section name is kept in UTF-8 for the script; an empty one would make the later lookups
  // meaningless, hence the assertion.
  void SetUp() override {
    UiStateTest::SetUp();
    section_ = ze::Utf16ToUtf8(DriverSettingSection(kColourModel));
    ASSERT_FALSE(section_.empty());
  }

  std::vector<std::u16string> Fill() { return FillDriverSettingList(&state_, u"Model defaults", u"Current settings"); }

  // Returns the number the name was given, or 0 if it was not saved. The name stays in the DEVMODE
  // afterwards.
  int Save(const std::u16string& name) {
    dm_->driverSettingName.set(name.c_str());
    return AddDriverSettingEntry(&state_);
  }

  bool Delete(const std::u16string& name) {
    dm_->driverSettingName.set(name.c_str());
    return RemoveDriverSettingEntry(&state_);
  }

  // Reads the file anew on each call. The section name holds spaces and commas, so it is quoted
  // for the shell; keys are asked for in lower case because configparser folds them.
  std::string Ini(const std::string& key) {
    return ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "'" + section_ + "'"), section_, key);
  }

  std::string SettingsFolder() {
    WCHAR folder[MAX_PATH];
    EXPECT_TRUE(GetUserSettingsFolder(folder, MAX_PATH));
    std::string native;
    EXPECT_TRUE(ze::files::ToNativePath(std::u16string_view(folder), native));
    return native;
  }

  std::string section_;
};

TEST_F(DriverSettingsTest, SectionIsNamedByTheBaseNameAndTheUser) {
  EXPECT_EQ(DriverSettingBaseName(kColourModel), u"ZEBJC885");
  // rfind with position 0 tests for a prefix. The size check then requires something after it, the
  // user's part.
  EXPECT_EQ(section_.rfind("ZEBJC885, Driver Setting File, ", 0), 0u) << section_;
  EXPECT_GT(section_.size(), std::string("ZEBJC885, Driver Setting File, ").size());
}

// The list as Python's configparser reads it after saves and deletes: the
// lowest free number is taken, a deleted number is reused, FILE<n> stays.
TEST_F(DriverSettingsTest, SavesAndDeletesKeepTheSectionAsConfigparserReadsIt) {
  // A leftover selection, which filling the list must reset to 0.
  dm_->driverSettingIndex.set(7);
  EXPECT_EQ(Fill(), (std::vector<std::u16string>{u"Model defaults", u"Current settings"}));
  EXPECT_EQ(dm_->driverSettingIndex.get(), 0);
  EXPECT_EQ(dm_->driverSettingCount.get(), 2);
  EXPECT_EQ(Ini("entry"), "1,2,");
  EXPECT_EQ(Ini("numdefine"), "2");
  EXPECT_EQ(Ini("file1"), "Model defaults");
  EXPECT_EQ(Ini("file2"), "Current settings");

  EXPECT_EQ(Save(u"Draft"), 3);
  EXPECT_EQ(Save(u"Photos"), 4);
  EXPECT_EQ(Save(u"Letters"), 5);
  EXPECT_TRUE(Delete(u"Photos"));
  EXPECT_EQ(Ini("entry"), "1,2,3,5,");
  EXPECT_EQ(Ini("numdefine"), "4");
  EXPECT_EQ(Ini("file4"), "Photos") << "a deleted name's key stays";
  EXPECT_EQ(Save(u"Proofs"), 4) << "1, 2, 3 and 5 listed: 4 is next";
  EXPECT_TRUE(Delete(u"Draft"));
  EXPECT_EQ(Save(u"Booklets"), 3) << "a deleted 3 is reused";
  // New numbers go to the end: 1,2,3,5 became 1,2,3,5,4 with Proofs, lost the 3 with Draft, and
  // got it back last with Booklets.
  EXPECT_EQ(Ini("entry"), "1,2,5,4,3,");
  EXPECT_EQ(Ini("numdefine"), "5");
  EXPECT_EQ(Ini("file3"), "Booklets");
  EXPECT_EQ(Ini("file4"), "Proofs");

  // The list follows the order of Entry, not the numbers, so Letters (5) comes before Proofs (4).
  EXPECT_EQ(Fill(), (std::vector<std::u16string>{u"Model defaults", u"Current settings", u"Letters", u"Proofs",
                                                 u"Booklets"}));
  EXPECT_EQ(dm_->driverSettingCount.get(), 5);
  EXPECT_TRUE(DriverSettingNameExists(&state_, u"Proofs"));
  EXPECT_FALSE(DriverSettingNameExists(&state_, u"proofs")) << "names compare case-sensitively";
  EXPECT_FALSE(DriverSettingNameExists(&state_, u"Draft")) << "unlisted, though FILE<n> of a reused number";
  EXPECT_FALSE(Delete(u"Model defaults")) << "the fixed entries stay";
  EXPECT_EQ(Ini("entry"), "1,2,5,4,3,");
}

TEST_F(DriverSettingsTest, SixteenNumbersAtMostAndNoLineBreakReachesTheIni) {
  Fill();
  // Numbers 3 to 16 fill the list together with the two fixed entries, so the next save finds none
  // free and returns 0.
  for (int n = 3; n <= kMaxSettingNumbers; ++n) EXPECT_EQ(Save(u"S" + ze::Utf8ToUtf16(std::to_string(n))), n);
  EXPECT_EQ(Save(u"One too many"), 0);
  EXPECT_EQ(Ini("numdefine"), "16");
  EXPECT_TRUE(Delete(u"S9"));
  // Number 9 is free at this point, so the 0 comes from the line break and not from a full list.
  // The count stays 15 and the old FILE9 is unchanged.
  EXPECT_EQ(Save(u"Bad\r\nnumDefine=99"), 0) << "the writer refuses the break";
  EXPECT_EQ(Ini("numdefine"), "15");
  EXPECT_EQ(Ini("file9"), "S9");

  // A hand-edited count never falls below the two fixed entries.
  ASSERT_TRUE(WritePrivateProfileStringW(ze::Utf8ToUtf16(section_).c_str(), u"numDefine", u"2",
                                         ze::files::ToWindowsPath(MachineIni()).c_str()));
  // The count says 2 while many more are listed; taking one away would give 1, but 2 is the floor.
  EXPECT_TRUE(Delete(u"S10"));
  EXPECT_EQ(Ini("numdefine"), "2");
}

TEST_F(DriverSettingsTest, EntryIsReadWithinItsCharactersAndNumbers) {
  const std::u16string section = DriverSettingSection(kColourModel);
  const std::u16string ini = ze::files::ToWindowsPath(MachineIni());
  // The nines form one number far out of range, which is dropped. With the commas, 1 is character
  // 124, 2 is character 126 and the comma after it is character 127.
  std::u16string long127(122, u'9');
  long127 += u",1,2,3,";  // "3" lies past character 127
  // Bad items are skipped one by one and do not end the reading: in the fourth case 4 is still
  // found after four unusable ones. The result never grows past sixteen numbers, even if more
  // follow.
  struct Case {
    std::u16string entry;
    std::vector<int> numbers;
  } cases[] = {
      {u"1,2,", {1, 2}},
      {u"1,2,3,5,", {1, 2, 3, 5}},
      {u"1,2,5", {1, 2, 5}},                  // no final comma
      {u"1,,2,x,17,0,-3,4,", {1, 2, 4}},      // empty, not a number, out of 1..16
      {u"1,2,99999999999999999999,6,", {1, 2, 6}},
      {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,3,4,", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {long127, {1, 2}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Entry", c.entry.c_str(), ini.c_str()));
    EXPECT_EQ(ReadSettingEntryNumbers(section), c.numbers) << ze::Utf16ToUtf8(c.entry);
  }
  // The index counts from 0, and -1 means that there is no comma.
  EXPECT_EQ(FindCommaIndex(u"12,3"), 2);
  EXPECT_EQ(FindCommaIndex(u"123"), -1);
  EXPECT_EQ(FindCharW(u"", u','), nullptr);
}

TEST_F(DriverSettingsTest, ABaseNameThatIsNotBareListsNothing) {
  // Two names with a folder part and one with nothing before the extension. Each gives an empty
  // base name, hence an empty section, and saving stops there with 0.
  for (const char* name : {"..\\..\\ZEBJC885.DEF", "sub\\ZEBJC885.DEF", ".DEF"}) {
    SetKey("ZEBJ.DAT", ze::Utf16ToUtf8(kColourModel), "DefaultFile", name);
    EXPECT_EQ(DriverSettingBaseName(kColourModel), u"") << name;
    EXPECT_EQ(DriverSettingSection(kColourModel), u"") << name;
    EXPECT_EQ(Save(u"Draft"), 0) << name;
  }
}

// The file as an independent struct reader sees it, and back.
TEST_F(DriverSettingsTest, SettingFileRoundTripsAndReadsAsItsTable) {
  Fill();
  ASSERT_EQ(Save(u"Draft"), 3);
  const ModelEntry* entry = FindModelEntry(kColourModel);
  ASSERT_NE(entry, nullptr);
  state_.setting.caps = entry->caps;
  state_.setting.defaults = entry->defaults;
  // Values set apart from the model's own, so that the file is seen to hold this state's blocks.
  state_.setting.defaults.UDDriverSetting_Pinfof.set(1);
  state_.setting.defaults.UDCopies.set(7);
  state_.setting.caps.papers.defaultIndex.set(5);
  ASSERT_TRUE(WriteDriverSettingFile(&state_));
  // Draft was given number 3, which is where the .B3 comes from.
  const std::string path = SettingsFolder() + "/ZEBJC885.B3";
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(DriverSettingFilePath(&state_)), native));
  ASSERT_EQ(native, path);
  ASSERT_EQ(std::filesystem::file_size(path), kSettingFileSize);

  auto hex = [](const void* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      const BYTE b = static_cast<const BYTE*>(p)[i];
      s += digits[b >> 4];
      s += digits[b & 15];
    }
    return s;
  };
  std::vector<std::string> lines = ze::testing::RunScript("../../pcl/ui/tests/setting_file_oracle.py", "'" + path + "'");
  ASSERT_EQ(lines.size(), 9u) << (lines.empty() ? "" : lines[0]);
  // 1984 + 2656 bytes of blocks, and 10 for the count and each block's type and size.
  EXPECT_EQ(lines[0], "size\t4650");
  EXPECT_EQ(lines[1], "count\t2");
  EXPECT_EQ(lines[2], "block\t1\t1984");
  EXPECT_EQ(lines[3], "caps-model\t" + ze::Utf16ToUtf8(kColourModel));
  // The first differing byte, not 9000 digits, when a block differs.
  auto firstDiff = [](const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Two hex digits make one byte.
    return i == a.size() && i == b.size() ? std::string("none") : "byte " + std::to_string(i / 2);
  };
  EXPECT_EQ(firstDiff(lines[4], "caps-hex\t" + hex(&state_.setting.caps, sizeof(ModelCaps))), "none");
  EXPECT_EQ(lines[5], "block\t2\t2656");
  EXPECT_EQ(lines[6], "defaults-model\t" + ze::Utf16ToUtf8(kColourModel));
  EXPECT_EQ(lines[7], "defaults-pinfo\t1");
  EXPECT_EQ(firstDiff(lines[8], "defaults-hex\t" + hex(&state_.setting.defaults, sizeof(ModelDefaults))), "none");

  // A second state on the same DEVMODE, so it finds the same file but starts with a setting of its
  // own.
  UiState other;
  other.working = dm_.get();
  other.caps = state_.caps;
  dm_->driverSettingIndex.set(2);
  EXPECT_TRUE(LoadDriverSettingFile(&other));
  EXPECT_EQ(std::memcmp(&other.setting, &state_.setting, sizeof other.setting), 0);
  // From index 2 on, the flag in the loaded file decides. Index 0 answers yes and index 1 no,
  // whatever the flag says; it is 0 for both checks below.
  EXPECT_TRUE(DriverSettingHasPaperInfo(&other));
  other.setting.defaults.UDDriverSetting_Pinfof.set(0);
  EXPECT_FALSE(DriverSettingHasPaperInfo(&other));
  dm_->driverSettingIndex.set(0);
  EXPECT_TRUE(DriverSettingHasPaperInfo(&other));
  dm_->driverSettingIndex.set(1);
  EXPECT_FALSE(DriverSettingHasPaperInfo(&other));
}

// Files that are not whole settings: the model's own blocks, or only the
// blocks whose type, size and the bytes left allow.
TEST_F(DriverSettingsTest, DamagedFilesFallBackOrCopyOnlyWholeBlocks) {
  Fill();
  ASSERT_EQ(Save(u"Draft"), 3);
  const ModelEntry* entry = FindModelEntry(kColourModel);
  ASSERT_NE(entry, nullptr);
  DriverSettingFile good{};
  good.count.set(2);
  good.capsType.set(1);
  good.capsSize.set(1984);
  good.caps = entry->caps;
  // This and the 42 copies mark blocks that came from the file; they must differ from the model's
  // own values for the checks to tell the two apart.
  good.caps.modelId.set(0x5A5A);
  good.defaultsType.set(2);
  good.defaultsSize.set(2656);
  good.defaults = entry->defaults;
  good.defaults.UDCopies.set(42);
  const std::string path = SettingsFolder() + "/ZEBJC885.B3";

  // A file of the wrong size is refused whole: FALSE and both blocks from the model. At the right
  // size the result is TRUE even if a block is not taken, and that block then comes from the
  // model. A default block size of 2657 is one more than the bytes left, so the capabilities alone
  // are copied.
  struct Case {
    const char* what;
    size_t size;             // bytes written
    void (*edit)(DriverSettingFile&);
    BOOL result;
    bool capsFromFile, defaultsFromFile;
  } cases[] = {
      {"whole", kSettingFileSize, [](DriverSettingFile&) {}, TRUE, true, true},
      {"one byte short", kSettingFileSize - 1, [](DriverSettingFile&) {}, FALSE, false, false},
      {"one byte long", kSettingFileSize + 1, [](DriverSettingFile&) {}, FALSE, false, false},
      {"empty", 0, [](DriverSettingFile&) {}, FALSE, false, false},
      {"unknown first type", kSettingFileSize, [](DriverSettingFile& f) { f.capsType.set(7); }, TRUE, false, true},
      {"capability block too big", kSettingFileSize,
       [](DriverSettingFile& f) { f.capsSize.set(1986); }, TRUE, false, false},
      {"default block past the end", kSettingFileSize,
       [](DriverSettingFile& f) { f.defaultsSize.set(2657); }, TRUE, true, false},
      {"count 60000", kSettingFileSize, [](DriverSettingFile& f) { f.count.set(60000); }, TRUE, true, true},
  };
  for (const Case& c : cases) {
    DriverSettingFile file = good;
    c.edit(file);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    // Cuts the image or pads it with zeros to the size under test.
    bytes.resize(c.size, '\0');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    UiState state;
    state.working = dm_.get();
    // Filled with a pattern, so a block that loading leaves unwritten cannot pass for the model's
    // own.
    std::memset(&state.setting, 0xEE, sizeof state.setting);
    EXPECT_EQ(LoadDriverSettingFile(&state), c.result) << c.what;
    EXPECT_EQ(state.setting.caps.modelId.get(), c.capsFromFile ? 0x5A5A : entry->caps.modelId.get()) << c.what;
    EXPECT_EQ(state.setting.defaults.UDCopies.get(), c.defaultsFromFile ? 42 : entry->defaults.UDCopies.get())
        << c.what;
  }
  std::filesystem::remove(path);
  // With no file at all the result is FALSE, and the model's defaults are still filled in.
  UiState missing;
  missing.working = dm_.get();
  EXPECT_FALSE(LoadDriverSettingFile(&missing));
  EXPECT_EQ(std::memcmp(&missing.setting.defaults, &entry->defaults, sizeof(ModelDefaults)), 0);
}

TEST_F(DriverSettingsTest, ModelsKeepSectionsOfTheirOwn) {
  Fill();
  ASSERT_EQ(Save(u"Draft"), 3);
  auto mono = Default(kMonoModel);
  UiState other;
  other.working = mono.get();
  // Just the two fixed entries: the colour model's Draft must not appear here.
  EXPECT_EQ(FillDriverSettingList(&other, u"a", u"b").size(), 2u);
  EXPECT_EQ(DriverSettingSection(kMonoModel).rfind(u"ZEBJM310, ", 0), 0u);
}

}  // namespace
