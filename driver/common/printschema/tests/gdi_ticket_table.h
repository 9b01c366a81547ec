#pragma once
// The ticket table as the GDI drivers' providers (IPrintTicketProvider over
// a whole DEVMODE) run it: their documents through the print-schema check,
// every option of their capabilities alone, one ticket in three prefix
// styles, and documents that are no ticket refused. Each driver's tests
// call these with its printer, its DEVMODE type and what it cannot hold.

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver/common/printschema/tests/schema_table.h"
#include "driver/common/printschema/tests/ticket_fixture.h"

namespace ze::testing {

inline std::string XmlText(IXMLDOMDocument2* doc) {
  ZeBstr xml;
  if (!doc || FAILED(doc->get_xml(xml.ReleaseAndGetAddressOf())) || !xml.Get()) return {};
  return ze::Utf16ToUtf8(std::u16string_view(xml.Get(), SysStringLen(xml.Get())));
}

inline std::string CapabilitiesOf(IPrintTicketProvider* p) {
  ComPtr<IXMLDOMDocument2> caps;
  EXPECT_EQ(p->GetPrintCapabilities(nullptr, caps.ReleaseAndGetAddressOf()), S_OK);
  return XmlText(caps.Get());
}

template <class Devmode>
std::string TicketOf(IPrintTicketProvider* p, const Devmode& d) {
  ComPtr<IXMLDOMDocument2> ticket = Parse("<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" version=\"1\"/>");
  Devmode copy = d;
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(sizeof copy, &copy.pub, ticket.Get()), S_OK);
  return XmlText(ticket.Get());
}

// The capabilities and the ticket of `d` pass the print-schema check.
template <class Devmode>
void ExpectDocumentsPassTheCheck(IPrintTicketProvider* p, const Devmode& d) {
  TableDir dir;
  const std::string caps = CapabilitiesOf(p);
  for (const std::string& fault : SchemaFaults(dir.path(), "caps", caps)) ADD_FAILURE() << "capabilities: " << fault;
  for (const std::string& fault : SchemaFaults(dir.path(), "ticket", TicketOf(p, d), caps))
    ADD_FAILURE() << "ticket: " << fault;
}

// Every option of the capabilities alone in a ticket, read into `d` and
// written back: those that come back otherwise and are not in `notHeld`
// fail; those of `notHeld` that do come back fail too (the table is kept
// true).
template <class Devmode>
void ExpectEveryOptionComesBack(IPrintTicketProvider* p, const Devmode& d, const std::set<Mismatch>& notHeld,
                                size_t atLeast) {
  size_t tried = 0;
  const std::set<Mismatch> lost = EveryOptionAlone(
      CapabilitiesOf(p), "psk",
      [&](const std::string& xml) { return TicketOf(p, ToDevmode(p, xml, d)); }, &tried);
  EXPECT_GE(tried, atLeast);
  for (const Mismatch& m : lost)
    if (!notHeld.count(m)) ADD_FAILURE() << "lost: " << m;
  for (const Mismatch& m : notHeld)
    if (!lost.count(m)) ADD_FAILURE() << "comes back after all: " << m;
}

// The ticket of `d` written again in the three prefix styles gives one
// DEVMODE, byte for byte, and the one `d` was.
template <class Devmode>
void ExpectPrefixStylesReadAlike(IPrintTicketProvider* p, const Devmode& d, const Devmode& base) {
  TableDir dir;
  WriteDocumentFile(dir.path() + "/t.xml", TicketOf(p, d));
  std::vector<Devmode> read;
  for (const char* style : {"psk", "abc", "default"}) {
    SCOPED_TRACE(style);
    const std::string file = dir.path() + "/" + style + ".xml";
    for (const std::string& l : PrintSchema("restyle '" + dir.path() + "/t.xml' '" + file + "' " + style))
      ADD_FAILURE() << l;
    read.push_back(ToDevmode(p, Slurp(file), base));
  }
  for (size_t i = 1; i < read.size(); ++i) EXPECT_EQ(std::memcmp(&read[0], &read[i], sizeof read[0]), 0) << i;
}

// Documents that are no version-1 ticket are refused: nothing read from
// them, nothing written into them.
template <class Devmode>
void ExpectNonTicketsRefused(IPrintTicketProvider* p, const Devmode& d) {
  const std::string body = "<f:Feature name=\"k:PageOrientation\"><f:Option name=\"k:Landscape\"/></f:Feature>";
  const std::string ns = " xmlns:f=\"" + kPsf + "\" xmlns:k=\"" + kPsk + "\"";
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"<foo>", "<foo" + ns + ">" + body + "</foo>"},
      {"a root of another namespace", "<f:PrintTicket xmlns:f=\"urn:other\" xmlns:k=\"" + kPsk + "\" version=\"1\">" + body +
                                          "</f:PrintTicket>"},
      {"capabilities", "<f:PrintCapabilities" + ns + " version=\"1\">" + body + "</f:PrintCapabilities>"},
      {"version 2", "<f:PrintTicket" + ns + " version=\"2\">" + body + "</f:PrintTicket>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IXMLDOMDocument2> doc = Parse(c.xml);
    Devmode copy = d;
    ULONG size = 0;
    DEVMODEW* out = nullptr;
    EXPECT_EQ(p->ConvertPrintTicketToDevMode(doc.Get(), sizeof copy, &copy.pub, &size, &out), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(out, nullptr);
    const std::string before = XmlText(doc.Get());
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(sizeof copy, &copy.pub, doc.Get()), E_PRINTTICKET_FORMAT);
    EXPECT_EQ(XmlText(doc.Get()), before) << "nothing written into it";
    ComPtr<IXMLDOMDocument2> caps;
    EXPECT_EQ(p->GetPrintCapabilities(doc.Get(), caps.ReleaseAndGetAddressOf()), E_PRINTTICKET_FORMAT);
  }
}

}  // namespace ze::testing
