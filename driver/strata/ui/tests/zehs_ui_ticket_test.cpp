// The Strata PrintTicket provider, loaded by name for a copy of the Strata
// sample printer and reached only through DllGetClassObject; the documents
// drvui writes are read back by independent readers (ElementTree over
// expat, xmllint) and the tickets it reads are written by lxml.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/printschema/schema_doc.h"
#include "driver/common/printschema/tests/gdi_ticket_table.h"
#include "driver/common/printschema/tests/ticket_fixture.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/print_ticket_provider.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

constexpr char16_t kName[] = u"strata-ticket";

using ze::testing::BindProvider;
using ze::testing::CanUnloadFn;
using ze::testing::CreateProvider;
using ze::testing::Feature;
using ze::testing::GetClassObjectFn;
using ze::testing::Init;
using ze::testing::kPriv;
using ze::testing::LoadProviderModule;
using ze::testing::OracleLine;
using ze::testing::OracleOptions;
using ze::testing::Parse;
using ze::testing::Slurp;
using ze::testing::SourceDir;
using ze::testing::Text;
using ze::testing::ToDevmode;

// A ticket with "ns0000" bound to another writer's namespace besides.
std::string Ticket(const std::string& body) {
  return ze::testing::Ticket(body, "xmlns:ns0000=\"urn:another-writer\" ");
}

// The option local name of a feature (or the value of a parameter) in a ticket.
std::string OptionOf(IXMLDOMDocument2* doc, const std::string& feature) {
  return Text(doc, "/psf:PrintTicket/psf:Feature[@name='k:" + feature + "']/psf:Option/@name");
}
std::string InitOf(IXMLDOMDocument2* doc, const std::string& parameter) {
  return Text(doc, "/psf:PrintTicket/psf:ParameterInit[@name='k:" + parameter + "']/psf:Value");
}

class ZehsUiTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_ticket_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    folder_ = root_ + "/printer";
    std::filesystem::copy(SourceDir() + "/samples/printer-strata-gdi", folder_, std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    if (module_) FreeLibrary(module_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void SetOption(const std::string& key, const std::string& value) {
    std::string text = Slurp(folder_ + "/data.ini");
    const size_t at = text.find(key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at, text.find('\n', at) - at, key + "=DWORD:" + value);
    std::ofstream(folder_ + "/data.ini", std::ios::binary) << text;
  }
  void Open() {
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kName, folder_));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, nullptr));
    LoadProviderModule(printer_, &module_, &getClassObject_, &canUnload_);
  }
  ComPtr<IPrintTicketProvider> Created() { return CreateProvider(getClassObject_); }
  ComPtr<IPrintTicketProvider> Bound() { return BindProvider(Created(), printer_); }
  StrataDevmode Defaults() {
    StrataDevmode d{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kName), &d.pub, nullptr, DM_OUT_BUFFER), 1);
    return d;
  }
  ComPtr<IXMLDOMDocument2> ToTicket(IPrintTicketProvider* p, const StrataDevmode& d, ULONG size = kStrataDevmodeSize) {
    ComPtr<IXMLDOMDocument2> ticket = Parse(Ticket(""));
    StrataDevmode copy = d;
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(size, &copy.pub, ticket.Get()), S_OK);
    return ticket;
  }
  // drvui with this test's machine root, in its folder.
  int Drvui(const std::string& args) {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    EXPECT_TRUE(bin && *bin);
    const std::string cmd = "cd '" + root_ + "' && ZE_MACHINE_ROOT='" + root_ + "/machine' XDG_DATA_HOME='" + root_ +
                            "/home' '" + std::string(bin ? bin : ".") + "/drvui' " + args + " > '" + root_ +
                            "/drvui.txt' 2>&1";
    return std::system(cmd.c_str());
  }
  // The oracle's lines, none of them an error.
  std::vector<std::string> Oracle(const std::string& args) {
    std::vector<std::string> lines = ze::testing::TicketOracle(root_, args);
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
    return lines;
  }
  std::vector<std::string> Capabilities(const std::string& extra = "") {
    EXPECT_EQ(Drvui("ticket printer caps -o caps.xml " + extra), 0) << Slurp(root_ + "/drvui.txt");
    EXPECT_EQ(Drvui("defaults printer -o d.bin"), 0) << Slurp(root_ + "/drvui.txt");
    return Oracle("caps caps.xml printer d.bin");
  }

  std::string root_, folder_;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  GetClassObjectFn getClassObject_ = nullptr;
  CanUnloadFn canUnload_ = nullptr;
};

TEST_F(ZehsUiTicketTest, ServesItsClassAndChecksBindArguments) {
  Open();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(CLSID_DOMDocument60, IClassFactory::iid, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(canUnload_(), S_OK);
  {
    ComPtr<IPrintTicketProvider> p = Created();
    EXPECT_EQ(canUnload_(), S_FALSE);
    SHIMOPTS options = 0;
    INT count = 7;
    BSTR* namespaces = reinterpret_cast<BSTR*>(1);
    EXPECT_EQ(p->BindPrinter(printer_, 2, &options, nullptr, &count, &namespaces), static_cast<HRESULT>(0x80040001));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(namespaces, nullptr);
    ComPtr<IXMLDOMDocument2> ticket = Parse(Ticket(""));
    EXPECT_EQ(p->ValidatePrintTicket(ticket.Get()), static_cast<HRESULT>(0x40001));
  }
  EXPECT_EQ(canUnload_(), S_OK);
}

// The sample has its duplex unit; each DEVMODE value written as its option
// and read back, with the clamps and fallbacks.
TEST_F(ZehsUiTicketTest, DevmodeValuesRoundTripThroughTheTables) {
  Open();
  ComPtr<IPrintTicketProvider> p = Bound();
  const StrataDevmode base = Defaults();
  ASSERT_TRUE(base.installedOptions.get() & 0x8);
  struct Case {
    const char* what;
    void (*edit)(StrataDevmode&);
    const char* feature;
    const char* written;
    bool parameter;
    int (*back)(const StrataDevmode&);
    int expected;
  } cases[] = {
      {"paper 264", [](StrataDevmode& d) { d.pub.dmPaperSize.set(264); }, "PageMediaSize", "dev:User0000000264", false,
       [](const StrataDevmode& d) { return int{d.pub.dmPaperSize.get()}; }, 264},
      {"paper 269", [](StrataDevmode& d) { d.pub.dmPaperSize.set(269); }, "PageMediaSize", "dev:User0000000269", false,
       [](const StrataDevmode& d) { return int{d.pub.dmPaperSize.get()}; }, 269},
      {"copies 0", [](StrataDevmode& d) { d.pub.dmCopies.set(0); }, "JobCopiesAllDocuments", "1", true,
       [](const StrataDevmode& d) { return int{d.pub.dmCopies.get()}; }, 1},
      {"copies 1000", [](StrataDevmode& d) { d.pub.dmCopies.set(1000); }, "JobCopiesAllDocuments", "1", true,
       [](const StrataDevmode& d) { return int{d.pub.dmCopies.get()}; }, 1},
      // A scale out of range is 100 %: no scaling (and no scale parameter).
      {"scale 20", [](StrataDevmode& d) { d.pub.dmScale.set(20); }, "PageScaling", "k:None", false,
       [](const StrataDevmode& d) { return int{d.pub.dmScale.get()}; }, 100},
      {"scale 401", [](StrataDevmode& d) { d.pub.dmScale.set(401); }, "PageScaling", "k:None", false,
       [](const StrataDevmode& d) { return int{d.pub.dmScale.get()}; }, 100},
      {"scale 150", [](StrataDevmode& d) { d.pub.dmScale.set(150); }, "PageScalingScale", "150", true,
       [](const StrataDevmode& d) { return int{d.pub.dmScale.get()}; }, 150},
      {"booklet", [](StrataDevmode& d) { d.dwFinishingMode.set(1); d.pub.dmDuplex.set(2); },
       "JobDuplexAllDocumentsContiguously", "k:TwoSidedShortEdge", false,
       [](const StrataDevmode& d) { return int{d.pub.dmDuplex.get()}; }, 3},
      {"manual long edge", [](StrataDevmode& d) { d.pub.dmDuplex.set(4); }, "JobDuplexAllDocumentsContiguously",
       "dev:TwoSidedLongEdgeManual", false, [](const StrataDevmode& d) { return int{d.pub.dmDuplex.get()}; }, 2},
      {"unknown media", [](StrataDevmode& d) { d.mediaType.set(8); }, "PageMediaType", "k:None", false,
       [](const StrataDevmode& d) { return int{d.mediaType.get()}; }, 0},
      {"grayscale", [](StrataDevmode& d) { d.pub.dmColor.set(1); }, "PageOutputColor", "k:Grayscale", false,
       [](const StrataDevmode& d) { return int{d.pub.dmColor.get()}; }, 1},
      {"collated", [](StrataDevmode& d) { d.collate.set(1); }, "JobCollateAllDocuments", "k:Collated", false,
       [](const StrataDevmode& d) { return int{d.collate.get()}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrataDevmode d = base;
    c.edit(d);
    ComPtr<IXMLDOMDocument2> ticket = ToTicket(p.Get(), d);
    // The ticket binds the private namespace to "dev", keywords to "k".
    EXPECT_EQ(c.parameter ? InitOf(ticket.Get(), c.feature) : OptionOf(ticket.Get(), c.feature), c.written);
    ZeBstr xml;
    ticket->get_xml(xml.ReleaseAndGetAddressOf());
    StrataDevmode zero{};
    EXPECT_EQ(c.back(ToDevmode(p.Get(), ze::Utf16ToUtf8(xml.Get()), zero)), c.expected);
  }
}

TEST_F(ZehsUiTicketTest, TicketNamesReadByTheirNamespaceAndFallBack) {
  SetOption("DeviceOption", "0");  // no duplex unit
  Open();
  ComPtr<IPrintTicketProvider> p = Bound();
  const StrataDevmode base = Defaults();
  StrataDevmode d = base;
  d.pub.dmDuplex.set(2);
  EXPECT_EQ(OptionOf(ToTicket(p.Get(), d).Get(), "JobDuplexAllDocumentsContiguously"), "k:OneSided");
  struct Case {
    std::string body;
    int (*field)(const StrataDevmode&);
    int expected;
  } cases[] = {
      {Feature("k:PageMediaSize", "k:NorthAmericaTabloidExtra"), [](const StrataDevmode& x) { return int{x.pub.dmPaperSize.get()}; }, 269},
      {Feature("k:PageMediaSize", "dev:NoSuchPaper"), [](const StrataDevmode& x) { return int{x.pub.dmPaperSize.get()}; }, 1},
      {Feature("k:PageResolution", "dev:X0600Y0600L4"), [](const StrataDevmode& x) { return int{x.pub.dmPrintQuality.get()}; }, -4},
      {Feature("k:PageResolution", "dev:X9999Y9999L9"), [](const StrataDevmode& x) { return int{x.pub.dmPrintQuality.get()}; }, -3},
      {Init("k:JobCopiesAllDocuments", "5000"), [](const StrataDevmode& x) { return int{x.pub.dmCopies.get()}; }, 5000},
      {Feature("k:JobInputBin", "dev:User0000000260"), [](const StrataDevmode& x) { return int{x.pub.dmDefaultSource.get()}; }, 260},
      {Feature("k:JobInputBin", "dev:Nowhere"), [](const StrataDevmode& x) { return int{x.pub.dmDefaultSource.get()}; }, 7},
      {Feature("k:PageOrientation", "k:Landscape"), [](const StrataDevmode& x) { return int{x.pub.dmOrientation.get()}; }, 2},
      // A feature in a namespace of the same prefix "ns0000" that is not ours is not read.
      {Feature("ns0000:PageMediaSize", "k:ISOA3"), [](const StrataDevmode& x) { return int{x.pub.dmPaperSize.get()}; }, 1},
      // An unknown duplex name leaves the field.
      {Feature("k:JobDuplexAllDocumentsContiguously", "dev:Sideways"), [](const StrataDevmode& x) { return int{x.pub.dmDuplex.get()}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    StrataDevmode in = base;
    in.pub.dmPaperSize.set(1);
    in.pub.dmDuplex.set(1);
    EXPECT_EQ(c.field(ToDevmode(p.Get(), Ticket(c.body), in)), c.expected);
  }
}

// The snapshot: merged from a zeroed scratch whatever its length, the
// installed options always the printer's; a short input leaves zeros.
TEST_F(ZehsUiTicketTest, SnapshotsAndShortDevmodesAreBounded) {
  Open();
  ComPtr<IPrintTicketProvider> p = Bound();
  const StrataDevmode base = Defaults();
  StrataDevmode snap = base;
  snap.pub.dmCopies.set(7);
  snap.installedOptions.set(0);
  snap.tonerSave.set(1);
  const std::u16string whole = printschema::Base64EncodeW(reinterpret_cast<const BYTE*>(&snap), sizeof snap);
  const std::string text = ze::Utf16ToUtf8(whole);
  StrataDevmode out = ToDevmode(p.Get(), Ticket(Init("dev:PageDevmodeSnapshot", text, "s:string")), base);
  EXPECT_EQ(out.pub.dmCopies.get(), 7);
  EXPECT_EQ(out.tonerSave.get(), 1);
  EXPECT_EQ(out.installedOptions.get(), base.installedOptions.get());
  // Short, garbage and oversized snapshots change nothing they cannot hold.
  for (const std::string& bad : {text.substr(0, 40), std::string(3000, '!'), text + text}) {
    SCOPED_TRACE(bad.size());
    StrataDevmode o = ToDevmode(p.Get(), Ticket(Init("dev:PageDevmodeSnapshot", bad, "s:string")), base);
    EXPECT_EQ(o.installedOptions.get(), base.installedOptions.get());
    EXPECT_EQ(std::memcmp(o.pub.dmDeviceName.b, base.pub.dmDeviceName.b, sizeof base.pub.dmDeviceName.b), 0);
  }
  // A 100-byte input DEVMODE: the rest of the output is zero.
  StrataDevmode shortIn = base;
  std::memset(reinterpret_cast<BYTE*>(&shortIn) + 100, 0xAB, sizeof shortIn - 100);
  StrataDevmode o = ToDevmode(p.Get(), Ticket(""), shortIn, 100);
  const BYTE* b = reinterpret_cast<const BYTE*>(&o);
  EXPECT_EQ(std::count(b + 100, b + sizeof o, 0), static_cast<long>(sizeof o - 100));
  // A short DEVMODE to a ticket reads no byte past it.
  EXPECT_EQ(OptionOf(ToTicket(p.Get(), shortIn, 100).Get(), "PageMediaType"), "k:None");
}

// drvui's capabilities of the sample, read by ElementTree and xmllint.
TEST_F(ZehsUiTicketTest, CapabilitiesFollowTheModelAndInstalledOptions) {
  struct Case {
    const char* device;
    const char* source;
    const char* duplex;
    const char* bins;
  } cases[] = {
      {"11", "2", "psk:OneSided psk:TwoSidedLongEdge psk:TwoSidedShortEdge priv:TwoSidedLongEdgeManual priv:TwoSidedShortEdgeManual",
       "psk:AutoSelect priv:Upper priv:User0000000259 priv:User0000000260 priv:User00000004"},
      {"0", "0", "psk:OneSided", "psk:AutoSelect priv:Upper priv:User00000004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    SetOption("DeviceOption", c.device);
    SetOption("SourceOption", c.source);
    const std::vector<std::string> lines = Capabilities();
    EXPECT_EQ(OracleOptions(lines, "psk:JobDuplexAllDocumentsContiguously"), c.duplex);
    EXPECT_EQ(OracleOptions(lines, "psk:JobInputBin"), c.bins);
    EXPECT_EQ(OracleOptions(lines, "psk:PageOutputColor"), "psk:Grayscale psk:Color");
    // The snapshot is the working DEVMODE whole: the printer's default.
    EXPECT_EQ(OracleLine(lines, "SNAPSHOT "), "SNAPSHOT printer 220 1648");
    EXPECT_EQ(OracleLine(lines, "SNAPSHOT-DIFF"), "SNAPSHOT-DIFF ");
    // One option per distinct resolution row.
    EXPECT_EQ(OracleOptions(lines, "psk:PageResolution"), "priv:X0600Y0600L4 priv:X0600Y1200L2 priv:X0600Y0600L2 priv:X0300Y0300L2");
    EXPECT_EQ(OracleLine(lines, "PARAM psk:JobCopiesAllDocuments"),
              "PARAM psk:JobCopiesAllDocuments: DataType=xsd:integer UnitType=copies Multiple=1 MaxValue=999 MinValue=1 "
              "DefaultValue=1 Mandatory=psk:Unconditional DisplayName=Copies");
    // Every paper type is shown by its name from the string module.
    ComPtr<IXMLDOMDocument2> caps = Parse(Slurp(root_ + "/caps.xml"));
    const std::string media =
        "(/psf:PrintCapabilities/psf:Feature[substring-after(@name,':')='PageMediaType']/psf:Option)";
    int options = 0;
    for (int i = 1;; ++i) {
      const std::string option = media + "[" + std::to_string(i) + "]";
      const std::string name = Text(caps.Get(), option + "/@name");
      if (name == "<none>") break;
      ++options;
      const std::string shown =
          Text(caps.Get(), option + "/psf:Property[substring-after(@name,':')='DisplayName']/psf:Value");
      EXPECT_NE(shown, "<none>") << name;
      EXPECT_NE(shown, "") << name;
    }
    EXPECT_GT(options, 1);
  }
}

TEST_F(ZehsUiTicketTest, BaseTicketSetsTheImageableArea) {
  for (const char* orientation : {"Portrait", "Landscape"}) {
    SCOPED_TRACE(orientation);
    const std::string spec = std::string("'{\"private\": \"") + kPriv +
                             "\", \"prefixes\": {\"psf\": \"a\", \"psk\": \"b\", \"priv\": \"ns0000\"}, \"items\": [[\"feature\", "
                             "\"psk\", \"PageMediaSize\", \"psk\", \"ISOA4\", [[\"psk\", \"MediaSizeWidth\", \"210000\"], "
                             "[\"psk\", \"MediaSizeHeight\", \"297000\"]]], [\"feature\", \"psk\", \"PageOrientation\", "
                             "\"psk\", \"" + orientation + "\", []]]}'";
    ASSERT_TRUE(Oracle("make a4.xml " + spec).empty());
    const std::vector<std::string> lines = Capabilities("--ticket a4.xml");
    EXPECT_EQ(OracleLine(lines, "IMAGEABLE"), std::string(orientation) == "Portrait"
                                            ? "IMAGEABLE 210000 297000 OriginWidth=4233 OriginHeight=4233 "
                                              "ExtentWidth=201534 ExtentHeight=288534"
                                            : "IMAGEABLE 297000 210000 OriginWidth=4233 OriginHeight=4233 "
                                              "ExtentWidth=288534 ExtentHeight=201534");
  }
}

// drvui converts both ways: a DEVMODE to a ticket the readers accept, and
// back into the same settings.
TEST_F(ZehsUiTicketTest, DrvuiConvertsBothWays) {
  ASSERT_EQ(Drvui("defaults printer -o d.bin"), 0);
  ASSERT_EQ(Drvui("ticket printer fromdevmode d.bin -o t.xml"), 0) << Slurp(root_ + "/drvui.txt");
  const std::vector<std::string> lines = Oracle("ticket t.xml");
  EXPECT_EQ(OracleOptions(lines, "psk:PageMediaSize"), "psk:NorthAmericaLetter");
  EXPECT_EQ(OracleOptions(lines, "psk:PageScaling"), "psk:None");
  ASSERT_EQ(Drvui("ticket printer todevmode t.xml --in d.bin -o d2.bin"), 0) << Slurp(root_ + "/drvui.txt");
  const std::string before = Slurp(root_ + "/d.bin"), after = Slurp(root_ + "/d2.bin");
  ASSERT_EQ(after.size(), 1868u);
  // The quality changes: the default 600 dpi is named by its slot's row
  // (600 dpi in four levels) and read back as that slot, -4. The snapshot
  // comes back through the DEVMODE merge, which takes the installed tray
  // count from the printer (938) and brings fields into their ranges (the
  // image thinning at 1060); every other byte is as it was.
  for (size_t i = 0; i < before.size(); ++i)
    if (i != 90 && i != 91 && i != 938 && i != 939 && i != 1060 && i != 1061) { EXPECT_EQ(before[i], after[i]) << i; }
  EXPECT_EQ(static_cast<BYTE>(after[90]) | (static_cast<BYTE>(after[91]) << 8), 0xFFFC);
}

// The ticket table: the documents through the print-schema check, every
// option of the capabilities alone, one ticket in three prefix styles,
// documents that are no ticket refused, the DEVMODE through a ticket.
TEST_F(ZehsUiTicketTest, TheTicketTable) {
  Open();
  ComPtr<IPrintTicketProvider> p = Bound();
  const StrataDevmode base = Defaults();
  {
    SCOPED_TRACE("schema check");
    ze::testing::ExpectDocumentsPassTheCheck(p.Get(), base);
  }
  {
    SCOPED_TRACE("every option alone");
    ze::testing::ExpectEveryOptionComesBack(
        p.Get(), base,
        {// CustomSquare at the scale the ticket leaves (the DEVMODE's 100 %) is no scaling.
         "psk:PageScaling\tpsk:CustomSquare\tpsk:None",
         // The DEVMODE's duplex holds the edge alone: the manual options are read as their edge.
         "psk:JobDuplexAllDocumentsContiguously\tpriv:TwoSidedLongEdgeManual\tpsk:TwoSidedLongEdge",
         "psk:JobDuplexAllDocumentsContiguously\tpriv:TwoSidedShortEdgeManual\tpsk:TwoSidedShortEdge"},
        30);
  }
  {
    SCOPED_TRACE("prefix styles");
    StrataDevmode d = base;
    d.pub.dmCopies.set(3), d.pub.dmOrientation.set(2), d.pub.dmDuplex.set(3), d.pub.dmColor.set(1);
    d.pub.dmPaperSize.set(11), d.pub.dmScale.set(150), d.collate.set(1);
    ze::testing::ExpectPrefixStylesReadAlike(p.Get(), d, base);
  }
  {
    SCOPED_TRACE("not tickets");
    ze::testing::ExpectNonTicketsRefused(p.Get(), base);
  }
  {
    // The booklet layout and the watermark are named by no feature: the
    // snapshot carries them.
    SCOPED_TRACE("through a ticket");
    StrataDevmode d = base;
    d.dwFinishingMode.set(1), d.pub.dmDuplex.set(3), d.pub.dmCopies.set(12), d.pub.dmScale.set(150);
    const StrataDevmode back = ToDevmode(p.Get(), ze::testing::TicketOf(p.Get(), d), base);
    EXPECT_EQ(back.dwFinishingMode.get(), 1);
    EXPECT_EQ(back.pub.dmDuplex.get(), 3);
    EXPECT_EQ(back.pub.dmCopies.get(), 12);
    EXPECT_EQ(back.pub.dmScale.get(), 150);
  }
}

}  // namespace
