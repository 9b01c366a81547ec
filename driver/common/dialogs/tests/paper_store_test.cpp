/*
 * Tests how the outcome of a paper list dialog is merged into an ini section that other processes
 * may change meanwhile. Each test writes a starting file, fills in a result with the ids the
 * dialog opened with, the final order, the edited records and the deletions, stores it, and reads
 * the file back. Negative ids stand for new papers, and the store replaces them with real ids. A
 * store that is refused must leave the file exactly as it was, update number included.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/common/dialogs/paper_store.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/user_papers.h"
#include "platform/files/profile.h"

namespace {

using ze::testing::ReadIni;
using ze::testing::ValueOf;

// Ids run from 356 to 612 here and from 616 to 656 in the long table, so the two ranges never
// overlap. The format function turns one raw record into the text after "PaperN=".
PaperStoreTable UserTable() {
  return {u"UserDefPaper", u"numDefine", u"PaperEntry", u"Paper%d", u"UpdateNo", 356, 612,
          kUserPaperRecordSize, FormatUserPaperValue, u"ZeTestPaperStore"};
}
PaperStoreTable LongTable() {
  return {u"UserDefLong", u"numDefine", u"PaperEntry", u"Paper%d", u"UpdateNo", 616, 656,
          kLongPaperRecordSize, FormatLongPaperValue, u"ZeTestPaperStore"};
}

// Packs a record into the raw bytes the store takes. A new paper's id of -1 is kept as the WORD
// 65535 and has to match the -1 in the final order.
std::vector<BYTE> UserRecord(int id, const std::u16string& name, WORD width, WORD length, WORD envelope, WORD inch) {
  UserPaperRecord r{};
  r.id.set(static_cast<WORD>(id));
  r.name.set(name.c_str(), 40);
  r.width.set(width);
  r.length.set(length);
  r.envelope.set(envelope);
  r.inch.set(inch);
  std::vector<BYTE> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

class PaperStoreTest : public ze::testing::CoreTest {
 protected:
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next call reads it.
  void WriteIni(const std::string& text) { std::ofstream(MachineIni(), std::ios::trunc) << text; }
  std::string Ini() { return ze::testing::Slurp(MachineIni()); }
  PaperStoreOutcome Store(const PaperStoreTable& t, const PaperListResult& r) {
    return StorePaperList(MachineIniPath(), t, r);
  }
};

// A section with papers `first`..`last` (step 1) listed.
std::string Section(const char* name, int first, int last, int update = 4) {
  std::string entry, papers;
  int n = 0;
  for (int id = first; id <= last; ++id, ++n) {
    entry += std::to_string(id) + ",";
    papers += "Paper" + std::to_string(id) + "=P" + std::to_string(id) + ",1000,1000,0,0\n";
  }
  return std::string("[") + name + "]\nnumDefine=" + std::to_string(n) + "\nPaperEntry=" + entry +
         "\nUpdateNo=" + std::to_string(update) + "\n" + papers;
}

}  // namespace

TEST_F(PaperStoreTest, AStoreNumbersWritesEmptiesAndCountsUp) {
  WriteIni("[UserDefPaper]\nnumDefine=3\nUpdateNo=6\nPaperEntry=400,380,356,\n"
           "Paper400=Photo,1016,1524,0,1\nPaper380=Card,900,500,1,0\nPaper356=Poster,4000,5000,0,0\n");
  PaperListResult r;
  r.startIds = {400, 380, 356};
  r.highestId = 400;
  // The new paper stands first and 380 is missing, since it was deleted. The highest id is 400, so
  // -1 becomes 401 and keeps its first place.
  r.finalIds = {-1, 400, 356};
  r.edited = {UserRecord(-1, u"New one", 2100, 2970, 0, 0), UserRecord(356, u"Poster B", 4100, 5100, 1, 1)};
  r.deleted = {380};
  const PaperStoreOutcome o = Store(UserTable(), r);
  ASSERT_EQ(o.status, PaperStoreStatus::kStored);
  EXPECT_EQ(o.ids, (std::vector<WORD>{401, 400, 356}));

  const auto ini = ReadIni(MachineIni(), "UserDefPaper");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "numdefine"), "3");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paperentry"), "401,400,356,");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "updateno"), "7");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper401"), "New one,2100,2970,0,0");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper356"), "Poster B,4100,5100,1,1");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper400"), "Photo,1016,1524,0,1");  // not changed, not written
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "paper380"), "");                     // the key stays, empty

  // The process list reads the store back in its order.
  ReloadUserPaperList();
  WORD out[200] = {};
  // 401 is the first id of the stored order, and the paper count arrives in the first output word.
  EXPECT_EQ(QueryUserPaperList(nullptr, 1 | kQueryNoFilter, out, 0, nullptr), 401);
  EXPECT_EQ(out[0], 3);
  // For 356, the last in the list, the low 15 bits of the answer are zero; the top bit is masked
  // out of the comparison.
  ASSERT_EQ(QueryUserPaperList(nullptr, 7 | kQueryNoFilter, out, 356, nullptr) & 0x7FFF, 0);  // the last
  UserPaperRecord back;
  std::memcpy(&back, out, 45 * 2);
  EXPECT_EQ(back.width.get(), 4100);
  EXPECT_EQ(back.inch.get(), 1);

  // Every store raises the update number, even one that changes nothing.
  PaperListResult same;
  same.startIds = same.outside = {};
  same.finalIds = {401, 400, 356};
  same.startIds = {401, 400, 356};
  ASSERT_EQ(Store(UserTable(), same).status, PaperStoreStatus::kStored);
  EXPECT_EQ(ValueOf(ReadIni(MachineIni(), "UserDefPaper"), "UserDefPaper", "updateno"), "8");
}

// New ids go on from the highest one listed until the range ends, then take the lowest free one.
// With 616 and 655 listed, three additions get 656, then 617 and 618. In the second case 356 has
// just been deleted and is passed over, so the new paper gets 358.
TEST_F(PaperStoreTest, NewIdsCountOnThenReuseTheLowestFreeAndAFullRangeWritesNothing) {
  struct Case {
    const char* what;
    bool longPapers;
    std::vector<int> stored;
    std::vector<WORD> deleted;
    int added;
    std::vector<WORD> want;  // the new ids, in order
  } cases[] = {
      {"past 612: two free ids from 356", false, {612, 356}, {}, 2, {357, 358}},
      {"a deleted id is not handed out in its own store", false, {612, 356, 357}, {356}, 1, {358}},
      {"655 counts on to 656, then the lowest free from 616", true, {616, 655}, {}, 3, {656, 617, 618}},
      {"an empty list starts at the range", false, {}, {}, 1, {357}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* section = c.longPapers ? "UserDefLong" : "UserDefPaper";
    std::string text = std::string("[") + section + "]\nUpdateNo=1\nnumDefine=" + std::to_string(c.stored.size()) +
                       "\nPaperEntry=";
    for (int id : c.stored) text += std::to_string(id) + ",";
    text += "\n";
    for (int id : c.stored) text += "Paper" + std::to_string(id) + "=P,1000,1000,0,0\n";
    WriteIni(text);
    PaperListResult r;
    // Stays at the start of the range even where higher ids are listed, so 656 can only come from
    // the store looking at the listed ids itself. With an empty list, it leads to 357.
    r.highestId = c.longPapers ? 616 : 356;
    for (int id : c.stored) {
      r.startIds.push_back(static_cast<WORD>(id));
      if (std::find(c.deleted.begin(), c.deleted.end(), id) == c.deleted.end()) r.finalIds.push_back(id);
    }
    r.deleted = c.deleted;
    for (int k = 1; k <= c.added; ++k) {
      r.finalIds.push_back(-k);
      std::vector<BYTE> rec = UserRecord(-k, u"N", 1000, 1000, 0, 0);
      // Long papers need a longer record; resize fills the added bytes with zeros.
      rec.resize(c.longPapers ? kLongPaperRecordSize : kUserPaperRecordSize);
      r.edited.push_back(rec);
    }
    const PaperStoreOutcome o = Store(c.longPapers ? LongTable() : UserTable(), r);
    ASSERT_EQ(o.status, PaperStoreStatus::kStored);
    // The placeholders were appended after the kept ids, so the new ids are the tail of the
    // result.
    std::vector<WORD> added(o.ids.end() - c.added, o.ids.end());
    EXPECT_EQ(added, c.want);
  }

  // Every id of the range taken: the addition is refused, the file untouched.
  WriteIni(Section("UserDefPaper", 356, 612));
  const std::string before = Ini();
  PaperListResult full;
  for (int id = 356; id <= 612; ++id) {
    full.startIds.push_back(static_cast<WORD>(id));
    full.finalIds.push_back(id);
  }
  full.highestId = 612;
  full.finalIds.push_back(-1);
  full.edited.push_back(UserRecord(-1, u"One more", 1000, 1000, 0, 0));
  EXPECT_EQ(Store(UserTable(), full).status, PaperStoreStatus::kNoFreeId);
  // The whole text is compared, so a raised update number alone would fail the test.
  EXPECT_EQ(Ini(), before);
}

TEST_F(PaperStoreTest, UnwritableRecordsWriteNothingAndOutsidePapersStay) {
  WriteIni(Section("UserDefPaper", 356, 358));
  const std::string before = Ini();
  PaperListResult r;
  r.startIds = {356, 357, 358};
  r.outside = {357};
  r.finalIds = {356, -1, 358};
  r.highestId = 358;
  // Values are comma-separated, so a comma in the name would shift every field behind it.
  r.edited = {UserRecord(-1, u"Half, a name", 1000, 1000, 0, 0)};
  EXPECT_EQ(Store(UserTable(), r).status, PaperStoreStatus::kBadRecord);
  EXPECT_EQ(Ini(), before);

  // The paper the dialog was not shown follows the dialog's own.
  r.edited = {UserRecord(-1, u"Plain", 1000, 1000, 0, 0)};
  const PaperStoreOutcome o = Store(UserTable(), r);
  ASSERT_EQ(o.status, PaperStoreStatus::kStored);
  // -1 takes 359, one past the highest id, in its own place between 356 and 358. Paper 357 was
  // listed but not shown to the dialog, so it is kept and goes to the end.
  EXPECT_EQ(o.ids, (std::vector<WORD>{356, 359, 358, 357}));
}

// Section and key names match in any case, and blanks around "=" or after a list comma do not
// count. Had the update number been missed, the store could not have reached 10.
TEST_F(PaperStoreTest, HandEditedSpacingAndCaseReadAsTheIniRulesSay) {
  WriteIni("[userdefpaper]\nNUMDEFINE = 2\npaperentry = 356, 357,\nPAPER356 = A,1000,1000,0,0\npaper357 = B,1,1,0,0\n"
           "updateno = 9\n");
  PaperListResult r;
  r.startIds = {356, 357};
  r.finalIds = {357, 356, -1};
  r.highestId = 357;
  r.edited = {UserRecord(-1, u"C", 1000, 1000, 0, 0)};
  const PaperStoreOutcome o = Store(UserTable(), r);
  ASSERT_EQ(o.status, PaperStoreStatus::kStored);
  EXPECT_EQ(o.ids, (std::vector<WORD>{357, 356, 358}));
  EXPECT_EQ(o.updateNo, 10);
  const auto ini = ReadIni(MachineIni(), "UserDefPaper");
  EXPECT_EQ(ValueOf(ini, "userdefpaper", "paperentry"), "357,356,358,");
  EXPECT_EQ(ValueOf(ini, "userdefpaper", "numdefine"), "3");
}

TEST_F(PaperStoreTest, LongPaperValuesCarryTheirSeventeenFields) {
  LongPaperRecord l{};
  l.id.set(static_cast<WORD>(-1));
  l.name.set(u"Banner", 40);
  const WORD small[7] = {2100, 60000, 0, 1, 2, 1, 1};
  for (int i = 0; i < 7; ++i) l.field1to7[i].set(small[i]);
  l.field8.set(-120);
  l.field9.set(31200);
  // 65000 and the WORD values of 60000 must come out as positive numbers, while fields 8 and 11
  // keep their minus signs; the expected text catches a wrong signedness in either direction.
  l.field10.set(65000);
  l.field11.set(-5);
  l.field12.set(7);
  const WORD tail[5] = {50000, 8268, 60000, 1, 2};
  for (int i = 0; i < 5; ++i) l.field13to17[i].set(tail[i]);
  std::u16string value;
  ASSERT_TRUE(FormatLongPaperValue(reinterpret_cast<const BYTE*>(&l), value));
  EXPECT_EQ(value, u"Banner,2100,60000,0,1,2,1,1,-120,31200,65000,-5,7,50000,8268,60000,1,2");
}

// Both children keep storing from the original two-paper list, so each store must take its ids and
// order from the file as it is by then. Ten additions to two papers make 12, and ten stores raise
// the update number from 4 to 14.
TEST_F(PaperStoreTest, TwoProcessesStoringAtOnceKeepEveryPaper) {
  WriteIni(Section("UserDefPaper", 356, 357));
  // Each process stores five papers from a dialog opened on the first list.
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < 5; ++k) {
        PaperListResult r;
        r.startIds = {356, 357};
        r.finalIds = {356, 357, -1};
        r.highestId = 357;
        r.edited = {UserRecord(-1, p ? u"Second" : u"First", static_cast<WORD>(1000 + k), 1000, 0, 0)};
        ok &= StorePaperList(MachineIniPath(), UserTable(), r).status == PaperStoreStatus::kStored;
      }
      // _exit ends the child at once, so it does not go on to run the test framework's remaining
      // work as a second copy. The exit code carries the result to the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Both children must have finished before the file is read, or the counts could be taken midway.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto ini = ReadIni(MachineIni(), "UserDefPaper");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "numdefine"), "12");
  EXPECT_EQ(ValueOf(ini, "UserDefPaper", "updateno"), "14");
  std::string entry = ValueOf(ini, "UserDefPaper", "paperentry");
  std::string want;
  for (int id = 356; id <= 367; ++id) want += std::to_string(id) + ",";
  std::vector<std::string> got;
  // Each id, the last included, is followed by a comma, so the position ends exactly at the
  // string's size and the loop stops.
  for (size_t at = 0; at < entry.size();) {
    const size_t comma = entry.find(',', at);
    got.push_back(entry.substr(at, comma - at));
    at = comma + 1;
  }
  // Which process gets which id depends on timing, so the order is removed before comparing.
  // Sorting as text works because all the ids have three digits.
  std::sort(got.begin(), got.end());
  std::string sorted;
  for (const std::string& g : got) sorted += g + ",";
  EXPECT_EQ(sorted, want);
}
