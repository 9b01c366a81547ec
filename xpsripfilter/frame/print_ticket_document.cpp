/*
 * Loads, saves, copies and queries print tickets as XML DOM documents. The byte loader wraps its
 * buffer in a memory stream and goes through the stream loader, as does copying, so these paths
 * share one test: the parse must succeed and leave a document element. Failures come back as a
 * null document, an empty string or false, not as an HRESULT, and a null document or node is
 * accepted as input, so calls can be chained.
 */
#include "xpsripfilter/frame/print_ticket_document.h"

#include "platform/strings/wide.h"

namespace zepxps {

namespace {

constexpr size_t kMaxTicketSize = size_t{16} << 20;

TicketDocument NewDocument() {
  TicketDocument doc;
  if (FAILED(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()))))
    return {};
  return doc;
}

std::string Utf8(BSTR text) { return text ? ze::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text))) : ""; }

}  // namespace

TicketDocument LoadTicketDocument(IUnknown* stream) {
  if (!stream) return {};
  TicketDocument doc = NewDocument();
  if (!doc) return {};
  VARIANT source;
  VariantInit(&source);
  // The variant borrows the caller's stream: no reference is added, and so VariantClear is not
  // called on it.
  source.vt = VT_UNKNOWN;
  source.punkVal = stream;
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // load can answer S_FALSE, a success code, for markup it refused, so both the exact S_OK and the
  // flag are tested.
  if (doc->load(source, &loaded) != S_OK || loaded != VARIANT_TRUE) return {};
  if (!DocumentElement(doc)) return {};
  return doc;
}

TicketDocument LoadTicketDocument(const void* data, size_t size) {
  if (!data || size == 0 || size > kMaxTicketSize) return {};
  ComPtr<IStream> stream;
  if (FAILED(ZeCreateMemoryStream(data, size, stream.ReleaseAndGetAddressOf()))) return {};
  return LoadTicketDocument(stream.Get());
}

std::string SaveTicketDocument(const TicketDocument& doc) {
  if (!doc) return {};
  ZeBstr xml;
  if (FAILED(doc->get_xml(xml.ReleaseAndGetAddressOf()))) return {};
  return Utf8(xml.Get());
}

TicketDocument CopyTicketDocument(const TicketDocument& doc) {
  if (!doc) return {};
  ComPtr<IStream> xml;
  // The DOM document itself is asked for IStream, which yields its XML; parsing that gives an
  // independent document.
  if (FAILED(doc.As(xml))) return {};
  return LoadTicketDocument(xml.Get());
}

std::string NodeText(IXMLDOMNode* node) {
  ZeBstr text;
  if (!node || FAILED(node->get_text(text.ReleaseAndGetAddressOf()))) return {};
  return Utf8(text.Get());
}

bool NodeAttribute(IXMLDOMNode* node, const char16_t* name, std::string* out) {
  if (!node) return false;
  ComPtr<IXMLDOMElement> element;
  if (FAILED(node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element.ReleaseAndGetAddressOf()))))
    return false;
  ZeBstr key(name);
  ZeVariant value;
  // A missing attribute gives S_FALSE, which FAILED would let through; *out is written only on
  // success.
  if (element->getAttribute(key.Get(), &value) != S_OK || value.vt != VT_BSTR) return false;
  *out = Utf8(value.bstrVal);
  return true;
}

ComPtr<IXMLDOMNode> ChildElement(IXMLDOMNode* node, std::u16string_view uri, std::u16string_view local_name) {
  ComPtr<IXMLDOMNode> child;
  if (!node || FAILED(node->get_firstChild(child.ReleaseAndGetAddressOf()))) return {};
  while (child) {
    DOMNodeType type = NODE_INVALID;
    child->get_nodeType(&type);
    if (type == NODE_ELEMENT) {
      ZeBstr ns, base;
      child->get_namespaceURI(ns.ReleaseAndGetAddressOf());
      child->get_baseName(base.ReleaseAndGetAddressOf());
      // An element in no namespace has a null URI and is skipped, even when uri is empty.
      if (ns.Get() && base.Get() && std::u16string_view(ns.Get(), ns.Length()) == uri &&
          std::u16string_view(base.Get(), base.Length()) == local_name)
        return child;
    }
    ComPtr<IXMLDOMNode> next;
    if (child->get_nextSibling(next.ReleaseAndGetAddressOf()) != S_OK) break;
    child = std::move(next);
  }
  return {};
}

ComPtr<IXMLDOMElement> DocumentElement(const TicketDocument& doc) {
  ComPtr<IXMLDOMElement> root;
  if (!doc || doc->get_documentElement(root.ReleaseAndGetAddressOf()) != S_OK) return {};
  return root;
}

}  // namespace zepxps
