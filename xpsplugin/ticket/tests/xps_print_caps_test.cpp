/*
 * Checks the capabilities document a provider completes from the core driver's one, and the
 * well-formedness of the tickets it writes. Complete parses a document, lets the provider extend
 * it in place and returns the text; the assertions then ask xmllint for XPath answers on it. The
 * prefix bound to the private namespace is looked up in each document first, because names are
 * compared as whole strings with their prefix. Tests that need xmllint skip themselves when it is
 * not installed.
 */
#include "xpsplugin/ticket/tests/ticket_fixture.h"

namespace {

using namespace ze::testing;

// The core driver's capabilities: its PageMediaSize with two papers.
std::string CoreCaps(bool withMediaSize = true) {
  // The lambda is called at once with psk:ISOA4, and the Legal135 option is appended by hand. The
  // name "core" and the sizes 1 and 2 are marks: if one is gone afterwards, the provider has
  // written its own value over it.
  const std::string option = [](const std::string& name) {
    return "<psf:Option name=\"" + name + "\"><psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">core</psf:Value></psf:Property>"
           "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:ScoredProperty>"
           "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value></psf:ScoredProperty></psf:Option>";
  }("psk:ISOA4") + "<psf:Option name=\"q:Legal135\"><psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">core</psf:Value></psf:Property>"
  "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:ScoredProperty>"
  "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value></psf:ScoredProperty></psf:Option>";
  std::string caps = CoreTicket(withMediaSize ? "<psf:Feature name=\"psk:PageMediaSize\">" + option + "</psf:Feature>" : "",
                                "PrintCapabilities");
  // Binds q to the private namespace, which makes q:Legal135 a driver paper, while psk:ISOA4
  // belongs to the public keywords.
  caps.insert(caps.find("version="), "xmlns:q=\"" + std::string(kPrivUri) + "\" ");
  return caps;
}

class XpsCapsTest : public XpsTicketTest {
 protected:
  std::string Complete(OemPtProvider* p, const std::string& core, HRESULT* result) {
    auto doc = Parse(core);
    *result = p->CompletePrintCapabilities(nullptr, doc.Get());
    return XmlOf(doc.Get());
  }
  // An XPath answer of xmllint on the document.
  static std::string XPath(const std::string& xml, const std::string& expr) {
    // The expression stands in double quotes on the shell's command line, so string literals
    // inside it must use single quotes. The newline xmllint prints after its answer is trimmed
    // below, or no comparison would match.
    std::string out = ShellOn(xml, "xmllint --xpath \"" + expr + "\"");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // The prefix the document binds to the private namespace.
  static std::string Priv(const std::string& xml) {
    // In XPath a namespace node's local name is its prefix and its string value is the URI. The
    // answer is empty when nothing binds the URI, which callers must check before they build names
    // with it.
    return XPath(xml, "local-name(/*/namespace::*[.='" + std::string(kPrivUri) + "'])");
  }
  static std::string Count(const std::string& xml, const std::string& kind, const std::string& name) {
    // Counts matches anywhere in the document, so 2 for an option means that two places offer it.
    return XPath(xml, "count(//*[local-name()='" + kind + "' and @name='" + name + "'])");
  }
};

TEST_F(XpsCapsTest, OffersWhatEachModelAndItsOptionsAllow) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  struct Row {
    const char* printer;
    // Passed to Bind: 0x9 is the finisher and the duplex unit together (0x1 | 0x8). The same model
    // with 0x0 must lose stapling, punching, booklets and two-sided printing.
    int device, source;
    // Feature or option names (with "P:" for the private prefix) and how many.
    std::vector<std::pair<std::string, int>> features, options;
  } rows[] = {
      {"xc9600", 0x9, 2,
       {{"P:JobOutputBin", 1}, {"psk:JobStapleAllDocuments", 1}, {"psk:JobHolePunch", 1}, {"P:JobLongEdgeFeedFromMPT", 1},
        {"P:JobBookletAllDocumentsContiguously", 1}, {"P:JobColorMatching", 1}, {"P:PageResolution", 1}},
       {{"P:Tray2", 2}, {"P:Tray3", 2}, {"P:Tray4", 0}, {"psk:TwoSidedShortEdge", 1}, {"psk:Booklet", 1},
        {"P:FinisherFaceUp", 1}, {"P:StackerFaceUp", 0}, {"psk:Color", 1}, {"P:Disabled", 1}}},
      {"xc9600", 0x0, 0,
       {{"P:JobOutputBin", 1}, {"psk:JobStapleAllDocuments", 0}, {"psk:JobHolePunch", 0},
        {"P:JobBookletAllDocumentsContiguously", 0}},
       {{"P:Tray2", 0}, {"psk:TwoSidedShortEdge", 0}, {"psk:OneSided", 1}, {"psk:Booklet", 0}, {"P:StackerFaceUp", 1},
        {"P:Booklet", 0}}},
      {"xm2400", 0x0, 0,
       {{"P:JobOutputBin", 0}, {"psk:JobStapleAllDocuments", 0}, {"P:JobLongEdgeFeedFromMPT", 0},
        {"P:JobColorMatching", 0}, {"P:JobBookletAllDocumentsContiguously", 0}},
       {{"psk:Color", 0}, {"psk:Grayscale", 1}, {"psk:TwoSidedLongEdge", 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.printer) + " options " + std::to_string(r.device));
    OemPtProvider* p = Bind(r.printer, r.device, r.source);
    HRESULT hr = E_FAIL;
    const std::string xml = Complete(p, CoreCaps(), &hr);
    EXPECT_EQ(hr, S_OK);
    int status = -1;
    EXPECT_EQ(ShellOn(xml, "xmllint --noout", &status), "");
    EXPECT_EQ(status, 0);
    const std::string priv = Priv(xml);
    ASSERT_FALSE(priv.empty()) << xml.substr(0, 600);
    // Swaps the table's "P:" for the document's prefix: where that is q, "P:Tray2" becomes
    // "q:Tray2". Names with psk: pass through as they are.
    auto named = [&](std::string n) { return n.rfind("P:", 0) == 0 ? priv + ":" + n.substr(2) : n; };
    for (const auto& [name, n] : r.features) EXPECT_EQ(Count(xml, "Feature", named(name)), std::to_string(n)) << name;
    for (const auto& [name, n] : r.options) EXPECT_EQ(Count(xml, "Option", named(name)), std::to_string(n)) << name;
    // Every option offered is marked constrained psk:None.
    EXPECT_EQ(XPath(xml, "count(//*[local-name()='Option' and not(@constrained='psk:None') and "
                         "not(../@name='psk:PageMediaSize')])"), "0");
    // No PageLongEdgeFeed without the A3 flag; always the job-data parameters.
    EXPECT_EQ(Count(xml, "ParameterDef", priv + ":PageLongEdgeFeed"), p->Has(kXpsA3Printer) ? "1" : "0");
    EXPECT_EQ(Count(xml, "ParameterDef", priv + ":JobInfoPJL"), "1");
    // The core's driver paper shows the model's name and size.
    EXPECT_NE(XPath(xml, "string(//*[@name='q:Legal135']/*[@name='psk:DisplayName']/*)"), "core");
    // The public paper keeps the core's mark, so the rewriting is confined to driver papers.
    EXPECT_EQ(XPath(xml, "string(//*[@name='psk:ISOA4']/*[@name='psk:MediaSizeWidth']/*)"), "1");
  }
}

TEST_F(XpsCapsTest, WithoutPageMediaSizeTheRestIsStillAdded) {
  OemPtProvider* p = Bind("xm2400");
  HRESULT hr = E_FAIL;
  const std::string xml = Complete(p, CoreCaps(false), &hr);
  // S_FALSE is still a success code: it reports that there was no PageMediaSize to work on, and
  // the private features are added all the same.
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_NE(xml.find("JobTonerSave"), std::string::npos);
  // A null ticket on an unbound provider changes nothing.
  OemPtProvider* q = OemPtProvider::Create();
  providers_.push_back(q);
  auto doc = Parse(CoreCaps());
  // Compared as text afterwards, so the slightest edit by the unbound provider would show.
  const std::string before = XmlOf(doc.Get());
  EXPECT_EQ(q->CompletePrintCapabilities(nullptr, doc.Get()), S_OK);
  EXPECT_EQ(q->CompletePrintCapabilities(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(XmlOf(doc.Get()), before);
}

// Every document the writer makes is well formed, and its private features
// carry the DEVMODE's values by namespace, whatever prefix the ticket uses.
TEST_F(XpsCapsTest, TicketsPassXmllintWithTheDevmodesValues) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  OemPtProvider* p = Bind("xc9600", 0x9, 2);
  XpsDevmode d = Default(p);
  d.part.watermarkFlags.set(1);
  d.part.watermarkText.set(u"Confidential");
  d.part.scalePercent.set(150);
  d.part.tonerSave.set(1);
  // Source 260 is written as the private option Tray3 and is checked by that name below.
  d.pub.dmDefaultSource.set(260);
  const std::string xml = ToTicket(p, d);
  int status = -1;
  EXPECT_EQ(ShellOn(xml, "xmllint --noout", &status), "");
  EXPECT_EQ(status, 0);
  const std::string priv = Priv(xml);
  EXPECT_EQ(XPath(xml, "string(//*[local-name()='ParameterInit' and @name='" + priv + ":PageWatermarkTextText']/*)"),
            "Confidential");
  EXPECT_EQ(XPath(xml, "string(//*[local-name()='ParameterInit' and @name='" + priv + ":PageScaling']/*)"), "150");
  EXPECT_EQ(XPath(xml, "string(//*[@name='" + priv + ":JobTonerSave']/*/@name)"), priv + ":On");
  EXPECT_EQ(XPath(xml, "string(//*[@name='psk:PageInputBin']/*/@name)"), priv + ":Tray3");
  // The private prefix is declared once, on the document element.
  EXPECT_EQ(XPath(xml, "count(//namespace::*[.='" + std::string(kPrivUri) + "'][parent::*[not(parent::*[namespace::*[.='" +
                           std::string(kPrivUri) + "']])]])"), "1");
}

}  // namespace
