/*
 * Checks how watermark definitions pass between the sheet's list and the module INI: the record
 * format, the ranges, the keys, the job information entry and the definitions from the model's
 * data file, and also the custom colours. A loaded list begins with a default entry that has no
 * key, so the expected sizes are one more than the number of definitions. Model settings have to
 * be changed before Open, which reads them.
 */
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/watermark/tests/xps_watermark_fixture.h"

namespace {

using ze::testing::kA3Model;

class XpsWatermarkStoreTest : public ze::testing::XpsWatermarkTest {};

TEST_F(XpsWatermarkStoreTest, FieldsAtTheirLongestSurviveSaveAndLoadExactly) {
  // The model offers the information watermark: a definition with
  // information items is kept (as that entry).
  SetKey("ZEXW9600.CUS", "WATERMARK", "UDJobInfo", "1");
  Open();
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  // With UDJobInfo set, the load has made a job information entry. The list is emptied and
  // initialised again so that the save writes nothing but e.
  HandleListClear(&state_->watermarkList);
  HandleListInit(&state_->watermarkList, sizeof(WatermarkListEntry));
  WatermarkListEntry e = Definition(std::u16string(63, u'T'));
  lstrcpynW(e.faceName, std::u16string(31, u'F').c_str(), 32);
  e.size = 600;
  e.angle = -180;
  e.color = 0xFFFFFF;
  e.offsetX = -1000;
  e.offsetY = 1000;
  // Eleven characters with the sign, as long as a 32-bit value gets in decimal.
  e.weight = -2147483647;
  e.italic = 1;
  e.charSet = 255;
  e.basePosition = 7;
  e.trim = 3;
  e.infoItems = 15;
  ASSERT_EQ(XpsStoreWatermarkDefinition(state_.get(), &e), 1);
  const std::u16string key = e.id;
  EXPECT_EQ(key, u"W0005292");  // 63 x 'T' (84)
  ASSERT_TRUE(XpsSaveWatermarkList(state_.get()));
  // The record has sixteen fields: size, angle, colour, x, y, weight, italic, character set, face,
  // an empty one, text, an empty one, the spare value, position, trim and information items. The
  // thirteenth is expected empty here although Definition sets spareValue to 300.
  EXPECT_EQ(IniValue(key), u"600,-180,16777215,-1000,1000,-2147483647,1,255," + std::u16string(31, u'F') + u",," +
                               std::u16string(63, u'T') + u",,,7,3,15");
  // The default entry is never written.
  WCHAR keys[512] = {};
  // A null key makes the call return the names of the section's keys, each ended by a null, so the
  // string compared below is the first name.
  GetPrivateProfileStringW(Section().c_str(), nullptr, u"", keys, 512, XpsIniPath());
  EXPECT_EQ(std::u16string(keys), key);

  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  const auto list = Entries();
  // The default entry and e. Because e has information items it counts as the job information
  // entry, and the load adds no other.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id[0], 0);  // the default entry comes first
  const WatermarkListEntry& r = list[1];
  EXPECT_EQ(std::u16string(r.id), key);
  EXPECT_EQ(std::u16string(r.text), std::u16string(63, u'T'));
  EXPECT_EQ(std::u16string(r.faceName), std::u16string(31, u'F'));
  EXPECT_EQ(r.size, 600);
  EXPECT_EQ(r.angle, -180);
  EXPECT_EQ(r.color, 0xFFFFFFu);
  EXPECT_EQ(r.offsetX, -1000);
  EXPECT_EQ(r.offsetY, 1000);
  EXPECT_EQ(r.weight, -2147483647);
  EXPECT_EQ(r.italic, 1);
  EXPECT_EQ(r.charSet, 255);
  EXPECT_EQ(r.basePosition, 7);
  EXPECT_EQ(r.trim, 3);
  EXPECT_EQ(r.infoItems, 15);
}

TEST_F(XpsWatermarkStoreTest, LoadedValuesAreBroughtIntoTheirRangesAndFields) {
  // A raw record and what the load must make of it: size within 1 to 600, angle within -180 to
  // 180, colour within 24 bits and offsets within -1000 to 1000.
  struct Case {
    const char16_t* value;
    WORD size;
    SHORT angle;
    DWORD color;
    LONG x;
  };
  // In the first record size 0 becomes 1, angle 200 becomes 180, x -5000 becomes -1000, and
  // 33554431, which is 0x1FFFFFF, becomes 0xFFFFFF. The third record is in range and must come
  // back unchanged.
  const Case cases[] = {
      {u"0,200,33554431,-5000,0,400,0,1,Arial,,a,,,3,0,0", 1, 180, 0xFFFFFF, -1000},
      {u"700,-300,5,5000,0,400,0,1,Arial,,b,,,3,0,0", 600, -180, 5, 1000},
      {u"72,45,0,0,0,400,0,1,Arial,,c,,,3,0,0", 72, 45, 0, 0},
      {u"-5,45,0,0,0,400,0,1,Arial,,d,,,3,0,0", 600, 45, 0, 0},  // read unsigned: far above the range
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(c.value));
    // A null key deletes the whole section, so each case is loaded with no record but its own.
    WritePrivateProfileStringW(Section().c_str(), nullptr, nullptr, XpsIniPath());
    WriteIni(u"W0000001", c.value);
    ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
    const auto list = Entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].size, c.size);
    EXPECT_EQ(list[1].angle, c.angle);
    EXPECT_EQ(list[1].color, c.color);
    EXPECT_EQ(list[1].offsetX, c.x);
  }
  // A hand-edited INI with texts longer than their fields.
  WritePrivateProfileStringW(Section().c_str(), nullptr, nullptr, XpsIniPath());
  WriteIni(u"W0000002", u"72,45,0,0,0,400,0,1," + std::u16string(80, u'F') + u",," + std::u16string(200, u'T') + u",,,3,0,0");
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  const auto list = Entries();
  ASSERT_EQ(list.size(), 2u);
  // The text stands behind the face in the record, so this also shows that an 80-character face
  // does not shift the fields after it.
  EXPECT_EQ(std::u16string(list[1].text), std::u16string(63, u'T'));
  EXPECT_EQ(std::u16string(list[1].faceName), std::u16string(31, u'F'));
}

TEST_F(XpsWatermarkStoreTest, KeysComeFromTheTextAndNoDefinitionIsLost) {
  Open();
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  WatermarkListEntry abc = Definition(u"abc"), acb = Definition(u"acb");
  ASSERT_EQ(XpsStoreWatermarkDefinition(state_.get(), &abc), 1);
  ASSERT_EQ(XpsStoreWatermarkDefinition(state_.get(), &acb), 1);
  // The key is W and the sum of the character codes in seven digits: 97 + 98 + 99 = 294. Both
  // texts add up to 294, so the one stored second moves on to the next number, 295.
  EXPECT_EQ(std::u16string(abc.id), u"W0000294");
  EXPECT_EQ(std::u16string(acb.id), u"W0000295");
  // Stored again unchanged: no change reported.
  EXPECT_EQ(XpsStoreWatermarkDefinition(state_.get(), &abc), 0);
  // abc carries its key by now, so the changed size goes into the entry already in the list
  // instead of making a new one.
  abc.size = 99;
  EXPECT_EQ(XpsStoreWatermarkDefinition(state_.get(), &abc), 1);
  // A comma or line break in the text or the face would split the record.
  for (const char16_t* text : {u"a,b", u"line\r\nbreak"}) {
    WatermarkListEntry bad = Definition(text);
    // A refused definition returns 0, just as an unchanged one does; the id that stays empty tells
    // the two apart.
    EXPECT_EQ(XpsStoreWatermarkDefinition(state_.get(), &bad), 0);
    EXPECT_EQ(bad.id[0], 0);
  }
  WatermarkListEntry badFace = Definition(u"fine");
  lstrcpynW(badFace.faceName, u"Ari,al", 32);
  EXPECT_EQ(XpsStoreWatermarkDefinition(state_.get(), &badFace), 0);
  // The default entry, abc and acb: storing abc again and the refused definitions added nothing.
  EXPECT_EQ(state_->watermarkList.count, 3);

  // Twenty stored definitions: all load and all are written back.
  WritePrivateProfileStringW(Section().c_str(), nullptr, nullptr, XpsIniPath());
  // Keys W0001000 to W0001019 are not the sums of their texts, so the save below shows that a
  // loaded entry keeps the key it came with.
  for (int i = 0; i < 20; ++i)
    WriteIni(ze::FormatW(u"W%07d", 1000 + i), ze::FormatW(u"72,45,0,0,0,400,0,1,Arial,,mark %d,,,3,0,0", i));
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  const auto list = Entries();
  ASSERT_EQ(list.size(), 21u);
  EXPECT_EQ(std::u16string(list[20].text), u"mark 19");  // file order kept
  ASSERT_TRUE(XpsSaveWatermarkList(state_.get()));
  EXPECT_EQ(IniValue(u"W0001019"), u"72,45,0,0,0,400,0,1,Arial,,mark 19,,,3,0,0");
}

TEST_F(XpsWatermarkStoreTest, TheJobInformationEntryFollowsTheModelAndTheModule) {
  SetKey("ZEXW9600.CUS", "WATERMARK", "UDJobInfo", "1");
  Open();
  // No module beside the plug-in: the plug-in's own entry, second, keyed.
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  auto list = Entries();
  ASSERT_EQ(list.size(), 2u);
  // Bits 0 to 2 are among the four that XpsShowWatermarkInfoItemsText turns into item names; bit
  // 12 is not.
  EXPECT_EQ(list[1].infoItems, 0x1007);
  EXPECT_EQ(list[1].size, 50);
  EXPECT_EQ(std::u16string(list[1].text), u"Job Information");
  // Having a key, this entry is written by the save, unlike the default one.
  EXPECT_EQ(list[1].id[0], u'W');
  // Saved, it loads as the one kept: no second one is made.
  ASSERT_TRUE(XpsSaveWatermarkList(state_.get()));
  WriteIni(u"W0000001", u"72,45,0,0,0,400,0,1,Arial,,plain,,,3,0,0");
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  list = Entries();
  // The default entry, the saved job information entry and the plain one; a second job information
  // entry would make four.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].infoItems, 0x1007);
  EXPECT_EQ(std::u16string(list[2].text), u"plain");

  // With the module present, entries with information items go.
  WCHAR path[260] = {};
  XpsGetJobInfoWmkPath(printer_, kA3Model, path);
  ASSERT_NE(path[0], 0);
  // An empty file at this path is enough, since its presence alone changes what the load keeps. It
  // is opened without sharing and closed again before the load.
  HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  list = Entries();
  // The job information record is still in the INI, but the load leaves it out, so the default
  // entry and the plain one remain.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].infoItems, 0);
}

TEST_F(XpsWatermarkStoreTest, CustomColoursStartGreyAndKeepTheirOrder) {
  Open();
  DWORD colors[16];
  XpsLoadCustomColors(colors);
  for (DWORD c : colors) EXPECT_EQ(c, 0xC0C0C0u);
  colors[0] = 0x0000FF;
  colors[15] = 0x123456;
  ASSERT_TRUE(XpsSaveCustomColors(colors));
  WCHAR v[64] = {};
  GetPrivateProfileStringW(u"Custom Colors", u"Color15", u"", v, 64, XpsIniPath());
  // A colour holds red in its lowest byte and is written as red, green, blue: 0x123456 gives 0x56
  // = 86, 0x34 = 52 and 0x12 = 18.
  EXPECT_EQ(std::u16string(v), u"86,52,18");
  DWORD again[16];
  XpsLoadCustomColors(again);
  EXPECT_EQ(again[0], 0x0000FFu);
  EXPECT_EQ(again[15], 0x123456u);
}

// The model's load copies the data file's definitions into the module INI
// as they stand; the list reads every field of them back.
TEST_F(XpsWatermarkStoreTest, TheDataFilesDefinitionsLoadWithEveryField) {
  Open();
  // Open deletes the section after its own load, so the model is loaded a second time to bring the
  // data file's definitions back.
  XpsLoadModelData(kA3Model, nullptr, TRUE);
  EXPECT_EQ(IniValue(u"W0000007"), u"60,30,8421504,10,-20,700,1,0,Times New Roman,,DRAFT,,300,7,2,0");
  ASSERT_EQ(XpsLoadWatermarkList(state_.get()), 0);
  struct Want {
    const char16_t *key, *text, *face;
    int size, angle;
    DWORD color;
    LONG x, y, weight;
    int italic, position, trim;
  };
  const Want wants[] = {{u"W0000003", u"CONFIDENTIAL", u"Arial", 72, 45, 0xC0C0C0, 0, 0, 400, 0, 3, 0},
                        {u"W0000007", u"DRAFT", u"Times New Roman", 60, 30, 0x808080, 10, -20, 700, 1, 7, 2}};
  const auto list = Entries();
  for (const Want& w : wants) {
    SCOPED_TRACE(ze::Utf16ToUtf8(w.key));
    const WatermarkListEntry* e = nullptr;
    // Found by key and not by position, as the list also holds the default entry. The pointer
    // stays good because list is a copy that does not change.
    for (const WatermarkListEntry& l : list)
      if (std::u16string(l.id) == w.key) e = &l;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::u16string(e->text), w.text);
    EXPECT_EQ(std::u16string(e->faceName), w.face);
    EXPECT_EQ(e->size, w.size);
    EXPECT_EQ(e->angle, w.angle);
    EXPECT_EQ(e->color, w.color);
    EXPECT_EQ(e->offsetX, w.x);
    EXPECT_EQ(e->offsetY, w.y);
    EXPECT_EQ(e->weight, w.weight);
    EXPECT_EQ(e->italic, w.italic);
    EXPECT_EQ(e->spareValue, 300);
    EXPECT_EQ(e->basePosition, w.position);
    EXPECT_EQ(e->trim, w.trim);
    EXPECT_EQ(e->infoItems, 0);
  }
}

}  // namespace
