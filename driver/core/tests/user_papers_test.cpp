#include <filesystem>
#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/user_papers.h"
#include "platform/files/profile.h"

namespace {

using ze::testing::kColourModel;

class UserPapersTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // No predefined papers in the shared data file: the lists are the INI's.
    SetKey("ZEBJSHRD.DAT", "UserDefPaper", "numDefine", "0");
    SetKey("ZEBJSHRD.DAT", "UserDefLong", "numDefine", "0");
    LoadModelData(kColourModel, nullptr, FALSE);
    caps_ = *GetModelCaps(kColourModel);  // free size: 76.2 to 328.0 x 127.0 to 1200.0 mm
  }
  void WriteIni(const std::string& text) {
    std::ofstream(MachineIni(), std::ios::trunc) << text;
    ReloadUserPaperList();
    ReloadLongPaperList();
  }
  std::u16string Text(const WORD* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }
  ModelCaps caps_;
};

const char kThreePapers[] =
    "[UserDefPaper]\nnumDefine=3\nUpdateNo=1\nPaperEntry=400,380,356,\n"
    "Paper400=Photo,1016,1524,0,1\n"
    "Paper380=A name of forty-five characters for one paper,2100,1820,1,0\n"
    "Paper356=Poster,4000,5000,0,0\n";

}  // namespace

TEST_F(UserPapersTest, TheListFromTheMachineIni) {
  WriteIni(kThreePapers);
  WORD out[200] = {};
  EXPECT_EQ(QueryUserPaperList(&caps_, 1, out, 0, nullptr), 400);  // the first id
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(QueryUserPaperList(&caps_, 11, nullptr, 0, nullptr), 400);  // highest, though listed first
  // Code 7: the record; the name cut to 39 characters.
  ASSERT_EQ(QueryUserPaperList(&caps_, 7, out, 380, nullptr), 356);
  UserPaperRecord r;
  std::memcpy(&r, out, sizeof r);
  WCHAR name[40];
  r.name.copy(name, 40);
  EXPECT_EQ(std::u16string(name), u"A name of forty-five characters for one");
  EXPECT_EQ(r.length.get(), 1820);
  EXPECT_EQ(r.envelope.get(), 1);
  EXPECT_TRUE(IsEnvelopePaper(&caps_, 380, FALSE));
  EXPECT_FALSE(IsEnvelopePaper(&caps_, 400, FALSE));

  // numDefine 1 with two ids: one record. A huge numDefine: only the ids listed.
  WriteIni("[UserDefPaper]\nnumDefine=1\nUpdateNo=2\nPaperEntry=356,357,\nPaper356=A,1000,1000,0,0\n"
           "Paper357=B,1000,1000,0,0\n");
  QueryUserPaperList(&caps_, 1, out, 0, nullptr);
  EXPECT_EQ(out[0], 1);
  WriteIni("[UserDefPaper]\nnumDefine=2000000\nUpdateNo=3\nPaperEntry=356,357\nPaper356=A,1000,1000,0,0\n");
  QueryUserPaperList(&caps_, 1, out, 0, nullptr);
  EXPECT_EQ(out[0], 2);  // the last id without a comma still walked; 357 has no definition
  // The same UpdateNo keeps the list; a new one rebuilds it.
  std::ofstream(MachineIni(), std::ios::trunc) << "[UserDefPaper]\nnumDefine=0\nUpdateNo=3\n";
  ReloadUserPaperList();
  QueryUserPaperList(&caps_, 1, out, 0, nullptr);
  EXPECT_EQ(out[0], 2);
  WritePrivateProfileStringW(u"UserDefPaper", u"UpdateNo", u"4", ze::files::ToWindowsPath(MachineIni()).c_str());
  ReloadUserPaperList();
  QueryUserPaperList(&caps_, 1, out, 0, nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(QueryUserPaperList(&caps_, 11, nullptr, 0, nullptr), 356);  // an empty list
}

TEST_F(UserPapersTest, QueriesFilterByTheCustomSizeLimits) {
  WriteIni(kThreePapers);  // the poster (400 x 500 mm) is wider than the limits
  WORD out[200] = {};
  EXPECT_EQ(QueryUserPaperList(&caps_, 15, out, 0, nullptr), 400);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(QueryUserPaperList(&caps_, 2 | kQueryInvertFilter, out, 0, nullptr), 1);
  EXPECT_EQ(out[0], 356);
  EXPECT_EQ(QueryUserPaperList(&caps_, 2 | kQueryNoFilter, out, 0, nullptr), 3);
  // An id that does not fit: its successor with bit 0x8000, nothing written.
  out[0] = 7;
  EXPECT_EQ(QueryUserPaperList(&caps_, 2, out, 356, nullptr), 0x8000);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(QueryUserPaperList(&caps_, 2, out, 380, nullptr), 356);
  EXPECT_EQ(QueryUserPaperList(&caps_, 2, out, 999, nullptr), kNone);
  EXPECT_EQ(FindPaperSizeIndex(&caps_, 400), -2);
  EXPECT_EQ(FindPaperSizeIndex(&caps_, 356), -1);  // larger than the limits

  // Display texts: millimetres with one decimal, inches with two (1820
  // tall shows 7.16), the name cut to 25 characters (the short name of
  // code 14 to 12).
  HMODULE strings = LoadLibraryW(u"ZEBJSENU.DLL");
  ASSERT_NE(strings, nullptr);
  QueryUserPaperList(&caps_, 3, out, 380, strings);
  EXPECT_EQ(Text(out), u"A name of forty-five char 210.0 x 182.0 mm");
  QueryUserPaperList(&caps_, 14, out, 380, strings);
  EXPECT_EQ(Text(out), u"A name of fo");
  QueryUserPaperList(&caps_, 3, out, 400, strings);
  EXPECT_EQ(Text(out), u"Photo 4.00 x 6.00 in");
  WriteIni("[UserDefPaper]\nnumDefine=1\nUpdateNo=9\nPaperEntry=401,\nPaper401=Tall,2100,1820,0,1\n");
  QueryUserPaperList(&caps_, 3, out, 401, strings);
  EXPECT_EQ(Text(out), u"Tall 8.27 x 7.16 in");
  FreeLibrary(strings);
}

TEST_F(UserPapersTest, LongPapersAndFixedPointTexts) {
  WriteIni("[UserDefLong]\nnumDefine=3\nUpdateNo=1\nPaperEntry=616,617,618\n"
           "Paper616=Banner,2970,12000,0,0,0,0,0,-10,0,0,-20,0,0,11693,47244,0,1\n"
           "Paper617=Low,2970,126,0,1,0,0,0,0,0,0,0,0,0,11693,496,1,2\n"
           "Paper618=Last,2970,5000,0,0\n");
  WORD out[200] = {};
  // The last id has no comma after it: read, not counted.
  EXPECT_EQ(QueryLongPaperList(&caps_, 1, out, 0), 616);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(QueryLongPaperList(&caps_, 11, nullptr, 0), 618);
  // 12.6 mm tall never passes the filter, whatever the limits.
  EXPECT_EQ(QueryLongPaperList(&caps_, 2, out, 617) & 0x8000, 0x8000);
  EXPECT_EQ(QueryLongPaperList(&caps_, 2 | kQueryNoFilter, out, 617) & 0x8000, 0x8000);
  EXPECT_EQ(FindPaperSizeIndex(&caps_, 616), -3);
  EXPECT_TRUE(IsLongPaper(&caps_, 616));
  QueryLongPaperList(&caps_, 3, out, 616);
  EXPECT_EQ(Text(out), u"Banner 297.0 x 1200.0mm");
  QueryLongPaperList(&caps_, 3 | kQueryNoFilter, out, 617);
  EXPECT_EQ(Text(out), u"Low 11.693 x 0.496in");
  QueryLongPaperList(&caps_, 20 | kQueryNoFilter, out, 616);
  EXPECT_EQ(static_cast<LONG>(out[0] | (out[1] << 16)), -10);  // field 8 keeps its sign
  QueryLongPaperList(&caps_, 29 | kQueryNoFilter, out, 617);
  EXPECT_EQ(out[0], 2);

  struct Case {
    LONG value;
    int decimals;
    const char16_t* want;
  } cases[] = {{2970, 1, u"297.0"}, {5, 2, u"0.05"}, {0, 1, u"0.0"}, {99999, 3, u"99.999"}, {-5, 1, u"-0.5"},
               {-123456, 2, u"-1234.56"}};
  for (const Case& c : cases) {
    WCHAR buf[32];
    FormatSignedFixedPoint(buf, c.value, c.decimals);
    EXPECT_EQ(std::u16string(buf), c.want) << c.value;
  }
}

TEST_F(UserPapersTest, TheDataFilesPapersAreMergedAheadOfTheUsers) {
  // The user's own papers, and the shared data file's predefined ones.
  WriteIni("[UserDefPaper]\nnumDefine=2\nUpdateNo=7\nPaperEntry=357,390,\nPaper357=Old,1,1,0,0\n"
           "Paper390=Mine,1500,2000,0,0\n");
  SetKey("ZEBJSHRD.DAT", "UserDefPaper", "numDefine", "2");
  SetKey("ZEBJSHRD.DAT", "UserDefLong", "numDefine", "1");
  SetKey("ZEBJSHRD.DAT", "VERSION", "Ver", "6");
  LoadModelData(kColourModel, nullptr, FALSE);  // the shared file changed: the common tables are parsed
  auto ini = ze::testing::ReadIni(MachineIni(), "UserDefPaper UserDefLong");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paperentry"), "356,357,390,");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "numdefine"), "3");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper357"), "Envelope Kaku 2,2400,3320,1,0");  // the data file's
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper390"), "Mine,1500,2000,0,0");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "updateno"), "8");  // changed, so every process reloads
  EXPECT_EQ(ValueOf(ini, "UserDefLong", "paperentry"), "616,");
  EXPECT_EQ(ValueOf(ini, "UserDefLong", "paper616"),
            "Banner 1200,2970,12000,0,0,0,0,0,-10,0,0,-20,0,0,11693,47244,0,1");
  ReloadUserPaperList();
  WORD out[4];
  QueryUserPaperList(&caps_, 1, out, 0, nullptr);
  EXPECT_EQ(out[0], 3);
}
