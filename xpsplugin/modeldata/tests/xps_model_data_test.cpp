/*
 * Loads models from text data files in a scratch folder and checks the entries that result, byte
 * by byte in places, along with the binary caches the loader writes. Most tests follow one path:
 * edit a key or a cache file, call Attach to forget what is loaded, load again, then see whether
 * the files or the cache supplied the values. A changed "Ver" stamp or the force flag is what
 * makes an edited key count; otherwise the old values stay. The order of edit, Attach and load
 * therefore matters in each test. The last part imports watermarks from a data file into the
 * module INI and needs no loaded model.
 */
#include <cstring>
#include <thread>

#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/base/little_endian.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

// The running family's cache layout (the PCL family's is the narrow one).
const bool kNarrow = ze::testing::TestFamily().referenceBytes == 4;
const size_t kModelCacheBytes = kNarrow ? sizeof(XpsNarrowModelCacheFile) : sizeof(XpsModelCacheFile);
// These two offsets have different bases: kMeshDither counts from the capability record, kDefaults
// from the start of the entry. In a cache file the entry begins after a 4-byte word and the record
// 16 bytes into the entry, so tests add 4 + 16 to the first and 4 to the second.
const size_t kMeshDither = kNarrow ? offsetof(XpsNarrowModelCaps, meshDither) : offsetof(XpsModelCaps, meshDither);
const size_t kDefaults = kNarrow ? offsetof(XpsNarrowModelEntry, defaults) : offsetof(XpsModelEntry, defaults);

class XpsModelDataTest : public ze::testing::XpsTest {
 protected:
  std::string CommonCache() { return cache_ + "/ZEHSDATA.cah"; }
  // The cache takes its name from the model's DefaultFile, not from the model, so two models that
  // share a DefaultFile also share one cache file.
  std::string ModelCache(const std::string& defaultFile) { return cache_ + "/" + defaultFile + ".cah"; }
  // Reads a signed value of 2 or 4 bytes at a raw offset in the defaults record. A model that is
  // not loaded gives -99999, which no test expects, so a failed load shows as a mismatch and not
  // as a crash.
  LONG Default(LPCWSTR model, WORD offset, int width = 2) {
    const XpsModelDefaults* d = XpsGetModelDefaults(model);
    return d ? XpsDefault(*d, offset, width) : -99999;
  }
};

// Goes through three states in one test: files parsed, both caches taken, then one stamp at a time
// moved on. Edits made in an early step are meant to surface in a later one, so the steps cannot
// be reordered.
TEST_F(XpsModelDataTest, EveryModelLoadsFromItsFilesAndAgainFromBothCaches) {
  const LPCWSTR models[] = {kA3Model, kMonoModel, kPclModel};
  std::vector<std::vector<BYTE>> parsed;
  for (LPCWSTR m : models) {
    EXPECT_EQ(XpsLoadModelData(m, nullptr, FALSE), 0);
    parsed.push_back(EntryBytes(m));
    // The entry in memory has the wide layout for each family; the narrow layout is used for the
    // cache file alone.
    ASSERT_EQ(parsed.back().size(), sizeof(XpsModelEntry));
  }
  // 11784 bytes of tables come first, then 18 dither blocks of 1284 bytes: 11784 + 23112 = 34896.
  EXPECT_EQ(ReadBytes(CommonCache()).size(), 34896u);
  for (const char* f : {"ZEXW9600", "ZEXW2400", "ZEXV5500"})
    EXPECT_EQ(ReadBytes(ModelCache(f)).size(), kModelCacheBytes);

  // A second process with unchanged stamps takes both caches: a key changed
  // without a new "Ver" is not seen.
  SetKey("ZEXW9600.DEF", "COPIES", "UDCopies", "9");
  // Keys count from 1 and rows from 0, so AllPaper2 is row 1. The new name stays hidden until
  // "Ver" becomes 4 at the end of the test.
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper2", "11,\"Renamed\",0,0x0B,1748,2480");
  // After Attach no model is loaded, so the next load has to go back to the disk.
  Attach();
  for (size_t i = 0; i < 3; ++i) {
    XpsLoadModelData(models[i], nullptr, FALSE);
    EXPECT_EQ(EntryBytes(models[i]), parsed[i]) << i;
  }
  WCHAR name[64];
  XpsPaperRows()[1].name.copy(name, 64);
  EXPECT_EQ(std::u16string(name), u"A5");

  // A new "Ver" in one CustomFile reparses that model alone.
  const std::vector<BYTE> monoCache = ReadBytes(ModelCache("ZEXW2400"));
  const std::vector<BYTE> commonCache = ReadBytes(CommonCache());
  SetKey("ZEXW9600.CUS", "VERSION", "Ver", "3");
  // With COPIES gone from the CustomFile, a reparse falls back to the UDCopies=9 put in the
  // DefaultFile above. A result of 2 would mean that the old cache was still used.
  SetKey("ZEXW9600.CUS", "COPIES", nullptr, nullptr);
  Attach();
  for (LPCWSTR m : models) XpsLoadModelData(m, nullptr, FALSE);
  EXPECT_EQ(Default(kA3Model, 286), 9);
  EXPECT_EQ(XpsFindModelEntry(kA3Model)->verCustomFile.get(), 3);
  // Identical bytes here show that the other model and the common tables were left alone.
  EXPECT_EQ(ReadBytes(ModelCache("ZEXW2400")), monoCache);
  EXPECT_EQ(ReadBytes(CommonCache()), commonCache);
  EXPECT_EQ(ReadBytes(ModelCache("ZEXW9600")).size(), kModelCacheBytes);

  // A new "Ver" in InitDataFile2 reparses the common tables too.
  SetKey("ZEXWPAPR.DAT", "VERSION", "Ver", "4");
  // There is no Attach before this load: the stamp of the paper file is compared on a load within
  // the same process too, and loading one model is enough to refresh the shared rows.
  XpsLoadModelData(kMonoModel, nullptr, FALSE);
  XpsPaperRows()[1].name.copy(name, 64);
  EXPECT_EQ(std::u16string(name), u"Renamed");
  EXPECT_EQ(XpsTableHead().verPaperFile, 4);
}

TEST_F(XpsModelDataTest, ASecondLoadWithUnchangedStampsRereadsNothing) {
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  const XpsModelEntry* first = XpsFindModelEntry(kA3Model);
  // Removing the cache makes a reparse visible, because a reparse would write the file again.
  std::filesystem::remove(ModelCache("ZEXW9600"));
  SetKey("ZEXW9600.DEF", "COPIES", "UDCopies", "9");
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(XpsFindModelEntry(kA3Model), first);  // the same place, never moved
  EXPECT_EQ(Default(kA3Model, 286), 2);
  EXPECT_FALSE(std::filesystem::exists(ModelCache("ZEXW9600")));
  // The force flag reparses and rewrites.
  XpsLoadModelData(kA3Model, nullptr, TRUE);
  EXPECT_EQ(Default(kA3Model, 286), 2);  // the CustomFile still wins
  SetKey("ZEXW9600.CUS", "COPIES", nullptr, nullptr);
  // "Ver" has not moved since the key was removed, so it is the force flag that lets the
  // DefaultFile's 9 through.
  XpsLoadModelData(kA3Model, nullptr, TRUE);
  EXPECT_EQ(Default(kA3Model, 286), 9);
  EXPECT_TRUE(std::filesystem::exists(ModelCache("ZEXW9600")));
}

// Damages a good cache in one way per case and expects the same result each time: the entry equals
// a fresh parse and the file on disk is restored to the good bytes.
TEST_F(XpsModelDataTest, ACacheThatDoesNotHoldIsIgnoredAndRewrittenWhole) {
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  const std::vector<BYTE> good = ReadBytes(ModelCache("ZEXW9600"));
  const std::vector<BYTE> parsed = EntryBytes(kA3Model);
  ASSERT_EQ(good.size(), kModelCacheBytes);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"short", std::vector<BYTE>(good.begin(), good.end() - 1)});
  cases.push_back({"long", good});
  cases.back().bytes.push_back(0);
  cases.push_back({"first word", good});
  cases.back().bytes[0] ^= 1;
  cases.push_back({"stale stamp", good});
  // 4 skips the first word, and 10 is the stamp's offset within the entry.
  cases.back().bytes[4 + 10] ^= 1;  // the CustomFile's stamp
  cases.push_back({"paper list count", good});
  // 4 + 16 reaches the capability record, where the count of the paper list lies at 396. A count
  // of 200 exceeds even the 64 rows that the whole paper table keeps.
  ze::StoreLe<uint16_t>(cases.back().bytes.data() + 4 + 16 + 396, 200);
  cases.push_back({"source index", good});
  ze::StoreLe<uint32_t>(cases.back().bytes.data() + 4 + 16 + 952, 40);
  cases.push_back({"dither slot", good});
  // Dither blocks are numbered 1 to 18, so 0x4000 refers to no block.
  ze::StoreLe<uint32_t>(cases.back().bytes.data() + 4 + 16 + kMeshDither, 0x4000);
  cases.push_back({"unterminated name", good});
  // The model name starts 2 bytes into the record. Filling 64 UTF-16 units leaves no room for the
  // ending zero.
  for (int i = 0; i < 64; ++i) ze::StoreLe<uint16_t>(cases.back().bytes.data() + 4 + 16 + 2 + 2 * i, u'X');
  for (const Case& c : cases) {
    // A value the parse would not give, so that taking the cache shows.
    std::vector<BYTE> bytes = c.bytes;
    // Offset 286 is the copy count, which the files set to 2. Each damaged cache carries 77 as
    // well, so a loader that accepted it would give an entry different from the parsed one.
    ze::StoreLe<int16_t>(bytes.data() + 4 + kDefaults + 286, 77);
    WriteBytes(ModelCache("ZEXW9600"), bytes);
    Attach();
    XpsLoadModelData(kA3Model, nullptr, FALSE);
    EXPECT_EQ(EntryBytes(kA3Model), parsed) << c.what;
    EXPECT_EQ(ReadBytes(ModelCache("ZEXW9600")), good) << c.what;
  }
  // The same change in an otherwise sound cache is taken.
  std::vector<BYTE> sound = good;
  // This is the control for the cases above: had the loader ignored caches altogether, they would
  // have passed as well, but this 77 would not come through.
  ze::StoreLe<int16_t>(sound.data() + 4 + kDefaults + 286, 77);
  WriteBytes(ModelCache("ZEXW9600"), sound);
  Attach();
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(Default(kA3Model, 286), 77);

  // A short or foreign common cache is rebuilt the same way.
  const std::vector<BYTE> common = ReadBytes(CommonCache());
  WriteBytes(CommonCache(), std::vector<BYTE>(common.begin(), common.begin() + 100));
  Attach();
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(ReadBytes(CommonCache()), common);
}

// With both models on the same files, the cache's name and stamps fit either one. The model name
// stored inside is what tells them apart, and it has to be compared before the cache is accepted.
TEST_F(XpsModelDataTest, AModelCacheOfAnotherModelIsRejectedByItsName) {
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  // The mono model now shares the A3 model's files, stamps and all.
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "ZEPHYR XM2400 XPS", "DefaultFile", "ZEXW9600.DEF");
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "ZEPHYR XM2400 XPS", "CustomFile", "ZEXW9600.CUS");
  Attach();
  XpsLoadModelData(kMonoModel, nullptr, FALSE);
  const XpsModelEntry* e = XpsFindModelEntry(kMonoModel);
  ASSERT_NE(e, nullptr);
  WCHAR name[64];
  e->defaults.modelName.copy(name, 64);
  EXPECT_EQ(std::u16string(name), kMonoModel);
  // Attach emptied the table and the mono model alone was loaded since, so a shared cache file
  // must not bring in the other model.
  EXPECT_EQ(XpsFindModelEntry(kA3Model), nullptr);
  // The cache now holds the model just loaded.
  const std::vector<BYTE> cache = ReadBytes(ModelCache("ZEXW9600"));
  ASSERT_EQ(cache.size(), kModelCacheBytes);
  // 4 for the first word, 16 to the record, 2 to the name, then unit 8 of the name. Z is unit 0,
  // so unit 8 is the letter after X: M here, C for the A3 model.
  EXPECT_EQ(ze::LoadLe<uint16_t>(cache.data() + 4 + 16 + 2 + 2 * 8), u'M');  // "ZEPHYR XM..."
}

TEST_F(XpsModelDataTest, CustomFileOverridesTheDefaultFileKeyByKey) {
  WriteText("ZEXW9600.CUS", "[VERSION]\nVer=2\n");
  // Duplex must be absent from both files for the first parse, or setting it in the CustomFile
  // would change nothing.
  SetKey("ZEXW9600.DEF", "PRINTERINFO", "Duplex", nullptr);
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  std::vector<BYTE> plain = EntryBytes(kA3Model);
  SetKey("ZEXW9600.CUS", "PRINTERINFO", "Duplex", "Yes");
  SetKey("ZEXW9600.CUS", "VERSION", "Ver", "5");
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  std::vector<BYTE> duplex = EntryBytes(kA3Model);
  ASSERT_EQ(duplex.size(), plain.size());
  // Only the flag word (and the CustomFile's stamp) differ.
  size_t differing = 0;
  for (size_t i = 0; i < plain.size(); ++i)
    if (plain[i] != duplex[i]) {
      ++differing;
      // Byte 10 is the low byte of the CustomFile's stamp, going from 2 to 5. Byte 16 + 132 is the
      // low byte of the record's flag word, where bit 0x20 lies. A third differing byte would mean
      // that the override touched another setting.
      EXPECT_TRUE(i == 10 || i == 16 + 132) << i;
    }
  EXPECT_EQ(differing, 2u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(duplex.data() + 16 + 132) ^ ze::LoadLe<uint32_t>(plain.data() + 16 + 132), 0x20u);
}

// Each case reads one field by its raw offset, so the table pins down the record's layout as well
// as the rules for inverted, replaced and built-in values.
TEST_F(XpsModelDataTest, DefaultsFollowTheirRules) {
  for (LPCWSTR m : {kA3Model, kMonoModel, kPclModel}) XpsLoadModelData(m, nullptr, FALSE);
  struct Case {
    LPCWSTR model;
    WORD offset;
    int width;
    LONG value;
    const char* why;
  } cases[] = {
      {kA3Model, 288, 2, 0, "UDwJobType 3 is stored as 0"},
      {kPclModel, 288, 2, 0, "UDwJobType 1 is stored as 0"},
      {kA3Model, 430, 2, 0, "UDSpoolEMF 1 without a CustomFile key is inverted"},
      {kMonoModel, 430, 2, 1, "UDSpoolEMF 0 becomes 1"},
      {kPclModel, 430, 2, 0, "the CustomFile's 1 is inverted too"},
      {kA3Model, 286, 2, 2, "UDCopies from the CustomFile"},
      {kA3Model, 356, 4, 0x123456, "a number text in hexadecimal"},
      {kMonoModel, 356, 4, 0xC0C0C0, "its built-in value"},
      {kA3Model, 336, 4, -1, "UDdwSignature built in"},
      {kA3Model, 418, 2, -2, "UDPrintQuality"},
      {kMonoModel, 2380, 2, -3, "UDPrDensity built in"},
      {kA3Model, 482, 2, 72, "UDwFontSize built in"},
      {kA3Model, 2400, 2, -3, "UDUiQuality built in"},
      {kA3Model, 588, 2, 100, "UDFreeHdd_General32"},
  };
  for (const Case& c : cases) EXPECT_EQ(Default(c.model, c.offset, c.width), c.value) << c.why;
  // The watermark face from string 1704, without its quotes.
  const XpsModelDefaults* d = XpsGetModelDefaults(kA3Model);
  // A quote left in place would sit at 486 instead of the A. The face has five UTF-16 units, so
  // its ending zero is 10 bytes further on.
  EXPECT_EQ(ze::LoadLe<uint16_t>(reinterpret_cast<const BYTE*>(d) + 486), u'A');
  EXPECT_EQ(ze::LoadLe<uint16_t>(reinterpret_cast<const BYTE*>(d) + 486 + 10), 0);
  // Unused bytes stay zero.
  const BYTE* b = reinterpret_cast<const BYTE*>(d);
  // Entries are compared and cached as raw bytes, so a stray value in this range would make two
  // equal parses differ.
  for (int i = xdef::unusedFrom; i < xdef::unusedTo; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(XpsModelDataTest, TheDefaultCustomSizeComesFromTheDefaultPaperRow) {
  // An A4 country: the mm list, whose default is A4 (id 9, 2480 x 3507 in
  // 1/300 inch; its height counts one more).
  ze::locale::SetUserDefaultLocale(2057);
  // The locale has to be set before the load, because the paper list is chosen while the model is
  // being loaded.
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(Default(kA3Model, xdef::defaultPaperId, 4), 9);
  // Sizes are turned from 1/300 inch into tenths of a millimetre: 2480 * 254 / 300 = 2099.7,
  // stored as 2100.
  EXPECT_EQ(Default(kA3Model, xdef::defaultPaperWidth), 2100);
  // 3508 * 254 / 300 = 2970.1 gives 2970, while the row's plain 3507 would give 2969.3 and miss
  // the true A4 height.
  EXPECT_EQ(Default(kA3Model, xdef::defaultPaperHeight), 2970);
  // The cover source: position 1 of the source list (row 1: id 1).
  EXPECT_EQ(Default(kA3Model, xdef::coverSourceId), 1);
}

TEST_F(XpsModelDataTest, CapabilityRecordKeysListsAndPatterns) {
  for (LPCWSTR m : {kA3Model, kMonoModel}) XpsLoadModelData(m, nullptr, FALSE);
  const XpsModelCaps* a3 = XpsGetModelCaps(kA3Model);
  const XpsModelCaps* mono = XpsGetModelCaps(kMonoModel);
  ASSERT_TRUE(a3 && mono);
  EXPECT_EQ(a3->infoType.get(), 2);  // bit 0 cleared once, at load
  // Starting at 0x806, bits 0x2 and 0x4 are cleared and the others added, which makes 0x300C28.
  // The mono model keeps 0x2 and ends at 0x8802.
  EXPECT_EQ(a3->flags.get(), 0x806u - 0x2 - 0x4 + 0x8 + 0x20 + 0x400 + 0x100000 + 0x200000);
  EXPECT_EQ(mono->flags.get(), 0x802u + 0x8000);
  // A Letter country with flag 0x4 clear: the inch list is in force.
  EXPECT_EQ(a3->papers.count.get(), 9);
  EXPECT_EQ(a3->papers.rows[0].get(), 3u);
  // 40 sources keep 32.
  EXPECT_EQ(mono->sources.count.get(), 32);
  EXPECT_EQ(a3->sources.count.get(), 5);
  EXPECT_EQ(a3->sources.defaultIndex.get(), 1);
  EXPECT_EQ(a3->defaultAvailableMemory.get(), 0x2000u);
  EXPECT_EQ(mono->defaultAvailableMemory.get(), 3696u);
  EXPECT_EQ(a3->pagesPerMinute.get(), 35);
  EXPECT_EQ(mono->modelId.get(), 32);
  // Quality rows: "3,2,1,-1"; the mono model's "3,2" leaves the rest 0.
  EXPECT_EQ(a3->qualityTypes[3].get(), -1);
  EXPECT_EQ(mono->qualityTypes[1].get(), 2);
  EXPECT_EQ(mono->qualityTypes[2].get(), 0);
  // Dither slots hold block numbers; an entry outside 1..9 takes block 6.
  EXPECT_EQ(a3->meshEntries[9], 40);
  EXPECT_EQ(a3->meshDither[9].get(), 6u);
  EXPECT_EQ(a3->lineDither[0].get(), 10u);
  // Zero stands for no block; XpsDitherBlock gives null for it.
  EXPECT_EQ(a3->meshDither[10].get(), 0u);
  // Finisher words.
  EXPECT_EQ(a3->finisherType.get(), 0x5 | 0x100 | 0x200 | 0x800 | 0x1000);
  // The entry's tables.
  const XpsModelEntry* e = XpsFindModelEntry(kA3Model);
  EXPECT_EQ(e->sourceMasks[6].get(), 0x81u | 0x30000);
  // The expected value is parsed from the default text rather than written out, so this row
  // follows any change to that text.
  EXPECT_EQ(e->sourceMasks[1].get(), XpsParseSourceTerms(kStrataDefaultSourceMask));
  EXPECT_EQ(e->paperFlags[12].get(), 1);
  EXPECT_EQ(e->mediaCount.get(), 28);
  EXPECT_EQ(e->media[7].mediaId.get(), 6);
  EXPECT_EQ(e->media[7].nameId.get(), 9802);
  EXPECT_EQ(e->substitutionCapacity.get(), 32);
  EXPECT_EQ(e->substitutions[2].value.get(), -2);
  EXPECT_EQ(e->limits.freeSizePortrait.maxHeightMm.get(), 4318);
  EXPECT_EQ(e->limits.finisherLandscape.maxWidthMm.get(), 12000);
}

TEST_F(XpsModelDataTest, WithTheCountrySwitchSetTheUnsuffixedListStays) {
  // A string module without string 1818 leaves flag 0x4 at its default (set).
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "General", "StringResDLL", ze::Utf16ToUtf8(XpsFamily().dialogModule).c_str());
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  const XpsModelCaps* a3 = XpsGetModelCaps(kA3Model);
  ASSERT_NE(a3, nullptr);
  EXPECT_TRUE(a3->flags.get() & 0x4);
  // 13 papers from row 0 mark the unsuffixed list; the inch list has 9 and starts at row 3.
  EXPECT_EQ(a3->papers.count.get(), 13);
  EXPECT_EQ(a3->papers.rows[0].get(), 0u);
}

TEST_F(XpsModelDataTest, Grammars) {
  struct Case {
    const char16_t* text;
    DWORD value;
  } sources[] =
      {
          {u"TRAY.1____A____", 0x81},
          {kStrataDefaultSourceMask,
           0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x4 | 0x8 | 0x100 | 0x30000 | 0xC0000 | 0x5F000000},
          {u"TRAY.1x2", 0xFF},
          {u"STK.U_ + FIN.x", 0x10000 | 0xC0000},
          {u"TRAY.1____A____ + EJS2x", 0x5F000000},
      },
    finishers[] = {
        {u"PUNCH.2_4", 0x5},    {u"PUNCH.2__ + TRAY._2_45", 0x1A01}, {u"TRAY.12345", 0x1F00}, {u"PUNCH.2x4", 0x1},
        {u"TRAY.1____", 0x100},
    };
  // Terms can add up, as "STK.U_ + FIN.x" gives 0x10000 | 0xC0000. In the last case, though, the
  // result is 0x5F000000 alone, without the 0x81 that the same TRAY term gives by itself.
  for (const Case& c : sources) EXPECT_EQ(XpsParseSourceTerms(c.text), c.value) << ze::Utf16ToUtf8(c.text);
  // An x acts differently here than in source terms: "TRAY.1x2" as a source gives the full 0xFF,
  // but "PUNCH.2x4" gives just 0x1, the bit for the 2, and the 4 behind the x is not counted.
  for (const Case& c : finishers) EXPECT_EQ(XpsParseFinisherTerms(c.text), c.value) << ze::Utf16ToUtf8(c.text);
}

TEST_F(XpsModelDataTest, PaperTableKeepsItsBounds) {
  std::string text = "[VERSION]\nVer=9\n[AllPaper]\n";
  for (int n = 1; n <= 70; ++n)
    text += "AllPaper" + std::to_string(n) + "=" + std::to_string(n) + ",\"P" + std::to_string(n) + "\",0,0,100,200\n";
  text += "AllPaper_port1=10,20,1,2,12,\"ABCDEFGH\"\n";
  WriteText("ZEXWPAPR.DAT", text);
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(XpsPaperCount(), 64);
  // Rows 65 to 70 are dropped and the earlier ones keep their places, so the last kept row has id
  // 64.
  EXPECT_EQ(XpsPaperRows()[63].paperId.get(), 64);
  // The count is in bytes. Eight letters would need 16 bytes as UTF-16; the row keeps 8, which are
  // the letters A to D.
  EXPECT_EQ(XpsPaperRows()[0].portrait.textBytes.get(), 8);
  EXPECT_EQ(std::memcmp(XpsPaperRows()[0].portraitText, "A\0B\0C\0D\0", 8), 0);
}

TEST_F(XpsModelDataTest, CommonCacheHoldsTheBlocksInSlotOrder) {
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  const std::vector<BYTE> cache = ReadBytes(CommonCache());
  ASSERT_EQ(cache.size(), 34896u);
  // Block numbers in the order they have in the file, which is not ascending. Position 4, for
  // example, holds block 7 at 11784 + 4 * 1284 = 16920.
  const int order[18] = {1, 2, 3, 4, 7, 5, 8, 6, 9, 10, 11, 12, 13, 16, 14, 17, 15, 18};
  bool anyData = false;
  for (int i = 0; i < 18; ++i) {
    const StrataDitherTable* b = XpsDitherBlock(order[i]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(cache.data() + 11784 + 1284 * i, b->bytes, 1284), 0) << i;
    for (BYTE v : b->bytes) anyData |= v != 0;
  }
  // Without this check the comparison would also pass if file and memory held nothing but zeros.
  EXPECT_TRUE(anyData);
  EXPECT_EQ(XpsDitherBlock(0), nullptr);
  EXPECT_EQ(XpsDitherBlock(19), nullptr);
}

TEST_F(XpsModelDataTest, ThreadsLoadModelsWhileOthersReadEntries) {
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  // This pointer is held through all the loads that follow. Readers use it without looking it up
  // again, so entries must stay where they are while others are added.
  const XpsModelEntry* kept = XpsFindModelEntry(kA3Model);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      while (!stop.load()) {
        const XpsModelCaps* c = XpsGetModelCaps(kA3Model);
        // Both ways of access are tried: a fresh lookup and the pointer kept from before the
        // loaders started.
        if (!c || c->pagesPerMinute.get() != 35 || kept->caps.modelId.get() != 7) ++bad;
      }
    });
  std::vector<std::thread> loaders;
  const LPCWSTR models[] = {kMonoModel, kPclModel, kA3Model};
  for (int t = 0; t < 3; ++t)
    loaders.emplace_back([&, t] {
      // The loaders start at different models and step through them in turn, so first loads and
      // repeated loads of a model can overlap.
      for (int i = 0; i < 5; ++i) XpsLoadModelData(models[(t + i) % 3], nullptr, FALSE);
    });
  // Loaders are joined before stop is set, so that the readers keep running for as long as any
  // load does.
  for (std::thread& l : loaders) l.join();
  stop = true;
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // Fifteen loads of three models must end in three entries; a higher count would mean that two
  // threads each added the same model.
  EXPECT_EQ(XpsTableHead().count, 3);
  EXPECT_EQ(XpsFindModelEntry(kA3Model), kept);
}

TEST_F(XpsModelDataTest, UnknownOrEmptyNamesFindNothing) {
  // The loader gives 0 here just as it does for a real model, so the result alone does not say
  // that an entry exists.
  EXPECT_EQ(XpsLoadModelData(nullptr, nullptr, FALSE), 0);
  EXPECT_EQ(XpsLoadModelData(u"", nullptr, FALSE), 0);
  EXPECT_EQ(XpsFindModelEntry(nullptr), nullptr);
  EXPECT_EQ(XpsFindModelEntry(u""), nullptr);
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  // Case is ignored, but the whole name has to match: "ZEPHYR", though a prefix of the loaded
  // name, finds nothing.
  EXPECT_NE(XpsFindModelEntry(u"zephyr xc9600 xps"), nullptr);
  EXPECT_EQ(XpsGetModelDefaults(u"ZEPHYR"), nullptr);
}

}  // namespace

namespace {

class XpsWatermarkImportTest : public ze::testing::XpsTest {};

// The data file's watermarks go first in the module INI, the user's own
// after them; a long list of the user's keys is read whole, so no cut-off
// name turns into a key of its own.
TEST_F(XpsWatermarkImportTest, DataFileEntriesComeFirstAndNoUserKeyIsCut) {
  // W0000007 is also a name in the data file, so the import has to replace this old value and not
  // add a second key.
  std::string ini = "[Watermark]\nW0000007=old draft\n";
  // The 80 names with their ending zeros take 10 * 21 + 70 * 22 = 1750 characters.
  for (int i = 0; i < 80; ++i) ini += "UserWatermarkNumber" + std::to_string(i) + "=mine " + std::to_string(i) + "\n";
  std::string native;
  ze::files::ToNativePath(std::u16string_view(XpsIniPath()), native);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // import reads it.
  std::ofstream(native) << ini;
  const std::u16string common = ze::files::ToWindowsPath(driver_ + "/ZEXWCOMN.DAT");
  EXPECT_EQ(XpsImportDataFileWatermarks(common.c_str(), 2), 0);
  std::vector<WCHAR> keys(16384);
  // A null key name asks for the names of all keys in the section, each ended by a zero. The loop
  // below steps over them by length plus one.
  const DWORD n = GetPrivateProfileStringW(u"Watermark", nullptr, u"", keys.data(), 16384, XpsIniPath());
  std::vector<std::u16string> names;
  for (DWORD at = 0; at < n && keys[at]; at += static_cast<DWORD>(names.back().size()) + 1)
    names.emplace_back(keys.data() + at);
  // Two data file entries and 80 user keys make 82; W0000007 is counted once.
  ASSERT_EQ(names.size(), 82u);
  EXPECT_EQ(names[0], u"W0000003");
  EXPECT_EQ(names[1], u"W0000007");
  EXPECT_EQ(names[81], u"UserWatermarkNumber79");
  WCHAR value[128];
  GetPrivateProfileStringW(u"Watermark", u"W0000007", u"", value, 128, XpsIniPath());
  EXPECT_EQ(std::u16string(value).substr(0, 6), u"60,30,");
  GetPrivateProfileStringW(u"Watermark", u"UserWatermarkNumber79", u"", value, 128, XpsIniPath());
  EXPECT_EQ(std::u16string(value), u"mine 79");
}

}  // namespace
