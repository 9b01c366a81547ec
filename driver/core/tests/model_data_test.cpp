#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/strings/wide.h"
#include "platform/trace/event_log.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class ModelDataTest : public ze::testing::CoreTest {
 protected:
  std::string CachePath(const char* name) const { return cache_ + "/" + name; }
  std::vector<BYTE> EntryBytes(LPCWSTR model) {
    const ModelEntry* e = FindModelEntry(model);
    if (!e) return {};
    const BYTE* b = reinterpret_cast<const BYTE*>(e);
    return std::vector<BYTE>(b, b + sizeof *e);
  }
  void WriteBytes(const std::string& path, const std::vector<BYTE>& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                    static_cast<std::streamsize>(b.size()));
  }
  std::vector<BYTE> ReadBytes(const std::string& path) {
    std::string s = ze::testing::Slurp(path);
    return std::vector<BYTE>(s.begin(), s.end());
  }
  // Loads a model in a fresh table (as a new process would).
  void Reload(LPCWSTR model, ModelDataReader reader = ModelDataReader::kUserInterface) {
    Attach(reader);
    LoadModelData(model, nullptr, FALSE);
  }
};

}  // namespace

TEST_F(ModelDataTest, TheUserInterfaceWritesCachesTheGraphicsModuleReadsTheSameEntries) {
  for (LPCWSTR model : {kColourModel, kMonoModel}) {
    ASSERT_FALSE(LoadModelData(model, nullptr, FALSE));
    ASSERT_NE(FindModelEntry(model), nullptr);
  }
  EXPECT_EQ(std::filesystem::file_size(CachePath("ZEBJDITH.cah")), 13332u);
  EXPECT_EQ(std::filesystem::file_size(CachePath("ZEBJC885.cah")), 18556u);
  EXPECT_EQ(std::filesystem::file_size(CachePath("ZEBJM310.cah")), 18556u);
  const std::vector<BYTE> colour = EntryBytes(kColourModel), mono = EntryBytes(kMonoModel);
  const PaperRow rows0 = CommonPaperRows()[0];

  // The graphics module: caches only, never a data file, never a write.
  Attach(ModelDataReader::kGraphics);
  std::filesystem::remove(driver_ + "/ZEBJPAPR.DAT");  // nothing to parse from
  auto written = std::filesystem::last_write_time(CachePath("ZEBJC885.cah"));
  for (LPCWSTR model : {kColourModel, kMonoModel}) EXPECT_FALSE(LoadModelData(model, nullptr, FALSE));
  EXPECT_EQ(EntryBytes(kColourModel), colour);
  EXPECT_EQ(EntryBytes(kMonoModel), mono);
  EXPECT_EQ(std::memcmp(&CommonPaperRows()[0], &rows0, sizeof rows0), 0);
  EXPECT_EQ(std::filesystem::last_write_time(CachePath("ZEBJC885.cah")), written);
  // Its paper lookup has no user papers: an id the list lacks is user-sized.
  const ModelCaps* caps = GetModelCaps(kMonoModel);
  EXPECT_EQ(FindPaperSizeIndex(caps, 357), -2);
  EXPECT_EQ(FindPaperSizeIndex(caps, 0), -1);
  EXPECT_EQ(FindPaperSizeIndex(caps, 1), 0);  // Letter heads the inch list
}

TEST_F(ModelDataTest, StampsAndReloadsFollowTheVersions) {
  DataStamp stamp{};
  EXPECT_TRUE(LoadModelData(kColourModel, &stamp, FALSE));  // a zero stamp differs
  const WORD want[6] = {3, 5, 12, 2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stamp.words[i].get(), want[i]) << i;
  EXPECT_FALSE(LoadModelData(kColourModel, &stamp, FALSE));  // the current one does not

  // Unchanged versions parse nothing: a key changed without a new "Ver" is
  // not seen, in this process or (through the cache) in the next.
  SetKey("ZEBJC885.DEF", "PRINTERINFO", "wModelID", "9");
  LoadModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 5);
  Reload(kColourModel);
  EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 5);
  // A new "Ver" of the CustomFile reparses the model and rewrites its cache.
  SetKey("ZEBJC885.CUS", "VERSION", "Ver", "3");
  EXPECT_TRUE(LoadModelData(kColourModel, &stamp, FALSE));
  EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 9);
  EXPECT_EQ(stamp.words[3].get(), 3);
  Reload(kColourModel, ModelDataReader::kGraphics);
  EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 9);

  // A new "Ver" of the paper file reparses the paper table.
  Attach(ModelDataReader::kUserInterface);
  LoadModelData(kColourModel, nullptr, FALSE);
  SetKey("ZEBJPAPR.DAT", "AllPaper", "AllPaper1", "9,\"A4 Changed\",0,0x1A,2480,3508");
  SetKey("ZEBJPAPR.DAT", "VERSION", "Ver", "4");
  LoadModelData(kColourModel, nullptr, FALSE);
  WCHAR name[64];
  CommonPaperRows()[0].name.copy(name, 64);
  EXPECT_EQ(std::u16string(name), u"A4 Changed");
  EXPECT_EQ(ReadBytes(CachePath("ZEBJDITH.cah"))[4], 4);  // the cache's version word
  // Forced: everything again.
  SetKey("ZEBJC885.DEF", "PRINTERINFO", "wModelID", "7");
  LoadModelData(kColourModel, nullptr, TRUE);
  EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 7);
  EXPECT_FALSE(LoadModelData(u"", nullptr, FALSE));
}

TEST_F(ModelDataTest, CachesAreTrustedOnlyWhenTheyKeepTheirRanges) {
  LoadModelData(kColourModel, nullptr, FALSE);
  LoadModelData(kMonoModel, nullptr, FALSE);
  const std::vector<BYTE> good = ReadBytes(CachePath("ZEBJC885.cah"));
  const std::vector<BYTE> goodCommon = ReadBytes(CachePath("ZEBJDITH.cah"));
  // A changed key shows whether a reload parsed (the cache was refused) or
  // took the cache.
  SetKey("ZEBJC885.DEF", "PRINTERINFO", "wModelID", "9");
  auto at = [](size_t entryOffset) { return 4 + entryOffset; };
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> spoil;
    bool graphicsToo = true;  // the graphics module does not compare versions
  } cases[] = {
      {"one byte short", [](std::vector<BYTE>& b) { b.pop_back(); }},
      {"a wrong size word", [](std::vector<BYTE>& b) { b[0] ^= 1; }},
      {"a stale shared-file version", [&](std::vector<BYTE>& b) { b[at(6)] ^= 1; }, false},
      {"another model's cache", [&](std::vector<BYTE>& b) {
         std::vector<BYTE> other = ReadBytes(CachePath("ZEBJM310.cah"));
         std::memcpy(b.data() + at(18), other.data() + at(18), 130);
       }},
      {"65 papers", [&](std::vector<BYTE>& b) { b[at(16 + 396)] = 65; }},
      {"a paper row past the table", [&](std::vector<BYTE>& b) { b[at(16 + 140)] = 64; }},
      {"a source row past the table", [&](std::vector<BYTE>& b) { b[at(16 + 952)] = 40; }},
      {"a media row past the media table", [&](std::vector<BYTE>& b) { b[at(16 + 1232)] = 27; }},
      {"quality row 13", [&](std::vector<BYTE>& b) { b[at(16 + 1962)] = 13; }},
      {"gray selector 4", [&](std::vector<BYTE>& b) { b[at(16 + 1898)] = 4; }},
      {"an unterminated model name", [&](std::vector<BYTE>& b) {
         for (size_t i = 0; i < 130; i += 2) b[at(18 + i)] = 'A';
       }},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> b = good;
    c.spoil(b);
    WriteBytes(CachePath("ZEBJC885.cah"), b);
    Reload(kColourModel, ModelDataReader::kGraphics);
    EXPECT_EQ(FindModelEntry(kColourModel)->loaded.get(), c.graphicsToo ? 0u : 1u) << c.name;  // refused: nothing loaded
    WriteBytes(CachePath("ZEBJC885.cah"), b);
    Reload(kColourModel);
    EXPECT_EQ(GetModelCaps(kColourModel)->modelId.get(), 9) << c.name;  // refused: parsed
    SetKey("ZEBJC885.DEF", "PRINTERINFO", "wModelID", "9");
  }
  // The common cache the same way.
  for (size_t cut : {size_t{1}, size_t{0}}) {
    std::vector<BYTE> b = goodCommon;
    if (cut) b.pop_back(); else b[0] = 0x13;  // 13331 bytes; a size word of 13331
    WriteBytes(CachePath("ZEBJDITH.cah"), b);
    Reload(kColourModel, ModelDataReader::kGraphics);
    EXPECT_EQ(CommonPaperRows()[0].paperId.get(), 0) << cut;
  }
  // The graphics module keeps the entry of a model without a cache by its
  // name, and finds it again instead of adding another.
  Attach(ModelDataReader::kGraphics);
  std::filesystem::remove(CachePath("ZEBJM310.cah"));
  LoadModelData(kMonoModel, nullptr, FALSE);
  ModelEntry* e = FindModelEntry(kMonoModel);
  ASSERT_NE(e, nullptr);
  LoadModelData(kMonoModel, nullptr, FALSE);
  EXPECT_EQ(FindModelEntry(u"coraltype m3100 pcl"), e);
}

TEST_F(ModelDataTest, EntriesStayWhereTheyAreAsModelsAreAdded) {
  LoadModelData(kColourModel, nullptr, FALSE);
  ModelEntry* first = FindModelEntry(kColourModel);
  const ModelCaps* caps = GetModelCaps(kColourModel);
  for (int i = 0; i < 20; ++i) LoadModelData(ze::Utf8ToUtf16("Unknown Model " + std::to_string(i)).c_str(), nullptr, FALSE);
  EXPECT_EQ(FindModelEntry(kColourModel), first);
  EXPECT_EQ(GetModelCaps(kColourModel), caps);
  // A model missing from ZEBJ.DAT: built-in values with its name, no cache.
  const ModelCaps* unknown = GetModelCaps(u"Unknown Model 3");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->flags.get(), 0x01842C2Eu);
  EXPECT_EQ(unknown->sources.count.get(), 7);
}

TEST_F(ModelDataTest, ThePaperTableAndTheGrayTables) {
  LoadModelData(kColourModel, nullptr, FALSE);
  const PaperRow* rows = CommonPaperRows();
  EXPECT_EQ(PaperRowCount(), 20);
  struct Case {
    size_t row;
    WORD id, nameId, secondId, attributes, width, height, mmWidth;
    const char16_t* name;
  } cases[] = {
      {0, 9, 300, 9000, 0, 2480, 3508, 2100, u"A4"},
      {9, 14, 307, 9007, 0, 2550, 3900, 0, u"Folio"},  // a comment after the value
      {16, 256, 320, 9020, 1, 2480, 3508, 0, u"Custom Size %d x %d"},
      {18, 278, 352, 9052, 16, 3508, 14173, 2970, u"Long Paper"},
      {19, 82, 310, 9010, 0, 1748, 2362, 1480, u"Double Postcard"},  // an escape in the name
  };
  for (const Case& c : cases) {
    const PaperRow& r = rows[c.row];
    WCHAR name[64];
    r.name.copy(name, 64);
    EXPECT_EQ(r.paperId.get(), c.id) << c.row;
    EXPECT_EQ(r.nameId.get(), c.nameId) << c.row;
    EXPECT_EQ(r.secondNameId.get(), c.secondId) << c.row;
    EXPECT_EQ(r.attributes.get(), c.attributes) << c.row;
    EXPECT_EQ(r.width.get(), c.width) << c.row;
    EXPECT_EQ(r.height.get(), c.height) << c.row;
    EXPECT_EQ(r.widthMm.get(), c.mmWidth) << c.row;
    EXPECT_EQ(std::u16string(name), c.name) << c.row;
  }
  // n = 4 keeps the first two characters of the text; n = 6 three.
  EXPECT_EQ(rows[0].portrait.textBytes.get(), 4);
  EXPECT_EQ(std::memcmp(rows[0].portraitText, "A\0" "4\0\0\0\0\0", 8), 0);
  EXPECT_EQ(std::memcmp(rows[3].landscapeText, "L\0T\0R\0\0\0", 8), 0);
  EXPECT_EQ(rows[20].paperId.get(), 0);  // past the rows read

  // A paper id the string-id table lacks takes its first row's ids.
  SetKey("ZEBJPAPR.DAT", "AllPaper", "AllPaper2", "999,\"Odd\",0,0,100,100");
  SetKey("ZEBJPAPR.DAT", "VERSION", "Ver", "9");
  LoadModelData(kColourModel, nullptr, FALSE);
  EXPECT_EQ(rows[1].nameId.get(), 300);
  EXPECT_EQ(rows[1].secondNameId.get(), 9000);

  // The gray tables of the stand-in module, and the model's slots by number.
  const GrayTable* line = CommonGrayTable(3);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->width.get(), 8);
  EXPECT_EQ(CommonGrayTable(1)->width.get(), 16);
  EXPECT_EQ(CommonGrayTable(4), nullptr);
  const ModelCaps* caps = GetModelCaps(kColourModel);
  EXPECT_EQ(caps->graySelectors[0], 1);
  EXPECT_EQ(caps->grayMesh[3].get(), 3u);
  EXPECT_EQ(caps->grayMesh[16].get(), 0u);  // past the list: left empty
  EXPECT_EQ(caps->grayLine[4].get(), 2u);
}

namespace {

// Model data that does not read is refused whole, with the file and the
// line: no entry is built from it (so no settings with paper 0 or a page
// larger than its sheet), the graphics module's cache goes, and the fault
// is reported once to the event log.
TEST_F(ModelDataTest, DataThatDoesNotReadIsRefusedWithItsFileAndLine) {
  std::vector<std::u16string> logged;
  ze::eventlog::SetSink([&](const ze::eventlog::Event& e) {
    if (!e.strings.empty()) logged.push_back(e.strings[0]);
  });
  // Replaces the first line of a driver file that starts with `from`.
  auto edit = [&](const char* file, const std::string& from, const std::string& to) {
    std::string text = ze::testing::Slurp(driver_ + "/" + file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, text.find('\n', at) - at, to);
    std::ofstream(driver_ + "/" + file, std::ios::trunc) << text;
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char16_t* fault;
  } cases[] = {
      {"no driver data file", [&] { std::filesystem::remove(driver_ + "/ZEBJ.DAT"); },
       u"ZEBJ.DAT: missing beside the driver"},
      {"an empty driver data file", [&] { std::ofstream(driver_ + "/ZEBJ.DAT", std::ios::trunc) << "; nothing\n\n"; },
       u"ZEBJ.DAT: empty"},
      {"a missing default file", [&] { std::filesystem::remove(driver_ + "/ZEBJM310.DEF"); },
       u"ZEBJM310.DEF: missing (named by ZEBJ.DAT line 30)"},
      {"a printable width of 99999",
       [&] { edit("ZEBJPAPR.DAT", "AllPaper_port1=", "AllPaper_port1=99999,3388,60,60,4,\"A4\""); },
       u"ZEBJPAPR.DAT line 11: AllPaper_port1: the printable area 99999 x 3388 is larger than the paper (2480 x 3508)"},
      {"a paper row without its size", [&] { edit("ZEBJPAPR.DAT", "AllPaper1=", "AllPaper1=9,\"A4\",0,0x1A"); },
       u"ZEBJPAPR.DAT line 10: AllPaper1: not an id, a name, two numbers and a size: 9,\"A4\",0,0x1A"},
      {"a line without '='", [&] { edit("ZEBJM310.DEF", "UDCopies=1", "UDCopies 1"); },
       u"ZEBJM310.DEF line 52: neither a section, a key nor a comment: UDCopies 1"},
      {"an unclosed section", [&] { edit("ZEBJM310.DEF", "[COPIES]", "[COPIES"); },
       u"ZEBJM310.DEF line 51: a section name without its closing bracket: [COPIES"},
      {"a tray field one place short", [&] { edit("ZEBJM310.DEF", "1=TRAY", "1=TRAY.12__AM__"); },
       u"ZEBJM310.DEF line 48: [PaperSourceType] 1: not a source mask: TRAY.12__AM__"},
  };
  const std::string cache = CachePath("ZEBJM310.cah");
  for (const Case& c : cases) {
    Attach(ModelDataReader::kUserInterface);
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(ze::testing::SourceDir() + "/samples/zebj-driver"))
      std::filesystem::copy_file(e.path(), driver_ + "/" + e.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    Reload(kMonoModel);
    ASSERT_EQ(ModelDataFaultOf(kMonoModel), nullptr) << ze::Utf16ToUtf8(ModelDataFaultOf(kMonoModel)->Text());
    ASSERT_TRUE(std::filesystem::exists(cache));
    ASSERT_NE(GetModelCaps(kMonoModel)->papers.count.get(), 0);
    c.damage();
    logged.clear();
    Reload(kMonoModel);
    const ModelDataFault* fault = ModelDataFaultOf(kMonoModel);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->Text(), c.fault) << ze::Utf16ToUtf8(fault->Text());
    EXPECT_EQ(FindModelEntry(kMonoModel)->loaded.get(), 0);
    EXPECT_EQ(GetModelCaps(kMonoModel)->papers.count.get(), 0);
    // Asked again: the same fault, reported once.
    LoadModelData(kMonoModel, nullptr, FALSE);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], c.fault);
    // The graphics module finds no entry to print from either.
    Reload(kMonoModel, ModelDataReader::kGraphics);
    const ModelEntry* printed = FindModelEntry(kMonoModel);
    EXPECT_TRUE(!printed || printed->loaded.get() == 0);
  }
  ze::eventlog::SetSink(nullptr);
}

}  // namespace
