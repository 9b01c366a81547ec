// drvui ticket: the PrintTicket provider of the sample printers through the
// module's DllGetClassObject, every document it writes read back by
// independent readers (Python's ElementTree over expat, xmllint) and every
// ticket it reads written by lxml.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/devmode.h"
#include "tools/drvui/tests/drvui_fixture.h"

namespace {

using ze::testing::DrvuiRun;
using ze::testing::OracleLine;
using ze::testing::OracleOptions;
using ze::testing::RunResult;
using ze::testing::Slurp;
using ze::testing::SourceDir;

class DrvuiTicket : public DrvuiRun {
 protected:
  // The oracle's lines for a document of the test folder.
  std::vector<std::string> Oracle(const std::string& args) { return ze::testing::TicketOracle(dir_, args); }
  // The checked summary of a capabilities document: no oracle errors.
  std::vector<std::string> Capabilities(const std::string& printer, const std::string& extra = "",
                                        const std::string& devmode = "") {
    RunResult r = Run("ticket " + printer + " caps -o caps.xml " + extra);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines = Oracle("caps caps.xml " + printer + " " + devmode);
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("ERROR", 0), std::string::npos) << l;
    return lines;
  }
  // A printer's data file changed: the model data are read afresh.
  void EditFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = Slurp(dir_ + "/" + path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir_ + "/" + path, std::ios::binary) << text;
    // The printer's installed copy is refreshed from a newer file; an edit
    // of the same size within the same second would not look newer.
    std::filesystem::last_write_time(dir_ + "/" + path,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++edits_));
    std::vector<std::filesystem::path> caches;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ"))
      if (e.is_regular_file()) caches.push_back(e.path());
    for (const auto& c : caches) std::filesystem::remove(c);
  }
  int edits_ = 0;
  std::string Show(const std::string& file, const std::string& field) {
    RunResult r = Run("show " + file);
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("\n" + field + " ([^\n]*)\n"))) return "<no " + field + ">";
    return m[1];
  }
};

TEST_F(DrvuiTicket, CapabilitiesOfBothModelsAgreeWithIndependentReaders) {
  struct Case {
    const char* printer;
    const char* duplex;
    const char* colour;
    const char* differences;
  } cases[] = {
      // The document DEVMODE carries the installed trays (934); without a
      // stored DEVMODE of the user the bound one keeps the model's default.
      {"printer-zebj-c8850", "psk:OneSided psk:TwoSidedLongEdge psk:TwoSidedShortEdge", "psk:Grayscale psk:Color",
       "SNAPSHOT-DIFF 934"},
      // and its duplex, document check and punch unit fields.
      {"printer-zebj-m3100", "psk:OneSided", "psk:Grayscale", "SNAPSHOT-DIFF 94 1096 1751"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    ASSERT_EQ(Run(std::string("defaults ") + c.printer + " -o d.bin").status, 0);
    const std::vector<std::string> lines = Capabilities(c.printer, "", "d.bin");
    // The snapshot is the bound DEVMODE, whole: 4424 bytes for this printer.
    EXPECT_EQ(OracleLine(lines, "SNAPSHOT "), std::string("SNAPSHOT ") + c.printer + " 220 4204");
    EXPECT_EQ(OracleLine(lines, "SNAPSHOT-DIFF"), c.differences);
    EXPECT_EQ(OracleLine(lines, "PARAM priv:PageDevmodeSnapshot"),
              "PARAM priv:PageDevmodeSnapshot: DataType=xsd:string UnitType=base64 MaxLength=174760 MinLength=0 "
              "DefaultValue=5900 chars Mandatory=psk:Conditional");
    EXPECT_EQ(OracleLine(lines, "PARAM psk:JobCopiesAllDocuments"),
              "PARAM psk:JobCopiesAllDocuments: DataType=xsd:integer UnitType=copies Multiple=1 MaxValue=999 MinValue=1 "
              "DefaultValue=1 Mandatory=psk:Unconditional DisplayName=Copies");
    EXPECT_EQ(OracleOptions(lines, "psk:JobDuplexAllDocumentsContiguously"), c.duplex);
    EXPECT_EQ(OracleOptions(lines, "psk:PageOutputColor"), c.colour);
    EXPECT_EQ(OracleOptions(lines, "psk:PageScaling"), "psk:CustomSquare psk:None");
    EXPECT_NE(OracleLine(lines, "FEATURE psk:PageScaling").find("Scale=ref:psk:PageScalingScale"), std::string::npos);
    EXPECT_NE(OracleOptions(lines, "psk:PageMediaSize").find("psk:ISOA4"), std::string::npos);
  }
}

TEST_F(DrvuiTicket, ResolutionsFollowTheQualitySlots) {
  struct Case {
    const char* rows;
    const char* offered;
  } cases[] = {
      {"1,2,1,-1", "priv:X0600Y0600L4 priv:X0600Y1200L2 priv:X0600Y0600L2"},
      // A slot without a row is passed over: the model's later slots are
      // qualities all the same (the 600 dpi of slot 0 and the 300 dpi of slots 2 and 3).
      {"1,-1,0,0", "priv:X0600Y0600L2 priv:X0300Y0300L2"},
      {"4,6,11,12", "priv:X0600Y0600L32 priv:X1200Y0600L16"},  // rows without an option are passed over
  };
  std::string previous = "[PRINTERINFO]\nwPPM=50\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string next = std::string("[PRINTERINFO]\nwPPM=50\nQualityType=") + c.rows + "\n";
    EditFile("printer-zebj-c8850/driver/ZEBJC885.CUS", previous, next);
    previous = next;
    EXPECT_EQ(OracleOptions(Capabilities("printer-zebj-c8850"), "psk:PageResolution"), c.offered);
  }
}

TEST_F(DrvuiTicket, InstalledOptionsChooseDuplexAndTrays) {
  struct Case {
    const char* device;
    const char* source;
    const char* duplex;
    const char* bins;
  } cases[] = {
      {"11", "2", "psk:OneSided psk:TwoSidedLongEdge psk:TwoSidedShortEdge",
       "psk:AutoSelect priv:Upper priv:User0000000259 priv:User0000000260 psk:Manual"},
      {"3", "0", "psk:OneSided", "psk:AutoSelect priv:Upper psk:Manual"},
      {"8", "1", "psk:OneSided psk:TwoSidedLongEdge psk:TwoSidedShortEdge",
       "psk:AutoSelect priv:Upper priv:User0000000259 psk:Manual"},
  };
  std::string device = "DeviceOption=DWORD:11", source = "SourceOption=DWORD:2";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string nextDevice = std::string("DeviceOption=DWORD:") + c.device;
    const std::string nextSource = std::string("SourceOption=DWORD:") + c.source;
    EditFile("printer-zebj-c8850/data.ini", device, nextDevice);
    EditFile("printer-zebj-c8850/data.ini", source, nextSource);
    device = nextDevice;
    source = nextSource;
    const std::vector<std::string> lines = Capabilities("printer-zebj-c8850");
    EXPECT_EQ(OracleOptions(lines, "psk:JobDuplexAllDocumentsContiguously"), c.duplex);
    EXPECT_EQ(OracleOptions(lines, "psk:JobInputBin"), c.bins);
  }
}

TEST_F(DrvuiTicket, PapersAndTheImageableSizeFollowTheModelAndTheTicket) {
  EditFile("printer-zebj-c8850/driver/ZEBJC885.CUS", "[PRINTERINFO]\nwPPM=50\n",
           "[PRINTERINFO]\nwPPM=50\nPaperSize_inch=0,0,6\nPaperSize_mm=0,0,6\n");
  std::vector<std::string> lines = Capabilities("printer-zebj-c8850");
  // A paper the model lists twice is offered once: a feature's options are unique.
  EXPECT_EQ(OracleOptions(lines, "psk:PageMediaSize"), "psk:ISOA4 psk:ISOA3");
  // Without a ticket: the bound DEVMODE's paper (A4 once A4 leads the list).
  EXPECT_EQ(OracleLine(lines, "IMAGEABLE"),
            "IMAGEABLE 210000 297000 OriginWidth=4233 OriginHeight=4233 ExtentWidth=201534 ExtentHeight=288534");
  const std::string spec =
      "'{\"private\": \"http://schemas.zep-printing.com/print/2008/03/xps\", \"prefixes\": {\"psf\": \"a\", \"psk\": \"b\"}, "
      "\"items\": [[\"feature\", \"psk\", \"PageMediaSize\", \"psk\", \"ISOA4\", [[\"psk\", \"MediaSizeWidth\", \"210000\"], "
      "[\"psk\", \"MediaSizeHeight\", \"297000\"]]], [\"feature\", \"psk\", \"PageOrientation\", \"psk\", \"Landscape\", []]]}'";
  ASSERT_TRUE(Oracle("make a4l.xml " + spec).empty());
  lines = Capabilities("printer-zebj-c8850", "--ticket a4l.xml");
  EXPECT_EQ(OracleLine(lines, "IMAGEABLE"),
            "IMAGEABLE 297000 210000 OriginWidth=4233 OriginHeight=4233 ExtentWidth=288534 ExtentHeight=201534");
}

TEST_F(DrvuiTicket, TicketsConvertBothWaysThroughTheProvider) {
  ASSERT_EQ(Run("defaults printer-zebj-c8850 -o d.bin").status, 0);
  // DEVMODE to ticket, read by ElementTree.
  RunResult r = Run("ticket printer-zebj-c8850 fromdevmode d.bin -o t.xml");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines = Oracle("ticket t.xml");
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("ERROR", 0), std::string::npos) << l;
  EXPECT_EQ(OracleLine(lines, "INIT psk:JobCopiesAllDocuments"), "INIT psk:JobCopiesAllDocuments " + Show("d.bin", "dmCopies"));
  EXPECT_EQ(OracleOptions(lines, "psk:PageOrientation"), "psk:Portrait");
  EXPECT_NE(OracleLine(lines, "FEATURE psk:PageResolution").find("ResolutionX="), std::string::npos);
  // And back: the settings the ticket carries come back as they were.
  r = Run("ticket printer-zebj-c8850 todevmode t.xml --in d.bin -o back.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* field : {"dmPaperSize", "dmCopies", "dmOrientation", "dmDefaultSource", "dmDuplex", "dmColor",
                            "dmScale", "mediaType", "driverCollate"})
    EXPECT_EQ(Show("back.bin", field), Show("d.bin", field)) << field;

  // A ticket as another writer makes it: its own prefixes for every
  // namespace, the snapshot broken every 76 characters, a feature twice.
  std::string snap = Slurp(dir_ + "/d.bin");
  ASSERT_EQ(snap.size(), kDriverDevmodeSize);
  snap[offsetof(DEVMODEW, dmCopies)] = 17;
  snap[offsetof(DEVMODEW, dmOrientation)] = 2;
  std::ofstream(dir_ + "/snap.bin", std::ios::binary) << snap;
  const std::string spec =
      "'{\"private\": \"http://schemas.zep-printing.com/print/2008/03/xps\", "
      "\"prefixes\": {\"psf\": \"f\", \"psk\": \"k\", \"priv\": \"dev\", \"xsi\": \"i\", \"xsd\": \"s\"}, \"items\": ["
      "[\"snapshot\", \"priv\", \"snap.bin\", 76], "
      "[\"feature\", \"psk\", \"PageOrientation\", \"psk\", \"Portrait\", []], "
      "[\"feature\", \"psk\", \"JobInputBin\", \"psk\", \"Manual\", []], "
      "[\"feature\", \"psk\", \"JobInputBin\", \"priv\", \"Upper\", []], "
      "[\"feature\", \"psk\", \"PageMediaSize\", \"priv\", \"User0000000270\", []], "
      "[\"init\", \"psk\", \"PageScalingScale\", \"9999\"]]}'";
  ASSERT_TRUE(Oracle("make other.xml " + spec).empty());
  r = Run("ticket printer-zebj-c8850 todevmode other.xml --in d.bin -o other.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Show("other.bin", "dmCopies"), "17");       // from the snapshot
  EXPECT_EQ(Show("other.bin", "dmOrientation"), "1");   // the explicit feature wins
  EXPECT_EQ(Show("other.bin", "dmDefaultSource"), "4");  // the first of two
  EXPECT_EQ(Show("other.bin", "dmPaperSize"), "270");
  EXPECT_EQ(Show("other.bin", "dmScale"), "400");
}

TEST_F(DrvuiTicket, UnusableTicketsFailClearlyAndWriteNothing) {
  std::ofstream(dir_ + "/broken.xml") << "<psf:PrintTicket xmlns:psf='urn:x'><unclosed></psf:PrintTicket>";
  std::ofstream(dir_ + "/entity.xml") << "<!DOCTYPE t [<!ENTITY e 'x'>]><t>&e;</t>";
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "<a>";
  for (int i = 0; i < 400; ++i) deep += "</a>";
  std::ofstream(dir_ + "/deep.xml") << deep;
  std::ofstream(dir_ + "/empty.xml") << "";
  ASSERT_EQ(Run("defaults printer-zebj-c8850 -o d.bin").status, 0);
  const std::vector<std::string> before = Files();
  for (const char* file : {"broken.xml", "entity.xml", "deep.xml", "empty.xml", "missing.xml"}) {
    SCOPED_TRACE(file);
    RunResult r = Run(std::string("ticket printer-zebj-c8850 todevmode ") + file + " -o out.bin");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
    r = Run(std::string("ticket printer-zebj-c8850 caps --ticket ") + file + " -o out.xml");
    EXPECT_EQ(r.status, 2) << r.out;
  }
  EXPECT_EQ(Run("ticket printer-zebj-c8850 sideways -o out.xml").status, 2);
  EXPECT_EQ(Run("ticket printer-zebj-c8850 caps").status, 2);
  EXPECT_EQ(Files(), before);
}

}  // namespace
