#pragma once
// The one way this system parses outside XML with libxml2: no network, no
// external entities, no DTD at all (a document with a DOCTYPE is refused, as
// a secure XML parser does by default), so entity expansion cannot blow up.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "platform/base/types.h"

// Parse failures, as the XML parser's facility reports them.
#define ZE_XML_E_PARSE ze_hr(0xC00CE000u)           // not well-formed
#define ZE_XML_E_DTD_PROHIBITED ze_hr(0xC00CE001u)  // a DOCTYPE in a document that may not have one
#define ZE_XML_E_TOO_LARGE ze_hr(0xC00CE002u)       // input beyond the size bound
#define ZE_XML_E_TOO_DEEP ze_hr(0xC00CE003u)        // elements nested beyond the reader's depth limit

namespace ze::xml {

// Options for every parse: the secure set, and nothing that loads or expands.
// Never XML_PARSE_HUGE: libxml2 then refuses elements nested deeper than
// kMaxDocumentDepth and text nodes past its own bound.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// A whole document held in memory is bounded here; page markup is streamed.
constexpr size_t kMaxDocumentSize = size_t{256} << 20;
constexpr int kMaxDocumentDepth = 256;

struct XmlDocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

struct ParseFailure {
  HRESULT hr = S_OK;
  std::string message;  // one line, with the position
  int line = 0;
  int column = 0;
};

// Parses a complete document. Whitespace-only text between elements is kept
// or dropped as asked. On failure returns null and fills `failure`.
XmlDocPtr ParseXmlDocument(const void* data, size_t size, bool keep_blanks, ParseFailure* failure);

// The failure of a parser context that stopped: its last error, or the DTD
// refusal when `dtd_refused`.
void DescribeFailure(xmlParserCtxt* ctxt, bool dtd_refused, ParseFailure* failure);

}  // namespace ze::xml
