#pragma once
// Names in print-schema documents are QNames: a prefix, bound by the
// declarations in scope where the name stands, and a local name. Two names
// are the same when their namespace URIs and local names are; the prefix
// text never decides, since every writer chooses its own ("psk", "ns0000",
// "abc" or the default namespace). The providers' document layer
// (driver/common/printschema) and the filter's ticket manager and reader
// resolve and compare names through this one header.

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/xml/msxml.h"

namespace printschema {

// The text before the first colon and after it; no colon: no prefix.
struct QNameParts {
  std::u16string_view prefix, local;
};
inline QNameParts SplitQName(std::u16string_view qname) {
  const size_t colon = qname.find(u':');
  if (colon == std::u16string_view::npos) return {{}, qname};
  return {qname.substr(0, colon), qname.substr(colon + 1)};
}

// A manager's text answer (getURI, getPrefix, getDeclaredPrefix): S_OK and
// the text; S_FALSE when nothing is bound. Print-schema names and URIs fit
// the buffer on the stack; a longer answer takes the two calls.
template <class Query>
HRESULT NamespaceManagerText(Query query, std::u16string* out) {
  WCHAR small[128];
  int length = static_cast<int>(std::size(small));
  HRESULT hr = query(small, &length);
  if (hr == S_OK && length > 0 && length <= static_cast<int>(std::size(small))) {
    out->assign(small, static_cast<size_t>(length - 1));
    return S_OK;
  }
  if (SUCCEEDED(hr) && hr != S_OK) return hr;
  length = 0;
  hr = query(nullptr, &length);
  if (hr != S_OK) return hr;
  std::u16string buffer(static_cast<size_t>(length), u'\0');
  hr = query(buffer.data(), &length);
  if (hr != S_OK) return hr;
  buffer.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
  *out = std::move(buffer);
  return S_OK;
}

// The URI `prefix` has at `node` (an element, or an attribute or text of
// one), the empty prefix giving the default namespace; S_FALSE when it is
// bound to nothing there.
inline HRESULT NamespaceAt(IMXNamespaceManager* names, IXMLDOMNode* node, std::u16string_view prefix,
                           std::u16string* uri) {
  if (!names || !node || !uri) return E_INVALIDARG;
  const std::u16string p(prefix);
  const HRESULT hr =
      NamespaceManagerText([&](WCHAR* b, int* n) { return names->getURI(p.c_str(), node, b, n); }, uri);
  if (hr == S_OK && uri->empty()) return S_FALSE;  // xmlns="" unbinds the default namespace
  return FAILED(hr) ? hr : hr == S_OK ? S_OK : S_FALSE;
}

// A QName resolved where it stands. `bound` is false when its prefix (or,
// for a name without one, the default namespace) is bound to nothing there.
struct ResolvedName {
  std::u16string ns;
  std::u16string local;
  bool bound = false;
  bool Is(std::u16string_view wantedNs, std::u16string_view wantedLocal) const {
    return bound && local == wantedLocal && ns == wantedNs;
  }
};
inline HRESULT ResolveQName(IMXNamespaceManager* names, IXMLDOMNode* at, std::u16string_view qname,
                            ResolvedName* out) {
  const QNameParts parts = SplitQName(qname);
  out->local.assign(parts.local);
  out->ns.clear();
  out->bound = false;
  const HRESULT hr = NamespaceAt(names, at, parts.prefix, &out->ns);
  if (FAILED(hr)) return hr;
  out->bound = hr == S_OK;
  return S_OK;
}

// Whether `qname`, standing at `at`, names ns:local. The local part is
// compared first: it is the cheap question and most names differ there.
inline bool QNameIs(IMXNamespaceManager* names, IXMLDOMNode* at, std::u16string_view qname, std::u16string_view ns,
                    std::u16string_view local) {
  if (SplitQName(qname).local != local) return false;
  std::u16string uri;
  return NamespaceAt(names, at, SplitQName(qname).prefix, &uri) == S_OK && uri == ns;
}

// Every binding in scope at `element`, innermost first, each prefix once
// (the empty prefix is the default namespace).
inline HRESULT NamespacesInScope(IMXNamespaceManager* names, IXMLDOMNode* element,
                                 std::vector<std::pair<std::u16string, std::u16string>>* out) {
  if (!names || !element || !out) return E_INVALIDARG;
  out->clear();
  HRESULT hr = names->pushNodeContext(element, VARIANT_TRUE);
  if (FAILED(hr)) return hr;
  for (LONG i = 0;; ++i) {
    std::u16string prefix, uri;
    hr = NamespaceManagerText([&](WCHAR* b, int* n) { return names->getDeclaredPrefix(i, b, n); }, &prefix);
    if (hr != S_OK) break;
    if (NamespaceAt(names, element, prefix, &uri) == S_OK) out->emplace_back(std::move(prefix), std::move(uri));
  }
  names->popContext();
  return FAILED(hr) ? hr : S_OK;
}

// Whether `root` is a document element of the print-schema framework
// namespace named `kind` ("PrintTicket", "PrintCapabilities") with a
// version this system reads (1). A document that is not is refused whole:
// its names mean nothing outside the framework.
inline bool IsPrintSchemaRoot(IXMLDOMElement* root, std::u16string_view kind) {
  constexpr std::u16string_view kFramework = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
  if (!root) return false;
  BSTR base = nullptr, uri = nullptr;
  root->get_baseName(&base);
  root->get_namespaceURI(&uri);
  const bool named = base && uri && std::u16string_view(base, SysStringLen(base)) == kind &&
                     std::u16string_view(uri, SysStringLen(uri)) == kFramework;
  SysFreeString(base);
  SysFreeString(uri);
  if (!named) return false;
  BSTR name = SysAllocString(u"version");
  VARIANT version;
  VariantInit(&version);
  const bool one = name && root->getAttribute(name, &version) == S_OK && version.vt == VT_BSTR && version.bstrVal &&
                   std::u16string_view(version.bstrVal, SysStringLen(version.bstrVal)) == u"1";
  VariantClear(&version);
  SysFreeString(name);
  return one;
}

}  // namespace printschema
