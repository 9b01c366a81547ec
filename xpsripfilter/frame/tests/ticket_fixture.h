/*
 * Builds print ticket XML by plain string concatenation, so tests state just the entries they care
 * about. Option, Scored and Param write single entries, MediaSize and Resolution nest scored
 * properties inside an option, and the joined entries go as the body to TicketXml, which adds the
 * root element. Ticket then parses that text with LoadTicketDocument. Nothing is escaped, so names
 * and values must already be valid XML text.
 */
#pragma once
// Print tickets made from fragments, declaring the usual prefixes.

#include <string>

#include "xpsripfilter/records/private_namespace.h"
#include "xpsripfilter/frame/print_ticket_document.h"

namespace zepxps::testing {

// psk_prefix changes the declaration alone; the body goes in as it stands, so its names must
// already use that prefix.
inline std::string TicketXml(const std::string& body, const std::string& psk_prefix = "psk") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "xmlns:" + psk_prefix + "=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:ns0000=\"" + std::string(printschema::kPrivateNsUtf8) + "\" version=\"1\">" +
         body + "</psf:PrintTicket>";
}

inline TicketDocument Ticket(const std::string& body, const std::string& psk_prefix = "psk") {
  const std::string xml = TicketXml(body, psk_prefix);
  return LoadTicketDocument(xml.data(), xml.size());
}

inline std::string Option(const std::string& feature, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name=\"" + feature + "\"><psf:Option name=\"" + option + "\">" + inner +
         "</psf:Option></psf:Feature>";
}

inline std::string Scored(const std::string& name, const std::string& value, const std::string& type = "xsd:integer") {
  return "<psf:ScoredProperty name=\"" + name + "\"><psf:Value xsi:type=\"" + type + "\">" + value +
         "</psf:Value></psf:ScoredProperty>";
}

inline std::string Param(const std::string& name, const std::string& value, const std::string& type = "xsd:string") {
  return "<psf:ParameterInit name=\"" + name + "\"><psf:Value xsi:type=\"" + type + "\">" + value +
         "</psf:Value></psf:ParameterInit>";
}

// Width and height are micrometres in decimal text: A4 is "210000" by "297000".
inline std::string MediaSize(const std::string& option, const std::string& w, const std::string& h) {
  return Option("psk:PageMediaSize", option, Scored("psk:MediaSizeWidth", w) + Scored("psk:MediaSizeHeight", h));
}

// In the page set-up tests level 2 gives 1 bit per pixel and level 4 gives 2.
inline std::string Resolution(int x, int y, int level) {
  return Option("ns0000:PageResolution", "ns0000:R",
                Scored("ns0000:ResolutionX", std::to_string(x)) + Scored("ns0000:ResolutionY", std::to_string(y)) +
                    Scored("ns0000:Level", std::to_string(level)));
}

}  // namespace zepxps::testing
