// Capability file, printer data values and the run-time modules, read from
// printer folders made by the fixture and loaded from the build's stand-ins.

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colortable.h"
#include "xpsripfilter/frame/driver_settings.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/frame/tests/printer_fixture.h"

namespace zepxps {
namespace {

using testing::CapabilityFile;
using testing::FeedRecordHex;
using testing::kStandInKeys;

// Record receives no context argument, so the log has to live at namespace scope. Entries stay in
// order of arrival, and the last argument of the sink is dropped because no test here looks at it.
std::vector<std::pair<TraceSource, int>> g_traces;
void Record(TraceSource source, int number, DWORD) { g_traces.emplace_back(source, number); }

class DriverSettings : public testing::PrinterFixture {
 protected:
  // The log outlives a single test, so it is emptied before the sink goes in. Whatever an earlier
  // test left behind then cannot count in this one.
  void SetUp() override {
    PrinterFixture::SetUp();
    g_traces.clear();
    SetFilterTraceSink(Record);
  }
  // The sink and the environment variable belong to the whole process, not to the fixture object.
  // Both are taken back here so that the next test starts without them.
  void TearDown() override {
    SetFilterTraceSink(nullptr);
    unsetenv("ZE_STANDIN_DCS");
    PrinterFixture::TearDown();
  }
  // Filters the log by source but keeps order and repeats, so comparing the result with a vector
  // checks which numbers came, how often and in what sequence.
  std::vector<int> Traces(TraceSource source) const {
    std::vector<int> out;
    for (auto [s, n] : g_traces)
      if (s == source) out.push_back(n);
    return out;
  }
};

// One list of dependent files, separated by semicolons, and the name it should yield. A null
// with_folder means that no capability file may be found, and bare is then not looked at.
struct CapabilityCase {
  const char* name;
  const char* dependent_files;
  const char* with_folder;  // expected, or null for none
  const char* bare;
};

TEST_F(DriverSettings, FindsTheFirstCapabilityFileAmongTheDependentFiles) {
  const CapabilityCase cases[] = {
      {"upper", "A.DLL;MODEL.CAP", "MODEL.CAP", "MODEL.CAP"},
      {"lower_case_extension", "A.DLL;model.cap", "model.cap", "model.cap"},
      {"first_of_two", "ONE.Cap;TWO.CAP", "ONE.Cap", "ONE.Cap"},
      {"extension_only", ".CAP;A.DLL", nullptr, nullptr},
      {"other_extension", "MODEL.CAPX;MODEL.CA", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakePrinter(c.name, "", "", c.dependent_files);
    WCHAR out[kMaxPathChars];
    const bool found = FindCapabilityFile(printer_, out, kMaxPathChars, true);
    ASSERT_EQ(found, c.with_folder != nullptr);
    // The checks below need a path in the buffer, so the cases that rightly find nothing stop
    // here.
    if (!found) continue;
    const std::u16string path(out);
    const std::u16string expected = ze::Utf8ToUtf16(c.with_folder);
    // The folder depends on where the fixture put the printer, so only the tail is compared. For
    // MODEL.CAP that is the last 9 characters, and the tenth from the end must be the backslash;
    // without that check XMODEL.CAP would pass too.
    EXPECT_EQ(path.substr(path.size() - expected.size()), expected);
    EXPECT_EQ(path[path.size() - expected.size() - 1], u'\\') << "the driver folder comes with it";
    ASSERT_TRUE(FindCapabilityFile(printer_, out, kMaxPathChars, false));
    EXPECT_EQ(std::u16string(out), ze::Utf8ToUtf16(c.bare));
    // The shortest name found in the table, ONE.Cap, has 7 characters, so a buffer of 4 is too
    // small in every case that gets here.
    EXPECT_FALSE(FindCapabilityFile(printer_, out, 4, false)) << "a name that does not fit";
  }
}

TEST_F(DriverSettings, ReadsCapabilityValuesThroughTheModelSection) {
  const char* driver = testing::kDriverName;
  const std::u16string wdriver = ze::Utf8ToUtf16(driver);
  WCHAR out[kCapabilityValueChars];

  MakePrinter("good", "", CapabilityFile("JobInfoDll = \"INFO.DLL\"\n"));
  // The key is asked for in lower case while the file spells it JobInfoDll, and the file's value
  // is quoted. The lookup must ignore case and return the text without its quotes.
  ASSERT_TRUE(ReadCapabilityValue(printer_, wdriver.c_str(), u"jobinfodll", nullptr, out, kCapabilityValueChars));
  EXPECT_EQ(std::u16string(out), u"INFO.DLL");
  // The key is missing from the model section: with a null default the read fails, with a default
  // it succeeds and returns that.
  EXPECT_FALSE(ReadCapabilityValue(printer_, wdriver.c_str(), u"CMSDataTableDll", nullptr, out, 260));
  ASSERT_TRUE(ReadCapabilityValue(printer_, wdriver.c_str(), u"CMSDataTableDll", u"ZEXACMDT.DLL", out, 260));
  EXPECT_EQ(std::u16string(out), u"ZEXACMDT.DLL");
  // A default stands in for a missing key only. Without a section for the driver the read fails
  // although "x" is offered, and the same holds below for a printer without capability text.
  EXPECT_FALSE(ReadCapabilityValue(printer_, u"Another Driver", u"JobInfoDll", u"x", out, 260))
      << "no model section for the driver";

  MakePrinter("no_cap", "", "");
  EXPECT_FALSE(ReadCapabilityValue(printer_, wdriver.c_str(), u"JobInfoDll", u"x", out, 260));

  // The section header is never closed and the key has no equals sign. The reader has to get
  // through such text and report no value.
  MakePrinter("malformed", "", std::string("\x01\x02 garbage\n[Capability\n") + driver + "=M\n[M]\nJobInfoDll\n");
  EXPECT_FALSE(ReadCapabilityValue(printer_, wdriver.c_str(), u"JobInfoDll", nullptr, out, 260));
}

TEST_F(DriverSettings, PrinterDataValuesWithMissingAndMalformedOnes) {
  // RotationInfo holds two whole records, value first and paper second, then two stray bytes.
  // ShortValue has 2 bytes where a DWORD needs 4.
  MakePrinter("data",
              "ZepPrinterData=DWORD:5\nShortValue=BINARY:0102\nRotationInfo=BINARY:" + FeedRecordHex(2, 9) +
                  FeedRecordHex(1, 8) + "0000" +
                  "\nCacheFile=SZ:MYCACHE\nPrivateFolder=SZ:..\\\\escape\nEmpty=SZ:\n",
              "");
  // Starting from 7 shows that the 5 really was written, and further down that a failed read
  // leaves the variable alone. Callers can therefore set their default before the call.
  DWORD flags = 7;
  ReadPrinterDword(printer_, u"ZepPrinterData", &flags);
  EXPECT_EQ(flags, 5u);
  DWORD kept = 7;
  ReadPrinterDword(printer_, u"FallDownThreshold", &kept);
  ReadPrinterDword(printer_, u"ShortValue", &kept);
  EXPECT_EQ(kept, 7u) << "a missing or short value leaves the field";

  FeedRecords rotation;
  ReadFeedRecords(printer_, u"RotationInfo", &rotation);
  ASSERT_EQ(rotation.Count(), 2u) << "a trailing partial record does not count";
  EXPECT_EQ(rotation.Find(9), 2u);
  EXPECT_EQ(rotation.Find(8), 1u);
  // The same object is read again on purpose: a missing value must empty it, not leave the two
  // records of the earlier read.
  ReadFeedRecords(printer_, u"SelectableFeedDirectInfo", &rotation);
  EXPECT_EQ(rotation.Count(), 0u);

  EXPECT_EQ(ReadPrinterFileName(printer_, "CacheFile", "ZEX_CMS"), "MYCACHE");
  // The value climbs out of its folder with "..", so it is refused and the default is used, just
  // as for a missing or an empty value.
  EXPECT_EQ(ReadPrinterFileName(printer_, "PrivateFolder", "ZepData"), "ZepData") << "not a bare name";
  EXPECT_EQ(ReadPrinterFileName(printer_, "Missing", "ZepData"), "ZepData");
  EXPECT_EQ(ReadPrinterFileName(printer_, "Empty", "ZEX_CMS"), "ZEX_CMS");
}

TEST_F(DriverSettings, ProfileDefaultsFromTheCapabilityFileOrBuiltIn) {
  MakePrinter("profiles", "", CapabilityFile(kStandInKeys));
  // One buffer starts empty and the other filled, to show that each is decided by itself: the
  // first takes the capability file's value, the second keeps its text.
  WCHAR wcs[kMaxPathChars] = {}, format[kMaxPathChars] = u"KEEP";
  ReadProfileDefaults(printer_, wcs, format);
  EXPECT_EQ(std::u16string(wcs), u"test.cdmp");
  EXPECT_EQ(std::u16string(format), u"KEEP") << "only empty ones are filled";

  MakePrinter("no_profiles", "", "");
  WCHAR wcs2[kMaxPathChars] = {}, format2[kMaxPathChars] = {};
  ReadProfileDefaults(printer_, wcs2, format2);
  EXPECT_EQ(std::u16string(wcs2), u"japancolor.cdmp");
  // The built-in text is a pattern whose %s and %d are still unfilled, so it is compared as it
  // stands.
  EXPECT_EQ(std::u16string(format2), u"ZEXA_L%sM%d");
}

// The expected trace numbers are in order. In the table 16 appears only when the module loads, and
// 17 ends each failing case.
struct JbigCase {
  const char* name;
  const char* data;  // printer data lines
  bool loaded;
  std::vector<int> traces;
};

TEST_F(DriverSettings, JbigModuleLoadsByPrinterDataOrFails) {
  const JbigCase cases[] = {
      {"named", "CompressModule3=SZ:ZEHSSQMU.DLL\n", true, {16}},
      {"lower_case_name", "CompressModule3=SZ:zehssqmu.dll\n", true, {16}},
      {"absent_gives_the_default_which_is_not_built", "", false, {12, 17}},
      {"missing_file", "CompressModule3=SZ:NOSUCH.DLL\n", false, {17}},
      {"module_without_the_exports", "CompressModule3=SZ:ZEHCLDCS.DLL\n", false, {13, 14, 15, 17}},
      {"climbing_out_of_the_folder", "CompressModule3=SZ:..\\\\bin\\\\ZEHSSQMU.DLL\n", false, {17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakePrinter(c.name, c.data, "");
    // Each case starts with an empty log, otherwise the numbers of the case before would be
    // compared as well.
    g_traces.clear();
    JbigModule jbig;
    EXPECT_EQ(LoadJbigModule(&jbig, printer_, module_folder_), c.loaded);
    EXPECT_EQ(Traces(TraceSource::kJbigModule), c.traces);
    // This also covers the file that does load but lacks the exports: the record must not keep a
    // module that cannot be used.
    EXPECT_EQ(jbig.module != nullptr, c.loaded);
    EXPECT_EQ(jbig.init_encode != nullptr && jbig.do_encode && jbig.end_encode, c.loaded);
    // Runs after failed loads too, so unloading has to accept a record without a module.
    UnloadJbigModule(&jbig);
  }
}

TEST_F(DriverSettings, ColourTableModuleFromTheCapabilityFile) {
  ColorModuleRecord record;
  MakePrinter("tables", "", CapabilityFile(kStandInKeys));
  LoadColorTableModule(&record, printer_, module_folder_);
  ASSERT_NE(record.module, nullptr);
  // The stand-in meets every requirement of the table manager.
  CMS_LockTables();
  // The table manager is called between lock and release. Its acceptance shows more than a
  // successful load does, since it checks the module's contents.
  EXPECT_TRUE(CMS_LoadTableModule(record.module));
  CMS_ReleaseTables();
  // The record is used again for the next printer, so its module is given back first.
  UnloadColorTableModule(&record);

  MakePrinter("default_name", "", CapabilityFile("JobInfoDll=X.DLL\n"));
  LoadColorTableModule(&record, printer_, module_folder_);
  EXPECT_NE(record.module, nullptr) << "the default ZEXACMDT.DLL";
  UnloadColorTableModule(&record);

  g_traces.clear();
  // The dependent file is the colour-table module itself, but no .CAP is listed. The default
  // module name is not tried without a capability file.
  MakePrinter("no_capability_file", "", "", "ZEXACMDT.DLL");
  LoadColorTableModule(&record, printer_, module_folder_);
  EXPECT_EQ(record.module, nullptr);
  MakePrinter("no_model_section", "", "[Capability]\nOther=M\n");
  LoadColorTableModule(&record, printer_, module_folder_);
  EXPECT_EQ(record.module, nullptr);
  MakePrinter("missing_module", "", CapabilityFile("CMSDataTableDll=NOSUCH.DLL\n"));
  LoadColorTableModule(&record, printer_, module_folder_);
  EXPECT_EQ(record.module, nullptr);
  // Three loads failed but only two numbers arrived, so at least one kind of failure is silent.
  EXPECT_EQ(Traces(TraceSource::kColorTable), (std::vector<int>{11, 10}));
}

TEST_F(DriverSettings, DensityDataFromTheCalibrationModule) {
  IPrintPipelinePropertyBag* no_bag = nullptr;
  MakePrinter("dcs", "DcsModule=SZ:ZEHCLDCS.DLL\n", "");
  ColorModuleRecord record;
  ReadDcsData(&record, printer_, no_bag, module_folder_);
  EXPECT_EQ(record.density_present, 0u) << "without the printer name and job id no call is made";
  EXPECT_EQ(Traces(TraceSource::kDcsModule), (std::vector<int>{19}));

  DcsModule dcs;
  ASSERT_TRUE(LoadDcsModule(printer_, module_folder_, &dcs));
  BYTE data[kDensityDataSize] = {};
  // Only bit 0 of the result tells success here; the other bits are not compared.
  EXPECT_TRUE(dcs.get_sensor_density(u"P", data, 0x01020304) & 1);
  EXPECT_EQ(std::memcmp(data, "DCS1\x04\x03\x02\x01", 8), 0);
  // A successful load hands the module to the caller, who has to free it.
  FreeLibrary(dcs.module);

  MakePrinter("dcs_without_export", "DcsModule=SZ:ZEHSSQMU.DLL\n", "");
  g_traces.clear();
  EXPECT_FALSE(LoadDcsModule(printer_, module_folder_, &dcs));
  EXPECT_EQ(Traces(TraceSource::kDcsModule), (std::vector<int>{18, 20}));
  // The structure still held the handle freed above, so a null here shows that a failed load
  // clears it.
  EXPECT_EQ(dcs.module, nullptr);
}

TEST_F(DriverSettings, DensityDataOfASharedPrinterComesFromPrinterData) {
  std::string hex;
  // Two hexadecimal digits make one byte, so this is 512 bytes, and index 511 checked below is the
  // last of them.
  for (int i = 0; i < 512; ++i) hex += "5a";
  ColorModuleRecord record;
  MakePrinter("shared", "LastDCSData=BINARY:" + hex + "\n", "", "ZEXVTEST.CAP", "ServerName=\\\\server\n");
  // The ServerName entry makes the printer a shared one. Its densities come from printer data, so
  // a null property bag is enough.
  ReadDcsData(&record, printer_, nullptr, module_folder_);
  EXPECT_EQ(record.density_present, 1u);
  EXPECT_EQ(record.density_data[511], 0x5a);

  ColorModuleRecord short_data;
  MakePrinter("shared_short", "LastDCSData=BINARY:5a5a\n", "", "ZEXVTEST.CAP", "ServerName=\\\\server\n");
  ReadDcsData(&short_data, printer_, nullptr, module_folder_);
  EXPECT_EQ(short_data.density_present, 0u);

  ColorModuleRecord from_ticket;
  from_ticket.density_present = 1;
  from_ticket.density_data[0] = 9;
  ReadDcsData(&from_ticket, printer_, nullptr, module_folder_);
  EXPECT_EQ(from_ticket.density_data[0], 9) << "the ticket's densities are kept";
}

}  // namespace
}  // namespace zepxps
