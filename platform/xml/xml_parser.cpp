/*
 * Turns an in-memory XML buffer into an owned libxml2 tree, or a null pointer plus a filled
 * failure record. SAX handlers that meet a DTD set a flag through the context's _private pointer
 * and stop the parser; once parsing returns, that flag and the context's state decide the outcome.
 */
#include "platform/xml/xml_parser.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <climits>

namespace ze::xml {
namespace {

struct DomParseState {
  bool dtd_refused = false;
};

// Any DOCTYPE stops the parse before its internal subset is read, so no
// entity is ever declared, let alone expanded.
void RefuseInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<DomParseState*>(ctxt->_private)->dtd_refused = true;
  xmlStopParser(ctxt);
}

void RefuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<DomParseState*>(ctxt->_private)->dtd_refused = true;
  xmlStopParser(ctxt);
}

}  // namespace

void DescribeFailure(xmlParserCtxt* ctxt, bool dtd_refused, ParseFailure* failure) {
  if (!failure) return;
  // Tested before lastError, so a refused DTD gets its own code whatever error the stopped parser
  // recorded.
  if (dtd_refused) {
    failure->hr = ZE_XML_E_DTD_PROHIBITED;
    failure->message = "a DTD is not allowed in this document";
    failure->line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    failure->column = ctxt ? xmlSAX2GetColumnNumber(ctxt) : 0;
    return;
  }
  failure->hr = ZE_XML_E_PARSE;
  const xmlError* e = ctxt ? &ctxt->lastError : nullptr;
  if (e && e->code != XML_ERR_OK) {
    std::string text = e->message ? e->message : "not well-formed";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    failure->line = e->line;
    failure->column = e->int2;
    failure->message = text + " (line " + std::to_string(e->line) + ", column " + std::to_string(e->int2) + ")";
  } else {
    failure->message = "not well-formed XML";
  }
}

XmlDocPtr ParseXmlDocument(const void* data, size_t size, bool keep_blanks, ParseFailure* failure) {
  // The INT_MAX test keeps the later cast to int from overflowing, even if kMaxDocumentSize is
  // raised.
  if (size > kMaxDocumentSize || size > static_cast<size_t>(INT_MAX)) {
    if (failure) {
      failure->hr = ZE_XML_E_TOO_LARGE;
      failure->message = "XML document of " + std::to_string(size) + " bytes is beyond the size bound";
    }
    return nullptr;
  }
  if (size == 0) {
    if (failure) {
      failure->hr = ZE_XML_E_PARSE;
      failure->message = "the document is empty";
    }
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(static_cast<const char*>(data), static_cast<int>(size));
  if (!ctxt) {
    if (failure) {
      failure->hr = E_OUTOFMEMORY;
      failure->message = "out of memory";
    }
    return nullptr;
  }
  xmlCtxtUseOptions(ctxt, kSafeParseOptions | (keep_blanks ? 0 : XML_PARSE_NOBLANKS));
  DomParseState state;
  // The handlers dereference this pointer, so it must be set before parsing; state is a local that
  // outlives the context, freed below.
  ctxt->_private = &state;
  ctxt->sax->internalSubset = RefuseInternalSubset;
  ctxt->sax->externalSubset = RefuseInternalSubset;
  ctxt->sax->entityDecl = RefuseEntityDecl;
  xmlParseDocument(ctxt);
  // Freeing a parser context does not free its tree, so ownership moves to doc here and every
  // later exit releases it.
  XmlDocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  if (!ctxt->wellFormed || state.dtd_refused || !doc || !xmlDocGetRootElement(doc.get())) {
    DescribeFailure(ctxt, state.dtd_refused, failure);
    // Only the text is replaced; hr stays ZE_XML_E_PARSE.
    if (failure && !state.dtd_refused && ctxt->wellFormed) failure->message = "the document has no root element";
    doc.reset();
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

}  // namespace ze::xml
