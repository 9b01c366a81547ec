// The ticket table of ZEBJ_UI's provider on copies of both sample printers
// (the colour model with its duplex unit, the monochrome one without),
// reached through the module's exports.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/common/printschema/tests/gdi_ticket_table.h"
#include "driver/core/devmode.h"
#include "platform/files/paths.h"

namespace {

using namespace ze::testing;

class PclTicketTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ze_pcl_ticket_table_XXXXXX";
    root_ = new std::string(mkdtemp(tmpl.data()));
    ze::files::SetMachineRoot((*root_ + "/machine").c_str());
    std::filesystem::create_directories(*root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ");
    for (const char* name : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
      const std::string folder = *root_ + "/" + name;
      std::filesystem::create_directories(folder + "/driver");
      for (const char* f : {"printer.ini", "data.ini"})
        std::filesystem::copy_file(SourceDir() + "/samples/" + name + "/" + f, folder + "/" + f);
      for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
        std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
      const std::u16string wide(name, name + std::strlen(name));
      ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(wide, folder));
    }
  }
  static void TearDownTestSuite() {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(*root_);
    delete root_;
  }
  void SetUp() override { printer_ = nullptr, module_ = nullptr; }
  void TearDown() override {
    provider_.Reset();
    if (module_) FreeLibrary(module_);
    if (printer_) ClosePrinter(printer_);
  }
  // The provider bound to `name`, and the printer's default DEVMODE.
  IPrintTicketProvider* Open(const char16_t* name, DriverDevmode* defaults) {
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer_, nullptr));
    GetClassObjectFn get = nullptr;
    CanUnloadFn unload = nullptr;
    LoadProviderModule(printer_, &module_, &get, &unload);
    provider_ = BindProvider(CreateProvider(get), printer_);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(name), &defaults->pub, nullptr, DM_OUT_BUFFER), 1);
    return provider_.Get();
  }

  static inline std::string* root_ = nullptr;
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  ComPtr<IPrintTicketProvider> provider_;
};

// What the DEVMODE cannot hold as the capabilities offer it, option by
// option; each comes back as the option written instead.
const std::set<Mismatch> kColourNotHeld = {
    // CustomSquare at the scale the ticket leaves (the DEVMODE's 100 %) is
    // no scaling.
    "psk:PageScaling\tpsk:CustomSquare\tpsk:None",
};
const std::set<Mismatch> kMonoNotHeld = kColourNotHeld;

TEST_F(PclTicketTable, EveryDocumentWrittenPassesTheSchemaCheck) {
  for (const char16_t* name : {u"printer-zebj-c8850", u"printer-zebj-m3100"}) {
    SCOPED_TRACE(ze::Utf16ToUtf8(name));
    DriverDevmode d;
    IPrintTicketProvider* p = Open(name, &d);
    ExpectDocumentsPassTheCheck(p, d);
    // A DEVMODE asking for colour on the monochrome model still names grey.
    d.pub.dmColor.set(2);
    ExpectDocumentsPassTheCheck(p, d);
    TearDown();
  }
}

TEST_F(PclTicketTable, EveryOptionSetAloneComesBack) {
  DriverDevmode d;
  IPrintTicketProvider* p = Open(u"printer-zebj-c8850", &d);
  ExpectEveryOptionComesBack(p, d, kColourNotHeld, 30);
  TearDown();
  p = Open(u"printer-zebj-m3100", &d);
  ExpectEveryOptionComesBack(p, d, kMonoNotHeld, 20);
}

TEST_F(PclTicketTable, PrefixesAndTheDefaultNamespaceReadAlike) {
  DriverDevmode base;
  IPrintTicketProvider* p = Open(u"printer-zebj-c8850", &base);
  DriverDevmode d = base;
  d.pub.dmCopies.set(3), d.pub.dmOrientation.set(2), d.pub.dmDuplex.set(2), d.pub.dmColor.set(1);
  d.pub.dmPaperSize.set(11), d.pub.dmScale.set(150), d.driverCollate.set(1), d.layoutMode.set(1);
  ExpectPrefixStylesReadAlike(p, d, base);
}

TEST_F(PclTicketTable, DocumentsThatAreNoTicketAreRefused) {
  DriverDevmode d;
  ExpectNonTicketsRefused(Open(u"printer-zebj-c8850", &d), d);
}

// A DEVMODE through a ticket into the printer's default comes back with
// what the features say and, through the snapshot, what no feature names.
// Where the vocabulary clamps or drops a value the row says what comes back.
TEST_F(PclTicketTable, DevmodeSettingsComeBackThroughATicket) {
  DriverDevmode base;
  IPrintTicketProvider* p = Open(u"printer-zebj-c8850", &base);
  constexpr LONG kAsSet = -99999;
  struct Case {
    const char* what;
    void (*set)(DriverDevmode&);
    LONG (*get)(const DriverDevmode&);
    LONG want;
  } cases[] = {
      {"booklet", [](DriverDevmode& d) { d.layoutMode.set(1), d.pub.dmDuplex.set(3); },
       [](const DriverDevmode& d) { return LONG(d.layoutMode.get() * 10 + d.pub.dmDuplex.get()); }, kAsSet},
      {"a private setting: the N-up choice", [](DriverDevmode& d) { d.nupIndex.set(2); },
       [](const DriverDevmode& d) { return LONG(d.nupIndex.get()); }, kAsSet},
      {"copies 12, scale 150", [](DriverDevmode& d) { d.pub.dmCopies.set(12), d.pub.dmScale.set(150); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmCopies.get() * 1000 + d.pub.dmScale.get()); }, kAsSet},
      {"grey, landscape, A5", [](DriverDevmode& d) { d.pub.dmColor.set(1), d.pub.dmOrientation.set(2), d.pub.dmPaperSize.set(11); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmColor.get() * 1000 + d.pub.dmOrientation.get() * 100 + d.pub.dmPaperSize.get()); },
       kAsSet},
      // Copies 1 to 999, scale 25 to 400 %: outside, the ticket says 1 and 100.
      {"copies 0, scale 10", [](DriverDevmode& d) { d.pub.dmCopies.set(0), d.pub.dmScale.set(10); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmCopies.get() * 1000 + d.pub.dmScale.get()); }, 1100},
      {"copies 1000", [](DriverDevmode& d) { d.pub.dmCopies.set(1000); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmCopies.get()); }, 1},
      // A duplex mode of no option is one-sided.
      {"duplex 7", [](DriverDevmode& d) { d.pub.dmDuplex.set(7); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmDuplex.get()); }, 1},
      // A quality in dots per inch is named by the quality level of that
      // resolution (300 dpi is this model's level -1), unless the user chose
      // a level in the user interface: that level is the quality.
      {"quality 300 dpi", [](DriverDevmode& d) { d.pub.dmPrintQuality.set(300), d.uiQuality.set(0); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmPrintQuality.get()); }, -1},
      {"quality 300 dpi, level -3 chosen", [](DriverDevmode& d) { d.pub.dmPrintQuality.set(300), d.uiQuality.set(-3); },
       [](const DriverDevmode& d) { return LONG(d.pub.dmPrintQuality.get()); }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode d = base;
    c.set(d);
    const DriverDevmode back = ToDevmode(p, TicketOf(p, d), base);
    EXPECT_EQ(c.get(back), c.want == kAsSet ? c.get(d) : c.want);
  }
}

// Tickets as other writers make them, with public keywords the driver has
// no option for: each comes back as the DEVMODE holds it.
TEST_F(PclTicketTable, OtherWritersKeywordsComeBackAsTheDevmodeHoldsThem) {
  DriverDevmode base;
  IPrintTicketProvider* p = Open(u"printer-zebj-c8850", &base);
  const struct {
    const char* what;
    std::string body;
    const char* xpath;
    const char* back;
  } cases[] = {
      // A paper of no row is the model's paper of its size, else the custom
      // size with the option's size.
      {"nameless A4", "<f:Feature name=\"k:PageMediaSize\"><f:Option>" + Scored("k:MediaSizeWidth", "210000") +
                          Scored("k:MediaSizeHeight", "297000") + "</f:Option></f:Feature>",
       "//psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name", "psk:ISOA4"},
      {"ISOB5Envelope", Feature("k:PageMediaSize", "k:ISOB5Envelope",
                                Scored("k:MediaSizeWidth", "176000") + Scored("k:MediaSizeHeight", "250000")),
       "//psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name", "ns0000:User0000000256"},
      {"ISOB5Envelope keeps its size", Feature("k:PageMediaSize", "k:ISOB5Envelope",
                                               Scored("k:MediaSizeWidth", "176000") + Scored("k:MediaSizeHeight", "250000")),
       "//psf:Feature[@name='psk:PageMediaSize']/psf:Option/psf:ScoredProperty[@name='psk:MediaSizeWidth']/psf:Value",
       "176000"},
      // One grey and one landscape in the DEVMODE.
      {"Monochrome", Feature("k:PageOutputColor", "k:Monochrome"),
       "//psf:Feature[@name='psk:PageOutputColor']/psf:Option/@name", "psk:Grayscale"},
      {"ReverseLandscape", Feature("k:PageOrientation", "k:ReverseLandscape"),
       "//psf:Feature[@name='psk:PageOrientation']/psf:Option/@name", "psk:Landscape"},
      // No media type and no tray of those names: the printer's own choice.
      {"Plain", Feature("k:PageMediaType", "k:Plain"), "//psf:Feature[@name='psk:PageMediaType']/psf:Option/@name",
       "psk:None"},
      {"Cassette", Feature("k:JobInputBin", "k:Cassette"), "//psf:Feature[@name='psk:JobInputBin']/psf:Option/@name",
       "psk:AutoSelect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DriverDevmode d = ToDevmode(p, Ticket(c.body), base);
    ComPtr<IXMLDOMDocument2> back = Parse(TicketOf(p, d));
    EXPECT_EQ(Text(back.Get(), c.xpath), c.back);
  }
}

}  // namespace
