#include "xpsripfilter/frame/print_ticket_document.h"

#include <libxml/parser.h>

#include <climits>

namespace zepxps {

namespace {
constexpr size_t kMaxTicketSize = size_t{16} << 20;
constexpr int kTicketParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

TicketDocument Own(xmlDoc* doc) { return doc ? TicketDocument(doc, xmlFreeDoc) : TicketDocument(); }
}  // namespace

TicketDocument LoadTicketDocument(const void* data, size_t size) {
  if (!data || size == 0 || size > kMaxTicketSize) return {};
  xmlDoc* doc = xmlReadMemory(static_cast<const char*>(data), static_cast<int>(size), "ticket.xml", nullptr,
                              kTicketParseOptions);
  if (doc && (doc->intSubset || doc->extSubset || !xmlDocGetRootElement(doc))) {
    xmlFreeDoc(doc);  // a ticket never carries a DTD
    return {};
  }
  return Own(doc);
}

std::string SaveTicketDocument(const TicketDocument& doc) {
  if (!doc) return {};
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
  std::string out(text ? reinterpret_cast<const char*>(text) : "", text ? size_t(size) : 0);
  xmlFree(text);
  return out;
}

TicketDocument CopyTicketDocument(const TicketDocument& doc) {
  return doc ? Own(xmlCopyDoc(doc.get(), 1)) : TicketDocument();
}

}  // namespace zepxps
