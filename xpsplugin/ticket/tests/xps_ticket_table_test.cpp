// The ticket table of the XPS plug-in's provider: every document it writes
// checked by the independent print-schema reader, every option of its
// capabilities set alone in a ticket and read back, tickets in any prefixes
// (or the default namespace) read alike, partial tickets keeping what they
// do not name, and documents that are no ticket refused.

#include <cstring>
#include <functional>
#include <vector>
#include <set>
#include <string>

#include "driver/common/printschema/tests/schema_table.h"
#include "xpsplugin/ticket/tests/ticket_fixture.h"

namespace {

using namespace ze::testing;

std::string Feature(const std::string& name, const std::string& option) {
  return "<psf:Feature name=\"" + name + "\"><psf:Option name=\"" + option + "\"/></psf:Feature>";
}

// Every installed option on: the capabilities offer all they can.
constexpr int kAllDevices = 0x9, kAllSources = 0x104;

class XpsTicketTable : public XpsTicketTest {
 protected:
  std::string Capabilities(OemPtProvider* p) {
    auto caps = Parse(CoreTicket("", "PrintCapabilities"));
    EXPECT_TRUE(SUCCEEDED(p->CompletePrintCapabilities(nullptr, caps.Get())));
    return XmlOf(caps.Get());
  }
  // A ticket into the printer's default DEVMODE and back into a ticket. The
  // DEVMODE holds a watermark text (the default has none, and a watermark
  // without a text is none) and, on a printer with the finisher, its
  // face-down bin (stapling and punching need a finisher bin).
  std::string RoundTrip(OemPtProvider* p, const std::string& xml) {
    XpsDevmode d = Default(p);
    d.part.watermarkText.set(u"Draft", 63);
    if (p->Has(kXpsA3Printer) && p->Finisher()) d.part.outputBin.set(18);
    EXPECT_EQ(FromTicket(p, xml, d), S_OK) << xml;
    return ToTicket(p, d);
  }
};

TEST_F(XpsTicketTable, EveryDocumentWrittenPassesTheSchemaCheck) {
  for (const char* printer : {"xc9600", "xm2400", "xv5500"}) {
    for (const int devices : {0, kAllDevices}) {
      SCOPED_TRACE(std::string(printer) + (devices ? ", every option installed" : ", nothing installed"));
      OemPtProvider* p = Bind(printer, devices, devices ? kAllSources : 0);
      TableDir dir;
      const std::string caps = Capabilities(p);
      for (const std::string& fault : SchemaFaults(dir.path(), "caps", caps)) ADD_FAILURE() << fault;
      XpsDevmode d = Default(p);
      for (const std::string& fault : SchemaFaults(dir.path(), "ticket", ToTicket(p, d), caps)) ADD_FAILURE() << fault;
    }
  }
}

// Every feature and option the capabilities offer shows a name: the
// display strings of the plug-in's string module. (The media names are
// the model's own strings, from its media list.)
TEST_F(XpsTicketTable, EveryFeatureAndOptionHasADisplayName) {
  for (const char* printer : {"xc9600", "xm2400", "xv5500"}) {
    SCOPED_TRACE(printer);
    OemPtProvider* p = Bind(printer, kAllDevices, kAllSources);
    TableDir dir;
    WriteDocumentFile(dir.path() + "/caps.xml", Capabilities(p));
    for (const std::string& path : PrintSchema("unnamed '" + dir.path() + "/caps.xml'"))
      if (path.find("MediaType ") == std::string::npos) ADD_FAILURE() << "no display name: " << path;
  }
}

// What the DEVMODE cannot hold as the ticket says it, option by option; each
// comes back as the option written instead.
const std::set<Mismatch> kNotHeld = {
    // Booklet binding is the binding of the booklet layout: set alone over
    // an N-up layout the DEVMODE keeps its own binding, written "None".
    "psk:JobBindAllDocuments\tpsk:Booklet\tpsk:None",
    // The DEVMODE holds the two offsets only: "On" with no offset given (both
    // 0) is no adjustment.
    "priv:PageWatermark/priv:PageWatermarkAdjustment\tpriv:On\tpriv:Off",
    // The finishing word holds one staple setting, on or off: every position
    // is stapling, written as the printer staples (top left).
    "psk:JobStapleAllDocuments\tpsk:StapleTopRight\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleBottomLeft\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleBottomRight\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleDualLeft\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleDualRight\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleDualTop\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:StapleDualBottom\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpsk:SaddleStitch\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpriv:StapleTopLeftHorizontal\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpriv:StapleTopRightHorizontal\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpriv:StapleBottomLeftHorizontal\tpsk:StapleTopLeft",
    "psk:JobStapleAllDocuments\tpriv:StapleBottomRightHorizontal\tpsk:StapleTopLeft",
    // It punches the left or the top edge; the top edge only into the face-up
    // bin, so over the face-down one the validation takes the punch off.
    "psk:JobHolePunch\tpsk:RightEdge\tpsk:None",
    "psk:JobHolePunch\tpsk:BottomEdge\tpsk:None",
    "psk:JobHolePunch\tpsk:TopEdge\tpsk:None",
};

TEST_F(XpsTicketTable, EveryOptionSetAloneComesBack) {
  for (const char* printer : {"xc9600", "xm2400", "xv5500"}) {
    SCOPED_TRACE(printer);
    OemPtProvider* p = Bind(printer, kAllDevices, kAllSources);
    size_t tried = 0;
    const std::set<Mismatch> lost =
        EveryOptionAlone(Capabilities(p), "psk", [&](const std::string& xml) { return RoundTrip(p, xml); }, &tried);
    EXPECT_GT(tried, 150u);
    for (const Mismatch& m : lost)
      if (!kNotHeld.count(m)) ADD_FAILURE() << "lost: " << m;
  }
}

// One ticket of public keywords and private names in three ways of
// writing them: psk and ns0000, prefixes of another writer, the keywords as
// the default namespace. All three give the same DEVMODE, byte for byte.
TEST_F(XpsTicketTable, PrefixesAndTheDefaultNamespaceReadAlike) {
  OemPtProvider* p = Bind("xc9600", kAllDevices, kAllSources);
  XpsDevmode d = Default(p);
  d.pub.dmCopies.set(3), d.pub.dmOrientation.set(2), d.pub.dmDuplex.set(2), d.pub.dmDefaultSource.set(259);
  d.part.collate.set(1), d.part.multipage.set(2), d.part.pagesPerSheet.set(4), d.part.nupColumns.set(2), d.part.nupRows.set(2);
  d.part.tonerSave.set(1), d.part.watermarkFlags.set(1), d.part.watermarkText.set(u"Copy", 63);
  const std::string written = ToTicket(p, d);
  TableDir dir;
  WriteDocumentFile(dir.path() + "/t.xml", written);
  std::vector<XpsDevmode> read;
  for (const char* style : {"psk", "abc", "default"}) {
    SCOPED_TRACE(style);
    const std::string file = dir.path() + "/" + style + ".xml";
    for (const std::string& l : PrintSchema("restyle '" + dir.path() + "/t.xml' '" + file + "' " + style)) ADD_FAILURE() << l;
    const std::string ticket = Slurp(file);
    if (std::string(style) == "default") {
      EXPECT_NE(ticket.find("name=\"JobCopiesAllDocuments\""), std::string::npos);
    }
    XpsDevmode back = Default(p);
    EXPECT_EQ(FromTicket(p, ticket, back), S_OK);
    EXPECT_EQ(back.pub.dmCopies.get(), 3);
    EXPECT_EQ(back.part.pagesPerSheet.get(), 4);
    EXPECT_EQ(back.part.watermarkFlags.get() & 1, 1u);
    read.push_back(back);
  }
  for (size_t i = 1; i < read.size(); ++i) EXPECT_EQ(std::memcmp(&read[0], &read[i], sizeof read[0]), 0) << i;
}

// A DEVMODE written into a ticket and read back into the printer's
// default: every setting the vocabulary carries comes back. Settings the
// DEVMODE keeps while the colour settings are automatic are written as
// automatic, which is what they are; read into the DEVMODE they came from
// they stay as they were.
TEST_F(XpsTicketTable, DevmodeSettingsComeBackThroughATicket) {
  OemPtProvider* p = Bind("xc9600", kAllDevices, kAllSources);
  struct Case {
    const char* what;
    std::function<void(XpsDevmode&)> set;
    std::function<LONG(const XpsDevmode&)> get;
    bool intoItself = false;
  } cases[] = {
      {"public collate", [](XpsDevmode& d) { d.pub.dmCollate.set(1), d.part.collate.set(1); },
       [](const XpsDevmode& d) { return LONG(d.pub.dmCollate.get() * 10 + d.part.collate.get()); }},
      {"user colour setting 11",
       [](XpsDevmode& d) { d.part.manualColor.set(1), d.part.colorAdjust.set(3), d.part.userColorTable.set(0), d.part.userColorNumber.set(11); },
       [](const XpsDevmode& d) { return LONG(d.part.colorAdjust.get() * 100 + d.part.userColorNumber.get()); }},
      {"user colour setting 11 while automatic",
       [](XpsDevmode& d) { d.part.manualColor.set(0), d.part.colorAdjust.set(3), d.part.userColorTable.set(0), d.part.userColorNumber.set(11); },
       [](const XpsDevmode& d) { return LONG(d.part.manualColor.get() * 1000 + d.part.colorAdjust.get() * 100 + d.part.userColorNumber.get()); },
       true},
      {"composite black while automatic", [](XpsDevmode& d) { d.part.manualColor.set(0), d.part.blackFinishMode.set(0); },
       [](const XpsDevmode& d) { return LONG(d.part.blackFinishMode.get()); }, true},
      {"preset poster, custom grid kept",
       [](XpsDevmode& d) { d.part.enlargeFactor.set(2), d.part.enlarge.set(0), d.part.cstmX.set(2), d.part.cstmY.set(1), d.part.posterFlags.set(0xF); },
       [](const XpsDevmode& d) { return LONG(d.part.cstmX.get() * 1000 + d.part.cstmY.get() * 100 + (d.part.posterFlags.get() & 0xF)); }},
      {"custom poster, landscape direction",
       [](XpsDevmode& d) { d.part.enlargeFactor.set(-1), d.part.enlarge.set(3), d.part.cstmX.set(3), d.part.cstmY.set(4), d.part.posterFlags.set(0x8); },
       [](const XpsDevmode& d) { return LONG(d.part.cstmX.get() * 1000 + d.part.cstmY.get() * 100 + (d.part.posterFlags.get() & 0xF)); }},
      {"booklet", [](XpsDevmode& d) { d.part.dwFinishingMode.set(1); },
       [](const XpsDevmode& d) { return LONG(d.part.dwFinishingMode.get()); }},
      {"staple and left punch, three holes", [](XpsDevmode& d) { d.part.outputBin.set(18), d.part.finishingOption.set(0x100001); },
       [](const XpsDevmode& d) { return LONG(d.part.finishingOption.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XpsDevmode d = Default(p);
    c.set(d);
    const OEMDMPARAM param = d.Param(p->printer);
    ValidateOemDevmode(&param);
    const LONG want = c.get(d);
    XpsDevmode back = c.intoItself ? d : Default(p);
    const std::string ticket = ToTicket(p, d);
    ASSERT_EQ(FromTicket(p, ticket, back), S_OK);
    EXPECT_EQ(c.get(back), want);
  }
}

// The sample document's job ticket (copies, collation, A4) merged into a
// DEVMODE keeps what it does not name: the watermark, the custom poster.
TEST_F(XpsTicketTable, APartialTicketKeepsWhatItDoesNotName) {
  OemPtProvider* p = Bind("xc9600", kAllDevices, kAllSources);
  const std::string job = Slurp(SourceDir() + "/samples/sample/Metadata/Job_PT.xml");
  XpsDevmode d = Default(p);
  d.part.watermarkFlags.set(0x3), d.part.watermarkText.set(u"Draft", 63);
  d.part.dwFinishingMode.set(2), d.part.enlargeFactor.set(-1), d.part.enlarge.set(3);
  d.part.cstmX.set(3), d.part.cstmY.set(2), d.part.posterFlags.set(0xF);
  d.part.bandAreaNup.set(17), d.part.bandWidthNup.set(12), d.part.grayBrightness.set(-20);
  ASSERT_EQ(FromTicket(p, job, d), S_OK);
  EXPECT_EQ(d.pub.dmCopies.get(), 2);
  EXPECT_EQ(d.part.collate.get(), 1);
  EXPECT_EQ(d.part.watermarkFlags.get() & 0x3, 0x3u);
  EXPECT_EQ(d.part.cstmX.get() * 10 + d.part.cstmY.get(), 32);
  EXPECT_EQ(d.part.posterFlags.get() & 0xF, 0xFu);
  EXPECT_EQ(d.part.enlargeFactor.get(), -1);
  EXPECT_EQ(d.part.bandAreaNup.get() * 1000 + d.part.bandWidthNup.get(), 17012);
  EXPECT_EQ(d.part.grayBrightness.get(), -20);
}

// A document that is no version-1 print ticket is refused, and nothing is
// written into it or read from it.
TEST_F(XpsTicketTable, DocumentsThatAreNoTicketAreRefused) {
  OemPtProvider* p = Bind("xc9600", kAllDevices, kAllSources);
  const std::string psf = kPsfUri;
  const std::string options = Feature("psk:PageOrientation", "psk:Landscape");
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"<foo>", "<foo xmlns:psf=\"" + psf + "\" xmlns:psk=\"" + std::string(kPskUri) + "\">" + options + "</foo>"},
      {"a root of another namespace", "<psf:PrintTicket xmlns:psf=\"urn:other\" xmlns:psk=\"" + std::string(kPskUri) +
                                          "\" version=\"1\">" + options + "</psf:PrintTicket>"},
      {"capabilities", CoreTicket(options, "PrintCapabilities")},
      {"version 2", "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:psk=\"" + std::string(kPskUri) +
                        "\" version=\"2\">" + options + "</psf:PrintTicket>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XpsDevmode d = Default(p);
    const SHORT orientation = d.pub.dmOrientation.get();
    EXPECT_EQ(FromTicket(p, c.xml, d), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(d.pub.dmOrientation.get(), orientation);
    auto doc = Parse(c.xml);
    const std::string before = XmlOf(doc.Get());
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(sizeof d, &d.pub, sizeof d.part, &d.part, doc.Get()), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(XmlOf(doc.Get()), before) << "nothing written into it";
  }
  auto ticket = Parse(CoreTicket());
  EXPECT_EQ(p->CompletePrintCapabilities(nullptr, ticket.Get()), E_PRINTCAPABILITIES_FORMAT);
}

}  // namespace
