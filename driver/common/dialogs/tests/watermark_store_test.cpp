/*
 * Runs the watermark store against a real INI file: tests write the text, load it into a handle
 * list, change the list, save it and read the file back through a separate reader. The table tells
 * the store which file and section to use, what a new entry starts with and whether an information
 * watermark is wanted. The loaded list begins with an entry for no watermark, which has no id and
 * is not saved, so list counts run one above the file's. Custom colours use the same file under
 * their own section.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/common/dialogs/watermark_store.h"
#include "driver/core/tests/oracle.h"
#include "platform/ui/common_dialogs.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

using ze::testing::ReadIni;
using ze::testing::ValueOf;

// The oracle folds keys to lower case.
std::string Lower(const std::u16string& key) {
  std::string s = ze::Utf16ToUtf8(key);
  // The cast matters: tolower is undefined for a negative char, which a UTF-8 byte above 127 can
  // be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Holds one store table and one list for each test. The list must be initialised with the entry
// size before anything is loaded or stored, and it is cleared at the end because its entries are
// separate global memory blocks.
class WatermarkStoreTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    table_.iniFile = MachineIniPath();
    table_.section = u"Watermark";
    table_.infoModulePresent = false;
    table_.jobInfoDefault = false;
    table_.defaults.size = 72;
    table_.defaults.weight = 400;
    // Twelve bytes are the five letters and the terminator, at two bytes each.
    std::memcpy(table_.defaults.faceName, u"Arial", 12);
    table_.jobInfoText = u"Job information";
    HandleListInit(&list_, sizeof(WatermarkListEntry));
  }
  void TearDown() override {
    HandleListClear(&list_);
    CoreTest::TearDown();
  }
  // Truncates, so nothing of an earlier text remains. The temporary stream closes at the end of
  // the statement, which puts the text on disk before the next load.
  void WriteIni(const std::string& text) { std::ofstream(MachineIni(), std::ios::trunc) << text; }
  // The list's entries in order.
  std::vector<WatermarkListEntry> Entries() {
    std::vector<WatermarkListEntry> out;
    for (HGLOBAL h = list_.first; h;) {
      auto* e = static_cast<WatermarkListEntry*>(GlobalLock(h));
      out.push_back(*e);
      // The link is read while the block is still locked, since the pointer may not be used after
      // the unlock. The copies in the result stay valid even when the list is cleared.
      const HGLOBAL next = e->links.next;
      GlobalUnlock(h);
      h = next;
    }
    return out;
  }
  static std::u16string Id(const WatermarkListEntry& e) { return e.id; }
  // The entry is zeroed, so its id is empty and the store treats it as a new definition. Fields
  // not set here, such as the weight, stay 0. The text may have at most 63 characters, since it is
  // copied without a length check.
  static WatermarkListEntry Definition(const char16_t* text) {
    WatermarkListEntry e{};
    e.size = 72;
    std::u16string t(text);
    std::memcpy(e.text, t.c_str(), (t.size() + 1) * 2);
    std::memcpy(e.faceName, u"Arial", 12);
    return e;
  }
  WatermarkStoreTable table_;
  HandleList list_{};
};

}  // namespace

TEST_F(WatermarkStoreTest, IdsComeFromTheTextsCodeUnitsAndTheNextFreeNumber) {
  struct Case {
    const char16_t* text;
    const char16_t* id;
  } cases[] = {{u"A", u"W0000065"}, {u"A", u"W0000066"}, {u"AB", u"W0000131"}};
  for (const Case& c : cases) {
    WatermarkListEntry d = Definition(c.text);
    // The store writes the new id back into the definition. Numbers start at the sum of the code
    // units: A gives 65, a second A finds 65 taken and gets 66, and AB gives 65 + 66 = 131.
    EXPECT_EQ(StoreWatermarkDefinition(&list_, &d), 1);
    EXPECT_EQ(std::u16string(d.id), c.id);
  }
  // Unchanged: not stored; a change of case only: stored.
  WatermarkListEntry d = Definition(u"AB");
  // With an id filled in, the call means a change to a listed entry. Eighteen bytes are the eight
  // characters and the terminator.
  std::memcpy(d.id, u"W0000131", 18);
  EXPECT_EQ(StoreWatermarkDefinition(&list_, &d), 0);
  std::memcpy(d.text, u"ab", 6);
  EXPECT_EQ(StoreWatermarkDefinition(&list_, &d), 1);
  // Index 2 is where AB was first stored: the change replaces the entry in place and does not
  // append another.
  EXPECT_EQ(std::u16string(Entries()[2].text), u"ab");
  std::memcpy(d.id, u"W9999999", 18);
  EXPECT_EQ(StoreWatermarkDefinition(&list_, &d), 0);  // not listed
}

TEST_F(WatermarkStoreTest, OutOfRangeValuesReadClampedAndLongTextsAreCut) {
  // Written as configparser writes: " = " and folded keys.
  WriteIni("[Watermark]\nw0000001 = 0,-200,16777216,5000,-5000,400,1,128,Arial,,Top,,,9,2,0\n"
           "W0000002 = 700,45,255,0,0,700,0,0," + std::string(40, 'F') + ",spare," + std::string(80, 'T') + ",,,1,0,0\n");
  ASSERT_EQ(LoadWatermarkList(table_, &list_, u"W0000001", nullptr), 0);
  const auto e = Entries();
  // The two records and the leading entry for no watermark. In the first record 0 rises to size 1,
  // -200 to angle -180, and 16777216, one above the largest colour, falls to 0xFFFFFF.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(Id(e[0]), u"");  // no watermark
  const WatermarkListEntry& a = e[1];
  EXPECT_EQ(Id(a), u"w0000001");
  EXPECT_EQ(a.size, 1);
  EXPECT_EQ(a.angle, -180);
  EXPECT_EQ(a.color, 0xFFFFFFu);
  EXPECT_EQ(a.offsetX, 1000);
  EXPECT_EQ(a.offsetY, -1000);
  EXPECT_EQ(a.weight, 400);
  EXPECT_EQ(a.italic, 1);
  EXPECT_EQ(a.charSet, 128);
  EXPECT_EQ(std::u16string(a.faceName), u"Arial");
  EXPECT_EQ(std::u16string(a.text), u"Top");
  EXPECT_EQ(a.basePosition, 9);
  EXPECT_EQ(a.trim, 2);
  EXPECT_EQ(a.infoItems, 0);
  const WatermarkListEntry& b = e[2];
  EXPECT_EQ(b.size, 600);
  // The cuts from 40 to 31 and from 80 to 63 characters leave room for the terminator in fields of
  // 32 and 64.
  EXPECT_EQ(std::u16string(b.faceName).size(), 31u);
  EXPECT_EQ(std::u16string(b.text).size(), 63u);
  EXPECT_EQ(std::u16string(b.spareText), u"spare");
}

TEST_F(WatermarkStoreTest, SaveAndLoadKeepEveryDefinitionInOrder) {
  // Sixteen of the user's and the information watermark: all read, all saved.
  table_.jobInfoDefault = true;
  std::string ini = "[Watermark]\n";
  // The ids run from W1000010 to W1000026. The sixth record, W1000015, gets 4103, which is 0x1007
  // and makes it the information watermark.
  for (int k = 0; k < 17; ++k)
    ini += "W10000" + std::to_string(10 + k) + "=72,0,0,0,0,400,0,0,Arial,,Text " + std::to_string(k) + ",,,0,0," +
           (k == 5 ? "4103" : "0") + "\n";
  WriteIni(ini);
  ASSERT_EQ(LoadWatermarkList(table_, &list_, nullptr, nullptr), 0);
  auto e = Entries();
  ASSERT_EQ(e.size(), 18u);
  EXPECT_EQ(Id(e[0]), u"");
  EXPECT_EQ(Id(e[1]), u"W1000015");  // the information watermark leads the user's
  EXPECT_EQ(Id(e[2]), u"W1000010");
  EXPECT_EQ(Id(e[17]), u"W1000026");
  // A 63-character text with a 31-character face is written and read back whole.
  WatermarkListEntry big = Definition(std::u16string(63, u'x').c_str());
  std::u16string face(31, u'f');
  std::memcpy(big.faceName, face.c_str(), 64);
  ASSERT_EQ(StoreWatermarkDefinition(&list_, &big), 1);
  ASSERT_TRUE(SaveWatermarkList(table_, &list_));
  const auto lines = ReadIni(MachineIni(), "Watermark");
  // The 17 loaded records and the new one; the entry for no watermark has no line.
  EXPECT_EQ(lines.size(), 18u);
  // The weight is 0 here because Definition sets none; the table's default of 400 is not put in
  // for it.
  EXPECT_EQ(ValueOf(lines, "Watermark", Lower(big.id)),
            "72,0,0,0,0,0,0,0," + std::string(31, 'f') + ",," + std::string(63, 'x') + ",,,0,0,0");
  EXPECT_EQ(ValueOf(lines, "Watermark", "w1000015"), "72,0,0,0,0,400,0,0,Arial,,Text 5,,,0,0,4103");
  // Emptied first, so that what follows can have come only from the file.
  HandleListClear(&list_);
  ASSERT_EQ(LoadWatermarkList(table_, &list_, nullptr, nullptr), 0);
  const auto again = Entries();
  ASSERT_EQ(again.size(), 19u);
  // Compares the 18 entries from before the save. The information watermark stays at index 1, and
  // the added text follows at index 18.
  for (size_t k = 0; k < e.size(); ++k) EXPECT_EQ(Id(again[k]), Id(e[k])) << k;
  EXPECT_EQ(std::u16string(again[18].text), std::u16string(63, u'x'));
  // A comma would split the record: such an entry is not written.
  WatermarkListEntry comma = Definition(u"a,b");
  std::u16string value;
  EXPECT_FALSE(FormatWatermarkValue(comma, value));
}

TEST_F(WatermarkStoreTest, TheInformationWatermarkFollowsTheModule) {
  WriteIni("[Watermark]\nW0000001=50,0,0,0,0,400,0,0,Arial,,Info,,,0,0,4103\nW0000002=72,0,0,0,0,400,0,0,Arial,,Mine,,,0,0,0\n");
  struct Case {
    bool present, asked;
    std::vector<std::u16string> ids;
  } cases[] = {
      {true, true, {u"", u"W0000002"}},                 // the module draws it: dropped
      {false, false, {u"", u"W0000002"}},               // the model does not ask for it
      {false, true, {u"", u"W0000001", u"W0000002"}},  // kept, at the head
  };
  for (const Case& c : cases) {
    table_.infoModulePresent = c.present;
    table_.jobInfoDefault = c.asked;
    // The list is not cleared between rounds; the expected ids hold because a load replaces what
    // the list held.
    ASSERT_EQ(LoadWatermarkList(table_, &list_, nullptr, nullptr), 0);
    std::vector<std::u16string> ids;
    for (const auto& e : Entries()) ids.push_back(Id(e));
    EXPECT_EQ(ids, c.ids) << c.present << c.asked;
  }
  // None stored, the module absent: one is made with a new id at index 1.
  WriteIni("[Watermark]\nW0000002=72,0,0,0,0,400,0,0,Arial,,Mine,,,0,0,0\n");
  // The table still has the last case's settings, module absent and information watermark asked
  // for, which is what makes the store create one.
  ASSERT_EQ(LoadWatermarkList(table_, &list_, nullptr, nullptr), 0);
  const auto e = Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(std::u16string(e[1].text), u"Job information");
  // The made entry has its own size of 50, not the table's default of 72, while its text comes
  // from the table.
  EXPECT_EQ(e[1].size, 50);
  EXPECT_EQ(e[1].infoItems, 0x1007);
  EXPECT_EQ(e[1].spareValue, 300);
  EXPECT_NE(Id(e[1]), u"");
  ASSERT_TRUE(SaveWatermarkList(table_, &list_));
  // The id is generated, so it is looked up by what the list holds. Finding it shows that the made
  // entry is saved like the user's own.
  EXPECT_NE(ValueOf(ReadIni(MachineIni(), "Watermark"), "Watermark", Lower(Id(e[1]))), "<missing>");
}

TEST_F(WatermarkStoreTest, CustomColoursRoundTripAndWrapAtAByte) {
  // As configparser writes them, with a part above 255.
  WriteIni("[Custom Colors]\ncolor0 = 300,20,10\ncolor1 = 1,2,3\n");
  DWORD colors[16];
  // A filler that the file does not contain, so an entry the loader leaves alone can be told from
  // one it sets to 0.
  for (DWORD& c : colors) c = 0xABCDEF;
  LoadCustomColors(table_.iniFile, u"Custom Colors", colors);
  // 300 keeps its low byte, 300 - 256 = 44, and does not stop at 255. Red is the lowest byte of
  // the colour.
  EXPECT_EQ(colors[0], 44u | (20u << 8) | (10u << 16));
  EXPECT_EQ(colors[1], 0x030201u);
  EXPECT_EQ(colors[2], 0xABCDEFu);  // no value: kept
  // The chooser: accepted, the colour taken; cancelled, the entry kept;
  // the custom colours are written back both times.
  WatermarkListEntry e = Definition(u"A");
  e.color = 0x000080;
  // Answers a single chooser. It is shown the entry's present colour and the custom colours read
  // from the file, where 0x0A142C is 44, 20, 10 from the lowest byte up.
  ze::ui::QueueColorAnswer([](CHOOSECOLORW& c) {
    EXPECT_EQ(c.rgbResult, 0x000080u);
    EXPECT_EQ(c.lpCustColors[0], 0x0A142Cu);
    c.lpCustColors[3] = 0x0000FF;
    c.rgbResult = 0x00FF00;
    return true;
  });
  EXPECT_TRUE(ChooseWatermarkColor(nullptr, table_.iniFile, u"Custom Colors", &e));
  EXPECT_EQ(e.color, 0x00FF00u);
  // No answer is queued for this second call, so the chooser comes back as cancelled and the entry
  // keeps the colour from the first.
  EXPECT_FALSE(ChooseWatermarkColor(nullptr, table_.iniFile, u"Custom Colors", &e));
  EXPECT_EQ(e.color, 0x00FF00u);
  const auto lines = ReadIni(MachineIni(), "'Custom Colors'");
  // The file began with two colours, but a save writes the full set of sixteen. Color3 is the
  // change made inside the chooser, and color15, which the file lacked, is written as 0.
  EXPECT_EQ(lines.size(), 16u);
  EXPECT_EQ(ValueOf(lines, "Custom Colors", "color0"), "44,20,10");
  EXPECT_EQ(ValueOf(lines, "Custom Colors", "color3"), "255,0,0");
  EXPECT_EQ(ValueOf(lines, "Custom Colors", "color15"), "0,0,0");
}
