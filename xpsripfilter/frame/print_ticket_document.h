#pragma once
// A print ticket held as an XML DOM document. Shared by reference: the ticket
// manager keeps each level, a reader holds its own reference while it
// queries.

#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/com/stream.h"
#include "platform/xml/msxml.h"

namespace zepxps {

using TicketDocument = ComPtr<IXMLDOMDocument2>;

// Parses ticket XML (no network, no DTD, no entity expansion). Null when the
// bytes are not well-formed XML with a document element.
TicketDocument LoadTicketDocument(const void* data, size_t size);
// From a stream (IStream or ISequentialStream), read from where it stands.
TicketDocument LoadTicketDocument(IUnknown* stream);
// The document's XML (UTF-8).
std::string SaveTicketDocument(const TicketDocument& doc);
// A new document loaded from the XML the document gives as a stream.
TicketDocument CopyTicketDocument(const TicketDocument& doc);

// Small DOM helpers for the ticket code.
std::string NodeText(IXMLDOMNode* node);
// The attribute's value; false when the node is not an element or has none.
bool NodeAttribute(IXMLDOMNode* node, const char16_t* name, std::string* out);
// The child element `local_name` in namespace `uri`.
ComPtr<IXMLDOMNode> ChildElement(IXMLDOMNode* node, std::u16string_view uri, std::u16string_view local_name);
ComPtr<IXMLDOMElement> DocumentElement(const TicketDocument& doc);

// An error the print-ticket reader and the settings builders throw; callers
// turn it back into its HRESULT.
class CXDException {
 public:
  explicit CXDException(HRESULT hr) : hr_(hr) {}
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace zepxps
